/*
 * Pins down the exact command texts the P2P encoders write and the fields the push decoder fills.
 * Request builds the credentials, Encoded runs the eleven encoders on them through one buffer, and
 * the command tests compare the texts byte for byte or read them back with JsonCpp through Parsed.
 * The push tests hand texts to P2PResponseInfoDecode, check the structure it returns and give it
 * back with P2PReleaseResponseInfo. Malformed texts have to yield null, while well-formed ones of
 * an unknown kind yield RESPONSE_OTHER.
 */
#include "JsonCode.h"

#include <gtest/gtest.h>
#include <json/json.h>
#include <qd/QdBase.h>

#include <string>
#include <vector>

using namespace netaccess_nimbrelpro;

namespace {

__tagNewP2PPlayParam Request(const std::string& id, const std::string& user, const std::string& password)
{
    __tagNewP2PPlayParam param;
    // Zeroed first, so that the fields not set below have a known value. Channel 2 and stream 1
    // reappear in the expected texts.
    qd::zeroFill(param);
    qd::writeText(param.deviceId, id);
    qd::writeText(param.deviceUser, user);
    qd::writeText(param.devicePassword, password);
    param.channel = 2;
    param.stream = 1;
    return param;
}

// The start shared by all the commands. Its uneven spaces count, because the texts are compared
// byte for byte.
const std::string kHead = "{\"device_id\":\"SN1\", \"dev_username\": \"admin\",\"dev_passwd\":\"pw\",\"cmd\":";

std::vector<std::pair<std::string, std::string>> Encoded(const __tagNewP2PPlayParam& param, size_t capacity = 256)
{
    __tagNewP2pSearchRecordParam search;
    qd::zeroFill(search);
    qd::writeText(search.deviceId, qd::readText(param.deviceId));
    // Differs from the channel 2 of the request, so the expected channel_id of 3 shows that a
    // search takes its channel from its own parameter.
    search.channel = 3;
    // The encoders multiply times by 1000: 1000 here becomes a start_time of 1000000 in the text.
    search.begin = 1000;
    search.end = 2000;
    search.fileType = 4;
    __tagNewP2pPlayBackParam playback;
    qd::zeroFill(playback);
    playback.begin = 1000;
    playback.end = 2000;
    std::vector<char> buffer(capacity);
    std::vector<std::pair<std::string, std::string>> out;
    // The buffer is reused by each encoder, so add copies the text into a string at once. The
    // encoder call is an argument of add and has therefore finished before the copy is made.
    auto add = [&](const char* name, int result) { out.emplace_back(name, result < 0 ? "<refused>" : buffer.data()); };
    add("live", P2PPlayLiveVideoEncode(&param, buffer.data(), capacity));
    add("stop live", P2PStopLiveVideoEncode(&param, buffer.data(), capacity));
    add("info", P2PGetStreamInfoEncode(&param, buffer.data(), capacity));
    add("audio", P2PPlayLiveAudioEncode(&param, buffer.data(), capacity));
    add("stop audio", P2PStopLiveAudioEncode(&param, buffer.data(), capacity));
    add("search", P2PStartSearchRecordEncode(&param, &search, 3600, buffer.data(), capacity));
    add("play", P2PPlayRecordStreamEncode(&param, &playback, 3600, 10, buffer.data(), capacity));
    add("skip", P2PSkipRecordStreamEncode(&param, &playback, 3600, 10, buffer.data(), capacity));
    add("continue", P2PContinueRecordStreamEncode(&param, buffer.data(), capacity));
    add("stop record", P2PStopRecordStreamEncode(&param, buffer.data(), capacity));
    add("ptz", P2PCtrlPtzEncode(&param, 17, buffer.data(), capacity));
    return out;
}

Json::Value Parsed(const std::string& text)
{
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function returning
    // void. After a failed parse the callers' own comparisons still run.
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &root, &errors)) << text;
    return root;
}

}  // namespace

TEST(JsonCommands, PlainInputGivesTheExactTexts)
{
    auto texts = Encoded(Request("SN1", "admin", "pw"));
    const std::vector<std::string> expected = {
        kHead + "\"cmd_play_live_video\", \"channel_id\":2, \"stream_id\":1}",
        kHead + "\"cmd_stop_live_video\", \"channel_id\":2}",
        kHead + "\"cmd_get_stream_info\", \"channel_id\":2}",
        kHead + "\"cmd_play_live_audio\", \"channel_id\":2}",
        kHead + "\"cmd_stop_live_audio\", \"channel_id\":2}",
        kHead + "\"cmd_start_record_search\", \"channel_id\":3, \"file_type\":4, \"time_zone\": 3600, "
                "\"start_time\":1000000, \"end_time\":2000000}",
        kHead + "\"cmd_play_record_stream\", \"channel_id\":2, \"time_zone\": 3600, \"start_time\":1000000, "
                "\"end_time\":2000000, \"duration\":10}",
        kHead + "\"cmd_skip_record_stream\", \"channel_id\":2, \"time_zone\": 3600, \"start_time\":1000000, "
                "\"end_time\":2000000, \"duration\":10}",
        kHead + "\"cmd_continue_record_stream\", \"channel_id\":2}",
        kHead + "\"cmd_stop_record_stream\", \"channel_id\":2}",
        kHead + "\"cmd_ptz_control\", \"channel_id\":2, \"ptz_cmd\":17}",
    };
    // Fatal on purpose: the loop below indexes expected with the positions of texts.
    ASSERT_EQ(texts.size(), expected.size());
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(texts[i].second, expected[i]) << texts[i].first;
}

TEST(JsonCommands, HostileCredentialsStayInsideTheirStrings)
{
    // The first password would, if copied raw, end its string after the x and add a cmd of its
    // own. The others try quotes, backslashes, control characters and the longest credentials used
    // here.
    struct Case {
        std::string user, password;
    } cases[] = {
        {"admin", "x\",\"cmd\":\"cmd_stop_live_video"},
        {"a\\\"b", "back\\slash\\"},
        {"tab\tnew\nline", "\x01\x1f"},
        {std::string(127, 'u'), std::string(127, '"')},
    };
    // The harmless reference: whatever the credentials are, a command must keep the same member
    // names and the same cmd as this one.
    auto plain = Encoded(Request("SN1", "u", "p"));
    for (const Case& c : cases) {
        // Escaping doubles a quote, so 127 of them take 254 characters and the default capacity of
        // 256 would refuse the command.
        auto texts = Encoded(Request("SN1", c.user, c.password), 2048);
        for (size_t i = 0; i < texts.size(); ++i) {
            Json::Value root = Parsed(texts[i].second);
            EXPECT_EQ(root["dev_username"].asString(), c.user) << texts[i].first;
            // Reading back the exact password is what exposes a raw copy: the first case would
            // come back as just x.
            EXPECT_EQ(root["dev_passwd"].asString(), c.password) << texts[i].first;
            EXPECT_EQ(root.getMemberNames(), Parsed(plain[i].second).getMemberNames()) << texts[i].first;
            EXPECT_EQ(root["cmd"], Parsed(plain[i].second)["cmd"]) << texts[i].first;
        }
    }
}

TEST(JsonCommands, OverLongCommandsAreRefusedWithoutWritingPastTheBuffer)
{
    // 127-character credentials, escaped, cannot fit the tasks' 256 bytes.
    std::vector<char> guarded(256 + 16, 'G');
    // The user takes 127 characters and the escaped backslashes 254, together 381, which is past
    // 256 before any of the other text.
    auto param = Request("SN1", std::string(127, 'u'), std::string(127, '\\'));
    EXPECT_EQ(P2PPlayLiveVideoEncode(&param, guarded.data(), 256), -1);
    // A refused command leaves an empty text and not a cut one, so a caller that overlooks the -1
    // has no half command in the buffer.
    EXPECT_EQ(guarded[0], '\0');
    // The 16 bytes behind the stated capacity must still hold their filling.
    for (size_t i = 256; i < guarded.size(); ++i)
        ASSERT_EQ(guarded[i], 'G');
    for (auto& [name, text] : Encoded(param))
        EXPECT_EQ(text, "<refused>") << name;
    char small[8];
    EXPECT_EQ(P2PGetStreamInfoEncode(nullptr, small, sizeof(small)), -1);
    EXPECT_EQ(P2PGetStreamInfoEncode(&param, nullptr, 256), -1);
}

TEST(JsonCommands, LoggedCopyCarriesNoPassword)
{
    char text[256], hidden[256];
    // The password holds a backslash followed by a quote. Hiding that stopped at the first quote
    // character would leave cret in the copy.
    auto param = Request("SN1", "admin", "se\\\"cret");
    ASSERT_GT(P2PPlayLiveAudioEncode(&param, text, sizeof(text)), 0);
    P2PHidePassword(text, hidden, sizeof(hidden));
    EXPECT_EQ(std::string(hidden).find("cret"), std::string::npos);
    // Only the value goes: the key stays with an empty string, and the cmd after it is intact.
    EXPECT_NE(std::string(hidden).find("\"dev_passwd\":\"\",\"cmd\""), std::string::npos) << hidden;
}

// One push text with the fields expected from it. A null device stands for the long id cut to 63
// characters.
struct PushCase {
    const char* text;
    int type, code;
    const char* device;
    int channel;  // the int after the device id
};

TEST(JsonPushes, DecodeTable)
{
    const std::string longId(80, 'd');
    const std::string longPush = "{\"type\":\"file_end\",\"device_id\":\"" + longId + "\",\"channel_id\":4}";
    const PushCase cases[] = {
        {"{\"type\":\"login\"}", RESPONSE_LOGIN, 0, "", 0},
        {"{\"type\":\"login\",\"code\":0}", RESPONSE_LOGIN, 0, "", 0},
        {"{\"type\":\"session_status\",\"device_id\":\"A\",\"code\":4}", RESPONSE_SESSION_STATUS, 4, "A", 4},
        {"{\"type\":\"stream_info\",\"device_id\":\"A\",\"channel_id\":2,\"code\":200,\"HD\":0,\"BD\":0,\"fluent\":0}",
         RESPONSE_STREAM_INFO, 200, "A", 2},
        {"{\"type\":\"live_playing_percent\",\"device_id\":\"A\",\"channel_id\":1,\"code\":0,\"percent\":30}",
         RESPONSE_LIVE_PERCENT, 0, "A", 1},
        {"{\"type\":\"record_playing_percent\",\"device_id\":\"A\",\"channel_id\":5,\"code\":200,\"percent\":0}",
         RESPONSE_RECORD_PERCENT, 200, "A", 5},
        {"{\"type\":\"cmd_start_record_search\",\"device_id\":\"A\",\"channel_id\":3,\"code\":200}",
         RESPONSE_RECORD_SEARCH, 200, "A", 3},
        {"{\"type\":\"something\",\"device_id\":\"A\",\"code\":\"text\"}", RESPONSE_OTHER, 0, "", 0},
        {"[1,2]", RESPONSE_OTHER, 0, "", 0},
        {"{\"type\":7,\"device_id\":3}", RESPONSE_OTHER, 0, "", 0},
        {longPush.c_str(), RESPONSE_FILE_END, 0, nullptr, 4},
    };
    for (const PushCase& c : cases) {
        __tagResponseInfo* info = P2PResponseInfoDecode(c.text);
        // Even [1,2] and a type that is a number give a structure, of type RESPONSE_OTHER with
        // empty fields.
        ASSERT_NE(info, nullptr) << c.text;
        EXPECT_EQ(info->type, c.type) << c.text;
        EXPECT_EQ(info->code, c.code) << c.text;
        // The id of 80 letters comes back as its first 63.
        EXPECT_EQ(std::string(info->deviceId), c.device ? c.device : longId.substr(0, 63)) << c.text;
        // Read through stream for each type. A session status has no channel_id, and its code of 4
        // shows up here again.
        EXPECT_EQ(info->stream.channel, c.channel) << c.text;
        // An answer without a data array has to give no items and a null pointer.
        if (c.type == RESPONSE_RECORD_SEARCH) {
            EXPECT_EQ(info->record.records.count, 0);
            EXPECT_EQ(info->record.records.items, nullptr);
        }
        P2PReleaseResponseInfo(info);
    }
}

TEST(JsonPushes, RecordItemsAreDividedBy1000)
{
    __tagResponseInfo* info = P2PResponseInfoDecode(
        "{\"type\":\"cmd_start_record_search\",\"device_id\":\"A\",\"channel_id\":1,\"code\":0,\"data\":["
        "{\"ST\":5000,\"ET\":65000,\"TT\":60000},7,{\"ST\":1765000000999,\"ET\":1765000600000,\"TT\":600000}]}");
    ASSERT_NE(info, nullptr);
    // The bare 7 counts as well, so the records after it keep their positions in the array.
    ASSERT_EQ(info->record.records.count, 3);
    // Points into info, so it must not be used after the release below.
    const __tagNewP2pRecordInfo* items = info->record.records.items;
    EXPECT_EQ(items[0].begin, 5u);
    EXPECT_EQ(items[0].end, 65u);
    EXPECT_EQ(items[0].total, 60u);
    EXPECT_EQ(items[1].begin, 0u);  // not an object: left empty
    // The division drops the remainder: 1765000000999 becomes 1765000000.
    EXPECT_EQ(items[2].begin, 1765000000u);
    EXPECT_EQ(items[2].end, 1765000600u);
    P2PReleaseResponseInfo(info);
    // Releasing null has to be accepted.
    P2PReleaseResponseInfo(nullptr);
}

TEST(JsonPushes, StrictModeRejects)
{
    const char* rejected[] = {
        "{\"type\":\"login\"} // comment",
        "/* c */ {\"type\":\"login\"}",
        "\"login\"",
        "{\"type\":",
        "",
    };
    // Comments, a bare string as the root, a cut text and an empty one all count as broken, unlike
    // the unknown kinds in the table above.
    for (const char* text : rejected)
        EXPECT_EQ(P2PResponseInfoDecode(text), nullptr) << text;
    EXPECT_EQ(P2PResponseInfoDecode(nullptr), nullptr);
    // Deep nesting without an end must come back as null and not exhaust the stack.
    std::string deep(5000, '[');
    EXPECT_EQ(P2PResponseInfoDecode(deep.c_str()), nullptr);
}
