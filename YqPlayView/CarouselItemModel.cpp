/*
 * Holds the carousel entries in one vector and shows it as a three-column table, a row being a
 * vector position. Adding, deleting and moving sort by nIndex inside the model reset, so attached
 * views see the finished order. Names are not stored with the entries but looked up through the
 * shared client when a cell is displayed. An entry's nIndex is the caller's to set, normally from
 * nextIndex, before add. Changes made through the reference from carouselItems notify no view.
 */
#include "CarouselItemModel.h"

#include <qd/QdBase.h>
#include <sharedata/CClient.h>

#include <algorithm>
#include <climits>
#include <cstring>

bool sortByIndex(const __tagQdCarouselItem& a, const __tagQdCarouselItem& b)
{
    return a.nIndex < b.nIndex;
}

namespace {

bool sameChannel(const __tagQdCarouselItem& a, const __tagQdCarouselItem& b)
{
    // Bounded by the field size, so a GUID that fills its field without a terminator is not read
    // past the end.
    return std::strncmp(a.ChannelGuid, b.ChannelGuid, sizeof(a.ChannelGuid)) == 0;
}

// Finds the channel's current name by its GUID. Without a client, or when the lookup returns 0 or
// less, the invalid variant leaves the cell blank.
QVariant presentName(const __tagQdCarouselItem& item)
{
    CClient* client = CClient::GetInstence();
    if (client == nullptr)
        return QVariant();
    const std::string guid = qd::readText(item.ChannelGuid);
    __tagQdDeviceParam devices[2];
    qd::zeroFill(devices[0]);
    qd::zeroFill(devices[1]);
    __tagQdChannelParam channel;
    qd::zeroFill(channel);
    if (client->GetDeviceParam(guid.c_str(), devices, 2, &channel) <= 0)
        return QVariant();
    return QString::fromStdString(qd::readText(channel.name));
}

} // namespace

CarouselItemModel::CarouselItemModel(QObject* parent) : QAbstractTableModel(parent)
{
}

CarouselItemModel::~CarouselItemModel() = default;

void CarouselItemModel::add(__tagQdCarouselItem& item)
{
    // The caller is not told that a duplicate was dropped; isExist answers that beforehand.
    if (isExist(item))
        return;
    beginResetModel();
    _items.push_back(item);
    updateSort();
    endResetModel();
}

void CarouselItemModel::del(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    beginResetModel();
    // The remaining entries keep their indexes: deleting the middle of 0, 1, 2 leaves 0, 2.
    _items.erase(_items.begin() + row);
    updateSort();
    endResetModel();
}

void CarouselItemModel::clear()
{
    beginResetModel();
    _items.clear();
    endResetModel();
}

void CarouselItemModel::up(int row)
{
    // Row 0 has nothing above it; any other row moves up by changing places with the row before.
    if (row <= 0 || row >= rowCount())
        return;
    beginResetModel();
    swapWithNext(row - 1);
    updateSort();
    endResetModel();
}

void CarouselItemModel::down(int row)
{
    if (row < 0 || row >= rowCount() - 1)
        return;
    beginResetModel();
    swapWithNext(row);
    updateSort();
    endResetModel();
}

void CarouselItemModel::swapWithNext(int a)
{
    __tagQdCarouselItem& first = _items[static_cast<size_t>(a)];
    __tagQdCarouselItem& second = _items[static_cast<size_t>(a) + 1];
    // The second swap gives the indexes back to their places, or the sort that follows would undo
    // the move. From A 0, B 5 the first swap makes B 5, A 0 and the second B 0, A 5, which is
    // already sorted.
    std::swap(first, second);
    std::swap(first.nIndex, second.nIndex);
}

bool CarouselItemModel::isExist(__tagQdCarouselItem& item)
{
    return std::any_of(_items.begin(), _items.end(),
                       [&](const __tagQdCarouselItem& kept) { return sameChannel(kept, item); });
}

void CarouselItemModel::updateSort()
{
    // Stable: entries of equal index keep their places.
    std::stable_sort(_items.begin(), _items.end(), sortByIndex);
}

void CarouselItemModel::setCarouselItems(const std::vector<__tagQdCarouselItem>& items)
{
    beginResetModel();
    // Not sorted here, but the next add, del, up or down will reorder the list by nIndex.
    _items = items;
    endResetModel();
}

// An empty array leaves the present list alone, whereas an empty vector given to the other
// overload clears it.
void CarouselItemModel::setCarouselItems(__tagQdCarouselItem* items, int count)
{
    if (items == nullptr || count <= 0)
        return;
    setCarouselItems(std::vector<__tagQdCarouselItem>(items, items + count));
}

int CarouselItemModel::nextIndex() const
{
    // Starts from the entry count and rises past the highest index: indexes 0, 1, 7 give 8, three
    // zeros give 3, an empty list 0. The sum is done in long long so that INT_MAX + 1 cannot
    // overflow, and the result is capped at INT_MAX.
    long long next = static_cast<long long>(_items.size());
    for (const __tagQdCarouselItem& item : _items)
        next = std::max(next, static_cast<long long>(item.nIndex) + 1);
    return static_cast<int>(std::min<long long>(next, INT_MAX));
}

int CarouselItemModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : static_cast<int>(_items.size());
}

int CarouselItemModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant CarouselItemModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    const __tagQdCarouselItem& item = _items[static_cast<size_t>(index.row())];
    switch (index.column()) {
    case NameColumn:
        return presentName(item);
    case TimeColumn:
        return item.ShowTime;
    // The column was checked against columnCount above, so this can only be StreamColumn.
    default:
        return item.VideoStreamType;
    }
}

QVariant CarouselItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return static_cast<int>(Qt::AlignHCenter | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return QStringLiteral(" %1 ").arg(section + 1);
    switch (section) {
    case NameColumn:
        return tr("Name");
    case TimeColumn:
        return tr("Time");
    case StreamColumn:
        return tr("Bit stream");
    default:
        return QVariant();
    }
}

bool CarouselItemModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Unlike the other changes this one reports a single cell without a reset. The value is stored
    // as given; the 10 to 3600 range is kept by the delegate's spin box.
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rowCount())
        return false;
    __tagQdCarouselItem& item = _items[static_cast<size_t>(index.row())];
    if (index.column() == TimeColumn)
        item.ShowTime = value.toInt();
    else if (index.column() == StreamColumn)
        item.VideoStreamType = value.toInt();
    else
        return false;
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags CarouselItemModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Matches setData, which refuses this column.
    if (index.column() == NameColumn)
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}
