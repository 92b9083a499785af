/*
 * Looks up the start line and named fields of a header without copying. The views handed out point
 * into the caller's bytes, which must outlive them.
 */
#include "HeaderReader.h"

namespace tarvelprotocol {

std::string_view HeaderReader::Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool HeaderReader::EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Folds ASCII letters alone, whatever the locale: 'C' (67) becomes 99, which is 'c'.
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] + 32) : b[i];
        if (x != y)
            return false;
    }
    return true;
}

std::string_view HeaderReader::StartLine() const
{
    size_t end = m_header.find("\r\n");
    return end == std::string_view::npos ? std::string_view() : m_header.substr(0, end);
}

int HeaderReader::Find(std::string_view name, std::string_view* value) const
{
    int count = 0;
    ForEach([&](std::string_view fieldName, std::string_view fieldValue) {
        if (!EqualNoCase(fieldName, name))
            return;
        // Later duplicates are counted but not stored, so a caller can refuse a repeated field.
        // With no match, value stays as it was.
        if (count == 0)
            *value = fieldValue;
        ++count;
    });
    return count;
}

} // namespace tarvelprotocol
