// Two texts, as a table holds them from LAN answers, through the address
// order and the protocol texts: no crash, no undefined behaviour; the order
// is antisymmetric and reflexive for non-empty texts, and a protocol text
// read back from the text of what it named names the same again.
#include "DeviceConversions.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t split = data[0] % size;
    const char* text = reinterpret_cast<const char*>(data + 1);
    const QString a = QString::fromUtf8(text, static_cast<int>(split));
    const QString b = QString::fromUtf8(text + split, static_cast<int>(size - 1 - split));

    const int ab = ipCompare(a, b);
    if (ab < -1 || ab > 1)
        std::abort();
    if (!a.isEmpty() && !b.isEmpty()) {
        if (ipCompare(b, a) != -ab)
            std::abort();
        if (ipCompare(a, a) != 0)
            std::abort();
    }

    __enumQdVenderType vendor;
    __enumQdDeviceType type;
    protocol_to_vender_device(a, vendor, type);
    const QString named = vender_device_to_protocol(vendor, type, true);
    __enumQdVenderType vendorAgain;
    __enumQdDeviceType typeAgain;
    protocol_to_vender_device(named, vendorAgain, typeAgain);
    if (vendorAgain != vendor || typeAgain != type)
        std::abort();
    return 0;
}
