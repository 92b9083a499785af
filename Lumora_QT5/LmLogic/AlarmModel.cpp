/*
 * Presents a borrowed alarm vector to Qt views, one row per alarm, with headers and cell texts
 * supplied by AlarmCells. Row count and cells are read from the live vector at each call, so it
 * must outlive its use here.
 */
#include "AlarmModel.h"

#include <AlarmCells.h>

AlarmModel::AlarmModel(QObject* parent) : QAbstractTableModel(parent), _headers(AlarmCells::headers())
{
}

AlarmModel::~AlarmModel() = default;

void AlarmModel::setAlarmData(std::vector<__tagQdAlarmData>* alarms)
{
    if (alarms == nullptr)
        return;
    // The reset brackets the pointer change, so views drop their indexes and read the row count
    // again, even when the same pointer is stored.
    beginResetModel();
    _alarms = alarms;
    endResetModel();
}

int AlarmModel::rowCount(const QModelIndex& parent) const
{
    // A table: no row has children.
    if (parent.isValid() || _alarms == nullptr)
        return 0;
    return static_cast<int>(_alarms->size());
}

int AlarmModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : _headers.size();
}

QVariant AlarmModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || _alarms == nullptr)
        return QVariant();
    // The shared vector can change without a reset, so the index is checked against its present
    // size.
    if (index.row() >= static_cast<int>(_alarms->size()) || index.column() >= _headers.size())
        return QVariant();
    return AlarmCells::display((*_alarms)[static_cast<size_t>(index.row())], index.column());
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
    // The root is no item: views and proxies expect no flags there.
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}
