/*
 * Checks the DES routines at two levels: `PP_Des` on one 8-byte block, and `DES_Encode` and
 * `DES_Decode` on runs of bytes. Results are compared with known blocks or, after a round trip,
 * with the original input. The other cases fix the edges: parity bits, an output that is also the
 * key, partial blocks and null arguments. Mind the argument order: `PP_Des` takes its output
 * third, the run functions take it first.
 */
#include <DesCipher.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

using namespace netaccess_zul;

namespace {

// Reads two digits at a time, so "85E8" gives the bytes 0x85 and 0xE8; an odd last digit is
// ignored.
std::string fromHex(const char* hex)
{
    std::string out;
    for (size_t i = 0; hex[i] != 0 && hex[i + 1] != 0; i += 2)
        out.push_back(static_cast<char>(std::stoi(std::string(hex + i, 2), nullptr, 16)));
    return out;
}

struct Vector {
    const char* key;
    const char* plain;
    const char* cipher;
};

// Published single-DES known answers (FIPS 46-3 / SP 800-17 style vectors).
const Vector kVectors[] = {
    {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
    {"0E329232EA6D0D73", "8787878787878787", "0000000000000000"},
    {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
    {"0101010101010101", "95F8A5E5DD31D900", "8000000000000000"},
    {"8001010101010101", "0000000000000000", "95A8D72813DAA94D"},
    {"1046913489980131", "0000000000000000", "88D55E54F54C97B4"},
};

}  // namespace

TEST(DesCipher, KnownAnswersBothWays)
{
    for (const Vector& v : kVectors) {
        std::string key = fromHex(v.key), plain = fromHex(v.plain), cipher = fromHex(v.cipher);
        char out[8];
        PP_Des(plain.data(), key.data(), out, PP_ENCRYPT);
        EXPECT_EQ(std::string(out, 8), cipher) << v.key << " " << v.plain;
        PP_Des(cipher.data(), key.data(), out, PP_DECRYPT);
        EXPECT_EQ(std::string(out, 8), plain) << v.key << " " << v.cipher;
    }
}

TEST(DesCipher, KeyParityBitsHaveNoEffect)
{
    std::string plain = fromHex("0123456789ABCDEF");
    std::string key = fromHex("133457799BBCDFF1");
    std::string flipped = key;
    // DES leaves the lowest bit of each key byte out of its key schedule, so 0x13 and 0x12 must
    // act alike.
    for (char& byte : flipped)
        byte = static_cast<char>(byte ^ 1);
    char a[8], b[8];
    PP_Des(plain.data(), key.data(), a, PP_ENCRYPT);
    PP_Des(plain.data(), flipped.data(), b, PP_ENCRYPT);
    EXPECT_EQ(0, std::memcmp(a, b, 8));
}

TEST(DesCipher, OutputMayBeTheKey)
{
    std::string plain = fromHex("0123456789ABCDEF");
    std::string key = fromHex("133457799BBCDFF1");
    // Works only if the whole key is read before the first output byte is written.
    PP_Des(plain.data(), key.data(), key.data(), PP_ENCRYPT);
    EXPECT_EQ(key, fromHex("85E813540F0AB405"));
}

TEST(DesCipher, RunsRoundUpToWholeBlocks)
{
    char key[8] = {'5', '8', '2', '0', '6', '9', '7', '2'};
    struct Case {
        int length;
        int touched;  // bytes of out written
    };
    // Lengths round up to the next multiple of eight, so 9 touches 16 bytes. Input is read in
    // whole blocks too, which is why the buffers are longer than the largest length.
    for (Case c : {Case{0, 0}, Case{1, 8}, Case{8, 8}, Case{9, 16}, Case{32, 32}}) {
        char in[40];
        for (int i = 0; i < 40; ++i)
            in[i] = static_cast<char>(i * 7 + 1);
        char out[40];
        std::memset(out, 0x55, sizeof(out));
        DES_Encode(out, in, key, c.length);
        for (int i = c.touched; i < 40; ++i)
            ASSERT_EQ(out[i], 0x55) << "length " << c.length << " wrote byte " << i;
        char back[40];
        std::memset(back, 0, sizeof(back));
        DES_Decode(back, out, key, c.length);
        EXPECT_EQ(0, std::memcmp(back, in, static_cast<size_t>(c.touched))) << "length " << c.length;
    }
}

TEST(DesCipher, NullArgumentsLeaveOutputUntouched)
{
    char key[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    char in[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    char out[8];
    std::memset(out, 0x33, sizeof(out));
    DES_Encode(out, in, nullptr, 8);
    DES_Encode(out, nullptr, key, 8);
    DES_Decode(out, in, nullptr, 8);
    DES_Encode(nullptr, in, key, 8);
    for (char byte : out)
        EXPECT_EQ(byte, 0x33);
}
