/*
 * Turns a whole text into an integer or refuses it, leaving the output untouched on failure, with
 * std::from_chars, which skips no leading blanks.
 */
#include "Numbers.h"

#include <charconv>

namespace tarvelprotocol {

bool Numbers::ParseSigned(std::string_view text, int64_t minimum, int64_t maximum, int64_t* value)
{
    if (text.empty() || text.front() == '+')
        return false;
    int64_t parsed = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // "12a" stops before the end, and a number too big for 64 bits sets error.
    if (error != std::errc() || end != text.data() + text.size())
        return false;
    if (parsed < minimum || parsed > maximum)
        return false;
    *value = parsed;
    return true;
}

bool Numbers::ParseUnsigned(std::string_view text, uint64_t maximum, uint64_t* value)
{
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return false;
    uint64_t parsed = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc() || end != text.data() + text.size())
        return false;
    // Checked before callers narrow the value: 70000 against 65535 is refused, not wrapped to
    // 4464.
    if (parsed > maximum)
        return false;
    *value = parsed;
    return true;
}

} // namespace tarvelprotocol
