// A look at a document's text before TinyXML parses it: TinyXML recurses
// once per element level and, after the root element, goes on reading when
// the next byte is '<' (the binary records behind a SearchRecord answer may
// start with one). The scan finds where the root element ends and refuses
// texts nested deeper than the protocol ever goes.
#pragma once

#include <cstddef>

namespace tarvelprotocol {

class XmlScan {
public:
    // Element levels a protocol document may have.
    static constexpr int kMaxDepth = 32;

    // True when the text holds one complete root element no deeper than
    // kMaxDepth; *xmlLength is then the length up to and including the
    // root's closing '>'.
    static bool FindRootEnd(const char* text, size_t* xmlLength);
};

} // namespace tarvelprotocol
