// What an operator may ask of the server host: every configuration write
// and every media request on a channel outside its rights is refused with
// result 1 and changes nothing in the database, while its own channel still
// plays, until its rights row loses Access.
#include "SecurityWorld.h"

#include <functional>

namespace {

using security_testing::RawClient;
using security_testing::ReceivedPacket;
using security_testing::SecurityWorld;

using RequestRightsTest = SecurityWorld;

// One request expected to be refused. The name serves as the awaited answer's name, the trace
// label and, in the operator's test, part of the log line looked for. The encoder runs only when
// SendEncoded calls it, so it sees captured variables as they are at that moment.
struct Forbidden {
    const char* name;
    std::function<int(char*, int)> encode;
};

// The configuration tables the writes would change, as one text.
std::string Checksums(testing_support::ScratchDatabase& database)
{
    std::string all;
    // The slash keeps neighbouring sums apart: 12 and 3 give "12/3/", while 1 and 23 give "1/23/".
    // Only these five tables are watched, so a change to userinfo or usercameras would not show in
    // the comparison.
    for (const char* table : {"device", "channel", "storage", "cameraschedule", "archiveInfo"})
        all += database.scalar(std::string("CHECKSUM TABLE ") + table, "Checksum") + "/";
    return all;
}

// Sends every case over one logged-in connection and compares the table checksums from before the
// first request with those after the last. A mismatch therefore says that some write got through,
// but not which one.
TEST_F(RequestRightsTest, OperatorIsRefusedWritesAndForeignChannels)
{
    RawClient viewer;
    std::string token = LoggedIn(viewer, kViewer, kViewerPassword);
    // The media requests below carry this token. With an empty one, a refusal would say nothing
    // about the user's rights.
    ASSERT_FALSE(token.empty());

    // The records for the writes name the viewer's own device and channel on purpose: holding a
    // right on them must not be enough to change their configuration.
    __tagQdDeviceParam device;
    qd::zeroFill(device);
    qd::writeText(device.guid, m_ownDevice);
    qd::writeText(device.name, "renamed");
    __tagQdStorageInfo storage;
    qd::zeroFill(storage);
    qd::writeText(storage.Channel_Guid, m_ownChannel);
    qd::writeText(storage.DatabasePath, "/var/elsewhere");
    __tagQdChannelScheduleInfo schedule;
    qd::zeroFill(schedule);
    qd::writeText(schedule.Guid, "5C4E0000-0000-4000-8000-000000000001");
    qd::writeText(schedule.Camera_Guid, m_ownChannel);
    __tagQdArchiveinfo archive;
    qd::zeroFill(archive);
    qd::writeText(archive.Guid, m_ownChannel);
    qd::writeText(archive.ArchiveTime, "12:00");
    __tagQdPlayBackParam playback;
    qd::zeroFill(playback);
    qd::writeText(playback.playGuid, "91A70000-0000-4000-8000-000000000001");
    playback.playMode = static_cast<__enumQdSearchMode>(2);
    playback.startTime = 1000;
    playback.stopTime = 2000;
    __tagQdSearchRecordParam search;
    qd::zeroFill(search);
    // This request has no channel argument of its own, unlike the other media requests. The
    // foreign channel has to be named inside the record.
    __tagQdRecordElementParam picture;
    qd::zeroFill(picture);
    qd::writeText(picture.ChannelGuid, m_otherChannel);
    qd::writeText(picture.Guid2, m_otherChannel);

    __tagQdPtzParam ptz;
    qd::zeroFill(ptz);
    const std::string a = "127.0.0.1";
    const std::string own = m_ownChannel;
    const std::string other = m_otherChannel;
    // Captured by reference and raised before each send, so one table of encoders yields a fresh
    // number per request: the first case goes out as 11, the last of the nineteen as 29.
    unsigned int seq = 10;
    // The twelve configuration writes are encoded without a token, so only the login on this
    // connection ties them to the viewer. The media requests pass the token as well.
    const Forbidden cases[] = {
        {"AddDevice", [&](char* b, int n) { return tarvelprotocol::GetAddDeviceReqEncode(a, seq, &device, 1, nullptr, 0, b, n); }},
        {"UpdateDevice", [&](char* b, int n) { return tarvelprotocol::GetUpdateDeviceReqEncode(a, seq, &device, 1, nullptr, 0, b, n); }},
        {"DeleteDevice", [&](char* b, int n) { return tarvelprotocol::GetDeleteDeviceReqEncode(a, seq, &device, 1, nullptr, 0, b, n); }},
        {"AddStorage", [&](char* b, int n) { return tarvelprotocol::GetAddStorageReqEncode(a, seq, &storage, 1, b, n); }},
        {"UpdateStorage", [&](char* b, int n) { return tarvelprotocol::GetUpdateStorageReqEncode(a, seq, &storage, 1, b, n); }},
        {"DeleteStorage", [&](char* b, int n) { return tarvelprotocol::GetDeleteStorageReqEncode(a, seq, &storage, 1, b, n); }},
        {"AddSchedule", [&](char* b, int n) { return tarvelprotocol::GetAddScheduleReqEncode(a, seq, &schedule, 1, b, n); }},
        {"UpdateSchedule", [&](char* b, int n) { return tarvelprotocol::GetUpdateScheduleReqEncode(a, seq, &schedule, 1, b, n); }},
        {"DeleteSchedule", [&](char* b, int n) { return tarvelprotocol::GetDeleteScheduleReqEncode(a, seq, &schedule, 1, b, n); }},
        {"AddArchiveInfo", [&](char* b, int n) { return tarvelprotocol::GetAddArchiveReqEncode(a, seq, &archive, 1, b, n); }},
        {"UpdateArchiveInfo", [&](char* b, int n) { return tarvelprotocol::GetUpdateArchiveReqEncode(a, seq, &archive, 1, b, n); }},
        {"DeleteArchiveInfo", [&](char* b, int n) { return tarvelprotocol::GetDeleteArchiveReqEncode(a, seq, &archive, 1, b, n); }},
        {"StartRealplay", [&](char* b, int n) { return tarvelprotocol::GetRealPlayStartReqEncode(token, other, 0, a, seq, b, n); }},
        {"PlaybackRecord", [&](char* b, int n) { return tarvelprotocol::GetPlaybackRecordReqEncode(a, token, seq, other, &playback, b, n); }},
        // Its own channel, but no right to export from it.
        {"DownloadRecord", [&](char* b, int n) { return tarvelprotocol::GetDownloadRecordReqEncode(a, token, seq, own, &playback, b, n); }},
        {"SearchRecord", [&](char* b, int n) { return tarvelprotocol::GetSearchRecordReqEncode(a, token, seq, other, &search, b, n); }},
        {"DownloadPicture", [&](char* b, int n) { return tarvelprotocol::GetDownloadPictureReqEncode(a, token, seq, &picture, 1, b, n); }},
        // Watching its own channel does not let it steer or record it.
        {"PtzControl", [&](char* b, int n) { return tarvelprotocol::GetPtzReqEncode(token, own, &ptz, a, seq, b, n); }},
        {"ManualRecord", [&](char* b, int n) { return tarvelprotocol::GetManualRecordReqEncode(a, token, seq, own, b, n); }},
    };
    std::string before = Checksums(m_database);
    ASSERT_FALSE(before.empty());
    for (const Forbidden& forbidden : cases) {
        SCOPED_TRACE(forbidden.name);
        // Has to come before SendEncoded, which runs the encoder that reads the number. Raised
        // afterwards, the request would carry the old number and the comparison with the answer's
        // would fail.
        ++seq;
        ASSERT_TRUE(viewer.SendEncoded(forbidden.encode));
        ReceivedPacket answer;
        ASSERT_TRUE(viewer.Answer(forbidden.name, &answer));
        // Ties the answer to this very request rather than to an earlier one on the same
        // connection.
        EXPECT_EQ(answer.Seq(), seq);
        EXPECT_EQ(answer.Result(), 1);
        // Result 1 alone could stand for another kind of failure. The log line, which names both
        // request and user, shows that the request was refused for this user.
        EXPECT_NE(m_server.Output().find(std::string("request ") + forbidden.name + " refused for user viewer"),
                  std::string::npos);
    }
    EXPECT_EQ(Checksums(m_database), before);
}

// Covers the permitted side: the viewer plays its channel, loses it once Access is 0, and an
// administrator then makes a write of the kind refused to the viewer.
TEST_F(RequestRightsTest, OperatorWatchesItsOwnChannelAndAdministratorWrites)
{
    RawClient viewer;
    std::string token = LoggedIn(viewer, kViewer, kViewerPassword);
    ASSERT_TRUE(viewer.SendEncoded([&](char* b, int n) {
        return tarvelprotocol::GetRealPlayStartReqEncode(token, m_ownChannel, 0, "127.0.0.1", 2, b, n);
    }));
    int frames = 0;
    ReceivedPacket packet;
    // Packets of other types are passed over without being counted. The loop ends at the third
    // video packet, or earlier when NextPacket fails, which the check below then reports.
    while (frames < 3 && viewer.NextPacket(&packet))
        frames += packet.contentType.find("video/h264") != std::string::npos ? 1 : 0;
    EXPECT_EQ(frames, 3);

    // Without Access the channel is not his, whatever else its row keeps.
    ASSERT_GE(m_database.admin().Execute(m_database.name(),
                                         "UPDATE usercameras SET Access = 0 WHERE User_Guid = (SELECT Guid FROM "
                                         "userinfo WHERE UserName = '" + std::string(kViewer) + "')"),
              1);
    // A new connection and login after the change, so this shows what a later session gets. The
    // stream already running on the first connection is not examined.
    RawClient later;
    std::string again = LoggedIn(later, kViewer, kViewerPassword);
    ASSERT_TRUE(later.SendEncoded([&](char* b, int n) {
        return tarvelprotocol::GetRealPlayStartReqEncode(again, m_ownChannel, 0, "127.0.0.1", 2, b, n);
    }));
    ReceivedPacket refused;
    ASSERT_TRUE(later.Answer("StartRealplay", &refused));
    EXPECT_EQ(refused.Result(), 1);

    RawClient admin;
    // The returned token is dropped because the archive request carries none; the login on this
    // connection is what counts.
    LoggedIn(admin, "admin", m_server.Password());
    __tagQdArchiveinfo archive;
    qd::zeroFill(archive);
    qd::writeText(archive.Guid, m_ownChannel);
    qd::writeText(archive.ArchiveTime, "12:00");
    // The same record, own channel and "12:00", as in the viewer's refused AddArchiveInfo, so the
    // different outcome comes from the user and not from the data.
    ASSERT_TRUE(admin.SendEncoded(
        [&](char* b, int n) { return tarvelprotocol::GetAddArchiveReqEncode("127.0.0.1", 3, &archive, 1, b, n); }));
    ReceivedPacket answer;
    ASSERT_TRUE(admin.Answer("AddArchiveInfo", &answer));
    EXPECT_EQ(answer.Result(), 0);
    // Read back from the database, so an answer of 0 without a stored row would still fail.
    EXPECT_EQ(m_database.scalar("SELECT ArchiveTime AS t FROM archiveInfo WHERE Guid='" + m_ownChannel + "'", "t"),
              "12:00");
}

} // namespace

namespace {

// The storage account, logged in with the password of its file beside the
// program, may push storage records and nothing else: no queries (device
// passwords, users), no other writes, no media.
TEST_F(RequestRightsTest, TheStorageAccountIsRefusedEverythingButTheStoragePush)
{
    RawClient storage;
    // The name repeats Seeder::kStorageUser as a literal, here and in the queries at the end, so a
    // change there has to be made here too.
    const std::string token = LoggedIn(storage, "hhyxkyccyf", m_server.StoragePassword());
    ASSERT_FALSE(token.empty());
    __tagQdDeviceParam device;
    qd::zeroFill(device);
    qd::writeText(device.guid, m_ownDevice);
    // AddStorage, DeleteStorage and the final UpdateStorage all send this one record. What
    // separates refusal from acceptance is the kind of request alone.
    __tagQdStorageInfo record;
    qd::zeroFill(record);
    qd::writeText(record.Channel_Guid, m_ownChannel);
    qd::writeText(record.DatabasePath, "/var/pushed");
    __tagQdUserChannelRights key;
    qd::zeroFill(key);
    const std::string a = "127.0.0.1";
    unsigned int seq = 10;
    const Forbidden cases[] = {
        {"GetServerInfo", [&](char* b, int n) { return tarvelprotocol::GetServerInfoReqEncode(a, token, seq, b, n); }},
        {"GetUserInfo", [&](char* b, int n) { return tarvelprotocol::GetUserInfoReqEncode(a, token, seq, b, n); }},
        {"GetAllDeviceList", [&](char* b, int n) { return tarvelprotocol::GetAllDeviceListReqEncode(a, token, seq, b, n); }},
        {"GetUserDeviceList", [&](char* b, int n) { return tarvelprotocol::GetUserDeviceListReqEncode(a, token, seq, b, n); }},
        {"GetChannelRightsInfo", [&](char* b, int n) { return tarvelprotocol::GetChannelRightsInfoReqEncode(a, token, seq, &key, 1, b, n); }},
        {"UpdateDevice", [&](char* b, int n) { return tarvelprotocol::GetUpdateDeviceReqEncode(a, seq, &device, 1, nullptr, 0, b, n); }},
        {"AddStorage", [&](char* b, int n) { return tarvelprotocol::GetAddStorageReqEncode(a, seq, &record, 1, b, n); }},
        {"DeleteStorage", [&](char* b, int n) { return tarvelprotocol::GetDeleteStorageReqEncode(a, seq, &record, 1, b, n); }},
        {"StartRealplay", [&](char* b, int n) { return tarvelprotocol::GetRealPlayStartReqEncode(token, m_ownChannel, 0, a, seq, b, n); }},
    };
    const std::string before = Checksums(m_database);
    for (const Forbidden& forbidden : cases) {
        SCOPED_TRACE(forbidden.name);
        ++seq;
        ASSERT_TRUE(storage.SendEncoded(forbidden.encode));
        ReceivedPacket answer;
        ASSERT_TRUE(storage.Answer(forbidden.name, &answer));
        EXPECT_EQ(answer.Result(), 1);
    }
    // Must be compared before the push below, which itself changes the storage table and with it
    // the checksums.
    EXPECT_EQ(Checksums(m_database), before);
    // Here the number is raised inside the encoder: after nine refused cases, numbered 11 to 19,
    // the push goes out as 20.
    ASSERT_TRUE(storage.SendEncoded(
        [&](char* b, int n) { return tarvelprotocol::GetUpdateStorageReqEncode(a, ++seq, &record, 1, b, n); }));
    ReceivedPacket pushed;
    ASSERT_TRUE(storage.Answer("UpdateStorage", &pushed));
    // The operator is refused this same request, even for its own channel; the storage account
    // gets it through.
    EXPECT_EQ(pushed.Result(), 0);
    EXPECT_EQ(m_database.scalar("SELECT DatabasePath AS v FROM storage WHERE Channel_Guid = '" + m_ownChannel + "'", "v"),
              "/var/pushed");
    EXPECT_EQ(m_database.scalar("SELECT Type AS v FROM userinfo WHERE UserName = 'hhyxkyccyf'", "v"), "9")
        << "a system account, not an administrator";
    // No rights rows at all, so the accepted push cannot have rested on a right to the channel.
    EXPECT_EQ(m_database.scalar("SELECT COUNT(*) AS v FROM usercameras WHERE User_Guid = (SELECT Guid FROM userinfo "
                                "WHERE UserName = 'hhyxkyccyf')",
                                "v"),
              "0");
}

} // namespace
