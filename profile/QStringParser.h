#pragma once

#include <string>
#include <vector>

/// Splits a text into fields at a separator, honouring a quote character at the start of a
/// field: separators between such a quote and the next one stay in the field. A quote counts
/// only directly after a separator or at the very start of the text. Fields are numbered from 1.
class CQStringParser {
public:
    CQStringParser(const std::string& text, char separator, char quote);

    size_t GetCount() const { return m_fields.size(); }
    /// The field as it stands, or "ERROR: Array index out of range." for a number outside 1 to
    /// the count.
    std::string GetField(size_t number) const;
    /// The field with every quote character removed.
    std::string GetFieldNoQuotes(size_t number) const;

private:
    std::vector<std::string> m_fields;
    char m_quote;
};
