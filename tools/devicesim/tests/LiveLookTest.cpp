// Live pictures and sound of the program as the device protocol client
// receives them: every channel shows its own colour at its stream's size
// and sounds its own pitch; several devices answer one search.
#include "MediaCheck.h"

#include <ChannelLook.h>
#include <DeviceSimProcess.h>
#include <QDZULAccess.h>
#include <qd/QdBase.h>

#include <arpa/inet.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

// Passed to the program as --channels and expected back in the channel scope and in each search
// reply. It must stay above 15, the highest channel the first test plays.
constexpr int kChannels = 16;
// 25 frames of 320 bytes are 8000 A-law bytes, one second at 8000 samples a second.
constexpr size_t kSoundFrames = 25;  // a second of sound

std::string clipsDir()
{
    return testing_support::workDir() + "/media/channels";
}

// The frames of one live stream as the export hands them up.
class LiveFrames {
public:
    // The user pointer given to QD_NET_RealPlayStart comes back as the object to fill. The kind
    // sorts what arrives: 2 is the stream's description, 0 a picture, 1 sound. The bytes are
    // copied, so nothing here depends on the caller's buffer after the return.
    static void Callback(int, char* data, long length, _QD_STREAM_INFO* info, void* user)
    {
        auto* self = static_cast<LiveFrames*>(user);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        if (info->kind == 2) {
            self->m_header = *info;
            // The cap of 60 lies above the 30 pictures WaitFull asks for and bounds the memory if
            // the stream runs on.
            self->m_hasHeader = true;
        } else if (info->kind == 0 && self->m_video.size() < 60) {
            self->m_video.emplace_back(data, data + length);
            // One flag for each stored picture, pushed under the same lock, so m_videoKeys[i]
            // belongs to m_video[i].
            self->m_videoKeys.push_back(info->rawFrameType == 0);
        } else if (info->kind == 1 && self->m_audio.size() < kSoundFrames) {
            self->m_audio.emplace_back(data, data + length);
            self->m_audioCodec = info->audioCodec;
        }
        self->m_changed.notify_all();
    }

    // Returns true as soon as 30 pictures and 25 sound frames are in, and false if the timeout
    // passes first. At 25 pictures a second that takes a little over a second. The description is
    // not waited for, so a test must check m_hasHeader itself.
    bool WaitFull(int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [&] { return m_video.size() >= 30 && m_audio.size() >= kSoundFrames; });
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    _QD_STREAM_INFO m_header{};
    bool m_hasHeader = false;
    std::vector<std::vector<char>> m_video;
    std::vector<bool> m_videoKeys;
    std::vector<std::vector<char>> m_audio;
    int m_audioCodec = 0;
};

// One program process serves all tests of the suite, while the client library is started and
// cleaned up around each test. State left in the program by one test is therefore seen by the
// next.
class LiveLook : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_program = new wardex_testing::DeviceSimProcess;
        ASSERT_TRUE(s_program->Start({"--clips", clipsDir(), "--channels", std::to_string(kChannels), "--devices",
                                      "2", "--fisheye-device", "2", "--search-port", "0"}))
            << s_program->Output();
        // Search port 0 is no fixed port, so the real one is asked of the running program and
        // handed to the client library through the environment. This happens before the first test
        // calls QD_NET_Startup.
        std::string target = "127.0.0.1:" + std::to_string(s_program->SearchPort());
        setenv("WARDEX_DEVICE_SEARCH_TARGET", target.c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        unsetenv("WARDEX_DEVICE_SEARCH_TARGET");
        // An EXPECT rather than an ASSERT: a failed stop is reported, yet the delete below still
        // runs.
        EXPECT_TRUE(s_program->Stop());
        delete s_program;
        s_program = nullptr;
    }
    void SetUp() override { ASSERT_EQ(QD_NET_Startup(), 0); }
    void TearDown() override
    {
        // The logins are closed while the library is still started; after QD_NET_Cleanup their
        // handles would have nothing to refer to.
        for (int login : m_logins)
            QD_NET_Logout(login);
        QD_NET_Cleanup();
    }

    // The device is a 0-based index, while the program's --fisheye-device counts from 1: device 1
    // here is the fisheye camera 2 of the command line. Stream type 0 is the 1920x1080 stream and
    // 1 the 640x360 one.
    _QD_CLIENTINFO Record(size_t device, int channel = 0, int streamType = 0) const
    {
        _QD_CLIENTINFO record;
        std::memset(&record, 0, sizeof(record));
        std::strcpy(record.address, "127.0.0.1");
        record.port = s_program->Port(device);
        std::strcpy(record.userName, "admin");
        std::strcpy(record.password, "123456");
        record.channel = channel;
        record.streamType = streamType;
        return record;
    }
    // Only handles of successful logins, 0 or above, are kept for TearDown; the caller checks the
    // returned value.
    int Login(size_t device)
    {
        _QD_CLIENTINFO record = Record(device);
        int login = QD_NET_Login(&record);
        if (login >= 0)
            m_logins.push_back(login);
        return login;
    }

    static wardex_testing::DeviceSimProcess* s_program;
    std::vector<int> m_logins;
};

wardex_testing::DeviceSimProcess* LiveLook::s_program = nullptr;

// The first picture decoded from the stream's first key frame on.
bool firstPicture(LiveFrames& frames, devicesim_test::Picture& picture)
{
    devicesim_test::Decoder decoder(AV_CODEC_ID_H264);
    std::lock_guard<std::mutex> lock(frames.m_mutex);
    bool started = false;
    // Pictures before the first key frame refer to ones never received, so they are skipped. From
    // the key frame on, each unit goes to the same decoder in order, as it may need several before
    // a picture comes out.
    for (size_t i = 0; i < frames.m_video.size(); ++i) {
        started = started || frames.m_videoKeys[i];
        if (started && decoder.Picture(frames.m_video[i], picture))
            return true;
    }
    return false;
}

}  // namespace

TEST_F(LiveLook, EveryChannelShowsItsColourAtItsSizeAndSoundsItsPitch)
{
    struct Case {
        int channel;
        int streamType;
        int width;
        int height;
    };
    // The first and the last channel are among the cases, and both stream types occur twice.
    const Case cases[] = {{0, 0, 1920, 1080}, {5, 1, 640, 360}, {9, 0, 1920, 1080}, {15, 1, 640, 360}};
    int login = Login(0);
    ASSERT_GE(login, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE("channel " + std::to_string(c.channel) + " stream type " + std::to_string(c.streamType));
        LiveFrames frames;
        _QD_CLIENTINFO record = Record(0, c.channel, c.streamType);
        int stream = QD_NET_RealPlayStart(login, &record, &LiveFrames::Callback, &frames);
        ASSERT_GE(stream, 0);
        ASSERT_TRUE(frames.WaitFull(8000));
        // The stream is stopped before the checks because they read the header and the sound
        // without taking the lock.
        QD_NET_RealPlayStop(stream);

        ASSERT_TRUE(frames.m_hasHeader);
        EXPECT_EQ(frames.m_header.width, c.width) << "the description gives the clip's own size";
        EXPECT_EQ(frames.m_header.height, c.height);
        EXPECT_EQ(frames.m_header.frameRate, 25);
        devicesim_test::Picture picture;
        ASSERT_TRUE(firstPicture(frames, picture));
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
        int distance = 0;
        // In a 640x360 picture this point is pixel (76, 72), and At averages the 9x9 square around
        // it, which evens out coding noise.
        EXPECT_EQ(devicesim::ChannelLook::NearestColour(picture.At(0.12, 0.2), &distance), c.channel);
        EXPECT_LT(distance, 30 * 30);

        EXPECT_EQ(frames.m_audioCodec, 2) << "A-law";
        std::vector<char> sound;
        for (const auto& frame : frames.m_audio)
            sound.insert(sound.end(), frame.begin(), frame.end());
        // At 8000 samples a second and 25 pictures a second, each picture has 8000 / 25 = 320
        // one-byte samples.
        EXPECT_EQ(sound.size(), kSoundFrames * 320) << "40 ms of 8 kHz sound after each picture";
        devicesim_test::Decoder alaw(AV_CODEC_ID_PCM_ALAW);
        ASSERT_TRUE(alaw.Ready());
        double pitch = devicesim_test::Pitch(alaw.Samples(sound), 8000);
        // Over 8000 samples one crossing more or less moves the result by 1 Hz, so the margin of
        // 25 is far wider than the counting error.
        EXPECT_NEAR(pitch, devicesim::ChannelLook::ToneHz(c.channel), 25.0);
    }
}

TEST_F(LiveLook, FisheyeDeviceReportsItsTypeAndPlaysChannelZerosColour)
{
    int plain = Login(0);
    int fisheye = Login(1);
    ASSERT_GE(plain, 0);
    ASSERT_GE(fisheye, 0);
    // The same structure is filled twice, so the fisheye's type must be checked before the second
    // call.
    QD_DEV_INFO info{};
    ASSERT_EQ(QD_NET_GetDeviceInfo(fisheye, &info), 0);
    EXPECT_EQ(info.deviceType, 208);
    ASSERT_EQ(QD_NET_GetDeviceInfo(plain, &info), 0);
    EXPECT_EQ(info.deviceType, 0);
    QD_CHANNEL_SCOPE scope{};
    ASSERT_EQ(QD_NET_GetChannelScope(plain, &scope), 0);
    // A plain char may be signed; the cast keeps a count above 127 from reading as negative.
    EXPECT_EQ(static_cast<uint8_t>(scope.block[0]), kChannels) << "the channel count";

    LiveFrames frames;
    _QD_CLIENTINFO record = Record(1, 0, 1);
    int stream = QD_NET_RealPlayStart(fisheye, &record, &LiveFrames::Callback, &frames);
    ASSERT_GE(stream, 0);
    ASSERT_TRUE(frames.WaitFull(8000));
    QD_NET_RealPlayStop(stream);
    devicesim_test::Picture picture;
    ASSERT_TRUE(firstPicture(frames, picture));
    EXPECT_EQ(devicesim::ChannelLook::NearestColour(picture.At(0.5, 0.12)), 0);
}

namespace {

// Collects the replies of one search. The callback and the waiting test share it under the mutex,
// and it must outlive the search.
struct Found {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<DSC_SEARCH_RESPONSE_INFO> replies;
    bool ended = false;

    static int OnReply(DSC_SEARCH_RESPONSE_INFO* reply, void* user)
    {
        auto* self = static_cast<Found*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        // A null reply carries no device: it marks the end of the search. Other replies are copied
        // into the vector.
        if (reply == nullptr)
            self->ended = true;
        else
            self->replies.push_back(*reply);
        self->changed.notify_all();
        return 0;
    }
};

}  // namespace

TEST_F(LiveLook, OneSearchListsEveryDeviceWithItsOwnIdentityAndPort)
{
    Found found;
    ASSERT_EQ(QD_NET_StartSearchDevice(&Found::OnReply, &found), 0);
    {
        std::unique_lock<std::mutex> lock(found.mutex);
        // Waits for the end of the search and not for two replies, so a surplus reply would also
        // be counted below. The inner block releases the mutex before the search is stopped,
        // leaving the callback free to take it.
        ASSERT_TRUE(found.changed.wait_for(lock, std::chrono::seconds(12), [&] { return found.ended; }));
    }
    QD_NET_StopSearchDevice();
    ASSERT_EQ(found.replies.size(), 2u);
    std::set<std::string> macs;
    std::set<std::string> names;
    for (size_t k = 0; k < found.replies.size(); ++k) {
        const DSC_SEARCH_RESPONSE_INFO& reply = found.replies[k];
        // Reply k is compared with device k, so the replies must arrive in device order. The port
        // travels as a 32-bit big-endian number, hence ntohl and not ntohs.
        EXPECT_EQ(ntohl(reply.devicePortBE), s_program->Port(k));
        EXPECT_EQ(reply.channelCount, kChannels);
        macs.insert(qd::readText(reply.mac));
        names.insert(qd::readText(reply.name));
    }
    EXPECT_EQ(s_program->Port(1), s_program->Port(0) + 1) << "consecutive ports";
    // Equal entries collapse in a set, so two entries from two replies prove that they differ.
    EXPECT_EQ(macs.size(), 2u);
    EXPECT_EQ(names.size(), 2u);
    EXPECT_EQ(found.replies[1].deviceClass, 501) << "the fisheye device";
}
