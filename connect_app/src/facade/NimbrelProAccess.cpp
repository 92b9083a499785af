/*
 * Passes each device object's calls on to the one shared NimbrelProImplement, and gives -1 while
 * Init has not created it. The starts of live video, playback and download first copy the caller's
 * record into m_param; the stop, pause, seek and speed calls carry no record and hand over that
 * copy instead. The implementation finds the task to stop or steer by comparing the whole record,
 * so those calls belong on the object that made the start.
 */
#include "NimbrelProAccess.h"

#include "NimbrelProImplement.h"

#include <qd/QdBase.h>

namespace netaccess_nimbrelpro {

NimbrelProImplement* NimbrelProAccess::m_P2PImplement = nullptr;

NimbrelProAccess::NimbrelProAccess()
{
    // A stop before the first start then compares a zeroed record rather than leftover memory.
    qd::zeroFill(m_param);
}

NimbrelProAccess::~NimbrelProAccess() = default;

int NimbrelProAccess::Init()
{
    // A repeated Init keeps the existing object and its tasks but runs InitP2P again, so a failed
    // host lookup can be retried by calling Init once more.
    if (m_P2PImplement == nullptr)
        m_P2PImplement = new NimbrelProImplement();
    return m_P2PImplement->InitP2P();
}

void NimbrelProAccess::Uninit()
{
    if (m_P2PImplement == nullptr)
        return;
    // The tasks and the SDK end first, since the tasks use the SDK and the SDK holds the
    // implementation as its handler.
    m_P2PImplement->UninitP2P();
    delete m_P2PImplement;
    m_P2PImplement = nullptr;
}

int NimbrelProAccess::P2PLoginUserPlatform(const char*, __tagP2PDeviceBasicInfo*)
{
    return -1;
}

int NimbrelProAccess::P2PLogoutUserPlatform()
{
    return -1;
}

int NimbrelProAccess::P2PLoginDevice(__tagNewP2PPlayParam*)
{
    return -1;
}

int NimbrelProAccess::P2PLogoutDevice()
{
    return -1;
}

int NimbrelProAccess::GetSessionStatus(__tagNewP2PPlayParam* param)
{
    // The caller's record goes straight through; m_param still describes the last start.
    return m_P2PImplement != nullptr ? m_P2PImplement->GetSessionStatus(param) : -1;
}

int NimbrelProAccess::P2PStartVideo(__tagNewP2PPlayParam* param)
{
    if (m_P2PImplement == nullptr || param == nullptr)
        return -1;
    // The task stores the same bytes, and P2PStopVideo later finds it by comparing them, so the
    // two must not drift apart.
    m_param = *param;
    return m_P2PImplement->P2PStartVideo(&m_param);
}

int NimbrelProAccess::P2PStopVideo()
{
    return m_P2PImplement != nullptr ? m_P2PImplement->P2PStopVideo(&m_param) : -1;
}

int NimbrelProAccess::P2PCtrlPTZ(__tagNewP2pPtzParam*)
{
    return -1;
}

int NimbrelProAccess::P2PSearchRecord(__tagNewP2PPlayParam* param, __tagNewP2pSearchRecordParam* search,
                                      NewP2PSearchCallback callback, void* user)
{
    return m_P2PImplement != nullptr ? m_P2PImplement->P2PSearchRecord(param, search, callback, user) : -1;
}

int NimbrelProAccess::P2PSearchRecord(const char*, __tagP2PDeviceBasicInfo*, __tagNewP2pSearchRecordParam*,
                                      NewP2PSearchCallback, void*)
{
    return -1;
}

int NimbrelProAccess::P2PStopSearchRecord(void* user)
{
    return m_P2PImplement != nullptr ? m_P2PImplement->P2PStopSearchRecord(user) : -1;
}

int NimbrelProAccess::PlaybackRecord(__tagNewP2PPlayParam* param, __tagNewP2pPlayBackParam* playback)
{
    if (m_P2PImplement == nullptr || param == nullptr)
        return -1;
    m_param = *param;
    return m_P2PImplement->PlaybackRecord(&m_param, playback);
}

int NimbrelProAccess::PlaybackStop()
{
    return m_P2PImplement != nullptr ? m_P2PImplement->PlaybackStop(&m_param) : -1;
}

int NimbrelProAccess::PlaybackPause(int pause)
{
    return m_P2PImplement != nullptr ? m_P2PImplement->PlaybackPause(&m_param, pause) : -1;
}

int NimbrelProAccess::PlaybackSeek(unsigned seconds)
{
    return m_P2PImplement != nullptr ? m_P2PImplement->PlaybackSeek(&m_param, seconds) : -1;
}

int NimbrelProAccess::PlaybackSpeed(int step)
{
    return m_P2PImplement != nullptr ? m_P2PImplement->PlaybackSpeed(&m_param, step) : -1;
}

int NimbrelProAccess::OneByOne(int value)
{
    return m_P2PImplement != nullptr ? m_P2PImplement->OneByOne(&m_param, value) : -1;
}

int NimbrelProAccess::DownloadRecord(__tagNewP2PPlayParam* param, __tagNewP2pPlayBackParam* playback)
{
    if (m_P2PImplement == nullptr || param == nullptr)
        return -1;
    m_param = *param;
    return m_P2PImplement->DownloadRecord(&m_param, playback);
}

int NimbrelProAccess::DownloadStop()
{
    return m_P2PImplement != nullptr ? m_P2PImplement->DownloadStop(&m_param) : -1;
}

}  // namespace netaccess_nimbrelpro
