// The cloud protocol's schemas: wire bytes, required fields, enum validity
// and the serialized descriptors.
#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "RQ.BaseDefine.pb.h"
#include "RQ.Cloud.pb.h"
#include "RQ.CmdMessage.pb.h"
#include "mservice_region.pb.h"

namespace {

// Gives the same notation as the expected strings in the tables, upper-case pairs with single
// spaces between, so a mismatch prints as readable wire bytes. Empty input gives an empty string.
std::string hex(const std::string& bytes)
{
    std::string out;
    // Two digits, a space and the terminating NUL fill the buffer exactly. The loop variable has
    // to be unsigned, since a negative char would be widened and print more than two digits.
    char two[4];
    for (unsigned char b : bytes) {
        snprintf(two, sizeof two, "%02X ", b);
        out += two;
    }
    // Drops the last separator; the check is needed because pop_back on an empty string is
    // undefined.
    if (!out.empty())
        out.pop_back();
    return out;
}

// Moves in steps of three characters, two digits and a separator, so "08 01" yields the bytes 8
// and 1. The loop bound ignores a lone last character, so a trailing space does no harm.
std::string unhex(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i + 1 < text.size(); i += 3)
        out.push_back(static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return out;
}

// False covers two different failures: malformed bytes, and well-formed bytes that leave a
// required field unset.
template <typename M>
bool parses(const std::string& bytes)
{
    M m;
    return m.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()));
}

// Pins field numbers and wire types by comparing whole messages byte for byte, so a schema edit
// that would break peers fails here.
TEST(CloudSchemas, Encodings)
{
    using namespace RQ;
    struct Case {
        const char* name;
        std::function<std::string()> build;
        std::string bytes;
    } cases[] = {
        {"TransmitMsgHeader, all seven fields",
         [] {
             // A key byte is the field number times 8 plus the wire type: msg_id is field 1 as a
             // varint, hence 08, and user_name is field 4 with a length, hence 22, then 01 and 75
             // for "u".
             BaseDefine::TransmitMsgHeader h;
             h.set_msg_id(1);
             h.set_from_clientid(2);
             h.set_to_clientid(3);
             h.set_user_name("u");
             h.set_cmd_id(5);
             h.set_to_client_role(1);
             h.set_msg_data("d");
             return h.SerializeAsString();
         },
         "08 01 10 02 18 03 22 01 75 28 05 30 01 3A 01 64"},
        {"TransmitMsgHeader then an empty CmdMsgData",
         [] {
             BaseDefine::TransmitMsgHeader h;
             // 300 needs two varint bytes: its low seven bits, 2C, with the continuation bit give
             // AC, and the remaining 2 gives 02.
             h.set_msg_id(300);
             h.set_from_clientid(2);
             h.set_msg_data("{}");
             // With nothing set it serializes to no bytes, so the sum equals the header alone.
             BaseDefine::CmdMsgData empty;
             return h.SerializeAsString() + empty.SerializeAsString();
         },
         "08 AC 02 10 02 3A 02 7B 7D"},
        {"CmdMsgData carrying msg_data",
         [] {
             BaseDefine::CmdMsgData d;
             d.set_msg_data("x");
             return d.SerializeAsString();
         },
         "1A 01 78"},
        {"GetNotifyMsgReq with a full 64-bit time stamp",
         [] {
             BaseDefine::GetNotifyMsgReq r;
             r.set_user_name("a");
             r.set_notify_type(2);
             // Nine FF bytes carry 63 bits and the closing 01 carries the last, the longest form a
             // varint can take.
             r.set_newly_timestamp(UINT64_MAX);
             return r.SerializeAsString();
         },
         "0A 01 61 10 02 18 FF FF FF FF FF FF FF FF FF 01"},
        {"ServiceAddrResp",
         [] {
             MService::Region::ServiceAddrResp r;
             r.set_dev_server_addr("g");
             r.set_p2p_server_addr("p");
             r.set_relay_server_addr("r");
             return r.SerializeAsString();
         },
         "0A 01 67 12 01 70 1A 01 72"},
        {"RQLoginReq",
         [] {
             Cloud::RQLoginReq r;
             r.set_user_name("u");
             // The role's value is 0 yet appears as 10 00: a field that was set is written even
             // when it holds its default.
             r.set_client_role(BaseDefine::CLIENT_ROLE_APP);
             r.set_client_version("2016.10.10");
             return r.SerializeAsString();
         },
         "0A 01 75 10 00 1A 0A 32 30 31 36 2E 31 30 2E 31 30"},
        {"RQGetDevBasicInfoReq",
         [] {
             Cloud::RQGetDevBasicInfoReq r;
             r.set_user_name("dev1");
             r.set_client_role(1);
             return r.SerializeAsString();
         },
         "0A 04 64 65 76 31 10 01"},
        {"ReportSessionStatus",
         [] {
             Cloud::ReportSessionStatus r;
             r.set_result_code(0);
             r.set_client_name("dev1");
             r.set_client_id(77);
             return r.SerializeAsString();
         },
         "08 00 12 04 64 65 76 31 18 4D"},
        {"TransmitCreateSessionReq as the session builds it",
         [] {
             CmdMessage::TransmitCreateSessionReq r;
             r.set_app_login_id(5);
             r.set_username("");
             r.set_cookie_check_or_not(0);
             r.set_cookie(0);
             r.set_dev_user_name("");
             r.set_dev_passwd("");
             return r.SerializeAsString();
         },
         "08 05 12 00 18 00 20 00 2A 00 32 00"},
        {"TransmitRelaySessionRsp with result_code -1",
         [] {
             CmdMessage::TransmitRelaySessionRsp r;
             r.set_channel_no(0);
             // A negative number is sign-extended to 64 bits before encoding, so -1 takes ten
             // bytes where 1 would take one.
             r.set_result_code(-1);
             return r.SerializeAsString();
         },
         "08 00 30 FF FF FF FF FF FF FF FF FF 01"},
        {"TransmitPlayAudioReq with nothing set", [] { return CmdMessage::TransmitPlayAudioReq().SerializeAsString(); },
         ""},
        {"TransmitSearchRecordRsp elements one entry each",
         [] {
             CmdMessage::TransmitSearchRecordRsp r;
             r.set_channel_no(1);
             r.set_is_final_resp(1);
             // Each element gets its own 1A key and length 08, so two equal elements show up as
             // two equal runs of ten bytes.
             for (int i = 0; i < 2; ++i) {
                 CmdMessage::TransmitSearchRecordInfo* info = r.add_record_info();
                 info->set_file_type(CmdMessage::RECORD_FILE_TYPE_4);
                 info->set_video_start_time(1);
                 info->set_video_end_time(2);
                 info->set_video_total_time(3);
             }
             return r.SerializeAsString();
         },
         "08 01 10 01 1A 08 08 04 10 01 18 02 20 03 1A 08 08 04 10 01 18 02 20 03"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hex(c.build()), c.bytes) << c.name;
    // Names never travel in the wire bytes, so the rows above would not notice a changed package
    // or message name.
    EXPECT_EQ(CmdMessage::TransmitCommResp().GetTypeName(), "RQ.CmdMessage.TransmitCommResp");
}

// Starts from wire bytes instead of setters, which allows truncated input, fields out of order and
// undeclared enum values.
TEST(CloudSchemas, ParsingAndRequiredFields)
{
    using namespace RQ;
    struct Case {
        const char* name;
        bool (*parse)(const std::string&);
        std::string bytes;
        // An enum value the schema does not declare counts as not set, which is why file type 5
        // fails where 4 passes. An unknown field does not fail a parse: 48 07 is field 9, and that
        // header is still accepted.
        bool ok;
    } cases[] = {
        {"header with msg_id and from_clientid only", parses<BaseDefine::TransmitMsgHeader>, "08 01 10 02", true},
        {"header without from_clientid", parses<BaseDefine::TransmitMsgHeader>, "08 01 18 03", false},
        {"header with an unknown field", parses<BaseDefine::TransmitMsgHeader>, "08 01 10 02 48 07", true},
        {"truncated header", parses<BaseDefine::TransmitMsgHeader>, "08 01 10", false},
        {"notify request without its time stamp", parses<BaseDefine::GetNotifyMsgReq>, "0A 01 61 10 02", false},
        {"notify answer without content", parses<BaseDefine::GetNotifyMsgRsp>, "", true},
        {"region answer in the order 1, 3, 2", parses<MService::Region::ServiceAddrResp>, "0A 01 67 1A 01 72 12 01 70",
         true},
        {"region answer without the P2P list", parses<MService::Region::ServiceAddrResp>, "0A 01 67 1A 01 72", false},
        {"basic info without gate_type", parses<Cloud::RQGetDevBasicInfoRsp>,
         "0A 01 64 10 00 18 05 22 01 31 28 07 30 09", false},
        {"basic info with fields 1, 2 and 7 only", parses<Cloud::RQGetDevBasicInfoRsp>, "0A 01 64 10 00 38 04", true},
        {"login answer with result 9", parses<Cloud::RQLoginRes>, "08 07 10 09", true},
        {"login request with a role that is no ClientRole", parses<Cloud::RQLoginReq>, "0A 01 75 10 05", false},
        {"record search with file type 5", parses<CmdMessage::TransmitSearchRecordReq>,
         "08 01 10 00 18 01 20 02 28 05", false},
        {"record search with file type 4", parses<CmdMessage::TransmitSearchRecordReq>,
         "08 01 10 00 18 01 20 02 28 04", true},
        {"empty play-audio request", parses<CmdMessage::TransmitPlayAudioReq>, "", true},
        {"empty stop-audio request", parses<CmdMessage::TransmitStopAudioReq>, "", false},
        {"search answer with an element lacking its total time", parses<CmdMessage::TransmitSearchRecordRsp>,
         "08 01 10 01 1A 06 08 04 10 01 18 02", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.parse(unhex(c.bytes + " ")), c.ok) << c.name;

    Cloud::RQGetDevBasicInfoRsp info;
    // Key 38 is field 7, the gate type. The fields between 2 and 7 are absent and must read as
    // zero or empty without failing the parse.
    std::string bytes = unhex("0A 01 64 10 00 38 04 ");
    ASSERT_TRUE(info.ParseFromArray(bytes.data(), static_cast<int>(bytes.size())));
    EXPECT_EQ(info.client_id(), 0u);
    EXPECT_EQ(info.cookie(), 0u);
    EXPECT_EQ(info.client_loginip(), "");
    EXPECT_EQ(info.gate_type(), 4u);

    // A role outside the enumeration is kept among the unknown fields.
    Cloud::RQLoginReq login;
    bytes = unhex("0A 01 75 10 05 ");
    // The partial form skips the check for required fields, so the message can be inspected
    // although its role is missing.
    login.ParsePartialFromArray(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_FALSE(login.has_client_role());
    // Unknown entries are written back, so the undeclared role survives a round trip.
    EXPECT_EQ(hex(login.SerializePartialAsString()), "0A 01 75 10 05");

    BaseDefine::TransmitMsgHeader header;
    bytes = unhex("08 01 10 02 ");
    ASSERT_TRUE(header.ParseFromArray(bytes.data(), static_cast<int>(bytes.size())));
    // An absent cmd_id reads the same as one sent as 0.
    EXPECT_EQ(header.cmd_id(), 0u);
}

TEST(CloudSchemas, EnumValidity)
{
    using namespace RQ::CmdMessage;
    const int commands[] = {0x20000010, 0x20000014, 0x20000018, 0x20000019, 0x2000001A, 0x2000001C, 0x2000001D,
                            0x20000020, 0x20000021, 0x20000024, 0x20000025, 0x20000026, 0x20000027, 0x20000028,
                            0x20000029, 0x2000002C, 0x20000030, 0x20000034, 0x20000038, 0x20000039, 0x2000003C,
                            0x2000003D, 0x2000003E, 0x20000046, 0x20000048, 0x2000004C, 0x2000004D, 0x20000050,
                            0x20000051, 0x2000005C, 0x20000060, 0x20000100};
    int valid = 0;
    // Scanning the whole range catches an added command as well as a removed one; the list by
    // itself would only show that the known ones exist.
    for (int id = 0x20000000; id <= 0x20000200; ++id)
        valid += TransmitCmd_IsValid(id) ? 1 : 0;
    EXPECT_EQ(valid, 32);
    for (int id : commands)
        EXPECT_TRUE(TransmitCmd_IsValid(id)) << std::hex << id;
    // The session code in AppDevSession.cpp sends 0x20000001 and 0x2000001E, yet neither belongs
    // to this enum, so TransmitCmd_IsValid cannot be used to filter its commands.
    for (int id : {0, 0x20000001, 0x20000003, 0x2000001E})
        EXPECT_FALSE(TransmitCmd_IsValid(id)) << std::hex << id;
    // Checks the values just inside and just outside both ends of the range.
    EXPECT_FALSE(RecordFileType_IsValid(0));
    EXPECT_TRUE(RecordFileType_IsValid(1));
    EXPECT_TRUE(RecordFileType_IsValid(4));
    EXPECT_FALSE(RecordFileType_IsValid(5));
    EXPECT_TRUE(RQ::BaseDefine::ClientRole_IsValid(1));
    EXPECT_FALSE(RQ::BaseDefine::ClientRole_IsValid(2));
    EXPECT_TRUE(RQ::BaseDefine::OtherCmdID_IsValid(288));
}

// Almost any schema edit changes the serialized size, though a rename of equal length does not.
TEST(CloudSchemas, SerializedDescriptorSizes)
{
    google::protobuf::FileDescriptorProto base;
    RQ::BaseDefine::TransmitMsgHeader::descriptor()->file()->CopyTo(&base);
    EXPECT_EQ(base.ByteSizeLong(), 3398u);
    // These two count top-level declarations only; nested ones show up in the byte size alone.
    EXPECT_EQ(base.enum_type_size(), 17);
    EXPECT_EQ(base.message_type_size(), 15);
    google::protobuf::FileDescriptorProto region;
    MService::Region::ServiceAddrResp::descriptor()->file()->CopyTo(&region);
    EXPECT_EQ(region.ByteSizeLong(), 144u);
}

}  // namespace
