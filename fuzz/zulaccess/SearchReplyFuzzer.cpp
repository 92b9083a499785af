// Search replies of any content, cut or padded to the 544 bytes the search
// hands on, through the plug-in's reply mapping. Traps when a text of the
// record it makes is not terminated within its field, or a value leaves
// the range the mapping promises.
#include <ZULImplement.h>

#include <QDZULAccess.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

using netaccess_zul::ZULImplement;

namespace {

void requireTerminated(const char* field, size_t width)
{
    if (strnlen(field, width) >= width)
        __builtin_trap();
}

int check(__tagQdDeviceOperResult result, __tagQdCallbackData* data, void*)
{
    if (result.requestType == dev_req_search_device_end && data == nullptr)
        return 0;
    if (result.requestType != dev_req_search_device_found || data == nullptr || data->count != 1 ||
        data->records == nullptr)
        __builtin_trap();
    const auto* device = static_cast<const __tagQdDeviceNetParam*>(data->records);
    requireTerminated(device->address, 16);
    requireTerminated(device->address2, 16);
    requireTerminated(device->address3, 16);
    requireTerminated(device->address4, 16);
    requireTerminated(device->address5, 16);
    requireTerminated(device->mac, 18);
    requireTerminated(device->name, 64);
    requireTerminated(device->firmwareVersion, 48);
    requireTerminated(device->userName, 32);
    requireTerminated(device->password, 32);
    if (device->channelCount < 1 || device->channelCount > 255 || device->vendor != QD_VENDER_QUENDRA)
        __builtin_trap();
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The result callback is stored by starting a search; it goes to a
    // closed loopback port and is stopped at once.
    setenv("WARDEX_DEVICE_SEARCH_TARGET", "127.0.0.1:9", 1);
    QD_NET_Startup();
    ZULImplement::StartSearchDevice(0, &check, nullptr);
    ZULImplement::StopSearchDevice();
    // The mapping prints the address of every reply.
    std::freopen("/dev/null", "w", stdout);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DSC_SEARCH_RESPONSE_INFO reply;
    std::memset(&reply, 0, sizeof(reply));
    std::memcpy(&reply, data, size < sizeof(reply) ? size : sizeof(reply));
    ZULImplement::DeviceParamCallback(&reply, nullptr);
    return 0;
}
