/*
 * Translates record file searches between host records and the device's byte layout. A request is
 * zeroed and then filled at fixed offsets; a reply is walked by CReplyBody's list reader, which
 * hands each element to ReadRecordFile. Start and stop times found there pass through hostTime,
 * while request times are written exactly as given.
 */
#include "RecordSearchBodies.h"

#include "CLoginAccess.h"
#include "WireBytes.h"

#include <cstring>

namespace netaccess_zul {

namespace {

// The device's 32-bit second count in host time, wrapping as 32 bits do.
// The offset is read again for every time.
uint64_t hostTime(uint32_t deviceTime)
{
    // A negative offset works through wrapping: -3600 becomes 4294963696, and adding 7200 yields
    // 3600.
    return static_cast<uint32_t>(deviceTime + static_cast<uint32_t>(CLoginAccess::GetTimeZone()));
}

}  // namespace

void BuildRecordSearchRequest(int channel, const QD_PLAYBACK_GREP_INFO& request,
                              char body[kRecordSearchRequestSize])
{
    // Must come first: byte 1 and bytes 28 to 43 are not written afterwards and go out as zero.
    std::memset(body, 0, kRecordSearchRequestSize);
    body[0] = static_cast<char>(channel & 0xFF);
    WriteAt<uint16_t>(body, 2, request.recordType);
    WriteAt<uint32_t>(body, 4, request.valueA);
    WriteAt<uint32_t>(body, 8, request.valueB);
    WriteAt<uint32_t>(body, 12, request.startTime);
    WriteAt<uint32_t>(body, 16, request.stopTime);
    WriteAt<uint32_t>(body, 20, request.valueC);
    WriteAt<uint32_t>(body, 24, request.valueD);
}

void ReadRecordFile(const char* element, QD_PLAYBACK_FILE_INFO& file)
{
    file.channel = ReadAt<uint8_t>(element, 0);
    file.recordType = ReadAt<uint16_t>(element, 2);
    file.fileNumber = ReadAt<uint32_t>(element, 4);
    file.startTime = hostTime(ReadAt<uint32_t>(element, 8));
    file.stopTime = hostTime(ReadAt<uint32_t>(element, 12));
    file.furtherValue = ReadAt<uint32_t>(element, 16);
    // Copies the full field without adding a terminator. The name may take at most 128 bytes,
    // since elements are read up to byte 164.
    std::memcpy(file.fileName, element + 36, sizeof(file.fileName));
}

int ReadRecordFiles(const CReplyBody& reply, QD_PLAYBACK_FILE_INFO* array, int max, int* count)
{
    return reply.ReadList("SearchRecordFile", kRecordFileElementRead, array, max, count,
                          [](const char* element, QD_PLAYBACK_FILE_INFO& file) { ReadRecordFile(element, file); });
}

}  // namespace netaccess_zul
