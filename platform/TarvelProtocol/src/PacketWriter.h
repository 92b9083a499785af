// Writes whole packets: start line, header lines, body (PROTOCOL.md,
// "Packets").
#pragma once

#include <string>
#include <string_view>

namespace tarvelprotocol {

class PacketWriter {
public:
    // A request to uri; credentials ("user:password"), when given, go into a
    // Basic Authorization header.
    static int Request(const char* uri, const std::string& address, const char* contentType,
                       const std::string* credentials, std::string_view body, std::string_view tail, char* buffer,
                       int size);
    // A status-200 response; the body is body followed by tail.
    static int Response(const char* contentType, std::string_view body, std::string_view tail, char* buffer,
                        int size);
    // What Response writes before its tail of tailLength bytes: a sender
    // that appends the tail itself need not hand it over.
    static int ResponseHead(const char* contentType, std::string_view body, size_t tailLength, char* buffer,
                            int size);

private:
    static std::string ResponseHeader(const char* contentType, size_t bodyLength);
    static int Assemble(const std::string& header, std::string_view body, std::string_view tail, char* buffer,
                        int size);
};

} // namespace tarvelprotocol
