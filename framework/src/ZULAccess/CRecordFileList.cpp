/*
 * Keeps the results of record searches by device and channel, and picks files from such a list.
 * Replace and Files lock the shared map and pass copies, so the static lookups work on the
 * caller's own list without a lock.
 */
#include "CRecordFileList.h"

namespace netaccess_zul {

CRecordFileList& CRecordFileList::Instance()
{
    static CRecordFileList lists;
    return lists;
}

void CRecordFileList::Replace(const std::string& device, int channel, const QD_PLAYBACK_FILE_INFO* files, int count)
{
    if (count > kMaxFiles)
        count = kMaxFiles;
    // The copy is made before the lock is taken, which keeps the locked part short. A null pointer
    // or a count of 0 or less stores an empty list, dropping earlier results.
    std::vector<QD_PLAYBACK_FILE_INFO> list;
    if (files != nullptr && count > 0)
        list.assign(files, files + count);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lists[{device, channel}] = std::move(list);
}

std::vector<QD_PLAYBACK_FILE_INFO> CRecordFileList::Files(const std::string& device, int channel) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_lists.find({device, channel});
    return it == m_lists.end() ? std::vector<QD_PLAYBACK_FILE_INFO>() : it->second;
}

int CRecordFileList::FindRecordName(const std::vector<QD_PLAYBACK_FILE_INFO>& files, unsigned time, int& offset)
{
    if (files.empty())
        return -1;
    // Expects the files in time order. With a first file of 100 to 200, time 50 gives offset 0 and
    // 150 gives 50. Both ends count as inside; offset is untouched when -1 is returned.
    if (time < files.front().startTime) {
        offset = 0;
        return 0;
    }
    if (time > files.back().stopTime)
        return -1;
    for (size_t i = 0; i < files.size(); ++i) {
        if (files[i].startTime <= time && time <= files[i].stopTime) {
            offset = static_cast<int>(time - files[i].startTime);
            return static_cast<int>(i);
        }
    }
    return -1;
}

int CRecordFileList::FindCurrentVideoLocation_Download(const std::vector<QD_PLAYBACK_FILE_INFO>& files,
                                                       unsigned long start, unsigned long stop)
{
    for (size_t i = 0; i < files.size(); ++i) {
        if (files[i].startTime == start && files[i].stopTime == stop)
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace netaccess_zul
