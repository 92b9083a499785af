// The day of recordings: what a record search lists, and how a file plays
// and downloads as the protocol client asks.
#include "CatalogueWorld.h"

#include <CLoginAccess.h>

using devicesim_test::CatalogueWorld;
using namespace netaccess_zul;

namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so a change of the system time during a test does not bend the
// measurement.
long long msSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

}  // namespace

TEST_F(CatalogueWorld, TheDayListsNormalFilesWithGapsAndAFewAlarmFiles)
{
    // The client reports file times shifted by the host's time zone, while dayStart is not
    // shifted. The offset is taken off each time before the two are compared.
    const uint32_t hostOffset = static_cast<uint32_t>(CLoginAccess::GetTimeZone());
    for (int channel = 0; channel < 2; ++channel) {
        std::vector<QD_PLAYBACK_FILE_INFO> files = Search(channel);
        ASSERT_EQ(files.size(), 27u) << "24 normal files and 3 alarm files";
        int alarms = 0;
        for (size_t i = 0; i < files.size(); ++i) {
            const QD_PLAYBACK_FILE_INFO& file = files[i];
            EXPECT_EQ(file.channel, channel);
            uint32_t start = static_cast<uint32_t>(file.startTime) - hostOffset;
            uint32_t stop = static_cast<uint32_t>(file.stopTime) - hostOffset;
            EXPECT_GE(start, dayStart);
            EXPECT_LE(stop, dayStart + 86400);
            if (i > 0) {
                // Strictly greater: a file that starts in the very second the previous one stops
                // would fail. This also proves the list is in order of time.
                EXPECT_GT(start, static_cast<uint32_t>(files[i - 1].stopTime) - hostOffset) << "a gap before file " << i;
            }
            alarms += file.recordType == 1 ? 1 : 0;
            EXPECT_NE(std::string(file.fileName).find(file.recordType == 1 ? "alarm" : "normal"), std::string::npos);
        }
        EXPECT_EQ(alarms, 3);
        EXPECT_EQ(static_cast<uint32_t>(files[0].startTime) - hostOffset, dayStart);
        EXPECT_EQ(files[0].stopTime - files[0].startTime, 3000u);
        EXPECT_EQ(files[1].stopTime - files[1].startTime, 1800u);
    }
    QD_PLAYBACK_GREP_INFO outside{};
    // The window begins with the first second after the day, so even the last file of the day must
    // stay out of it.
    outside.startTime = dayStart + 86400;
    outside.stopTime = dayStart + 2 * 86400;
    // Starts at -1 so that the 0 expected below can only come from the call itself. No buffer is
    // passed, as only the count matters.
    int count = -1;
    ASSERT_EQ(command.SearchRecordFile(0, &outside, nullptr, 0, &count), 0);
    EXPECT_EQ(count, 0) << "nothing the next day";
}

TEST_F(CatalogueWorld, PauseSpeedSeekAndFrameStepsShowInTheMediaTimeStamps)
{
    // The file must be longer than the 600 s the test later seeks to.
    auto stream = Play(FileOfLength(3000));
    // At 40 ms a picture, 600 ms hold about 15; asking for 10 leaves room for a slow start.
    SleepMs(600);
    std::vector<uint32_t> stamps = PictureStamps();
    ASSERT_GE(stamps.size(), 10u);
    EXPECT_EQ(stamps[0], 0u) << "counted from the file's start";
    EXPECT_EQ(stamps[1], 40u);
    EXPECT_GT(SoundFrames(), 10u) << "sound at normal speed";

    // Pause: no pictures; resume: on from where it stood.
    ASSERT_EQ(stream->PlayBackPause(1), 0);
    // Pictures already on their way may still arrive after the pause, so the last stamp and the
    // count are read only after this wait.
    SleepMs(150);
    uint32_t held = PictureStamps().back();
    size_t count = PictureStamps().size();
    SleepMs(400);
    EXPECT_EQ(PictureStamps().size(), count) << "nothing while paused";

    // Frame steps while paused: one picture each, forward then back.
    ASSERT_EQ(stream->PlayBackByFrame(), 0);
    SleepMs(150);
    ASSERT_EQ(stream->PlayBackByFrameForward(1), 0);
    SleepMs(150);
    ASSERT_EQ(stream->PlayBackByFrameReverse(1), 0);
    SleepMs(150);
    stamps = PictureStamps();
    ASSERT_EQ(stamps.size(), count + 3);
    // With held at 600 the three steps show 640, 680 and 640: the step back returns to the picture
    // before the last one, not to the held one.
    EXPECT_EQ(stamps[count], held + 40);
    EXPECT_EQ(stamps[count + 1], held + 80);
    EXPECT_EQ(stamps[count + 2], held + 40);

    ASSERT_EQ(stream->PlayBackPause(0), 0);
    SleepMs(300);
    stamps = PictureStamps();
    ASSERT_GT(stamps.size(), count + 4);
    // The last step left the file at held + 40, so the next picture is one further on.
    EXPECT_EQ(stamps[count + 3], held + 80) << "resumed after the last step";

    // Speed step 1 (2x): media time runs twice as fast as the clock.
    ASSERT_EQ(stream->PlayBackSpeed(1), 0);
    SleepMs(100);
    uint32_t from = PictureStamps().back();
    auto start = Clock::now();
    SleepMs(1000);
    // Divides by the time really passed, not by the nominal 1000 ms, so a sleep that runs long
    // does not spoil the rate.
    double rate = (PictureStamps().back() - from) / static_cast<double>(msSince(start));
    EXPECT_NEAR(rate, 2.0, 0.25);

    // Seek to 600 s: the pictures go on from there.
    ASSERT_EQ(stream->PlayBackSpeed(0), 0);
    // The seek takes seconds and the stamps are in milliseconds, hence 600000 below. The upper
    // bound leaves a second for the 300 ms played since, which holds only at normal speed.
    ASSERT_EQ(stream->PlayBackSeek(600), 0);
    SleepMs(300);
    stamps = PictureStamps();
    EXPECT_GE(stamps.back(), 600000u);
    EXPECT_LT(stamps.back(), 601000u);

    // Fast reverse: media time runs back.
    ASSERT_EQ(stream->PlayBackFastReverseSpeed(0), 0);
    SleepMs(200);
    uint32_t before = PictureStamps().back();
    SleepMs(500);
    EXPECT_LT(PictureStamps().back(), before);
    stream->SetStop(true);
    stream->CloseRealPlay();
}

TEST_F(CatalogueWorld, ADownloadRunsFasterThanRealTimeAndCloses)
{
    auto start = Clock::now();
    auto stream = Play(FileOfLength(60), true);
    ASSERT_TRUE(streamSink.WaitEvent(kEventDownloadEnded, 60000)) << "closed by the device";
    long long took = msSince(start);
    EXPECT_LT(took, 20000) << "a minute of recording";
    std::vector<uint32_t> stamps = PictureStamps();
    // 60 s at 25 pictures a second make 1500, and the last one starts at 1499 x 40 = 59960 ms.
    ASSERT_EQ(stamps.size(), 1500u) << "the file's whole length at 25 fps";
    EXPECT_EQ(stamps.front(), 0u);
    EXPECT_EQ(stamps.back(), 59960u);
    EXPECT_EQ(SoundFrames(), 1500u);
    stream->CloseRealPlay();
}

TEST_F(CatalogueWorld, ADownloadAtASetSpeedRunsThatManyTimesItsRecordedRateToItsEnd)
{
    // At 20x the device sends picture n (from 0) no sooner than n x 2 ms
    // after the request: the minute takes at least 3 s, where at its
    // recorded rate it would take the minute. A new speed leaves a running
    // download as it was.
    constexpr long long kPeriodUs = 40000 / 20;
    // Looked up before the clock starts, so the time of the search is not counted as time of the
    // download.
    const QD_PLAYBACK_FILE_INFO file = FileOfLength(60);
    ASSERT_EQ(program.Command("download-speed 20"), "ok");
    const auto start = Clock::now();
    auto stream = Play(file, true);
    bool changed = false;
    unsigned long long sent = 0;
    // The limit lies below the 60 s a download at the recorded rate would need, so such a download
    // is still running here and fails the check after the loop.
    while (streamSink.CountEvents(kEventDownloadEnded) == 0 && msSince(start) < 45000) {
        sent = std::stoull(program.Command("frames-sent"));
        const long long elapsedUs =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
        // The clock starts before the request and is read after the count, so delays can only
        // loosen this bound. After 100 ms it allows 1 + 100000 / 2000 = 51 pictures, the 1 being
        // picture 0.
        ASSERT_LE(sent, 1 + static_cast<unsigned long long>(elapsedUs / kPeriodUs)) << "after " << elapsedUs << " us";
        // At 300 pictures four fifths of the file are still to come, so a download that took up
        // the new speed would break the bound above in later rounds.
        if (!changed && sent >= 300) {
            ASSERT_EQ(program.Command("download-speed 0"), "ok");
            changed = true;
        }
        SleepMs(20);
    }
    // A wait of 0 only asks whether the event has come, which tells a finished download from a
    // loop that ran out of time.
    ASSERT_TRUE(streamSink.WaitEvent(kEventDownloadEnded, 0)) << sent << " pictures sent";
    EXPECT_TRUE(changed);
    std::vector<uint32_t> stamps = PictureStamps();
    ASSERT_EQ(stamps.size(), 1500u) << "the whole file";
    EXPECT_EQ(stamps.back(), 59960u);
    EXPECT_EQ(std::stoull(program.Command("frames-sent")), 1500u);
    stream->CloseRealPlay();
}
