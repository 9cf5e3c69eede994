#pragma once

#include "process/ZemStatusSink.h"
#include "skin/SkinPanel.h"

#include <atomic>
#include <string>

/// The strip along the bottom of the main window (section "StatusBar") that shows one line:
/// the latest status line of the selected job's converter.
///
/// Converters post their lines from reader threads through PostStatusText; the line is shown
/// on the main thread, unless the bar has been written to or moved to another converter since
/// the post (the job list calls NewAttachment() whenever it moves the bar), so that a late line
/// of a job that is no longer selected never overwrites the current one.
class CStatusBarWnd : public CSkinPanel, public ZemStatusSink {
public:
    explicit CStatusBarWnd(wxWindow* parent);

    void PlaceChildren() override;
    bool LoadSkin(const std::string& skinFolder) override;
    void RefreshLanguage() override;
    void DrawBackGround(wxDC* dc) override;
    std::string GetIniSection() const override { return "StatusBar"; }
    virtual void CreateChildren() {}

    /// Shows `text` at once; main thread. Lines posted before this call are dropped.
    void WriteText(std::string text);
    const std::string& GetText() const { return m_text; }
    /// A second text at the bar's right end (the queue's time left); empty hides it. Main
    /// thread. The line on the left is cut short before it.
    void SetRightText(const std::string& text);
    const std::string& GetRightText() const { return m_rightText; }
    /// The height that holds a line of text in this desktop's font with the bar's margins.
    int GetLeastHeight() const;

    /// Any thread: shows `text` on the main thread if nothing newer has happened by then.
    void PostStatusText(const std::string& text) override;
    /// Main thread; call after detaching the bar from the converters it followed and before
    /// attaching it to another: lines those converters posted earlier are dropped.
    void NewAttachment() { ++m_attachment; }

private:
    void ShowPosted(unsigned attachment, const std::string& text);

    std::string m_text;       // main thread only
    std::string m_rightText;  // main thread only
    int m_cornerSize = 4;
    wxPoint m_textPosition{10, 1};
    /// Bumped on the main thread by every direct write and every new attachment; posted lines
    /// carry the value they were sent under and are dropped when it has moved on.
    std::atomic<unsigned> m_attachment{0};

    wxDECLARE_EVENT_TABLE();
};
