/*
 * Sorts each channel's files as they are added, so a search is a single pass.
 */
#include "RecordCatalogue.h"

#include <algorithm>

namespace cloudsim {

void RecordCatalogue::Add(uint32_t channel, uint64_t start_ms, uint64_t end_ms)
{
    // Stored files last at least 1 ms, and a rejected one creates no empty channel.
    if (end_ms <= start_ms)
        return;
    std::vector<RecordFile>& files = _files[channel];
    files.push_back({start_ms, end_ms});
    std::stable_sort(files.begin(), files.end(),
                     [](const RecordFile& a, const RecordFile& b) { return a.start_ms < b.start_ms; });
}

std::vector<RecordFile> RecordCatalogue::Overlapping(uint32_t channel, uint64_t from_ms, uint64_t to_ms) const
{
    std::vector<RecordFile> found;
    auto files = _files.find(channel);
    if (files == _files.end())
        return found;
    for (const RecordFile& file : files->second) {
        // A file from 1000 to 2000 matches a to_ms of 1000 but not a from_ms of 2000.
        if (file.end_ms > from_ms && file.start_ms <= to_ms)
            found.push_back(file);
    }
    return found;
}

}  // namespace cloudsim
