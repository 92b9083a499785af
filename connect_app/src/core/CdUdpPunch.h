// The 24-byte punch packet, little-endian.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Fixes the punch packet's layout in one struct whose fields stay in host order, so a
// little-endian machine needs no conversion; the static asserts stop the build if a field moves.
enum { UDP_PUNCH_REQUEST = 256, UDP_PUNCH_PUNCH = 257, UDP_PUNCH_SUCCESS = 258 };

struct CdUdpPunch {
    uint8_t zero[12];
    uint32_t type;
    uint32_t device_login_id;  // offset 16
    uint32_t app_login_id;     // offset 20
};
static_assert(sizeof(CdUdpPunch) == 24, "the punch packet is 24 bytes");
static_assert(offsetof(CdUdpPunch, device_login_id) == 16 && offsetof(CdUdpPunch, app_login_id) == 20,
              "punch packet offsets");
