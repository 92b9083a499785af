// What the older-relay live and record streams share: asking the device
// for its older relay server (device command 0x20000003), opening the relay
// client from the answer, and turning the relay's media bodies into frames.
#pragma once

#include <memory>
#include <string>

#include "BasicStream.h"
#include "NimbrelUnits.h"
#include "TransReqRsp.h"
#include "nimbrelapp_relay.h"

class NimbrelBasicStream : public BasicStream {
public:
    NimbrelBasicStream(AppDevSubSession* subsession, std::string device_id, uint32_t dev_loginid);
    ~NimbrelBasicStream() override;

    RqToRelaySvr* Relay() const { return _relay; }
    bool RelayStarted() const { return _relay_started; }

    // The six calendar fields of UTC t / 1000 + zone, and back as local
    // time (seconds since 1970; -1 when the fields make no time).
    static NimbrelDate ToFields(uint64_t t_ms, int zone_s);
    static int64_t FromFields(const NimbrelDate& date);

protected:
    // Sends the relay address request with the answer's callback.
    int AskRelayAddress(TransReqCallback callback);
    // Reads the answer and opens the relay client; false when it could not.
    bool OpenRelay(void* answer);
    void DestroyRelay();
    // The relay client's media, for this stream's channel (clock: record).
    void OnMedia(const void* body, unsigned long length, const NimbrelUnits::Clock* clock);

    static void RelayDisconnect(RqToRelaySvr* client, short events, void* user);
    static void RecvMediaData(RqToRelaySvr* client, void* body, unsigned long length, void* user);
    static void RecordEndNotify(RqToRelaySvr* client, void* body, unsigned long length, void* user);
    static void SncheckNotify(RqToRelaySvr* client, char ok, void* user);

    virtual void OnDisconnect() = 0;
    virtual void OnSnChecked() = 0;
    virtual void OnRecordEnd() {}
    virtual void OnMediaBody(const void* body, unsigned long length) = 0;

    RqToRelaySvr* _relay = nullptr;
    bool _relay_started = false;
    std::string _relay_addr;
    uint16_t _relay_port = 0;
    uint32_t _relay_sn = 0;
    NimbrelUnits _unit_buffer;
    // Expires when the stream is deleted (a frame's receiver may do so).
    std::shared_ptr<char> _alive;
};
