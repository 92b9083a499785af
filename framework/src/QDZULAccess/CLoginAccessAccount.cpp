// User accounts and the image, channel scope and encoding commands on the
// command channel.
#include "CLoginAccess.h"
#include "ConfigBodies.h"

#include <Logsmith/Logsmith.h>

#include <vector>

namespace netaccess_zul {

// The command code carries the operation: 1 changes an account, 2 deletes one, and every other
// value, such as 0 or 7, falls through to the write command. The body is a single account element
// whose builder also gets the login flag and the session's serial number, so it has to be built on
// the session that sends it.
int CLoginAccess::UserConfig(QD_USER_INFO_& account, int operation)
{
    LogCall("UserConfig");
    int code = operation == 1 ? kCmdAccountChange : operation == 2 ? kCmdAccountDelete : kCmdAccountWrite;
    char body[kAccountSize];
    BuildAccount(account, EncryptedLogin(), ucSerialNum, body);
    return SendRequest("UserConfig", code, body, kAccountSize, 1);
}

// Here count alone is checked; array and max reach ReadAccounts as the caller gave them. The
// reader may capture by reference because it runs before ReadRecord returns, while these locals
// still exist.
int CLoginAccess::GetUserConfig(QD_USER_INFO_* array, int max, int* count)
{
    if (count == nullptr)
        return -1;
    bool encrypted = EncryptedLogin();
    return ReadRecord("GetUserConfig", kCmdAccountList, nullptr, 0, [&](const CReplyBody& reply) {
        return ReadAccounts(reply, encrypted, array, max, count);
    });
}

int CLoginAccess::SetVideoParam(int channel, QD_IMAGE_PROPERTY& property)
{
    char body[kImageSize];
    BuildImage(channel, &property, body);
    return WriteRecord("SetVideoParam", kCmdImageSet, body, kImageSize);
}

// BuildImage without a property makes the read request; SetVideoParam passes the caller's property
// to the same builder.
int CLoginAccess::GetVideoParam(int channel, QD_IMAGE_PROPERTY* property)
{
    if (property == nullptr)
        return -1;
    char body[kImageSize];
    BuildImage(channel, nullptr, body);
    return ReadRecord("GetVideoParam", kCmdImageGet, body, kImageSize,
                      [&](const CReplyBody& reply) { return ReadImage(reply, *property); });
}

int CLoginAccess::GetChannelScope(QD_CHANNEL_SCOPE* scope)
{
    if (scope == nullptr)
        return -1;
    // The one command that logs no call line.
    return Query("GetChannelScope", kCmdChannelScope, nullptr, 0, 0,
                 [&](const CReplyBody& reply) { return ReadChannelScope(reply, *scope); });
}

int CLoginAccess::GetEncodingScope(int channel, QD_ENCODING_SCOPE* scope)
{
    if (scope == nullptr)
        return -1;
    std::vector<char> body(kEncodingScopeSize, 0);
    body[0] = ChannelByte(channel);
    return ReadRecord("GetEncodingScope", kCmdEncodingScope, body.data(), kEncodingScopeSize,
                      [&](const CReplyBody& reply) { return ReadEncodingScope(reply, *scope); });
}

// The count test must come before the buffer is sized: a count of -1 cast to size_t becomes a huge
// number, and the vector would throw instead of the call returning -1. A count of 0 passes and
// sends a request without a body.
int CLoginAccess::SetClientParam(int channel, QD_ENCODING_PROPERTY* records, int count)
{
    if (count < 0 || (count > 0 && records == nullptr))
        return -1;
    std::vector<char> elements(static_cast<size_t>(count) * kEncodingElementSize);
    for (int i = 0; i < count; ++i)
        BuildEncoding(channel, records[i], elements.data() + static_cast<size_t>(i) * kEncodingElementSize);
    LogCall("SetClientParam");
    Jw_Write_Log(600, "SetClientParam", "*********%s call wait**********\n", "SetClientParam");
    int outcome = SendRequest("SetClientParam", kCmdEncodingSet, count > 0 ? elements.data() : nullptr,
                              kEncodingElementSize, count);
    // Logged for status 0 alone, so a "call wait" line without this partner points to a refusal, a
    // time-out or a failed send.
    if (outcome == 0)
        Jw_Write_Log(600, "SetClientParam", "*********%s call back**********\n", "SetClientParam");
    return outcome;
}

int CLoginAccess::GetClientParam(int channel, int stream, QD_ENCODING_PROPERTY* array, int max, int* count)
{
    if (count == nullptr)
        return -1;
    char body[kEncodingElementSize] = {};
    body[0] = ChannelByte(channel);
    // Byte 1 takes the low eight bits of stream, so 257 goes out as 1.
    body[1] = static_cast<char>(stream & 0xFF);
    return ReadRecord("GetClientParam", kCmdEncodingGet, body, kEncodingElementSize,
                      [&](const CReplyBody& reply) { return ReadEncodings(reply, array, max, count); });
}

}  // namespace netaccess_zul
