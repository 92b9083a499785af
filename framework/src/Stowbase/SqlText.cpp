/*
 * Turns values into SQL text: strings become quoted literals with special bytes escaped, and
 * numbers become decimal digits through one template. The append forms write into the caller's
 * string; literal and quoted wrap them and return a new one.
 */
#include "SqlText.h"

#include "db_object.h"

#include <charconv>

namespace stowbase {

namespace {

// The escape of a byte, or null when it goes in as it is.
const char* escapeOf(char c)
{
    switch (c) {
    // The backslash has to be escaped as well, or one at the end of a value would cancel the
    // closing quote.
    case '\\': return "\\\\";
    case '\'': return "\\'";
    case '"': return "\\\"";
    case '\0': return "\\0";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\x1a': return "\\Z";
    default: return nullptr;
    }
}

template <class Number>
void appendDecimal(std::string& out, Number value)
{
    // The longest uint64_t has 20 digits and the longest int 11 characters with its sign, so
    // to_chars cannot run out of room.
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof(digits), value).ptr;
    out.append(digits, end);
}

}  // namespace

void SqlText::appendLiteral(std::string& out, const std::string& value)
{
    out.reserve(out.size() + value.size() + 2);
    out += '\'';
    // Runs without a byte to escape are copied whole.
    size_t start = 0;
    // For the value it's, the quote at index 2 copies the run "it", adds its escape and moves
    // start to 3, so the append after the loop adds the "s".
    for (size_t i = 0; i < value.size(); ++i) {
        const char* escape = escapeOf(value[i]);
        if (escape == nullptr)
            continue;
        out.append(value, start, i - start);
        out += escape;
        start = i + 1;
    }
    out.append(value, start, std::string::npos);
    out += '\'';
}

std::string SqlText::literal(const std::string& value)
{
    std::string out;
    appendLiteral(out, value);
    return out;
}

std::string SqlText::quoted(int value)
{
    std::string out = "'";
    appendNumber(out, value);
    out += '\'';
    return out;
}

void SqlText::appendNumber(std::string& out, int value)
{
    appendDecimal(out, value);
}

void SqlText::appendNumber(std::string& out, unsigned int value)
{
    appendDecimal(out, value);
}

void SqlText::appendNumber(std::string& out, uint64_t value)
{
    appendDecimal(out, value);
}

}  // namespace stowbase
