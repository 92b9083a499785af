/*
 * Builds the XML of one message in two stages. Request or Response opens the root and the inner
 * element and writes the name and sequence number; the caller then adds its own fields, and a
 * Finish call turns the text into a packet. The size given at the start limits the XML, while the
 * size given at the end limits the whole packet.
 */
#include "EnvelopeWriter.h"

#include "EnvelopeNames.h"
#include "PacketWriter.h"

#include <TarvelProtocol/Http.h>

#include <cstring>

namespace tarvelprotocol {

namespace {

// The media requests go to the service URI, the others to the management
// URI; the service serves both alike.
const char* UriFor(const char* name)
{
    // Names are compared whole and with case. A name not listed here goes to the management URI.
    static const char* const kMediaRequests[] = {"StartRealplay", "PtzControl", "PlaybackRecord", "PlaybackControl",
                                                 "DownloadRecord", "DownloadPicture", "DownloadEMapPicture"};
    for (const char* media : kMediaRequests) {
        if (std::strcmp(name, media) == 0)
            return kUriService;
    }
    return kUriManage;
}

size_t LimitFor(int size)
{
    // A negative size cast straight to size_t would become a huge limit, so it becomes 0.
    return size > 0 ? static_cast<size_t>(size) : 0;
}

} // namespace

// m_name keeps the pointer, not a copy: the name must stay valid until FinishRequest has chosen
// the URI from it.
EnvelopeWriter::EnvelopeWriter(const char* name, int size) : m_name(name), m_xml(LimitFor(size))
{
}

EnvelopeWriter EnvelopeWriter::Request(const char* name, unsigned int seq, int size, const char* attributeName,
                                       int attributeValue)
{
    EnvelopeWriter writer(name, size);
    writer.m_xml.Open(kRootElement);
    if (attributeName != nullptr)
        writer.m_xml.OpenWithAttribute(kRequestElement, attributeName, attributeValue);
    else
        writer.m_xml.Open(kRequestElement);
    writer.m_xml.Text(kNameElement, name);
    writer.m_xml.Unsigned(kSeqElement, seq);
    return writer;
}

EnvelopeWriter EnvelopeWriter::Response(const char* name, unsigned int seq, int size, const int* result)
{
    EnvelopeWriter writer(name, size);
    writer.m_xml.Open(kRootElement);
    writer.m_xml.Open(kResponseElement);
    writer.m_xml.Text(kNameElement, name);
    writer.m_xml.Unsigned(kSeqElement, seq);
    // A pointer, so that a result of 0 is still written; null leaves the element out.
    if (result != nullptr)
        writer.m_xml.Number(kResultElement, *result);
    return writer;
}

void EnvelopeWriter::Token(const std::string& token)
{
    m_xml.Text(kTokenElement, token);
}

int EnvelopeWriter::FinishRequest(const std::string& address, const std::string* credentials, char* buffer, int size)
{
    std::string xml = m_xml.Finish();
    if (m_xml.Overflowed())
        return -1;
    return PacketWriter::Request(UriFor(m_name), address, kContentTypeXml, credentials, xml, {}, buffer, size);
}

int EnvelopeWriter::FinishResponse(char* buffer, int size, std::string_view tail)
{
    std::string xml = m_xml.Finish();
    // The tail is not part of this limit; PacketWriter counts it against size.
    if (m_xml.Overflowed())
        return -1;
    return PacketWriter::Response(kContentTypeXml, xml, tail, buffer, size);
}

} // namespace tarvelprotocol
