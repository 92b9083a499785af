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

private:
    static int Assemble(const std::string& header, std::string_view body, std::string_view tail, char* buffer,
                        int size);
};

} // namespace tarvelprotocol
