#pragma once

#include "process/SelfDeletingThread.h"

class ZemRedirect;

/// The reader thread of one child: runs a function with the child's redirect. The thread is
/// detached and the object deletes itself when the function returns.
class ZemStdThread {
public:
    using Function = void (*)(ZemRedirect* redirect);

    ZemStdThread(Function function, ZemRedirect* redirect);
    ZemStdThread(const ZemStdThread&) = delete;
    ZemStdThread& operator=(const ZemStdThread&) = delete;

    /// Starts the thread. On success the object belongs to the thread; on failure (false) it
    /// still belongs to the caller.
    bool Run();

private:
    ~ZemStdThread() = default;
    friend struct ZemStdThreadDeleter;
    template <typename Owner>
    friend bool StartSelfDeletingThread(Owner* owner);
    int Entry();

    Function m_function;
    ZemRedirect* m_redirect;
};

/// For the caller that still owns the object after a failed Run().
struct ZemStdThreadDeleter {
    void operator()(ZemStdThread* thread) const { delete thread; }
};
