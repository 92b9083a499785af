// The cloud access facade as the P2P plug-in sees it: one object per device
// object, all sharing one implementation created by Init.
#pragma once

#include <nimbrel/P2PRecords.h>

#define NIMBREL_EXPORT __attribute__((visibility("default")))

namespace netaccess_nimbrelpro {

class NimbrelProImplement;

class NIMBREL_EXPORT NimbrelProAccess {
public:
    NimbrelProAccess();
    ~NimbrelProAccess();

    // 0, or -1 when the region service's host name does not resolve.
    static int Init();
    static void Uninit();

    int P2PLoginUserPlatform(const char* user, __tagP2PDeviceBasicInfo* info);
    int P2PLogoutUserPlatform();
    int P2PLoginDevice(__tagNewP2PPlayParam* param);
    int P2PLogoutDevice();
    int GetSessionStatus(__tagNewP2PPlayParam* param);
    int P2PStartVideo(__tagNewP2PPlayParam* param);
    int P2PStopVideo();
    int P2PCtrlPTZ(__tagNewP2pPtzParam* ptz);
    int P2PSearchRecord(__tagNewP2PPlayParam* param, __tagNewP2pSearchRecordParam* search,
                        NewP2PSearchCallback callback, void* user);
    int P2PSearchRecord(const char* user, __tagP2PDeviceBasicInfo* info, __tagNewP2pSearchRecordParam* search,
                        NewP2PSearchCallback callback, void* user_data);
    // Withdraws the searches whose callback gets user (its owner goes away).
    int P2PStopSearchRecord(void* user);
    int PlaybackRecord(__tagNewP2PPlayParam* param, __tagNewP2pPlayBackParam* playback);
    int PlaybackStop();
    int PlaybackPause(int pause);
    int PlaybackSeek(unsigned seconds);
    int PlaybackSpeed(int step);
    int OneByOne(int value);
    int DownloadRecord(__tagNewP2PPlayParam* param, __tagNewP2pPlayBackParam* playback);
    int DownloadStop();

    static NimbrelProImplement* m_P2PImplement;

private:
    __tagNewP2PPlayParam m_param;
};

}  // namespace netaccess_nimbrelpro
