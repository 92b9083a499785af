// One export file written through the display bridge's export recording.
// The recording is created with the first video frame (the bridge takes its
// stream header and parameter sets from it); frames are timed by their
// count at the stream's frame rate, whatever their producers stamped, and
// sound frames by the picture they came with (sound before the first
// picture waits for it). The first picture's own stamp, seconds since 1970
// as downloads deliver them, becomes the file's creation time.
#pragma once

#include "PluginEntries.h"

#include <qd/QdRecords.h>

#include <mutex>
#include <vector>

namespace qdsdk {

class RecordFile {
public:
    RecordFile(const DisplayEntries* entries, const __tagQdExportRecordParam& record);
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // Whether the file can be made where the record names it.
    static bool canCreate(const __tagQdExportRecordParam& record);

    // 0 or more written or waiting (stream headers and end marks are skipped), -1 once
    // the recording failed or was closed.
    int input(__tagQdDataParam* data);
    // The bridge's close result; -1 when nothing was written.
    int close();

private:
    struct WaitingSound {
        __tagQdDataParam param;
        std::vector<uint8_t> bytes;
    };
    static constexpr size_t kWaitingSoundLimit = 512;

    bool openLocked(__tagQdDataParam& first);
    int inputSoundLocked(const __tagQdDataParam& data);
    void feedWaitingSoundLocked();

    const DisplayEntries* m_entries;
    __tagQdExportRecordParam m_record;
    std::mutex m_mutex;
    __tagQdCodecContext* m_codec = nullptr;
    bool m_failed = false;
    bool m_closed = false;
    uint64_t m_frames = 0;
    uint8_t m_soundCodec = 0;          // of the first sound frame
    std::vector<WaitingSound> m_waitingSound;
    int m_frameRate = 0;
    uint32_t m_firstSeconds = 0;       // the first picture's stamp
};

} // namespace qdsdk
