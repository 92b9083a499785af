// Packet measuring and header reading over arbitrary bytes: nothing may be
// read past the lengths given, and the lengths must agree.
#include <TarvelProtocol/Http.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so any read past the end is caught.
    std::vector<char> bytes(data, data + size);
    const char* buffer = bytes.empty() ? nullptr : bytes.data();
    int length = static_cast<int>(size);
    int headerLength = tarvelprotocol::GetHttpLength(buffer, length);
    int packetLength = tarvelprotocol::GetHttpPacketLength(buffer, length);
    if (headerLength > length || packetLength > length || packetLength > tarvelprotocol::kMaxPacketLength)
        std::abort();
    if (packetLength > 0 && packetLength < headerLength)
        std::abort();
    if (headerLength < 1)
        return 0;
    tarvelprotocol::GetHttpStatus(buffer, length);
    tarvelprotocol::GetContentType(buffer, length);
    tarvelprotocol::GetUri(buffer, length);
    std::string value = tarvelprotocol::GetAuthorization(buffer, headerLength);
    std::string decoded = tarvelprotocol::GetAuthorizationDecode(value.data(), static_cast<int>(value.size()));
    if (decoded.find('\0') != std::string::npos)
        std::abort();
    // The value decoder alone, on the raw bytes too.
    tarvelprotocol::GetAuthorizationDecode(buffer, length);
    return 0;
}
