// A real clip fed through the display entries in the client SDK's order:
// sizes, decode callbacks, key-frame waits, codec changes, snapshots, local
// and export recordings, and the file display on what was recorded.
#include "ClipFrames.h"
#include "Contexts.h"
#include "DisplayPlugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

using namespace display_test;

namespace {

DisplayPlugin& plugin()
{
    return DisplayPlugin::instance();
}

// Polls until done() or about the given seconds have passed; generous, for
// decoding on a loaded machine.
template <typename Fn>
bool waitFor(Fn done, int seconds = 60)
{
    for (int i = 0; i < seconds * 100; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

struct Positions {
    std::mutex mutex;
    std::vector<uint32_t> times;

    static int record(__tagQdPositionParam* position, void* user)
    {
        auto* self = static_cast<Positions*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->times.push_back(position->time);
        return 0;
    }
    size_t count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return times.size();
    }
};

// Positions as they are shown, the player's worker held in the callback
// of the first picture until released: what comes meanwhile waits in the
// player's queue.
struct Held {
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    std::vector<uint32_t> seconds;
    static int record(__tagQdPositionParam* position, void* user)
    {
        auto* self = static_cast<Held*>(user);
        std::unique_lock<std::mutex> lock(self->mutex);
        self->seconds.push_back(position->time);
        self->changed.wait(lock, [self] { return self->released; });
        return 0;
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }
    size_t inSecond(uint32_t second)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return static_cast<size_t>(std::count(seconds.begin(), seconds.end(), second));
    }
    size_t count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return seconds.size();
    }
};

struct Messages {
    std::mutex mutex;
    std::vector<int> types;
    std::vector<std::string> paths;

    static int record(__enumQdMessageType type, __tagQdExportRecordParam* param, void* user)
    {
        auto* self = static_cast<Messages*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->types.push_back(type);
        self->paths.push_back(param != nullptr ? param->path : "");
        return 0;
    }
    size_t count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return types.size();
    }
};

// One stream display opened, with its play window, as the client SDK does.
// Callback targets are declared before it: the player calls them until the
// display is closed.
class OpenStream {
public:
    // A playback when start (seconds since 1970) is given.
    explicit OpenStream(const __tagQdStreamHeader& header, uint32_t start = 0)
        : codec(streamContext(header)), window(windowContext(0))
    {
        std::memcpy(codec->body + qd::codec_body::PlaybackStart, &start, sizeof(start));
        ::testing::internal::CaptureStdout();
        opened = plugin().QdOpenCodecObject(codec.get()) == 1 && plugin().QdCreatePlayWindow(window.get()) == 1 &&
                 plugin().QdStartPlay(codec.get(), window.get()) >= 0;
        ::testing::internal::GetCapturedStdout();
    }
    ~OpenStream()
    {
        ::testing::internal::CaptureStdout();
        plugin().QdStopPlay(codec.get(), window.get());
        plugin().QdCloseCodecObject(codec.get());
        ::testing::internal::GetCapturedStdout();
    }
    std::pair<int, int> size()
    {
        int width = 0;
        int height = 0;
        plugin().QdGetVideoSize(codec.get(), &width, &height);
        return {width, height};
    }

    CodecContext codec;
    WindowContext window;
    bool opened = false;
};

// The end of a stream as an access plug-in delivers it: no data.
__tagQdDataParam endMark{};

class StreamDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(plugin().loaded());
        clip = loadClip("clip_480p.h264", kCodecH264, 640, 480);
        ASSERT_EQ(clip->size(), 100u) << "clip_480p.h264 missing or cut wrongly";
    }
    std::string scratch(const std::string& name) { return testing_support::workDir() + "/disp_" + name; }

    std::unique_ptr<Clip> clip;
};

} // namespace

TEST_F(StreamDisplay, ClipGivesSizeAndOneDecodeCallbackPerFrame)
{
    Positions positions;
    OpenStream stream(clip->header);
    ASSERT_TRUE(stream.opened);
    ASSERT_EQ(plugin().QdSetPlayerPositionCallback(stream.codec.get(), &Positions::record, &positions), 0);
    for (size_t i = 0; i < clip->size(); ++i)
        ASSERT_EQ(plugin().QdInputData(stream.codec.get(), clip->frame(i)), 0) << i;
    EXPECT_TRUE(waitFor([&] { return stream.size() == std::make_pair(640, 480); }));
    // The decoder holds back the frames its reordering needs (two B-frames)
    // until the end of the stream gives them out.
    EXPECT_TRUE(waitFor([&] { return positions.count() >= clip->size() - 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(positions.count(), clip->size() - 2);
    EXPECT_EQ(plugin().QdInputData(stream.codec.get(), &endMark), 0);
    EXPECT_TRUE(waitFor([&] { return positions.count() == clip->size(); }));
    std::lock_guard<std::mutex> lock(positions.mutex);
    EXPECT_EQ(positions.times.front(), 0u);
    EXPECT_EQ(positions.times.back(), 3u);   // elapsed media seconds of a 4 s clip
    EXPECT_TRUE(std::is_sorted(positions.times.begin(), positions.times.end()));
}

TEST_F(StreamDisplay, FramesBeforeTheFirstKeyFrameAreRefused)
{
    Positions positions;
    OpenStream stream(clip->header);
    ASSERT_TRUE(stream.opened);
    ASSERT_EQ(plugin().QdSetPlayerPositionCallback(stream.codec.get(), &Positions::record, &positions), 0);
    // The player waits for its resume point itself and drops what comes
    // before it; the display has no reason to wait too.
    for (size_t i = 1; i < 25; ++i)
        EXPECT_EQ(plugin().QdInputData(stream.codec.get(), clip->frame(i)), -1) << i;
    EXPECT_EQ(clip->frames[25][4] & 0x1F, 7);
    for (size_t i = 25; i < 50; ++i)
        EXPECT_EQ(plugin().QdInputData(stream.codec.get(), clip->frame(i)), 0) << i;
    EXPECT_TRUE(waitFor([&] { return positions.count() >= 23; }));
    EXPECT_TRUE(waitFor([&] { return stream.size() == std::make_pair(640, 480); }));

    // A seek starts a new wait for a key frame.
    __tagQdPlayBackCtrl seek{};
    seek.code = 5;
    EXPECT_EQ(plugin().QdPlayerCtrl(stream.codec.get(), &seek), 0);
    EXPECT_EQ(plugin().QdInputData(stream.codec.get(), clip->frame(60)), -1);
    EXPECT_EQ(plugin().QdInputData(stream.codec.get(), clip->frame(75)), 0);
}

// Some senders put SPS, PPS and IDR in frames of their own: the SPS frame
// ends both key-frame waits, and pictures follow.
TEST_F(StreamDisplay, ParameterSetsInSeparateFramesStartTheStream)
{
    std::vector<std::vector<uint8_t>> frames;
    const std::vector<uint8_t>& first = clip->frames[0];
    for (const Nal& nal : nalUnits(first)) {
        std::vector<uint8_t> frame = {0, 0, 0, 1};
        frame.insert(frame.end(), first.begin() + static_cast<long>(nal.begin),
                     first.begin() + static_cast<long>(nal.end));
        frames.push_back(std::move(frame));
    }
    ASSERT_GE(frames.size(), 3u);
    ASSERT_EQ(frames[0][4] & 0x1F, 7);
    ASSERT_EQ(frames[1][4] & 0x1F, 8);
    for (size_t i = 1; i < 25; ++i)
        frames.push_back(clip->frames[i]);

    Positions positions;
    Messages messages;
    OpenStream stream(clip->header);
    ASSERT_TRUE(stream.opened);
    ASSERT_EQ(plugin().QdSetPlayerPositionCallback(stream.codec.get(), &Positions::record, &positions), 0);
    ASSERT_EQ(plugin().QdSetPlayerMessageCallback(stream.codec.get(), &Messages::record, &messages), 0);
    for (size_t i = 0; i < frames.size(); ++i) {
        __tagQdDataParam param = *clip->frame(0);
        param.data = frames[i].data();
        param.length = static_cast<int32_t>(frames[i].size());
        ASSERT_EQ(plugin().QdInputData(stream.codec.get(), &param), 0) << i;
    }
    EXPECT_EQ(plugin().QdInputData(stream.codec.get(), &endMark), 0);
    EXPECT_TRUE(waitFor([&] { return positions.count() == 25; }));
    EXPECT_TRUE(waitFor([&] { return stream.size() == std::make_pair(640, 480); }));
    // A frame holding only a parameter set is no decoding error.
    EXPECT_EQ(messages.count(), 0u);
}

TEST_F(StreamDisplay, CodecChangeReopensThePlayerInPlace)
{
    std::unique_ptr<Clip> big = loadClip("clip_1080p.h264", kCodecH264, 1920, 1080);
    std::unique_ptr<Clip> hevc = loadClip("clip_480p.h265", kCodecH265, 640, 480);
    ASSERT_EQ(big->size(), 100u);
    ASSERT_EQ(hevc->size(), 100u);
    Positions positions;
    OpenStream stream(big->header);
    ASSERT_TRUE(stream.opened);
    ASSERT_EQ(plugin().QdSetPlayerPositionCallback(stream.codec.get(), &Positions::record, &positions), 0);
    for (size_t i = 0; i < 30; ++i)
        ASSERT_EQ(plugin().QdInputData(stream.codec.get(), big->frame(i)), 0);
    EXPECT_TRUE(waitFor([&] { return stream.size() == std::make_pair(1920, 1080); }));

    // The old player shows everything it was given, the pictures its
    // decoder held back included, before the new one starts.
    ASSERT_EQ(plugin().QdInputData(stream.codec.get(), hevc->frame(0)), 0);
    EXPECT_EQ(positions.count(), 30u);
    for (size_t i = 1; i < 30; ++i)
        ASSERT_EQ(plugin().QdInputData(stream.codec.get(), hevc->frame(i)), 0) << i;
    EXPECT_TRUE(waitFor([&] { return stream.size() == std::make_pair(640, 480); }));
    // The position callback was registered again on the new player.
    EXPECT_TRUE(waitFor([&] { return positions.count() >= 30u + 25u; }));
}

// A playback carries its start time in the codec context: positions are
// that start plus the media time, paced at the speed set, and go on across
// a codec change.
TEST_F(StreamDisplay, PlaybackPositionIsStartPlusMediaTimeAcrossACodecChange)
{
    std::unique_ptr<Clip> hevc = loadClip("clip_480p.h265", kCodecH265, 640, 480);
    ASSERT_EQ(hevc->size(), 100u);
    const uint32_t start = 1700000000;
    Positions positions;
    OpenStream stream(clip->header, start);
    ASSERT_TRUE(stream.opened);
    ASSERT_EQ(plugin().QdSetPlayerPositionCallback(stream.codec.get(), &Positions::record, &positions), 0);
    __tagQdPlayBackCtrl speed{};
    speed.code = 3;
    std::strcpy(speed.speed, "16/1");
    ASSERT_EQ(plugin().QdPlayerCtrl(stream.codec.get(), &speed), 0);
    for (size_t i = 0; i < 50; ++i)
        ASSERT_EQ(plugin().QdInputData(stream.codec.get(), clip->frame(i)), 0) << i;
    // The recorder's stream goes on in the other codec, its stamps too.
    for (size_t i = 0; i < 50; ++i) {
        __tagQdDataParam frame = *hevc->frame(i);
        frame.header.timeStamp = static_cast<uint32_t>(2000 + i * 40);
        ASSERT_EQ(plugin().QdInputData(stream.codec.get(), &frame), 0) << i;
    }
    EXPECT_EQ(plugin().QdInputData(stream.codec.get(), &endMark), 0);
    EXPECT_TRUE(waitFor([&] { return positions.count() == 100; }));
    std::lock_guard<std::mutex> lock(positions.mutex);
    ASSERT_FALSE(positions.times.empty());
    EXPECT_EQ(positions.times.front(), start);
    EXPECT_EQ(positions.times.back(), start + 3);
    EXPECT_TRUE(std::is_sorted(positions.times.begin(), positions.times.end()));
}

// A playback of 500 frames fed as fast as the caller can: the queue holds
// the caller back instead of giving frames up, and the pictures are shown at
// the pace of their stamps (16 times here), not as fast as they came.
TEST_F(StreamDisplay, APlaybackFedAtFullSpeedIsHeldBackNotDropped)
{
    const uint32_t start = 1700000000;
    Positions positions;
    OpenStream stream(clip->header, start);
    ASSERT_TRUE(stream.opened);
    ASSERT_EQ(plugin().QdSetPlayerPositionCallback(stream.codec.get(), &Positions::record, &positions), 0);
    __tagQdPlayBackCtrl speed{};
    speed.code = 3;
    std::strcpy(speed.speed, "16/1");
    ASSERT_EQ(plugin().QdPlayerCtrl(stream.codec.get(), &speed), 0);
    auto begin = std::chrono::steady_clock::now();
    for (size_t i = 0; i < 500; ++i) {
        __tagQdDataParam frame = *clip->frame(i % clip->size());
        frame.header.timeStamp = static_cast<uint32_t>(i * 40);
        ASSERT_EQ(plugin().QdInputData(stream.codec.get(), &frame), 0) << "frame " << i;
    }
    EXPECT_EQ(plugin().QdInputData(stream.codec.get(), &endMark), 0);
    EXPECT_TRUE(waitFor([&] { return positions.count() == 500; }, 120)) << positions.count();
    // 499 frame intervals of 40 ms at 16 times.
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(499 * 40 / 16 * 9 / 10));
    std::lock_guard<std::mutex> lock(positions.mutex);
    EXPECT_EQ(positions.times.back(), start + 19);
}

// A live stream whose pictures cannot be shown as fast as they come (here
// the worker is held in the callback of its first picture) shows the newest
// rather than fall behind: what waited longer than the lag goes when a key
// frame comes, a full queue goes whole, and up to a key frame pictures that
// waited longer than the lag are decoded but not drawn while a newer one
// waits; a burst that is only bunched up is shown whole. The stamps put each group of 25 frames (a key frame first) in
// a second of its own counted from the first picture, so each position
// names its group.
TEST_F(StreamDisplay, ALiveStreamThatFallsBehindShowsTheNewestPictures)
{
    struct Case {
        const char* what;
        size_t frames;                // fed while the worker is held
        bool heldAfterFirstGroup;     // the rest waits for the first picture
        std::chrono::milliseconds pause; // then this long before the rest
        size_t shownAtLeast;          // pictures shown in all
        size_t shownAtMost;
        uint32_t stampStep = 40;      // 1000: each position names its frame; frames 13 on wait for the pause
    } cases[] = {
        {"a burst within the lag", 50, false, std::chrono::milliseconds(0), 50, 50},
        // Frames 13 to 24 come 400 ms after 1 to 12: of these only those
        // drawn when none was for a fifth of a second (one, a few more on a
        // slow machine); of the later ones all.
        {"no key frame after the lag", 25, false, std::chrono::milliseconds(400), 13, 20, 1000},
        // Well past the player's lag of a quarter second: the first picture
        // and the second group (the decoder may still give out up to three
        // pictures of the first).
        {"a key frame after the lag", 50, true, std::chrono::milliseconds(400), 26, 26 + 3},
        // Whether or not the lag passed while the first picture was waited
        // for, the queue fills and goes whole before the last group, which
        // is shown whole.
        {"a full queue", 325, true, std::chrono::milliseconds(0), 26, 26 + 3 + 50},
    };
    for (const Case& c : cases) {
        Held held;
        OpenStream stream(clip->header);
        ASSERT_TRUE(stream.opened);
        ASSERT_EQ(plugin().QdSetPlayerPositionCallback(stream.codec.get(), &Held::record, &held), 0);
        for (size_t i = 0; i < c.frames; ++i) {
            if ((i == 25 && c.heldAfterFirstGroup) || (i == 13 && c.stampStep == 1000)) {
                ASSERT_TRUE(waitFor([&] { return held.count() == 1; })) << c.what;
                std::this_thread::sleep_for(c.pause);
            }
            __tagQdDataParam frame = *clip->frame(i % clip->size());
            frame.header.timeStamp = static_cast<uint32_t>(i) * c.stampStep;
            // Given up (-8) or waiting for the next key frame (-1) after a
            // drop; never held back.
            const int result = plugin().QdInputData(stream.codec.get(), &frame);
            ASSERT_TRUE(result == 0 || result == -8 || result == -1) << c.what << " frame " << i;
        }
        EXPECT_EQ(plugin().QdInputData(stream.codec.get(), &endMark), 0);
        held.release();
        if (c.stampStep == 1000) {
            // The newest picture is drawn.
            const auto last = static_cast<uint32_t>(c.frames - 1);
            EXPECT_TRUE(waitFor([&] { return held.inSecond(last) == 1; })) << c.what << ": " << held.count();
        } else {
            // The last group is the last the decoder gives out.
            const uint32_t lastSecond = static_cast<uint32_t>((c.frames - 1) * 40 / 1000);
            EXPECT_TRUE(waitFor([&] { return held.inSecond(lastSecond) == 25; })) << c.what << ": " << held.count();
        }
        EXPECT_GE(held.count(), c.shownAtLeast) << c.what;
        EXPECT_LE(held.count(), c.shownAtMost) << c.what;
    }
}

// What a live stream drops from the picture while it is behind still goes
// into its local recording.
TEST_F(StreamDisplay, ALiveRecordingKeepsTheFramesDroppedFromThePicture)
{
    Held held;
    OpenStream stream(clip->header);
    ASSERT_TRUE(stream.opened);
    ASSERT_EQ(plugin().QdSetPlayerPositionCallback(stream.codec.get(), &Held::record, &held), 0);
    __tagQdExportRecordParam record{};
    std::string path = scratch("behind.mov");
    std::remove(path.c_str());
    std::strcpy(record.path, path.c_str());
    record.fileType = 3;
    ASSERT_EQ(plugin().QdStartRecord(stream.codec.get(), &record), 0);
    for (size_t i = 0; i < 50; ++i) {
        if (i == 25) {
            ASSERT_TRUE(waitFor([&] { return held.count() == 1; }));
            // Past the lag: the key frame that comes now drops what waits.
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        }
        __tagQdDataParam frame = *clip->frame(i);
        frame.header.timeStamp = static_cast<uint32_t>(i * 40);
        ASSERT_EQ(plugin().QdInputData(stream.codec.get(), &frame), 0) << i;
    }
    EXPECT_EQ(plugin().QdInputData(stream.codec.get(), &endMark), 0);
    held.release();
    EXPECT_TRUE(waitFor([&] { return held.inSecond(1) == 25; })) << held.count();
    EXPECT_LE(held.count(), 26u + 3u);
    EXPECT_EQ(plugin().QdStopRecord(stream.codec.get()), 0);
    EXPECT_EQ(probe(path, "nb_read_frames"), "50");
}

TEST_F(StreamDisplay, SnapshotWritesAJpegOfThePictureSize)
{
    OpenStream stream(clip->header);
    ASSERT_TRUE(stream.opened);
    for (size_t i = 0; i < 10; ++i)
        ASSERT_EQ(plugin().QdInputData(stream.codec.get(), clip->frame(i)), 0);
    std::string path = scratch("snapshot.jpg");
    std::remove(path.c_str());
    ASSERT_TRUE(waitFor([&] { return plugin().QdSnapshot(stream.codec.get(), path.c_str(), QD_PICTURE_TYPE_DEFAULT) == 0; }));
    EXPECT_EQ(probe(path, "codec_name"), "mjpeg");
    EXPECT_EQ(probe(path, "width"), "640");
    EXPECT_EQ(probe(path, "height"), "480");
}

TEST_F(StreamDisplay, LocalRecordingEndsAtItsPartLengthWithMessage28)
{
    Messages messages;
    OpenStream stream(clip->header);
    ASSERT_TRUE(stream.opened);
    ASSERT_EQ(plugin().QdSetPlayerMessageCallback(stream.codec.get(), &Messages::record, &messages), 0);
    __tagQdExportRecordParam record{};
    std::string path = scratch("local.mov");
    std::remove(path.c_str());
    std::strcpy(record.path, path.c_str());
    record.fileType = 3;
    record.recordValue = 1;   // one-second parts
    ASSERT_EQ(plugin().QdStartRecord(stream.codec.get(), &record), 0);
    for (size_t i = 0; i < 50; ++i)
        ASSERT_EQ(plugin().QdInputData(stream.codec.get(), clip->frame(i)), 0);
    ASSERT_TRUE(waitFor([&] { return messages.count() >= 1; }));
    {
        std::lock_guard<std::mutex> lock(messages.mutex);
        EXPECT_EQ(messages.types.front(), QD_MESSAGE_RECORD_PART_LENGTH);
        EXPECT_EQ(messages.paths.front(), path);
    }
    EXPECT_EQ(plugin().QdStopRecord(stream.codec.get()), 0);
    EXPECT_EQ(probe(path, "codec_name"), "h264");
    EXPECT_EQ(probe(path, "nb_read_frames"), "25");

    std::strcpy(record.path, "/nonexistent-dir/local.mov");
    EXPECT_LT(plugin().QdStartRecord(stream.codec.get(), &record), 0);
}

TEST_F(StreamDisplay, ExportRecordingWritesEveryFrameAndPlaysBack)
{
    __tagQdStreamHeader header = clip->header;
    header.width = 0;    // the size comes from the probe
    header.height = 0;
    CodecContext codec = streamContext(header);
    std::string path = scratch("export.mov");
    std::remove(path.c_str());
    __tagQdExportRecordParam record{};
    std::strcpy(record.path, path.c_str());
    record.fileType = 3;
    codec->header.object = clip->frame(0);
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(plugin().QdCreateRecordObject(codec.get(), &record), 1);
    ::testing::internal::GetCapturedStdout();
    ASSERT_NE(codec->header.object, nullptr);
    EXPECT_NE(codec->header.object, static_cast<void*>(clip->frame(0)));
    EXPECT_EQ(plugin().QdInputData(codec.get(), clip->frame(0)), -1);
    for (size_t i = 0; i < clip->size(); ++i)
        ASSERT_EQ(plugin().QdInputRecordData(codec.get(), clip->frame(i)), 0) << i;
    EXPECT_EQ(plugin().QdCloseRecordObject(codec.get()), 0);
    EXPECT_EQ(codec->header.object, nullptr);
    EXPECT_EQ(plugin().QdCloseRecordObject(codec.get()), -1);

    EXPECT_EQ(probe(path, "codec_name"), "h264");
    EXPECT_EQ(probe(path, "width"), "640");
    EXPECT_EQ(probe(path, "height"), "480");
    EXPECT_EQ(probe(path, "nb_read_frames"), "100");

    // The recording plays in a file display and gives pictures from a file.
    CodecContext file = fileContext(path.c_str());
    WindowContext window = windowContext(0);
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(plugin().QdOpenCodecObject(file.get()), 1);
    EXPECT_EQ(plugin().QdStartPlay(file.get(), nullptr), -1);
    EXPECT_EQ(plugin().QdStartPlay(file.get(), window.get()), 0);
    ::testing::internal::GetCapturedStdout();
    __tagQdPlayBackCtrl speed{};
    speed.code = 3;
    std::strcpy(speed.speed, "16/1");
    EXPECT_EQ(plugin().QdPlayerCtrl(file.get(), &speed), 0);
    EXPECT_EQ(plugin().QdInputData(file.get(), clip->frame(0)), -1);
    EXPECT_TRUE(waitFor([&] {
        int width = 0;
        int height = 0;
        plugin().QdGetVideoSize(file.get(), &width, &height);
        return width == 640 && height == 480;
    }));
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(plugin().QdStopPlay(file.get(), window.get()), 0);
    EXPECT_EQ(plugin().QdCloseCodecObject(file.get()), 1);

    __tagQdSliceInfo slice{};
    std::strcpy(slice.recordedFile, path.c_str());
    std::string picture = scratch("slice.jpg");
    std::remove(picture.c_str());
    std::strcpy(slice.pictureFile, picture.c_str());
    slice.value2052 = 2;     // seconds into the file
    slice.value2056 = 320;   // width
    slice.value2048 = 240;   // height
    slice.videoCodec = 96;
    EXPECT_EQ(plugin().QdSnapshotFromFile(nullptr, &slice), 0);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(probe(picture, "width"), "320");
    EXPECT_EQ(probe(picture, "height"), "240");
}

// The client SDK feeds from its network thread while the player's worker
// calls back; a position callback that closes the display while a feed is
// inside it (held back by the full queue) must leave the feed a live display
// to return through. The sanitizer builds catch the use after free.
TEST_F(StreamDisplay, CloseFromAPositionCallbackWhileAFeedIsInside)
{
    struct Closer {
        __tagQdCodecContext* codec = nullptr;
        std::atomic<int> positions{0};
        std::atomic<int> result{99};
        std::atomic<bool> closed{false};
        static int position(__tagQdPositionParam*, void* user)
        {
            auto* self = static_cast<Closer*>(user);
            if (++self->positions != 10)
                return 0;
            self->result = plugin().QdCloseCodecObject(self->codec);
            self->closed = true;
            return 0;
        }
    };
    Closer closer;
    CodecContext codec = streamContext(clip->header);
    uint32_t start = 1700000000;
    std::memcpy(codec->body + qd::codec_body::PlaybackStart, &start, sizeof(start));
    closer.codec = codec.get();
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(plugin().QdOpenCodecObject(codec.get()), 1);
    ASSERT_GE(plugin().QdStartPlay(codec.get(), nullptr), 0);
    ASSERT_EQ(plugin().QdSetPlayerPositionCallback(codec.get(), &Closer::position, &closer), 0);
    // Played at its stamps' pace, the queue is full long before the tenth
    // picture: the feeder waits inside the entry when the close comes.
    std::atomic<int> refusedAt{-1};
    std::thread feeder([&] {
        for (int i = 0; i < 2000; ++i) {
            __tagQdDataParam frame = *clip->frame(static_cast<size_t>(i) % clip->size());
            frame.header.timeStamp = static_cast<uint32_t>(i * 40);
            if (plugin().QdInputData(codec.get(), &frame) == -1 && closer.closed) {
                refusedAt = i;
                return;
            }
        }
    });
    feeder.join();
    ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(closer.closed.load());
    EXPECT_EQ(closer.result.load(), 1);
    EXPECT_GE(refusedAt.load(), 10);
    EXPECT_EQ(codec->header.object, nullptr);
    EXPECT_EQ(closer.positions.load(), 10);
}

namespace {

int control(__tagQdCodecContext* codec, int code, const char* speed = "")
{
    __tagQdPlayBackCtrl ctrl{};
    ctrl.code = code;
    std::strncpy(ctrl.speed, speed, sizeof(ctrl.speed) - 1);
    return plugin().QdPlayerCtrl(codec, &ctrl);
}

} // namespace

// A playback may decode with frame threads, which hold pictures back until
// more packets come. When the feed stops without an end of stream every fed
// frame is still shown.
TEST_F(StreamDisplay, PlaybackShowsEveryFrameWhenTheFeedPauses)
{
    const uint32_t start = 1700000000;
    Positions positions;
    OpenStream stream(clip->header, start);
    ASSERT_TRUE(stream.opened);
    ASSERT_EQ(plugin().QdSetPlayerPositionCallback(stream.codec.get(), &Positions::record, &positions), 0);
    ASSERT_EQ(control(stream.codec.get(), qd::playback_ctrl::Speed, "16/1"), 0);
    for (size_t i = 0; i < 75; ++i)
        ASSERT_EQ(plugin().QdInputData(stream.codec.get(), clip->frame(i)), 0) << i;
    EXPECT_TRUE(waitFor([&] { return positions.count() >= 75; })) << positions.count();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(positions.count(), 75u);
    // The feed goes on where it stopped: nothing is shown twice or lost.
    for (size_t i = 75; i < 100; ++i)
        ASSERT_EQ(plugin().QdInputData(stream.codec.get(), clip->frame(i)), 0) << i;
    EXPECT_TRUE(waitFor([&] { return positions.count() >= 100; })) << positions.count();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(positions.count(), 100u);
}

// Paused, each single-frame step shows the next fed frame, not one the
// decoder held back from earlier. The stamps are a second apart, so each
// position names its frame.
TEST_F(StreamDisplay, PausedPlaybackStepsShowTheNextFrame)
{
    const uint32_t start = 1700000000;
    Positions positions;
    OpenStream stream(clip->header, start);
    ASSERT_TRUE(stream.opened);
    ASSERT_EQ(plugin().QdSetPlayerPositionCallback(stream.codec.get(), &Positions::record, &positions), 0);
    ASSERT_EQ(control(stream.codec.get(), qd::playback_ctrl::Pause), 0);
    for (size_t i = 0; i < 40; ++i) {
        __tagQdDataParam frame = *clip->frame(i);
        frame.header.timeStamp = static_cast<uint32_t>(i * 1000);
        ASSERT_EQ(plugin().QdInputData(stream.codec.get(), &frame), 0) << i;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(positions.count(), 0u);
    for (uint32_t step = 0; step < 15; ++step) {
        ASSERT_EQ(control(stream.codec.get(), qd::playback_ctrl::SingleFrame), 0);
        ASSERT_TRUE(waitFor([&] { return positions.count() > step; })) << "step " << step;
        std::lock_guard<std::mutex> lock(positions.mutex);
        EXPECT_EQ(positions.times.back(), start + step) << "step " << step;
    }
    // Resumed, the playback goes on from the last step.
    ASSERT_EQ(control(stream.codec.get(), qd::playback_ctrl::Speed, "16/1"), 0);
    ASSERT_EQ(control(stream.codec.get(), qd::playback_ctrl::Resume), 0);
    EXPECT_TRUE(waitFor([&] { return positions.count() >= 40; })) << positions.count();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::lock_guard<std::mutex> lock(positions.mutex);
    ASSERT_EQ(positions.times.size(), 40u);
    for (uint32_t i = 0; i < 40; ++i)
        EXPECT_EQ(positions.times[i], start + i) << i;
}
