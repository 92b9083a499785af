/*
 * Finds the end of the root element by walking the raw text and counting open elements, without
 * building a tree. What follows each '<' decides how it is skipped: After or EndOfTag moves past
 * the whole construct, so markup inside a comment, a CDATA section or a quoted value does not
 * change the depth. A null position from either means the text ended early, and the scan fails.
 */
#include "XmlScan.h"

#include <cstring>

namespace tarvelprotocol {

namespace {

bool StartsWith(const char* at, const char* prefix)
{
    return std::strncmp(at, prefix, std::strlen(prefix)) == 0;
}

// Position after the first occurrence of `terminator` at or after `at`, or
// null when the text ends first.
const char* After(const char* at, const char* terminator)
{
    const char* found = std::strstr(at, terminator);
    return found == nullptr ? nullptr : found + std::strlen(terminator);
}

// Position after the '>' that ends the tag starting at `at`, skipping quoted
// attribute values; *selfClosing tells whether it ended with "/>".
const char* EndOfTag(const char* at, bool* selfClosing)
{
    char quote = 0;
    const char* previous = at;
    for (const char* p = at; *p != '\0'; ++p) {
        if (quote != 0) {
            if (*p == quote)
                quote = 0;
        } else if (*p == '"' || *p == '\'') {
            quote = *p;
        } else if (*p == '>') {
            *selfClosing = *previous == '/';
            return p + 1;
        }
        // Updated inside quotes too: when a quoted value ends in '/', the byte before '>' is the
        // quote, so the tag is not taken as self-closing.
        previous = p;
    }
    return nullptr;
}

} // namespace

bool XmlScan::FindRootEnd(const char* text, size_t* xmlLength)
{
    if (text == nullptr)
        return false;
    int depth = 0;
    const char* p = text;
    while (*p != '\0') {
        if (*p != '<') {
            ++p;
            continue;
        }
        if (StartsWith(p, "<?")) {
            p = After(p + 2, "?>");
        } else if (StartsWith(p, "<!--")) {
            p = After(p + 4, "-->");
        } else if (StartsWith(p, "<![CDATA[")) {
            p = After(p + 9, "]]>");
        } else if (StartsWith(p, "<!")) {
            // Tested after the comment and CDATA prefixes, which also begin with "<!" but may
            // contain a '>' before their end.
            p = After(p + 2, ">");
        } else if (p[1] == '/') {
            p = After(p + 2, ">");
            // With one child inside the root, the depth runs 1, 2, 1, 0.
            if (--depth < 0)
                return false;
            if (p != nullptr && depth == 0) {
                *xmlLength = static_cast<size_t>(p - text);
                return true;
            }
        } else {
            bool selfClosing = false;
            p = EndOfTag(p + 1, &selfClosing);
            if (p != nullptr && selfClosing && depth == 0) {
                *xmlLength = static_cast<size_t>(p - text);
                return true;
            }
            if (!selfClosing && ++depth > kMaxDepth)
                return false;
        }
        if (p == nullptr)
            return false;
    }
    return false;
}

} // namespace tarvelprotocol
