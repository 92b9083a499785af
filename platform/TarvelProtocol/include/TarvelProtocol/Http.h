// HTTP framing of the client-server protocol (PROTOCOL.md, "Packets"):
// measuring a packet in a receive buffer and reading its header. Pure
// functions; nothing is read past the lengths given.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvelprotocol {

constexpr const char* kUriManage = "/servercommandservice/manage";
constexpr const char* kUriService = "/servercommandservice";

constexpr const char* kContentTypeXml = "text/xml; charset=utf-8";
constexpr const char* kContentTypeXmlCompact = "text/xml;charset=utf-8";
constexpr const char* kContentTypeMapUpload = "image/map; charset=utf-8";
constexpr const char* kContentTypeMapUploadCompact = "image/map;charset=utf-8";
constexpr const char* kContentTypeVideo = "video/h264";
constexpr const char* kContentTypePicture = "image/jpg";
constexpr const char* kContentTypeMapPicture = "image/map";

// The most a packet may hold, header included; the receive caches of both
// ends hold no more.
constexpr int kMaxPacketLength = 4 * 1024 * 1024;
// The most a header may hold, its empty line included.
constexpr int kMaxHeaderLength = 64 * 1024;

// Header length, empty line included: 0 while the header is incomplete, -1
// when no header end comes within kMaxHeaderLength bytes.
int GetHttpLength(const char* buffer, int length);
// Header plus body: 0 while the packet is incomplete, -1 for a malformed
// packet (no header end in time, a missing, repeated, non-numeric or negative
// Content-Length, or a packet over kMaxPacketLength).
int GetHttpPacketLength(const char* buffer, int length);

// What one pass over a packet's header tells, for a receive loop that
// frames and sorts every packet it gets.
struct HttpHead {
    // As GetHttpLength and GetHttpPacketLength give them.
    int headerLength = 0;
    int packetLength = 0;
    // The Content-Length of a whole header, -1 when the packet is malformed.
    int64_t bodyLength = -1;
    // As GetHttpStatus and GetContentType give them, once the header is
    // whole; the type points into the buffer.
    int status = -1;
    std::string_view contentType;
};
HttpHead ReadHttpHead(const char* buffer, int length);

// The status of a response's start line ("HTTP/1.1 200 OK" gives 200); -1
// when the packet does not start with a status line.
int GetHttpStatus(const char* packet, int packetLength);
// The Content-Type value, blanks around it removed; empty when absent.
std::string GetContentType(const char* packet, int packetLength);
// The URI of a request's start line; empty when the packet is not a request.
std::string GetUri(const char* packet, int packetLength);
// The credentials of a "Basic" Authorization header (still encoded); empty
// when there is none.
std::string GetAuthorization(const char* packet, int headerLength);
// The decoded credentials, "user:password"; empty when the value is not
// valid base64.
std::string GetAuthorizationDecode(const char* value, int length);

} // namespace tarvelprotocol
