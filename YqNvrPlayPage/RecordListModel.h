// The found record files of the recorder page's file list: a two-column
// table over copies of the records, column 0 the file's check box.
#pragma once

#include "YqNvrPlayPageGlobal.h"

#include <QdRecordElementParam.h>

#include <QAbstractTableModel>

#include <vector>

class YQNVRPLAYPAGE_EXPORT RecordListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit RecordListModel(QObject* parent = nullptr);
    ~RecordListModel() override;

    // A model reset; check flags come with the records.
    void setRecords(const std::vector<QdRecordElementParam>& records);
    std::vector<QdRecordElementParam>* records() { return &_records; }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The check role of column 0 inverts the flag, whatever value comes.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<QdRecordElementParam> _records;
};
