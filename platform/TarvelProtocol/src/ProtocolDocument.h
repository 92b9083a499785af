// The document Decode returns: a TinyXML document that remembers how long
// its XML text was as written, so the bytes behind it can be found.
#pragma once

#include <tinyxml.h>

#include <cstddef>

namespace tarvelprotocol {

class ProtocolDocument : public TiXmlDocument {
public:
    explicit ProtocolDocument(size_t xmlLength) : m_xmlLength(xmlLength) {}
    size_t XmlLength() const { return m_xmlLength; }

private:
    size_t m_xmlLength;
};

} // namespace tarvelprotocol
