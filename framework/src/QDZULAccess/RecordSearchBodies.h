// Wire bodies of the record file search: the 44-byte request and the file
// elements of its reply.
#pragma once

#include "CReplyBody.h"

#include <qdnet/QdNetTypes.h>

namespace netaccess_zul {

constexpr int kCmdRecordSearch = 0x0050;
constexpr int kRecordSearchRequestSize = 44;
// Bytes read from each file element of the reply.
constexpr int kRecordFileElementRead = 164;

// Zero-filled request: the low 8 bits of channel, the record type and the
// six 32-bit values of the request record.
void BuildRecordSearchRequest(int channel, const QD_PLAYBACK_GREP_INFO& request,
                              char body[kRecordSearchRequestSize]);

// Fills the fields of one found file from a reply element; both times are
// moved into host time by the host offset (CLoginAccess::GetTimeZone, added
// in 32 bits). Bytes of the record that the element does not name are left
// as they were.
void ReadRecordFile(const char* element, QD_PLAYBACK_FILE_INFO& file);

// The reply's files by the list-read rule of CReplyBody.
int ReadRecordFiles(const CReplyBody& reply, QD_PLAYBACK_FILE_INFO* array, int max, int* count);

}  // namespace netaccess_zul
