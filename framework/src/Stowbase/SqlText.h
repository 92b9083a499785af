// The one writer of SQL literals in the system. Text values become quoted
// string literals escaped as the server's own escaping does; numbers become
// decimal text, bare or quoted. The connection keeps backslash escapes on and
// speaks utf8mb4, which this escaping relies on.
#pragma once

#include <cstdint>
#include <string>

namespace stowbase {

class SqlText {
public:
    // 'value' with \ ' " NUL newline carriage-return Ctrl-Z escaped.
    static std::string literal(const std::string& value);
    static void appendLiteral(std::string& out, const std::string& value);
    // The decimal text of value between single quotes.
    static std::string quoted(int value);
    // Decimal text appended straight into a statement.
    static void appendNumber(std::string& out, int value);
    static void appendNumber(std::string& out, unsigned int value);
    static void appendNumber(std::string& out, uint64_t value);
};

}  // namespace stowbase
