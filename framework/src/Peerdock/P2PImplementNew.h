// The device object of one cloud device: owns one facade object, turns the
// host's records into the facade's requests and the facade's frames,
// messages and search results back into the host's records.
#pragma once

#include "ImplementInterface.h"

#include <NimbrelProAccess.h>

#include <memory>
#include <mutex>

namespace netaccess_p2p {

enum __enumP2PVideoCallbackType { P2P_VIDEO_LIVE = 0, P2P_VIDEO_PLAYBACK = 1 };

class P2PImplementNew : public ImplementInterface {
public:
    P2PImplementNew();
    ~P2PImplementNew() override;

    static int Init();
    static void Uninit();
    static int GetDeviceBasicInfo(const char*, const char*, __tagP2PDeviceBasicInfo*) { return 0; }

    int GetVersion(__tagQdVersionInfo*) override { return -1; }
    int Connect(int, const std::string& address, int port, const std::string& user, const std::string& password,
                const std::string& guid, int, const std::string& serial) override;
    int DisConnect() override;
    int Login() override { return 0; }
    int Logout() override { return 0; }
    int SetAutoConnect(int) override { return -1; }
    int RealPlayStart(__tagQdChannelContext* channel, QdDataCallback callback, void* user) override;
    int StartRealStream() override { return -1; }
    int StopRealStream() override { return -1; }
    int RealPlayStop() override;
    int CtrlPtz(__tagQdChannelContext* channel, __tagQdPtzParam* ptz) override;
    int OpenEvent2() override { return 0; }
    int CloseEvent() override { return 0; }
    int AddAlarmParam(const __tagQdChannelParam*, int) override { return 0; }
    int DelAlarmParam(const __tagQdChannelParam*, int) override { return 0; }
    int AlarmStart() override { return 0; }
    int AlarmStop() override { return 0; }
    int StartSearchRecordFile(std::string, __tagQdChannelContext*, unsigned, unsigned, __enumQdRecordMode,
                              QdRecordCallback, void*) override
    {
        return -1;
    }
    int SearchRecord(__tagQdChannelContext* channel, __tagQdSearchRecordParam* search, QdRecordCallback callback,
                     void* user) override;
    int PlaybackRecord(std::string, __tagQdChannelContext* channel, __tagQdPlayBackParam* playback,
                       QdDataCallback callback, void* user) override;
    int PlaybackStop() override;
    int PlaybackCtrl(__tagQdPlayBackCtrl* control) override;
    int DownloadRecord(__tagQdChannelContext* channel, __tagQdPlayBackParam* playback, QdDataCallback callback,
                       void* user) override;
    int DownloadStop() override;

    void ProcessVideoData(__tagNewP2PDataParam* frame, int kind);
    void ProcessMessage(__tagNewP2PMessageParam* message);
    void ProcessSearchRecord(__tagNewP2pRecordParam* records);

    // The host's frame record from the facade's frame.
    static void ConvertFrame(const __tagNewP2PDataParam& frame, __tagQdDataParam* out);
    // "1/16" .. "16/1" as -4 .. 4; any other text is normal speed.
    static int SpeedStep(const char* text, size_t width);

private:
    __tagNewP2PPlayParam StreamParam(__tagQdChannelContext* channel, NewP2PFrameCallback frames);
    const __tagQdChannelParam* CurrentChannel() const;

    std::unique_ptr<netaccess_nimbrelpro::NimbrelProAccess> m_access;
    // The stream's channel, which its caller keeps until the stream stops.
    __tagQdChannelContext* m_channel = nullptr;
    // A copy of the searched channel: the caller frees its context once the
    // search is sent, and the answer comes later.
    __tagQdChannelParam m_searchChannel{};
    // Guards the kept search (channel, times, callback) that a search writes
    // and its answer, on the facade's thread, reads.
    std::mutex m_searchMutex;
    __tagNewP2PPlayParam m_param;
};

int newP2PRealplayVideoCallback(__tagNewP2PDataParam* frame, void* user);
int newP2PPlaybackVideoCallback(__tagNewP2PDataParam* frame, void* user);
int newP2PMessageCallback(__tagNewP2PMessageParam* message, void* user);
int newP2PSearchRecordCallback(__tagNewP2pRecordParam* records, void* user);

}  // namespace netaccess_p2p
