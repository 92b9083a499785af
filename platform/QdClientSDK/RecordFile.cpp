/*
 * Writes pictures and sound into one export file through the display bridge and gives them times
 * of its own. input sorts the blocks: the first video frame opens the recording, later ones
 * advance the frame count that serves as clock, and sound takes its time from that count. close
 * ends the recording and then stamps the file with its real start time. Both hold m_mutex, and the
 * methods ending in Locked rely on that. The display table is only pointed to, so it must stay
 * loaded until the file is closed.
 */
#include "RecordFile.h"

#include "MediaClock.h"
#include "MovieCreationTime.h"

#include <Logsmith/Logsmith.h>
#include <qd/QdContext.h>

#include <unistd.h>

#include <cstring>
#include <string>

namespace qdsdk {

RecordFile::RecordFile(const DisplayEntries* entries, const __tagQdExportRecordParam& record)
    : m_entries(entries), m_record(record)
{
}

// Does nothing more after an explicit close, as m_closed is already set.
RecordFile::~RecordFile()
{
    close();
}

// Tests the folder, not the file: "clip" is checked in ".", "/clip" in "/" and "/a/clip" in "/a".
// Making a file in a folder takes both write and search permission.
bool RecordFile::canCreate(const __tagQdExportRecordParam& record)
{
    std::string path = qd::readText(record.path);
    if (path.empty() || path.back() == '/')
        return false;
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    return access(folder.c_str(), W_OK | X_OK) == 0;
}

int RecordFile::input(__tagQdDataParam* data)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_failed || m_closed || m_entries == nullptr)
        return -1;
    if (data == nullptr || data->data == nullptr || data->length <= 0)
        return 0;
    if (qd::mediaKindOf(data->header) == 1)
        return inputSoundLocked(*data);
    if (qd::mediaKindOf(data->header) != 0)
        return 0;
    __tagQdDataParam frame = *data;
    const bool first = m_codec == nullptr;
    if (first) {
        m_firstSeconds = frame.header.timeStamp;
        m_frameRate = frame.header.frameRate > 0 ? frame.header.frameRate : MediaClock::kDefaultFrameRate;
        // Written back because openLocked copies this header into the codec context, and the clock
        // below divides by the same rate.
        frame.header.frameRate = static_cast<uint16_t>(m_frameRate);
        // The recording takes its sound codec from the first frame's header,
        // which a device leaves empty in its video frames.
        if (frame.header.audioCodec == 0)
            frame.header.audioCodec = m_soundCodec;
    }
    // Milliseconds worked out from the count, not added up, so rounding does not build up: at 30
    // frames a second the times are 0, 33, 66, 100.
    frame.header.timeStamp = static_cast<uint32_t>(m_frames * 1000 / static_cast<uint64_t>(m_frameRate));
    if (first && !openLocked(frame))
        return -1;
    int result = m_entries->QdInputRecordData(m_codec, &frame);
    // A frame the bridge refuses is not counted, so the next one gets its time.
    if (result >= 0)
        ++m_frames;
    if (first)
        feedWaitingSoundLocked();
    return result;
}

int RecordFile::inputSoundLocked(const __tagQdDataParam& data)
{
    if (m_soundCodec == 0)
        m_soundCodec = data.header.audioCodec;
    // Beyond kWaitingSoundLimit blocks, early sound is dropped, yet the caller still gets 0.
    if (m_codec == nullptr) {
        // Sound before the first picture waits for the recording.
        if (m_waitingSound.size() < kWaitingSoundLimit)
            m_waitingSound.push_back(WaitingSound{data, std::vector<uint8_t>(data.data, data.data + data.length)});
        return 0;
    }
    __tagQdDataParam sound = data;
    // On the pictures' clock: the time of the picture it came with.
    const uint64_t shown = m_frames > 0 ? m_frames - 1 : 0;
    // With three pictures written at 25 a second, the sound gets 80, the time of the third.
    sound.header.timeStamp = static_cast<uint32_t>(shown * 1000 / static_cast<uint64_t>(m_frameRate));
    return m_entries->QdInputRecordData(m_codec, &sound);
}

void RecordFile::feedWaitingSoundLocked()
{
    for (WaitingSound& waiting : m_waitingSound) {
        // The copied block still points to the caller's buffer, which may be gone by now, so it is
        // aimed at the kept bytes.
        waiting.param.data = waiting.bytes.data();
        waiting.param.header.timeStamp = 0;
        m_entries->QdInputRecordData(m_codec, &waiting.param);
    }
    m_waitingSound.clear();
}

// A failure sets m_failed, so later input calls return -1 and do not try to create the file again.
bool RecordFile::openLocked(__tagQdDataParam& first)
{
    m_codec = Alloc_CODEC_CONTEXT();
    if (m_codec == nullptr) {
        m_failed = true;
        return false;
    }
    m_codec->kind = qd::codec_kind::Stream;
    std::memcpy(m_codec->body, &first.header, sizeof(first.header));
    // The bridge takes the first frame from the object slot.
    m_codec->header.object = &first;
    if (m_entries->QdCreateRecordObject(m_codec, &m_record) != 1) {
        Jw_Write_Log(300, __FUNCTION__, "export file %s not created", qd::readText(m_record.path).c_str());
        m_codec->header.object = nullptr;
        Free_CODEC_CONTEXT(m_codec);
        m_codec = nullptr;
        m_failed = true;
        return false;
    }
    return true;
}

int RecordFile::close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed)
        return -1;
    // Set even when nothing was opened: input and a second close are refused from here on.
    m_closed = true;
    if (m_codec == nullptr)
        return -1;
    int result = m_entries->QdCloseRecordObject(m_codec);
    Free_CODEC_CONTEXT(m_codec);
    m_codec = nullptr;
    if (m_frames == 0)
        return -1;
    // The file's times count from its first picture; its real time is kept
    // in the header for viewers (a failure costs only that).
    const std::string path = qd::readText(m_record.path);
    if (result >= 0 && m_firstSeconds > 0 && !MovieCreationTime::stamp(path, m_firstSeconds))
        Jw_Write_Log(300, __FUNCTION__, "export file %s: its start time was not written", path.c_str());
    return result;
}

} // namespace qdsdk
