/*
 * Pins the protocol helpers to exact values: codec maps, frame and stream descriptions, command
 * lengths, and the login, playback and download bodies. The tests build their records in memory,
 * run the helpers on them and compare fields or raw bytes, so no device or connection takes part.
 * They share no state and can run in any order. Where a record is copied into a byte array, the
 * expected bytes are little-endian, which ties those checks to a little-endian host.
 */
#include <DesCipher.h>
#include <NetProtocol.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace netaccess_zul;

TEST(WireFormat, CodecMaps)
{
    struct Case {
        uint8_t device;
        uint16_t video;
        uint16_t audio;
    };
    // Every code goes through both maps, so a row also pins the fallback of the map it is not
    // meant for: 0x13 gives audio 20 but video 96, and 0xFF falls back to 96 and 1.
    const Case cases[] = {
        {0, 96, 1}, {1, 150, 1}, {2, 96, 1}, {3, 26, 1},
        {0x10, 96, 1}, {0x11, 96, 2}, {0x13, 96, 20}, {0x14, 96, 19}, {0xFF, 96, 1},
    };
    for (const Case& c : cases) {
        // The cast to int makes a failure print the code as a number; a uint8_t would be streamed
        // as a character.
        EXPECT_EQ(MapVideoCodec(c.device), c.video) << int(c.device);
        EXPECT_EQ(MapAudioCodec(c.device), c.audio) << int(c.device);
    }
}

TEST(WireFormat, FrameInfoFromMediaHeader)
{
    ARG_STREAM header;
    std::memset(&header, 0, sizeof(header));
    header.kind = 1;
    // Packs four parts: bit 0 set for video, frame type 3 from bit 1, length 1000 from bit 6, and
    // the top four bits filled. The length must still read as 1000, which shows that bits 28 to 31
    // are masked off.
    header.frameWord = 1u | (3u << 1) | (1000u << 6) | (0xFu << 28);
    header.codec = 1;
    header.timeStamp = 123456;
    header.width = 1280;
    header.height = 720;
    header.frameRate = 30;
    header.sampleRate = 16000;
    EXPECT_EQ(MediaFrameLength(header), 1000u);

    _QD_STREAM_INFO info;
    FillFrameInfo(header, info);
    EXPECT_EQ(info.videoCodec, 150);
    EXPECT_EQ(info.audioCodec, 0);
    EXPECT_EQ(info.frameType, 3);
    EXPECT_EQ(info.rawFrameType, 3);
    EXPECT_EQ(info.kind, 0);
    EXPECT_EQ(info.value18, 4);
    EXPECT_EQ(info.width, 1280);
    EXPECT_EQ(info.height, 720);
    EXPECT_EQ(info.frameRate, 30);
    EXPECT_EQ(info.sampleRate, 16000);
    EXPECT_EQ(info.timeStamp, 123456u);

    // Byte 3 set: reported as type 4, the raw type kept; audio maps 0x13 to 20.
    header.frameTypeOverride = 1;
    // Bit 0 is now clear while header.kind is still 1, so the audio result comes from the frame
    // word. As info is reused, the video codec of 0 also shows that the 150 from the first call is
    // cleared.
    header.frameWord = (2u << 1) | (10u << 6);
    header.codec = 0x13;
    FillFrameInfo(header, info);
    EXPECT_EQ(info.frameType, 4);
    EXPECT_EQ(info.rawFrameType, 2);
    EXPECT_EQ(info.kind, 1);
    EXPECT_EQ(info.videoCodec, 0);
    EXPECT_EQ(info.audioCodec, 20);
}

TEST(WireFormat, StreamHeaderTakesLastElementOfEachKind)
{
    STREAM_DESCRIPTION elements[3];
    std::memset(elements, 0, sizeof(elements));
    // Lays out a video description: codec in byte 0, then width, height and rate as 16-bit values
    // at offsets 2, 4 and 6. Copying with memcpy avoids unaligned writes into the byte array.
    auto setVideo = [](STREAM_DESCRIPTION& e, uint8_t codec, uint16_t w, uint16_t h, uint16_t rate) {
        e.streamClass = 0;
        e.description[0] = codec;
        std::memcpy(e.description + 2, &w, 2);
        std::memcpy(e.description + 4, &h, 2);
        std::memcpy(e.description + 6, &rate, 2);
    };
    // Elements 0 and 2 are both video, so 704 by 576 must replace 1920 by 1080, while the audio
    // element between them still counts. That element gives only a codec, and the sample rate is
    // expected to come out as 8000.
    setVideo(elements[0], 1, 1920, 1080, 30);
    elements[1].streamClass = 10;
    elements[1].description[0] = 0x14;
    setVideo(elements[2], 2, 704, 576, 0);

    _QD_STREAM_INFO info;
    FillStreamHeader(elements, 3, info);
    EXPECT_EQ(info.kind, 2);
    EXPECT_EQ(info.value18, 4);
    EXPECT_EQ(info.videoCodec, 96);  // codec 2 is reported as H.264
    EXPECT_EQ(info.width, 704);
    EXPECT_EQ(info.height, 576);
    EXPECT_EQ(info.frameRate, 25);   // 0 means not given
    EXPECT_EQ(info.audioCodec, 19);
    EXPECT_EQ(info.sampleRate, 8000);
    EXPECT_EQ(info.timeStamp, 0u);
}

TEST(WireFormat, CountRuleAndItsException)
{
    struct Case {
        uint16_t code;
        uint32_t elementSize;
        uint32_t count;
        bool keepException;
        uint64_t length;
    };
    // The length is element size times count, with a count of 0 taken as one element: 24 and 0
    // give 24. Code 0x1037 is the exception and gives 0 for a count of 0, unless keepException is
    // false, when it gives 148 again.
    const Case cases[] = {
        {0x1002, 24, 0, true, 24},
        {0x1037, 148, 0, true, 0},
        {0x1037, 148, 0, false, 148},
        {0x1037, 148, 2, true, 296},
        {0x0101, 0, 0, true, 0},
        {0x0050, 0xFFFFFFFFu, 0xFFFFFFFFu, true, 0xFFFFFFFE00000001ull},  // no 32-bit wrap
    };
    for (const Case& c : cases) {
        ARG_CMD header = MakeCommandHeader(c.code, false, 0, c.elementSize, c.count);
        EXPECT_EQ(CommandBodyLength(header, c.keepException), c.length) << std::hex << c.code;
    }
}

TEST(WireFormat, CommandHeaderLayout)
{
    ARG_CMD header = MakeCommandHeader(0x1006, true, 0x11223344, 118, 1);
    unsigned char bytes[32];
    std::memcpy(bytes, &header, 32);
    // The mark 0x0102 sits at offset 2, the code at 4, the session at 8, the element size at 12
    // and the count at 16. The initialiser leaves the last 12 bytes zero, so the header's tail
    // must be zero too.
    const unsigned char expected[32] = {0, 0, 0x02, 0x01, 0x06, 0x10, 0, 0, 0x44, 0x33, 0x22, 0x11,
                                        118, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(bytes, expected, 32));
    EXPECT_EQ(MakeCommandHeader(0, false, kNoSession, 0, 0).mark, 0x0101);
}

TEST(WireFormat, LoginBodyFormsByMark)
{
    const unsigned char serial[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    _QD_CLIENTINFO record;
    std::memset(&record, 0, sizeof(record));
    std::strcpy(record.userName, "admin");
    std::strcpy(record.password, "secret");

    // The serial is both the DES key and one of the encrypted fields. The expected bytes come from
    // the same DES_Encode, so this test checks keys, lengths and positions, not the cipher itself.
    // All 32 password bytes are encrypted, zero padding included.
    char key[8], password[32], serialIn[8], expectedPassword[32], expectedSerial[8];
    std::memcpy(key, serial, 8);
    std::memcpy(password, record.password, 32);
    std::memcpy(serialIn, serial, 8);
    DES_Encode(expectedPassword, password, key, 32);
    DES_Encode(expectedSerial, serialIn, key, 8);

    for (int encrypted = 0; encrypted < 2; ++encrypted) {
        record.encryptedLogin = static_cast<uint8_t>(encrypted);
        std::vector<char> body = BuildLoginBody(record, serial);
        // The 8-byte serial ends the body in both forms. After the 64 bytes of name and password
        // come 4 zero bytes in the plain form (68 + 8 = 76) or 12 in the encrypted one (76 + 8 =
        // 84).
        size_t serialAt = encrypted ? 76 : 68;
        // An assertion that stops the test, because the comparisons below would read past the end
        // of a shorter body.
        ASSERT_EQ(body.size(), encrypted ? 84u : 76u);
        EXPECT_STREQ(body.data(), "admin");
        EXPECT_EQ(0, std::memcmp(body.data() + 32, expectedPassword, 32));
        EXPECT_EQ(0, std::memcmp(body.data() + serialAt, expectedSerial, 8));
        for (size_t i = 64; i < serialAt; ++i)
            EXPECT_EQ(body[i], 0) << i;
    }
}

TEST(WireFormat, PlaybackStartAndDownloadBodies)
{
    QD_PLAYBACK_FILE_INFO file;
    std::memset(&file, 0, sizeof(file));
    file.channel = 3;
    file.recordType = 0x0201;
    // The upper halves are filled so that truncation shows: both requests carry only the low 32
    // bits, here 0x55667788 for the file number.
    file.fileNumber = 0x1122334455667788ull;
    file.startTime = 0xAAAABBBBCCCCDDDDull;
    file.stopTime = 0x00000001EEEEFFFFull;

    PLAYBACK_OPTION start = MakePlaybackStart(file);
    unsigned char s[52];
    std::memcpy(s, &start, 52);
    EXPECT_EQ(s[0], 0);
    EXPECT_EQ(start.value, 0x55667788u);
    EXPECT_EQ(s[24], 3);
    EXPECT_EQ(s[25], 0);
    EXPECT_EQ(s[26], 0x01);
    EXPECT_EQ(s[27], 0x02);
    EXPECT_EQ(start.startTime, 0xCCCCDDDDu);
    EXPECT_EQ(start.endTime, 0xEEEEFFFFu);
    for (int i = 36; i < 52; ++i)
        EXPECT_EQ(s[i], 0);

    DOWNLOAD_REQUEST download = MakeDownloadRequest(file);
    unsigned char d[16];
    std::memcpy(d, &download, 16);
    // File number at offset 0, channel at 4, record type at 6, then start and stop time at 8 and
    // 12.
    const unsigned char expected[16] = {0x88, 0x77, 0x66, 0x55, 3, 0, 0x01, 0x02,
                                        0xDD, 0xDD, 0xCC, 0xCC, 0xFF, 0xFF, 0xEE, 0xEE};
    EXPECT_EQ(0, std::memcmp(d, expected, 16));
}
