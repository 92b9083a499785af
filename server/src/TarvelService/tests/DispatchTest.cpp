// Requests over loopback through the running service to recording managers:
// what each is forwarded to, and what the dispatcher answers by itself.
#include "ServiceFixture.h"

#include <functional>

using namespace servicetest;
using namespace tarvelprotocol;
using wardex_testing::ReceivedPacket;

namespace {

// A text that can be searched for in the captured log: a later test checks that no log line
// contains it.
const std::string kToken = "TOKEN-NOT-FOR-LOGS-0123456789ABCDEF";
const std::string kAddress = "127.0.0.1";

using Encoder = std::function<int(unsigned int seq, char* buffer, int size)>;

// Runs an encoder and returns the packet as a string. An encoder that fails returns no positive
// length; the expectation reports that, and the clamp to 0 keeps a negative length from turning
// into a huge size.
std::string Encoded(const Encoder& encode, unsigned int seq)
{
    std::vector<char> buffer(1 << 16);
    int length = encode(seq, buffer.data(), static_cast<int>(buffer.size()));
    EXPECT_GT(length, 0);
    return std::string(buffer.data(), static_cast<size_t>(std::max(length, 0)));
}

// A request as any producer would write it, for names no encoder has.
std::string RawRequest(const std::string& uri, const std::string& contentType, const std::string& xml)
{
    return "POST " + uri + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + contentType
        + "\r\nContent-Length: " + std::to_string(xml.size()) + "\r\n\r\n" + xml;
}

// The sequence number is passed as text so that tests can send ones that are not valid, such as
// "0" or "x1". The extra XML goes inside the request element, behind the token.
std::string RawXml(const std::string& name, const std::string& seq, const std::string& more = "")
{
    return "<?xml version=\"1.0\" ?><servercommandservice><request><name>" + name + "</name><seq>" + seq
        + "</seq><token>" + kToken + "</token>" + more + "</request></servercommandservice>";
}

enum class Answered {
    OnFailure,  // the failure code when the manager fails, nothing otherwise
    Always,     // 0 on success, 1 on failure
    LogoutZero, // 0 whatever the manager returns
    Never,      // forwarded, answered by the manager
    NoEffect,   // not forwarded, not answered
};

// One request of the table. The name serves three times: as the key for the manager's result, as
// the operation the recording must show and as the name in the answer. failureCode is read for
// OnFailure rows alone; the other kinds have their codes fixed in the test.
struct Row {
    const char* name;
    Encoder encode;
    Answered answered;
    int failureCode;
};

// Blank records for the encoders. They have static storage, so the table's lambdas can still take
// their addresses after RequestTable has returned.
__tagQdUserChannelRights g_rights{};
__tagQdViewGroupInfo g_info{};
__tagQdViewGroup g_group{};
__tagQdDeviceParam g_device{};
__tagQdChannelParam g_channel{};
__tagQdStorageInfo g_storage{};
__tagQdChannelScheduleInfo g_schedule{};
__tagQdArchiveinfo g_archive{};
__tagQdPtzParam g_ptz{1, 2, 3};
__tagQdSearchRecordParam g_search{};
__tagQdPlayBackParam g_playback{};
__tagQdRecordElementParam g_element{};
__tagQdEMapInfo g_map{};
__tagQdUserEMapInfo g_maps{};
__tagQdSearchAlarmParam g_alarm{};

std::vector<Row> RequestTable()
{
    // Builds an encoder for the stop requests, written out by hand. It keeps the encoders'
    // contract: the packet's length, or -1 when the buffer is too small, which Encoded then
    // reports as a failure.
    auto raw = [](const char* name) {
        return [name](unsigned seq, char* buffer, int size) {
            std::string packet = RawRequest(kUriManage, kContentTypeXml, RawXml(name, std::to_string(seq)));
            if (static_cast<int>(packet.size()) > size)
                return -1;
            std::memcpy(buffer, packet.data(), packet.size());
            return static_cast<int>(packet.size());
        };
    };
    // These references are bound to the namespace constants, not to locals, so the lambdas that
    // capture them stay valid when the table is handed to the caller.
    const std::string& a = kAddress;
    const std::string& t = kToken;
    return {
        {"Logout", [&](unsigned s, char* b, int n) { return GetLogoutReqEncode(a, t, s, b, n); }, Answered::LogoutZero, 0},
        {"GetServerInfo", [&](unsigned s, char* b, int n) { return GetServerInfoReqEncode(a, t, s, b, n); }, Answered::OnFailure, 1},
        {"GetAllDeviceList", [&](unsigned s, char* b, int n) { return GetAllDeviceListReqEncode(a, t, s, b, n); }, Answered::OnFailure, 1},
        {"GetUserDeviceList", [&](unsigned s, char* b, int n) { return GetUserDeviceListReqEncode(a, t, s, b, n); }, Answered::OnFailure, 1},
        {"GetUserInfo", [&](unsigned s, char* b, int n) { return GetUserInfoReqEncode(a, t, s, b, n); }, Answered::OnFailure, 1},
        {"GetChannelRightsInfo", [&](unsigned s, char* b, int n) { return GetChannelRightsInfoReqEncode(a, t, s, &g_rights, 1, b, n); }, Answered::OnFailure, 1},
        {"GetViewGroups", [&](unsigned s, char* b, int n) { return GetViewGroupsReqEncode(a, t, s, &g_info, b, n); }, Answered::OnFailure, 1},
        {"GetViewGroupData", [&](unsigned s, char* b, int n) { return GetViewGroupDataReqEncode(a, t, s, &g_info, b, n); }, Answered::OnFailure, 1},
        {"SetViewGroupData", [&](unsigned s, char* b, int n) { return GetSetViewGroupDataReqEncode(a, t, s, &g_group, b, n); }, Answered::OnFailure, 1},
        {"StartRealplay", [&](unsigned s, char* b, int n) { return GetRealPlayStartReqEncode(t, "ch", 0, a, s, b, n); }, Answered::OnFailure, 10},
        {"StopRealplay", raw("StopRealplay"), Answered::NoEffect, 0},
        {"AddDevice", [&](unsigned s, char* b, int n) { return GetAddDeviceReqEncode(a, s, &g_device, 1, &g_channel, 1, b, n); }, Answered::OnFailure, 1},
        {"UpdateDevice", [&](unsigned s, char* b, int n) { return GetUpdateDeviceReqEncode(a, s, &g_device, 1, &g_channel, 1, b, n); }, Answered::OnFailure, 1},
        {"DeleteDevice", [&](unsigned s, char* b, int n) { return GetDeleteDeviceReqEncode(a, s, &g_device, 1, &g_channel, 1, b, n); }, Answered::OnFailure, 1},
        {"AddStorage", [&](unsigned s, char* b, int n) { return GetAddStorageReqEncode(a, s, &g_storage, 1, b, n); }, Answered::OnFailure, 1},
        {"UpdateStorage", [&](unsigned s, char* b, int n) { return GetUpdateStorageReqEncode(a, s, &g_storage, 1, b, n); }, Answered::OnFailure, 1},
        {"DeleteStorage", [&](unsigned s, char* b, int n) { return GetDeleteStorageReqEncode(a, s, &g_storage, 1, b, n); }, Answered::OnFailure, 1},
        {"AddSchedule", [&](unsigned s, char* b, int n) { return GetAddScheduleReqEncode(a, s, &g_schedule, 1, b, n); }, Answered::OnFailure, 1},
        {"UpdateSchedule", [&](unsigned s, char* b, int n) { return GetUpdateScheduleReqEncode(a, s, &g_schedule, 1, b, n); }, Answered::OnFailure, 1},
        {"DeleteSchedule", [&](unsigned s, char* b, int n) { return GetDeleteScheduleReqEncode(a, s, &g_schedule, 1, b, n); }, Answered::OnFailure, 1},
        {"PtzControl", [&](unsigned s, char* b, int n) { return GetPtzReqEncode(t, "ch", &g_ptz, a, s, b, n); }, Answered::Always, 1},
        {"SearchRecord", [&](unsigned s, char* b, int n) { return GetSearchRecordReqEncode(a, t, s, "ch", &g_search, b, n); }, Answered::OnFailure, 1},
        {"PlaybackRecord", [&](unsigned s, char* b, int n) { return GetPlaybackRecordReqEncode(a, t, s, "ch", &g_playback, b, n); }, Answered::OnFailure, 10},
        {"PlaybackStop", raw("PlaybackStop"), Answered::NoEffect, 0},
        {"DownloadRecord", [&](unsigned s, char* b, int n) { return GetDownloadRecordReqEncode(a, t, s, "ch", &g_playback, b, n); }, Answered::OnFailure, 10},
        {"DownloadRecordStop", raw("DownloadRecordStop"), Answered::NoEffect, 0},
        {"DownloadPicture", [&](unsigned s, char* b, int n) { return GetDownloadPictureReqEncode(a, t, s, &g_element, 1, b, n); }, Answered::OnFailure, 1},
        {"DownloadPictureStop", raw("DownloadPictureStop"), Answered::NoEffect, 0},
        {"DownloadEMapPicture", [&](unsigned s, char* b, int n) { return GetDownloadEMapPictureReqEncode(a, t, s, &g_map, 1, b, n); }, Answered::OnFailure, 1},
        {"ManualRecord", [&](unsigned s, char* b, int n) { return GetManualRecordReqEncode(a, t, s, "ch", b, n); }, Answered::OnFailure, 1},
        {"AddArchiveInfo", [&](unsigned s, char* b, int n) { return GetAddArchiveReqEncode(a, s, &g_archive, 1, b, n); }, Answered::OnFailure, 1},
        {"UpdateArchiveInfo", [&](unsigned s, char* b, int n) { return GetUpdateArchiveReqEncode(a, s, &g_archive, 1, b, n); }, Answered::OnFailure, 1},
        {"DeleteArchiveInfo", [&](unsigned s, char* b, int n) { return GetDeleteArchiveReqEncode(a, s, &g_archive, 1, b, n); }, Answered::OnFailure, 1},
        {"Notification", [&](unsigned s, char* b, int n) { return GetNotificationReqEncode(t, a, s, b, n); }, Answered::Always, 1},
        {"GetEMapInfo", [&](unsigned s, char* b, int n) { return GetEMapInfoReqEncode(a, t, s, &g_maps, b, n); }, Answered::OnFailure, 1},
        {"SetEMapInfo", [&](unsigned s, char* b, int n) { return GetSetEMapInfoReqEncode(a, t, s, &g_maps, b, n); }, Answered::OnFailure, 1},
        {"SearchHistoryAlarm", [&](unsigned s, char* b, int n) { return GetSearchHistoryAlarmReqEncode(a, t, s, &g_alarm, b, n); }, Answered::OnFailure, 1},
    };
}

class Dispatch : public ServiceFixture {
protected:
    // The answers a request got (before the heartbeat sent right after it).
    std::vector<ReceivedPacket> AnswersTo(wardex_testing::TarvelTestClient& client, const std::string& request,
                                          unsigned int nextSeq)
    {
        // The heartbeat sent after the request works as a fence: what arrives before the
        // heartbeat's answer belongs to the request. A request that must stay unanswered is thus
        // recognised without waiting for a timeout. nextSeq is the heartbeat's own sequence
        // number, so a call uses up two numbers.
        EXPECT_TRUE(client.Send(request));
        std::vector<ReceivedPacket> answers;
        EXPECT_TRUE(client.PacketsBeforeHeartbeat(nextSeq, &answers));
        return answers;
    }

    int Calls(const std::string& operation)
    {
        // Counts the recorded calls of one operation since the log was last cleared.
        int count = 0;
        for (const auto& call : log->Calls())
            count += call.operation == operation ? 1 : 0;
        return count;
    }
};

// Sends each row twice, once with the manager failing and once with it succeeding, and compares
// what was recorded and what came back with the row's kind.
TEST_F(Dispatch, EveryRequestIsForwardedAndAnsweredAsItsRowSays)
{
    auto client = Connect();
    unsigned int seq = 100;
    for (const Row& row : RequestTable()) {
        for (int managerResult : {-1, 0}) {
            log->SetResult(row.name, managerResult);
            // Clearing before the request leaves exactly this round's calls in the log, which the
            // count of 1 below depends on.
            log->Clear();
            // The request and its heartbeat take consecutive numbers: the first round uses 100 and
            // 101, the second 102 and 103. No number repeats, so an answer cannot be mistaken for
            // one of another round.
            unsigned int requestSeq = seq++;
            auto answers = AnswersTo(*client, Encoded(row.encode, requestSeq), seq++);
            SCOPED_TRACE(std::string(row.name) + " with the manager returning " + std::to_string(managerResult));

            auto calls = log->Calls();
            if (row.answered == Answered::NoEffect) {
                EXPECT_TRUE(calls.empty());
            } else {
                // An assertion and not an expectation, because the lines below read calls[0].
                ASSERT_EQ(calls.size(), 1u);
                EXPECT_EQ(calls[0].operation, row.name);
                EXPECT_EQ(calls[0].seq, requestSeq);
                EXPECT_GT(calls[0].connid, 0);
            }

            // StartRealplay expects 10 when the manager returns -1 and no answer when it returns
            // 0; PtzControl expects 1 and then 0; Logout expects 0 both times. The stop requests
            // stay at -1 in both rounds.
            int expected = -1; // no answer
            if (row.answered == Answered::OnFailure && managerResult < 0)
                expected = row.failureCode;
            else if (row.answered == Answered::Always)
                expected = managerResult < 0 ? 1 : 0;
            else if (row.answered == Answered::LogoutZero)
                expected = 0;
            if (expected < 0) {
                EXPECT_TRUE(answers.empty());
                continue;
            }
            ASSERT_EQ(answers.size(), 1u);
            EXPECT_EQ(answers[0].status, 200);
            EXPECT_EQ(answers[0].Name(), row.name);
            EXPECT_EQ(answers[0].Seq(), requestSeq);
            EXPECT_EQ(answers[0].Result(), expected);
        }
    }
}

// Goes through input the dispatcher deals with alone. A heartbeat gets its answer; the other
// packets get none, reach no manager, and leave the connection usable for the next case.
TEST_F(Dispatch, HeartbeatUnknownNamesAndBadEnvelopes)
{
    auto client = Connect();
    // Heartbeat: answered with its seq and no result, served by nobody else.
    ASSERT_TRUE(client->SendEncoded([](char* b, int n) { return GetHeartBeatReqEncode(kAddress, kToken, 7, b, n); }));
    ReceivedPacket answer;
    ASSERT_TRUE(client->NextPacket(&answer));
    EXPECT_EQ(answer.Name(), "Heartbeat");
    EXPECT_EQ(answer.Seq(), 7u);
    // Starts as true, so the check below passes only if Result really reports the element as
    // missing.
    bool hasResult = true;
    answer.Result(&hasResult);
    EXPECT_FALSE(hasResult);

    ::testing::internal::CaptureStdout();
    // The cases that must stay unanswered. logged is the text the log has to contain. A null there
    // means that no log text is looked for: the unknown URI must add no log line at all, and the
    // unknown name is checked on standard output after the loop.
    const struct {
        const char* what;
        std::string packet;
        const char* logged;
    } silent[] = {
        {"unknown name", RawRequest(kUriManage, kContentTypeXml, RawXml("Bogus", "8")), nullptr},
        {"unknown URI", RawRequest("/other", kContentTypeXml, RawXml("Heartbeat", "8")), nullptr},
        {"sequence 0", RawRequest(kUriManage, kContentTypeXml, RawXml("GetServerInfo", "0")), "without a sequence number"},
        {"sequence not a number", RawRequest(kUriManage, kContentTypeXml, RawXml("GetServerInfo", "x1")),
         "without a sequence number"},
        {"wrong root", RawRequest(kUriManage, kContentTypeXml, "<other><request><name>GetServerInfo</name><seq>8</seq></request></other>"),
         "without a sequence number"},
        {"no request", RawRequest(kUriManage, kContentTypeXml,
                                  "<servercommandservice><answer><name>GetServerInfo</name><seq>8</seq></answer></servercommandservice>"),
         "without a sequence number"},
        {"XML that does not parse", RawRequest(kUriManage, kContentTypeXml, "<servercommandservice><request>"), nullptr},
        {"other content type", RawRequest(kUriManage, "application/json", "{}"), "error contentype:[application/json]"},
    };
    unsigned int seq = 20;
    for (const auto& c : silent) {
        // Taken before the packet is sent, because the unknown URI case compares the number of log
        // lines before and after.
        size_t linesBefore = logs.Lines().size();
        auto answers = AnswersTo(*client, c.packet, seq++);
        EXPECT_TRUE(answers.empty()) << c.what;
        if (c.logged != nullptr) {
            EXPECT_TRUE(logs.Contains(c.logged)) << c.what;
        } else if (std::string(c.what) == "unknown URI") {
            EXPECT_EQ(logs.Lines().size(), linesBefore) << c.what;
        }
    }
    // Ends the capture started before the loop and returns what was printed during it.
    std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("error request name:Bogus\n"), std::string::npos);
    // Holds for the heartbeat and the whole table of cases together, since the log is not cleared
    // in between.
    EXPECT_TRUE(log->Calls().empty());
    // A request dropped for its sequence number is logged by name only.
    EXPECT_TRUE(logs.Contains("request GetServerInfo without a sequence number dropped, connid:"));
    EXPECT_FALSE(logs.Contains(kToken));
}

// One request body is sent in three envelopes: with both XML content types on the management URI,
// and on the service URI with the first type.
TEST_F(Dispatch, BothXmlContentTypesAndBothUrisAreServed)
{
    auto client = Connect();
    // The body keeps sequence number 30 in all three packets; only the heartbeats behind them
    // count up, from 31 to 33.
    const std::string xml = RawXml("GetServerInfo", "30");
    const std::string packets[] = {
        RawRequest(kUriManage, kContentTypeXml, xml),
        RawRequest(kUriManage, kContentTypeXmlCompact, xml),
        RawRequest(kUriService, kContentTypeXml, xml),
    };
    unsigned int seq = 31;
    for (const auto& packet : packets) {
        auto answers = AnswersTo(*client, packet, seq++);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].Name(), "GetServerInfo");
        // 1 is the failure code of this request. The test sets no result for the manager, so the
        // expectation rests on the recording manager failing by default; a success would bring no
        // answer here.
        EXPECT_EQ(answers[0].Result(), 1);
    }
    // Each of the three envelopes reached the manager, so none was answered without being
    // forwarded.
    EXPECT_EQ(Calls("GetServerInfo"), 3);
}

// Follows one playback control record there and back: into the manager, and into the failure
// answer. Then come a record that cannot be decoded and a success.
TEST_F(Dispatch, PlaybackControlEchoesTheDecodedRecordOnFailure)
{
    auto client = Connect();
    // Initialised with zeroes because the comparisons below cover the whole record byte by byte,
    // with the unused ends of the text fields.
    __tagQdPlayBackCtrl control{};
    qd::writeText(control.playbackId, "play-1");
    control.code = 3;
    qd::writeText(control.speed, "2/1");
    control.position.time = 77;
    auto answers = AnswersTo(*client, Encoded([&](unsigned s, char* b, int n) {
        return GetPlaybackControlReqEncode(kToken, "ch", &control, kAddress, s, b, n);
    }, 40), 41);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].Result(), 1);
    int error = -1;
    // Decoding the answer gives back a record only if the dispatcher wrote the control into it; a
    // bare result code would not pass the comparison.
    __tagQdPlayBackCtrl echoed = GetPlayBackCtrlParamDecode(GetResponseElement(answers[0].document.get()), &error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(std::memcmp(&echoed, &control, sizeof(control)), 0);
    ASSERT_EQ(Calls("PlaybackControl"), 1);
    // The manager must have been handed the same bytes as the client encoded, not merely the
    // fields the answer shows.
    EXPECT_EQ(std::memcmp(&log->Calls()[0].control, &control, sizeof(control)), 0);

    // A record that does not decode is not forwarded; the answer carries an
    // all-zero record.
    log->Clear();
    // The code element holds a letter where a number belongs, which makes the decoding fail.
    answers = AnswersTo(*client, RawRequest(kUriService, kContentTypeXml,
                                            RawXml("PlaybackControl", "42", "<PlaybackCtrl><code>x</code></PlaybackCtrl>")),
                        43);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].Result(), 1);
    echoed = GetPlayBackCtrlParamDecode(GetResponseElement(answers[0].document.get()), &error);
    __tagQdPlayBackCtrl zero{};
    EXPECT_EQ(std::memcmp(&echoed, &zero, sizeof(zero)), 0);
    EXPECT_EQ(Calls("PlaybackControl"), 0);

    // Success: the manager answers later, nothing here.
    log->SetResult("PlaybackControl", 0);
    // The same control as in the first request, now with the manager returning 0, so the
    // difference in the outcome comes from the manager's result alone.
    answers = AnswersTo(*client, Encoded([&](unsigned s, char* b, int n) {
        return GetPlaybackControlReqEncode(kToken, "ch", &control, kAddress, s, b, n);
    }, 44), 45);
    EXPECT_TRUE(answers.empty());
}

// Checks what user name and password the manager is handed for a login, first through the encoder
// and then with Authorization values written by hand.
TEST_F(Dispatch, LoginCredentialsAreSplitAtTheFirstColonOnly)
{
    auto client = Connect();
    // The login record's user name and password, joined by the encoder.
    const struct {
        // The first two members go into the login record, the last two are what the manager must
        // see. Fields "a" and "b:c" are joined to "a:b:c"; splitting at the first colon gives back
        // "a" and "b:c". With an empty user name the password is expected to be empty as well.
        std::string userField;
        std::string passwordField;
        std::string user;
        std::string password;
    } cases[] = {
        {"admin", "secret", "admin", "secret"},
        {"a", "b:c", "a", "b:c"},
        {"user", "", "user", ""},
        {"", "password", "", ""},
        {"", "", "", ""},
    };
    unsigned int seq = 50;
    for (const auto& c : cases) {
        log->Clear();
        __tagQdDeviceParam login{};
        qd::writeText(login.userName, c.userField);
        qd::writeText(login.password, c.passwordField);
        auto answers = AnswersTo(*client, Encoded([&](unsigned s, char* b, int n) {
            return GetLoginReqEncode(&login, kAddress, s, b, n);
        }, seq), seq + 1);
        // Two numbers are used up per case: one for the login, one for the heartbeat behind it.
        seq += 2;
        EXPECT_TRUE(answers.empty()) << c.userField;
        // The login is forwarded in every case, also with empty credentials; refusing it is up to
        // the manager.
        ASSERT_EQ(Calls("Login"), 1) << c.userField;
        EXPECT_EQ(log->Calls()[0].user, c.user) << c.userField;
        EXPECT_EQ(log->Calls()[0].password, c.password) << c.userField;
    }
    // A decoded text without a colon ("nocolon") and one that is not base64.
    for (const char* value : {"bm9jb2xvbg==", "!!!!"}) {
        log->Clear();
        // The login request itself is well formed, so the Authorization header is the one thing
        // that differs from an ordinary login.
        std::string xml = RawXml("Login", std::to_string(seq));
        std::string packet = std::string("POST /servercommandservice/manage HTTP/1.1\r\nContent-Type: text/xml; charset=utf-8\r\n")
            + "Authorization: Basic " + value + "\r\nContent-Length: " + std::to_string(xml.size()) + "\r\n\r\n" + xml;
        // The answers are not looked at; these two cases are about what the manager receives.
        AnswersTo(*client, packet, seq + 1);
        seq += 2;
        // Credentials that cannot be split do not stop the request: it still arrives once, with
        // both texts empty.
        ASSERT_EQ(Calls("Login"), 1) << value;
        EXPECT_EQ(log->Calls()[0].user, "") << value;
        EXPECT_EQ(log->Calls()[0].password, "") << value;
    }
    // No line carries a password or an Authorization value.
    for (const auto& line : logs.Lines()) {
        EXPECT_EQ(line.text.find("secret"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("YWRtaW46c2VjcmV0"), std::string::npos) << line.text;
    }
}

// Sends four uploads and expects two to be handed on. The index must lie below the count, and the
// body must hold the full 44 bytes that stand before the picture.
TEST_F(Dispatch, MapPicturesAreHandedOnByIndexAndCount)
{
    auto client = Connect();
    // Encodes one upload; the parameters give the number of pictures, this one's index, its bytes
    // and the content type.
    auto upload = [&](int count, int index, const std::string& picture, const std::string& type) {
        std::vector<char> buffer(1 << 16);
        int length = GetUploadPictureDataEncode(kAddress, count, index, "map-guid-1", type, picture.data(),
                                                static_cast<int>(picture.size()), buffer.data(), 1 << 16);
        return std::string(buffer.data(), static_cast<size_t>(length));
    };
    unsigned int seq = 60;
    AnswersTo(*client, upload(1, 0, "PICTURE", "image/map"), seq++);
    // An empty picture is handed on too, and a charset behind the content type does not matter.
    AnswersTo(*client, upload(1, 0, "", "image/map;charset=utf-8"), seq++);
    // Index 1 with a count of 1 lies past the last valid index, 0, so this upload must not show up
    // in the calls.
    AnswersTo(*client, upload(1, 1, "PICTURE", "image/map"), seq++);
    // A body of 43 bytes carries no picture.
    std::string shortBody = upload(1, 0, "", "image/map");
    // With an empty picture the body is exactly 44 bytes, so cutting those off the end leaves the
    // HTTP header with its blank line.
    std::string header = shortBody.substr(0, shortBody.size() - 44);
    // The replaced text is 18 characters long, as is the new one. The length has to match the 43
    // bytes sent; with 44 the service would take the first byte of the following heartbeat as the
    // end of the body.
    header.replace(header.find("Content-Length: 44"), 18, "Content-Length: 43");
    AnswersTo(*client, header + shortBody.substr(shortBody.size() - 44, 43), seq++);

    auto calls = log->Calls();
    // The first and second upload, in the order sent. The other two left no call.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].operation, "EMapPictureData");
    EXPECT_EQ(calls[0].seq, 1u);
    // The recording keeps an upload's map id in user and the picture's bytes in password.
    EXPECT_EQ(calls[0].user, "map-guid-1");
    EXPECT_EQ(calls[0].password, "PICTURE");
    EXPECT_EQ(calls[1].password, "");
    EXPECT_TRUE(logs.Contains("TarvelImplment::DealWithEMapPictureData data error"));
}

} // namespace
