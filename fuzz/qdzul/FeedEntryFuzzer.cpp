// The channel data path with the real dispatchers: bytes from a device,
// cut at a place the input chooses, fed into a command, live, playback or
// download channel.
#include <CLoginAccess.h>
#include <CPlayBack.h>
#include <CRealPlay.h>

#include <Logsmith/Logsmith.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Touches every byte it is handed, so an out-of-bounds pointer shows.
class TouchingSink : public netaccess_zul::IAccessEvent {
public:
    int ProcessData(short, char* data, int length, _QD_STREAM_INFO* info) override
    {
        for (int i = 0; i < length; ++i)
            m_sum += static_cast<unsigned char>(data[i]);
        m_sum += info->kind;
        return 0;
    }
    int MessageNotify(int type, short index, void* data) override
    {
        // An alarm hands over at least 8 bytes.
        if (type == netaccess_zul::kEventAlarm && data != nullptr) {
            for (int i = 0; i < 8; ++i)
                m_sum += static_cast<unsigned char*>(data)[i];
        }
        m_sum += static_cast<unsigned>(type + index);
        return 0;
    }
    unsigned m_sum = 0;
};

// A channel that the fuzzer can return to an empty receive buffer.
template <typename Channel>
class Reusable : public Channel {
public:
    using Channel::Channel;
    void Reset() { this->DropHeldData(); }
};

// One channel of each kind for the whole run: building one (and its 2 MiB
// buffer) per input cost more than the input itself.
struct Channels {
    TouchingSink sink;
    Reusable<netaccess_zul::CLoginAccess> command{&sink};
    Reusable<netaccess_zul::CRealPlay> live{&sink};
    Reusable<netaccess_zul::CPlayBack> playback{&sink};
    Reusable<netaccess_zul::CPlayBack> download{&sink};

    Channels() { download.SetDownloadType(true); }

    netaccess_zul::CNetAccess& pick(uint8_t selector)
    {
        switch (selector % 4) {
        case 0:
            command.Reset();
            return command;
        case 1:
            live.Reset();
            return live;
        case 2:
            playback.Reset();
            return playback;
        default:
            download.Reset();
            return download;
        }
    }
};

Channels& channels()
{
    static Channels* const all = new Channels();
    return *all;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Every reply writes a log line: keep them off the terminal.
    Jw_Set_Log_File("/dev/null", 1 << 30, 1, "");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    netaccess_zul::nMsReplacePause = 0;
    netaccess_zul::CNetAccess& channel = channels().pick(data[0]);
    size_t cut = (static_cast<size_t>(data[1]) << 8 | data[2]);
    const char* bytes = reinterpret_cast<const char*>(data + 3);
    size_t length = size - 3;
    if (cut > length)
        cut = length;
    channel.ProcessData(bytes, static_cast<int>(cut));
    channel.ProcessData(bytes + cut, static_cast<int>(length - cut));
    return 0;
}
