#pragma once

#include <cstddef>
#include <functional>
#include <string>

/// Cuts a byte stream into lines. A line ends at "\n", "\r\n" or a lone "\r"; the end-of-line
/// characters are not part of it. A "\r\n" split between two reads still ends one line only.
/// Lines of any length are kept whole.
class ZemLineBuffer {
public:
    using LineHandler = std::function<void(const std::string& line)>;

    /// Hands every line completed by `data` to `handler`, in order.
    void Append(const char* data, size_t size, const LineHandler& handler);
    /// The stream has ended: hands over an unfinished last line, if it is not empty.
    void Finish(const LineHandler& handler);

private:
    std::string m_line;
    bool m_afterCarriageReturn = false;  // the last byte seen ended a line with "\r"
};
