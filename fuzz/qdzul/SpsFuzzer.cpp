// The H.264 sequence parameter set parser on raw bytes.
#include <CNetAccess.h>

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char> bytes(data, data + size);
    int width = 0;
    int height = 0;
    netaccess_zul::CNetAccess::h264_decode_seq_parameter_set(bytes.data(), static_cast<unsigned>(bytes.size()),
                                                             width, height);
    return 0;
}
