// Every export of a handle against handles that name nothing: -1, 512, a
// released login, and on a live login the stream indexes -1 (0xFFFF), 512
// and a free slot. Nothing may be sent and no table read past its end.
#include "RecordingSink.h"
#include "SessionFixture.h"

#include <CLoginAccess.h>

#include <functional>
#include <string>

using namespace qdzul_test;

namespace {

// One row wraps one export with its other arguments already fixed, so a single loop can drive
// functions of different signatures through the handle alone. The two results are kept apart
// because some exports answer differently when the session is missing and when only the stream
// index is bad.
struct Export {
    const char* name;
    std::function<int(int)> call;
    int noSession;  // the result for a handle that names no session
    int noStream;   // the result for a live login with a bad stream index
};

// These arguments live at namespace scope so that the lambdas in streamExports() can use them
// without a capture. They point at real records, which leaves the handle as the only bad input in
// each call.
QD_PTZ_OPTION g_option{0, 21, 0};
QD_PTZ_PROPERTY g_property{};
QD_PRESET_POINT_PROPERTY g_presets[2]{};
QD_CRUISE_POINT_PROPERTY g_points[2]{};
QD_CRUISE_LINE_PROPERTY g_lines[2]{};
QD_PTZ_SERIAL_PROPERTY g_serials[2]{};
int g_count = 0;

// Exports that take a stream handle: login index in the upper 16 bits, stream index in the lower
// 16.
std::vector<Export> streamExports()
{
    // The expected results are not uniform. RealPlayStop gives -1 without a session but 0 for a
    // bad index on a live login, while PlayBackStop gives 0 in both cases and PlayBackPause gives
    // -1 in both.
    return {
        {"RealPlayStop", [](int h) { return QD_NET_RealPlayStop(h); }, -1, 0},
        {"PlayBackStop", [](int h) { return QD_NET_PlayBackStop(h); }, 0, 0},
        {"DownloadRecordFileStop", [](int h) { return QD_NET_DownloadRecordFileStop(h); }, 0, 0},
        {"PlayBackPause", [](int h) { return QD_NET_PlayBackPause(h, 1); }, -1, -1},
        {"PlayBackSpeed", [](int h) { return QD_NET_PlayBackSpeed(h, 2); }, -1, -1},
        {"PlayBackSeek", [](int h) { return QD_NET_PlayBackSeek(h, 10); }, -1, -1},
        {"PlayBackByFrame", [](int h) { return QD_NET_PlayBackByFrame(h); }, -1, -1},
        {"ClientSetRestoreFrame", [](int h) { return QD_NET_ClientSetRestoreFrame(h, 1); }, 0, 0},
        {"ClientGetRealPlayState", [](int h) { return QD_NET_ClientGetRealPlayState(h); }, 0, 0},
        {"PTZCtrl", [](int h) { return QD_NET_PTZCtrl(h, &g_option); }, -1, -1},
        {"GetPTZProperty", [](int h) { return QD_NET_GetPTZProperty(h, &g_property); }, -1, -1},
        {"SetPTZProperty", [](int h) { return QD_NET_SetPTZProperty(h, &g_property); }, -1, -1},
        {"GetPresetPointProperty", [](int h) { return QD_NET_GetPresetPointProperty(h, 1, g_presets, 2, &g_count); },
         -1, -1},
        {"SetPresetPointProperty", [](int h) { return QD_NET_SetPresetPointProperty(h, g_presets, 2); }, -1, -1},
        {"GetCruisePointProperty",
         [](int h) { return QD_NET_GetCruisePointProperty(h, 1, 2, g_points, 2, &g_count); }, -1, -1},
        {"SetCruisePointProperty", [](int h) { return QD_NET_SetCruisePointProperty(h, g_points, 2); }, -1, -1},
        {"GetCruiseLineProperty", [](int h) { return QD_NET_GetCruiseLineProperty(h, 1, g_lines, 2, &g_count); }, -1,
         -1},
        {"SetCruiseLineProperty", [](int h) { return QD_NET_SetCruiseLineProperty(h, g_lines, 2); }, -1, -1},
    };
}

}  // namespace

TEST_F(SessionTest, HandlesThatNameNothingAreNeverFollowed)
{
    int live = Login();
    ASSERT_EQ(live, 0);
    // Logged in and out again, so this number did name a session once and its slot is now empty.
    int released = Login();
    ASSERT_EQ(QD_NET_Logout(released), 0);
    Forget(released);
    _QD_CLIENTINFO stream = StreamRecord(3);
    StreamRecorder& recorder = NewRecorder();
    int open = QD_NET_RealPlayStart(live, &stream, &StreamRecorder::Callback, &recorder);
    ASSERT_EQ(open, 0);
    // Waits for the first callback, so the stream is really running before the packets are
    // counted.
    ASSERT_TRUE(recorder.WaitCalls(1, 3000));
    QD_PLAYBACK_FILE_INFO file = File(1);
    QD_PLAYBACK_GREP_INFO request{};
    QD_PLAYBACK_FILE_INFO files[2];
    netaccess_zul::nMsWaitTime = 300;
    // Heartbeats may go out meanwhile; nothing else may.
    auto requests = [&] {
        size_t n = 0;
        // 0x0006 is the heartbeat, which the live session may send at any moment; counting it
        // would make the comparison at the end depend on timing.
        for (const auto& packet : device.Received())
            n += packet.code != 0x0006 ? 1 : 0;
        return n;
    };
    // Taken after the logins, the logout and the stream start, so their own requests are already
    // in the number.
    size_t packetsBefore = requests();
    LogCapture log;

    // Built inside the test because these lambdas capture the local records by reference; the rows
    // must not outlive them.
    const std::vector<Export> loginExports = {
        {"Logout", [](int h) { return QD_NET_Logout(h); }, -1, -1},
        {"RealPlayStart", [&](int h) { return QD_NET_RealPlayStart(h, &stream, &StreamRecorder::Callback, &recorder); },
         -1, -1},
        {"PlayBackStart",
         [&](int h) { return QD_NET_PlayBackStart(h, &stream, &file, &StreamRecorder::Callback, &recorder); }, -1, -1},
        {"DownloadRecordFileStart",
         [&](int h) {
             return QD_NET_DownloadRecordFileStart(h, &stream, &file, "x", &StreamRecorder::Callback, &recorder);
         },
         -1, -1},
        {"SearchRecordFile", [&](int h) { return QD_NET_SearchRecordFile(h, &stream, &request, files, 2, &g_count); },
         -1, -1},
        {"GetSerialProperty", [](int h) { return QD_NET_GetSerialProperty(h, g_serials, 2, &g_count); }, -1, -1},
        {"SetSerialProperty", [](int h) { return QD_NET_SetSerialProperty(h, g_serials, 2); }, -1, -1},
        {"ClientGetLoginState", [](int h) { return static_cast<int>(QD_NET_ClientGetLoginState(h)); }, 0, 0},
    };
    for (const Export& e : loginExports) {
        // The valid login slots are 0 to 511, so 512 is the first number past the table and -1
        // lies below it.
        for (int handle : {-1, 512, released}) {
            SCOPED_TRACE(std::string(e.name) + " " + std::to_string(handle));
            EXPECT_EQ(e.call(handle), e.noSession);
        }
    }
    EXPECT_TRUE(log.Has("QD_NET_Logout", "************logout Handle:ffffffff************\n"));

    for (const Export& e : streamExports()) {
        // The login part is moved to the upper half: 512 << 16 asks for login 512 at stream 0. The
        // value -1 needs no shift, as both halves of it are 0xFFFF.
        for (int handle : {-1, 512 << 16, released << 16}) {
            SCOPED_TRACE(std::string(e.name) + " " + std::to_string(handle));
            EXPECT_EQ(e.call(handle), e.noSession);
        }
        // Here the login is good and only the lower half is bad: 0xFFFF is -1 as a signed 16-bit
        // index, 512 is past the table and 5 was never opened. With live at 0, the whole handle
        // equals the index.
        for (int index : {0xFFFF, 512, 5}) {
            SCOPED_TRACE(std::string(e.name) + " index " + std::to_string(index));
            EXPECT_EQ(e.call((live << 16) | index), e.noStream);
        }
    }
    EXPECT_TRUE(log.Has("QD_NET_RealPlayStop", "************RealPlayStop invailed handle************\n"));
    // These three exports give -1 even for the handle of the running stream, so the result does
    // not depend on the handle being bad.
    for (int handle : {-1, 0, open}) {
        EXPECT_EQ(QD_NET_ClientPTZCtrl(handle, 1, 2, 3), -1);
        EXPECT_EQ(QD_NET_StartTalk(handle), -1);
        EXPECT_EQ(QD_NET_StopTalk(handle), -1);
    }
    EXPECT_EQ(requests(), packetsBefore) << "nothing went to the device";

    // The open stream itself still works: the table did not fail for another reason.
    EXPECT_EQ(QD_NET_PTZCtrl(open, &g_option), 0);
    // The wait time is shared by the whole process, so it is put back for the tests that follow.
    netaccess_zul::nMsWaitTime = 10000;
}
