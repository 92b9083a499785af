/*
 * Serves a list of heap-allocated rows to Qt views as a flat table and writes edits back into
 * them. data and setData both reach a row through rowAt and then branch on the column. Ticks
 * travel under CheckStateRole and the other columns under DisplayRole, so a write with the default
 * EditRole is refused. A write that changes a field announces the whole row and then emits
 * textChanged, while writing the same value again returns false without a signal.
 */
#include "CVRModel.h"

#include "FieldText.h"
#include "StorageWords.h"
#include "VRModelItem.h"

#include <algorithm>

CVRModel::CVRModel(const QStringList& header, QObject* parent) : QAbstractTableModel(parent), m_header(header) {}

// The model owns its rows, so a row handed to insertRow must not be deleted elsewhere.
CVRModel::~CVRModel()
{
    for (VRModelItem* item : m_items)
        delete item;
}

int CVRModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells have no children in a flat table.
    return parent.isValid() ? 0 : static_cast<int>(m_items.size());
}

int CVRModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_header.size();
}

QVariant CVRModel::data(const QModelIndex& index, int role) const
{
    const VRModelItem* row = rowAt(index);
    if (row == nullptr)
        return {};
    if (index.column() == Apply)
        return role == Qt::CheckStateRole ? QVariant(row->checked ? Qt::Checked : Qt::Unchecked) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Name:
        return row->chnName;
    case Mode: {
        const QString text = StorageWords::mode(row->mode);
        // A mode without a word yields an invalid variant, not an empty string.
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case Schedule:
        return row->schName;
    case Retention:
        return StorageWords::retention(row->retention);
    case Stream: {
        const QStringList streams = StorageWords::streams();
        // Streams 0 and 1 have their own texts; any other number, such as 2 or -1, shows the third
        // one.
        return row->stream == 1 ? streams.at(1) : row->stream == 0 ? streams.at(0) : streams.at(2);
    }
    case Path:
        return row->path;
    default:
        return {};
    }
}

bool CVRModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    VRModelItem* row = rowAt(index);
    if (row == nullptr)
        return false;
    if (index.column() == Apply) {
        if (role != Qt::CheckStateRole)
            return false;
        // Ticking is no change of the page's data: no signal.
        row->checked = value.toInt() == Qt::Checked;
        return true;
    }
    if (role != Qt::DisplayRole)
        return false;
    bool changed = false;
    switch (index.column()) {
    case Name:
        changed = setText(row->chnName, value);
        break;
    case Mode:
        changed = setNumber(row->mode, value);
        // Modes 0 and 1 carry no schedule, so its name is cleared. Modes 2 and 3 need one: going
        // from 0 to 2 finds it empty and takes the name in the stored record, or the "always" word
        // when that is empty too. Going from 2 to 3 keeps the current name.
        if (changed && (row->mode == 0 || row->mode == 1)) {
            row->schName.clear();
        } else if (changed && (row->mode == 2 || row->mode == 3) && row->schName.isEmpty()) {
            const QString stored = fieldText(row->storageInfo.schedule.Name);
            row->schName = stored.isEmpty() ? StorageWords::always() : StorageWords::shownName(stored);
        }
        break;
    case Schedule:
        changed = setText(row->schName, value);
        break;
    case Retention:
        changed = setNumber(row->retention, value);
        break;
    case Stream:
        changed = setNumber(row->stream, value);
        break;
    case Path:
        changed = setText(row->path, value);
        break;
    default:
        return false;
    }
    if (!changed)
        return false;
    // A mode change may empty or fill the schedule as well.
    emit dataChanged(this->index(index.row(), Name), this->index(index.row(), Path));
    emit textChanged();
    return true;
}

QVariant CVRModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_header.size())
        return {};
    return m_header.at(section);
}

Qt::ItemFlags CVRModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == Apply)
        return Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    // Views open no editor on the name, although setData accepts that column from code.
    if (index.column() == Name)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

bool CVRModel::insertRow(int row, VRModelItem* item, const QModelIndex& parent)
{
    // Positions out of range are clamped: with 3 rows, 10 appends at 3 and -1 inserts at 0.
    row = std::max(0, std::min(row, rowCount()));
    beginInsertRows(parent, row, row);
    m_items.insert(m_items.begin() + row, item);
    endInsertRows();
    return true;
}

bool CVRModel::removeRowAll(const QModelIndex& parent)
{
    // With no rows the last index below would be -1, and beginRemoveRows requires last not to be
    // less than first.
    if (m_items.empty())
        return true;
    beginRemoveRows(parent, 0, rowCount() - 1);
    for (VRModelItem* item : m_items)
        delete item;
    m_items.clear();
    endRemoveRows();
    return true;
}

// Makes views read the cells again after changes written straight into m_items, which emit no
// signal of their own.
void CVRModel::ResetModel()
{
    beginResetModel();
    endResetModel();
}

// Answers a request that carries just a camera name with the four-argument signal. The first row
// wins when names repeat, and an unknown name emits nothing.
void CVRModel::showSchedule(QString iName)
{
    for (const VRModelItem* row : m_items) {
        if (row->chnName == iName) {
            emit showSchedule(iName, row->schName, fieldText(row->storageInfo.Channel_Guid), row->mode);
            return;
        }
    }
}

// Null for an invalid index or one past the rows, for instance one kept from before a removal. The
// column is left to the callers.
VRModelItem* CVRModel::rowAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return nullptr;
    return m_items[static_cast<size_t>(index.row())];
}

bool CVRModel::setText(QString& field, const QVariant& value)
{
    const QString text = value.toString();
    if (field == text)
        return false;
    field = text;
    return true;
}

bool CVRModel::setNumber(int& field, const QVariant& value)
{
    // Text that is not a number converts to 0 and is stored as 0.
    const int number = value.toInt();
    if (field == number)
        return false;
    field = number;
    return true;
}
