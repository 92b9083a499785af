// JSON commands into a ready device session (gate type 2 or 3 by the first
// byte), as the facade would send them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "AppDevSession.h"
#include "CloudFuzzWorld.h"

namespace {

AppDevSession* session(int index)
{
    static AppDevSession* made[2] = {nullptr, nullptr};
    if (made[index] == nullptr) {
        cloud_fuzz::onGround([&] {
            GlobalResourceSingleton* r = cloud_fuzz::resources();
            std::string id = index == 0 ? "FUZZ-GATE-2" : "FUZZ-GATE-3";
            r->InsertAppDevSession(("{\"device_id\":\"" + id + "\"}").c_str());
            made[index] = r->GetAppDevSession(id);
            made[index]->SetSessionStatus(AppDevSession::STATUS_READY);
        });
    }
    return made[index];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    AppDevSession* s = session(data[0] & 1);
    std::string json(reinterpret_cast<const char*>(data) + 1, size - 1);
    cloud_fuzz::onGround([&] { s->SendAsyncRequest(json); });
    return 0;
}
