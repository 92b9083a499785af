/*
 * Serves a flat table over a vector of record copies. Each index carries a pointer to its row's
 * element, and both reading and toggling the check flag go through that pointer, not through the
 * row number. The pointers hold only while the vector keeps its storage, so the vector is replaced
 * inside a model reset.
 */
#include "RecordListModel.h"

RecordListModel::RecordListModel(QObject* parent) : QAbstractTableModel(parent)
{
}

RecordListModel::~RecordListModel() = default;

void RecordListModel::setRecords(const std::vector<QdRecordElementParam>& records)
{
    beginResetModel();
    _records = records;
    endResetModel();
}

QModelIndex RecordListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    // hasIndex has already checked the row against rowCount, so the subscript stays in range. The
    // const is dropped because setData writes through this same pointer.
    return createIndex(row, column, const_cast<QdRecordElementParam*>(&_records[static_cast<size_t>(row)]));
}

int RecordListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells have no children in a table.
    return parent.isValid() ? 0 : static_cast<int>(_records.size());
}

int RecordListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
        return QVariant();
    const auto* record = static_cast<const QdRecordElementParam*>(index.internalPointer());
    return record->checked ? Qt::Checked : Qt::Unchecked;
}

bool RecordListModel::setData(const QModelIndex& index, const QVariant&, int role)
{
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
        return false;
    auto* record = static_cast<QdRecordElementParam*>(index.internalPointer());
    record->checked = !record->checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags RecordListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == 0)
        return Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    if (index.column() == 1)
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return Qt::NoItemFlags;
}
