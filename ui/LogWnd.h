#pragma once

#include "process/ZemLogSink.h"
#include "ui/LogBuffer.h"

#include <wx/dialog.h>

class wxTextCtrl;

/// The log window: what the converter of the selected job wrote on its error output. Lines
/// collect in a buffer from any thread; the text box follows the buffer only when ShowLog()
/// is called on the main thread (from the log button and on every change of selection).
/// It starts hidden, and closing it only hides it.
class CLogWnd : public wxDialog, public ZemLogSink {
public:
    enum { ID_LOG_TEXT = 1030 };

    explicit CLogWnd(wxWindow* parent);
    ~CLogWnd() override;

    /// One line with its "\n"; any thread. See CLogBuffer for what is kept.
    void AddLog(const std::string& line) override;
    /// Empties the buffer; any thread.
    void Clear() override;
    /// While the window is shown, puts a changed buffer into the text box; main thread. While it
    /// is hidden nothing happens, and the change waits for the next call.
    void ShowLog();
    /// Sizes the text box to the client area.
    void PlaceControls();

    wxTextCtrl* GetTextBox() const { return m_text; }
    const CLogBuffer& GetBuffer() const { return m_buffer; }

private:
    void OnSize(wxSizeEvent& event);
    void OnClose(wxCloseEvent& event);

    wxTextCtrl* m_text = nullptr;  // main thread only
    CLogBuffer m_buffer;           // any thread; has its own lock

    wxDECLARE_EVENT_TABLE();
};
