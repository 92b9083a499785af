// The 40-byte P2P address record exchanged with a device through the
// gateway: little-endian, IPv4 addresses as host-order numbers.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct NetWorkInfo {
    uint32_t session_id;
    uint32_t type;
    uint16_t local0_port;
    uint16_t zero0;
    uint32_t local0_addr;
    uint16_t local1_port;
    uint16_t zero1;
    uint32_t local1_addr;
    uint16_t map0_port;
    uint16_t zero2;
    uint32_t map0_addr;
    uint16_t map1_port;
    uint16_t zero3;
    uint32_t map1_addr;
};
static_assert(sizeof(NetWorkInfo) == 40, "the P2P address record is 40 bytes");
static_assert(offsetof(NetWorkInfo, local1_port) == 16 && offsetof(NetWorkInfo, map0_addr) == 28 &&
                  offsetof(NetWorkInfo, map1_addr) == 36,
              "P2P address record offsets");
