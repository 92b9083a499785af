// Address and text helpers.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "MemeryMs.h"

extern "C" {

// A (pointer, length) pair.
typedef struct MsVec {
    void* data;
    int length;
} MsVec;

typedef void* (*MsAllocFunc)(size_t size);

// Writes a host-order IPv4 address as "%u.%u.%u.%u" (at least 16 bytes of room).
void MsIntToIPv4Str(uint32_t ip, char* buffer);
// The host-order value of a dotted IPv4 text, or 0 when it is not one.
uint32_t MsIPv4StrToInt(const char* text);

int MsAscToInt(const char* text);
int64_t MsAscToInt64(const char* text);
int MsVecCopyData(MsVec* target, const MsVec* source, MsAllocFunc allocate);
void MsVecFreeData(MsVec* vec, MsFreeFunc release);
void MsSetVec(MsVec* vec, void* data, int length);
// The value after "key": in a flat JSON text, without quotes; 1, or -1 when
// absent or longer than size - 1.
int LTGetJasonValue(const char* text, const char* key, char* out, int size);
void MsHostToNet(const uint16_t* source, uint16_t* target, int count);
// count pairs of hexadecimal digits into bytes; 0 at an early end of text.
int MsStrToHex(const char* text, uint8_t* out, int count);
// "address:port" with an address part of 8 to 14 characters; 1 or 0.
int MsIpv4Parse(const char* text, uint32_t* ip, uint16_t* port);

}
