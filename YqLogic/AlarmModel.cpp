#include "AlarmModel.h"

#include "AlarmCells.h"

#include <QIcon>

namespace {

constexpr size_t kMaxHeldBeforeAdd = 200;

} // namespace

AlarmModel::AlarmModel(QObject* parent) : QAbstractTableModel(parent), _headers(AlarmCells::headers())
{
}

AlarmModel::~AlarmModel() = default;

void AlarmModel::addAlarm(__tagQdAlarmData const* alarm)
{
    if (alarm == nullptr)
        return;
    qDebug("addAlarm(),size:%d,guid:%s,type:%d", static_cast<int>(_alarmList.size()),
           qd::readText(alarm->channelGuid).c_str(), alarm->alarmType);
    if (_alarmList.size() > kMaxHeldBeforeAdd)
        _alarmList.pop_front();
    _alarmList.push_back(std::make_unique<__tagQdAlarmData>(*alarm));
    beginResetModel();
    _rows.clear();
    for (const auto& held : _alarmList)
        _rows.push_back(held.get());
    endResetModel();
}

std::vector<__tagQdAlarmData*> AlarmModel::alarmDatas()
{
    return _rows;
}

int AlarmModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(_rows.size());
}

int AlarmModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 6;
}

QVariant AlarmModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(_rows.size()))
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter);
    if (role == Qt::DecorationRole)
        return QIcon();
    if (role != Qt::DisplayRole)
        return QVariant();

    return AlarmCells::display(*_rows[static_cast<size_t>(index.row())], index.column());
}

QVariant AlarmModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return AlarmCells::header(_headers, section, orientation, role);
}

bool AlarmModel::setData(const QModelIndex&, const QVariant&, int)
{
    return false;
}

Qt::ItemFlags AlarmModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}
