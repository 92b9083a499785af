// The record files found by the last search, one list per device (address
// and port) and channel, shared by every per-device object of the process.
// A search replaces only its own channel's list, so a playback or download
// of one device and channel never picks a file of another.
#pragma once

#include <qdnet/QdNetTypes.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace netaccess_zul {

class CRecordFileList {
public:
    // A list holds at most this many files.
    static constexpr int kMaxFiles = 512;

    static CRecordFileList& Instance();

    // Replaces the list of (device, channel) with the first count files.
    void Replace(const std::string& device, int channel, const QD_PLAYBACK_FILE_INFO* files, int count);
    // A copy of the list of (device, channel); empty when none was found.
    std::vector<QD_PLAYBACK_FILE_INFO> Files(const std::string& device, int channel) const;

    // Index of the file that holds time, with the offset in seconds from its
    // start; a time before the first file gives its start. -1 when none.
    static int FindRecordName(const std::vector<QD_PLAYBACK_FILE_INFO>& files, unsigned time, int& offset);
    // Index of the first file with exactly these start and stop times, -1
    // when none.
    static int FindCurrentVideoLocation_Download(const std::vector<QD_PLAYBACK_FILE_INFO>& files,
                                                 unsigned long start, unsigned long stop);

private:
    mutable std::mutex m_mutex;
    std::map<std::pair<std::string, int>, std::vector<QD_PLAYBACK_FILE_INFO>> m_lists;
};

}  // namespace netaccess_zul
