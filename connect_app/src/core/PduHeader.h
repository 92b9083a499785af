// The 16-byte header in front of every PDU between the SDK and the region
// service or the gateway. Little-endian on the wire, copied byte for byte
// (the system runs on little-endian machines only).
#pragma once

#include <stddef.h>
#include <stdint.h>

struct PduHeader_t {
    uint32_t length;  // the whole PDU, these 16 bytes included
    uint16_t version;
    uint16_t flag;
    uint16_t service_id;
    uint16_t command_id;
    uint16_t seq_num;
    uint16_t reserved;
};
static_assert(sizeof(PduHeader_t) == 16, "the PDU header has no gaps");
static_assert(offsetof(PduHeader_t, seq_num) == 12, "sequence number at byte 12");
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the header is copied in host order");

enum {
    PDU_HEADER_LENGTH = 16,
    PDU_VERSION = 1,
    PDU_FLAG = 0x1234,
    PDU_MAX_BODY = 16384,
};
