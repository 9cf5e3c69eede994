/*
 * Starts a detached thread that calls the stored function with its redirect, then deletes itself.
 */
#include "process/ZemStdThread.h"

ZemStdThread::ZemStdThread(Function function, ZemRedirect* redirect) : m_function(function), m_redirect(redirect) {}

bool ZemStdThread::Run() { return StartSelfDeletingThread(this); }

int ZemStdThread::Entry() {
    m_function(m_redirect);
    return 0;
}
