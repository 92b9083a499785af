/*
 * Builds the restore and log search request bodies and copies log summaries and entries out of
 * replies, the entries one element at a time through ReadList.
 */
#include "ConfigBodies.h"

#include "WireBytes.h"

namespace netaccess_zul {

namespace {

// Bytes 21-23 stay zero.
constexpr FieldPlace kCriteriaPlaces[] = {
    {offsetof(QD_LOG_GREP_INFO, criteria), 0, 20},
    {offsetof(QD_LOG_GREP_INFO, criterion20), 20, 1},
};

// The entry is kept as raw bytes; its block must hold at least kLogEntryRead of them.
void readLogEntry(const char* element, QD_LOG_EVENT_INFO& entry)
{
    std::memcpy(entry.block, element, kLogEntryRead);
}

}  // namespace

void BuildRestoreOption(int optionByte, unsigned long optionValue, char body[kRestoreOptionSize])
{
    std::memset(body, 0, kRestoreOptionSize);
    body[0] = static_cast<char>(optionByte & 0xFF);
    // Where unsigned long has 64 bits, just the low 32 travel: 0x100000002 is sent as 2. Bytes 1
    // to 3 stay zero.
    WriteAt<uint32_t>(body, 4, static_cast<uint32_t>(optionValue & 0xFFFFFFFFul));
}

void BuildLogCriteria(const QD_LOG_GREP_INFO& criteria, char body[kLogCriteriaSize])
{
    std::memset(body, 0, kLogCriteriaSize);
    PutFields(body, &criteria, kCriteriaPlaces);
}

int ReadLogSummary(const CReplyBody& reply, QD_LOG_INFO& summary)
{
    return reply.ReadOne("GetLogInfo", kLogSummaryRead, summary,
                         [](const char* body, QD_LOG_INFO& s) { std::memcpy(s.values, body, kLogSummaryRead); });
}

int ReadLogEntries(const CReplyBody& reply, QD_LOG_EVENT_INFO* array, int max, int* count)
{
    return reply.ReadList("GetLogFile", kLogEntryRead, array, max, count, readLogEntry);
}

}  // namespace netaccess_zul
