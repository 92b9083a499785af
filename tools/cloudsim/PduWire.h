// The simulated cloud's own reading of the 16-byte PDU header: every field
// little-endian, written and read byte by byte.
#pragma once

#include <stdint.h>

#include <string>

namespace cloudsim {

struct WireHeader {
    uint32_t length = 0;
    uint16_t version = 0;
    uint16_t flag = 0;
    uint16_t service = 0;
    uint16_t command = 0;
    uint16_t seq = 0;
    uint16_t reserved = 0;
};

enum : uint32_t { WIRE_HEADER = 16, WIRE_FLAG = 0x1234 };

// Header (length = 16 + body) followed by the body.
std::string EncodePdu(uint16_t service, uint16_t command, uint16_t seq, const std::string& body);
// A header announcing `length` whatever the body holds.
std::string EncodeHeader(uint32_t length, uint16_t service, uint16_t command, uint16_t seq, uint16_t flag = WIRE_FLAG);
WireHeader DecodeHeader(const unsigned char* bytes);

void PutU16(std::string& out, uint16_t value);
void PutU32(std::string& out, uint32_t value);
uint32_t GetU32(const unsigned char* bytes);
uint16_t GetU16(const unsigned char* bytes);

}  // namespace cloudsim
