// The export tasks the export queue is asked for, before they are queued:
// one per recorded piece, or one per stretch of at most 1800 seconds of a
// channel's time range, each with the devices that reach its channel as the
// shared data knows them. Reads the shared data; GUI thread.
#pragma once

#include "QdRecordElementParam.h"
#include "YqLogicGlobal.h"

#include <yq/YqRecords.h>

#include <cstdint>
#include <utility>
#include <vector>

class YQLOGIC_EXPORT ExportTaskMaker
{
public:
    using Range = std::pair<uint32_t, uint32_t>;

    // A task that downloads the recorded piece.
    static YQ::_EXPORT_TASK pieceTask(const QdRecordElementParam& piece, const QString& taskName,
                                      const QString& savePath);
    // A task that downloads the channel's recordings from begin to end.
    static YQ::_EXPORT_TASK rangeTask(const QString& taskName, const QString& savePath, const char* channelGuid,
                                      uint32_t begin, uint32_t end);
    // [begin, end] in pieces of at most 1800 seconds, both ends included;
    // none when end lies before begin.
    static std::vector<Range> pieces(uint32_t begin, uint32_t end);
};
