// The request helpers that every configuration command of the command
// channel is built on.
#include "CLoginAccess.h"

#include <Logsmith/Logsmith.h>

namespace netaccess_zul {

void CLoginAccess::LogCall(const char* function)
{
    Jw_Write_Log(600, function, "*********%s call**********\n", function);
}

int CLoginAccess::Query(const char* function, int code, const void* body, int elementSize, int count,
                        const BodyReader& read, const char* timeoutLine)
{
    int readResult = -1;
    int outcome = SendRequest(
        function, code, body, elementSize, count,
        [&](const char* data, int replyElementSize, int replyCount, int length) {
            readResult = read(CReplyBody(data, replyElementSize, replyCount, length));
        },
        timeoutLine);
    return outcome == 0 ? readResult : -1;
}

int CLoginAccess::ReadRecord(const char* function, int code, const void* request, int requestSize,
                             const BodyReader& read, const char* timeoutLine)
{
    LogCall(function);
    return Query(function, code, requestSize > 0 ? request : nullptr, requestSize, requestSize > 0 ? 1 : 0, read,
                 timeoutLine);
}

int CLoginAccess::WriteRecord(const char* function, int code, const void* body, int size, const char* timeoutLine)
{
    LogCall(function);
    return SendRequest(function, code, size > 0 ? body : nullptr, size, size > 0 ? 1 : 0, nullptr, timeoutLine);
}

}  // namespace netaccess_zul
