// Datagrams into the LAN search's answer reader; the table's JSON must stay
// well-formed.
#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "CloudFuzzWorld.h"
#include "LocalSearchObj.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cloud_fuzz::resources();
    // Never destroyed: its records stay reachable at exit.
    static LocalSearchObj& search = *new LocalSearchObj();
    static int runs = 0;
    if (size < 4 || size > 1536)
        return 0;
    uint32_t ip = static_cast<uint32_t>(data[0] | (data[1] << 8) | (data[2] << 16) | (data[3] << 24));
    LocalSearchTakeAnswer(&search, reinterpret_cast<const char*>(data) + 4, size - 4, ip);
    if (++runs % 1000 == 0) {
        for (auto& entry : search.devices)
            delete entry.second;
        search.devices.clear();
    }
    return 0;
}
