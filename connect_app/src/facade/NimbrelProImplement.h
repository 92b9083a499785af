// The one process-wide object behind every facade object: starts the cloud
// SDK, keeps the request tasks by device id, converts the SDK's frames and
// routes its pushes to the tasks of their device.
#pragma once

#include "NimbrelProTask.h"

#include <ConnectionHandler.h>

#include <map>
#include <string>
#include <vector>

namespace netaccess_nimbrelpro {

class NimbrelProImplement : public ConnectionHandler, public ThreadLib::Thread {
public:
    NimbrelProImplement();
    ~NimbrelProImplement() override;

    int ProcessFrame(FramePacket* frame, const char* device_id, int channel) override;
    int NetworkHasChanged() override { return -1; }
    void LocalPushMessageOpt(const char* json) override;
    void Repetition() override {}

    int InitP2P();
    void UninitP2P();

    int GetSessionStatus(const __tagNewP2PPlayParam* param);
    int P2PStartVideo(const __tagNewP2PPlayParam* param);
    int P2PStopVideo(const __tagNewP2PPlayParam* param);
    int PlaybackRecord(const __tagNewP2PPlayParam* param, const __tagNewP2pPlayBackParam* playback);
    int PlaybackStop(const __tagNewP2PPlayParam* param);
    int PlaybackPause(const __tagNewP2PPlayParam* param, int value);
    int PlaybackSeek(const __tagNewP2PPlayParam* param, unsigned seconds);
    int PlaybackSpeed(const __tagNewP2PPlayParam* param, int step);
    int OneByOne(const __tagNewP2PPlayParam* param, int value);
    int DownloadRecord(const __tagNewP2PPlayParam* param, const __tagNewP2pPlayBackParam* playback);
    int DownloadStop(const __tagNewP2PPlayParam* param);
    int P2PSearchRecord(const __tagNewP2PPlayParam* param, const __tagNewP2pSearchRecordParam* search,
                        NewP2PSearchCallback callback, void* user);
    // Withdraws the waiting searches of user; a result being delivered to it
    // is waited for.
    int P2PStopSearchRecord(void* user);

    // Seconds west of UTC of the machine's local time now.
    static int GetTimeZone();
    static int Idle(int ms) { return NimbrelProTask::Idle(ms); }
    // The SDK frame as the facade's frame record.
    static void ConvertFrame(const FramePacket& frame, int channel, __tagNewP2PDataParam* out);

    size_t PlayTaskCount();
    size_t SearchTaskCount();

private:
    using PlayTasks = std::multimap<std::string, NimbrelProTask*>;
    using SearchTasks = std::multimap<std::string, NimbrelProSearchRecordTask*>;

    static std::string Key(const char* id, size_t width);
    NimbrelProTask* FindByChannel(const __tagNewP2PPlayParam* param);
    NimbrelProTask* FindByRecord(const __tagNewP2PPlayParam* param);
    NimbrelProTask* TakeByRecord(const __tagNewP2PPlayParam* param);
    void Register(NimbrelProTask* task);
    bool Unregister(NimbrelProTask* task);
    void DropFailed(NimbrelProTask* task);

    TarvellSdkInterface* m_sdk;
    ThreadLib::ThreadMutex m_playLock;
    PlayTasks m_playTasks;
    ThreadLib::ThreadMutex m_searchLock;
    SearchTasks m_searchTasks;
};

}  // namespace netaccess_nimbrelpro
