// The alarms received since login, oldest first, as a read-only table of
// six columns. Above 200 alarms the oldest goes as the next one comes, so
// the table holds at most 201. GUI thread only.
#pragma once

#include "YqLogicGlobal.h"

#include <qd/QdRecords.h>

#include <QAbstractTableModel>
#include <QStringList>

#include <list>
#include <memory>
#include <vector>

class YQLOGIC_EXPORT AlarmModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit AlarmModel(QObject* parent = nullptr);
    ~AlarmModel() override;

    void addAlarm(__tagQdAlarmData const* alarm);
    // The model's own copies, oldest first; valid until the next change.
    std::vector<__tagQdAlarmData*> alarmDatas();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::list<std::unique_ptr<__tagQdAlarmData>> _alarmList;
    std::vector<__tagQdAlarmData*> _rows;
    QStringList _headers;
};
