// Little-endian values at byte offsets of a wire body (the host is x86:
// plain copies, no conversion).
#pragma once

#include <cstddef>
#include <cstring>

namespace netaccess_zul {

template <typename T>
T ReadAt(const char* data, size_t offset)
{
    T value;
    std::memcpy(&value, data + offset, sizeof(T));
    return value;
}

template <typename T>
void WriteAt(char* data, size_t offset, T value)
{
    std::memcpy(data + offset, &value, sizeof(T));
}

}  // namespace netaccess_zul
