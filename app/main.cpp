/*
 * Keeps the raw command line for CMainApp, then runs the toolkit's entry.
 */
#include "app/MainApp.h"

wxIMPLEMENT_APP_NO_MAIN(CMainApp);

int main(int argc, char** argv) {
    wxDISABLE_DEBUG_SUPPORT();
    CMainApp::s_commandLine.assign(argv, argv + argc);
    return wxEntry(argc, argv);
}
