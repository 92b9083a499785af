// Downloads the thumbnails of record pieces in the background: pieces ask
// for them as they are drawn, the requests gather in a short queue, and the
// worker fetches them in batches of one channel over one device connection
// per batch, handing the bytes to the record list model on the GUI thread.
#pragma once

#include "YqLogicGlobal.h"
#include "YqMetaTypes.h"

#include <qd/QdRecords.h>

#include <QAbstractItemModel>
#include <QPointer>
#include <QThread>

#include <list>
#include <mutex>

class YQLOGIC_EXPORT RecordPicLoader : public QThread
{
    Q_OBJECT

public:
    static constexpr size_t MAX_LIST_NUM = 10;

    explicit RecordPicLoader(QObject* parent = nullptr);
    ~RecordPicLoader() override;

    // GUI thread. The model must be a RecordFindModel.
    void setModel(QAbstractItemModel* model);
    void addDownloadTask(const QD_RECORD_ELEMENT_PARAM& record);
    // Ends the worker after its batch (delivered meanwhile); requests stay
    // queued.
    void stopDownload();

signals:
    void picLoaded(QD_RECORD_ELEMENT_PARAM* recordParam, int nCount);

private slots:
    void onPicLoaded(QD_RECORD_ELEMENT_PARAM* recordParam, int nCount);

protected:
    void run() override;

private:
    struct Batch;
    bool takeBatch(Batch& batch);
    void loadBatch(Batch& batch);

    std::list<QD_RECORD_ELEMENT_PARAM> _list;
    QPointer<QAbstractItemModel> _model;
    // The model a batch was taken for, compared by address only (the worker
    // never touches the model).
    const void* _batchModel = nullptr;
    const void* _modelKey = nullptr;
    std::mutex _mutex;
    bool _hasTask = false;
    bool _stopping = false;
    // The worker has not yet decided to end: a new request will be served
    // without a restart.
    bool _workerActive = false;
    char _channelGuid[48] = {};
};
