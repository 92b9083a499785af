#include <TarvelProtocol/Http.h>

#include "Base64.h"
#include "HeaderReader.h"
#include "Numbers.h"
#include "ResponseHeadText.h"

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

bool Blank(char c)
{
    return c == ' ' || c == '\t';
}

// The header this protocol's own writer puts before every packet
// (ResponseHeadText.h): the 200 start line, the type and the
// length, nothing else. Recognised by its fixed text, it needs no general
// reading, which is most of a frame's handling in a receive loop. False for
// any other header and for one not yet whole: the general reading takes
// those and gives the same answer.
bool ReadWriterHead(std::string_view text, int length, HttpHead* head)
{
    // Seven digits hold the largest packet.
    constexpr size_t kMaxDigits = 7;
    if (text.substr(0, kResponseStart.size()) != kResponseStart)
        return false;
    size_t typeEnd = text.find("\r\n", kResponseStart.size());
    if (typeEnd == std::string_view::npos || text.substr(typeEnd, kLengthField.size()) != kLengthField)
        return false;
    std::string_view type = text.substr(kResponseStart.size(), typeEnd - kResponseStart.size());
    if (type.empty() || Blank(type.front()) || Blank(type.back()))
        return false;
    size_t digits = typeEnd + kLengthField.size();
    size_t end = digits;
    int64_t body = 0;
    while (end < text.size() && end - digits < kMaxDigits && text[end] >= '0' && text[end] <= '9')
        body = body * 10 + (text[end++] - '0');
    if (end == digits || text.substr(end, kHeaderEnd.size()) != kHeaderEnd)
        return false;
    int64_t headerLength = static_cast<int64_t>(end + kHeaderEnd.size());
    if (headerLength + body > kMaxPacketLength)
        return false;
    head->headerLength = static_cast<int>(headerLength);
    head->bodyLength = body;
    head->status = 200;
    head->contentType = type;
    head->packetLength = headerLength + body <= length ? static_cast<int>(headerLength + body) : 0;
    return true;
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
    if (buffer != nullptr && length > 0
        && ReadWriterHead(std::string_view(buffer, static_cast<size_t>(std::min(length, kMaxHeaderLength))), length,
                          &head))
        return head;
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
