// Starts the XML of a request or response envelope and finishes it into a
// packet.
#pragma once

#include "XmlWriter.h"

#include <string>

namespace tarvelprotocol {

class EnvelopeWriter {
public:
    // <servercommandservice><request><name/><seq/>; the caller adds the
    // token and the parameters. The Counter attribute of a picture request
    // is given with attributeName.
    static EnvelopeWriter Request(const char* name, unsigned int seq, int size, const char* attributeName = nullptr,
                                  int attributeValue = 0);
    // <servercommandservice><response><name/><seq/>[<result/>].
    static EnvelopeWriter Response(const char* name, unsigned int seq, int size, const int* result);

    XmlWriter& Xml() { return m_xml; }
    void Token(const std::string& token);

    // The request packet to the URI this request goes to.
    int FinishRequest(const std::string& address, const std::string* credentials, char* buffer, int size);
    // The response packet, with binary bytes after the XML when tail is set.
    int FinishResponse(char* buffer, int size, std::string_view tail = {});

private:
    EnvelopeWriter(const char* name, int size);

    const char* m_name;
    XmlWriter m_xml;
};

} // namespace tarvelprotocol
