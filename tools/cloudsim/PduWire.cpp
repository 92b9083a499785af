/*
 * Packs and unpacks PDU headers with shifts instead of copying structs, so neither host byte order
 * nor padding reaches the wire.
 */
#include "PduWire.h"

namespace cloudsim {

void PutU16(std::string& out, uint16_t value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

// Lowest byte first: 0x1234 becomes 34 12 00 00.
void PutU32(std::string& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

uint16_t GetU16(const unsigned char* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

uint32_t GetU32(const unsigned char* bytes)
{
    // Widened before shifting, since a top byte of 0x80 or more would not fit a signed int.
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// One field of 4 bytes and six of 2 make 16, in the order DecodeHeader reads them.
std::string EncodeHeader(uint32_t length, uint16_t service, uint16_t command, uint16_t seq, uint16_t flag)
{
    std::string out;
    PutU32(out, length);
    PutU16(out, 1);
    PutU16(out, flag);
    PutU16(out, service);
    PutU16(out, command);
    PutU16(out, seq);
    PutU16(out, 0);
    return out;
}

std::string EncodePdu(uint16_t service, uint16_t command, uint16_t seq, const std::string& body)
{
    return EncodeHeader(static_cast<uint32_t>(WIRE_HEADER + body.size()), service, command, seq) + body;
}

// Needs 16 readable bytes and judges none of them; PduLink checks the length before using it.
WireHeader DecodeHeader(const unsigned char* bytes)
{
    WireHeader h;
    h.length = GetU32(bytes);
    h.version = GetU16(bytes + 4);
    h.flag = GetU16(bytes + 6);
    h.service = GetU16(bytes + 8);
    h.command = GetU16(bytes + 10);
    h.seq = GetU16(bytes + 12);
    h.reserved = GetU16(bytes + 14);
    return h;
}

}  // namespace cloudsim
