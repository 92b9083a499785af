/*
 * Owns the tasks behind the facade and stands between them and the cloud SDK. A start makes a
 * task, registers it under its device id and then lets it send. SDK frames come in through
 * ProcessFrame and JSON pushes through LocalPushMessageOpt, which look up the tasks of the named
 * device. Play and search tasks sit in two multimaps, each with its own lock. A play task is
 * deleted by whoever takes it out of its map, a search task according to its started and answered
 * flags.
 */
#include "NimbrelProImplement.h"

#include <CloudSettings.h>
#include <FramePacket.h>
#include <Logsmith/Logsmith.h>
#include <qd/QdBase.h>

#include <netdb.h>
#include <arpa/inet.h>
#include <string.h>
#include <time.h>

namespace netaccess_nimbrelpro {

namespace {

enum { REGION_PORT = 9988 };

std::string Setting(const char* key)
{
    CloudSettings settings = CloudSettings::Current();
    auto found = settings.values.find(key);
    return found != settings.values.end() ? found->second : std::string();
}

}  // namespace

NimbrelProImplement::NimbrelProImplement() : m_sdk(TarvellSdkInterface::GetSdkImpl()) {}

NimbrelProImplement::~NimbrelProImplement() = default;

// The 0 means only that the host resolved and the login was requested; the login push comes later,
// in LocalPushMessageOpt.
int NimbrelProImplement::InitP2P()
{
    if (m_sdk == nullptr)
        m_sdk = TarvellSdkInterface::GetSdkImpl();
    m_sdk->SdkInit(this);
    std::string host = Setting("region_host");
    addrinfo hints{};
    // IPv4 only, because the first result is read as a sockaddr_in below.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // The "80" just fills the service argument: only the address is taken from the result, and the
    // login goes to REGION_PORT.
    if (host.empty() || getaddrinfo(host.c_str(), "80", &hints, &found) != 0 || found == nullptr) {
        Jw_Write_Log(600, "InitP2P", "region host \"%s\" does not resolve", host.c_str());
        return -1;
    }
    char address[128] = {0};
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, address, sizeof(address));
    freeaddrinfo(found);
    Jw_Write_Log(0, "InitP2P", "######  nimbrel server ip:%s ######  ", address);
    m_sdk->LoginPlatform(Setting("platform_user").c_str(), address, REGION_PORT);
    return 0;
}

// Both maps are emptied under their locks, so later pushes and frames find no task; the tasks are
// stopped and deleted after the locks are free again.
void NimbrelProImplement::UninitP2P()
{
    // Workers may be inside a send: every task ends before the SDK does.
    std::vector<NimbrelProTask*> tasks;
    {
        ThreadLib::MutexGuard guard(m_playLock);
        for (auto& entry : m_playTasks)
            tasks.push_back(entry.second);
        m_playTasks.clear();
    }
    {
        ThreadLib::MutexGuard guard(m_searchLock);
        for (auto& entry : m_searchTasks)
            tasks.push_back(entry.second);
        m_searchTasks.clear();
    }
    for (NimbrelProTask* task : tasks) {
        task->StopTask();
        delete task;
    }
    TarvellSdkInterface::DestroySdkImpl();
    m_sdk = nullptr;
}

std::string NimbrelProImplement::Key(const char* id, size_t width)
{
    return qd::readText(id, width < 64 ? width : 64);
}

// Matches a task of any kind on the device and channel. The caller holds m_playLock.
NimbrelProTask* NimbrelProImplement::FindByChannel(const __tagNewP2PPlayParam* param)
{
    auto range = m_playTasks.equal_range(Key(param->deviceId, sizeof(param->deviceId)));
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second->Channel() == param->channel)
            return it->second;
    }
    return nullptr;
}

// Matches the whole start record, so a caller with a different record cannot steer this stream.
// The caller holds m_playLock.
NimbrelProTask* NimbrelProImplement::FindByRecord(const __tagNewP2PPlayParam* param)
{
    auto range = m_playTasks.equal_range(Key(param->deviceId, sizeof(param->deviceId)));
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second->ComparePlayParam(param))
            return it->second;
    }
    return nullptr;
}

// Finds and erases under one lock, so of two stops for the same stream only one gets the task, and
// that one must delete it.
NimbrelProTask* NimbrelProImplement::TakeByRecord(const __tagNewP2PPlayParam* param)
{
    ThreadLib::MutexGuard guard(m_playLock);
    auto range = m_playTasks.equal_range(Key(param->deviceId, sizeof(param->deviceId)));
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second->ComparePlayParam(param)) {
            NimbrelProTask* task = it->second;
            m_playTasks.erase(it);
            return task;
        }
    }
    return nullptr;
}

// The key comes from the task's own record, so SetDeviceParam must run first; otherwise frames and
// pushes for the device would not find the task.
void NimbrelProImplement::Register(NimbrelProTask* task)
{
    __tagNewP2PPlayParam param;
    task->GetPlayParam(&param);
    ThreadLib::MutexGuard guard(m_playLock);
    m_playTasks.emplace(Key(param.deviceId, sizeof(param.deviceId)), task);
}

// Looks for the pointer itself, as several tasks can share a device id. False means someone else
// has taken the task, and the caller must not touch it again.
bool NimbrelProImplement::Unregister(NimbrelProTask* task)
{
    ThreadLib::MutexGuard guard(m_playLock);
    for (auto it = m_playTasks.begin(); it != m_playTasks.end(); ++it) {
        if (it->second == task) {
            m_playTasks.erase(it);
            return true;
        }
    }
    return false;
}

// A start that failed leaves nothing behind, so the next start tries anew.
// A stop that came meanwhile took the task and deletes it itself.
void NimbrelProImplement::DropFailed(NimbrelProTask* task)
{
    if (!Unregister(task))
        return;
    task->StopTask();
    delete task;
}

int NimbrelProImplement::GetSessionStatus(const __tagNewP2PPlayParam* param)
{
    if (param == nullptr)
        return -1;
    NimbrelProTask* task;
    {
        ThreadLib::MutexGuard guard(m_playLock);
        task = FindByChannel(param);
    }
    if (task == nullptr) {
        task = new NimbrelProTask(m_sdk);
        task->SetDeviceParam(param);
        Register(task);
    } else {
        task->SetDeviceParam(param);
    }
    return task->GetSessionStatus();
}

int NimbrelProImplement::P2PStartVideo(const __tagNewP2PPlayParam* param)
{
    if (param == nullptr)
        return -1;
    {
        ThreadLib::MutexGuard guard(m_playLock);
        // A task already on the channel gives 0 here, while PlaybackRecord and DownloadRecord
        // refuse with -1.
        if (FindByChannel(param) != nullptr)
            return 0;
    }
    auto* task = new NimbrelProRealplayTask(m_sdk);
    task->SetDeviceParam(param);
    // Registered before the start, because frames and the login push reach the task only through
    // the map, and they can come during the retries.
    Register(task);
    int result = task->StartRealplay();
    if (result < 0)
        DropFailed(task);
    return result;
}

int NimbrelProImplement::P2PStopVideo(const __tagNewP2PPlayParam* param)
{
    if (param == nullptr)
        return 0;
    NimbrelProTask* task = TakeByRecord(param);
    if (task != nullptr) {
        if (auto* live = dynamic_cast<NimbrelProRealplayTask*>(task))
            live->StopRealplay();
        else
            task->StopTask();
        delete task;
    }
    return 0;
}

int NimbrelProImplement::PlaybackRecord(const __tagNewP2PPlayParam* param, const __tagNewP2pPlayBackParam* playback)
{
    if (param == nullptr)
        return -1;
    {
        ThreadLib::MutexGuard guard(m_playLock);
        if (FindByChannel(param) != nullptr)
            return -1;
    }
    auto* task = new NimbrelProPlaybackTask(m_sdk);
    task->SetDeviceParam(param);
    Register(task);
    int result = task->PlaybackRecord(playback);
    if (result < 0)
        DropFailed(task);
    return result;
}

int NimbrelProImplement::DownloadRecord(const __tagNewP2PPlayParam* param, const __tagNewP2pPlayBackParam* playback)
{
    if (param == nullptr)
        return -1;
    {
        ThreadLib::MutexGuard guard(m_playLock);
        if (FindByChannel(param) != nullptr)
            return -1;
    }
    auto* task = new NimbrelProDownloadTask(m_sdk);
    task->SetDeviceParam(param);
    Register(task);
    int result = task->DownloadRecord(playback);
    if (result < 0)
        DropFailed(task);
    return result;
}

int NimbrelProImplement::PlaybackStop(const __tagNewP2PPlayParam* param)
{
    if (param == nullptr)
        return 0;
    NimbrelProTask* task = TakeByRecord(param);
    if (task != nullptr) {
        task->StopTask();
        delete task;
    }
    return 0;
}

int NimbrelProImplement::DownloadStop(const __tagNewP2PPlayParam* param)
{
    return PlaybackStop(param);
}

int NimbrelProImplement::PlaybackPause(const __tagNewP2PPlayParam* param, int value)
{
    if (param == nullptr)
        return 0;
    ThreadLib::MutexGuard guard(m_playLock);
    // A download task passes this cast too, since it derives from the playback task. A missing
    // task or another kind is skipped, and the call still gives 0.
    if (auto* task = dynamic_cast<NimbrelProPlaybackTask*>(FindByRecord(param)))
        task->PlaybackPause(value);
    return 0;
}

int NimbrelProImplement::PlaybackSpeed(const __tagNewP2PPlayParam* param, int step)
{
    if (param == nullptr)
        return 0;
    ThreadLib::MutexGuard guard(m_playLock);
    if (auto* task = dynamic_cast<NimbrelProPlaybackTask*>(FindByRecord(param)))
        task->PlaybackSpeed(step);
    return 0;
}

int NimbrelProImplement::OneByOne(const __tagNewP2PPlayParam* param, int value)
{
    if (param == nullptr)
        return 0;
    ThreadLib::MutexGuard guard(m_playLock);
    if (auto* task = dynamic_cast<NimbrelProPlaybackTask*>(FindByRecord(param)))
        task->OneByOne(value);
    return 0;
}

// Unlike pause and speed, a seek sends a command and may wait between retries. It runs after
// m_playLock is released, because the login push that shortens such a wait needs that lock.
int NimbrelProImplement::PlaybackSeek(const __tagNewP2PPlayParam* param, unsigned seconds)
{
    if (param == nullptr)
        return -1;
    NimbrelProPlaybackTask* task;
    {
        ThreadLib::MutexGuard guard(m_playLock);
        task = dynamic_cast<NimbrelProPlaybackTask*>(FindByRecord(param));
    }
    return task != nullptr ? task->PlaybackSeek(seconds) : -1;
}

// The flags started and answered, both guarded by m_searchLock, settle who deletes the task. A
// result that comes during the send marks it answered and leaves the deletion to this call; once
// started is set, the push or P2PStopSearchRecord deletes it.
int NimbrelProImplement::P2PSearchRecord(const __tagNewP2PPlayParam* param, const __tagNewP2pSearchRecordParam* search,
                                         NewP2PSearchCallback callback, void* user)
{
    if (param == nullptr || search == nullptr)
        return -1;
    auto* task = new NimbrelProSearchRecordTask(m_sdk);
    std::string key = Key(search->deviceId, sizeof(search->deviceId));
    {
        ThreadLib::MutexGuard guard(m_searchLock);
        m_searchTasks.emplace(key, task);
    }
    task->SetDeviceParam(param);
    int result = task->StartSearchRecord(search, callback, user);
    ThreadLib::MutexGuard guard(m_searchLock);
    task->started = true;
    if (task->answered) {
        delete task;
        return 0;
    }
    if (result != -1)
        return 0;
    // Only the task just made goes: an older search may still be waiting.
    for (auto it = m_searchTasks.begin(); it != m_searchTasks.end(); ++it) {
        if (it->second == task) {
            m_searchTasks.erase(it);
            break;
        }
    }
    delete task;
    return -1;
}

int NimbrelProImplement::P2PStopSearchRecord(void* user)
{
    ThreadLib::MutexGuard guard(m_searchLock);
    for (auto it = m_searchTasks.begin(); it != m_searchTasks.end();) {
        NimbrelProSearchRecordTask* task = it->second;
        // A task not yet started is still in use by its P2PSearchRecord call and is left alone.
        if (task->User() != user || !task->started) {
            ++it;
            continue;
        }
        it = m_searchTasks.erase(it);
        delete task;
    }
    return 0;
}

// The frame type becomes two fields in flags: the kind in bits 0 and 1, the type from bit 2 up.
// Frame type 1 gives 1 << 2 = 4, type 7 gives 16, types 0 and 2 to 4 give 8, and type 5 gives kind
// 1 with type 0, so 1. GetTimeOut later reads the kind for its pacing.
void NimbrelProImplement::ConvertFrame(const FramePacket& frame, int channel, __tagNewP2PDataParam* out)
{
    qd::zeroFill(*out);
    out->timeMs = frame.time_stamp;
    out->timeSeconds = static_cast<uint32_t>(frame.time_stamp / 1000);
    out->frameRate = static_cast<uint16_t>(frame.frame_rate);
    uint32_t kind = 0;
    uint32_t type = 0;
    switch (frame.frame_type) {
    case 1:
        type = 1;
        break;
    case 7:
        type = 4;
        break;
    case 0:
    case 2:
    case 3:
    case 4:
        type = 2;
        break;
    case 5:
        kind = 1;
        break;
    default:
        break;
    }
    out->flags = kind | (type << 2);
    out->videoCodec = (frame.codec == 2 || frame.codec == 8) ? 150 : 96;
    out->audioCodec = 2;
    out->channel = static_cast<uint8_t>(channel);
    // Still the SDK's buffer, not a copy: a task that keeps the frame beyond the call must copy
    // the bytes, as the playback task does.
    out->data = reinterpret_cast<uint8_t*>(const_cast<char*>(frame.data));
    out->length = static_cast<int32_t>(frame.data_len);
}

// Hands the frame, freshly converted, to each task of the device with this channel. m_playLock is
// held throughout, so a stop cannot take and delete the task meanwhile; the live frame callback
// therefore runs under that lock.
int NimbrelProImplement::ProcessFrame(FramePacket* frame, const char* device_id, int channel)
{
    if (frame == nullptr || device_id == nullptr)
        return -1;
    // The width includes the terminating zero: a 10-character id gives 11. An id of 64 or more
    // characters gives 65, which Key cuts to 64.
    std::string key = Key(device_id, strnlen(device_id, 64) + 1);
    ThreadLib::MutexGuard guard(m_playLock);
    auto range = m_playTasks.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second->Channel() != channel)
            continue;
        __tagNewP2PDataParam param;
        ConvertFrame(*frame, channel, &param);
        it->second->ProcessFrame(&param);
    }
    return -1;
}

void NimbrelProImplement::LocalPushMessageOpt(const char* json)
{
    __tagResponseInfo* info = P2PResponseInfoDecode(json);
    if (info == nullptr) {
        Jw_Write_Log(600, "LocalPushMessageOpt", "push does not parse: %s", json != nullptr ? json : "");
        return;
    }
    std::string key = Key(info->deviceId, sizeof(info->deviceId));
    switch (info->type) {
    case RESPONSE_LOGIN: {
        // The login is not tied to one device, so all play tasks are woken, and one pausing
        // between retries in SendCommand tries again at once.
        ThreadLib::MutexGuard guard(m_playLock);
        for (auto& entry : m_playTasks)
            entry.second->PlatformLoggedIn();
        break;
    }
    case RESPONSE_SESSION_STATUS:
    case RESPONSE_STREAM_INFO:
    case RESPONSE_LIVE_PERCENT:
    case RESPONSE_RECORD_PERCENT:
    case RESPONSE_FILE_END: {
        ThreadLib::MutexGuard guard(m_playLock);
        auto range = m_playTasks.equal_range(key);
        for (auto it = range.first; it != range.second; ++it)
            it->second->ProcessResoponse(info);
        break;
    }
    case RESPONSE_RECORD_SEARCH: {
        ThreadLib::MutexGuard guard(m_searchLock);
        auto range = m_searchTasks.equal_range(key);
        for (auto it = range.first; it != range.second; ++it) {
            NimbrelProSearchRecordTask* task = it->second;
            if (task->answered || task->ProcessResoponse(info) != 0)
                continue;
            task->answered = true;
            // The iterator is dead after the erase, so the loop must end here. A task whose
            // P2PSearchRecord call is still running is deleted by that call.
            m_searchTasks.erase(it);
            if (task->started)
                delete task;
            break;
        }
        break;
    }
    default:
        break;
    }
    // Releases the records too, so a search callback must copy what it wants to keep.
    P2PReleaseResponseInfo(info);
    Jw_Write_Log(0, "LocalPushMessageOpt",
                 "-------------------  NimbrelProImplement::LocalPushMessageOpt :%s -------------------", json);
}

// At UTC+1 tm_gmtoff is 3600 and the result -3600; at UTC-5 the result is 18000.
int NimbrelProImplement::GetTimeZone()
{
    // glibc leaves gettimeofday's zone empty; the offset of local time is
    // east of UTC, the cloud wants it west.
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    return static_cast<int>(-local.tm_gmtoff);
}

size_t NimbrelProImplement::PlayTaskCount()
{
    ThreadLib::MutexGuard guard(m_playLock);
    return m_playTasks.size();
}

size_t NimbrelProImplement::SearchTaskCount()
{
    ThreadLib::MutexGuard guard(m_searchLock);
    return m_searchTasks.size();
}

}  // namespace netaccess_nimbrelpro
