// The record pieces found by a search on one or more channels as a list:
// a head row, one row per piece and a tail row, or while there is no piece
// one row saying whether the search still runs or found nothing. The rows
// carry marker texts the list's delegate recognises. Results arrive on the
// search thread and wait there until every channel has ended; the GUI
// thread then takes them in within one model reset, so the rows the views
// read change only on the GUI thread.
#pragma once

#include "QdRecordElementParam.h"
#include "YqLogicGlobal.h"

#include <qd/QdRecords.h>

#include <QAbstractListModel>

#include <mutex>
#include <vector>

class YQLOGIC_EXPORT RecordFindModel : public QAbstractListModel
{
    Q_OBJECT

public:
    RecordFindModel(bool showDetail, QObject* parent = nullptr);
    ~RecordFindModel() override;

    void searchRecords(const QD_CHANNEL_PARAM* channel, const QD_SEARCH_RECORD_PARAM* request);
    void searchRecords(const std::vector<QD_CHANNEL_PARAM>* channels, const QD_SEARCH_RECORD_PARAM* request);
    // One channel's result; any thread.
    void setRecords(QD_RECORD_ELEMENT_PARAM* elements, int count);
    bool isFindFinished() const;
    // A loaded thumbnail for the piece in recordRow; the bytes are copied.
    void setRecordPicBuffer(int recordRow, const char* buffer, int length);
    void showDetail(bool show);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void setRecordsFinished();

private slots:
    void onSetRecordsFinished();

private:
    void channelEnded();
    QString markerText(int row) const;

    mutable std::mutex _mutex;
    int _searchCount = 0;
    int _finishedCount = 0;
    std::vector<QdRecordElementParam> _records;
    // Pieces stored by results of the running search, not yet shown.
    std::vector<QdRecordElementParam> _arrived;
    // Whether the rows show an ended search; changed inside resets only.
    bool _finishedShown = true;
    bool _showDetail;
};

YQLOGIC_EXPORT int searchRecordsResultCallback(QD_RECORD_PARAM* result, void* user);
