// Reads the start line and header lines of one packet's header.
#pragma once

#include <string_view>

namespace tarvelprotocol {

class HeaderReader {
public:
    // header: the bytes up to and including the empty line.
    explicit HeaderReader(std::string_view header) : m_header(header) {}

    std::string_view StartLine() const;
    // Number of header lines with this name (compared without case) and the
    // value of the first, blanks around it removed.
    int Find(std::string_view name, std::string_view* value) const;

private:
    std::string_view m_header;
};

} // namespace tarvelprotocol
