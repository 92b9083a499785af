// The stream a sub-session owns: the live or record stream of one channel.
// Every operation does nothing by default; each stream class overrides the
// ones of its mission. Its destructor stops it.
#pragma once

#include <stdint.h>

#include <string>

#include "BasicObject.h"

class AppDevSubSession;

class BasicStream : public BasicObject {
public:
    BasicStream(AppDevSubSession* subsession, std::string device_id, uint32_t dev_loginid)
        : _devid(std::move(device_id)), _dev_loginid(dev_loginid), _subsession(subsession)
    {
    }
    ~BasicStream() override = default;
    virtual int search_record_file(int, int, int, uint64_t, uint64_t) { return 0; }
    virtual int play_video_stream(int, int) { return 0; }
    virtual int play_video_stream(int, int, uint64_t, uint64_t, int) { return 0; }
    virtual int skip_play_video_stream(int, uint64_t, uint64_t, int) { return 0; }
    virtual int continue_stream() { return 0; }
    virtual int stop_video_stream() { return 0; }

    uint32_t ConnType() const { return _conn_type; }
    const std::string& DeviceId() const { return _devid; }

protected:
    // The play's media path: 1 LAN TCP when the LAN search knows the device,
    // 4 reliable UDP when hole punching succeeded, else 6 the TCP relay.
    void ChooseConnType();
    // Device ids of exactly 13 characters count play time-outs as failures.
    bool StrictId() const { return _devid.size() == 13; }

    bool _working = true;
    std::string _devid;
    uint32_t _dev_loginid;
    uint32_t _channel = 0;
    uint32_t _stream_id = 0;
    AppDevSubSession* _subsession;
    uint32_t _conn_type = 1;
};
