// The alarm engine fed with arbitrary SDK event records (any type, 664
// bytes of anything, null pointers) interleaved with watch-list calls and
// the passes of its workers. GUID fields come unterminated as often as not.
#include <ServiceClock.h>
#include <ServiceObject.h>

#include <qd/QdEvents.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Seconds never move, so no connection task ever makes an attempt.
class StillClock : public alarm_service::ServiceClock {
public:
    long long Seconds() override { return 1800000000; }
    // The requested delay is ignored, which keeps every wait asked of this clock at 50
    // microseconds.
    std::chrono::microseconds RealDelay(unsigned long) override { return std::chrono::microseconds(50); }
};

// Hands out the fuzz data front to back. Past the end it yields zeros, so callers need no length
// checks and a short input still gives defined values.
class Input {
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_pos >= m_size; }
    uint8_t byte() { return empty() ? 0 : m_data[m_pos++]; }
    void bytes(void* out, size_t n)
    {
        std::memset(out, 0, n);
        // m_pos never passes m_size, so the subtraction can't wrap. With 10 bytes, m_pos 8 and n
        // 48, take is 2 and the other 46 bytes stay zero.
        size_t take = n < m_size - m_pos ? n : m_size - m_pos;
        std::memcpy(out, m_data + m_pos, take);
        m_pos += take;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// A short known GUID most of the time, else 48 raw bytes.
void guid(Input& in, char (&field)[48], char prefix)
{
    // 200 of the 256 values lead to one of four short names per prefix, so watch lists and events
    // often share a GUID. For example, 7 with prefix 'd' gives "d3".
    uint8_t pick = in.byte();
    if (pick < 200) {
        std::memset(field, 0, sizeof(field));
        field[0] = prefix;
        field[1] = static_cast<char>('0' + pick % 4);
        return;
    }
    in.bytes(field, sizeof(field));
}

int host(__tagQdEventInfo* event, int, int, void*)
{
    // Reads what the host would.
    volatile char sink = 0;
    if (event != nullptr && event->data != nullptr)
        sink = static_cast<const char*>(event->data)[0];
    (void)sink;
    return 0;
}

void watchCall(alarm_service::CServiceObject& engine, Input& in, int kind)
{
    __tagQdDeviceParam devices[2];
    __tagQdChannelParam channels[3];
    // The remainders keep n within 0 to 2 and m within 0 to 3, the sizes of the arrays. Empty
    // lists and repeated GUIDs both occur.
    int n = in.byte() % 3;
    int m = in.byte() % 4;
    for (int i = 0; i < n; ++i) {
        qd::zeroFill(devices[i]);
        guid(in, devices[i].guid, 'd');
    }
    for (int j = 0; j < m; ++j) {
        qd::zeroFill(channels[j]);
        guid(in, channels[j].guid, 'c');
        guid(in, channels[j].deviceGuid, 'd');
    }
    if (kind == 0)
        engine.StartAlarm(devices, n, channels, m);
    else if (kind == 1)
        engine.StopAlarm(devices, n, channels, m);
    else
        engine.DelAlarm(devices, n, channels, m);
}

void sdkEvent(alarm_service::_QD_USER_DATA_& user, Input& in)
{
    static const int kTypes[] = {1, 3, 300, 300, 300, 301, 302, 9};
    // One byte steers the whole event, and its low bits serve several choices. 0x12 picks
    // kTypes[2], which is 300, and the channel "c2".
    uint8_t flags = in.byte();
    __tagQdAlarmData alarm;
    in.bytes(&alarm, sizeof(alarm));
    // Forces a channel name of the form watchCall uses, so the event can hit a watched channel.
    if (flags & 0x10) {
        std::memset(alarm.channelGuid, 0, sizeof(alarm.channelGuid));
        alarm.channelGuid[0] = 'c';
        alarm.channelGuid[1] = static_cast<char>('0' + flags % 4);
    }
    // The event and its data live on this stack frame, so their pointers are good only until the
    // callback returns.
    __tagQdEventInfo event{};
    event.type = (flags & 0x80) ? static_cast<int>(in.byte()) * 7 : kTypes[flags % 8];
    event.data = (flags & 0x20) ? nullptr : &alarm;
    alarm_service::CServiceObject::SdkEventCallback((flags & 0x40) ? nullptr : &event, 1, 0,
                                                    (flags & 0x08) && (flags & 0x04) ? nullptr : &user);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Static, so the clock outlives every engine that may ask it for the time.
    static StillClock clock;
    alarm_service::SetServiceClock(&clock);
    // A new engine for each input keeps a finding reproducible from that input alone. Its worker
    // passes are called directly in the loop below.
    alarm_service::CServiceObject engine(false);
    engine.SetEventCallback(&host, nullptr);
    alarm_service::_QD_USER_DATA_ user;
    user.service = &engine;
    Input in(data, size);
    // Only two bytes are filled, which is why PushbackOnlineStatus gets a string built with an
    // explicit length of 2.
    in.bytes(user.device_guid, 2);
    user.device_guid[0] = 'd';
    for (int step = 0; step < 256 && !in.empty(); ++step) {
        switch (in.byte() % 7) {
        case 0: sdkEvent(user, in); break;
        case 1: watchCall(engine, in, 0); break;
        case 2: watchCall(engine, in, 1); break;
        case 3: watchCall(engine, in, 2); break;
        case 4: alarm_service::CServiceObject::EventCallbackThread(&engine); break;
        case 5: alarm_service::CServiceObject::MainThread(&engine); break;
        default: engine.PushbackOnlineStatus(std::string(user.device_guid, 2), in.byte() & 1); break;
        }
    }
    // One more pass, so that events from the last steps also go through the callback stage.
    alarm_service::CServiceObject::EventCallbackThread(&engine);
    return 0;
}
