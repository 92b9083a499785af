// A LAN-only session made ready, then fed a JSON command and device answers
// of every kind from the input; pushes must parse as JSON.
#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "CloudFuzzWorld.h"
#include "ConnectionHandler.h"
#include "LocalAppDevSession.h"
#include "LocalGlobalResourceSingleton.h"

namespace {

class CheckingHandler : public ConnectionHandler {
public:
    int ProcessFrame(FramePacket*, const char*, int) override { return 0; }
    int NetworkHasChanged() override { return 0; }
    void LocalPushMessageOpt(const char* json) override
    {
        rapidjson::Document doc;
        // The parse error is tested first, so IsObject is asked only of a complete document. A
        // valid array or bare number traps as well.
        if (doc.Parse(json).HasParseError() || !doc.IsObject())
            __builtin_trap();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // Static because the singleton is given its address once and goes on using it in later runs.
    static CheckingHandler handler;
    static LocalGlobalResourceSingleton* local = [] {
        // Comes first so that the diagnostics are already quiet when the LAN singleton is made.
        cloud_fuzz::resources();
        LocalGlobalResourceSingleton* made = LocalGlobalResourceSingleton::GetInstance();
        made->SetHandler(&handler);
        return made;
    }();
    // The split lies between 1 and size - 1, so the answer has at least one byte while the command
    // may be empty. With size 10 and first byte 20, 20 % 9 + 1 = 3: the command is bytes 1 and 2,
    // the answer bytes 3 to 9.
    size_t split = data[0] % (size - 1) + 1;
    std::string json(reinterpret_cast<const char*>(data) + 1, split - 1);
    std::string answer(reinterpret_cast<const char*>(data) + split, size - split);
    local->RunOnGround([&] {
        // No address: the link never connects, nothing leaves.
        LocalAppDevSession session("X1", "", 1, "u", "p");
        std::string ready(12, '\0');
        // Must precede the request and the answers below, which are meant for a session that is
        // already ready.
        LocalAppDevSession::CreateSessionResp(nullptr, 0, &ready[0], ready.size(), 0, 1, &session);
        session.SendAsyncRequest(json);
        void* body = answer.empty() ? nullptr : &answer[0];
        // The same bytes go to each reader in turn through a writable pointer, so a change made by
        // one would be seen by the next.
        LocalAppDevSession::GetDeviceStreamInfoRsp(nullptr, 0, body, answer.size(), 0, 1, &session);
        LocalAppDevSession::PlayLiveVideoStreamResp(nullptr, 0, body, answer.size(), 0, 1, &session);
        LocalAppDevSession::StartRecordSearchRsp(nullptr, 0, body, answer.size(), 0, 1, &session);
        // The search callback runs a second time with no body and a second argument of 1, which
        // covers an answer without payload after one with it.
        LocalAppDevSession::StartRecordSearchRsp(nullptr, 1, nullptr, 0, 0, 1, &session);
        LocalAppDevSession::PlayRecordVideoStreamResp(nullptr, 0, body, answer.size(), 0, 1, &session);
        LocalAppDevSession::GetDeviceParamRsp(nullptr, 0, body, answer.size(), 0, 1, &session);
        LocalAppDevSession::SetDeviceParamRsp(nullptr, 1, nullptr, 0, 0, 1, &session);
        LocalAppDevSession::ProcFileEndMsg(body, answer.size(), &session, nullptr);
    });
    return 0;
}
