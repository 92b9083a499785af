// The command encoders fed arbitrary request records: every text they write
// parses and carries exactly the keys of its command.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include <json/json.h>

#include "JsonCode.h"

using namespace netaccess_nimbrelpro;

namespace {

// A negative result means the encoder refused, and the buffer is then left unread. Otherwise the
// result must be the exact length of the text, which is parsed and has its key names compared with
// those expected.
void Check(int result, const char* buffer, size_t capacity, std::set<std::string> keys)
{
    if (result < 0)
        return;
    // The capacity includes the terminator, so with 256 the largest accepted result is 255.
    // Comparing with strlen also catches a miscounted length or a NUL inside the text.
    if (static_cast<size_t>(result) >= capacity || strlen(buffer) != static_cast<size_t>(result))
        abort();
    Json::CharReaderBuilder builder;
    // Strict mode rejects duplicate keys and trailing text. A repeated key would otherwise go
    // unnoticed, since the set below holds each name once.
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    if (!reader->parse(buffer, buffer + result, &root, &errors))
        abort();
    // These five keys belong to every command, so callers pass only the extra ones; an empty list
    // means exactly these five.
    keys.insert({"device_id", "dev_username", "dev_passwd", "cmd", "channel_id"});
    std::set<std::string> found;
    for (const std::string& name : root.getMemberNames())
        found.insert(name);
    // Set equality fails on an extra key as well as on a missing one.
    if (found != keys)
        abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    __tagNewP2PPlayParam param{};
    __tagNewP2pSearchRecordParam search{};
    __tagNewP2pPlayBackParam playback{};
    size_t offset = 0;
    // Copies no more than the input still holds. Once it runs out nothing is copied, and the
    // target keeps its earlier value: zeros in the records, 256 in capacity.
    auto take = [&](void* target, size_t bytes) {
        size_t n = size - offset < bytes ? size - offset : bytes;
        memcpy(target, data + offset, n);
        offset += n;
    };
    take(&param, sizeof(param));
    take(&search, sizeof(search));
    take(&playback, sizeof(playback));
    uint16_t capacity = 256;
    take(&capacity, sizeof(capacity));
    // Gives 1 to 2048, never zero: 2047 becomes 2048, 2048 wraps to 1, and the default 256 becomes
    // 257.
    size_t cap = capacity % 2048 + 1;
    std::unique_ptr<char[]> buffer(new char[cap]);
    // One number from the input serves as time zone and, further down, as the PTZ command.
    int zone = static_cast<int>(playback.begin);
    Check(P2PPlayLiveVideoEncode(&param, buffer.get(), cap), buffer.get(), cap, {"stream_id"});
    Check(P2PStopLiveVideoEncode(&param, buffer.get(), cap), buffer.get(), cap, {});
    Check(P2PGetStreamInfoEncode(&param, buffer.get(), cap), buffer.get(), cap, {});
    Check(P2PPlayLiveAudioEncode(&param, buffer.get(), cap), buffer.get(), cap, {});
    Check(P2PStopLiveAudioEncode(&param, buffer.get(), cap), buffer.get(), cap, {});
    Check(P2PStartSearchRecordEncode(&param, &search, zone, buffer.get(), cap), buffer.get(), cap,
          {"file_type", "time_zone", "start_time", "end_time"});
    Check(P2PPlayRecordStreamEncode(&param, &playback, zone, 10, buffer.get(), cap), buffer.get(), cap,
          {"time_zone", "start_time", "end_time", "duration"});
    Check(P2PSkipRecordStreamEncode(&param, &playback, zone, 10, buffer.get(), cap), buffer.get(), cap,
          {"time_zone", "start_time", "end_time", "duration"});
    Check(P2PContinueRecordStreamEncode(&param, buffer.get(), cap), buffer.get(), cap, {});
    Check(P2PStopRecordStreamEncode(&param, buffer.get(), cap), buffer.get(), cap, {});
    Check(P2PCtrlPtzEncode(&param, zone, buffer.get(), cap), buffer.get(), cap, {"ptz_cmd"});
    char hidden[256];
    // The text may be longer than this target, because cap reaches 2048 while hidden holds 256
    // bytes.
    P2PHidePassword(buffer.get(), hidden, sizeof(hidden));
    return 0;
}
