#pragma once

#include <functional>
#include <string>
#include <vector>

/// Measures the drawn width of a text in pixels.
using TextWidthFunction = std::function<int(const std::string&)>;

/// Breaks a comment (UTF-8) into lines for a box `width` pixels wide: each line takes whole
/// characters until its width reaches width − 10 (so a line may end one character past that
/// mark), and always at least one character. In a language written with an alphabet (every
/// code but "chs", "cht", "jpn" and "kor") a word cut in two gets a hyphen (or a blank after a
/// lone letter), and the cut letter starts the next line. False, with no lines, when the text is not valid UTF-8.
bool WrapComment(const std::string& text, int width, const std::string& langCode, const TextWidthFunction& measure,
                 std::vector<std::string>& lines);
