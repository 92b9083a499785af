#include <TarvelProtocol/Http.h>

#include "Base64.h"
#include "HeaderReader.h"
#include "Numbers.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace tarvelprotocol {

namespace {

// The header of a packet whose header is complete; empty otherwise.
std::string_view HeaderOf(const char* packet, int packetLength)
{
    int headerLength = GetHttpLength(packet, packetLength);
    if (headerLength < 1)
        return {};
    return std::string_view(packet, static_cast<size_t>(headerLength));
}

int StatusOf(std::string_view line)
{
    if (line.substr(0, 5) != "HTTP/")
        return -1;
    size_t space = line.find(' ');
    if (space == std::string_view::npos)
        return -1;
    std::string_view code = line.substr(space + 1, 3);
    int64_t status = 0;
    if (code.size() != 3 || !Numbers::ParseSigned(code, 100, 999, &status))
        return -1;
    if (line.size() > space + 4 && line[space + 4] != ' ')
        return -1;
    return static_cast<int>(status);
}

// The packet length of a whole header with this many Content-Length lines,
// the first of them lengthText, in a buffer of length bytes: as
// GetHttpPacketLength gives it. The body length goes to bodyLength when the
// header is well formed.
int PacketLengthOf(int headerLength, int lengths, std::string_view lengthText, int length, int64_t* bodyLength)
{
    uint64_t body = 0;
    if (lengths != 1 || !Numbers::ParseUnsigned(lengthText, static_cast<uint64_t>(kMaxPacketLength), &body))
        return -1;
    uint64_t packetLength = static_cast<uint64_t>(headerLength) + body;
    if (packetLength > static_cast<uint64_t>(kMaxPacketLength))
        return -1;
    *bodyLength = static_cast<int64_t>(body);
    if (packetLength > static_cast<uint64_t>(length))
        return 0;
    return static_cast<int>(packetLength);
}

} // namespace

int GetHttpLength(const char* buffer, int length)
{
    if (buffer == nullptr || length <= 0)
        return 0;
    std::string_view window(buffer, static_cast<size_t>(std::min(length, kMaxHeaderLength)));
    size_t end = window.find("\r\n\r\n");
    if (end != std::string_view::npos)
        return static_cast<int>(end + 4);
    return length >= kMaxHeaderLength ? -1 : 0;
}

int GetHttpPacketLength(const char* buffer, int length)
{
    int headerLength = GetHttpLength(buffer, length);
    if (headerLength < 1)
        return headerLength;
    HeaderReader header(std::string_view(buffer, static_cast<size_t>(headerLength)));
    std::string_view value;
    int lengths = header.Find("Content-Length", &value);
    int64_t bodyLength = 0;
    return PacketLengthOf(headerLength, lengths, value, length, &bodyLength);
}

int GetHttpStatus(const char* packet, int packetLength)
{
    return StatusOf(HeaderReader(HeaderOf(packet, packetLength)).StartLine());
}

HttpHead ReadHttpHead(const char* buffer, int length)
{
    HttpHead head;
    head.headerLength = GetHttpLength(buffer, length);
    if (head.headerLength < 1) {
        head.packetLength = head.headerLength;
        return head;
    }
    HeaderReader header(std::string_view(buffer, static_cast<size_t>(head.headerLength)));
    head.status = StatusOf(header.StartLine());
    int lengths = 0;
    int types = 0;
    std::string_view lengthText;
    header.ForEach([&](std::string_view name, std::string_view value) {
        if (HeaderReader::EqualNoCase(name, "Content-Length") && lengths++ == 0)
            lengthText = value;
        else if (HeaderReader::EqualNoCase(name, "Content-Type") && types++ == 0)
            head.contentType = value;
    });
    head.packetLength = PacketLengthOf(head.headerLength, lengths, lengthText, length, &head.bodyLength);
    return head;
}

std::string GetContentType(const char* packet, int packetLength)
{
    std::string_view value;
    if (HeaderReader(HeaderOf(packet, packetLength)).Find("Content-Type", &value) == 0)
        return {};
    return std::string(value);
}

std::string GetUri(const char* packet, int packetLength)
{
    std::string_view line = HeaderReader(HeaderOf(packet, packetLength)).StartLine();
    size_t first = line.find(' ');
    if (first == std::string_view::npos || first == 0)
        return {};
    size_t second = line.find(' ', first + 1);
    if (second == std::string_view::npos || second == first + 1)
        return {};
    if (line.substr(second + 1, 5) != "HTTP/")
        return {};
    return std::string(line.substr(first + 1, second - first - 1));
}

std::string GetAuthorization(const char* packet, int headerLength)
{
    if (packet == nullptr || headerLength <= 0)
        return {};
    std::string_view value;
    HeaderReader header(std::string_view(packet, static_cast<size_t>(headerLength)));
    if (header.Find("Authorization", &value) != 1)
        return {};
    if (value.size() < 6 || (value.substr(0, 6) != "Basic " && value.substr(0, 6) != "basic "))
        return {};
    value.remove_prefix(6);
    while (!value.empty() && value.front() == ' ')
        value.remove_prefix(1);
    return std::string(value);
}

std::string GetAuthorizationDecode(const char* value, int length)
{
    if (value == nullptr || length <= 0)
        return {};
    std::string decoded;
    if (!Base64::Decode(std::string_view(value, static_cast<size_t>(length)), &decoded))
        return {};
    // Credentials are texts: a NUL would cut them differently at each end.
    if (decoded.find('\0') != std::string::npos)
        return {};
    return decoded;
}

} // namespace tarvelprotocol
