// Entry point of the window-free tests: the toolkit's base library is started (without a
// display) so that its logging and other services behave as they do in the application.
#include <gtest/gtest.h>
#include <wx/init.h>
#include <wx/log.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer toolkit;
    if (!toolkit.IsOk()) return 1;
    // The application's debug messages (each converter started, ...) are not test output.
    wxLog::SetLogLevel(wxLOG_Warning);
    return RUN_ALL_TESTS();
}
