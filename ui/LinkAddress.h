#pragma once

#include <string>

/// What a link label keeps as its target: its label when the target is empty; "http://" in front
/// of a web target that names no scheme ("example.org"); anything else as it is, so addresses
/// that already say how to reach them ("https://…", "file:///…") keep working.
std::string LinkTarget(const std::string& label, const std::string& target, bool mail);

/// The address a click on the link opens: the target, with "mailto:" in front for mail.
std::string LinkAddress(const std::string& target, bool mail);

/// Whether `address` may be handed to the desktop's opener: only web pages ("http:", "https:"),
/// mail ("mailto:") and local files ("file:"), the scheme in any letter case. Anything else
/// ("javascript:", "data:", a desktop's own schemes) could run code or start a program.
bool IsOpenableAddress(const std::string& address);
