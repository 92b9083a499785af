// The recorded files of a simulated cloud device, per channel: what its
// record search lists and what its record play sends. Times are
// milliseconds since 1970, the unit of the device commands; the device
// takes them as given (the time zone the app sends is not applied).
#pragma once

#include <stdint.h>

#include <map>
#include <vector>

namespace cloudsim {

struct RecordFile {
    uint64_t start_ms = 0;
    uint64_t end_ms = 0;
};

class RecordCatalogue {
public:
    void Add(uint32_t channel, uint64_t start_ms, uint64_t end_ms);
    bool Empty() const { return _files.empty(); }
    // The files of the channel that share time with [from_ms, to_ms], in
    // time order.
    std::vector<RecordFile> Overlapping(uint32_t channel, uint64_t from_ms, uint64_t to_ms) const;

private:
    std::map<uint32_t, std::vector<RecordFile>> _files;
};

}  // namespace cloudsim
