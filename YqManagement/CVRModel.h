// The camera table of the storage page: one row per camera with its tick
// box, name, record mode, schedule, retention, stream and folder. Edits
// change only the rows; the page writes them on saving.
#pragma once

#include "YqManagementGlobal.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

struct VRModelItem;

class YQMANAGEMENT_EXPORT CVRModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Apply = 0, Name, Mode, Schedule, Retention, Stream, Path };

    CVRModel(const QStringList& header, QObject* parent);
    ~CVRModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Takes the row.
    bool insertRow(int row, VRModelItem* item, const QModelIndex& parent = QModelIndex());
    bool removeRowAll(const QModelIndex& parent = QModelIndex());
    void ResetModel();

    // The rows in display order; the page reads and writes their fields.
    std::vector<VRModelItem*> m_items;

signals:
    void textChanged();
    void showSchedule(QString chnName, QString schName, QString chnGuid, int mode);

public slots:
    void showSchedule(QString iName);

private:
    VRModelItem* rowAt(const QModelIndex& index) const;
    bool setText(QString& field, const QVariant& value);
    bool setNumber(int& field, const QVariant& value);

    QStringList m_header;
};
