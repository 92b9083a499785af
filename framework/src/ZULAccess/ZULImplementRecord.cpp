// Record search, playback with its pacing and chaining, download and PTZ.
#include "ZULImplement.h"

#include "CRecordFileList.h"
#include "ZulTools.h"

#include <QDZULAccess.h>

#include <Logsmith/Logsmith.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace netaccess_zul {

namespace {

// Uses gmtime_r because the search times are already shifted to wall-clock time, and a local
// conversion would shift them twice. tm counts years from 1900 and months from 0, hence the two
// corrections.
std::string utcText(const char* label, uint32_t seconds, const char* end)
{
    time_t t = static_cast<time_t>(seconds);
    tm utc{};
    gmtime_r(&t, &utc);
    char text[128];
    std::snprintf(text, sizeof(text), "%s:%d-%d-%d  %02d:%02d:%02d%s", label, utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, end);
    return text;
}

// "获取录像文件成功：%d\n" (record files found) in the GBK code page.
const char kFilesFoundGbk[] =
    "\xbb\xf1\xc8\xa1\xc2\xbc\xcf\xf1\xce\xc4\xbc\xfe\xb3\xc9\xb9\xa6\xa3\xba%d\n";

}  // namespace

// ---------------------------------------------------------------------------
// Record search

int ZULImplement::SearchRecord(__tagQdChannelContext* channel, unsigned start, unsigned stop,
                               __enumQdRecordMode mode, QdRecordCallback callback, void* user)
{
    // One login attempt is made if there is no session. Its outcome is read from m_loginHandle
    // further down, not from a return value.
    if (m_loginHandle.load() == -1)
        Login();
    const __tagQdChannelParam& param = channel->channels[0];
    _QD_CLIENTINFO record = StreamRecord(param.number, param.streamType);

    // The device searches in its own wall-clock time.
    QD_PLAYBACK_GREP_INFO request;
    std::memset(&request, 0, sizeof(request));
    request.channel = static_cast<uint8_t>(param.number);
    request.recordType = static_cast<uint16_t>(DeviceRecordType(mode));
    // GetTimeZone is negative east of UTC, so subtracting it adds the offset; the unsigned
    // arithmetic wraps to the right value. In UTC+8, 1700000000 - (-28800) gives 1700028800, which
    // utcText prints as 2023-11-15  06:13:20.
    request.startTime = start - static_cast<uint32_t>(GetTimeZone());
    request.stopTime = stop - static_cast<uint32_t>(GetTimeZone());
    writelog("[%s:%d]%s", "SearchRecord", __LINE__,
             utcText("Search Record Start Time", request.startTime, "\n").c_str());
    writelog("[%s:%d]%s", "SearchRecord", __LINE__,
             utcText("Search Record End Time", request.stopTime, "\n\n").c_str());

    int handle = m_loginHandle.load();
    if (handle == -1)
        return -1;
    // A buffer of fixed capacity, zeroed so that entries the SDK does not fill stay empty.
    std::vector<QD_PLAYBACK_FILE_INFO> files(CRecordFileList::kMaxFiles);
    std::memset(static_cast<void*>(files.data()), 0, files.size() * sizeof(QD_PLAYBACK_FILE_INFO));
    int count = 0;
    if (QD_NET_SearchRecordFile(handle, &record, &request, files.data(), CRecordFileList::kMaxFiles, &count) == -1)
        return -1;
    char line[128];
    std::snprintf(line, sizeof(line), kFilesFoundGbk, count);
    writelog("[%s:%d]%s", "SearchRecord", __LINE__, line);
    // Finding nothing is reported as -1 like a failure, the callback is not called, and the stored
    // list of an earlier search stays in place.
    if (count <= 0 || callback == nullptr)
        return -1;
    // The log line above shows the reported count. From here on it also bounds reads of the
    // buffer, so it may not exceed the capacity.
    if (count > CRecordFileList::kMaxFiles)
        count = CRecordFileList::kMaxFiles;
    // PlaybackRecord and DownloadRecord pick their files from this list, so a search has to come
    // before them. It is stored before the callback runs, so the receiver can start a playback
    // from inside it.
    CRecordFileList::Instance().Replace(FileListKey(), param.number, files.data(), count);

    // Allocated here, owned and freed (free) by the receiver.
    auto* result = static_cast<__tagQdRecordParam*>(std::calloc(1, sizeof(__tagQdRecordParam)));
    auto* elements =
        static_cast<__tagQdRecordElementParam*>(std::calloc(static_cast<size_t>(count), sizeof(__tagQdRecordElementParam)));
    // Either allocation may have failed alone. free accepts null, so both can be released without
    // checking which one it was.
    if (result == nullptr || elements == nullptr) {
        std::free(result);
        std::free(elements);
        return -1;
    }
    std::memcpy(result->ChannelGuid, param.guid, sizeof(result->ChannelGuid));
    result->flag = 1;
    result->count = count;
    result->elements = elements;
    // Both GUID fields get the channel's GUID. The times are passed on as the device reported
    // them, cut to 32 bits, without undoing the shift made for the request.
    for (int i = 0; i < count; ++i) {
        __tagQdRecordElementParam& element = elements[i];
        const QD_PLAYBACK_FILE_INFO& file = files[static_cast<size_t>(i)];
        std::memcpy(element.ChannelGuid, param.guid, sizeof(element.ChannelGuid));
        std::memcpy(element.Guid2, param.guid, sizeof(element.Guid2));
        element.RecordType = QD_RECORD_TYPE_1;
        element.RecordMode = HostRecordMode(file.recordType);
        element.StartTime = static_cast<uint32_t>(file.startTime);
        element.StopTime = static_cast<uint32_t>(file.stopTime);
        element.value112 = static_cast<uint32_t>(file.furtherValue);
        std::memcpy(element.FileName, file.fileName, sizeof(element.FileName));
        element.Index = i;
    }
    return callback(result, user);
}

// ---------------------------------------------------------------------------
// Playback

std::string ZULImplement::FileListKey() const
{
    // The port is part of the key, so two devices reached through one address keep separate lists.
    return m_address + ":" + std::to_string(m_port);
}

// Reads the stored list again on each call, for the channel that PlaybackRecord put in
// m_playbackChannel.
std::vector<QD_PLAYBACK_FILE_INFO> ZULImplement::PlaybackFiles() const
{
    return CRecordFileList::Instance().Files(FileListKey(), m_playbackChannel);
}

// Downloads use the same AvDataCallback but pass m_downloadRoute, so this last argument is what
// sets the two streams apart.
int ZULImplement::StartPlaybackFile(_QD_CLIENTINFO* record, QD_PLAYBACK_FILE_INFO* file)
{
    return QD_NET_PlayBackStart(m_loginHandle.load(), record, file, AvDataCallback, &m_playbackRoute);
}

// Stops the stream but leaves the old number in m_playbackHandle. Both callers store the handle of
// the next stream right after; PlaybackStop resets it to -1 by itself.
void ZULImplement::StopPlaybackStream()
{
    int handle = m_playbackHandle.load();
    if (handle == -1)
        return;
    // The flag is up just while the SDK's stop call runs, which marks that stretch as a stop asked
    // for by this side.
    m_playbackStopping.store(true);
    QD_NET_PlayBackStop(handle);
    m_playbackStopping.store(false);
}

int ZULImplement::PlaybackRecord(__tagQdDeviceContext*, __tagQdChannelContext* channel,
                                 __tagQdPlayBackParam* request, QdDataCallback callback, void* user)
{
    if (m_loginHandle.load() == -1)
        Login();
    // Only the first channel of the context is played.
    const __tagQdChannelParam& param = channel->channels[0];
    std::vector<QD_PLAYBACK_FILE_INFO> files = CRecordFileList::Instance().Files(FileListKey(), param.number);
    if (files.empty())
        return -1;
    // The mutex is recursive because the playback methods call each other while holding it, as in
    // PlaybackNextRecord, FinishPlayback, PlaybackStop, CloseRecordFile.
    std::lock_guard<std::recursive_mutex> lock(m_playbackMutex);
    m_playbackCallback.store(callback);
    m_playbackUser.store(user);
    m_playbackInfo = StreamRecord(0, param.streamType);
    int offset = 0;
    int index = CRecordFileList::FindRecordName(files, request->startTime, offset);
    if (index == -1)
        return -1;
    // Works on a copy, so the stored list keeps its real start times. In the copy startTime
    // carries the offset at which to begin within the file.
    QD_PLAYBACK_FILE_INFO file = files[static_cast<size_t>(index)];
    file.startTime = static_cast<uint64_t>(offset);
    m_playbackChannel = param.number;
    // Nowfilenum counts from 1, which also makes it the index of the file to play next. With index
    // 2 it becomes 3, and PlaybackNextRecord then takes files[3].
    Nowfilenum = index + 1;
    m_playbackEnding = false;
    if (m_loginHandle.load() == -1)
        return -1;
    // The pacer is running and published in m_pacer before the stream opens, so it is there when
    // the first data arrives. One left from a running playback is kept.
    if (!m_pacerOwner) {
        m_pacerOwner = std::make_unique<CZULCallbackRecord>(channel, callback, user);
        m_pacerOwner->Startthread();
        m_pacer.store(m_pacerOwner.get());
    }
    int handle = StartPlaybackFile(&m_playbackInfo, &file);
    m_playbackHandle.store(handle);
    if (handle == -1)
        return -1;
    Jw_Write_Log(600, "PlaybackRecord", "****************[%s:%d:%d]PlayBackStart success*********************\n",
                 m_address.c_str(), m_port, param.number);
    return 0;
}

// The flag is set before the signal, so the woken thread already sees it. Clearing it wakes
// nobody.
void ZULImplement::SetPlaybackNextRecord(bool next)
{
    m_nextRecord.store(next);
    if (next)
        m_wake.SignalEvent();
}

// Moves the playback on to the file after the current one, stopping the old stream before it opens
// the new one. Returns -1 if nothing is playing, if the list is used up or if the stream does not
// start.
int ZULImplement::PlaybackNextRecord(int loginHandle, _QD_CLIENTINFO record)
{
    std::lock_guard<std::recursive_mutex> lock(m_playbackMutex);
    if (m_playbackHandle.load() == -1 && !m_pacerOwner)
        return -1;
    std::vector<QD_PLAYBACK_FILE_INFO> files = PlaybackFiles();
    if (Nowfilenum >= static_cast<int>(files.size())) {
        // The last file has ended: the playback stops once the frames it
        // still holds have gone out.
        m_playbackEnding = true;
        // If the pacer still holds frames this does nothing yet, and m_playbackEnding stays set as
        // the mark that the end is pending.
        FinishPlayback();
        return -1;
    }
    QD_PLAYBACK_FILE_INFO file = files[static_cast<size_t>(Nowfilenum)];
    // A following file plays from its beginning; an offset applies just to the file chosen by a
    // start or a seek.
    file.startTime = 0;
    int result = -1;
    if (loginHandle != -1) {
        StopPlaybackStream();
        int handle = QD_NET_PlayBackStart(loginHandle, &record, &file, AvDataCallback, &m_playbackRoute);
        m_playbackHandle.store(handle);
        if (handle != -1) {
            Jw_Write_Log(600, "PlaybackNextRecord",
                         "****************[%s:%d]PlayBack next Start success*********************\n",
                         m_address.c_str(), m_port);
            writelog("[%s:%d]****************[%s:%d]PlayBack next Start success*********************%d\n",
                     "PlaybackNextRecord", __LINE__, m_address.c_str(), m_port, Nowfilenum);
            result = 0;
        }
    }
    // Counts on even when the start failed, so the next call tries the file after this one instead
    // of the same one again.
    ++Nowfilenum;
    return result;
}

// Stops the playback only when the pacer has no frames left. False means it is still draining and
// the caller has to try again later.
bool ZULImplement::FinishPlayback()
{
    CZULCallbackRecord* pacer = m_pacer.load();
    if (pacer != nullptr && pacer->Pending() > 0)
        return false;
    PlaybackStop();
    return true;
}

// Ends the stream first and the pacer second, so the source of new frames is gone before their
// consumer. Without an open stream the result is -1, but the pacer is still closed.
int ZULImplement::PlaybackStop()
{
    std::lock_guard<std::recursive_mutex> lock(m_playbackMutex);
    m_playbackEnding = false;
    int result = -1;
    int handle = m_playbackHandle.load();
    if (handle != -1) {
        m_playbackStopping.store(true);
        result = QD_NET_PlayBackStop(handle);
        m_playbackStopping.store(false);
        m_playbackHandle.store(-1);
    }
    Ide(10);
    CloseRecordFile();
    return result;
}

int ZULImplement::CloseRecordFile()
{
    std::lock_guard<std::recursive_mutex> lock(m_playbackMutex);
    if (!m_pacerOwner)
        return 0;
    // The published pointer is cleared before the thread stops and the object is destroyed, so
    // that later loads of m_pacer find null.
    m_pacer.store(nullptr);
    m_pacerOwner->Stopthread();
    m_pacerOwner.reset();
    return 0;
}

// Moves just the pacer to the new position; the device's stream has to be moved separately, as
// PlaybackCtrl does.
int ZULImplement::SeekFile(int position)
{
    CZULCallbackRecord* pacer = m_pacer.load();
    if (pacer == nullptr)
        return -1;
    return pacer->SetSeek(static_cast<unsigned int>(position));
}

// Needs both an open stream and a pacer. Pause, resume and single frame act on the pacer alone,
// while speed and seek also reach the device.
int ZULImplement::PlaybackCtrl(__tagQdPlayBackCtrl* control)
{
    std::lock_guard<std::recursive_mutex> lock(m_playbackMutex);
    int handle = m_playbackHandle.load();
    CZULCallbackRecord* pacer = m_pacer.load();
    if (handle == -1 || pacer == nullptr)
        return -1;
    switch (control->code) {
    case qd::playback_ctrl::Pause:
        return pacer->SetPause(1);
    case qd::playback_ctrl::Resume:
        return pacer->SetPause(0);
    case qd::playback_ctrl::Speed: {
        // The text becomes a signed step: "1/4" gives -2, which the SDK receives as the byte 254
        // and the pacer as -2.
        int step = SpeedStep(control->speed);
        QD_NET_PlayBackSpeed(handle, static_cast<unsigned char>(step));
        return pacer->SetSpeed(step);
    }
    case qd::playback_ctrl::Seek: {
        // The target time may lie in another file of the list, so the file is looked up first,
        // together with the offset inside it. A time that no file matches changes nothing.
        std::vector<QD_PLAYBACK_FILE_INFO> files = PlaybackFiles();
        int offset = 0;
        int index = CRecordFileList::FindRecordName(files, control->position.time, offset);
        if (index == -1)
            return -1;
        // Nowfilenum is one ahead of the index, so this asks whether the target lies in the file
        // now playing. If so, the open stream can be moved and need not be reopened.
        if (index == Nowfilenum - 1) {
            // Emptied before the device is asked: its answer and the new
            // position's first frames can come before this thread goes on,
            // and would be emptied with the old ones.
            SeekFile(offset);
            QD_NET_PlayBackSeek(handle, offset);
        } else {
            QD_PLAYBACK_FILE_INFO file = files[static_cast<size_t>(index)];
            file.startTime = static_cast<uint64_t>(offset);
            if (m_loginHandle.load() != -1) {
                // The old stream is stopped before the pacer is emptied, so it cannot add frames
                // of the old file behind the new position.
                StopPlaybackStream();
                SeekFile(offset);
                m_playbackHandle.store(StartPlaybackFile(&m_playbackInfo, &file));
            }
        }
        // The chain goes on from the file just reached: after a seek to index 0, the next file is
        // files[1].
        Nowfilenum = index + 1;
        // A seek made while the last frames were draining calls off the pending end.
        m_playbackEnding = false;
        return 0;
    }
    case qd::playback_ctrl::SingleFrame:
        pacer->SetOneByOne();
        return 0;
    default:
        return -1;
    }
}

// ---------------------------------------------------------------------------
// Download

int ZULImplement::DownloadRecord(__tagQdDeviceContext*, __tagQdChannelContext* channel,
                                 __tagQdPlayBackParam* request, QdDataCallback callback, void* user)
{
    // Works like PlaybackRecord: at most one login attempt, checked later through the handle. The
    // callback fields are filled before the stream starts, so its first data finds them.
    if (m_loginHandle.load() == -1)
        Login();
    // The download's frames and end mark carry the download's own channel.
    m_downloadUser.store(user);
    m_downloadChannel.store(channel);
    m_downloadCallback.store(callback);
    const __tagQdChannelParam& param = channel->channels[0];
    _QD_CLIENTINFO record = StreamRecord(0, param.streamType);
    std::vector<QD_PLAYBACK_FILE_INFO> files = CRecordFileList::Instance().Files(FileListKey(), param.number);
    int index = CRecordFileList::FindCurrentVideoLocation_Download(files, request->startTime, request->stopTime);
    if (index == -1)
        return -1;
    // Kept in a member, so the address given to the SDK stays valid after this method returns. The
    // stop time is stored on its own, as an atomic cut to 32 bits.
    m_downloadFile = files[static_cast<size_t>(index)];
    m_downloadStop.store(static_cast<uint32_t>(m_downloadFile.stopTime));
    // Named after the file downloaded, as one safe file-name component.
    char fileName[512] = {};
    // The name comes from the device, so separators and leading dots are taken out before it is
    // used as a local file name.
    std::snprintf(fileName, sizeof(fileName), "%s.avi",
                  SafeFileComponent(qd::readText(m_downloadFile.fileName)).c_str());
    int handle = m_loginHandle.load();
    if (handle == -1)
        return -1;
    int stream = QD_NET_DownloadRecordFileStart(handle, &record, &m_downloadFile, fileName, AvDataCallback,
                                                &m_downloadRoute);
    m_downloadHandle.store(stream);
    if (stream == -1)
        return -1;
    Jw_Write_Log(600, "DownloadRecord",
                 "****************[%s:%d:%d]DownloadRecordFileStart success*********************\n",
                 m_address.c_str(), m_port, param.number);
    return stream;
}

// The exchange takes the handle and leaves -1 in one step, so of two callers at the same time just
// one stops the download and the other gets -1.
int ZULImplement::DownloadStop()
{
    int handle = m_downloadHandle.exchange(-1);
    if (handle == -1)
        return -1;
    return QD_NET_DownloadRecordFileStop(handle);
}

// ---------------------------------------------------------------------------
// PTZ

int ZULImplement::CtrlPtz(__tagQdPtzParam* ptz)
{
    QD_PTZ_OPTION option;
    std::memset(&option, 0, sizeof(option));
    {
        // The channel of the last live stream.
        std::lock_guard<std::mutex> lock(m_liveMutex);
        // The lock covers just this read and is released before the request goes to the device, so
        // a slow PTZ call does not hold up the live stream's users of the mutex.
        option.channel = static_cast<uint8_t>(m_clientInfo->channel);
    }
    // A pair without a device code gives 0, and the request is still sent with it.
    option.command = static_cast<uint8_t>(PtzCommandCode(ptz->kind, ptz->command));
    option.parameter = 0;
    return QD_NET_PTZCtrl(m_liveHandle.load(), &option);
}

}  // namespace netaccess_zul
