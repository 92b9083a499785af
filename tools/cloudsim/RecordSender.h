// The frames a simulated cloud device sends for a record play of a period:
// the files that overlap it, in time order, each playing the clip from its
// first frame at 25 frames a second, stamped with the file's own time. A
// device starts a stream only at a key frame, so the first file starts at
// the key frame at or before the period's start; every frame up to the
// period's end follows (a later file from its first frame), then nothing.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "ClipFrames.h"
#include "RecordCatalogue.h"

namespace cloudsim {

class RecordSender {
public:
    enum : uint32_t { FRAME_MS = 40 };

    RecordSender(const ClipFrames* clip, std::vector<RecordFile> files, uint64_t start_ms, uint64_t end_ms);

    // The next frame on the wire; false when the period is through.
    bool Next(std::string& out);
    // The stamp (ms) of the frame the next call sends.
    uint64_t NextStamp() const;

private:
    uint32_t FramesOf(const RecordFile& file) const;

    const ClipFrames* _clip;
    std::vector<RecordFile> _files;
    uint64_t _end_ms;
    size_t _file = 0;
    uint32_t _frame = 0;
};

}  // namespace cloudsim
