#pragma once

#include <wx/event.h>

/// The option grid changed a start time or duration of the profiles it shows (command event,
/// id 0); the job list refreshes the trim range it shows.
wxDECLARE_EVENT(wxEVT_TRIM_STATE_CHANGED, wxCommandEvent);
