// Where an export writes: <save path>/<channel name>/<start>_<stop>.mov,
// the channel name reduced to one safe file-name component and the times in
// local time, numbered "_1", "_2" … when a file or another task holds the
// name already. Touches the file system (it makes the channel's folder);
// GUI thread.
#pragma once

#include "YqLogicGlobal.h"

#include <yq/YqRecords.h>

#include <QString>

#include <vector>

class YQLOGIC_EXPORT ExportFileName
{
public:
    // Gives task its full file name unless it has one; false when its
    // folder cannot be made. tasks: the queue, whose names are taken.
    static bool assign(YQ::_EXPORT_TASK& task, const std::vector<YQ::_EXPORT_TASK*>& tasks);

private:
    static QString freeName(const QString& stem, const YQ::_EXPORT_TASK& task,
                            const std::vector<YQ::_EXPORT_TASK*>& tasks);
};
