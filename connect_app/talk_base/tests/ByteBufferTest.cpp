/*
 * Checks ByteBuffer through its public methods: growth, moving data to the front, byte order,
 * short reads and resizing. The expected capacities follow from the default size and the growth
 * rule in Reshape, so changing either breaks them. unread copies the pending bytes without
 * consuming them, which lets a test compare the raw bytes first and read them back afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ByteBuffer.h"

using talk_base::ByteBuffer;

namespace {

std::vector<uint8_t> unread(const ByteBuffer& b)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(b.Data());
    return std::vector<uint8_t>(p, p + b.Length());
}

TEST(ByteBuffer, GrowsByHalfAndKeepsEverything)
{
    ByteBuffer b;
    EXPECT_EQ(b.Capacity(), 4096u);
    std::string data(5000, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7);
    b.WriteBytes(data.data(), data.size());
    // 4096 * 3 / 2 = 6144 is more than the 5000 bytes needed, so the growth factor decides.
    EXPECT_EQ(b.Capacity(), 6144u);
    ASSERT_EQ(b.Length(), 5000u);
    EXPECT_EQ(std::string(b.Data(), b.Length()), data);
    // A write beyond one and a half times takes exactly what it needs.
    std::string more(10000, 'x');
    b.WriteBytes(more.data(), more.size());
    // 5000 + 10000 bytes exceed 6144 * 3 / 2 = 9216, so the need decides.
    EXPECT_EQ(b.Capacity(), 15000u);
    EXPECT_EQ(std::string(b.Data(), 5000), data);
}

TEST(ByteBuffer, MovesUnreadBytesToTheFrontBeforeGrowing)
{
    ByteBuffer b;
    std::string full(4096, 'a');
    full[100] = 'b';
    b.WriteBytes(full.data(), full.size());
    char skipped[100];
    ASSERT_TRUE(b.ReadBytes(skipped, 100));
    ByteBuffer::ReadPosition before = b.GetReadPosition();
    EXPECT_TRUE(b.SetReadPosition(before));
    b.WriteBytes(std::string(100, 'c').data(), 100);
    // The 3996 unread bytes and the 100 new ones fill the old array exactly.
    EXPECT_EQ(b.Capacity(), 4096u);
    ASSERT_EQ(b.Length(), 4096u);
    EXPECT_EQ(b.Data()[0], 'b');
    EXPECT_EQ(b.Data()[4095], 'c');
    // The same position was accepted before the write; moving the bytes changed the version.
    EXPECT_FALSE(b.SetReadPosition(before));
}

TEST(ByteBuffer, NumbersInBothOrders)
{
    ByteBuffer net;
    net.WriteUInt8(0xAB);
    net.WriteUInt16(0x0102);
    // Only the low three bytes are written, so the leading FF is lost.
    net.WriteUInt24(0xFF030405);
    net.WriteUInt32(0x01020304);
    net.WriteUInt64(0x0102030405060708ull);
    EXPECT_EQ(unread(net), (std::vector<uint8_t>{0xAB, 1, 2, 3, 4, 5, 1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8}));
    uint8_t u8;
    uint16_t u16;
    uint32_t u24, u32;
    uint64_t u64;
    ASSERT_TRUE(net.ReadUInt8(&u8) && net.ReadUInt16(&u16) && net.ReadUInt24(&u24) && net.ReadUInt32(&u32) &&
                net.ReadUInt64(&u64));
    EXPECT_EQ(u8, 0xAB);
    EXPECT_EQ(u16, 0x0102);
    EXPECT_EQ(u24, 0x030405u);
    EXPECT_EQ(u32, 0x01020304u);
    EXPECT_EQ(u64, 0x0102030405060708ull);

    ByteBuffer host(ByteBuffer::ORDER_HOST);
    host.WriteUInt32(0x01020304);
    uint32_t native;
    memcpy(&native, host.Data(), 4);
    // Host order must match the machine's own layout, so a plain copy gives the value back on
    // either kind of machine.
    EXPECT_EQ(native, 0x01020304u);
    ASSERT_TRUE(host.ReadUInt32(&u32));
    EXPECT_EQ(u32, 0x01020304u);
}

TEST(ByteBuffer, ShortReadsConsumeNothing)
{
    ByteBuffer b("Z");
    EXPECT_EQ(b.Capacity(), 1u);
    uint16_t v = 7;
    EXPECT_FALSE(b.ReadUInt16(&v));
    // A null target fails even though one byte is available, and that byte stays unread.
    EXPECT_FALSE(b.ReadUInt8(nullptr));
    EXPECT_EQ(v, 7);
    EXPECT_EQ(b.Length(), 1u);
    std::string s = "pre";
    EXPECT_FALSE(b.ReadString(&s, 2));
    EXPECT_FALSE(b.Consume(2));
    EXPECT_TRUE(b.ReadString(&s, 1));
    EXPECT_EQ(s, "preZ");
    EXPECT_EQ(b.Length(), 0u);
}

TEST(ByteBuffer, ConsumeClearResizeAndReserve)
{
    ByteBuffer b;
    b.WriteString("hello world");
    EXPECT_TRUE(b.Consume(6));
    EXPECT_EQ(std::string(b.Data(), b.Length()), "world");
    b.Clear();
    EXPECT_EQ(b.Length(), 0u);
    EXPECT_EQ(b.Capacity(), 4096u);
    b.WriteString("abcdef");
    b.Resize(3);
    EXPECT_EQ(std::string(b.Data(), b.Length()), "abc");
    b.Resize(8000);
    // 8000 is above 4096 * 3 / 2 = 6144, so the capacity is exactly what was asked for, and the
    // three bytes survive the new array.
    EXPECT_EQ(b.Capacity(), 8000u);
    EXPECT_EQ(std::string(b.Data(), b.Length()), "abc");
    char* room = b.ReserveWriteBuffer(2);
    room[0] = 'x';
    room[1] = 'y';
    EXPECT_EQ(std::string(b.Data(), b.Length()), "abcxy");

    ByteBuffer copy("abc", 3);
    EXPECT_EQ(copy.Length(), 3u);
    // Null data with a length only reserves capacity.
    ByteBuffer empty(nullptr, 16);
    EXPECT_EQ(empty.Length(), 0u);
    EXPECT_EQ(empty.Capacity(), 16u);
}

}  // namespace
