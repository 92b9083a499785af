// The record file search of the command channel.
#include "CLoginAccess.h"
#include "RecordSearchBodies.h"

namespace netaccess_zul {

int CLoginAccess::SearchRecordFile(int channel, QD_PLAYBACK_GREP_INFO* request, QD_PLAYBACK_FILE_INFO* array,
                                   int max, int* count)
{
    if (request == nullptr || count == nullptr)
        return -1;
    char body[kRecordSearchRequestSize];
    BuildRecordSearchRequest(channel, *request, body);
    LogCall("SearchRecordFile");
    return Query(
        "SearchRecordFile", kCmdRecordSearch, body, kRecordSearchRequestSize, 1,
        [&](const CReplyBody& reply) { return ReadRecordFiles(reply, array, max, count); },
        "*********获取参数超时**********\n");
}

}  // namespace netaccess_zul
