// Closing a stream player from another thread: its worker is stopped inside
// the close, so no callback comes after it returns, even while other
// threads still hold the player.
#include "ClipFrames.h"

#include <avplayer/AvTypes.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

using namespace display_test;

namespace {

struct Watch {
    void* handle = nullptr;
    std::atomic<int> calls{0};
    std::atomic<bool> closed{false};
    std::atomic<bool> lateCall{false};

    static int decoded(void*, char*, char*, char*, int, int, _AV_FRAME_INFO*, void* user)
    {
        auto* self = static_cast<Watch*>(user);
        self->calls.fetch_add(1);
        // A slow callback widens the window in which a close could return
        // before the worker has stopped.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (self->closed)
            self->lateCall = true;
        return 0;
    }
};

} // namespace

TEST(PlayerClose, NoCallbackAfterCloseReturns)
{
    std::unique_ptr<Clip> clip = loadClip("clip_480p.h264", kCodecH264, 640, 480);
    ASSERT_EQ(clip->size(), 100u);
    _AV_STREAM_INFO info{};
    info.videoCodec = kCodecH264;
    info.width = 640;
    info.height = 480;
    info.frameRate = 25;
    Watch watch;
    ASSERT_EQ(QD_OpenStream(&info, &watch.handle), 0);
    ASSERT_EQ(QD_SetDecodeCallBack(watch.handle, &Watch::decoded, &watch), 0);
    for (size_t i = 0; i < clip->size(); ++i)
        ASSERT_EQ(QD_InputData(watch.handle, clip->frames[i].data(), static_cast<int>(clip->frames[i].size()), nullptr),
                  0)
            << i;
    for (int i = 0; i < 500 && watch.calls < 5; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GE(watch.calls.load(), 5);

    // Other threads keep holding the player (a snapshot takes a while) while
    // it is closed.
    std::atomic<bool> stop{false};
    std::vector<std::string> pictures;
    std::vector<std::thread> holders;
    for (int i = 0; i < 4; ++i)
        pictures.push_back(testing_support::workDir() + "/disp_close_snapshot" + std::to_string(i) + ".jpg");
    for (const std::string& picture : pictures) {
        holders.emplace_back([&stop, &watch, &picture] {
            while (!stop)
                QD_Snapshot(watch.handle, picture.c_str(), 0);
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(QD_CloseStream(watch.handle), 0);
    watch.closed = true;
    int callsAtClose = watch.calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop = true;
    for (std::thread& holder : holders)
        holder.join();
    EXPECT_FALSE(watch.lateCall.load());
    EXPECT_EQ(watch.calls.load(), callsAtClose);
    EXPECT_EQ(QD_CloseStream(watch.handle), -1);
    for (const std::string& picture : pictures)
        std::remove(picture.c_str());
}
