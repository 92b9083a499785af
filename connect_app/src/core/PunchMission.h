// One punching exchange with a device.
#pragma once

#include <stdint.h>

#include <utility>
#include <vector>

#include "CdUdpPunch.h"
#include "NetWorkInfo.h"

struct event;

typedef void (*PunchRoundCallback)(void* user);

struct PunchMission {
    struct event* punch_timer = nullptr;
    NetWorkInfo device_info = {};
    NetWorkInfo app_info = {};
    CdUdpPunch packet = {};
    PunchRoundCallback callback = nullptr;
    void* user = nullptr;
    int nPunchTimes = 0;
    // The login ids of this exchange: a success packet must carry them.
    uint32_t device_login_id = 0;
    uint32_t app_login_id = 0;
    bool punching = false;
    // Senders of this exchange's punch packets this run, at an address the
    // device announced: a NAT that maps per destination shows another port.
    std::vector<std::pair<uint32_t, uint16_t>> answered;
};
