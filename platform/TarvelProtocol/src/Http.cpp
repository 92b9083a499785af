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
    if (header.Find("Content-Length", &value) != 1)
        return -1;
    uint64_t bodyLength = 0;
    if (!Numbers::ParseUnsigned(value, static_cast<uint64_t>(kMaxPacketLength), &bodyLength))
        return -1;
    uint64_t packetLength = static_cast<uint64_t>(headerLength) + bodyLength;
    if (packetLength > static_cast<uint64_t>(kMaxPacketLength))
        return -1;
    if (packetLength > static_cast<uint64_t>(length))
        return 0;
    return static_cast<int>(packetLength);
}

int GetHttpStatus(const char* packet, int packetLength)
{
    std::string_view line = HeaderReader(HeaderOf(packet, packetLength)).StartLine();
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
