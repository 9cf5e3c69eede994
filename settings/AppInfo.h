#pragma once

#include <string>

/// What the bundle says about the product; filled once at start-up and read by the main window
/// (feedback address) and the about dialog. Every field starts empty.
struct _AppInfo {
    std::string feedback;         ///< address the Help menu's feedback entry opens
    std::string copyright;        ///< copyright line of the about dialog
    std::string company_name;     ///< maker's name, the text of the about dialog's link
    std::string company_url;      ///< target of that link
    std::string product_version;  ///< version shown after the display name
    std::string language;         ///< language the bundle asks for; second choice at start-up
};
