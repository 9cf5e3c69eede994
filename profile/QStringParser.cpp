/*
 * Splits the text once, in the constructor, into stored fields; the getters only read them. For
 * "\"a,b\",c" with ',' and '"' the fields are "\"a,b\"" and "c"; "a," gives "a" and an empty
 * field, and empty text gives one empty field.
 */
#include "profile/QStringParser.h"

#include <algorithm>

CQStringParser::CQStringParser(const std::string& text, char separator, char quote) : m_quote(quote) {
    size_t position = 0;
    for (;;) {
        size_t separatorAt = text.find(separator, position);
        if (separatorAt == std::string::npos) {
            m_fields.push_back(text.substr(position));
            return;
        }
        // A field opened by a quote that never closes takes the rest of the text.
        if (text[position] == quote) {
            // Separators up to the closing quote belong to the field.
            const size_t closing = text.find(quote, position + 1);
            separatorAt = closing == std::string::npos ? std::string::npos : text.find(separator, closing + 1);
            if (separatorAt == std::string::npos) {
                m_fields.push_back(text.substr(position));
                return;
            }
        }
        m_fields.push_back(text.substr(position, separatorAt - position));
        position = separatorAt + 1;
    }
}

std::string CQStringParser::GetField(size_t number) const {
    if (number < 1 || number > m_fields.size()) return "ERROR: Array index out of range.";
    return m_fields[number - 1];
}

std::string CQStringParser::GetFieldNoQuotes(size_t number) const {
    std::string field = GetField(number);
    // The out-of-range error text is returned with its characters untouched.
    if (number >= 1 && number <= m_fields.size())
        field.erase(std::remove(field.begin(), field.end(), m_quote), field.end());
    return field;
}
