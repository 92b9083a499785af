// A stream display's sound on the real player, heard on a private
// PulseAudio null sink: audio frames go on while the display holds
// pictures back for a key frame, and the sound stays open when a video
// codec change reopens the player.
#include "Contexts.h"
#include "QdStreamDisplay.h"

#include <CodedTone.h>
#include <ListeningSink.h>
#include <PulseServer.h>
#include <SinkRecorder.h>
#include <SoundMeasure.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace display_test;
using namespace wardex_testing;

namespace {

class DisplaySound : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!PulseServer::installed())
            GTEST_SKIP() << "PulseAudio is not installed";
        ASSERT_TRUE(m_sink.start());
    }
    void TearDown() override { EXPECT_TRUE(m_sink.stop()); }

    // Feeds a second of the tone at its pace, A-law as the stream states;
    // the level of that tone in what the sink played meanwhile.
    double feedAndHear(QdStreamDisplay& display, double frequency)
    {
        size_t from = m_sink.heardSoFar();
        auto due = std::chrono::steady_clock::now();
        for (const CodedFrame& coded : encodeTone(AV_CODEC_ID_PCM_ALAW, 8000, frequency, 1000)) {
            __tagQdDataParam frame{};
            frame.header.kindAndFrameType = 1;
            frame.header.sampleRate = 8000;
            frame.data = const_cast<uint8_t*>(coded.bytes.data());
            frame.length = static_cast<int32_t>(coded.bytes.size());
            display.InputData(&frame);
            due += std::chrono::milliseconds(coded.ms);
            std::this_thread::sleep_until(due);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::vector<int16_t> heard = m_sink.heardSince(from);
        return SoundMeasure::toneLevelDbfs(SoundMeasure::loudestSpan(heard, SinkRecorder::kRate, 500),
                                           SinkRecorder::kRate, frequency);
    }

    ListeningSink m_sink;
};

} // namespace

TEST_F(DisplaySound, SoundGoesOnWhilePicturesWaitAndAcrossACodecChange)
{
    __tagQdStreamHeader header{};
    header.videoCodec = 96;
    header.frameRate = 25;
    CodecContext codec = streamContext(header);
    auto display = std::make_unique<QdStreamDisplay>();
    ASSERT_GE(display->OpenCodec(codec.get()), 0);
    ASSERT_GE(display->OpenSound(), 0);

    // A seek: pictures wait for a key frame, a P slice is held back.
    __tagQdPlayBackCtrl seek{};
    seek.code = qd::playback_ctrl::Seek;
    display->PlayerCtrl(&seek);
    uint8_t slice[] = {0, 0, 0, 1, 0x41, 0x9A, 0x20};
    __tagQdDataParam picture{};
    picture.header.videoCodec = 96;
    picture.data = slice;
    picture.length = sizeof(slice);
    EXPECT_EQ(-1, display->InputData(&picture));
    ASSERT_TRUE(display->WaitingForKeyFrame());
    EXPECT_GT(feedAndHear(*display, 600.0), -25.0) << "while waiting for a key frame";

    // H.265 from here on: the player is reopened.
    uint8_t parameters[] = {0, 0, 0, 1, 0x40, 0x01, 0x0C, 0x01};
    picture.header.videoCodec = 150;
    picture.data = parameters;
    picture.length = sizeof(parameters);
    display->InputData(&picture);
    ASSERT_EQ(150, display->StreamInfo().videoCodec);
    EXPECT_GT(feedAndHear(*display, 1000.0), -25.0) << "after the codec change";

    display->CloseSound();
    EXPECT_LT(feedAndHear(*display, 800.0), -60.0) << "closed";
    ::testing::internal::CaptureStdout();
    display->CloseCodec();
    display.reset();
    ::testing::internal::GetCapturedStdout();
}
