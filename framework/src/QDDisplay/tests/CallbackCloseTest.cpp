// Closing from inside a callback, of each kind, on the player and through
// the display entries: the close is taken (the player cannot join its own
// worker, so it lets its callbacks go and its worker stops when the callback
// has returned), no callback starts once the close has returned, and
// nothing is used after it was freed (the sanitizer builds run this too).
// Draw callbacks need a window: everything runs on a private Xvfb server.
#include "ClipFrames.h"
#include "Contexts.h"
#include "DisplayPlugin.h"
#include "XvfbServer.h"

#include <avplayer/AvTypes.h>
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

using namespace display_test;
using wardex_testing::XvfbServer;

namespace {

// Polls until done() or about 5 s have passed.
template <typename Fn>
bool waitFor(Fn done)
{
    for (int i = 0; i < 6000; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

enum class Callback { Decode, Draw, Message };

const char* nameOf(Callback kind)
{
    switch (kind) {
    case Callback::Decode:
        return "decode";
    case Callback::Draw:
        return "draw";
    case Callback::Message:
        return "message";
    }
    return "";
}

void PrintTo(Callback kind, std::ostream* out)
{
    *out << nameOf(kind);
}

// Every callback of the test enters here. The first callback of the kind
// under test closes; any callback that starts after the close returned is
// late.
struct CloseInside {
    Callback kind = Callback::Decode;
    std::function<int()> close;
    std::atomic<bool> mayClose{false};   // the test has fed what it feeds
    std::atomic<bool> closing{false};
    std::atomic<bool> closed{false};
    std::atomic<bool> late{false};
    std::atomic<int> calls{0};
    std::atomic<int> result{99};

    void enter(Callback which)
    {
        if (closed)
            late = true;
        ++calls;
        if (which != kind)
            return;
        // The caller feeds one codec context from one thread at a time: the
        // close waits until the test's feeding is over.
        waitFor([this] { return mayClose.load(); });
        if (closing.exchange(true))
            return;
        result = close();
        closed = true;
    }
};

int playerDecoded(void*, char*, char*, char*, int, int, _AV_FRAME_INFO*, void* user)
{
    static_cast<CloseInside*>(user)->enter(Callback::Decode);
    return 0;
}

int playerDrawn(void*, void*, void* user)
{
    static_cast<CloseInside*>(user)->enter(Callback::Draw);
    return 0;
}

int playerMessage(void*, long, void*, void* user)
{
    static_cast<CloseInside*>(user)->enter(Callback::Message);
    return 0;
}

int displayPosition(__tagQdPositionParam*, void* user)
{
    static_cast<CloseInside*>(user)->enter(Callback::Decode);
    return 0;
}

void displayDrawn(void*, void* user)
{
    static_cast<CloseInside*>(user)->enter(Callback::Draw);
}

int displayMessage(__enumQdMessageType, __tagQdExportRecordParam*, void* user)
{
    static_cast<CloseInside*>(user)->enter(Callback::Message);
    return 0;
}

class CallbackClose : public ::testing::TestWithParam<Callback> {
protected:
    void SetUp() override
    {
        if (!server.installed())
            GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
        setenv("DISPLAY", server.display().c_str(), 1);
        ASSERT_TRUE(DisplayPlugin::instance().loaded());
        clip = loadClip("clip_480p.h264", kCodecH264, 640, 480);
        ASSERT_EQ(clip->size(), 100u);
        x = XOpenDisplay(server.display().c_str());
        ASSERT_NE(x, nullptr);
        window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 320, 240, 0, 0, 0);
        XMapWindow(x, window);
        XSync(x, False);
        watch.kind = GetParam();
    }
    void TearDown() override
    {
        if (x == nullptr)
            return;
        XDestroyWindow(x, window);
        XCloseDisplay(x);
    }
    // After the close: nothing more is called, whatever else the test does.
    void expectQuietAfterClose()
    {
        ASSERT_TRUE(waitFor([this] { return watch.closed.load(); })) << nameOf(GetParam());
        int calls = watch.calls;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(watch.calls.load(), calls) << nameOf(GetParam());
        EXPECT_FALSE(watch.late.load()) << nameOf(GetParam());
    }
    std::string scratch(const char* name) { return testing_support::workDir() + "/close_" + name; }

    XvfbServer server;
    std::unique_ptr<Clip> clip;
    Display* x = nullptr;
    Window window = 0;
    CloseInside watch;
};

} // namespace

TEST_P(CallbackClose, PlayerClosedFromItsOwnCallback)
{
    _AV_STREAM_INFO info{};
    info.videoCodec = kCodecH264;
    info.frameRate = 25;
    void* handle = nullptr;
    ASSERT_EQ(QD_OpenStream(&info, &handle), 0);
    watch.close = [handle] { return QD_CloseStream(handle); };
    ASSERT_EQ(QD_Play(handle, reinterpret_cast<void*>(window)), 0);
    ASSERT_EQ(QD_SetDecodeCallBack(handle, &playerDecoded, &watch), 0);
    ASSERT_EQ(QD_SetDrawCallBack(handle, &playerDrawn, &watch), 0);
    ASSERT_EQ(QD_SetMSGCallBack(handle, &playerMessage, &watch), 0);
    for (size_t i = 0; i < 30; ++i)
        ASSERT_EQ(QD_InputData(handle, clip->frames[i].data(), static_cast<int>(clip->frames[i].size()), nullptr), 0);
    if (GetParam() == Callback::Message) {
        // A recording stopped before it held a picture reports it.
        __tagQdExportRecordParam record{};
        std::string path = scratch("player.mov");
        std::strcpy(record.path, path.c_str());
        ASSERT_EQ(QD_StartRecord(handle, &record, 1800), 0);
        EXPECT_EQ(QD_StopRecord(handle), -1);
    }
    watch.mayClose = true;
    expectQuietAfterClose();
    EXPECT_EQ(watch.result.load(), 0);
    // The handle is gone.
    EXPECT_EQ(QD_InputData(handle, clip->frames[30].data(), static_cast<int>(clip->frames[30].size()), nullptr), -1);
    EXPECT_EQ(QD_CloseStream(handle), -1);
}

TEST_P(CallbackClose, DisplayClosedFromItsOwnCallback)
{
    DisplayPlugin& plugin = DisplayPlugin::instance();
    CodecContext codec = streamContext(clip->header);
    WindowContext windowCtx = windowContext(window);
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(plugin.QdOpenCodecObject(codec.get()), 1);
    ASSERT_EQ(plugin.QdCreatePlayWindow(windowCtx.get()), 1);
    ASSERT_EQ(plugin.QdStartPlay(codec.get(), windowCtx.get()), 0);
    ::testing::internal::GetCapturedStdout();
    __tagQdCodecContext* context = codec.get();
    watch.close = [&plugin, context] {
        ::testing::internal::CaptureStdout();
        int result = plugin.QdCloseCodecObject(context);
        ::testing::internal::GetCapturedStdout();
        return result;
    };
    ASSERT_EQ(plugin.QdSetPlayerPositionCallback(codec.get(), &displayPosition, &watch), 0);
    ASSERT_EQ(plugin.QdSetVideoDrawCallback(codec.get(), &displayDrawn, &watch), 0);
    ASSERT_EQ(plugin.QdSetPlayerMessageCallback(codec.get(), &displayMessage, &watch), 0);
    for (size_t i = 0; i < 30; ++i)
        ASSERT_EQ(plugin.QdInputData(codec.get(), clip->frame(i)), 0);
    if (GetParam() == Callback::Message) {
        __tagQdExportRecordParam record{};
        std::string path = scratch("display.mov");
        std::strcpy(record.path, path.c_str());
        record.recordValue = 1800;
        ASSERT_EQ(plugin.QdStartRecord(codec.get(), &record), 0);
        EXPECT_EQ(plugin.QdStopRecord(codec.get()), 0);
    }
    watch.mayClose = true;
    expectQuietAfterClose();
    EXPECT_EQ(watch.result.load(), 1);
    EXPECT_EQ(codec->header.object, nullptr);
    EXPECT_EQ(plugin.QdInputData(codec.get(), clip->frame(30)), -1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CallbackClose, ::testing::Values(Callback::Decode, Callback::Draw, Callback::Message),
                         [](const ::testing::TestParamInfo<Callback>& info) { return std::string(nameOf(info.param)); });

// A codec change fed from inside a position callback reopens the player
// from its own worker: the old player goes when that callback has returned,
// and the new one shows the new stream.
TEST(CallbackReset, CodecChangeFromInsideACallback)
{
    DisplayPlugin& plugin = DisplayPlugin::instance();
    ASSERT_TRUE(plugin.loaded());
    std::unique_ptr<Clip> clip = loadClip("clip_480p.h264", kCodecH264, 640, 480);
    std::unique_ptr<Clip> hevc = loadClip("clip_480p.h265", kCodecH265, 640, 480);
    ASSERT_EQ(clip->size(), 100u);
    ASSERT_EQ(hevc->size(), 100u);
    struct Switch {
        DisplayPlugin* plugin;
        __tagQdCodecContext* codec;
        Clip* hevc;
        std::atomic<bool> mayFeed{false};
        std::atomic<bool> started{false};
        std::atomic<bool> switched{false};
        std::atomic<int> result{99};
        std::atomic<int> positions{0};
        static int position(__tagQdPositionParam*, void* user)
        {
            auto* self = static_cast<Switch*>(user);
            ++self->positions;
            if (self->started.exchange(true))
                return 0;
            waitFor([self] { return self->mayFeed.load(); });
            // The first frame of the other codec: the display reopens its
            // player here, on the old player's worker.
            self->result = self->plugin->QdInputData(self->codec, self->hevc->frame(0));
            self->switched = true;
            return 0;
        }
    };
    CodecContext codec = streamContext(clip->header);
    Switch change{&plugin, codec.get(), hevc.get()};
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(plugin.QdOpenCodecObject(codec.get()), 1);
    ASSERT_GE(plugin.QdStartPlay(codec.get(), nullptr), 0);
    ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(plugin.QdSetPlayerPositionCallback(codec.get(), &Switch::position, &change), 0);
    for (size_t i = 0; i < 10; ++i)
        ASSERT_EQ(plugin.QdInputData(codec.get(), clip->frame(i)), 0);
    change.mayFeed = true;
    ASSERT_TRUE(waitFor([&] { return change.switched.load(); }));
    EXPECT_EQ(change.result.load(), 0);
    int before = change.positions;
    for (size_t i = 1; i < 30; ++i)
        ASSERT_EQ(plugin.QdInputData(codec.get(), hevc->frame(i)), 0) << i;
    EXPECT_TRUE(waitFor([&] { return change.positions.load() >= before + 25; }));
    int width = 0;
    int height = 0;
    EXPECT_EQ(plugin.QdGetVideoSize(codec.get(), &width, &height), 0);
    EXPECT_EQ(width, 640);
    ::testing::internal::CaptureStdout();
    plugin.QdStopPlay(codec.get(), nullptr);
    EXPECT_EQ(plugin.QdCloseCodecObject(codec.get()), 1);
    ::testing::internal::GetCapturedStdout();
}
