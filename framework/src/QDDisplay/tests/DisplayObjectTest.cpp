// The stream display's bookkeeping and the export recording's size probe,
// on the real player.
#include "ClipFrames.h"
#include "Contexts.h"
#include "QDDisplay.h"
#include "QdRecordObject.h"
#include "QdStreamDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace display_test;

namespace {

__tagQdStreamHeader header(int codec, int width, int height, int rate)
{
    __tagQdStreamHeader h{};
    h.videoCodec = static_cast<uint8_t>(codec);
    h.width = static_cast<uint16_t>(width);
    h.height = static_cast<uint16_t>(height);
    h.frameRate = static_cast<uint16_t>(rate);
    return h;
}

// Silences the destructor's line.
void destroy(std::unique_ptr<QdStreamDisplay>& display)
{
    ::testing::internal::CaptureStdout();
    display->CloseCodec();
    display.reset();
    ::testing::internal::GetCapturedStdout();
}

} // namespace

TEST(StreamDisplayObject, OpensWithDefaultsFromTheHeader)
{
    __tagQdStreamHeader h = header(0, 352, 288, 12);
    h.streamFlag = 1;
    h.kindAndFrameType = 0;
    h.timeStamp = 0xFFFFFFF0u;
    CodecContext codec = streamContext(h);
    auto display = std::make_unique<QdStreamDisplay>();
    ASSERT_GE(display->OpenCodec(codec.get()), 0);
    const _AV_STREAM_INFO& info = display->StreamInfo();
    EXPECT_EQ(info.videoCodec, 96);
    EXPECT_EQ(info.audioCodec, 2);
    EXPECT_EQ(info.frameRate, 12);
    EXPECT_EQ(info.width, 352);
    EXPECT_EQ(info.height, 288);
    EXPECT_EQ(info.value12, 1);
    EXPECT_EQ(info.frameType4, 4);
    EXPECT_EQ(info.timeStamp, 0xFFFFFFF0u);
    EXPECT_EQ(info.playback, 0);
    EXPECT_EQ(info.startTime, 0u);
    EXPECT_EQ(display->OpenCodec(codec.get()), -1);   // already open
    destroy(display);

    // A playback: the client SDK put its start behind the stream header.
    const uint32_t start = 1700000000;
    std::memcpy(codec->body + qd::codec_body::PlaybackStart, &start, sizeof(start));
    display = std::make_unique<QdStreamDisplay>();
    ASSERT_GE(display->OpenCodec(codec.get()), 0);
    EXPECT_EQ(display->StreamInfo().playback, 1);
    EXPECT_EQ(display->StreamInfo().startTime, start);
    destroy(display);
}

TEST(StreamDisplayObject, FrameRateAndCodecTracking)
{
    std::unique_ptr<Clip> clip = loadClip("clip_480p.h264", kCodecH264, 640, 480);
    ASSERT_EQ(clip->size(), 100u);
    CodecContext codec = streamContext(header(96, 640, 480, 25));
    auto display = std::make_unique<QdStreamDisplay>();
    ASSERT_GE(display->OpenCodec(codec.get()), 0);
    ASSERT_GE(display->StartPlay(codec.get(), nullptr), 0);

    struct Step {
        int codec;
        int width;
        int rate;
        int expectedCodec;
        int expectedWidth;
        int expectedRate;
    } steps[] = {
        {96, 640, 27, 96, 640, 25},    // 2 off: kept
        {96, 640, 23, 96, 640, 25},
        {96, 640, 28, 96, 640, 28},    // 3 off: taken, no reopen
        {0, 640, 28, 96, 640, 28},     // a frame without a codec keeps the stream's
        {150, 0, 30, 150, 640, 30},    // new codec: reopened, old size kept
    };
    for (const Step& step : steps) {
        __tagQdDataParam frame = *clip->frame(0);
        frame.header.videoCodec = static_cast<uint8_t>(step.codec);
        frame.header.width = static_cast<uint16_t>(step.width);
        frame.header.frameRate = static_cast<uint16_t>(step.rate);
        display->InputData(&frame);
        EXPECT_EQ(display->StreamInfo().videoCodec, step.expectedCodec) << step.rate;
        EXPECT_EQ(display->StreamInfo().width, step.expectedWidth) << step.rate;
        EXPECT_EQ(display->StreamInfo().frameRate, step.expectedRate) << step.rate;
    }
    // A live stream stays live across the reopen.
    EXPECT_EQ(display->StreamInfo().playback, 0);
    destroy(display);
}

// The key-frame test looks at every NAL unit, behind 3- and 4-byte start
// codes: a parameter set or a key frame anywhere ends a wait.
TEST(StreamDisplayObject, KeyFrameTest)
{
    struct Case {
        int codec;
        std::vector<uint8_t> bytes;
        bool key;
    } cases[] = {
        {96, {0, 0, 0, 1, 0x67, 0x42}, true},                      // SPS
        {96, {0, 0, 0, 1, 0x27, 0x42}, true},
        {96, {0, 0, 0, 1, 0x68, 0xCE}, true},                      // PPS alone
        {96, {0, 0, 0, 1, 0x65, 0x88}, true},                      // IDR slice
        {96, {0, 0, 0, 1, 0x41, 0x9A}, false},                     // P slice
        {96, {0, 0, 0, 1, 0x67}, false},                           // too short
        {96, {0, 0, 0, 1, 0x09, 0xF0, 0, 0, 0, 1, 0x67, 0x42}, true},   // behind an AUD
        {96, {0, 0, 1, 0x06, 0x05, 0x01, 0xAA, 0x80, 0, 0, 1, 0x65, 0x88}, true},   // SEI, 3-byte codes
        {96, {0, 0, 1, 0x09, 0xF0, 0, 0, 1, 0x41, 0x9A}, false},  // AUD, P slice
        {96, {0, 0, 0, 1, 0x41, 0x88}, true},                      // non-IDR intra slice (open GOP)
        {96, {0, 0, 0, 1, 0x06, 0x06, 0x01, 0xC4, 0x80, 0, 0, 0, 1, 0x41, 0x9A}, true},   // recovery point
        {150, {0, 0, 0, 1, 0x40, 0x01, 0x0C}, true},               // VPS
        {150, {0, 0, 0, 1, 0x41, 0x01, 0x0C}, true},
        {150, {0, 0, 0, 1, 0x42, 0x01, 0x0C}, true},               // SPS
        {150, {0, 0, 0, 1, 0x26, 0x01, 0xAF}, true},               // IDR_W_RADL
        {150, {0, 0, 0, 1, 0x2A, 0x01, 0xAF}, true},               // CRA
        {150, {0, 0, 0, 1, 0x02, 0x01, 0xD0}, false},              // trailing picture
        {150, {0, 0, 0, 1, 0x46, 0x01, 0x50, 0, 0, 1, 0x40, 0x01, 0x0C}, true},   // AUD, then VPS
        {150, {0, 0, 0, 1, 0x40, 0x01}, false},                    // too short
        {26, {0, 0, 0, 1, 0x67, 0x42}, false},                     // no test for other codecs
    };
    for (const Case& c : cases) {
        CodecContext codec = streamContext(header(c.codec == 26 ? 96 : c.codec, 640, 480, 25));
        auto display = std::make_unique<QdStreamDisplay>();
        ASSERT_GE(display->OpenCodec(codec.get()), 0);
        if (c.codec == 26) {
            // A frame switching to another codec: the player cannot be
            // reopened for it, and nothing ends the wait.
            uint8_t slice[] = {0, 0, 0, 1, 0x41, 0x9A};
            __tagQdDataParam change{};
            change.header.videoCodec = 26;
            change.data = slice;
            change.length = sizeof(slice);
            ::testing::internal::CaptureStdout();
            display->InputData(&change);
            ::testing::internal::GetCapturedStdout();
        }
        std::vector<uint8_t> bytes = c.bytes;
        __tagQdDataParam frame{};
        frame.data = bytes.data();
        frame.length = static_cast<int32_t>(bytes.size());
        EXPECT_EQ(display->FindNextKeyFrame(&frame), c.key) << c.codec << " " << int(bytes[4]) << " " << bytes.size();
        destroy(display);
    }
}

TEST(StreamDisplayObject, SpeedTexts)
{
    struct Case {
        const char text[8];
        long step;
    } cases[] = {{"1/16", -4}, {"1/8", -3}, {"1/4", -2}, {"1/2", -1}, {"1/1", 0},
                 {"2/1", 1},   {"4/1", 2},  {"8/1", 3},  {"16/1", 4}, {"3/1", 0},
                 {"", 0},      {"16/10", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(QDDisplay::SpeedStep(c.text, sizeof(c.text)), c.step) << c.text;
    const char unterminated[8] = {'1', '6', '/', '1', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(QDDisplay::SpeedStep(unterminated, sizeof(unterminated)), 0);
}

TEST(ExportRecording, SizeProbeAndFallbacks)
{
    std::unique_ptr<Clip> clip = loadClip("clip_480p.h264", kCodecH264, 640, 480);
    ASSERT_EQ(clip->size(), 100u);
    std::string path = testing_support::workDir() + "/disp_probe.mov";
    __tagQdExportRecordParam record{};
    std::strcpy(record.path, path.c_str());

    // The first frame decodes to 640 by 480 while the header says 1280 by 720.
    // The probe's budget is 100 ms, which a decoder under the race detector
    // cannot meet: there the header size is the answer.
#if !defined(__SANITIZE_THREAD__)
    {
        CodecContext codec = streamContext(header(96, 1280, 720, 25));
        QdRecordObject recording;
        ASSERT_GE(recording.OpenRecord(codec.get(), &record, clip->frame(0)), 0);
        EXPECT_EQ(recording.StreamInfo().width, 640);
        EXPECT_EQ(recording.StreamInfo().height, 480);
        EXPECT_EQ(recording.OpenRecord(codec.get(), &record, clip->frame(0)), -1);   // already open
        for (size_t i = 0; i < 25; ++i)
            ASSERT_EQ(recording.InputRecordData(clip->frame(i)), 0);
        EXPECT_EQ(recording.CloseRecord(), 0);
        EXPECT_EQ(recording.CloseRecord(), -1);
    }
#endif
    // Nothing decodes and the header says nothing: the fixed defaults. The
    // probe asks at most six times, waiting 20 ms in between.
    {
        CodecContext codec = streamContext(header(96, 0, 0, 0));
        QdRecordObject recording;
        auto start = std::chrono::steady_clock::now();
        ::testing::internal::CaptureStdout();
        ASSERT_GE(recording.OpenRecord(codec.get(), &record, clip->frame(1)), 0);
        ::testing::internal::GetCapturedStdout();
        auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_GE(elapsed, std::chrono::milliseconds(100));
        const _AV_STREAM_INFO& info = recording.StreamInfo();
        EXPECT_EQ(info.width, 1280);
        EXPECT_EQ(info.height, 720);
        EXPECT_EQ(info.frameRate, 25);
        EXPECT_EQ(info.audioCodec, 2);
        EXPECT_EQ(info.value12, 0);
        EXPECT_EQ(recording.InputRecordData(nullptr), -1);
    }
    // No first frame: refused before anything is opened.
    {
        CodecContext codec = streamContext(header(96, 640, 480, 25));
        QdRecordObject recording;
        EXPECT_EQ(recording.OpenRecord(codec.get(), &record, nullptr), -1);
        EXPECT_EQ(recording.InputRecordData(clip->frame(0)), -1);
    }
}
