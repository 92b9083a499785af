// A vector of alarms as a six-column read-only table. The model neither
// copies nor frees the vector; storing it again after it changed resets
// the table.
#pragma once

#include "LmLogicGlobal.h"

#include <qd/QdRecords.h>

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

class LMLOGIC_EXPORT AlarmModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit AlarmModel(QObject* parent = nullptr);
    ~AlarmModel() override;

    // A null vector is ignored.
    void setAlarmData(std::vector<__tagQdAlarmData>* alarms);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<__tagQdAlarmData>* _alarms = nullptr;
    QStringList _headers;
};
