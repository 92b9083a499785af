// Push texts as the cloud SDK hands them to the facade: decoded and released.
#include <cstddef>
#include <cstdint>
#include <string>

#include "JsonCode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    netaccess_nimbrelpro::__tagResponseInfo* info = netaccess_nimbrelpro::P2PResponseInfoDecode(text.c_str());
    if (info != nullptr && info->type == netaccess_nimbrelpro::RESPONSE_RECORD_SEARCH) {
        // Every item is readable.
        volatile uint32_t sum = 0;
        for (int i = 0; i < info->record.records.count; ++i)
            sum = sum + info->record.records.items[i].begin;
    }
    netaccess_nimbrelpro::P2PReleaseResponseInfo(info);
    return 0;
}
