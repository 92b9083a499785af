#include "SqlText.h"

#include "db_object.h"

namespace stowbase {

void SqlText::appendLiteral(std::string& out, const std::string& value)
{
    out.reserve(out.size() + value.size() + 2);
    out += '\'';
    for (char c : value) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\'': out += "\\'"; break;
        case '"': out += "\\\""; break;
        case '\0': out += "\\0"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\x1a': out += "\\Z"; break;
        default: out += c; break;
        }
    }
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
    return "'" + Itostr(value) + "'";
}

}  // namespace stowbase
