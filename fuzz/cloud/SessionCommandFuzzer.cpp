// JSON commands into a ready device session, as the facade sends them. No
// basic-information answer came, so the session's gate type is 0; the first
// byte picks one of two such sessions.
#include <cstddef>
#include <cstdint>
#include <string>

#include "AppDevSession.h"
#include "CloudFuzzWorld.h"

namespace {

// That session, made again when the sweep took it (its
// unanswered basic-info requests end it after four time-outs).
AppDevSession* session(int index)
{
    AppDevSession* s = nullptr;
    cloud_fuzz::onGround([&] {
        GlobalResourceSingleton* r = cloud_fuzz::resources();
        std::string id = index == 0 ? "FUZZ-GATE-2" : "FUZZ-GATE-3";
        s = r->GetAppDevSession(id);
        if (s == nullptr) {
            r->InsertAppDevSession(("{\"device_id\":\"" + id + "\"}").c_str());
            s = r->GetAppDevSession(id);
        }
        s->SetSessionStatus(AppDevSession::STATUS_READY);
    });
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    int index = data[0] & 1;
    std::string json(reinterpret_cast<const char*>(data) + 1, size - 1);
    cloud_fuzz::onGround([&] { session(index)->SendAsyncRequest(json); });
    return 0;
}
