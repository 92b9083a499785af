// Motion detection, the area-grid layouts and the privacy-mask picture on
// the command channel.
#include "CLoginAccess.h"
#include "ConfigBodies.h"

#include <Logsmith/Logsmith.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace netaccess_zul {

namespace {

// Motion detection reads tell that a reply came; writes log their bare name.
void logBack(const char* function)
{
    Jw_Write_Log(600, function, "*********%s back**********\n", function);
}

void logWrite(const char* function)
{
    Jw_Write_Log(600, function, "*********%s**********\n", function);
}

// Lets a unique_ptr close the file on every return path. The pointer does not call its deleter
// when it holds null, so a failed fopen never reaches fclose.
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

// The file name of a path: after its last backslash or slash.
const char* fileName(const char* path)
{
    // Stays null when the path has no separator, which the caller treats as an error: "a/b.bmp"
    // gives "b.bmp", a bare "b.bmp" gives null, and "dir/" gives an empty name that is not null.
    // The result points into path, so it lives no longer than path does.
    const char* name = nullptr;
    for (const char* c = path; *c != '\0'; ++c) {
        if (*c == '\\' || *c == '/')
            name = c + 1;
    }
    return name;
}

}  // namespace

int CLoginAccess::GetMDInfo(int channel, QD_MOTION_DETECT_INFO* info)
{
    if (info == nullptr)
        return -1;
    char body[kCameraAreaBodySize] = {};
    body[0] = ChannelByte(channel);
    int outcome = ReadRecord(
        "GetMDInfo", kCmdMotionGet, body, kCameraAreaBodySize,
        [&](const CReplyBody& reply) { return ReadMotion(reply, *info); }, kLineReadTimeout);
    // The back line follows status 0 and a successful ReadMotion; after any failure the log holds
    // the call line without it.
    if (outcome == 0)
        logBack("GetMDInfo");
    return outcome;
}

int CLoginAccess::SetMDInfo(int channel, QD_MOTION_DETECT_INFO* info)
{
    if (info == nullptr)
        return -1;
    char body[kCameraAreaBodySize];
    BuildMotion(channel, *info, body);
    logWrite("SetMDInfo");
    // SendRequest is used instead of WriteRecord, which would add the usual call line to the bare
    // name just logged.
    return SendRequest("SetMDInfo", kCmdMotionSet, body, kCameraAreaBodySize, 1, nullptr, kLineWriteTimeout);
}

// Uses the command code of GetMDInfo with the larger recorder layout; the body size and the reader
// have to change together.
int CLoginAccess::GetNvrMDInfo(int channel, QD_NVR_MOTIONDETECTION_PROPERTY* info)
{
    if (info == nullptr)
        return -1;
    std::vector<char> body(kRecorderMotionSize, 0);
    body[0] = ChannelByte(channel);
    int outcome = ReadRecord(
        "GetNvrMDInfo", kCmdMotionGet, body.data(), kRecorderMotionSize,
        [&](const CReplyBody& reply) { return ReadNvrMotion(reply, *info); }, kLineReadTimeout);
    if (outcome == 0)
        logBack("GetNvrMDInfo");
    return outcome;
}

int CLoginAccess::SetNvrMDInfo(int channel, QD_NVR_MOTIONDETECTION_PROPERTY* info)
{
    if (info == nullptr)
        return -1;
    std::vector<char> body(kRecorderMotionSize);
    BuildNvrMotion(channel, *info, body.data());
    logWrite("SetNvrMDInfo");
    return SendRequest("SetNvrMDInfo", kCmdMotionSet, body.data(), kRecorderMotionSize, 1, nullptr,
                       kLineWriteTimeout);
}

int CLoginAccess::GetMDInfoEx2(int channel, QD_MOTIONDETECTION_EX_PROPERTY* info)
{
    if (info == nullptr)
        return -1;
    char body[kAreaGridBodySize] = {};
    body[0] = ChannelByte(channel);
    int outcome = ReadRecord(
        "GetMDInfoEx2", kCmdMotionExGet, body, kAreaGridBodySize,
        [&](const CReplyBody& reply) { return ReadMotionEx(reply, *info); }, kLineReadTimeout);
    if (outcome == 0)
        logBack("GetMDInfoEx2");
    return outcome;
}

int CLoginAccess::SetMDInfoEx2(int channel, QD_MOTIONDETECTION_EX_PROPERTY* info)
{
    if (info == nullptr)
        return -1;
    char body[kAreaGridBodySize];
    BuildMotionEx(channel, *info, body);
    logWrite("SetMDInfoEx2");
    return SendRequest("SetMDInfoEx2", kCmdMotionExSet, body, kAreaGridBodySize, 1, nullptr, kLineWriteTimeout);
}

int CLoginAccess::GetVideoCoverEx(int channel, char* setting)
{
    if (setting == nullptr)
        return -1;
    char body[kPictureBodySize] = {};
    body[0] = ChannelByte(channel);
    return ReadRecord(
        "GetVideoCoverEx", kCmdPictureGet, body, kPictureBodySize,
        [&](const CReplyBody& reply) { return ReadPictureSetting(reply, *setting); }, kLineReadTimeout);
}

// Sends a picture file in three stages: an announcement that the device must answer with status 0,
// the file's bytes in chunks behind a 32-byte header each, and a closing header without data. The
// chunks and the closing header are judged by SendData alone, so a 0 means everything was sent,
// not that the device confirmed the picture.
int CLoginAccess::SetVideoCoverEx(int channel, char setting, const char* path)
{
    const char* function = "SetVideoCoverEx";
    LogCall(function);
    if (path == nullptr) {
        Jw_Write_Log(600, function, "文件绝对路径为空！\n");
        return -1;
    }
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path, "rb"));
    struct stat status {};
    // The null test comes first so that fileno is never called without a file. The size limit
    // keeps the length, and each count derived from it, within the int that the casts below use.
    if (!file || fstat(fileno(file.get()), &status) != 0 || status.st_size > INT32_MAX) {
        Jw_Write_Log(600, function, "打开文件失败！\n");
        return -1;
    }
    const uint32_t length = static_cast<uint32_t>(status.st_size);
    Jw_Write_Log(600, function, "文件大小：%d**********\n", static_cast<int>(length));
    const char* name = fileName(path);
    if (name == nullptr) {
        Jw_Write_Log(600, function, "查找文件名失败！\n");
        return -1;
    }
    size_t nameLength = std::strlen(name);
    // Checked before the builder runs, because the name is copied into an announcement of fixed
    // size.
    if (nameLength > kPictureNameMax) {
        Jw_Write_Log(600, function, "文件名太长！\n");
        return -1;
    }
    char announcement[kPictureBodySize];
    BuildPictureAnnouncement(channel, setting, length, name, nameLength, announcement);
    if (SendRequest(function, kCmdPictureSet, announcement, kPictureBodySize, 1) != 0)
        return -1;

    // One buffer for the header and the largest chunk.
    std::vector<char> packet(32 + kPictureChunk);
    uint32_t sent = 0;
    int outcome = 0;
    while (sent < length) {
        // For a file of two and a half chunks this asks for a full chunk twice and then the half.
        // Bytes appended to the file after its size was taken are never requested.
        size_t want = std::min<size_t>(kPictureChunk, length - sent);
        // The data is read in behind the space for the header, so both leave in one send. A short
        // read does no harm: the header and the total use got, and the next round asks for the
        // rest.
        size_t got = std::fread(packet.data() + 32, 1, want, file.get());
        // A file that ends early would never reach its length.
        if (got == 0) {
            Jw_Write_Log(600, function, "send file error!\n");
            outcome = -1;
            break;
        }
        // Raised before the header is built, so the total in each header already includes its own
        // chunk; in the first header the chunk size and the total are equal.
        sent += static_cast<uint32_t>(got);
        Jw_Write_Log(600, function, "send size：%d**********\n", static_cast<int>(got));
        BuildPictureHeader(true, static_cast<uint32_t>(got), length, sent, packet.data());
        if (SendData(packet.data(), static_cast<int>(32 + got)) != 0) {
            Jw_Write_Log(600, function, "send file error!\n");
            outcome = -1;
            break;
        }
    }
    // Both tests are needed: sent grows before the send, so a failure on the last chunk leaves
    // sent equal to length with outcome -1. An empty file skips the loop and gets here with 0
    // equal to 0, so its announcement is followed by the closing header alone.
    if (sent == length && outcome == 0) {
        BuildPictureHeader(false, 0, length, sent, packet.data());
        if (SendData(packet.data(), 32) != 0) {
            Jw_Write_Log(600, function, "send file error!\n");
            outcome = -1;
        }
    }
    // Written after a failed transfer too; the return value, or an error line before this one,
    // tells the two cases apart.
    Jw_Write_Log(600, function, "send file finish!！\n");
    return outcome;
}

}  // namespace netaccess_zul
