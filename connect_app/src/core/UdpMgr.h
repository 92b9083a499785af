// The two UDP sockets of a P2P module and their STUN mapping.
#pragma once

#include <stdint.h>
#include <string.h>

#include <vector>

#include "stun.h"

struct event;

struct UdpMgr {
    int sock[2] = {-1, -1};
    uint16_t local_port[2] = {0, 0};
    struct event* read_event[2] = {nullptr, nullptr};
    StunAddress4 p2p_server = {0, 0};
    StunAddress4 mapped[2] = {{0, 0}, {0, 0}};
    uint32_t app_login_id = 0;
    int64_t mapped_time = 0;
    bool mapping1_started = false;
    bool mapping = false;
    bool mapping_failed = false;
    struct event* mapping_timer = nullptr;
    int request_count = 0;
    // Transaction ids of the requests sent from each socket: only an answer
    // naming one of them counts.
    std::vector<StunMsgHdr> sent[2];
};
