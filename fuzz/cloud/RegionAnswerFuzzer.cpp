// The region service's answer body: a ServiceAddrResp whose three texts are
// JSON address lists.
#include <cstddef>
#include <cstdint>

#include "CloudFuzzWorld.h"
#include "RqnetConnection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cloud_fuzz::resources();
    static RqnetConnection region;
    talk_base::ByteBuffer body(reinterpret_cast<const char*>(data), size);
    cloud_fuzz::onGround([&] { region.TakeAnswer(body); });
    return 0;
}
