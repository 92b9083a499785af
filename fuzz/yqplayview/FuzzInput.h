// The fuzzer's bytes read front to back as values; past the end every
// value reads as zero.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace fuzz_input {

// An invariant broken: stop where the fuzzer sees it.
inline void check(bool condition)
{
    if (!condition)
        std::abort();
}

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_offset >= m_size; }

    template <typename T>
    T take()
    {
        T value{};
        bytes(&value, sizeof value);
        return value;
    }

    void bytes(void* out, size_t n)
    {
        const size_t have = std::min(n, m_size - m_offset);
        std::memcpy(out, m_data + m_offset, have);
        m_offset += have;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_offset = 0;
};

} // namespace fuzz_input
