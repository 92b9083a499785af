/*
 * Converts addresses, decimal numbers and hexadecimal digits between text and binary, copies and
 * frees owned buffers, and looks up a value in flat JSON text. MsIpv4Parse is built on the
 * dotted-address and decimal parsers below. Failure is told by the return value, 0 in some
 * functions and -1 in others, so check the convention of the one called. No state is kept between
 * calls.
 */
#include "DataStructMs.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "DebugMs.h"

extern "C" {

void MsIntToIPv4Str(uint32_t ip, char* buffer)
{
    sprintf(buffer, "%u.%u.%u.%u", (ip >> 24) & 0xFF, (ip >> 16) & 0xFF, (ip >> 8) & 0xFF, ip & 0xFF);
}

uint32_t MsIPv4StrToInt(const char* text)
{
    if (text == nullptr)
        return 0;
    int bytes[4] = {0, 0, 0, 0};
    int dots = 0;
    int digits = 0;
    for (int i = 0; text[i] != '\0'; ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            if (digits == 4)
                return 0;
            bytes[dots] = bytes[dots] * 10 + (c - '0');
            digits++;
            // Tested after each digit, so a group reaches at most 2559 before it is refused.
            if (bytes[dots] > 255) {
                MsDebugLine("%s:%d: pBytes[%d]=%d / %08x\n", __func__, __LINE__, dots, bytes[dots],
                            static_cast<unsigned>(bytes[dots]));
                MsDebugLine("%s:%d: nBytesTmp=%d, i = %d (%c)\n", __func__, __LINE__, digits, i, c);
                return 0;
            }
            continue;
        }
        // A dot needs a digit before it, and the limit of three keeps dots a valid index into
        // bytes.
        if (c == '.' && digits > 0 && dots < 3) {
            dots++;
            digits = 0;
            continue;
        }
        return 0;
    }
    // The last group needs a digit like every other.
    if (dots != 3 || digits == 0 || digits > 3)
        return 0;
    return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
           (static_cast<uint32_t>(bytes[2]) << 8) | static_cast<uint32_t>(bytes[3]);
}

int MsAscToInt(const char* text) { return static_cast<int>(MsAscToInt64(text)); }

// Skips leading spaces and tabs, takes one sign and stops at the first character that is no digit:
// " -12ab" gives -12, and text without digits gives 0.
int64_t MsAscToInt64(const char* text)
{
    if (text == nullptr)
        return 0;
    while (*text == ' ' || *text == '\t')
        text++;
    bool negative = false;
    if (*text == '-' || *text == '+') {
        negative = (*text == '-');
        text++;
    }
    uint64_t value = 0;
    while (*text >= '0' && *text <= '9') {
        value = value * 10 + static_cast<uint64_t>(*text - '0');
        text++;
    }
    return negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
}

// The caller owns the copy and frees it through MsVecFreeData with the matching release function.
// The target is written only on success, and a block it held before is not released here.
int MsVecCopyData(MsVec* target, const MsVec* source, MsAllocFunc allocate)
{
    if (target == nullptr || source == nullptr || allocate == nullptr || source->length < 0)
        return -1;
    // An empty source still asks for one byte, so a null result means that allocation failed.
    void* copy = allocate(source->length > 0 ? static_cast<size_t>(source->length) : 1);
    if (copy == nullptr)
        return -1;
    if (source->length > 0)
        memcpy(copy, source->data, static_cast<size_t>(source->length));
    target->data = copy;
    target->length = source->length;
    return 0;
}

// Clearing both fields lets a second call find nothing to release; without a release function the
// pointer is merely dropped.
void MsVecFreeData(MsVec* vec, MsFreeFunc release)
{
    if (vec == nullptr)
        return;
    if (release != nullptr && vec->data != nullptr)
        release(vec->data);
    vec->data = nullptr;
    vec->length = 0;
}

void MsSetVec(MsVec* vec, void* data, int length)
{
    vec->data = data;
    vec->length = length;
}

// Looks for the key as plain text and accepts a hit only if a colon follows, after an optional
// quote and spaces. With key "id", the text {"type":"id","id":"7"} hits the value first, skips it
// because a comma follows, and then yields 7.
int LTGetJasonValue(const char* text, const char* key, char* out, int size)
{
    if (text == nullptr || key == nullptr || out == nullptr || size <= 0)
        return -1;
    size_t keyLen = strlen(key);
    const char* at = text;
    while ((at = strstr(at, key)) != nullptr) {
        const char* p = at + keyLen;
        if (*p == '"')
            p++;
        while (*p == ' ')
            p++;
        if (*p != ':') {
            at += keyLen;
            continue;
        }
        p++;
        while (*p == ' ')
            p++;
        bool quoted = (*p == '"');
        if (quoted)
            p++;
        // A quoted value runs to the next quote; a bare one ends at a comma, closing brace or
        // space.
        const char* end = p;
        while (*end != '\0' && (quoted ? *end != '"' : (*end != ',' && *end != '}' && *end != ' ')))
            end++;
        size_t n = static_cast<size_t>(end - p);
        if (n >= static_cast<size_t>(size))
            return -1;
        memcpy(out, p, n);
        out[n] = '\0';
        return 1;
    }
    return -1;
}

// Swaps the two bytes of each element whatever the machine's own order: 0x1234 becomes 0x3412.
void MsHostToNet(const uint16_t* source, uint16_t* target, int count)
{
    for (int i = 0; i < count; ++i)
        target[i] = static_cast<uint16_t>((source[i] >> 8) | (source[i] << 8));
}

int MsStrToHex(const char* text, uint8_t* out, int count)
{
    for (int i = 0; i < count; ++i) {
        char hi = text[2 * i];
        // The first digit is tested before the second is read, so reading stops at the terminator.
        // Bytes converted before a failure stay in out.
        if (hi == '\0')
            return 0;
        char lo = text[2 * i + 1];
        if (lo == '\0' || !isxdigit(static_cast<unsigned char>(hi)) || !isxdigit(static_cast<unsigned char>(lo)))
            return 0;
        char pair[3] = {hi, lo, '\0'};
        out[i] = static_cast<uint8_t>(strtoul(pair, nullptr, 16));
    }
    return 1;
}

int MsIpv4Parse(const char* text, uint32_t* ip, uint16_t* port)
{
    if (text == nullptr)
        return 0;
    const char* colon = strchr(text, ':');
    if (colon == nullptr)
        return 0;
    size_t n = static_cast<size_t>(colon - text);
    if (n < 8 || n > 14)
        return 0;
    char address[16];
    memcpy(address, text, n);
    address[n] = '\0';
    uint32_t value = MsIPv4StrToInt(address);
    if (value == 0)
        return 0;
    int64_t p = MsAscToInt64(colon + 1);
    if (p <= 0 || p > 65535)
        return 0;
    // Both parts are valid by now, so a failed call leaves the outputs untouched. Either pointer
    // may be null when the caller wants only the other part.
    if (ip != nullptr)
        *ip = value;
    if (port != nullptr)
        *port = static_cast<uint16_t>(p);
    return 1;
}

}
