// Record search answer parts, split from the input, gathered into the
// result text; every text pushed must parse as JSON.
#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "ByteBuffer.h"
#include "CloudFuzzWorld.h"
#include "ConnectionHandler.h"
#include "RQ.BaseDefine.pb.h"
#include "RecordVideoStream.h"

namespace {

class CheckingHandler : public ConnectionHandler {
public:
    int ProcessFrame(FramePacket*, const char*, int) override { return 0; }
    int NetworkHasChanged() override { return 0; }
    // Called for each text pushed; anything but a complete JSON object stops the run, even a valid
    // array.
    void LocalPushMessageOpt(const char* json) override
    {
        rapidjson::Document doc;
        if (doc.Parse(json).HasParseError() || !doc.IsObject())
            __builtin_trap();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Static because the shared resources keep being used across runs and must not be left with a
    // pointer to a dead local.
    static CheckingHandler handler;
    GlobalResourceSingleton* r = cloud_fuzz::resources();
    r->SetHandler(&handler);
    cloud_fuzz::onGround([&] {
        // One stream takes all parts of an input, so they can gather in it; the next input starts
        // with a new one.
        RecordVideoStream stream(nullptr, "ABCDEFGHIJKLM", 7);
        size_t at = 0;
        // Each part: one length byte, then that many bytes of msg_data.
        while (at < size) {
            size_t length = data[at++];
            // The length byte counts in fours, up to 1020 bytes, and is cut to what is left. With
            // size 10 and first byte 3, 12 is cut to 9. A zero gives an empty part, yet the loop
            // still advances by the length byte.
            length = length * 4 < size - at ? length * 4 : size - at;
            RQ::BaseDefine::TransmitMsgHeader envelope;
            envelope.set_msg_id(1);
            // The sender id and user name repeat the values the stream was built with.
            envelope.set_from_clientid(7);
            envelope.set_to_clientid(1);
            envelope.set_user_name("ABCDEFGHIJKLM");
            envelope.set_cmd_id(0x20000038);
            envelope.set_to_client_role(RQ::BaseDefine::CLIENT_ROLE_APP);
            envelope.set_msg_data(std::string(reinterpret_cast<const char*>(data) + at, length));
            at += length;
            std::string bytes = envelope.SerializeAsString();
            // Each part is serialised and wrapped afresh, so the callback parses a complete
            // envelope from its first byte.
            talk_base::ByteBuffer answer(bytes.data(), bytes.size());
            RecordVideoStream::StartRecordSearchRsp(0, &answer, bytes.size(), &stream);
        }
    });
    return 0;
}
