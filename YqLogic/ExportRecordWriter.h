// The file side of the running export: the download's blocks, handed over
// on the SDK's thread, go into the exporting task's ".mov" file, created at
// the first block; the task's progress stamp follows the blocks. The export
// queue sets the task on the GUI thread when it starts and takes it back
// once the download has stopped; everything the two threads share is under
// one mutex. Outcomes are reported through the two callbacks, which may be
// called on the SDK's thread.
#pragma once

#include "YqLogicGlobal.h"

#include <qd/QdRecords.h>
#include <yq/YqRecords.h>

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <mutex>

class YQLOGIC_EXPORT ExportRecordWriter
{
public:
    // serial: the export the outcome belongs to.
    using Finished = std::function<void(unsigned serial)>;
    using Failed = std::function<void(unsigned serial, YQ::TaskErrorType error)>;

    ExportRecordWriter(Finished finished, Failed failed);

    // GUI thread: the blocks go to task's file from now.
    void begin(YQ::_EXPORT_TASK* task, unsigned serial);
    // GUI thread, once no block can come any more: closes the file when one
    // was made (true) and names the file of the task written to.
    bool end(QString& written);
    // SDK thread: one block of the download; a block without data ends it.
    void write(QD_DATA_PARAM* data);
    // The stamp of task's last written block.
    uint32_t currentTime(const YQ::_EXPORT_TASK* task) const;

private:
    Finished _finished;
    Failed _failed;
    mutable std::mutex _mutex;
    YQ::_EXPORT_TASK* _task = nullptr;
    QByteArray _path;
    int _recordHandle = -1;
    bool _createFailed = false;
    unsigned _serial = 0;
};
