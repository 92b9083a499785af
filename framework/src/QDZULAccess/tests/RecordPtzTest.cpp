// Record search and PTZ commands through the exports and the simulated
// device: the request bytes each sends, and what each read makes of the
// replies a device may give (short ones and refusals included).
#include "RecordingSink.h"
#include "SessionFixture.h"

#include <CLoginAccess.h>

#include <cstdlib>
#include <ctime>
#include <future>

using namespace qdzul_test;
using devicesim::Fault;
using devicesim::ReceivedPacket;
using devicesim::ScriptedReply;

namespace {

// A non-zero fill, so that a read which merely clears a record shows up as a change, just as one
// that copies data does.
constexpr unsigned char kUntouched = 0xAB;

// Starts from zeros and lays each {offset, value} pair over them, so a byte the table does not
// list is expected to be zero. bytes(20, {{0, 1}, {1, 21}}) is 01 15 followed by 18 zero bytes.
// Offsets are not checked and must lie below size.
std::vector<char> bytes(size_t size, std::initializer_list<std::pair<size_t, int>> set)
{
    std::vector<char> body(size, 0);
    for (const auto& at : set)
        body[at.first] = static_cast<char>(at.second);
    return body;
}

// Writes in the host's byte order, and the offset need not be aligned. The body must already hold
// offset + 4 bytes, because nothing grows it here.
void putU32(std::vector<char>& body, size_t offset, uint32_t value)
{
    std::memcpy(body.data() + offset, &value, 4);
}

// Fills the whole object, padding included, so that untouched() can compare raw bytes. T must be a
// plain record for which that is allowed.
template <typename T>
T sentinel()
{
    T record;
    std::memset(static_cast<void*>(&record), kUntouched, sizeof(record));
    return record;
}

// Looks at the raw bytes instead of the fields, so a write into padding or a reserved area counts
// too. A written 0xAB cannot be told from the fill, so reply bodies meant to be noticed need other
// values.
template <typename T>
bool untouched(const T& record)
{
    const auto* raw = reinterpret_cast<const unsigned char*>(&record);
    for (size_t i = 0; i < sizeof(T); ++i) {
        if (raw[i] != kUntouched)
            return false;
    }
    return true;
}

class RecordPtzTest : public SessionTest {
protected:
    // Gives each test a logged-in session and a running live stream. The PTZ, preset and cruise
    // calls take the stream's handle, while the serial and search calls take the login.
    void SetUp() override
    {
        // UTC+8 all year: the host offset is -28800 s.
        setenv("TZ", "Asia/Shanghai", 1);
        // Makes the C library take up the new TZ value. It comes before the base set-up and the
        // login, so that a zone offset worked out there is already the one the time checks count
        // on.
        tzset();
        SessionTest::SetUp();
        login = Login();
        ASSERT_GE(login, 0);
        // Channel 3 differs from the channels put into the request records, so the first body byte
        // shows which of them was sent.
        _QD_CLIENTINFO stream = StreamRecord(3);
        handle = QD_NET_RealPlayStart(login, &stream, &StreamRecorder::Callback, &recorder);
        ASSERT_GE(handle, 0);
        // Running: the device has logged its request before any test counts.
        ASSERT_TRUE(recorder.WaitCalls(1, 3000));
        // Lowered once login and stream are up, so a command left without an answer costs a test
        // one second. The variable is global and outlives the fixture, hence the reset in
        // TearDown.
        netaccess_zul::nMsWaitTime = 1000;
    }
    void TearDown() override
    {
        // Puts back the long wait before the base class closes things down, and for the tests that
        // run next in this process.
        netaccess_zul::nMsWaitTime = 10000;
        SessionTest::TearDown();
        setenv("TZ", "CST-8", 1);
        tzset();
    }

    // The last request with this code.
    ReceivedPacket Sent(uint16_t code)
    {
        ReceivedPacket last;
        // Marks "nothing found": the caller's check of the code then fails before an empty packet
        // is compared with the expected one.
        last.code = 0xFFFF;
        // Later matches overwrite earlier ones. Both PTZCtrl cases send code 0x0020, so the second
        // must not be compared with the body of the first.
        for (const auto& packet : device.Received()) {
            if (packet.code == code)
                last = packet;
        }
        return last;
    }
    // Counts over the device's whole log, including what SetUp caused.
    int Requests(uint16_t code)
    {
        int n = 0;
        for (const auto& packet : device.Received())
            n += packet.code == code ? 1 : 0;
        return n;
    }
    // Element size and count are passed on as given and not checked against the body, so a test
    // can script replies whose header and content disagree, such as size 164 with count 0.
    void Reply(uint16_t code, uint32_t elementSize, uint32_t count, std::vector<char> body, uint16_t status = 0)
    {
        device.SetReply(code, ScriptedReply{status, elementSize, count, std::move(body)});
    }

    // Its address is the callback's context, so it has to outlive the stream. As a fixture member
    // it still exists while TearDown runs.
    StreamRecorder recorder;
    int login = -1;
    int handle = -1;
};

}  // namespace

// Caller records and expected wire bodies are built separately by hand, so a wrong offset in the
// conversion cannot cancel itself out. Each table row then makes one call and compares the last
// request of that code.
TEST_F(RecordPtzTest, RequestsGoOutByteForByte)
{
    // Reads get an answer so that they do not wait out the reply time.
    Reply(0x1031, 24, 1, std::vector<char>(24, 0));
    Reply(0x0024, 83, 1, std::vector<char>(83, 0));
    Reply(0x0028, 28, 1, std::vector<char>(28, 0));
    Reply(0x0026, 980, 1, std::vector<char>(980, 0));
    Reply(0x0029, 28, 1, std::vector<char>(28, 0));
    // An empty reply is a valid search result: the call still returns 0, with no files.
    Reply(0x0050, 0, 0, {});

    QD_PRESET_POINT_PROPERTY presets[3];
    // Each field of each element gets its own value, so swapped fields or elements show: the
    // second preset is 11, 21, 31 and a name of 'b's.
    for (int i = 0; i < 3; ++i) {
        presets[i].channel = static_cast<uint8_t>(10 + i);
        presets[i].bytes[0] = static_cast<uint8_t>(20 + i);
        presets[i].bytes[1] = static_cast<uint8_t>(30 + i);
        // The name fills its array without a terminator, so a copy that stops at a zero or forces
        // one at the end would change the body.
        std::memset(presets[i].name, 'a' + i, sizeof(presets[i].name));
    }
    QD_CRUISE_POINT_PROPERTY points[2] = {{{1, 2, 3}, {4, 5, 6}, {}, 0x11223344}, {{7, 8, 9}, {10, 11, 12}, {}, 99}};
    QD_CRUISE_LINE_PROPERTY line;
    // The expected body is zero wherever no field is set below, so the record has to start as
    // zeros too.
    std::memset(&line, 0, sizeof(line));
    line.leading[0] = 3;
    line.leading[1] = 4;
    line.leading[2] = 5;
    std::strcpy(line.name, "line");
    for (uint32_t j = 0; j < 32; ++j) {
        line.points[j].leading[0] = static_cast<uint8_t>(j);
        line.points[j].value = 1000 + j;
    }
    QD_PTZ_SERIAL_PROPERTY serial = {{1, 2, 3, 4, 5, 6}, {}, 9600};
    // The 99 must not go out: the expected body starts with 3, the channel of the stream behind
    // the handle.
    QD_PTZ_PROPERTY property = {99, {1, 2, 3, 4}};
    QD_PTZ_OPTION option = {0, 21, 0};
    // 255 plus one does not fit the channel byte, so the expected first byte is 0.
    QD_PTZ_OPTION wrapping = {255, 3, 9};
    _QD_CLIENTINFO searchRecord = StreamRecord(2);
    // The 9 is a channel the search must not send, since the expected body starts with the 2 of
    // searchRecord. 0x0102 is expected low byte first, as 02 01 at offsets 2 and 3.
    QD_PLAYBACK_GREP_INFO grep = {9, 0, 0x0102, 0xA1, 0xB2, 1700000000, 1700003600, 0xC3, 0xD4};
    int count = 0;
    QD_PLAYBACK_FILE_INFO files[1];
    // Reads fill these, so that the records written stay as built.
    QD_PTZ_PROPERTY readProperty;
    QD_PRESET_POINT_PROPERTY readPresets[1];
    QD_CRUISE_POINT_PROPERTY readPoints[1];
    QD_CRUISE_LINE_PROPERTY readLine;
    QD_PTZ_SERIAL_PROPERTY readSerial;

    std::vector<char> presetBody;
    for (int i = 0; i < 3; ++i) {
        // One preset on the wire: three leading bytes, the 64-byte name at offsets 3 to 66, then
        // 16 bytes that stay zero.
        std::vector<char> element(83, 0);
        element[0] = static_cast<char>(10 + i);
        element[1] = static_cast<char>(20 + i);
        element[2] = static_cast<char>(30 + i);
        std::memset(element.data() + 3, 'a' + i, 64);
        presetBody.insert(presetBody.end(), element.begin(), element.end());
    }
    // Two elements of 28 bytes. The second triple starts at offset 4, so offset 3 is a zero gap,
    // and the 32-bit value sits at 8. For the second point these become 28, 32 and 36.
    std::vector<char> pointBody = bytes(56, {{0, 1}, {1, 2}, {2, 3}, {4, 4}, {5, 5}, {6, 6},
                                             {28, 7}, {29, 8}, {30, 9}, {32, 10}, {33, 11}, {34, 12}});
    putU32(pointBody, 8, 0x11223344);
    putU32(pointBody, 36, 99);
    // The name takes offsets 3 to 66 and offset 67 stays zero. The 32 points start at 68, 28 bytes
    // apart, each with its value 8 bytes in, hence 76. They end at 68 + 32 * 28 = 964, which
    // leaves 16 zero bytes up to 980.
    std::vector<char> lineBody = bytes(980, {{0, 3}, {1, 4}, {2, 5}, {3, 'l'}, {4, 'i'}, {5, 'n'}, {6, 'e'}});
    for (uint32_t j = 0; j < 32; ++j) {
        lineBody[68 + 28 * j] = static_cast<char>(j);
        putU32(lineBody, 76 + 28 * j, 1000 + j);
    }
    std::vector<char> serialBody = bytes(28, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}});
    putU32(serialBody, 8, 9600);
    // The single-byte values at 4, 8, 20 and 24 are followed by zeros. The start and stop times go
    // in as 32-bit values at 12 and 16.
    std::vector<char> searchBody = bytes(44, {{0, 2}, {2, 0x02}, {3, 0x01}, {4, 0xA1}, {8, 0xB2}, {20, 0xC3}, {24, 0xD4}});
    putU32(searchBody, 12, 1700000000);
    putU32(searchBody, 16, 1700003600);

    // The lambdas hold references to the locals above and run in the loop, not while the table is
    // built. Those records must therefore stay alive and unchanged until the loop ends.
    const struct {
        const char* name;
        std::function<int()> call;
        uint16_t code;
        uint32_t elementSize;
        uint32_t count;
        std::vector<char> body;
    } cases[] = {
        // The option's channel plus one; the stream's channel (3) is not sent.
        {"PTZCtrl", [&] { return QD_NET_PTZCtrl(handle, &option); }, 0x0020, 20, 1, bytes(20, {{0, 1}, {1, 21}})},
        {"PTZCtrl wraps", [&] { return QD_NET_PTZCtrl(handle, &wrapping); }, 0x0020, 20, 1,
         bytes(20, {{0, 0}, {1, 3}, {4, 9}})},
        {"GetPTZProperty", [&] { return QD_NET_GetPTZProperty(handle, &readProperty); }, 0x1031, 24, 1,
         bytes(24, {{0, 3}})},
        {"SetPTZProperty", [&] { return QD_NET_SetPTZProperty(handle, &property); }, 0x1030, 24, 1,
         bytes(24, {{0, 3}, {1, 1}, {2, 2}, {4, 3}, {5, 4}})},
        {"GetPresetPointProperty", [&] { return QD_NET_GetPresetPointProperty(handle, 5, readPresets, 1, &count); },
         0x0024, 83, 1, bytes(83, {{0, 3}, {1, 5}})},
        {"SetPresetPointProperty", [&] { return QD_NET_SetPresetPointProperty(handle, presets, 3); }, 0x0023, 83, 3,
         presetBody},
        {"SetPresetPointProperty none", [&] { return QD_NET_SetPresetPointProperty(handle, presets, 0); }, 0x0023,
         83, 0, {}},
        {"GetCruisePointProperty", [&] { return QD_NET_GetCruisePointProperty(handle, 4, 6, readPoints, 1, &count); },
         0x0028, 28, 1, bytes(28, {{0, 3}, {1, 4}, {2, 6}})},
        {"SetCruisePointProperty", [&] { return QD_NET_SetCruisePointProperty(handle, points, 2); }, 0x0027, 28, 2,
         pointBody},
        {"GetCruiseLineProperty", [&] { return QD_NET_GetCruiseLineProperty(handle, 2, &readLine, 1, &count); }, 0x0026,
         980, 1, bytes(980, {{0, 3}, {1, 2}})},
        {"SetCruiseLineProperty", [&] { return QD_NET_SetCruiseLineProperty(handle, &line, 1); }, 0x0025, 980, 1,
         lineBody},
        {"GetSerialProperty", [&] { return QD_NET_GetSerialProperty(login, &readSerial, 1, &count); }, 0x0029, 28, 1,
         bytes(28, {})},
        {"SetSerialProperty", [&] { return QD_NET_SetSerialProperty(login, &serial, 1); }, 0x002A, 28, 1,
         serialBody},
        // The connection record's channel, not the request's channel byte.
        {"SearchRecordFile",
         [&] { return QD_NET_SearchRecordFile(login, &searchRecord, &grep, files, 1, &count); }, 0x0050, 44, 1,
         searchBody},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stops the test at the first call that fails, since the later cases share the same
        // session and stream.
        ASSERT_EQ(c.call(), 0);
        ReceivedPacket sent = Sent(c.code);
        ASSERT_EQ(sent.code, c.code);
        EXPECT_EQ(sent.elementSize, c.elementSize);
        EXPECT_EQ(sent.count, c.count);
        EXPECT_EQ(sent.body, c.body);
    }
}

// Good replies come first and fill property and line. The refused replies afterwards use those
// values, or the 0xAB fill, to prove that nothing was written.
TEST_F(RecordPtzTest, PtzReadsTakeWhatTheReplyHoldsAndRefuseShortOnes)
{
    LogCapture log;
    // The four settings come from offsets 1, 2, 4 and 5. The 0x77 at offset 3 belongs to no field
    // and must not turn up among them.
    std::vector<char> settings = bytes(24, {{0, 9}, {1, 1}, {2, 2}, {3, 0x77}, {4, 3}, {5, 4}});
    QD_PTZ_PROPERTY property = sentinel<QD_PTZ_PROPERTY>();
    Reply(0x1031, 24, 1, settings);
    ASSERT_EQ(QD_NET_GetPTZProperty(handle, &property), 0);
    EXPECT_EQ(property.channel, 9);
    EXPECT_EQ(std::vector<int>(property.settings, property.settings + 4), (std::vector<int>{1, 2, 3, 4}));

    std::vector<char> presets;
    for (int i = 0; i < 3; ++i) {
        // Offset 66 is the last byte of the name, name[63], and 67 the first one after it. A copy
        // shifted by one byte would put the 'X' where 'z' is expected.
        std::vector<char> element = bytes(83, {{0, i}, {1, 40 + i}, {2, 50 + i}, {66, 'z'}, {67, 'X'}});
        presets.insert(presets.end(), element.begin(), element.end());
    }
    Reply(0x0024, 83, 3, presets);
    QD_PRESET_POINT_PROPERTY preset[3] = {sentinel<QD_PRESET_POINT_PROPERTY>(),
                                         sentinel<QD_PRESET_POINT_PROPERTY>(),
                                         sentinel<QD_PRESET_POINT_PROPERTY>()};
    // No reply produces a count of -5, so a count that was left alone can be told from one that
    // was set.
    int count = -5;
    // Three elements arrive and there is room for two: two are copied, count says 2, and the third
    // record keeps its fill.
    ASSERT_EQ(QD_NET_GetPresetPointProperty(handle, 1, preset, 2, &count), 0);
    EXPECT_EQ(count, 2) << "max smaller than the device's count";
    EXPECT_EQ(preset[1].bytes[0], 41);
    EXPECT_EQ(preset[1].name[63], 'z');
    EXPECT_TRUE(untouched(preset[2]));
    // With a max of zero or less, count gives the number the device holds, 3, instead of a bounded
    // one. preset[2] must stay untouched here, because a refused case further down checks its fill
    // again.
    for (int max : {0, -1}) {
        count = -5;
        ASSERT_EQ(QD_NET_GetPresetPointProperty(handle, 1, preset, max, &count), 0);
        EXPECT_EQ(count, 3);
    }
    count = -5;
    // A null buffer works as a count query as well, even with a positive max.
    ASSERT_EQ(QD_NET_GetPresetPointProperty(handle, 1, nullptr, 3, &count), 0);
    EXPECT_EQ(count, 3);

    std::vector<char> lineReply(980, 0);
    for (uint32_t j = 0; j < 32; ++j)
        putU32(lineReply, 76 + 28 * j, 7000 + j);
    Reply(0x0026, 980, 1, lineReply);
    QD_CRUISE_LINE_PROPERTY line = sentinel<QD_CRUISE_LINE_PROPERTY>();
    ASSERT_EQ(QD_NET_GetCruiseLineProperty(handle, 1, &line, 1, &count), 0);
    // Checks that the 28-byte step holds up to the last point. points[31] keeps 7031 and serves
    // below as the mark that a short reply changed nothing.
    for (uint32_t j = 0; j < 32; ++j)
        EXPECT_EQ(line.points[j].value, 7000 + j) << j;

    // A reply or element shorter than what is read from it, and refusals:
    // -1, nothing of the caller's touched.
    QD_CRUISE_POINT_PROPERTY point = sentinel<QD_CRUISE_POINT_PROPERTY>();
    QD_PTZ_SERIAL_PROPERTY serial = sentinel<QD_PTZ_SERIAL_PROPERTY>();
    // The bodies are filled with ones, so a partial copy would show in each record: the channel
    // would turn from 9 to 1, for example. The last row has a full 28-byte element and is refused
    // for its status alone.
    const struct {
        const char* name;
        uint16_t code;
        ScriptedReply reply;
        std::function<int(int*)> call;
        std::function<bool()> recordUntouched;
    } refused[] = {
        {"settings of 4 bytes", 0x1031, {0, 4, 1, std::vector<char>(4, 1)},
         [&](int*) { return QD_NET_GetPTZProperty(handle, &property); }, [&] { return property.channel == 9; }},
        {"preset elements of 60", 0x0024, {0, 60, 2, std::vector<char>(120, 1)},
         [&](int* n) { return QD_NET_GetPresetPointProperty(handle, 1, &preset[2], 1, n); },
         [&] { return untouched(preset[2]); }},
        {"cruise points of 8", 0x0028, {0, 8, 1, std::vector<char>(8, 1)},
         [&](int* n) { return QD_NET_GetCruisePointProperty(handle, 1, 1, &point, 1, n); },
         [&] { return untouched(point); }},
        {"cruise lines of 900", 0x0026, {0, 900, 1, std::vector<char>(900, 1)},
         [&](int* n) { return QD_NET_GetCruiseLineProperty(handle, 1, &line, 1, n); },
         [&] { return line.points[31].value == 7031; }},
        {"serial of 11", 0x0029, {0, 11, 1, std::vector<char>(11, 1)},
         [&](int* n) { return QD_NET_GetSerialProperty(login, &serial, 1, n); }, [&] { return untouched(serial); }},
        {"status 1", 0x0029, {1, 28, 1, std::vector<char>(28, 1)},
         [&](int* n) { return QD_NET_GetSerialProperty(login, &serial, 1, n); }, [&] { return untouched(serial); }},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        device.SetReply(c.code, c.reply);
        // Set afresh for each case, so a count written by one call cannot hide behind the next.
        int untouchedCount = -5;
        EXPECT_EQ(c.call(&untouchedCount), -1);
        EXPECT_EQ(untouchedCount, -5);
        EXPECT_TRUE(c.recordUntouched());
    }
    // The 6 covers offsets 0 to 5, up to the last setting. The 964 in the next check is the end of
    // the 32nd cruise point, so the 16 bytes after it are not required of a reply.
    EXPECT_TRUE(log.Has("GetPTZProperty", "reply of 4 bytes is shorter than the 6 read from it\n"));
    EXPECT_TRUE(log.Has("GetCruiseLineProperty", "reply elements of 900 bytes are shorter than the 964 read from each\n"));

    // A write of no elements is allowed, so the -1 here comes from the device's status 1 and not
    // from the count.
    Reply(0x002A, 0, 0, {}, 1);
    EXPECT_EQ(QD_NET_SetSerialProperty(login, &serial, 0), -1) << "a refused write";
}

// Bad arguments must be turned down before anything is sent. The return value alone would not
// prove that, so the device's log is checked too.
TEST_F(RecordPtzTest, BadCountsSendNothing)
{
    QD_PRESET_POINT_PROPERTY preset[1]{};
    QD_CRUISE_POINT_PROPERTY point[1]{};
    QD_CRUISE_LINE_PROPERTY line[1]{};
    QD_PTZ_SERIAL_PROPERTY serial[1]{};
    QD_PLAYBACK_FILE_INFO files[1]{};
    QD_PLAYBACK_GREP_INFO grep{};
    _QD_CLIENTINFO searchRecord = StreamRecord(1);
    // Marks where the log stands, so that the requests of login and stream start are not counted.
    size_t before = device.Received().size();
    EXPECT_EQ(QD_NET_SetPresetPointProperty(handle, preset, -1), -1);
    EXPECT_EQ(QD_NET_SetCruisePointProperty(handle, point, -3), -1);
    EXPECT_EQ(QD_NET_SetCruiseLineProperty(handle, line, -1), -1);
    EXPECT_EQ(QD_NET_SetSerialProperty(login, serial, -2), -1);
    // A null array is refused together with a positive count. The reads below it have a good
    // buffer but no place to store the count.
    EXPECT_EQ(QD_NET_SetPresetPointProperty(handle, nullptr, 2), -1);
    EXPECT_EQ(QD_NET_GetPresetPointProperty(handle, 1, preset, 1, nullptr), -1);
    EXPECT_EQ(QD_NET_GetCruisePointProperty(handle, 1, 1, point, 1, nullptr), -1);
    EXPECT_EQ(QD_NET_GetCruiseLineProperty(handle, 1, line, 1, nullptr), -1);
    EXPECT_EQ(QD_NET_GetSerialProperty(login, serial, 1, nullptr), -1);
    EXPECT_EQ(QD_NET_SearchRecordFile(login, &searchRecord, &grep, files, 1, nullptr), -1);
    EXPECT_EQ(QD_NET_PTZCtrl(handle, nullptr), -1);
    size_t after = 0;
    // Packets of code 0x0006 are left out, so one that arrives in the meantime does not fail the
    // test.
    for (size_t i = before; i < device.Received().size(); ++i)
        after += device.Received()[i].code != 0x0006 ? 1 : 0;
    EXPECT_EQ(after, 0u);
}

TEST_F(RecordPtzTest, FoundFilesInHostTimeBoundedByMaxAndTheReply)
{
    // The expected times below rest on this offset: 1000000 - 28800 = 971200 and 1003600 - 28800 =
    // 974800.
    ASSERT_EQ(netaccess_zul::CLoginAccess::GetTimeZone(), -28800);
    devicesim::Recording early;
    early.channel = 2;
    early.fileNumber = 1;
    early.start = 1000000;
    early.stop = 1003600;
    early.further = 0xCAFE;
    early.name = "early.h264";
    devicesim::Recording wrapping = early;
    wrapping.fileNumber = 2;
    // Earlier than the offset is long: 1000 - 28800 = -27800, which as an unsigned 32-bit value is
    // 4294967296 - 27800 = 4294939496.
    wrapping.start = 1000;
    wrapping.stop = 2000;
    device.AddRecording(early);
    device.AddRecording(wrapping);
    _QD_CLIENTINFO searchRecord = StreamRecord(2);
    QD_PLAYBACK_GREP_INFO grep{};
    grep.startTime = 0;
    grep.stopTime = 2000000;
    QD_PLAYBACK_FILE_INFO files[4];
    for (auto& file : files)
        file = sentinel<QD_PLAYBACK_FILE_INFO>();
    int count = 0;
    ASSERT_EQ(QD_NET_SearchRecordFile(login, &searchRecord, &grep, files, 4, &count), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(files[0].startTime, 971200u);
    EXPECT_EQ(files[0].stopTime, 974800u);
    EXPECT_EQ(files[0].channel, 2);
    EXPECT_EQ(files[0].fileNumber, 1u);
    EXPECT_EQ(files[0].furtherValue, 0xCAFEu);
    EXPECT_STREQ(files[0].fileName, "early.h264");
    EXPECT_EQ(files[0].reserved1[0], kUntouched) << "bytes no field names stay as they were";
    EXPECT_EQ(files[1].startTime, 4294939496u) << "wraps in 32 bits";
    // There was room for four files and two were found, so the records past the count keep their
    // fill.
    EXPECT_TRUE(untouched(files[2]));

    // 600 files to a search with max 512.
    for (uint32_t i = 0; i < 600; ++i) {
        // Channel 7 keeps these apart from the two files on channel 2. Numbers run from 1000 to
        // 1599, so the last one that fits into 512 records is 1511.
        devicesim::Recording file = early;
        file.channel = 7;
        file.fileNumber = 1000 + i;
        device.AddRecording(file);
    }
    _QD_CLIENTINFO many = StreamRecord(7);
    std::vector<QD_PLAYBACK_FILE_INFO> found(600);
    ASSERT_EQ(QD_NET_SearchRecordFile(login, &many, &grep, found.data(), 512, &count), 0);
    EXPECT_EQ(count, 512);
    EXPECT_EQ(found[511].fileNumber, 1511u);
    // As with the presets, a max of zero or less yields the full number, 600.
    for (int max : {0, -4}) {
        count = -1;
        ASSERT_EQ(QD_NET_SearchRecordFile(login, &many, &grep, found.data(), max, &count), 0);
        EXPECT_EQ(count, 600);
    }
    count = -1;
    ASSERT_EQ(QD_NET_SearchRecordFile(login, &many, &grep, nullptr, 512, &count), 0);
    EXPECT_EQ(count, 600);

    // A non-zero element size with count 0 is one element.
    std::vector<char> one(164, 0);
    // The file number sits at offset 4 of a 164-byte element.
    putU32(one, 4, 42);
    Reply(0x0050, 164, 0, one);
    ASSERT_EQ(QD_NET_SearchRecordFile(login, &many, &grep, found.data(), 512, &count), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(found[0].fileNumber, 42u);
}

TEST_F(RecordPtzTest, ShortOrRefusedSearchRepliesChangeNothing)
{
    LogCapture log;
    // The simulated device now builds its own search replies with elements of 100 bytes, less than
    // the 164 that are read from each.
    device.Settings().recordElementSize = 100;
    devicesim::Recording file;
    file.channel = 2;
    // 10 to 20 lies inside the searched range of 0 to 100, so the reply really holds an element
    // that can be refused.
    file.start = 10;
    file.stop = 20;
    device.AddRecording(file);
    _QD_CLIENTINFO searchRecord = StreamRecord(2);
    QD_PLAYBACK_GREP_INFO grep{};
    grep.stopTime = 100;
    QD_PLAYBACK_FILE_INFO found = sentinel<QD_PLAYBACK_FILE_INFO>();
    int count = -5;
    EXPECT_EQ(QD_NET_SearchRecordFile(login, &searchRecord, &grep, &found, 1, &count), -1);
    EXPECT_EQ(count, -5);
    EXPECT_TRUE(untouched(found));
    EXPECT_TRUE(log.Has("SearchRecordFile", "reply elements of 100 bytes are shorter than the 164 read from each\n"));

    // This element is long enough, so it is status 3 alone that turns the reply down.
    Reply(0x0050, 164, 1, std::vector<char>(164, 1), 3);
    EXPECT_EQ(QD_NET_SearchRecordFile(login, &searchRecord, &grep, &found, 1, &count), -1);
    EXPECT_EQ(count, -5);
    EXPECT_TRUE(untouched(found));
}

TEST_F(RecordPtzTest, SearchWaitsForTheSessionToComeBack)
{
    // The re-login comes two seconds after the loss.
    QD_NET_SetWaitTime(1000, -1, 2);
    devicesim::Recording file;
    file.channel = 2;
    file.start = 10;
    file.stop = 20;
    device.AddRecording(file);
    device.InjectFault(Fault::DropCommand);
    // Code 1 tells that the session is offline. Without this wait the search could still start on
    // the old connection and have nothing to wait for.
    ASSERT_TRUE(MessageLog::Instance().WaitFor(1, 2000));
    auto start = Clock::now();
    _QD_CLIENTINFO searchRecord = StreamRecord(2);
    QD_PLAYBACK_GREP_INFO grep{};
    grep.stopTime = 100;
    QD_PLAYBACK_FILE_INFO found;
    int count = 0;
    EXPECT_EQ(QD_NET_SearchRecordFile(login, &searchRecord, &grep, &found, 1, &count), 0);
    EXPECT_EQ(count, 1);
    // Part of the two seconds may have passed before the clock was started, so the bound is one
    // second and not two.
    EXPECT_GE(msSince(start), 1000) << "it waited for the re-login";
    EXPECT_TRUE(MessageLog::Instance().WaitFor(0, 1000));
}

TEST_F(RecordPtzTest, SearchGivesUpAfterFiveSecondsOffline)
{
    QD_NET_SetWaitTime(1000, -1, 1);
    LogCapture log;
    // Far more refusals than there can be tries, one a second, within this test, so the session
    // stays offline throughout.
    device.RefuseLogins(1000);
    device.InjectFault(Fault::DropCommand);
    ASSERT_TRUE(MessageLog::Instance().WaitFor(1, 2000));
    _QD_CLIENTINFO searchRecord = StreamRecord(2);
    QD_PLAYBACK_GREP_INFO grep{};
    QD_PLAYBACK_FILE_INFO found;
    int count = -5;
    auto start = Clock::now();
    EXPECT_EQ(QD_NET_SearchRecordFile(login, &searchRecord, &grep, &found, 1, &count), -1);
    // Slightly under five seconds, to leave room for timer rounding.
    EXPECT_GE(msSince(start), 4900);
    EXPECT_EQ(count, -5);
    // The search gave up before sending, so no request may turn up at the device.
    EXPECT_EQ(Requests(0x0050), 0);
    // "login timed out" in the GBK code page.
    EXPECT_TRUE(log.Has("SearchRecordFile", "------------\xB5\xC7\xC2\xBC\xB3\xAC\xCA\xB1\xA3\xA1-------------\n"));
    // Configuration commands do not wait: offline is -1 at once.
    QD_PTZ_OPTION option{0, 1, 0};
    start = Clock::now();
    EXPECT_EQ(QD_NET_PTZCtrl(handle, &option), -1);
    EXPECT_LT(msSince(start), 100);
}
