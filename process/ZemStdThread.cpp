#include "process/ZemStdThread.h"

#include <system_error>
#include <thread>

ZemStdThread::ZemStdThread(Function function, ZemRedirect* redirect)
    : m_function(function), m_redirect(redirect) {}

bool ZemStdThread::Run() {
    try {
        std::thread([this] {
            Entry();
            delete this;
        }).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

int ZemStdThread::Entry() {
    m_function(m_redirect);
    return 0;
}
