// Entry point of the window tests: the toolkit is started once for all tests of the program.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/log.h>

#include <cstdio>

namespace {

/// A failed toolkit assertion fails the running test instead of opening a dialog that nobody
/// will ever close.
void FailOnAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
                  const wxString& message) {
    ADD_FAILURE_AT(file.utf8_str(), line)
        << "toolkit assertion in " << function.utf8_str() << ": " << condition.utf8_str() << " " << message.utf8_str();
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (done while building) needs no display.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();

    wxSetAssertHandler(FailOnAssert);
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "The toolkit could not start: is DISPLAY set to a running X server?\n");
        return 1;
    }
    wxInitAllImageHandlers();
    // The application's debug messages (each converter started, ...) are not test output.
    wxLog::SetLogLevel(wxLOG_Warning);
    const int result = RUN_ALL_TESTS();
    wxEntryCleanup();
    return result;
}
