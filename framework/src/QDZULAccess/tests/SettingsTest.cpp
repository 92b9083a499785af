// The device settings commands through the exports and the simulated
// device: each write's request byte for byte, the read that brings it back
// through the device's stored settings, the edge cases of the layouts, and
// the failure paths of every command.
#include "ConfigFixture.h"

#include <CClient.h>
#include <DesCipher.h>

#include <fstream>
#include <unistd.h>

using namespace qdzul_test;
using devicesim::ScriptedReply;
using netaccess_zul::CClient;

namespace {

// The expected log texts. Which one applies depends on the command and not simply on reading or
// writing: SetDDNS logs the write text while SetSmtp logs the server one, and Reboot shares the
// write text.
const std::string kServerTimeout = "*********server back time out**********\n";
const std::string kReadTimeout = "*********获取参数超时**********\n";
const std::string kWriteTimeout = "*********设置参数超时**********\n";

// A write and its read: what the write sends, and which record bytes the
// read leaves alone (they must keep the sentinel).
struct PairRow {
    // The name appears in the trace of a failing row. RunPairs needs no knowledge of the record
    // type, because write, read and body all take it as untyped memory of recordSize bytes.
    const char* name;
    uint16_t writeCode;
    uint16_t readCode;
    // Size of the request's single element, the same for the write and the read. It is a wire size
    // and need not equal recordSize: the recorder motion element takes 1124 bytes.
    uint32_t size;
    std::function<int(const void* record)> write;
    std::function<int(void* record)> read;
    // Builds the expected write body from the same record bytes that were passed to the write,
    // independently of the library's own encoding.
    std::function<std::vector<char>(const void* record)> body;
    size_t recordSize;
    std::vector<std::pair<size_t, size_t>> kept;  // (offset, width) not filled by a read
    int channel;                                   // what byte 0 of both requests carries
    bool readsChannel = false;                     // the record's byte 0 takes reply byte 0
};

// Wraps two typed exports and a layout function into an untyped row. The handle is captured by
// value, so the rows have to be built after the login and the stream exist. R is named explicitly
// at each use, which lets a lambda convert to the fill function.
template <typename R>
PairRow pair(const char* name, uint16_t writeCode, uint16_t readCode, uint32_t size, int (*set)(int, R*),
             int (*get)(int, R*), int handle, std::function<void(std::vector<char>&, const R&)> fill,
             std::vector<std::pair<size_t, size_t>> kept = {}, int channel = 0)
{
    PairRow row;
    row.name = name;
    row.writeCode = writeCode;
    row.readCode = readCode;
    row.size = size;
    // The exports take a non-const record even for writing, hence the cast.
    row.write = [set, handle](const void* r) { return set(handle, static_cast<R*>(const_cast<void*>(r))); };
    row.read = [get, handle](void* r) { return get(handle, static_cast<R*>(r)); };
    row.body = [size, fill, channel](const void* r) {
        // Starts from a zeroed body with only the channel set; fill then places the fields. Bytes
        // that fill does not touch are therefore expected to be zero on the wire, so stray padding
        // from the record would show up.
        std::vector<char> body = bytes(size, {{0, channel}});
        fill(body, *static_cast<const R*>(r));
        return body;
    };
    row.recordSize = sizeof(R);
    row.kept = std::move(kept);
    row.channel = channel;
    return row;
}

// Builds the row of a command that fills one record. shortBytes is one less than the reply length
// the read needs: the camera masks end at 12 + 192 = 204, so their row gives 203. When a layout
// grows, this number must follow it.
template <typename R>
CommandRow readRow(const char* function, uint16_t code, bool stream, int (*get)(int, R*), std::string line,
                   uint32_t shortBytes)
{
    return CommandRow{function, code, stream, sizeof(R),
                      [get](int h, void* r, int*) { return get(h, static_cast<R*>(r)); }, std::move(line), shortBytes};
}

// Builds the row of a command that returns no record, so the record size is 0 and the lambda
// ignores the output pointer and the count. It makes its own patterned record for each call.
template <typename R>
CommandRow writeRow(const char* function, uint16_t code, bool stream, int (*set)(int, R*), std::string line)
{
    return CommandRow{function, code, stream, 0,
                      [set](int h, void*, int*) {
                          R record = patterned<R>();
                          return set(h, &record);
                      },
                      std::move(line)};
}

// List reads differ in their extra arguments, such as selector and maximum, so this takes a
// std::function: each row's lambda fixes those and passes on only handle, record and count.
template <typename R>
CommandRow listReadRow(const char* function, uint16_t code, bool stream,
                       std::function<int(int, R*, int*)> get, std::string line, uint32_t shortBytes)
{
    return CommandRow{function, code, stream, sizeof(R),
                      [get](int h, void* r, int* n) { return get(h, static_cast<R*>(r), n); }, std::move(line),
                      shortBytes};
}

// Sends two records made with different seeds, so the request is a real list and not a single
// element.
template <typename R>
CommandRow listWriteRow(const char* function, uint16_t code, bool stream, int (*set)(int, R*, int),
                        std::string line)
{
    return CommandRow{function, code, stream, 0,
                      [set](int h, void*, int*) {
                          R records[2] = {patterned<R>(1), patterned<R>(2)};
                          return set(h, records, 2);
                      },
                      std::move(line)};
}

// Adds the write-and-read comparison and direct access to the session object. The login, stream
// handle, device and request checks are used from the base fixture.
class SettingsTest : public ConfigTest {
protected:
    void RunPairs(const std::vector<PairRow>& rows)
    {
        for (const PairRow& row : rows) {
            SCOPED_TRACE(row.name);
            std::vector<unsigned char> written(row.recordSize);
            // A repeating pattern from 1 to 250 with a step of 7: byte 0 is 14, byte 1 is 21. No
            // byte is zero, so a field the write forgets differs from the zero left in the
            // request.
            for (size_t i = 0; i < written.size(); ++i)
                written[i] = static_cast<unsigned char>(1 + (i * 7 + 13) % 250);
            ASSERT_EQ(row.write(written.data()), 0);
            // The write is checked as one element of row.size bytes, against the body built from
            // the record just sent.
            ExpectSent(row.writeCode, row.size, 1, row.body(written.data()));
            // Filled with the sentinel, so a byte the read does not set can be told from one it
            // sets to zero.
            std::vector<unsigned char> back(row.recordSize, kUntouched);
            ASSERT_EQ(row.read(back.data()), 0);
            // A read request has the full element size as well, but carries only the channel in
            // byte 0.
            ExpectSent(row.readCode, row.size, 1, bytes(row.size, {{0, row.channel}}));
            std::vector<unsigned char> wanted = written;
            // These offsets count within the caller's record, not within the wire element. Here
            // the sentinel must have survived the read.
            for (const auto& kept : row.kept)
                std::memset(wanted.data() + kept.first, kUntouched, kept.second);
            // For these rows the reply's channel byte replaces the pattern value the record was
            // written with.
            if (row.readsChannel)
                wanted[0] = static_cast<unsigned char>(row.channel);
            // Compares whole records, so a field read from the wrong offset and a write into a gap
            // both fail.
            EXPECT_EQ(back, wanted);
        }
    }
    // The session behind the login, for the channel-number variants.
    template <typename Call>
    int OnSession(Call call)
    {
        // Looks up the session object for the login. With no session the call is skipped and -1
        // returned, and nothing has to be released.
        CClient* session = CClient::GetClientObject(login);
        if (session == nullptr)
            return -1;
        int result = call(*session);
        // Pairs with the successful lookup above. The result is held in a local so that the
        // release also happens when the command itself failed.
        CClient::ReleaseClientObject(login);
        return result;
    }
};

// Places 7 days of 6 periods. A period takes 8 bytes on the wire: three schedule bytes, a zero,
// three more, a zero; a day takes 48 and the whole block 336. With base 28, day 6 period 5 starts
// at 28 + 288 + 40 = 356 and fills 356 to 358 and 360 to 362. The array reference fixes the
// dimensions at compile time.
void putSchedule(std::vector<char>& body, size_t base, const uint8_t (&schedule)[7][6][6])
{
    for (int d = 0; d < 7; ++d) {
        for (int p = 0; p < 6; ++p) {
            place(body, base + 48 * d + 8 * p, schedule[d][p], 3);
            place(body, base + 48 * d + 8 * p + 4, schedule[d][p] + 3, 3);
        }
    }
}

}  // namespace

// Sends each kind of settings record and reads it back. Each row gives the write code, the read
// code, the element size and the layout. Rows that go through the stream handle expect the
// stream's channel in byte 0; rows that go through the login expect 0 there.
TEST_F(SettingsTest, SingleRecordsGoOutAtTheirOffsetsAndComeBack)
{
    const int s = kStreamChannel;
    std::vector<PairRow> rows = {
        pair<QD_VIDEOCOVER_PROPERTY>(
            "camera masks", 0x1020, 0x1021, 204, QD_NET_SetVideoCover, QD_NET_GetVideoCover, handle,
            [](std::vector<char>& b, const QD_VIDEOCOVER_PROPERTY& r) {
                // Two bytes at 1 and 2, then byte 3 stays zero so that the block starts at 4. The
                // areas fill the element to its end: 12 + 192 = 204.
                place(b, 1, r.settings, 2);
                place(b, 4, r.block, 8);
                place(b, 12, r.areas, 192);
            },
            {{2, 1}, {11, 1}}, s),
        pair<QD_NVR_VIDEOCOVER_PROPERTY>(
            "recorder masks", 0x1020, 0x1021, 552, QD_NET_SetDvrVideoCover, QD_NET_GetDvrVideoCover, handle,
            [](std::vector<char>& b, const QD_NVR_VIDEOCOVER_PROPERTY& r) {
                // Only bytes 1, 4 and 8 to 135 are filled. The rest of the 552-byte element has to
                // stay zero.
                place(b, 1, &r.setting1, 1);
                place(b, 4, &r.setting4, 1);
                place(b, 8, r.areas, 128);
            },
            // The channel byte comes back as the stream's channel.
            {{2, 2}, {5, 3}}, s),
        pair<QD_MOTION_DETECT_INFO>(
            "camera motion", 0x1009, 0x1008, 204, QD_NET_ClientSetMDInfo, QD_NET_ClientGetMDInfo, login,
            [](std::vector<char>& b, const QD_MOTION_DETECT_INFO& r) {
                place(b, 1, r.settings, 3);
                place(b, 4, r.block, 8);
                place(b, 12, r.areas, 192);
            },
            {{11, 1}}),
        pair<QD_MOTIONDETECTION_EX_PROPERTY>(
            "extended motion", 0x100B, 0x100A, 552, QD_NET_SetMDInfo, QD_NET_GetMDInfo, login,
            [](std::vector<char>& b, const QD_MOTIONDETECTION_EX_PROPERTY& r) {
                // Byte 2 stays zero between the two settings, and bytes 5 to 7 before the grid.
                place(b, 1, &r.setting1, 1);
                place(b, 3, &r.setting3, 1);
                place(b, 4, &r.setting4, 1);
                place(b, 8, &r.grid, 128);
            },
            {{3, 1}, {5, 3}}),
        pair<QD_NVR_MOTIONDETECTION_PROPERTY>(
            "recorder motion", 0x1009, 0x1008, 1124, QD_NET_SetDvrMDInfo, QD_NET_GetDvrMDInfo, login,
            [](std::vector<char>& b, const QD_NVR_MOTIONDETECTION_PROPERTY& r) {
                // The fields lie far apart: settings at 1 to 8, grid at 16 to 143, the two blocks
                // from 544 to 867 without a gap between them, and two closing bytes at 1104. The
                // stretches between are expected as zeros.
                place(b, 1, r.settings, 8);
                place(b, 16, &r.grid, 128);
                place(b, 544, r.block1, 64);
                place(b, 608, r.block2, 260);
                place(b, 1104, r.closing, 2);
            },
            {{9, 7}, {470, 2}}),
        pair<QD_SMTP_PROPERTY>(
            "e-mail", 0x1011, 0x1010, 1372, QD_NET_SetSmtp2, QD_NET_GetSmtp2, handle,
            [](std::vector<char>& b, const QD_SMTP_PROPERTY& r) {
                // Lists the parts one by one: 24, 64, 64 and 1200 bytes from offset 4, which end
                // at 1356. The remaining 16 bytes of the element stay zero.
                place(b, 1, &r.setting, 1);
                place(b, 4, r.values, 24);
                place(b, 28, r.text1, 64);
                place(b, 92, r.text2, 64);
                place(b, 156, r.texts, 1200);
            },
            {{1, 3}}, s),
        pair<QD_SMTP_PROPERTY>(
            "e-mail by login", 0x1011, 0x1010, 1372, QD_NET_SetSmtp, QD_NET_GetSmtp, login,
            [](std::vector<char>& b, const QD_SMTP_PROPERTY& r) {
                // The same element as in the row before, taken as one run: 24 + 64 + 64 + 1200 =
                // 1352 bytes. This relies on the fields following each other in the record without
                // padding.
                place(b, 1, &r.setting, 1);
                place(b, 4, r.values, 1352);
            },
            {{1, 3}}),
        pair<QD_FTP_PROPERTY>(
            "FTP", 0x1013, 0x1012, 488, QD_NET_SetFtp, QD_NET_GetFtp, login,
            [](std::vector<char>& b, const QD_FTP_PROPERTY& r) {
                // The parts after the value are 64, 200 and 200 bytes and end at 472; 16 zero
                // bytes complete the 488.
                place(b, 1, &r.setting, 1);
                place(b, 4, &r.value, 4);
                place(b, 8, r.block, 64);
                place(b, 72, r.text1, 200);
                place(b, 272, r.text2, 200);
            },
            {{1, 3}}),
        pair<QD_FTP_PROPERTY>(
            "FTP by stream", 0x1013, 0x1012, 488, QD_NET_SetFtp2, QD_NET_GetFtp2, handle,
            [](std::vector<char>& b, const QD_FTP_PROPERTY& r) {
                place(b, 1, &r.setting, 1);
                // One run of 4 + 64 + 200 + 200 = 468 bytes, equal to the separate parts of the
                // login row.
                place(b, 4, &r.value, 468);
            },
            {{1, 3}}, s),
        pair<QD_DDNS_PROPERTY>(
            "DDNS", 0x1018, 0x1019, 208, QD_NET_SetDDNS2, QD_NET_GetDDNS2, handle,
            [](std::vector<char>& b, const QD_DDNS_PROPERTY& r) {
                // Three settings at 1 to 3, then the text directly after them at 4 to 35. The two
                // last values fill the element up to 208.
                place(b, 1, r.settings, 3);
                place(b, 4, r.text, 32);
                place(b, 36, &r.value36, 4);
                place(b, 40, r.block, 160);
                place(b, 200, &r.value200, 4);
                place(b, 204, &r.value204, 4);
            },
            {{35, 1}}, s),
        pair<QD_DISPLAY_PROPERTY>(
            "display", 0x1022, 0x1023, 228, QD_NET_SetOSD2, QD_NET_GetOSD2, handle,
            [](std::vector<char>& b, const QD_DISPLAY_PROPERTY& r) {
                // Ten settings sent as two groups of five, at 1 to 5 and at 7 to 11. Byte 6
                // between them is not used, so a plain copy of ten bytes would shift the second
                // group.
                place(b, 1, r.settings, 5);
                place(b, 7, r.settings + 5, 5);
                place(b, 12, r.block, 200);
                place(b, 212, &r.last, 1);
            },
            {{0, 1}}, s),
        pair<QD_AUDIO_PROPERTY>(
            "audio", 0x1016, 0x1017, 24, QD_NET_SetAudio, QD_NET_GetAudio, login,
            [](std::vector<char>& b, const QD_AUDIO_PROPERTY& r) { place(b, 1, r.settings, 4); }),
        pair<QD_AUDIO_PROPERTY>(
            "audio by stream", 0x1016, 0x1017, 24, QD_NET_SetAudio2, QD_NET_GetAudio2, handle,
            [](std::vector<char>& b, const QD_AUDIO_PROPERTY& r) { place(b, 1, r.settings, 4); }, {}, s),
        pair<QD_REGULAR_RECORD_PROPERTY>(
            "camera recording schedule", 0x1032, 0x1033, 380, QD_NET_SetRegularRecordProperty,
            QD_NET_GetRegularRecordProperty, login,
            [](std::vector<char>& b, const QD_REGULAR_RECORD_PROPERTY& r) {
                // Six settings at 4 to 9 and the schedule from 28 to 363. The element goes on to
                // 380, with zeros.
                place(b, 4, r.settings, 6);
                putSchedule(b, 28, r.schedule);
            }),
        pair<QD_NVR_REGULAR_RECORD_PROPERTY>(
            "recorder recording schedule", 0x1032, 0x1033, 540, QD_NET_SetNvrRegularRecordProperty,
            QD_NET_GetNvrRegularRecordProperty, login,
            [](std::vector<char>& b, const QD_NVR_REGULAR_RECORD_PROPERTY& r) {
                place(b, 4, r.settings, 6);
                // The recorder form takes the week as one run of 496 bytes, without splitting it
                // into periods.
                place(b, 28, r.week, 496);
            }),
        pair<QD_REGULAR_SNAP_PROPERTY>(
            "camera snapshot schedule", 0x1034, 0x1035, 380, QD_NET_SetRegularSnapProperty,
            QD_NET_GetRegularSnapProperty, login,
            [](std::vector<char>& b, const QD_REGULAR_SNAP_PROPERTY& r) {
                // Unlike the recording schedule this one also fills byte 1, and it has seven
                // settings instead of six.
                place(b, 1, &r.setting1, 1);
                place(b, 4, r.settings, 7);
                putSchedule(b, 28, r.schedule);
            }),
        pair<QD_NVR_REGULAR_SNAP_PROPERTY>(
            "recorder snapshot schedule", 0x1034, 0x1035, 540, QD_NET_SetNvrRegularSnapProperty,
            QD_NET_GetNvrRegularSnapProperty, login,
            [](std::vector<char>& b, const QD_NVR_REGULAR_SNAP_PROPERTY& r) {
                place(b, 1, &r.setting1, 1);
                place(b, 4, r.settings, 7);
                // Only 260 bytes of the week are sent here, against 496 for the recording
                // schedule. The check with 0xFF below pins this end.
                place(b, 28, r.week, 260);
            }),
        pair<QD_ROI_PROPERTY>(
            "regions of interest", 0x1042, 0x1043, 180, QD_NET_SetROIProperty, QD_NET_GetROIProperty, login,
            [](std::vector<char>& b, const QD_ROI_PROPERTY& r) {
                place(b, 1, r.settings, 2);
                // Eight regions of 20 bytes from offset 4: 16 bytes of values, 3 settings and one
                // unused byte. That last byte gives the gaps listed below, 23 + 20 * i, so 23 for
                // the first region and 163 for the last.
                for (int i = 0; i < 8; ++i) {
                    place(b, 4 + 20 * i, r.regions[i].values, 16);
                    place(b, 20 + 20 * i, r.regions[i].settings, 3);
                }
            },
            {{2, 2}, {23, 1}, {43, 1}, {63, 1}, {83, 1}, {103, 1}, {123, 1}, {143, 1}, {163, 1}}),
        pair<QD_LDC_PROPERTY>(
            "lens correction", 0x1040, 0x1041, 32, QD_NET_SetLDCProperty, QD_NET_GetLDCProperty, login,
            [](std::vector<char>& b, const QD_LDC_PROPERTY& r) {
                // The three values end at byte 15, so half of the 32-byte element is zero.
                place(b, 1, &r.setting, 1);
                place(b, 4, r.values, 12);
            },
            {{1, 3}}),
        pair<QD_VIDEO_OUTPUT_PROPERTY>(
            "video output", 0x1046, 0x1047, 20, QD_NET_SetVideoOutputProperty, QD_NET_GetVideoOutputProperty, login,
            [](std::vector<char>& b, const QD_VIDEO_OUTPUT_PROPERTY& r) { place(b, 1, r.settings, 2); }),
        pair<QD_COMMON_SYS_PROPERTY>(
            "common system (read code even)", 0x2011, 0x2010, 52, QD_NET_SetCommonSysProperty,
            QD_NET_GetCommonSysProperty, login,
            [](std::vector<char>& b, const QD_COMMON_SYS_PROPERTY& r) {
                // Bytes 1 to 3, 4 to 35 and 36 to 37 follow each other without a gap. The record's
                // first byte is not filled by the read, hence the kept pair.
                place(b, 1, r.settings, 3);
                place(b, 4, r.block, 32);
                place(b, 36, r.closing, 2);
            },
            {{0, 1}}),
    };
    for (PairRow& row : rows) {
        std::string name = row.name;
        // Set here by name, because pair() has no parameter for it. A renamed row must be renamed
        // here too; otherwise the comparison would expect the pattern value in byte 0 and fail.
        row.readsChannel = name == "recorder masks" || name == "extended motion" || name == "recorder motion";
    }
    RunPairs(rows);

    // Schedules: day 0 period 1 at 36..38 and 40..42, day 6 up to 363; the
    // recorder snapshot block ends at 287.
    QD_REGULAR_RECORD_PROPERTY schedule{};
    // Distinct values in one period show that its two halves are split around the zero byte at 39
    // and not merely copied.
    schedule.schedule[0][1][0] = 1;
    schedule.schedule[0][1][1] = 2;
    schedule.schedule[0][1][2] = 3;
    schedule.schedule[0][1][3] = 4;
    schedule.schedule[0][1][4] = 5;
    schedule.schedule[0][1][5] = 6;
    schedule.schedule[6][5][5] = 7;
    ASSERT_EQ(QD_NET_SetRegularRecordProperty(login, &schedule), 0);
    // The 7 stands at 28 + 6 * 48 + 5 * 8 + 4 + 2 = 362, the last schedule byte sent; 363 is the
    // zero that closes the period.
    ExpectSent(0x1032, 380, 1, bytes(380, {{36, 1}, {37, 2}, {38, 3}, {40, 4}, {41, 5}, {42, 6}, {362, 7}}));
    QD_NVR_REGULAR_SNAP_PROPERTY snap{};
    // The whole field is filled, so any byte sent beyond the 260 would show as 0xFF instead of
    // zero.
    std::memset(snap.week, 0xFF, sizeof(snap.week));
    ASSERT_EQ(QD_NET_SetNvrRegularSnapProperty(login, &snap), 0);
    std::vector<char> snapBody = Sent(0x1034).body;
    EXPECT_EQ(static_cast<unsigned char>(snapBody[287]), 0xFF);
    // The tail from 288 to 539 is 540 - 288 = 252 bytes.
    EXPECT_EQ(std::count(snapBody.begin() + 288, snapBody.end(), 0), 252);
}

// Follows the channel number into the request. The session methods take it as an argument, the
// login exports send 0 and the stream exports send the stream's channel. The second half checks
// which reply bytes the two scope reads take.
TEST_F(SettingsTest, ChannelsTravelAsTheirLowByte)
{
    // The image: channel, channel modulo 10; byte 20 zero, the second group from 21.
    QD_IMAGE_PROPERTY image = patterned<QD_IMAGE_PROPERTY>();
    // Goes through the session object, because the login export takes no channel. Channel 13
    // becomes byte 0 = 13 and byte 1 = 13 % 10 = 3.
    ASSERT_EQ(OnSession([&](CClient& session) { return session.SetVideoParam2(13, image); }), 0);
    std::vector<char> imageBody = bytes(36, {{0, 13}, {1, 3}});
    // Values fill 2 to 19 and 21 to 26. Byte 20 must stay zero, so the two groups cannot be sent
    // as one run.
    place(imageBody, 2, image.values1, 18);
    place(imageBody, 21, image.values2, 6);
    ExpectSent(0x1005, 36, 1, imageBody);
    QD_IMAGE_PROPERTY imageBack = sentinel<QD_IMAGE_PROPERTY>();
    ASSERT_EQ(OnSession([&](CClient& session) { return session.GetVideoParam2(13, &imageBack); }), 0);
    ExpectSent(0x1004, 36, 1, bytes(36, {{0, 13}, {1, 3}}));
    // The bytes before the values are not filled by the read, although the reply carries a channel
    // there.
    EXPECT_EQ(imageBack.leading[0], kUntouched);
    EXPECT_EQ(std::memcmp(imageBack.values1, image.values1, 18), 0);
    EXPECT_EQ(std::memcmp(imageBack.values2, image.values2, 6), 0);
    ASSERT_EQ(QD_NET_SetImageProperty(login, &image), 0);
    // The login export stands for channel 0, so its remainder in byte 1 is 0 as well.
    EXPECT_EQ(Sent(0x1005).body[0], 0);
    EXPECT_EQ(Sent(0x1005).body[1], 0);

    QD_DISPLAY_PROPERTY display = sentinel<QD_DISPLAY_PROPERTY>();
    // 260 does not fit one byte: 260 - 256 = 4 is what goes out.
    ASSERT_EQ(OnSession([&](CClient& session) { return session.GetOSD2(260, &display); }), 0);
    EXPECT_EQ(Sent(0x1023).body[0], 4);
    ASSERT_EQ(QD_NET_GetOSD(login, &display), 0);
    EXPECT_EQ(Sent(0x1023).body[0], 0);
    ASSERT_EQ(QD_NET_GetOSD2(handle, &display), 0);
    EXPECT_EQ(Sent(0x1023).body[0], kStreamChannel);

    // Scope reads: the channel scope takes 68 bytes, the encoding scope bytes 1 and 3..1026.
    std::vector<char> scope(68);
    // Each byte holds its position plus one. Block byte 63 is therefore 64, and bytes 64 to 67
    // hold 0x41 to 0x44, which read as a little-endian word give 0x44434241.
    for (size_t i = 0; i < scope.size(); ++i)
        scope[i] = static_cast<char>(i + 1);
    device.SetReply(0x1100, ScriptedReply{0, 68, 1, scope});
    QD_CHANNEL_SCOPE channels = sentinel<QD_CHANNEL_SCOPE>();
    ASSERT_EQ(QD_NET_GetChannelScope(login, &channels), 0);
    // This scope read sends no body at all, in contrast to the encoding scope below, whose request
    // is as large as its reply.
    ExpectSent(0x1100, 0, 0, {});
    EXPECT_EQ(channels.block[63], 64);
    EXPECT_EQ(channels.value, 0x44434241u);
    std::vector<char> encodingScope(1027, 0);
    encodingScope[1] = 9;
    // Byte 2 belongs to no field. The 77 would turn up in the block if the read started one byte
    // too early.
    encodingScope[2] = 77;
    encodingScope[3] = 10;
    encodingScope[1026] = 11;
    device.SetReply(0x1102, ScriptedReply{0, 1027, 1, encodingScope});
    QD_ENCODING_SCOPE encoding = sentinel<QD_ENCODING_SCOPE>();
    ASSERT_EQ(QD_NET_GetEncodingScope2(handle, &encoding), 0);
    ExpectSent(0x1102, 1027, 1, [] {
        std::vector<char> b(1027, 0);
        b[0] = kStreamChannel;
        return b;
    }());
    EXPECT_EQ(encoding.value, 9);
    EXPECT_EQ(encoding.block[0], 10);
    // The block covers reply bytes 3 to 1026, so its last index is 1026 - 3 = 1023.
    EXPECT_EQ(encoding.block[1023], 11);
    ASSERT_EQ(QD_NET_GetEncodingScope(login, &encoding), 0);
    EXPECT_EQ(Sent(0x1102).body[0], 0);
}

// Sends three encoding records whose stream numbers lie on both sides of the limit of 10, then
// reads them back. Below 10 the element also carries bytes 6 to 13; from 10 on these stay zero in
// the request and untouched in the record.
TEST_F(SettingsTest, EncodingLayoutFollowsTheStreamNumber)
{
    QD_ENCODING_PROPERTY records[3] = {patterned<QD_ENCODING_PROPERTY>(1), patterned<QD_ENCODING_PROPERTY>(2),
                                       patterned<QD_ENCODING_PROPERTY>(3)};
    // 9 is the last number with the longer layout and 10 the first with the shorter one; 255 is
    // the largest a byte can hold.
    records[0].streamNumber = 9;
    records[1].streamNumber = 10;
    records[2].streamNumber = 255;
    ASSERT_EQ(QD_NET_SetEncodingProperty(login, records, 3), 0);
    std::vector<char> wanted;
    for (const auto& r : records) {
        // These bytes are common to both layouts, together with the two at offset 4.
        std::vector<char> e = bytes(32, {{1, r.streamNumber}, {2, r.setting2}, {3, r.setting3}, {30, r.setting30}});
        place(e, 4, &r.setting4, 2);
        // The choice is made for each element by itself, so one request can mix both layouts.
        if (r.streamNumber < 10) {
            place(e, 6, &r.setting6, 6);
            place(e, 12, &r.setting12, 2);
        }
        wanted.insert(wanted.end(), e.begin(), e.end());
    }
    ExpectSent(0x1003, 32, 3, wanted);

    // Read with stream number 2: the device's stored list comes back.
    QD_ENCODING_PROPERTY back[3] = {sentinel<QD_ENCODING_PROPERTY>(), sentinel<QD_ENCODING_PROPERTY>(),
                                    sentinel<QD_ENCODING_PROPERTY>()};
    int count = kUntouchedCount;
    ASSERT_EQ(QD_NET_GetEncodingProperty(login, 2, back, 3, &count), 0);
    // Only the stream number goes into the read, in byte 1. The simulated device does not filter
    // by it and returns the three stored elements.
    ExpectSent(0x1002, 32, 1, bytes(32, {{1, 2}}));
    ASSERT_EQ(count, 3);
    EXPECT_EQ(back[0].streamNumber, 9);
    // Twelve bytes from setting2 are bytes 2 to 13 of the record, which takes in the part that
    // only the longer layout has.
    EXPECT_EQ(std::memcmp(&back[0].setting2, &records[0].setting2, 12), 0) << "first layout whole";
    EXPECT_EQ(back[0].byte1, kUntouched);
    EXPECT_EQ(back[1].setting6, 0xABAB) << "second layout leaves 6..13";
    EXPECT_EQ(back[1].setting13, kUntouched);
    EXPECT_EQ(back[1].setting30, records[1].setting30);
    EXPECT_EQ(back[1].byte1, kUntouched);
    count = kUntouchedCount;
    // Without an output buffer the read still succeeds and reports how many elements the device
    // returned.
    ASSERT_EQ(QD_NET_GetEncodingProperty(login, 2, nullptr, 3, &count), 0);
    EXPECT_EQ(count, 3);

    // An empty list is still sent: the element size stays 32 while the count is 0 and there is no
    // body.
    ASSERT_EQ(QD_NET_SetEncodingProperty(login, records, 0), 0);
    ExpectSent(0x1003, 32, 0, {});
}

// Covers the commands that carry several elements: how each element is laid out, how a selector is
// cut to one byte, and what count comes back for a short, missing or zero-sized buffer. The log,
// reboot and reset requests are checked at the end.
TEST_F(SettingsTest, ListsOfStorageDdnsChannelsAndLogs)
{
    // Storage: kinds 0 and 1 carry byte 3, others do not; selector 300 goes as 44.
    QD_STORAGE_PROPERTY storage[3] = {{1, 1, 9, 4, 5}, {2, 2, 9, 6, 7}, {3, 0, 8, 1, 2}};
    ASSERT_EQ(QD_NET_SetStorageProperty2(handle, storage, 3), 0);
    std::vector<char> storageBody;
    // Written out by hand, with 5 in byte 0 as the stream's channel. The second element has no
    // byte 3: its kind is 2, so the 9 in its record is left out.
    for (auto e : {bytes(24, {{0, 5}, {1, 1}, {2, 1}, {3, 9}, {4, 4}, {5, 5}}),
                   bytes(24, {{0, 5}, {1, 2}, {2, 2}, {4, 6}, {5, 7}}),
                   bytes(24, {{0, 5}, {1, 3}, {2, 0}, {3, 8}, {4, 1}, {5, 2}})})
        storageBody.insert(storageBody.end(), e.begin(), e.end());
    ExpectSent(0x1014, 24, 3, storageBody);
    QD_STORAGE_PROPERTY storageBack[3] = {sentinel<QD_STORAGE_PROPERTY>(), sentinel<QD_STORAGE_PROPERTY>(),
                                          sentinel<QD_STORAGE_PROPERTY>()};
    int count = kUntouchedCount;
    ASSERT_EQ(QD_NET_GetStorageProperty2(handle, 300, 7, storageBack, 3, &count), 0);
    // The selector 300 becomes 300 - 256 = 44 in byte 1; the other argument goes to byte 5.
    ExpectSent(0x1015, 24, 1, bytes(24, {{0, 5}, {1, 44}, {5, 7}}));
    ASSERT_EQ(count, 3);
    EXPECT_EQ(storageBack[0].kindDependent, 9);
    // Byte 3 of the reply is skipped for kind 2, so the sentinel stays instead of being replaced
    // by a zero.
    EXPECT_EQ(storageBack[1].kindDependent, kUntouched) << "kind 2 leaves it";
    EXPECT_EQ(storageBack[1].fifth, 7);
    ASSERT_EQ(QD_NET_SetStorageProperty(login, storage, 0), 0);
    ExpectSent(0x1014, 24, 0, {});

    QD_STORAGE_OPTION option = {{1, 2, 3}};
    ASSERT_EQ(QD_NET_StorageOption(handle, &option), 0);
    ExpectSent(0x0055, 20, 1, bytes(20, {{0, 5}, {1, 1}, {2, 2}, {3, 3}}));
    ASSERT_EQ(QD_NET_StorageOption2(login, &option), 0);
    // The same option sent through the login has channel 0 in place of the stream's 5.
    EXPECT_EQ(Sent(0x0055).body[0], 0);

    // Two elements of 28 bytes in one array. Offset 29 is byte 1 of the second one and offset 40
    // its byte 12.
    std::vector<char> info = bytes(56, {{1, 1}, {2, 2}, {3, 3}, {12, 4}, {29, 5}, {40, 6}});
    uint32_t value = 0x01020304;
    place(info, 4, &value, 4);
    device.SetReply(0x1201, ScriptedReply{0, 28, 2, info});
    QD_STORAGE_INFO_ infos[2] = {sentinel<QD_STORAGE_INFO_>(), sentinel<QD_STORAGE_INFO_>()};
    count = kUntouchedCount;
    ASSERT_EQ(QD_NET_GetStorageInfo2(login, 300, 9, infos, 2, &count), 0);
    // The selector is cut to 44 as above, but here the second argument stands in byte 12.
    ExpectSent(0x1201, 28, 1, bytes(28, {{1, 44}, {12, 9}}));
    ASSERT_EQ(count, 2);
    EXPECT_EQ(infos[0].value1, value);
    EXPECT_EQ(infos[0].last, 4);
    // The reserved bytes of the record are not written by the read.
    EXPECT_EQ(infos[0].reserved3[0], kUntouched);
    EXPECT_EQ(infos[1].first, 5);
    EXPECT_EQ(infos[1].last, 6);
    ASSERT_EQ(QD_NET_GetStorageInfo(handle, 1, 1, infos, 2, &count), 0);
    // Here the call goes through the stream handle, so byte 0 has the stream's channel; through
    // the login it was 0.
    EXPECT_EQ(Sent(0x1201).body[0], kStreamChannel);

    // Recorder DDNS list: selector in byte 2, every element with channel 0.
    QD_DDNS_PROPERTY ddns[2] = {patterned<QD_DDNS_PROPERTY>(1), patterned<QD_DDNS_PROPERTY>(2)};
    ASSERT_EQ(QD_NET_SetDvrDDNS(login, ddns, 2), 0);
    devicesim::ReceivedPacket sent = Sent(0x1018);
    EXPECT_EQ(sent.count, 2u);
    EXPECT_EQ(sent.body[0], 0);
    // 208 is the start of the second element, whose channel byte must be 0 as well instead of the
    // pattern value.
    EXPECT_EQ(sent.body[208], 0);
    EXPECT_EQ(std::memcmp(sent.body.data() + 208 + 4, ddns[1].text, 32), 0);
    QD_DDNS_PROPERTY ddnsBack[2];
    count = kUntouchedCount;
    ASSERT_EQ(QD_NET_GetDvrDDNS(login, 3, ddnsBack, 2, &count), 0);
    // The selector is the only byte set in the request. In the camera form of this record byte 2
    // holds a setting.
    ExpectSent(0x1019, 208, 1, bytes(208, {{2, 3}}));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(ddnsBack[1].value204, ddns[1].value204);
    ASSERT_EQ(QD_NET_SetDvrDDNS(login, ddns, 0), 0);
    ExpectSent(0x1018, 208, 0, {});

    // Channel properties: each element's channel byte is its record's.
    QD_CHANNEL_PROPERTY_ channels[4];
    // Each record gets its own pattern and then a channel of 1 to 4, so swapped elements would be
    // noticed.
    for (int i = 0; i < 4; ++i) {
        channels[i] = patterned<QD_CHANNEL_PROPERTY_>(i);
        channels[i].channel = static_cast<uint8_t>(i + 1);
    }
    // More than a byte can hold, to check both halves: 300 is 0x012C, sent as 0x2C at 88 and 0x01
    // at 89 of the element.
    channels[2].value = 300;
    ASSERT_EQ(QD_NET_SetChannelProperty(login, channels, 4), 0);
    sent = Sent(0x1048);
    ASSERT_EQ(sent.elementSize, 108u);
    ASSERT_EQ(sent.count, 4u);
    for (int i = 0; i < 4; ++i) {
        const char* e = sent.body.data() + 108 * i;
        EXPECT_EQ(e[0], i + 1);
        EXPECT_EQ(std::memcmp(e + 1, channels[i].settings, 5), 0);
        // The OR is zero only when both bytes are zero.
        EXPECT_EQ(e[6] | e[7], 0);
        EXPECT_EQ(std::memcmp(e + 8, channels[i].block, 80), 0);
        // Nothing follows the value: bytes 90 to 107 make 18 zeros.
        EXPECT_EQ(std::count(e + 90, e + 108, 0), 18);
    }
    // The third element starts at 2 * 108 = 216.
    EXPECT_EQ(static_cast<unsigned char>(sent.body[216 + 88]), 0x2C);
    EXPECT_EQ(sent.body[216 + 89], 0x01);
    // The device keeps the list under the first element's channel.
    device.SetReply(0x1049, ScriptedReply{0, 108, 4, sent.body});
    QD_CHANNEL_PROPERTY_ channelsBack[4];
    count = kUntouchedCount;
    ASSERT_EQ(QD_NET_GetChannelProperty(login, channelsBack, 4, &count), 0);
    ExpectSent(0x1049, 108, 1, bytes(108));
    ASSERT_EQ(count, 4);
    EXPECT_EQ(channelsBack[2].value, 300);
    // The whole record must match, so it has no gap that the read leaves out.
    EXPECT_EQ(std::memcmp(&channelsBack[3], &channels[3], sizeof(channels[3])), 0);
    // With a maximum of zero or below, the read succeeds and reports the number of elements in the
    // reply.
    for (int max : {0, -1}) {
        count = kUntouchedCount;
        ASSERT_EQ(QD_NET_GetChannelProperty(login, channelsBack, max, &count), 0);
        EXPECT_EQ(count, 4);
    }

    // Logs: criteria bytes 0..20, never 21..23; a summary, entries bounded by max.
    QD_LOG_GREP_INFO grep = patterned<QD_LOG_GREP_INFO>();
    std::vector<char> grepBody = bytes(24);
    // Takes the first 21 bytes of the record as they lie in memory. The patterned record has
    // values after them too, so sending three more would show.
    place(grepBody, 0, &grep, 21);
    std::vector<char> entries(5 * 120);
    // Each entry is filled with its own letter, 'a' to 'e', which tells which entry a byte came
    // from.
    for (int i = 0; i < 5; ++i)
        std::memset(entries.data() + 120 * i, 'a' + i, 120);
    device.SetReply(0x0041, ScriptedReply{0, 120, 5, entries});
    QD_LOG_EVENT_INFO log[2];
    count = kUntouchedCount;
    // The reply has five entries but the buffer holds two, so two are stored and the count is 2.
    ASSERT_EQ(QD_NET_GetLogFile(login, &grep, log, 2, &count), 0);
    ExpectSent(0x0041, 24, 1, grepBody);
    EXPECT_EQ(count, 2);
    // Byte 115 of the second entry: the record takes 116 of the 120 bytes that each element has on
    // the wire.
    EXPECT_EQ(log[1].block[115], 'b');
    count = kUntouchedCount;
    ASSERT_EQ(QD_NET_GetLogFile(login, &grep, nullptr, 2, &count), 0);
    // With no buffer the maximum of 2 does not apply and the full number is reported.
    EXPECT_EQ(count, 5);
    std::vector<char> summary = bytes(16, {{0, 1}, {4, 2}, {8, 3}, {12, 4}});
    device.SetReply(0x0040, ScriptedReply{0, 16, 1, summary});
    QD_LOG_INFO logInfo = sentinel<QD_LOG_INFO>();
    ASSERT_EQ(QD_NET_GetLogInfo(login, &grep, &logInfo), 0);
    ExpectSent(0x0040, 24, 1, grepBody);
    // The summary consists of four little-endian words; the last stands at bytes 12 to 15.
    EXPECT_EQ(logInfo.values[3], 4u);
    ASSERT_EQ(QD_NET_DeleteLogFile(login, &grep), 0);
    // Deleting uses the same 24-byte criteria body as the two searches.
    ExpectSent(0x0042, 24, 1, grepBody);

    // Reboot and the two resets: one code, an empty body or the option body.
    ASSERT_EQ(QD_NET_Reboot(login), 0);
    ExpectSent(0x2000, 0, 0, {});
    ASSERT_EQ(QD_NET_Reset(login), 0);
    ExpectSent(0x2001, 0, 0, {});
    // The option is wider than its field. Only the low 32 bits are sent, at bytes 4 to 7: the 5
    // arrives and the bit above them is gone.
    ASSERT_EQ(QD_NET_DvrReset(login, (1ul << 32) + 5), 0);
    ExpectSent(0x2001, 24, 1, bytes(24, {{4, 5}}));
}

// Compares account commands in a plain session and in an enciphered one. The plain session sends
// the password as it is and leaves the word out; the enciphered one sends the password under DES
// and the word at byte 68. The alarm scope at the end depends on the session in the same way.
TEST_F(SettingsTest, AccountsPlainAndEnciphered)
{
    QD_USER_INFO_ account = patterned<QD_USER_INFO_>();
    // Operations 1 and 2 have codes of their own. The values 3 and -1 go out with the code of
    // operation 0.
    const struct {
        int operation;
        uint16_t code;
    } operations[] = {{0, 0x0002}, {1, 0x0003}, {2, 0x0004}, {3, 0x0002}, {-1, 0x0002}};
    for (const auto& o : operations) {
        SCOPED_TRACE(o.operation);
        ASSERT_EQ(QD_NET_UserConfig(login, &account, o.operation), 0);
        std::vector<char> body = bytes(76, {{64, account.accountByte}});
        // The 64 bytes from the user name on hold the name and, from byte 32, the password. Bytes
        // 65 to 75 are expected as zeros, so the account word must not be sent here.
        place(body, 0, account.userName, 64);
        ExpectSent(o.code, 76, 1, body);
    }
    // The account list as stored: the word is not read in a plain session.
    QD_USER_INFO_ back[2] = {sentinel<QD_USER_INFO_>(), sentinel<QD_USER_INFO_>()};
    int count = kUntouchedCount;
    ASSERT_EQ(QD_NET_GetUserInfo(login, back, 2, &count), 0);
    ExpectSent(0x0005, 0, 0, {});
    // The buffer has room for two, but the device has stored one account, so the count is the
    // number received.
    ASSERT_EQ(count, 1);
    // 65 bytes are name, password and the account byte; the word after them is checked on its own.
    EXPECT_EQ(std::memcmp(&back[0], &account, 65), 0);
    EXPECT_EQ(back[0].accountWord, 0xABABABABu);

    record.encryptedLogin = 1;
    // A second session beside the plain one. Both stay open, so the same calls can be compared
    // through either handle, and TearDown closes both.
    int encrypted = Login();
    ASSERT_GE(encrypted, 0);
    ASSERT_EQ(QD_NET_UserConfig(encrypted, &account, 0), 0);
    devicesim::ReceivedPacket sent = Sent(0x0002);
    char key[8];
    // The key is the first 8 bytes of the device's serial, copied because it is a raw block
    // without a terminator.
    std::memcpy(key, device.Settings().serial, 8);
    char password[32];
    // Deciphers the 32 password bytes from the request, four DES blocks, back into the text the
    // caller gave.
    netaccess_zul::DES_Decode(password, sent.body.data() + 32, key, 32);
    EXPECT_EQ(std::memcmp(password, account.password, 32), 0) << "enciphered under the login challenge";
    // Without this, a password sent in the clear could not be told apart from a broken decipher
    // step.
    EXPECT_NE(std::memcmp(sent.body.data() + 32, account.password, 32), 0);
    uint32_t word = 0;
    std::memcpy(&word, sent.body.data() + 68, 4);
    EXPECT_EQ(word, account.accountWord);
    count = kUntouchedCount;
    ASSERT_EQ(QD_NET_GetUserInfo(encrypted, back, 2, &count), 0);
    EXPECT_EQ(back[0].accountWord, account.accountWord);
    // The read does not decipher: the caller gets the same 32 bytes that went over the wire.
    EXPECT_EQ(std::memcmp(back[0].password, sent.body.data() + 32, 32), 0) << "as the device sends it";

    // The recorder layout of the scope read: 25 bytes, the trailing byte filled.
    std::vector<char> scope = bytes(25, {{1, 7}, {8, 9}});
    device.SetReply(0x1104, ScriptedReply{0, 25, 1, scope});
    QD_ALARM_SCOPE recorder = sentinel<QD_ALARM_SCOPE>();
    ASSERT_EQ(QD_NET_GetAlarmScope(encrypted, &recorder), 0);
    // The enciphered session asks for 25 bytes where the plain one below asks for 24.
    ExpectSent(0x1104, 25, 1, bytes(25));
    EXPECT_EQ(recorder.leading, 7);
    EXPECT_EQ(recorder.trailing, 9);
    QD_ALARM_SCOPE camera = sentinel<QD_ALARM_SCOPE>();
    ASSERT_EQ(QD_NET_GetAlarmScope(login, &camera), 0);
    ExpectSent(0x1104, 24, 1, bytes(24));
    EXPECT_EQ(camera.leading, 7);
    // The scripted reply still has 25 bytes, but the plain session does not take the last one, so
    // the field keeps its sentinel.
    EXPECT_EQ(camera.trailing, kUntouched);
}

// Sends full alarm records for camera and recorder, then checks the two condensed forms: scope
// masks, and a six-byte summary built from, or turned into, a full element. Bad arguments at the
// end must fail without a request.
TEST_F(SettingsTest, AlarmPropertiesAndTheirMasks)
{
    QD_ALARM_PROPERTY alarms[2] = {patterned<QD_ALARM_PROPERTY>(1), patterned<QD_ALARM_PROPERTY>(2)};
    ASSERT_EQ(QD_NET_SetAlarmProperty(login, alarms, 2), 0);
    std::vector<char> wanted;
    for (const auto& a : alarms) {
        // Three groups start at 8, 32 and 56, with zeros between them. The schedule begins at 132,
        // and its 336 bytes end at 468 of 484.
        std::vector<char> e = bytes(484);
        place(e, 1, &a.alarm, 3);
        place(e, 8, &a.a1, 6);
        place(e, 32, &a.a2, 7);
        place(e, 56, &a.a3, 2);
        place(e, 60, a.block, 32);
        place(e, 108, a.settings, 2);
        place(e, 131, &a.setting131, 1);
        putSchedule(e, 132, a.schedule);
        wanted.insert(wanted.end(), e.begin(), e.end());
    }
    ExpectSent(0x1038, 484, 2, wanted);
    QD_ALARM_PROPERTY back[2];
    int count = kUntouchedCount;
    ASSERT_EQ(QD_NET_GetAlarmProperty(login, 300, back, 2, &count), 0);
    // The alarm number goes into byte 1, cut to one byte like the other selectors: 300 becomes 44.
    ExpectSent(0x1039, 484, 1, bytes(484, {{1, 44}}));
    ASSERT_EQ(count, 2);
    EXPECT_EQ(std::memcmp(back, alarms, sizeof(alarms)), 0);

    QD_NVR_ALARM_PROPERTY nvr = patterned<QD_NVR_ALARM_PROPERTY>();
    ASSERT_EQ(QD_NET_SetNvrAlarmProperty(login, &nvr, 1), 0);
    devicesim::ReceivedPacket sent = Sent(0x1038);
    // The recorder record uses the same command code as the camera record. The element size, 640
    // against 484, tells them apart on the wire.
    ASSERT_EQ(sent.elementSize, 640u);
    // The week is one run of 260 bytes from 128, so it ends at 388 and the rest of the element is
    // zero.
    EXPECT_EQ(std::memcmp(sent.body.data() + 128, nvr.week, 260), 0);
    EXPECT_EQ(std::count(sent.body.begin() + 388, sent.body.end(), 0), 640 - 388);
    QD_NVR_ALARM_PROPERTY nvrBack = sentinel<QD_NVR_ALARM_PROPERTY>();
    ASSERT_EQ(QD_NET_GetNvrAlarmProperty(login, 1, &nvrBack, 1, &count), 0);
    EXPECT_EQ(std::memcmp(&nvrBack, &nvr, sizeof(nvr)), 0);

    // Scope masks.
    device.SetReply(0x1104, ScriptedReply{0, 24, 1, bytes(24, {{2, 1}, {3, 0x18}, {4, 0}, {5, 0x08}, {6, 1}, {7, 0x10}})});
    // The results fit three pairs of a flag and a mask at 2, 4 and 6. Bit 3 counts for the first
    // result: the first pair gives 1. Bit 4 counts for the second: the first and third pairs give
    // 1 + 4 = 5. The middle pair has flag 0, so its 0x08 adds nothing.
    char masks[2] = {0x55, 0x55};
    ASSERT_EQ(QD_NET_GetAlarmScopeV2(login, masks), 0);
    EXPECT_EQ(masks[0], 1);
    EXPECT_EQ(masks[1], 5);

    // Summary: B2 and B3 with bit 3 give 4; bytes 2 and 4 are 0 or 1.
    std::vector<char> element = bytes(484, {{2, 11}, {3, 22}, {8, 0x08}, {33, 0x08}, {57, 0x18}, {32, 0x10}});
    device.SetReply(0x1039, ScriptedReply{0, 484, 1, element});
    // Positions 0 and 1 take element bytes 3 and 2 in swapped order, hence 22 before 11. Positions
    // 2 and 3 come from bit 3, positions 4 and 5 from bit 4: byte 32 with 0x10 gives the 1 at
    // position 4, and byte 57 with 0x18 gives a 4 at both 3 and 5.
    unsigned char summary[6] = {};
    ASSERT_EQ(QD_NET_GetAlarmPropertyV2(login, summary), 0);
    EXPECT_EQ(Sent(0x1039).body[1], 1) << "alarm 1";
    EXPECT_EQ(std::vector<int>(summary, summary + 6), (std::vector<int>{22, 11, 1, 4, 1, 4}));

    // The other direction. Positions 3 and 5 choose a group by 1, 2 or 4, which stand for the byte
    // pairs 8 and 9, 32 and 33, 56 and 57. The second byte of the pair gets the bit, and the first
    // one too when the position before is 1. A 3 is not read as groups 1 and 2 together.
    const struct {
        const char* name;
        std::vector<unsigned char> summary;
        std::vector<std::pair<size_t, int>> set;  // element bytes besides 1..3
    } writes[] = {
        {"group 2 with A", {5, 6, 1, 2, 0, 0}, {{32, 0x08}, {33, 0x08}}},
        {"group 3 without A, bit 4 on group 1", {5, 6, 0, 4, 1, 1}, {{57, 0x08}, {8, 0x10}, {9, 0x10}}},
        {"byte 3 of 3 sets nothing", {5, 6, 1, 3, 0, 0}, {}},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.name);
        // A separate array, because the export takes a plain mutable pointer.
        unsigned char s[6];
        std::copy(w.summary.begin(), w.summary.end(), s);
        ASSERT_EQ(QD_NET_SetAlarmPropertyV2(login, s), 0);
        // The first two summary bytes are swapped again, so 5 and 6 arrive as byte 3 = 5 and byte
        // 2 = 6. Byte 1 is alarm 1.
        std::vector<char> body = bytes(484, {{1, 1}, {2, 6}, {3, 5}});
        for (const auto& at : w.set)
            body[at.first] = static_cast<char>(at.second);
        ExpectSent(0x1038, 484, 1, body);
    }
    // The sum over the three codes shows that the refused calls below did not reach the device
    // under any of them.
    int before = Requests(0x1038) + Requests(0x1039) + Requests(0x1104);
    EXPECT_EQ(QD_NET_GetAlarmPropertyV2(login, nullptr), -1);
    EXPECT_EQ(QD_NET_SetAlarmPropertyV2(login, nullptr), -1);
    EXPECT_EQ(QD_NET_SetAlarmProperty(login, alarms, -1), -1);
    // The missing count pointer is refused even though the record buffer itself is valid.
    EXPECT_EQ(QD_NET_GetAlarmProperty(login, 1, back, 1, nullptr), -1);
    EXPECT_EQ(Requests(0x1038) + Requests(0x1039) + Requests(0x1104), before);
}

// Follows a picture file from the announcement through the data packets to the closing one. The
// sizes are chosen for the edges: an empty file, one byte more than a chunk, and names of 63 and
// 64 bytes.
TEST_F(SettingsTest, PictureUploadFramedByChunks)
{
    // mkdtemp writes the final name into this array, so it cannot be a string literal. The
    // directory keeps the files of this run apart from others.
    char pattern[] = "/tmp/qdzul-picture-XXXXXX";
    std::string dir = mkdtemp(pattern);
    auto write = [&](const std::string& name, size_t size) {
        std::string path = dir + "/" + name;
        std::vector<char> content(size);
        for (size_t i = 0; i < size; ++i)
            content[i] = static_cast<char>(i * 13 + 1);
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // on disk before it is uploaded.
        std::ofstream(path, std::ios::binary).write(content.data(), static_cast<std::streamsize>(size));
        return std::make_pair(path, content);
    };
    LogCapture log;
    auto empty = write("empty.bmp", 0);
    auto big = write("nine.bmp", 10241);
    auto longest = write(std::string(63, 'n'), 5);
    auto tooLong = write(std::string(64, 'n'), 5);

    // Empty: the announcement, then only the closing packet.
    ASSERT_EQ(QD_NET_SetVideoCoverEx(handle, 7, empty.first.c_str()), 0);
    // The argument 7 goes to byte 1 and the name without its directory starts at 16. The size
    // field at 12 stays zero for an empty file.
    std::vector<char> announcement = bytes(172, {{0, kStreamChannel}, {1, 7}, {4, 1}, {5, 2}});
    place(announcement, 16, "empty.bmp", 9);
    ExpectSent(0x1044, 172, 1, announcement);
    // The device may still be processing the last packets when the call has returned, so its
    // picture list is polled instead of read at once.
    ASSERT_TRUE(eventually([&] { return device.Pictures().size() == 1; }, 2000));
    EXPECT_TRUE(device.Pictures()[0].empty());

    // 10,241 bytes: 10,240, then 1, then the closing packet repeating the total.
    size_t before = device.Received().size();
    ASSERT_EQ(QD_NET_SetVideoCoverEx(handle, 1, big.first.c_str()), 0);
    ASSERT_TRUE(eventually([&] { return device.Pictures().size() == 2; }, 2000));
    EXPECT_EQ(device.Pictures()[1], big.second);
    std::vector<std::vector<char>> headers;
    std::vector<devicesim::ReceivedPacket> all = device.Received();
    for (size_t i = before; i < all.size(); ++i) {
        // Kind 13 selects the picture packets; the announcement and its replies are left out.
        if (all[i].kind == 13)
            headers.push_back(all[i].header);
    }
    ASSERT_EQ(headers.size(), 3u);
    // Reads a word by memcpy, because the offset in a char buffer need not be aligned.
    auto u32 = [](const std::vector<char>& h, size_t at) {
        uint32_t v;
        std::memcpy(&v, h.data() + at, 4);
        return v;
    };
    // Each row holds the length of the packet's data, the total size, and the bytes sent so far
    // including this packet: 10240 first, then 1 more to reach 10241, then an empty packet that
    // repeats the total.
    const uint32_t chunks[3][3] = {{10240, 10241, 10240}, {1, 10241, 10241}, {0, 10241, 10241}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(u32(headers[i], 8), chunks[i][0]);
        EXPECT_EQ(u32(headers[i], 12), chunks[i][1]);
        EXPECT_EQ(u32(headers[i], 16), chunks[i][2]);
        // Byte 7 is 1 for the two packets with data and 0 for the closing one, so the flag marks
        // the end.
        EXPECT_EQ(headers[i][7], i < 2 ? 1 : 0);
        EXPECT_EQ(headers[i][24], 2);
        EXPECT_EQ(headers[i][2], 1);
        EXPECT_EQ(headers[i][3], 1);
    }
    // The file size in little-endian order: 10241 is 0x2801, so byte 12 is 0x01 and byte 13 is
    // 0x28.
    EXPECT_EQ(Sent(0x1044).body[12], 1);
    EXPECT_EQ(Sent(0x1044).body[13], 0x28);

    // Names: 63 bytes go, 64 do not; a Windows path's name is after its last backslash.
    ASSERT_EQ(QD_NET_SetVideoCoverEx(handle, 1, longest.first.c_str()), 0);
    // The name field has 64 bytes from 16. A 63-byte name ends at 16 + 62 and leaves one zero as
    // terminator; 64 bytes would leave none.
    EXPECT_EQ(Sent(0x1044).body[16 + 62], 'n');
    EXPECT_EQ(Sent(0x1044).body[16 + 63], 0);
    // Taken after the accepted upload, so any announcement sent for the three refused names raises
    // the count.
    int announcements = Requests(0x1044);
    EXPECT_EQ(QD_NET_SetVideoCoverEx(handle, 1, tooLong.first.c_str()), -1);
    EXPECT_EQ(QD_NET_SetVideoCoverEx(handle, 1, nullptr), -1);
    EXPECT_EQ(QD_NET_SetVideoCoverEx(handle, 1, (dir + "/missing.bmp").c_str()), -1);
    EXPECT_EQ(Requests(0x1044), announcements) << "refusals send nothing";
    EXPECT_TRUE(log.Has("SetVideoCoverEx", "文件名太长！\n"));
    EXPECT_TRUE(log.Has("SetVideoCoverEx", "文件绝对路径为空！\n"));
    EXPECT_TRUE(log.Has("SetVideoCoverEx", "打开文件失败！\n"));
    EXPECT_TRUE(log.Has("SetVideoCoverEx", "send size：10240**********\n"));
    EXPECT_TRUE(log.Has("SetVideoCoverEx", "send file finish!！\n"));

    // A refused announcement: no packets.
    device.SetCommandFault(0x1044, {devicesim::CommandFault::Refuse, 2, 0});
    EXPECT_EQ(QD_NET_SetVideoCoverEx(handle, 1, big.first.c_str()), -1);
    // An empty fault removes the refusal; the code is used normally again afterwards.
    device.SetCommandFault(0x1044, {});
    // Three uploads were accepted: the empty file, the large one and the one with the longest
    // name. The refused one added nothing.
    EXPECT_EQ(device.Pictures().size(), 3u);

    // The picture setting comes back from reply byte 1.
    char setting = 0;
    ASSERT_EQ(QD_NET_GetVideoCoverEx(handle, &setting), 0);
    ExpectSent(0x1045, 172, 1, bytes(172, {{0, kStreamChannel}}));
    // The 1 is the argument of the last announcement the device accepted.
    EXPECT_EQ(setting, 1);

    // The files go first, because rmdir removes only an empty directory.
    for (const auto& file : {empty, big, longest, tooLong})
        std::remove(file.first.c_str());
    rmdir(dir.c_str());
}

TEST_F(SettingsTest, PictureNameNeedsASeparator)
{
    // A bare name has neither a backslash nor a slash.
    char pattern[] = "/tmp/qdzul-bare-XXXXXX";
    std::string dir = mkdtemp(pattern);
    std::string path = dir + "/bare.bmp";
    std::ofstream(path, std::ios::binary) << "x";
    // Makes the bare name a file that really exists and can be opened from here, so the failure
    // comes from the search for a separator and not from a missing file.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    LogCapture log;
    EXPECT_EQ(QD_NET_SetVideoCoverEx(handle, 1, "bare.bmp"), -1);
    EXPECT_TRUE(log.Has("SetVideoCoverEx", "查找文件名失败！\n"));
    // Leaves the directory before it is deleted; otherwise later tests would run in a working
    // directory that no longer exists.
    ASSERT_EQ(chdir("/"), 0);
    std::remove(path.c_str());
    rmdir(dir.c_str());
}

// Puts the commands into one table and runs the shared failure checks over it. The helpers cover
// the usual signatures; commands with other arguments build their row directly.
TEST_F(SettingsTest, EveryCommandFailsCleanly)
{
    using LR = std::function<int(int, QD_STORAGE_PROPERTY*, int*)>;
    // Short names for the stream column of the table: S for exports that take the stream handle, L
    // for those that take the login. A wrong letter would hand the export the wrong kind of
    // handle.
    const bool S = true;
    const bool L = false;
    // A row gives the function name used in the log, the code, the handle kind, the call, the log
    // text, and for reads the short length. That length is one byte less than the read needs:
    // GetFtp gives 471 since its data ends at 4 + 468 = 472, and the schedules give 363 since the
    // block ends at 28 + 336 = 364. Several exports share one function name, so a row checks the
    // stream or the login form, not both.
    std::vector<CommandRow> rows = {
        writeRow<QD_VIDEOCOVER_PROPERTY>("SetVideoCover", 0x1020, S, QD_NET_SetVideoCover, kWriteTimeout),
        readRow<QD_VIDEOCOVER_PROPERTY>("GetVideoCover", 0x1021, S, QD_NET_GetVideoCover, kReadTimeout, 203),
        writeRow<QD_NVR_VIDEOCOVER_PROPERTY>("SetNvrVideoCover", 0x1020, S, QD_NET_SetDvrVideoCover, kWriteTimeout),
        readRow<QD_NVR_VIDEOCOVER_PROPERTY>("GetNvrVideoCover", 0x1021, S, QD_NET_GetDvrVideoCover, kReadTimeout,
                                            135),
        writeRow<QD_MOTION_DETECT_INFO>("SetMDInfo", 0x1009, L, QD_NET_ClientSetMDInfo, kWriteTimeout),
        readRow<QD_MOTION_DETECT_INFO>("GetMDInfo", 0x1008, L, QD_NET_ClientGetMDInfo, kReadTimeout, 203),
        writeRow<QD_NVR_MOTIONDETECTION_PROPERTY>("SetNvrMDInfo", 0x1009, L, QD_NET_SetDvrMDInfo, kWriteTimeout),
        readRow<QD_NVR_MOTIONDETECTION_PROPERTY>("GetNvrMDInfo", 0x1008, L, QD_NET_GetDvrMDInfo, kReadTimeout, 1105),
        writeRow<QD_MOTIONDETECTION_EX_PROPERTY>("SetMDInfoEx2", 0x100B, L, QD_NET_SetMDInfo, kWriteTimeout),
        readRow<QD_MOTIONDETECTION_EX_PROPERTY>("GetMDInfoEx2", 0x100A, L, QD_NET_GetMDInfo, kReadTimeout, 135),
        readRow<char>("GetVideoCoverEx", 0x1045, S, QD_NET_GetVideoCoverEx, kReadTimeout, 1),
        writeRow<QD_SMTP_PROPERTY>("SetSmtp", 0x1011, S, QD_NET_SetSmtp2, kServerTimeout),
        readRow<QD_SMTP_PROPERTY>("GetSmtp", 0x1010, L, QD_NET_GetSmtp, kServerTimeout, 1355),
        writeRow<QD_FTP_PROPERTY>("SetFtp", 0x1013, L, QD_NET_SetFtp, kServerTimeout),
        readRow<QD_FTP_PROPERTY>("GetFtp", 0x1012, S, QD_NET_GetFtp2, kServerTimeout, 471),
        writeRow<QD_DDNS_PROPERTY>("SetDDNS", 0x1018, L, QD_NET_SetDDNS, kWriteTimeout),
        readRow<QD_DDNS_PROPERTY>("GetDDNS", 0x1019, S, QD_NET_GetDDNS2, kServerTimeout, 207),
        listWriteRow<QD_DDNS_PROPERTY>("SetDvrDDNS", 0x1018, L, QD_NET_SetDvrDDNS, kWriteTimeout),
        listReadRow<QD_DDNS_PROPERTY>(
            "GetDvrDDNS", 0x1019, L, [](int h, QD_DDNS_PROPERTY* r, int* n) { return QD_NET_GetDvrDDNS(h, 1, r, 1, n); },
            kServerTimeout, 207),
        listWriteRow<QD_STORAGE_PROPERTY>("SetStorageProperty", 0x1014, S, QD_NET_SetStorageProperty2,
                                          kWriteTimeout),
        listReadRow<QD_STORAGE_PROPERTY>(
            "GetStorageProperty", 0x1015, L,
            LR([](int h, QD_STORAGE_PROPERTY* r, int* n) { return QD_NET_GetStorageProperty(h, 1, 1, r, 1, n); }),
            kReadTimeout, 5),
        writeRow<QD_STORAGE_OPTION>("StorageOption", 0x0055, S, QD_NET_StorageOption, kServerTimeout),
        listReadRow<QD_STORAGE_INFO_>(
            "GetStorageInfo", 0x1201, S,
            [](int h, QD_STORAGE_INFO_* r, int* n) { return QD_NET_GetStorageInfo(h, 1, 1, r, 1, n); },
            kServerTimeout, 12),
        writeRow<QD_DISPLAY_PROPERTY>("SetOSD", 0x1022, L, QD_NET_SetOSD, kServerTimeout),
        readRow<QD_DISPLAY_PROPERTY>("GetOSD", 0x1023, S, QD_NET_GetOSD2, kServerTimeout, 212),
        writeRow<QD_AUDIO_PROPERTY>("SetAudio", 0x1016, S, QD_NET_SetAudio2, kServerTimeout),
        readRow<QD_AUDIO_PROPERTY>("GetAudio", 0x1017, L, QD_NET_GetAudio, kServerTimeout, 4),
        readRow<QD_ALARM_SCOPE>("GetAlarmScope", 0x1104, L, QD_NET_GetAlarmScope, kServerTimeout, 7),
        listWriteRow<QD_ALARM_PROPERTY>("SetAlarmProperty", 0x1038, L, QD_NET_SetAlarmProperty, kServerTimeout),
        listReadRow<QD_ALARM_PROPERTY>(
            "GetAlarmProperty", 0x1039, L,
            [](int h, QD_ALARM_PROPERTY* r, int* n) { return QD_NET_GetAlarmProperty(h, 1, r, 1, n); },
            kServerTimeout, 467),
        listWriteRow<QD_NVR_ALARM_PROPERTY>("SetNvrAlarmProperty", 0x1038, L, QD_NET_SetNvrAlarmProperty,
                                            kServerTimeout),
        listReadRow<QD_NVR_ALARM_PROPERTY>(
            "GetNvrAlarmProperty", 0x1039, L,
            [](int h, QD_NVR_ALARM_PROPERTY* r, int* n) { return QD_NET_GetNvrAlarmProperty(h, 1, r, 1, n); },
            kServerTimeout, 387),
        writeRow<QD_REGULAR_RECORD_PROPERTY>("SetRegularRecordProperty", 0x1032, L, QD_NET_SetRegularRecordProperty,
                                             kServerTimeout),
        readRow<QD_REGULAR_RECORD_PROPERTY>("GetRegularRecordProperty", 0x1033, L, QD_NET_GetRegularRecordProperty,
                                            kServerTimeout, 363),
        writeRow<QD_NVR_REGULAR_RECORD_PROPERTY>("SetNvrRegularRecordProperty", 0x1032, L,
                                                 QD_NET_SetNvrRegularRecordProperty, kServerTimeout),
        readRow<QD_NVR_REGULAR_RECORD_PROPERTY>("GetNvrRegularRecordProperty", 0x1033, L,
                                                QD_NET_GetNvrRegularRecordProperty, kServerTimeout, 523),
        writeRow<QD_REGULAR_SNAP_PROPERTY>("SetRegularSnapProperty", 0x1034, L, QD_NET_SetRegularSnapProperty,
                                           kServerTimeout),
        readRow<QD_REGULAR_SNAP_PROPERTY>("GetRegularSnapProperty", 0x1035, L, QD_NET_GetRegularSnapProperty,
                                          kServerTimeout, 363),
        writeRow<QD_NVR_REGULAR_SNAP_PROPERTY>("SetNvrRegularSnapProperty", 0x1034, L,
                                               QD_NET_SetNvrRegularSnapProperty, kServerTimeout),
        readRow<QD_NVR_REGULAR_SNAP_PROPERTY>("GetNvrRegularSnapProperty", 0x1035, L,
                                              QD_NET_GetNvrRegularSnapProperty, kServerTimeout, 287),
        writeRow<QD_ROI_PROPERTY>("SetROIProperty", 0x1042, L, QD_NET_SetROIProperty, kServerTimeout),
        readRow<QD_ROI_PROPERTY>("GetROIProperty", 0x1043, L, QD_NET_GetROIProperty, kServerTimeout, 162),
        writeRow<QD_LDC_PROPERTY>("SetLDCProperty", 0x1040, L, QD_NET_SetLDCProperty, kServerTimeout),
        readRow<QD_LDC_PROPERTY>("GetLDCProperty", 0x1041, L, QD_NET_GetLDCProperty, kServerTimeout, 15),
        writeRow<QD_VIDEO_OUTPUT_PROPERTY>("SetVideoOutputProperty", 0x1046, L, QD_NET_SetVideoOutputProperty,
                                           kServerTimeout),
        readRow<QD_VIDEO_OUTPUT_PROPERTY>("GetVideoOutputProperty", 0x1047, L, QD_NET_GetVideoOutputProperty,
                                          kServerTimeout, 2),
        writeRow<QD_COMMON_SYS_PROPERTY>("SetCommonSysProperty", 0x2011, L, QD_NET_SetCommonSysProperty,
                                         kServerTimeout),
        readRow<QD_COMMON_SYS_PROPERTY>("GetCommonSysProperty", 0x2010, L, QD_NET_GetCommonSysProperty,
                                        kServerTimeout, 37),
        listWriteRow<QD_CHANNEL_PROPERTY_>("SetChannelProperty", 0x1048, L, QD_NET_SetChannelProperty,
                                           kServerTimeout),
        listReadRow<QD_CHANNEL_PROPERTY_>(
            "GetChannelProperty", 0x1049, L,
            [](int h, QD_CHANNEL_PROPERTY_* r, int* n) { return QD_NET_GetChannelProperty(h, r, 1, n); },
            kServerTimeout, 89),
        writeRow<QD_IMAGE_PROPERTY>("SetVideoParam", 0x1005, L, QD_NET_SetImageProperty, kServerTimeout),
        readRow<QD_IMAGE_PROPERTY>("GetVideoParam", 0x1004, L, QD_NET_GetImageProperty, kServerTimeout, 26),
        readRow<QD_ENCODING_SCOPE>("GetEncodingScope", 0x1102, S, QD_NET_GetEncodingScope2, kServerTimeout, 1026),
        listWriteRow<QD_ENCODING_PROPERTY>("SetClientParam", 0x1003, L, QD_NET_SetEncodingProperty,
                                           kServerTimeout),
        listReadRow<QD_ENCODING_PROPERTY>(
            "GetClientParam", 0x1002, L,
            [](int h, QD_ENCODING_PROPERTY* r, int* n) { return QD_NET_GetEncodingProperty(h, 0, r, 1, n); },
            kServerTimeout, 30),
        CommandRow{"UserConfig", 0x0002, L, 0,
                   [](int h, void*, int*) {
                       // The operation is a third argument that writeRow cannot pass, so the row
                       // has its own lambda.
                       QD_USER_INFO_ account = patterned<QD_USER_INFO_>();
                       return QD_NET_UserConfig(h, &account, 0);
                   },
                   kServerTimeout},
        listReadRow<QD_USER_INFO_>(
            "GetUserConfig", 0x0005, L, [](int h, QD_USER_INFO_* r, int* n) { return QD_NET_GetUserInfo(h, r, 1, n); },
            kServerTimeout, 64),
        CommandRow{"Reboot", 0x2000, L, 0, [](int h, void*, int*) { return QD_NET_Reboot(h); }, kWriteTimeout},
        CommandRow{"RestoreDefaultEx", 0x2001, L, 0, [](int h, void*, int*) { return QD_NET_DvrReset(h, 1); },
                   kWriteTimeout},
        CommandRow{"GetLogInfo", 0x0040, L, sizeof(QD_LOG_INFO),
                   [](int h, void* r, int*) {
                       // The criteria are zero here, as the failure does not depend on them; the
                       // row's record is the summary.
                       QD_LOG_GREP_INFO grep{};
                       return QD_NET_GetLogInfo(h, &grep, static_cast<QD_LOG_INFO*>(r));
                   },
                   kServerTimeout, 15},
        CommandRow{"GetLogFile", 0x0041, L, sizeof(QD_LOG_EVENT_INFO),
                   [](int h, void* r, int* n) {
                       QD_LOG_GREP_INFO grep{};
                       // A maximum of 1 matches the single record the row provides, so no more
                       // than one entry can be stored.
                       return QD_NET_GetLogFile(h, &grep, static_cast<QD_LOG_EVENT_INFO*>(r), 1, n);
                   },
                   kServerTimeout, 115},
        CommandRow{"DeleteLogFile", 0x0042, L, 0,
                   [](int h, void*, int*) {
                       QD_LOG_GREP_INFO grep{};
                       return QD_NET_DeleteLogFile(h, &grep);
                   },
                   kServerTimeout},
    };
    RunFailureRows(rows);
    // The scope with a short reply leaves the masks alone too.
    device.SetCommandFault(0x1104, {devicesim::CommandFault::Short, 0, 7});
    // 0x55 is neither of the values a successful read gave earlier, so a changed mask would be
    // visible. Seven bytes are one too few, because the last mask stands at byte 7.
    char masks[2] = {0x55, 0x55};
    EXPECT_EQ(QD_NET_GetAlarmScopeV2(login, masks), -1);
    EXPECT_EQ(masks[0], 0x55);
    // Cleared so that the rows run below meet the device without this fault.
    device.SetCommandFault(0x1104, {});
    RunOfflineRows(rows);
}
