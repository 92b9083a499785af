/*
 * Lays out a complete HTTP packet in the caller's buffer and returns its length, or -1 when it
 * does not fit. Request and Response build a header string and pass it to Assemble, which checks
 * the sizes and copies header, body and tail in that order. ResponseHead writes the same bytes as
 * Response up to the tail, without the string, so the two must keep one layout.
 */
#include "PacketWriter.h"

#include "Base64.h"
#include "ResponseHeadText.h"

#include <TarvelProtocol/Http.h>

#include <charconv>
#include <cstring>
#include <initializer_list>

namespace tarvelprotocol {

namespace {

// A header value never carries a line break or another control byte.
std::string HeaderValue(std::string_view text)
{
    std::string value;
    for (char c : text) {
        // Dropping these bytes keeps a value on its own line: "a\r\nb" becomes "ab". The cast
        // matters where char is signed, as bytes from 0x80 up would otherwise count as negative
        // and be lost.
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)
            value += c;
    }
    return value;
}

} // namespace

int PacketWriter::Request(const char* uri, const std::string& address, const char* contentType,
                          const std::string* credentials, std::string_view body, std::string_view tail, char* buffer,
                          int size)
{
    std::string header = "POST ";
    header += uri;
    header += " HTTP/1.1\r\nHost: ";
    header += HeaderValue(address);
    header += "\r\nContent-Type: ";
    header += HeaderValue(contentType);
    header += "\r\nContent-Length: ";
    // Body and tail count together: 200 bytes of XML and 50 of tail announce 250.
    header += std::to_string(body.size() + tail.size());
    header += "\r\n";
    // Null leaves the line out; an empty string still writes it.
    if (credentials != nullptr) {
        header += "Authorization: Basic ";
        header += Base64::Encode(*credentials);
        header += "\r\n";
    }
    header += "\r\n";
    return Assemble(header, body, tail, buffer, size);
}

std::string PacketWriter::ResponseHeader(const char* contentType, size_t bodyLength)
{
    // ReadWriterHead in Http.cpp recognises exactly this sequence. Another field or a new order
    // would send packets through its slower general reading.
    std::string header(kResponseStart);
    header += contentType;
    header += kLengthField;
    header += std::to_string(bodyLength);
    header += kHeaderEnd;
    return header;
}

int PacketWriter::Response(const char* contentType, std::string_view body, std::string_view tail, char* buffer,
                           int size)
{
    return Assemble(ResponseHeader(contentType, body.size() + tail.size()), body, tail, buffer, size);
}

int PacketWriter::ResponseHead(const char* contentType, std::string_view body, size_t tailLength, char* buffer,
                               int size)
{
    // Written in place, as ResponseHeader would make it: every frame of a
    // live stream starts with one, and a string for it allocates.
    char digits[24];
    // A 64-bit length has at most 20 digits, so the conversion cannot run out of room and its
    // error needs no check.
    auto converted = std::to_chars(digits, digits + sizeof(digits), body.size() + tailLength);
    std::string_view length(digits, static_cast<size_t>(converted.ptr - digits));
    std::string_view type(contentType);
    size_t header = kResponseStart.size() + type.size() + kLengthField.size() + length.size() + kHeaderEnd.size();
    // Measured as the whole packet: a head whose packet would be refused is
    // not written either.
    size_t total = header + body.size();
    // The tail counts towards the packet limit but not towards the buffer: a head and body of 100
    // bytes with a tail of 5000 need a buffer of 100, yet are measured as 5100.
    if (buffer == nullptr || size <= 0 || total + tailLength > static_cast<size_t>(kMaxPacketLength)
        || total > static_cast<size_t>(size) || header > static_cast<size_t>(kMaxHeaderLength))
        return -1;
    char* out = buffer;
    for (std::string_view piece : {kResponseStart, type, kLengthField, length, kHeaderEnd, body}) {
        // An empty view may hold a null pointer, which memcpy must not be given even for 0 bytes.
        if (!piece.empty())
            std::memcpy(out, piece.data(), piece.size());
        out += piece.size();
    }
    return static_cast<int>(total);
}

int PacketWriter::Assemble(const std::string& header, std::string_view body, std::string_view tail, char* buffer,
                           int size)
{
    if (buffer == nullptr || size <= 0)
        return -1;
    size_t total = header.size() + body.size() + tail.size();
    // A packet the receiving end's measuring would refuse is never written.
    if (total > static_cast<size_t>(size) || total > static_cast<size_t>(kMaxPacketLength)
        || header.size() > static_cast<size_t>(kMaxHeaderLength))
        return -1;
    // Copying starts after the checks, so a refused packet leaves the buffer unchanged. No NUL is
    // added at the end; callers go by the returned length.
    std::memcpy(buffer, header.data(), header.size());
    if (!body.empty())
        std::memcpy(buffer + header.size(), body.data(), body.size());
    if (!tail.empty())
        std::memcpy(buffer + header.size() + body.size(), tail.data(), tail.size());
    return static_cast<int>(total);
}

} // namespace tarvelprotocol
