// The stream-kind table: streams as cameras and recorders send them fed
// through the display entries. Each row states how many pictures the display
// showed against how many `ffmpeg -threads 1` decodes from the same bytes,
// and rows with recordings check the export and local recording files with
// ffprobe: they open, hold the stream's pictures and show them in order.
#include "Contexts.h"
#include "DisplayPlugin.h"
#include "StreamKinds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <unistd.h>

using namespace display_test;

namespace {

DisplayPlugin& plugin()
{
    return DisplayPlugin::instance();
}

enum class Change { None, ThreeByteStartCodes, SeparateParameterSets, ParameterSetsOnce, Corrupt };

struct Kind {
    const char* name;
    const char* clip;          // in <tests>/media/kinds
    Change change;
    double corruption;         // share of bytes changed
    int joinAt;                // the first frame fed
    int seekFrom;              // after this frame a seek, -1 for none
    int seekTo;                //   and the feed goes on here
    bool livePace;             // one frame each 40 ms
    double least;              // shown at least this share of what ffmpeg decodes
    int extra;                 // shown at most this many more
    bool record;               // export and local recording from the first frame fed
    int recordFrom;            // the local recording starts before this frame (0: before all), once
                               //   what came before is shown,
    int recordKey;             //   and holds the pictures from the key frame before it on
};

constexpr int kNone = -1;

const Kind kKinds[] = {
    {"baseline", "baseline.h264", Change::None, 0, 0, kNone, kNone, false, 1.0, 0, true, 0, 0},
    {"main_bframes", "main_bframes.h264", Change::None, 0, 0, kNone, kNone, false, 1.0, 0, true, 0, 0},
    {"high", "high.h264", Change::None, 0, 0, kNone, kNone, false, 1.0, 0, true, 0, 0},
    {"high10", "high10.h264", Change::None, 0, 0, kNone, kNone, false, 1.0, 0, true, 0, 0},
    {"hevc8", "hevc8.h265", Change::None, 0, 0, kNone, kNone, false, 1.0, 0, true, 0, 0},
    {"hevc10", "hevc10.h265", Change::None, 0, 0, kNone, kNone, false, 1.0, 0, true, 0, 0},
    {"odd_size", "odd_size.h264", Change::None, 0, 0, kNone, kNone, false, 1.0, 0, true, 0, 0},
    {"hevc_odd_size", "hevc_odd_size.h265", Change::None, 0, 0, kNone, kNone, false, 1.0, 0, true, 0, 0},
    {"mbaff", "mbaff.h264", Change::None, 0, 0, kNone, kNone, false, 1.0, 0, true, 0, 0},
    {"four_slices", "four_slices.h264", Change::None, 0, 0, kNone, kNone, false, 1.0, 0, true, 0, 0},
    {"open_gop", "open_gop.h264", Change::None, 0, 0, kNone, kNone, false, 1.0, 0, true, 0, 0},
    {"intra_refresh", "intra_refresh.h264", Change::None, 0, 0, kNone, kNone, false, 1.0, 0, true, 0, 0},
    {"aud", "aud.h264", Change::None, 0, 0, kNone, kNone, false, 1.0, 0, true, 0, 0},
    {"three_byte_start_codes", "high.h264", Change::ThreeByteStartCodes, 0, 0, kNone, kNone, false, 1.0, 0, true, 0, 0},
    {"parameter_sets_separate", "high.h264", Change::SeparateParameterSets, 0, 0, kNone, kNone, false, 1.0, 0, true, 0,
     0},
    {"parameter_sets_once", "high.h264", Change::ParameterSetsOnce, 0, 0, kNone, kNone, false, 1.0, 0, true, 60, 50},
    {"join_mid_gop", "high.h264", Change::None, 0, 37, kNone, kNone, false, 1.0, 0, true, 0, 0},
    // FFmpeg's H.265 decoder shows the pictures before the first random
    // access point too, made from references it invents; the display starts
    // at that point.
    {"hevc_join_mid_gop", "hevc8.h265", Change::None, 0, 37, kNone, kNone, false, 0.8, 0, false, 0, 0},
    {"open_gop_join", "open_gop.h264", Change::None, 0, 37, kNone, kNone, false, 1.0, 0, false, 0, 0},
    // FFmpeg never counts this stream as recovered and shows nothing of it;
    // the display shows it from its next recovery point, healing.
    {"intra_refresh_join", "intra_refresh.h264", Change::None, 0, 37, kNone, kNone, false, 1.0, 62, false, 0, 0},
    {"aud_join_mid_gop", "aud.h264", Change::None, 0, 37, kNone, kNone, false, 1.0, 0, false, 0, 0},
    {"seek", "high.h264", Change::None, 0, 0, 40, 63, false, 1.0, 0, false, 0, 0},
    {"aud_seek", "aud.h264", Change::None, 0, 0, 40, 63, false, 1.0, 0, false, 0, 0},
    {"mpegts_round_trip", "mpegts_round_trip.h264", Change::None, 0, 0, kNone, kNone, false, 1.0, 0, true, 0, 0},
    {"corrupt_0_1_percent", "high.h264", Change::Corrupt, 0.001, 0, kNone, kNone, false, 0.9, 0, false, 0, 0},
    {"corrupt_1_percent_live", "high.h264", Change::Corrupt, 0.01, 0, kNone, kNone, true, 0.9, 0, false, 0, 0},
    {"aud_corrupt_1_percent", "aud.h264", Change::Corrupt, 0.01, 0, kNone, kNone, false, 0.9, 0, false, 0, 0},
    {"hevc_corrupt_1_percent", "hevc8.h265", Change::Corrupt, 0.01, 0, kNone, kNone, false, 0.9, 0, false, 0, 0},
};

// Rows are named by their name alone.
void PrintTo(const Kind& kind, std::ostream* out)
{
    *out << kind.name;
}

bool isHevc(const Kind& kind)
{
    return std::strstr(kind.clip, ".h265") != nullptr;
}

// Pictures shown by one display, counted in its position callback.
struct Shown {
    std::atomic<int> count{0};

    static int record(__tagQdPositionParam*, void* user)
    {
        ++static_cast<Shown*>(user)->count;
        return 0;
    }
    // Waits until at least `atLeast` pictures were shown (or two minutes
    // passed: a loaded machine may hold the drawing up for longer than the
    // quiet time below), then until the count stays put for a while (or
    // 20 s have passed).
    int settle(int atLeast = 0) const
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (count.load() < atLeast && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        int seen = -1;
        auto quietSince = std::chrono::steady_clock::now();
        for (int i = 0; i < 2000; ++i) {
            int now = count.load();
            if (now != seen) {
                seen = now;
                quietSince = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - quietSince > std::chrono::milliseconds(400)) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return count.load();
    }
};

struct Messages {
    std::mutex mutex;
    std::vector<int> types;

    static int record(__enumQdMessageType type, __tagQdExportRecordParam*, void* user)
    {
        auto* self = static_cast<Messages*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->types.push_back(type);
        return 0;
    }
    bool has(int type)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::find(types.begin(), types.end(), type) != types.end();
    }
};

class StreamKinds : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(plugin().loaded());
        const Kind& kind = GetParam();
        hevc = isHevc(kind);
        std::vector<Frame> sent = framesAsSent(readFile(kindPath(kind.clip)), hevc);
        ASSERT_EQ(sent.size(), 100u) << kind.clip << " missing or cut wrongly";
        // Frame numbers of the clip, for time stamps and the join and seek
        // points; a separated parameter set takes the number of its frame.
        for (size_t i = 0; i < sent.size(); ++i)
            clipFrames.push_back(static_cast<int>(i));
        frames = sent;
        switch (kind.change) {
        case Change::None:
            break;
        case Change::ThreeByteStartCodes:
            for (Frame& frame : frames)
                frame = threeByteStartCodes(frame);
            break;
        case Change::SeparateParameterSets:
            frames = separateParameterSets(sent, hevc);
            clipFrames.clear();
            for (size_t i = 0, clip = 0; i < frames.size(); ++i) {
                clipFrames.push_back(static_cast<int>(clip));
                if (!isParameterSetType(nalTypeOf(frames[i].data() + nalUnits(frames[i]).front().begin, hevc), hevc))
                    ++clip;
            }
            break;
        case Change::ParameterSetsOnce:
            frames = parameterSetsOnce(sent, hevc);
            break;
        case Change::Corrupt:
            frames = corrupt(sent, kind.corruption, 20240611);
            break;
        }
        header.videoCodec = static_cast<uint8_t>(hevc ? kCodecH265 : kCodecH264);
        header.frameRate = 25;
    }

    // The frames fed from clip frame first to clip frame last.
    std::vector<size_t> range(int first, int last) const
    {
        std::vector<size_t> indexes;
        for (size_t i = 0; i < frames.size(); ++i) {
            if (clipFrames[i] >= first && clipFrames[i] <= last)
                indexes.push_back(i);
        }
        return indexes;
    }
    std::vector<Frame> bytesOf(const std::vector<size_t>& indexes) const
    {
        std::vector<Frame> out;
        for (size_t i : indexes)
            out.push_back(frames[i]);
        return out;
    }
    __tagQdDataParam param(size_t i)
    {
        __tagQdDataParam p;
        std::memset(&p, 0, sizeof(p));
        p.header = header;
        p.header.timeStamp = static_cast<uint32_t>(clipFrames[i] * 40);
        p.data = frames[i].data();
        p.length = static_cast<int32_t>(frames[i].size());
        return p;
    }
    __tagQdDataParam endMark()
    {
        __tagQdDataParam p;
        std::memset(&p, 0, sizeof(p));
        return p;
    }

    bool hevc = false;
    std::vector<Frame> frames;
    std::vector<int> clipFrames;
    __tagQdStreamHeader header{};
};

// The recording holds `expected` pictures and shows them in order.
void expectPlayable(const std::string& path, int expected, const char* what)
{
    std::vector<long long> pts = probedPts(path);
    EXPECT_EQ(static_cast<int>(pts.size()), expected) << what << " " << path;
    for (size_t i = 1; i < pts.size(); ++i)
        ASSERT_GT(pts[i], pts[i - 1]) << what << ": picture " << i << " of " << path;
}

} // namespace

TEST_P(StreamKinds, ShownAsFfmpegDecodesAndRecorded)
{
    const Kind& kind = GetParam();
    Shown shown;
    Messages messages;
    std::string local = scratchFile(std::string(kind.name) + "_local.mov");
    std::string exported = scratchFile(std::string(kind.name) + "_export.mov");
    std::remove(local.c_str());
    std::remove(exported.c_str());

    CodecContext codec = streamContext(header);
    WindowContext window = windowContext(0);
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(plugin().QdOpenCodecObject(codec.get()), 1);
    ASSERT_EQ(plugin().QdCreatePlayWindow(window.get()), 1);
    ASSERT_GE(plugin().QdStartPlay(codec.get(), window.get()), 0);
    ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(plugin().QdSetPlayerPositionCallback(codec.get(), &Shown::record, &shown), 0);
    ASSERT_EQ(plugin().QdSetPlayerMessageCallback(codec.get(), &Messages::record, &messages), 0);
    __tagQdExportRecordParam record{};
    std::strcpy(record.path, local.c_str());
    record.fileType = 3;
    record.recordValue = 1800;
    if (kind.record && kind.recordFrom == 0) {
        ASSERT_EQ(plugin().QdStartRecord(codec.get(), &record), 0);
    }

    int last = kind.seekFrom != kNone ? kind.seekFrom : 99;
    std::vector<size_t> first = range(kind.joinAt, last);
    std::vector<size_t> second = kind.seekFrom != kNone ? range(kind.seekTo, 99) : std::vector<size_t>();
    int refused = 0;
    auto feedFrames = [&](const std::vector<size_t>& indexes) {
        for (size_t i : indexes) {
            if (kind.record && kind.recordFrom > 0 && clipFrames[i] == kind.recordFrom) {
                shown.settle();
                ASSERT_EQ(plugin().QdStartRecord(codec.get(), &record), 0);
            }
            __tagQdDataParam p = param(i);
            if (plugin().QdInputData(codec.get(), &p) == -8)
                ++refused;
            if (kind.livePace)
                std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
    };
    auto endStream = [&] {
        __tagQdDataParam end = endMark();
        EXPECT_EQ(plugin().QdInputData(codec.get(), &end), 0);
    };
    // The last GOP goes in on its own: a display that froze on the way
    // shows nothing of it.
    std::vector<size_t>& lastPart = second.empty() ? first : second;
    std::vector<size_t> lastGop(lastPart.end() - 25, lastPart.end());
    std::vector<size_t> headOfLast(lastPart.begin(), lastPart.end() - 25);
    int expected = ffmpegFrames(bytesOf(first), hevc, kind.name);
    if (!second.empty()) {
        // The first part has been shown whole before the seek drops
        // nothing, so the second part counts on its own.
        feedFrames(first);
        endStream();
        shown.settle(static_cast<int>(expected * kind.least));
        __tagQdPlayBackCtrl seek{};
        seek.code = 5;
        EXPECT_EQ(plugin().QdPlayerCtrl(codec.get(), &seek), 0);
        expected += ffmpegFrames(bytesOf(second), hevc, kind.name);
    }
    feedFrames(headOfLast);
    int beforeLastGop = shown.settle();
    feedFrames(lastGop);
    endStream();
    int count = shown.settle(static_cast<int>(expected * kind.least));
    if (kind.record)
        plugin().QdStopRecord(codec.get());
    ::testing::internal::CaptureStdout();
    plugin().QdStopPlay(codec.get(), window.get());
    plugin().QdCloseCodecObject(codec.get());
    ::testing::internal::GetCapturedStdout();

    std::printf("%-26s shown %3d of %3d pictures ffmpeg -threads 1 decodes\n", kind.name, count, expected);
    RecordProperty("shown", count);
    RecordProperty("ffmpeg", expected);
    EXPECT_EQ(refused, 0) << "the queue gave frames up";
    EXPECT_GE(count, static_cast<int>(expected * kind.least)) << kind.name;
    EXPECT_LE(count, expected + kind.extra) << kind.name;
    EXPECT_GT(count, beforeLastGop) << kind.name << " froze";

    if (!kind.record)
        return;
    // Export: the first frame fed goes into the slot, then every frame.
    CodecContext exportCodec = streamContext(header);
    __tagQdExportRecordParam exportRecord{};
    std::strcpy(exportRecord.path, exported.c_str());
    exportRecord.fileType = 3;
    __tagQdDataParam firstFrame = param(first.front());
    exportCodec->header.object = &firstFrame;
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(plugin().QdCreateRecordObject(exportCodec.get(), &exportRecord), 1);
    ::testing::internal::GetCapturedStdout();
    for (size_t i : first) {
        __tagQdDataParam p = param(i);
        ASSERT_EQ(plugin().QdInputRecordData(exportCodec.get(), &p), 0) << i;
    }
    EXPECT_EQ(plugin().QdCloseRecordObject(exportCodec.get()), 0);
    expectPlayable(exported, expected, "export");

    int localExpected = expected;
    if (kind.recordFrom > 0) {
        std::vector<Frame> fromKey = {firstParameterSets(frames, hevc)};
        for (size_t i : range(kind.recordKey, 99))
            fromKey.push_back(frames[i]);
        localExpected = ffmpegFrames(fromKey, hevc, std::string(kind.name) + "_local");
        EXPECT_GT(localExpected, 0);
    }
    expectPlayable(local, localExpected, "local recording");
    EXPECT_FALSE(messages.has(QD_MESSAGE_RECORD_WRITE_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Rows, StreamKinds, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });

// A recording that never got a picture it could start at is a failure, and
// leaves no file behind: the export's close says -1, the local recording's
// stop sends message 26.
TEST(StreamKindRecordings, NothingPlayableIsReported)
{
    ASSERT_TRUE(plugin().loaded());
    std::vector<Frame> sent = framesAsSent(readFile(kindPath("high.h264")), false);
    ASSERT_EQ(sent.size(), 100u);
    __tagQdStreamHeader header{};
    header.videoCodec = kCodecH264;
    header.frameRate = 25;
    auto param = [&](size_t i) {
        __tagQdDataParam p;
        std::memset(&p, 0, sizeof(p));
        p.header = header;
        p.header.timeStamp = static_cast<uint32_t>(i * 40);
        p.data = sent[i].data();
        p.length = static_cast<int32_t>(sent[i].size());
        return p;
    };
    // Frames 1 to 24: no key frame, no parameter sets.
    std::string exported = scratchFile("nothing_export.mov");
    CodecContext exportCodec = streamContext(header);
    __tagQdExportRecordParam exportRecord{};
    std::strcpy(exportRecord.path, exported.c_str());
    __tagQdDataParam firstFrame = param(1);
    exportCodec->header.object = &firstFrame;
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(plugin().QdCreateRecordObject(exportCodec.get(), &exportRecord), 1);
    ::testing::internal::GetCapturedStdout();
    for (size_t i = 1; i < 25; ++i) {
        __tagQdDataParam p = param(i);
        EXPECT_EQ(plugin().QdInputRecordData(exportCodec.get(), &p), 0);
    }
    EXPECT_EQ(plugin().QdCloseRecordObject(exportCodec.get()), -1);
    EXPECT_NE(access(exported.c_str(), F_OK), 0);

    // The local recording of a stream whose parameter sets it never saw.
    Messages messages;
    std::string local = scratchFile("nothing_local.mov");
    CodecContext codec = streamContext(header);
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(plugin().QdOpenCodecObject(codec.get()), 1);
    ASSERT_GE(plugin().QdStartPlay(codec.get(), nullptr), 0);
    ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(plugin().QdSetPlayerMessageCallback(codec.get(), &Messages::record, &messages), 0);
    __tagQdExportRecordParam record{};
    std::strcpy(record.path, local.c_str());
    record.recordValue = 1800;
    ASSERT_EQ(plugin().QdStartRecord(codec.get(), &record), 0);
    for (size_t i = 1; i < 25; ++i) {
        __tagQdDataParam p = param(i);
        plugin().QdInputData(codec.get(), &p);
    }
    EXPECT_EQ(plugin().QdStopRecord(codec.get()), 0);
    bool told = false;
    for (int i = 0; i < 300 && !told; ++i) {
        told = messages.has(QD_MESSAGE_RECORD_WRITE_ERROR);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(told);
    EXPECT_NE(access(local.c_str(), F_OK), 0);
    ::testing::internal::CaptureStdout();
    plugin().QdStopPlay(codec.get(), nullptr);
    plugin().QdCloseCodecObject(codec.get());
    ::testing::internal::GetCapturedStdout();
}
