#pragma once

#include <string>

/// Where a converter's status text goes while its job is the selected one (the status bar).
///
/// PostStatusText is called from the job's reader thread (and from the main thread), while the
/// converter holds its own lock, so it must not touch the bar: the status bar's sink hands the
/// text to the main thread (wxTheApp->CallAfter or wxQueueEvent) and the bar shows it there.
/// Because such a post may arrive after the job list has moved the bar to another job, the
/// bar's sink drops a posted text that was sent under an earlier attachment (for example by
/// counting attachments and comparing the count when the post arrives). It must return quickly
/// and never call back into the converter.
class ZemStatusSink {
public:
    virtual ~ZemStatusSink() = default;

    virtual void PostStatusText(const std::string& text) = 0;
};
