// The media connections: clip frames byte-exact over LAN TCP and, after
// punching, over reliable UDP; the frame reader's cases against a raw
// server; failure pushes and the no-data check.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "AppDevSession.h"
#include "AppDevSubSession.h"
#include "ClipFrames.h"
#include "CloudWorld.h"
#include "GlobalResourceSingleton.h"
#include "LocalTcpConnection.h"
#include "OTP2PModule.h"
#include "PduWire.h"
#include "UdtConnection.h"

namespace {

using namespace std::chrono_literals;
using cloud_test::CloudWorld;
using cloud_test::RecordingHandler;

const char* kDevice = "WDX0123456789";

std::string fileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Polls every 5 ms and asks once more after the limit, so a condition that came true during the
// last sleep still counts.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(5ms);
    }
    return condition();
}

AppSubSessionReq request(uint32_t channel)
{
    AppSubSessionReq r;
    r.app_login_id = 0x11223344;
    r.stream_id = 1;
    r.channel = channel;
    r.type = 1;
    return r;
}

// The start message is seven 32-bit words, low byte first: three of header, the last of which says
// 16, then the four request fields that make up those 16 bytes. That is 12 + 16 = 28 bytes in all,
// the amount RawDevice::Accept reads. The magic is a parameter because the TCP and the UDT
// connection send different ones.
std::string startBytes(uint32_t magic, const AppSubSessionReq& r)
{
    std::string s;
    cloudsim::PutU32(s, magic);
    cloudsim::PutU32(s, 0x20000018);
    cloudsim::PutU32(s, 16);
    cloudsim::PutU32(s, r.app_login_id);
    cloudsim::PutU32(s, r.stream_id);
    cloudsim::PutU32(s, r.channel);
    cloudsim::PutU32(s, r.type);
    return s;
}

// A frame as a device writes it: header, information, payload.
std::string frame(uint32_t size, uint32_t head_len, uint32_t data_len, char fill, uint32_t magic = 0x2345abcd)
{
    // size counts the body alone, not the 12 header bytes. The payload begins 8 + head_len into
    // the body: with head_len 28 that is 36, right behind data_len.
    std::string s;
    cloudsim::PutU32(s, magic);
    cloudsim::PutU32(s, 0x20000020);
    cloudsim::PutU32(s, size);
    std::string body;
    cloudsim::PutU32(body, head_len);
    cloudsim::PutU32(body, 1);
    body.resize(size, fill);
    // data_len occupies body bytes 32 to 35, so a body under 36 bytes has no room for it; the
    // 20-byte case goes out without one.
    if (size >= 36) {
        std::string len;
        cloudsim::PutU32(len, data_len);
        body.replace(32, 4, len);
    }
    return s + body.substr(0, size);
}

std::string good(char fill) { return frame(36 + 100, 28, 100, fill); }

class MediaConnections : public ::testing::Test {
protected:
    void SetUp() override
    {
        resources = GlobalResourceSingleton::GetInstance();
        resources->SetHandler(&handler);
    }
    void TearDown() override
    {
        resources->RunOnGround([this] {
            delete tcp;
            tcp = nullptr;
        });
        GlobalResourceSingleton::DestroyInstance();
    }
    void Open(uint16_t port, uint32_t channel = 1)
    {
        // The lambda captures r by reference, which holds only because RunOnGround returns after
        // the lambda has run; the tests read results set in such lambdas the same way.
        AppSubSessionReq r = request(channel);
        resources->RunOnGround([&] { tcp = new LocalTcpConnection(kDevice, channel, "127.0.0.1", port, &r); });
    }

    GlobalResourceSingleton* resources = nullptr;
    RecordingHandler handler;
    LocalTcpConnection* tcp = nullptr;
};

// One connection of a raw device: the test writes what it likes.
class RawDevice {
public:
    RawDevice()
    {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        struct sockaddr_in at = {};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(0x7F000001);
        // The port in at is 0, so the kernel picks a free one and getsockname below reads which.
        bind(listener, reinterpret_cast<struct sockaddr*>(&at), sizeof at);
        // From here the kernel completes a connection by itself, so a test may call Open first and
        // Accept later on the same thread.
        listen(listener, 1);
        socklen_t length = sizeof at;
        getsockname(listener, reinterpret_cast<struct sockaddr*>(&at), &length);
        port = ntohs(at.sin_port);
    }
    ~RawDevice()
    {
        if (peer >= 0)
            close(peer);
        close(listener);
    }
    // Takes one connection and reads its 28-byte start message, looping because TCP may hand it
    // over in parts. After an end, an error or 5 s without data it returns the shorter text read
    // so far, so a comparison fails instead of hanging.
    std::string Accept()
    {
        peer = accept(listener, nullptr, nullptr);
        struct timeval tv = {5, 0};
        setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        std::string start(28, '\0');
        size_t got = 0;
        while (got < start.size()) {
            ssize_t n = recv(peer, &start[got], start.size() - got, 0);
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        start.resize(got);
        return start;
    }
    void Write(const std::string& bytes, size_t piece = 0)
    {
        if (piece == 0)
            piece = bytes.size();
        for (size_t at = 0; at < bytes.size(); at += piece) {
            send(peer, bytes.data() + at, std::min(piece, bytes.size() - at), MSG_NOSIGNAL);
            if (piece < bytes.size())
                std::this_thread::sleep_for(1ms);
        }
    }
    void Hangup()
    {
        close(peer);
        // Keeps the destructor from closing the same number again, which another descriptor may
        // have by then.
        peer = -1;
    }
    int listener;
    int peer = -1;
    uint16_t port = 0;
};

TEST_F(MediaConnections, SendsTheSubSessionStartAndDeliversFramesThatArriveInPieces)
{
    RawDevice device;
    Open(device.port, 3);
    std::string start = device.Accept();
    EXPECT_EQ(start, startBytes(0x2345abcd, request(3)));
    EXPECT_EQ(start.substr(0, 12), std::string("\xcd\xab\x45\x23\x18\x00\x00\x20\x10\x00\x00\x00", 12));
    // The payload starts at 8 + 40 = 48 and ends at 4048 of the 5036 body bytes, so the reader has
    // to honour both lengths and not take the rest of the frame. In pieces of 7 even the 12-byte
    // header is written split, as 7 and 5.
    std::string one = frame(36 + 5000, 40, 4000, 'p');
    device.Write(one, 7);
    ASSERT_TRUE(handler.WaitFor([&] { return handler.FrameCount() == 1; }, 3000ms));
    std::vector<FramePacket> frames = handler.Frames();
    EXPECT_EQ(frames[0].head_len, 40u);
    EXPECT_EQ(frames[0].data_len, 4000u);
    EXPECT_EQ(frames[0].data - frames[0].frame, 48);
    EXPECT_EQ(handler.Payload(), one.substr(12 + 48, 4000));
    EXPECT_EQ(handler.LastDevice(), kDevice);
}

struct ReaderCase {
    const char* name;
    std::string before;  // what precedes a good frame
    size_t delivered;    // frames handed on, the good one included
    size_t capacity;     // the frame buffer afterwards
};

void PrintTo(const ReaderCase& c, std::ostream* out) { *out << c.name; }

class FrameReaderCases : public MediaConnections, public ::testing::WithParamInterface<ReaderCase> {};

TEST_P(FrameReaderCases, BadInputIsSkippedAndTheConnectionReadsOn)
{
    const ReaderCase& c = GetParam();
    RawDevice device;
    Open(device.port);
    device.Accept();
    // Bad input and good frame are handed over together, so a reader that skips too much or too
    // little loses the good frame as well.
    device.Write(c.before + good('g'));
    ASSERT_TRUE(handler.WaitFor([&] { return handler.FrameCount() == c.delivered; }, 3000ms)) << c.name;
    // The wait above ends at the expected count; the pause lets a surplus frame show up before the
    // count is checked again.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(handler.FrameCount(), c.delivered) << c.name;
    EXPECT_EQ(handler.Payload().substr(handler.Payload().size() - 100), std::string(100, 'g')) << c.name;
    size_t capacity = 0;
    bool open = false;
    resources->RunOnGround([&] {
        capacity = tcp->BufferCapacity();
        open = tcp->Open();
    });
    EXPECT_EQ(capacity, c.capacity) << c.name;
    EXPECT_TRUE(open) << c.name;
    EXPECT_EQ(handler.Count({"live_playing_percent"}), 0) << c.name;
}

std::string header(uint32_t magic, uint32_t size)
{
    std::string s;
    cloudsim::PutU32(s, magic);
    cloudsim::PutU32(s, 0);
    cloudsim::PutU32(s, size);
    return s;
}

// Sizes are those of the body. At 1048576 the payload fills the frame exactly, 36 + 1048540, and
// is delivered; one byte more is refused and the buffer stays at 256000. A header refused for its
// size or magic is followed directly by the good frame, so only its 12 bytes may be dropped.
// "payload past its size" ends at 36 + 165 = 201 of 200. In the wrapping case 8 + 0xFFFFFFF8 is 0
// in 32 bits, so a sum kept in 32 bits would seem to fit: 0 + 100 is below 200.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameReaderCases,
    ::testing::Values(ReaderCase{"one MiB", frame(1048576, 28, 1048576 - 36, 'm'), 2, 1048576},
                      ReaderCase{"one MiB and a byte", header(0x2345abcd, 1048577), 1, 256000},
                      ReaderCase{"bad magic", header(0x2345abce, 100), 1, 256000},
                      ReaderCase{"size zero", header(0x2345abcd, 0), 1, 256000},
                      ReaderCase{"grows to 300,000", frame(300000, 28, 300000 - 36, 'b'), 2, 300000},
                      ReaderCase{"shorter than its information", frame(20, 28, 0, 's'), 1, 256000},
                      ReaderCase{"payload past its size", frame(200, 28, 200 - 36 + 1, 'o'), 1, 256000},
                      ReaderCase{"head_len that wraps in 32 bits", frame(200, 0xFFFFFFF8u, 100, 'w'), 1, 256000}),
    [](const ::testing::TestParamInfo<ReaderCase>& info) {
        // GoogleTest takes only letters, digits and underscores in these names, so "grows to
        // 300,000" becomes grows_to_300_000.
        std::string name;
        for (const char* p = info.param.name; *p != '\0'; ++p)
            name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST_F(MediaConnections, AFailedOrEndedConnectionIsReportedOnce)
{
    int unused = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in at = {};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(0x7F000001);
    bind(unused, reinterpret_cast<struct sockaddr*>(&at), sizeof at);
    socklen_t length = sizeof at;
    getsockname(unused, reinterpret_cast<struct sockaddr*>(&at), &length);
    Open(ntohs(at.sin_port), 2);  // bound, not listening: refused
    ASSERT_TRUE(handler.WaitForPush({"live_playing_percent", "\"channel_id\":2", "\"code\":200,\"percent\":0"}, 60000ms));
    close(unused);
    // Open overwrites tcp, so the first connection has to be deleted before the second is made.
    resources->RunOnGround([this] {
        delete tcp;
        tcp = nullptr;
    });

    RawDevice device;
    Open(device.port, 4);
    device.Accept();
    device.Write(good('a'));
    ASSERT_TRUE(handler.WaitFor([&] { return handler.FrameCount() == 1; }, 2000ms));
    device.Hangup();
    ASSERT_TRUE(handler.WaitForPush({"live_playing_percent", "\"channel_id\":4", "\"code\":200"}, 60000ms));
    // Gives a repeated report time to arrive. The handler keeps the pushes of both connections, so
    // the total is 2, one for each.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(handler.Count({"live_playing_percent"}), 2);
}

struct ClipCase {
    const char* file;
};

void PrintTo(const ClipCase& c, std::ostream* out) { *out << c.file; }

class ClipOverLan : public ::testing::TestWithParam<ClipCase> {};

// Connects straight to the device's media port, without SdkInit or login, and holds what arrives
// against the same clip loaded on the test's side.
TEST_P(ClipOverLan, TheClipsFramesArriveByteExact)
{
    std::string path = CloudWorld::ClipPath(GetParam().file);
    if (access(path.c_str(), R_OK) != 0)
        GTEST_SKIP() << "no test clip " << path << " (made by the media_clips fixture)";
    cloud_test::WorldOptions o;
    o.clip = path;
    CloudWorld world(o);
    ASSERT_TRUE(world.Start());
    GlobalResourceSingleton* resources = GlobalResourceSingleton::GetInstance();
    resources->SetHandler(&world.handler);
    cloudsim::ClipFrames clip;
    ASSERT_TRUE(clip.Load(path));
    AppSubSessionReq r = request(1);
    LocalTcpConnection* tcp = nullptr;
    resources->RunOnGround(
        [&] { tcp = new LocalTcpConnection(kDevice, 1, world.address, world.device->MediaPort(), &r); });
    size_t frames = clip.Frames().size();
    EXPECT_TRUE(world.handler.WaitFor([&] { return world.handler.FrameCount() == frames; }, 10000ms));
    // Compared inside EXPECT_TRUE, so a mismatch does not print two whole clips.
    EXPECT_TRUE(world.handler.Payload() == fileBytes(path));
    std::vector<FramePacket> got = world.handler.Frames();
    ASSERT_EQ(got.size(), frames);
    for (size_t i = 0; i < frames; ++i) {
        EXPECT_EQ(got[i].frame_type, clip.Frames()[i].key ? 1u : 2u) << i;
        uint64_t stamp = got[i].time_stamp;  // a packed field: copied, not bound
        // Stamps start at 0 and step by 40: frame 3 carries 120.
        EXPECT_EQ(stamp, i * 40) << i;
        EXPECT_EQ(got[i].codec, static_cast<uint32_t>(clip.CodecOf())) << i;
    }
    EXPECT_TRUE(got[0].frame_type == 1u);
    EXPECT_EQ(world.device->MediaStarts().size(), 1u);
    resources->RunOnGround([&] { delete tcp; });
    world.StopSdk();
    GlobalResourceSingleton::DestroyInstance();
}

INSTANTIATE_TEST_SUITE_P(Clips, ClipOverLan,
                         ::testing::Values(ClipCase{"clip_480p.h264"}, ClipCase{"clip_480p.h265"}),
                         [](const ::testing::TestParamInfo<ClipCase>& info) {
                             // Drops the 10 characters "clip_480p.", leaving h264 or h265; the dot
                             // would not be allowed in a test name.
                             return std::string(info.param.file).substr(10);
                         });

// A ready session whose punching succeeded on loopback.
class OverThePunchedPath : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = CloudWorld::ClipPath("clip_480p.h264");
        if (access(path.c_str(), R_OK) != 0)
            GTEST_SKIP() << "no test clip " << path << " (made by the media_clips fixture)";
        cloud_test::WorldOptions o;
        o.clip = path;
        // The SDK's seconds pass twenty times faster: ten of them take 0.5 s.
        o.divisor = 20;
        world.reset(new CloudWorld(o));
        ASSERT_TRUE(world->Start());
        ASSERT_NE(world->StartSdk(), nullptr);
        ASSERT_TRUE(world->SendUntilAccepted(CloudWorld::Command(kDevice, "cmd_get_stream_info", "\"channel_id\":2"),
                                             5000ms));
        resources = GlobalResourceSingleton::GetInstance();
        ASSERT_TRUE(waitUntil([&] { return Module([](OTP2PModule* m) { return m->punched(); }); }, 3000ms));
    }
    void TearDown() override
    {
        // resources is null when SetUp skipped or failed before getting it. udt goes before sub
        // because it was handed that pointer.
        if (resources != nullptr) {
            resources->RunOnGround([this] {
                delete udt;
                delete sub;
            });
        }
    }
    // Without a session the answer is false whatever is asked, so a test for a cleared flag puts
    // the negation inside the question; negating the result would also pass when the session is
    // gone.
    bool Module(const std::function<bool(OTP2PModule*)>& ask)
    {
        bool answer = false;
        resources->RunOnGround([&] {
            AppDevSession* s = resources->GetAppDevSession(std::string(kDevice));
            answer = s != nullptr && ask(s->P2PModule());
        });
        return answer;
    }
    // Needs the punched session SetUp waited for: address, port and socket all come from its
    // module. The connection runs on the very socket that was punched, since a path opened by
    // punching belongs to that socket's local port.
    void OpenUdt()
    {
        resources->RunOnGround([this] {
            AppDevSession* s = resources->GetAppDevSession(std::string(kDevice));
            OTP2PModule* m = s->P2PModule();
            AppSubSessionReq r = request(1);
            sub = new AppDevSubSession(s, SUB_MISSION_LIVE, kDevice, static_cast<int>(s->DevLoginId()));
            udt = new UdtConnection(kDevice, s->DevLoginId(), 1, m->peer_address(), m->peer_port(),
                                    m->punched_socket(), &r);
            udt->SetSubSession(sub);
        });
    }

    std::string path;
    std::unique_ptr<CloudWorld> world;
    GlobalResourceSingleton* resources = nullptr;
    UdtConnection* udt = nullptr;
    AppDevSubSession* sub = nullptr;
};

TEST_F(OverThePunchedPath, TheClipArrivesByteExactOverReliableUdp)
{
    OpenUdt();
    cloudsim::ClipFrames clip;
    ASSERT_TRUE(clip.Load(path));
    EXPECT_TRUE(world->handler.WaitFor([&] { return world->handler.FrameCount() == clip.Frames().size(); }, 20000ms))
        << world->handler.FrameCount() << " of " << clip.Frames().size();
    EXPECT_TRUE(world->handler.Payload() == fileBytes(path));
    std::vector<std::string> starts = world->device->MediaStarts();
    ASSERT_EQ(starts.size(), 1u);
    // This kind leaves the magic word 0.
    EXPECT_EQ(starts[0], startBytes(0, request(1)));
    EXPECT_EQ(world->handler.Count({"live_playing_percent"}), 0);
}

TEST_F(OverThePunchedPath, TenSecondsWithoutMediaAreReportedOnceAndClearThePunchedFlag)
{
    world->device->SetMediaSilent(true);
    OpenUdt();
    ASSERT_TRUE(world->handler.WaitForPush({"live_playing_percent", "\"code\":200,\"percent\":0"}, 60000ms));
    EXPECT_TRUE(Module([](OTP2PModule* m) { return !m->punched(); }));
    // 0.8 s is 16 s of the SDK's time, long enough for another ten-second check to report a second
    // time.
    std::this_thread::sleep_for(800ms);
    EXPECT_EQ(world->handler.Count({"live_playing_percent"}), 1);
}

}  // namespace
