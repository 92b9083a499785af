// Writes the compact XML of one protocol document: the declaration, then
// elements without indentation or line breaks, so the text ends exactly with
// the root's closing tag.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelprotocol {

class XmlWriter {
public:
    // limit: the text may grow to about this many bytes; past it the writer
    // stops and reports Overflowed (the packet would not fit anyway).
    explicit XmlWriter(size_t limit = SIZE_MAX);

    bool Overflowed() const { return m_overflowed; }

    void Open(const char* name);
    // An element whose start tag carries one integer attribute.
    void OpenWithAttribute(const char* name, const char* attribute, int64_t value);
    // Closes the innermost open element.
    void Close();

    void Text(const char* name, std::string_view text);
    void Number(const char* name, int64_t value);
    void Unsigned(const char* name, uint64_t value);

    // Closes whatever is still open and hands the text over.
    std::string Finish();

private:
    void AppendEscaped(std::string_view text);

    bool Full();

    std::string m_text;
    std::vector<const char*> m_open;
    size_t m_limit;
    bool m_overflowed = false;
};

} // namespace tarvelprotocol
