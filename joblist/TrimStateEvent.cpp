/*
 * Gives the trim-state event type declared in the header its definition.
 */
#include "joblist/TrimStateEvent.h"

wxDEFINE_EVENT(wxEVT_TRIM_STATE_CHANGED, wxCommandEvent);
