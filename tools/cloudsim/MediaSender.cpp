/*
 * Turns a clip into framed media messages, one for each successful call of Next, going round the
 * clip as often as asked. The clip position and the stamp counter are separate, so time runs on
 * when a new round starts.
 */
#include "MediaSender.h"

#include "PduWire.h"

namespace cloudsim {

bool MediaSender::Next(std::string& out)
{
    if (_clip == nullptr || _clip->Empty())
        return false;
    // A clip of 3 frames with a repeat of 2 gives six frames, stamped 0 to 200; the seventh call
    // returns false.
    if (_next >= _clip->Frames().size()) {
        _round++;
        if (_repeat != 0 && _round >= _repeat)
            return false;
        _next = 0;
    }
    // 25 frames a second from 0.
    out = EncodeFrame(_clip->Frames()[_next], static_cast<uint64_t>(_index) * 40, _clip->CodecOf());
    _next++;
    _index++;
    return true;
}

std::string MediaSender::EncodeFrame(const ClipFrame& frame, uint64_t stamp, ClipFrames::Codec codec)
{
    std::string out;
    out.reserve(12 + INFO_LENGTH + frame.bytes.size());
    PutU32(out, MAGIC);
    PutU32(out, 0x20000020);
    // Counts the information and the access unit but not the 12 bytes before them: 100 bytes of
    // video give 136.
    PutU32(out, static_cast<uint32_t>(INFO_LENGTH + frame.bytes.size()));
    PutU32(out, INFO_LENGTH - 8);                     // head_len: the payload follows the information
    PutU32(out, frame.key ? 1 : 2);                   // frame type
    PutU32(out, 0);
    PutU32(out, static_cast<uint32_t>(stamp & 0xFFFFFFFF));
    PutU32(out, static_cast<uint32_t>(stamp >> 32));
    PutU32(out, 25);
    PutU32(out, 0);
    PutU32(out, static_cast<uint32_t>(codec));
    PutU32(out, static_cast<uint32_t>(frame.bytes.size()));
    out += frame.bytes;
    return out;
}

// Needs 28 readable bytes. The magic and the command are copied, not checked.
MediaStart MediaSender::ParseStart(const unsigned char* bytes)
{
    MediaStart start;
    start.magic = GetU32(bytes);
    start.cmd = GetU32(bytes + 4);
    start.size = GetU32(bytes + 8);
    start.app_login_id = GetU32(bytes + 12);
    start.stream_id = GetU32(bytes + 16);
    start.channel = GetU32(bytes + 20);
    start.type = GetU32(bytes + 24);
    return start;
}

}  // namespace cloudsim
