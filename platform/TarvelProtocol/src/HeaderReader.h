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
    // Calls field(name, value) for every header line with a colon, in
    // order, both trimmed of blanks.
    template <class Field>
    void ForEach(Field field) const;
    static bool EqualNoCase(std::string_view a, std::string_view b);

private:
    static std::string_view Trim(std::string_view text);

    std::string_view m_header;
};

template <class Field>
void HeaderReader::ForEach(Field field) const
{
    size_t lineStart = m_header.find("\r\n");
    while (lineStart != std::string_view::npos) {
        lineStart += 2;
        size_t lineEnd = m_header.find("\r\n", lineStart);
        if (lineEnd == std::string_view::npos || lineEnd == lineStart)
            break;
        std::string_view line = m_header.substr(lineStart, lineEnd - lineStart);
        size_t colon = line.find(':');
        if (colon != std::string_view::npos)
            field(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
        lineStart = lineEnd;
    }
}

} // namespace tarvelprotocol
