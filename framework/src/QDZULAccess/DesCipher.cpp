/*
 * Enciphers and deciphers 8-byte blocks with single DES, using lookup tables in place of
 * bit-by-bit permutations. DES_Encode and DES_Decode go through runBlocks, which hands each block
 * to PP_Des on its own, with no chaining between blocks. PP_Des takes the round keys from a cache
 * held per thread and the permutation tables from statics built on first use. Blocks and keys are
 * loaded with the first byte as the most significant, which the bit numbering of the tables relies
 * on.
 */
#include "DesCipher.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace netaccess_zul {

namespace {

const uint8_t kIp[64] = {
    58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
    62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
    57, 49, 41, 33, 25, 17, 9, 1, 59, 51, 43, 35, 27, 19, 11, 3,
    61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};

const uint8_t kFp[64] = {
    40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
    38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
    36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
    34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9, 49, 17, 57, 25};

const uint8_t kP[32] = {
    16, 7, 20, 21, 29, 12, 28, 17, 1, 15, 23, 26, 5, 18, 31, 10,
    2, 8, 24, 14, 32, 27, 3, 9, 19, 13, 30, 6, 22, 11, 4, 25};

// The multiples of 8 are absent, so the lowest bit of each key byte has no effect: keys that
// differ just there give the same result.
const uint8_t kPc1[56] = {
    57, 49, 41, 33, 25, 17, 9, 1, 58, 50, 42, 34, 26, 18,
    10, 2, 59, 51, 43, 35, 27, 19, 11, 3, 60, 52, 44, 36,
    63, 55, 47, 39, 31, 23, 15, 7, 62, 54, 46, 38, 30, 22,
    14, 6, 61, 53, 45, 37, 29, 21, 13, 5, 28, 20, 12, 4};

const uint8_t kPc2[48] = {
    14, 17, 11, 24, 1, 5, 3, 28, 15, 6, 21, 10,
    23, 19, 12, 4, 26, 8, 16, 7, 27, 20, 13, 2,
    41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48,
    44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

// The shifts add up to 28, the width of each key half, so both halves are back at their start
// after round 16.
const uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

const uint8_t kSbox[8][64] = {
    {14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7,
     0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8,
     4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0,
     15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13},
    {15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10,
     3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5,
     0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15,
     13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9},
    {10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8,
     13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1,
     13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7,
     1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12},
    {7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15,
     13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9,
     10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4,
     3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14},
    {2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9,
     14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6,
     4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14,
     11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3},
    {12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11,
     10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8,
     9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6,
     4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13},
    {4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1,
     13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6,
     1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2,
     6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12},
    {13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7,
     1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2,
     7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8,
     2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11}};

// Bits are numbered from 1 at the most significant end, as the standard does.
uint64_t permute(uint64_t in, int inBits, const uint8_t* table, int outBits)
{
    // Output bits are gathered from the top down. With 64 input bits a table entry of 58 shifts by
    // 6, which picks the 58th bit counted from the most significant end.
    uint64_t out = 0;
    for (int i = 0; i < outBits; ++i)
        out = (out << 1) | ((in >> (inBits - table[i])) & 1u);
    return out;
}

uint32_t rotl32(uint32_t value, int count)
{
    // A shift by 32 is undefined, hence the case for 0. feistel passes counts up to 33, which the
    // mask turns into 1.
    count &= 31;
    return count == 0 ? value : (value << count) | (value >> (32 - count));
}

// S-box i followed by P, for each 6-bit input: one lookup per box per round.
struct SpTable {
    uint32_t entry[8][64];
    SpTable()
    {
        for (int box = 0; box < 8; ++box) {
            for (int six = 0; six < 64; ++six) {
                // The outer two bits choose the row and the middle four the column: 27 is 011011,
                // so row 1 and column 13, which in the first box holds 5.
                int row = ((six >> 4) & 2) | (six & 1);
                int column = (six >> 1) & 0xF;
                uint32_t placed = static_cast<uint32_t>(kSbox[box][row * 16 + column]) << (28 - 4 * box);
                entry[box][six] = static_cast<uint32_t>(permute(placed, 32, kP, 32));
            }
        }
    }
};

const SpTable& spTable()
{
    static const SpTable table;
    return table;
}

// A 64-bit permutation as eight byte lookups: entry[i][v] is where the bits
// of value v in input byte i land.
struct ByteTables {
    uint64_t entry[8][256];
    explicit ByteTables(const uint8_t* table)
    {
        for (int byte = 0; byte < 8; ++byte) {
            // A permutation moves each bit independently of the others, so the results for single
            // bytes can be computed beforehand and joined with OR in apply.
            for (int value = 0; value < 256; ++value)
                entry[byte][value] = permute(static_cast<uint64_t>(value) << (56 - 8 * byte), 64, table, 64);
        }
    }
    uint64_t apply(uint64_t in) const
    {
        uint64_t out = 0;
        for (int byte = 0; byte < 8; ++byte)
            out |= entry[byte][(in >> (56 - 8 * byte)) & 0xFF];
        return out;
    }
};

const ByteTables& initialPermutation()
{
    static const ByteTables tables(kIp);
    return tables;
}

const ByteTables& finalPermutation()
{
    static const ByteTables tables(kFp);
    return tables;
}

struct KeySchedule {
    uint8_t round[16][8];  // eight 6-bit chunks of each 48-bit round key
};

uint64_t loadBlock(const char* bytes)
{
    uint64_t value = 0;
    // The cast keeps a char of 0x80 or more from being sign-extended, which would set all the
    // higher bits of the value.
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | static_cast<uint8_t>(bytes[i]);
    return value;
}

void storeBlock(uint64_t value, char* bytes)
{
    for (int i = 7; i >= 0; --i) {
        bytes[i] = static_cast<char>(value & 0xFF);
        value >>= 8;
    }
}

void makeSchedule(uint64_t key, KeySchedule& schedule)
{
    uint64_t cd = permute(key, 64, kPc1, 56);
    uint32_t c = static_cast<uint32_t>(cd >> 28) & 0x0FFFFFFF;
    uint32_t d = static_cast<uint32_t>(cd) & 0x0FFFFFFF;
    for (int r = 0; r < 16; ++r) {
        for (int s = 0; s < kShifts[r]; ++s) {
            // Rotates within 28 bits: the mask drops the bit pushed out at the top, which the
            // right shift has brought back at the bottom.
            c = ((c << 1) | (c >> 27)) & 0x0FFFFFFF;
            d = ((d << 1) | (d >> 27)) & 0x0FFFFFFF;
        }
        uint64_t k = permute((static_cast<uint64_t>(c) << 28) | d, 56, kPc2, 48);
        for (int chunk = 0; chunk < 8; ++chunk)
            schedule.round[r][chunk] = static_cast<uint8_t>((k >> (42 - 6 * chunk)) & 0x3F);
    }
}

// The login and the search encipher several blocks under one key in a row:
// keep the last schedule of this thread.
const KeySchedule& scheduleFor(uint64_t key)
{
    thread_local uint64_t cachedKey = 0;
    // Needed besides cachedKey, since a first key of zero would otherwise match the initial value
    // and return an empty schedule. The returned reference holds good until this thread asks for
    // another key.
    thread_local bool cached = false;
    thread_local KeySchedule schedule;
    if (!cached || cachedKey != key) {
        makeSchedule(key, schedule);
        cachedKey = key;
        cached = true;
    }
    return schedule;
}

uint32_t feistel(uint32_t r, const uint8_t* roundKey, const SpTable& sp)
{
    uint32_t out = 0;
    // The rotation stands in for the expansion step: for box 0 it brings bits 32 and 1 to 5 into
    // the low six, for box 7 bits 28 to 32 and 1. The entries already include P and occupy
    // separate bits, so XOR joins them.
    for (int box = 0; box < 8; ++box)
        out ^= sp.entry[box][(rotl32(r, 5 + 4 * box) & 0x3F) ^ roundKey[box]];
    return out;
}

void runBlocks(char* out, const char* in, const char* key, int length, PP_DES_MODE mode)
{
    if (out == nullptr || in == nullptr || key == nullptr || length <= 0)
        return;
    // A partial block counts as a whole one: a length of 13 reads and writes 16 bytes, so both
    // buffers must be rounded up to a multiple of 8.
    int blocks = length / 8 + (length % 8 > 0 ? 1 : 0);
    for (int i = 0; i < blocks; ++i)
        PP_Des(in + 8 * i, key, out + 8 * i, mode);
}

}  // namespace

// Expects 8 readable bytes at in and key and 8 writable ones at out, with no null check of its
// own. The input is loaded before out is written, so both may be the same buffer.
void PP_Des(const char* in, const char* key, char* out, PP_DES_MODE mode)
{
    const KeySchedule& schedule = scheduleFor(loadBlock(key));
    const SpTable& sp = spTable();
    uint64_t block = initialPermutation().apply(loadBlock(in));
    uint32_t left = static_cast<uint32_t>(block >> 32);
    uint32_t right = static_cast<uint32_t>(block);
    for (int r = 0; r < 16; ++r) {
        // Deciphering is the same network with the round keys taken in reverse order.
        int keyIndex = mode == PP_DECRYPT ? 15 - r : r;
        uint32_t next = left ^ feistel(right, schedule.round[keyIndex], sp);
        left = right;
        right = next;
    }
    // No swap after the last round: the halves go out as R16 L16.
    uint64_t preOutput = (static_cast<uint64_t>(right) << 32) | left;
    storeBlock(finalPermutation().apply(preOutput), out);
}

// Neither in nor key is written, although their types would allow it.
void DES_Encode(char* out, char* in, char* key, int length)
{
    runBlocks(out, in, key, length, PP_ENCRYPT);
}

void DES_Decode(char* out, char* in, char* key, int length)
{
    runBlocks(out, in, key, length, PP_DECRYPT);
}

}  // namespace netaccess_zul
