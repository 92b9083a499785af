/*
 * Turns the blocks of one download into a file and a progress stamp. begin() arms the writer with
 * a task, write() opens the file at the first block that has data and feeds it, and end() disarms
 * the writer and closes the file. A block that arrives while no task is set is dropped.
 */
#include "ExportRecordWriter.h"

#include <qd/QdClientSDK.h>

#include <QtGlobal>

#include <utility>

ExportRecordWriter::ExportRecordWriter(Finished finished, Failed failed)
    : _finished(std::move(finished)), _failed(std::move(failed))
{
}

void ExportRecordWriter::begin(YQ::_EXPORT_TASK* task, unsigned serial)
{
    std::lock_guard<std::mutex> guard(_mutex);
    _task = task;
    _path = task->FullFileName.toUtf8();
    _recordHandle = -1;
    _createFailed = false;
    _serial = serial;
}

bool ExportRecordWriter::end(QString& written)
{
    int recordHandle = -1;
    {
        // Taking the lock waits for a write() in progress; later ones find no task, so the close
        // below needs no lock.
        std::lock_guard<std::mutex> guard(_mutex);
        recordHandle = _recordHandle;
        _recordHandle = -1;
        if (_task != nullptr)
            written = _task->FullFileName;
        _task = nullptr;
        _path.clear();
    }
    if (recordHandle == -1)
        return false;
    QdSdkCloseRecord(recordHandle);
    return true;
}

void ExportRecordWriter::write(QD_DATA_PARAM* data)
{
    qDebug("callback setDownloadData()");
    if (data == nullptr)
        return;
    std::lock_guard<std::mutex> guard(_mutex);
    if (_task == nullptr)
        return;
    if (data->data == nullptr) {
        // The download's last block: the file is whole now, not on the
        // next progress tick (a download outruns real time).
        _task->CurrentTime = data->header.timeStamp;
        // Called with the mutex held, so the callback must not call back into this writer.
        _finished(_serial);
        return;
    }
    if (!_path.isEmpty() && !_createFailed) {
        if (_recordHandle == -1) {
            QD_EXPORT_RECORD_PARAM record;
            qd::zeroFill(record);
            // A path the record cannot hold whole is not cut short.
            if (static_cast<size_t>(_path.size()) < sizeof(record.path)) {
                qd::writeText(record.path, _path.toStdString());
                record.fileType = 3;
                _recordHandle = QdSdkCreateRecord(&record);
            }
            qDebug("QdSdkCreateRecord %d.", _recordHandle);
            if (_recordHandle <= 0) {
                _recordHandle = -1;
                // Remembered so that later blocks neither retry nor report the failure again;
                // their stamps still move the progress on.
                _createFailed = true;
                _failed(_serial, YQ::CreatePathError);
            }
        }
        if (_recordHandle != -1) {
            const int ret = QdSdkInputRecordData(_recordHandle, data);
            qDebug("write data %d,ret:%d.", static_cast<int>(data->header.timeStamp), ret);
        }
    }
    _task->CurrentTime = data->header.timeStamp;
}

// Locked because write() changes the stamp on the SDK's thread while the table reads it.
uint32_t ExportRecordWriter::currentTime(const YQ::_EXPORT_TASK* task) const
{
    std::lock_guard<std::mutex> guard(_mutex);
    return task->CurrentTime;
}
