#include "app/SingleInstance.h"

#include "app/HandOverMessage.h"
#include "text/WxText.h"

#include <wx/ipc.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/snglinst.h>
#include <wx/timer.h>
#include <wx/utils.h>

namespace {

/// The conversation's topic: a server of another program at the same address is not spoken to.
const char kTopic[] = "quillmark-open";

/// Pause between two tries of a later launch, and between two offers of files not yet taken.
constexpr int kRetryMilliseconds = 100;
constexpr int kRedeliverMilliseconds = 250;

}  // namespace

/// Counts the modal dialogs that run (the toolkit's message boxes and file dialogs too): files are
/// not added under one, whose own event loop would run the delivery in its midst.
class CSingleInstance::ModalDialogs : public wxModalDialogHook {
public:
    bool AnyOpen() const { return m_open > 0; }

protected:
    int Enter(wxDialog*) override {
        ++m_open;
        return wxID_NONE;  // the dialog is shown as usual
    }
    void Exit(wxDialog*) override { --m_open; }

private:
    int m_open = 0;  // main thread only
};

class CSingleInstance::Connection : public wxConnection {
public:
    explicit Connection(CSingleInstance& owner) : m_owner(owner) {}

    bool OnExecute(const wxString&, const void* data, size_t size, wxIPCFormat) override {
        std::vector<std::string> files;
        if (!DecodeHandOver(data, size, files)) return false;
        m_owner.Receive(std::move(files));
        return true;
    }

private:
    CSingleInstance& m_owner;
};

class CSingleInstance::Server : public wxServer {
public:
    explicit Server(CSingleInstance& owner) : m_owner(owner) {}

    wxConnectionBase* OnAcceptConnection(const wxString& topic) override {
        if (topic != kTopic || (m_owner.m_accepting && !m_owner.m_accepting())) return nullptr;
        return new Connection(m_owner);
    }

private:
    CSingleInstance& m_owner;
};

CSingleInstance::CSingleInstance() : m_modalDialogs(std::make_unique<ModalDialogs>()), m_redeliver(this) {
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { DeliverPending(); });
}

CSingleInstance::~CSingleInstance() {
    m_redeliver.Stop();
    m_server.reset();
    m_checker.reset();
}

CSingleInstance::Role CSingleInstance::Claim(const InstanceAddress& address, const std::vector<std::string>& files,
                                             std::chrono::milliseconds patience) {
    m_address = address;
    if (address.folder.empty()) return Role::primary;
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    for (;;) {
        auto checker = std::make_unique<wxSingleInstanceChecker>();
        bool created = false;
        {
            // The toolkit reports an odd lock file in message boxes; a lock that cannot be had
            // only means running without one.
            wxLogNull quiet;
            RemoveStaleLock(address.LockPath());
            created = checker->Create(ToWx(address.lockName), ToWx(address.folder));
        }
        if (!created || !checker->IsAnotherRunning()) {
            if (created) m_checker = std::move(checker);
            return Role::primary;
        }
        checker.reset();
        if (HandOver(address.socketPath, files)) return Role::handed_over;
        if (std::chrono::steady_clock::now() >= giveUp) return Role::no_answer;
        wxMilliSleep(kRetryMilliseconds);
    }
}

bool CSingleInstance::HandOver(const std::string& socketPath, const std::vector<std::string>& files) {
    wxLogNull quiet;
    wxClient client;
    std::unique_ptr<wxConnectionBase> connection(client.MakeConnection("localhost", ToWx(socketPath), kTopic));
    if (!connection) return false;
    const std::string message = EncodeHandOver(files);
    const bool sent = connection->Execute(message.data(), message.size(), wxIPC_PRIVATE);
    connection->Disconnect();
    return sent;
}

bool CSingleInstance::Listen(std::function<bool(const std::vector<std::string>&)> deliver,
                             std::function<bool()> accepting) {
    m_deliver = std::move(deliver);
    m_accepting = std::move(accepting);
    m_modalDialogs->Register();
    // Without the lock another process may own the address: leave it alone.
    if (!m_checker || m_address.socketPath.empty()) return false;
    auto server = std::make_unique<Server>(*this);
    wxLogNull quiet;
    // An old socket file at the address, left by an instance that ended without removing it, is
    // replaced; the file gets no rights for others.
    if (!server->Create(ToWx(m_address.socketPath))) return false;
    m_server = std::move(server);
    return true;
}

void CSingleInstance::Receive(std::vector<std::string> files) {
    m_pending.push_back(std::move(files));
    // Adding files may show a progress dialog with an event loop of its own: not from inside the
    // socket's handler.
    if (!m_retryScheduled) {
        m_retryScheduled = true;
        CallAfter(&CSingleInstance::DeliverPending);
    }
}

void CSingleInstance::DeliverPending() {
    m_retryScheduled = false;
    // Called again from an event loop that a delivery runs: the call below it goes on with what
    // has arrived since, so that no launch's files are delivered twice.
    if (m_delivering) return;
    m_delivering = true;
    while (!m_pending.empty()) {
        if (m_modalDialogs->AnyOpen() || !m_deliver(m_pending.front())) {
            m_retryScheduled = true;
            m_redeliver.StartOnce(kRedeliverMilliseconds);
            break;
        }
        m_pending.erase(m_pending.begin());
    }
    m_delivering = false;
}
