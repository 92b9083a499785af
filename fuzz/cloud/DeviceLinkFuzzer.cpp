// The device link's reader fed arbitrary bytes in two pieces, logged in or
// not, with a pending request and an unsolicited handler registered.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "CloudFuzzWorld.h"
#include "RqToDevice.h"

namespace {

void onAnswer(RqToDevice*, char, void* data, size_t length, int, uint64_t, void*)
{
    volatile char last = length > 0 ? static_cast<char*>(data)[length - 1] : 0;
    (void)last;
}

int onNotice(void* payload, size_t length, void*, RqToDevice*)
{
    volatile char last = length > 0 ? static_cast<char*>(payload)[length - 1] : 0;
    (void)last;
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GlobalResourceSingleton* r = cloud_fuzz::resources();
    RqToDevice* link = ToDeviceCreate(r->Ground());
    ToDeviceAddProtocol(link, 0x20000046, onNotice, nullptr);
    cloud_fuzz::onGround([&] {
        // Requests 1 and 2 wait as a real link's would.
        for (uint64_t n = 1; n <= 2; ++n) {
            ToDeviceReqRsp* record = new ToDeviceReqRsp();
            record->number = n;
            record->once = static_cast<uint8_t>(n == 1);
            record->callback = onAnswer;
            record->link = link;
            link->pending[n] = record;
        }
        size_t half = size / 2;
        link->received.assign(reinterpret_cast<const char*>(data), half);
        if (ToDeviceProcessReceived(link)) {
            link->received.append(reinterpret_cast<const char*>(data) + half, size - half);
            ToDeviceProcessReceived(link);
        }
    });
    ToDeviceDestroy(link);
    return 0;
}
