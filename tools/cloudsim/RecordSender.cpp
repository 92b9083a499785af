/*
 * Plays a list of recorded files as media frames, filling each file's time span with the clip over
 * and over and stamping frames with recorded time.
 */
#include "RecordSender.h"

#include "MediaSender.h"

namespace cloudsim {

RecordSender::RecordSender(const ClipFrames* clip, std::vector<RecordFile> files, uint64_t start_ms, uint64_t end_ms)
    : _clip(clip), _files(std::move(files)), _end_ms(end_ms)
{
    if (_clip == nullptr || _clip->Empty() || _files.empty())
        return;
    const RecordFile& first = _files.front();
    // Only the first file is entered part way; later ones start at their first frame.
    if (start_ms <= first.start_ms)
        return;
    uint32_t frame = static_cast<uint32_t>((start_ms - first.start_ms) / FRAME_MS);
    uint32_t frames = FramesOf(first);
    if (frame >= frames)
        frame = frames - 1;
    const std::vector<ClipFrame>& clipFrames = _clip->Frames();
    // Steps back to a key frame so that decoding can start there: 12.5 frame times in gives frame
    // 12, and with keys at 0 and 10 play starts at 10.
    while (frame > 0 && !clipFrames[frame % clipFrames.size()].key)
        --frame;
    _frame = frame;
}

uint32_t RecordSender::FramesOf(const RecordFile& file) const
{
    uint64_t frames = (file.end_ms - file.start_ms) / FRAME_MS;
    // A file shorter than one frame time still gives one frame.
    return frames == 0 ? 1 : static_cast<uint32_t>(frames);
}

uint64_t RecordSender::NextStamp() const
{
    if (_file >= _files.size())
        return 0;
    return _files[_file].start_ms + static_cast<uint64_t>(_frame) * FRAME_MS;
}

bool RecordSender::Next(std::string& out)
{
    if (_clip == nullptr || _clip->Empty())
        return false;
    while (_file < _files.size() && _frame >= FramesOf(_files[_file])) {
        _file++;
        _frame = 0;
    }
    if (_file >= _files.size())
        return false;
    uint64_t stamp = NextStamp();
    // A stamp equal to the end is still sent. Past it, the position jumps behind the last file, so
    // later calls fail too.
    if (stamp > _end_ms) {
        _file = _files.size();
        return false;
    }
    const std::vector<ClipFrame>& frames = _clip->Frames();
    out = MediaSender::EncodeFrame(frames[_frame % frames.size()], stamp, _clip->CodecOf());
    _frame++;
    return true;
}

}  // namespace cloudsim
