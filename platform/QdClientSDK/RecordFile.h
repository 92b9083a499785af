// One export file written through the display bridge's export recording.
// The recording is created with the first video frame (the bridge takes its
// stream header and parameter sets from it); frames are timed by their
// count at the stream's frame rate, whatever their producers stamped.
#pragma once

#include "PluginEntries.h"

#include <qd/QdRecords.h>

#include <mutex>

namespace qdsdk {

class RecordFile {
public:
    RecordFile(const DisplayEntries* entries, const __tagQdExportRecordParam& record);
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // Whether the file can be made where the record names it.
    static bool canCreate(const __tagQdExportRecordParam& record);

    // 0 or more written (stream headers and end marks are skipped), -1 once
    // the recording failed or was closed.
    int input(__tagQdDataParam* data);
    // The bridge's close result; -1 when nothing was written.
    int close();

private:
    bool openLocked(__tagQdDataParam& first);

    const DisplayEntries* m_entries;
    __tagQdExportRecordParam m_record;
    std::mutex m_mutex;
    __tagQdCodecContext* m_codec = nullptr;
    bool m_failed = false;
    bool m_closed = false;
    uint64_t m_frames = 0;
    int m_frameRate = 0;
};

} // namespace qdsdk
