#pragma once

#include "app/InstanceAddress.h"

#include <wx/event.h>
#include <wx/timer.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class wxServer;
class wxSingleInstanceChecker;

/// One running window per settings folder. The first launch holds the lock of its
/// InstanceAddress and listens on its socket; a later launch hands its files over through the
/// toolkit's local IPC and ends, so that only one process ever writes the job list and settings.
class CSingleInstance : public wxEvtHandler {
public:
    enum class Role {
        primary,      // this process holds the lock (or no lock could be had at all): it runs
        handed_over,  // the running instance took the files: this process ends
        no_answer,    // an instance holds the lock but did not take the files in time
    };

    /// How long a later launch waits for the instance that holds the lock to take its files: it
    /// may still be building its window, or closing and waiting for its converters.
    static constexpr std::chrono::milliseconds kPatience{15000};

    CSingleInstance();
    /// Stops listening before the lock goes, so that a socket a next instance made is not removed.
    ~CSingleInstance() override;

    /// Takes the lock at `address`, or hands `files` (absolute paths) to its holder. While the
    /// holder does not answer, the lock is asked for again, so that an instance that ends in the
    /// meantime is followed. Without a private folder there is no lock to take: primary.
    Role Claim(const InstanceAddress& address, const std::vector<std::string>& files,
               std::chrono::milliseconds patience = kPatience);

    /// For the primary: takes later launches' files from now on. `deliver` gets each launch's files
    /// on the main thread, outside the socket's handling and never while a modal dialog runs; it
    /// returns false while they cannot be taken (they are offered again shortly). A launch is
    /// refused while `accepting` says false; it then waits for the lock. False when the socket
    /// could not be made.
    bool Listen(std::function<bool(const std::vector<std::string>&)> deliver, std::function<bool()> accepting);

    /// Sends `files` to the instance listening at `socketPath`; false when none took the message.
    static bool HandOver(const std::string& socketPath, const std::vector<std::string>& files);

private:
    class Server;
    class Connection;
    class ModalDialogs;
    void Receive(std::vector<std::string> files);
    void DeliverPending();

    InstanceAddress m_address;
    std::unique_ptr<wxSingleInstanceChecker> m_checker;  // the primary's lock, held while it runs
    std::unique_ptr<Server> m_server;
    std::function<bool(const std::vector<std::string>&)> m_deliver;
    std::function<bool()> m_accepting;
    // Main thread only, as everything here.
    std::unique_ptr<ModalDialogs> m_modalDialogs;     // registered while listening
    std::vector<std::vector<std::string>> m_pending;  // launches not yet delivered, oldest first
    bool m_retryScheduled = false;                    // a delivery is due (next event, or the timer)
    bool m_delivering = false;                        // DeliverPending() is running
    wxTimer m_redeliver;                              // offers files again that could not be taken
};
