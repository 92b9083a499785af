// Base of the shared binary records: fixed-width types, the platform the
// records are laid out for, and the helpers for fixed-width text fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

// Every shared record assumes LP64 little-endian with natural alignment.
static_assert(sizeof(void*) == 8, "shared records need 64-bit pointers");
static_assert(sizeof(int) == 4, "shared records need 32-bit int");
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "shared records are little-endian");

namespace qd {

using i8 = int8_t;
using u8 = uint8_t;
using i16 = int16_t;
using u16 = uint16_t;
using i32 = int32_t;
using u32 = uint32_t;
using i64 = int64_t;
using u64 = uint64_t;

// Reads a zero-terminated text from a field of `width` bytes; stops at the
// field's end when the terminator is missing.
inline std::string readText(const char* field, size_t width)
{
    if (field == nullptr || width == 0)
        return {};
    return std::string(field, strnlen(field, width));
}

template <size_t N>
inline std::string readText(const char (&field)[N])
{
    return readText(field, N);
}

// Writes `text` into a field of `width` bytes: the field is zero-filled, at
// most width-1 bytes are copied, cut back so no UTF-8 character is split,
// and the text is always terminated.
inline void writeText(char* field, size_t width, std::string_view text)
{
    if (field == nullptr || width == 0)
        return;
    std::memset(field, 0, width);
    size_t length = text.size() < width - 1 ? text.size() : width - 1;
    if (length < text.size()) {
        // Step back over continuation bytes (10xxxxxx) to the start of the
        // character that does not fit whole.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(field, text.data(), length);
}

template <size_t N>
inline void writeText(char (&field)[N], std::string_view text)
{
    writeText(field, N, text);
}

// Sets every byte of a shared record to zero before its fields are filled.
template <typename T>
inline void zeroFill(T& record)
{
    static_assert(std::is_trivially_copyable_v<T>, "zeroFill is for plain records");
    std::memset(static_cast<void*>(&record), 0, sizeof(T));
}

} // namespace qd
