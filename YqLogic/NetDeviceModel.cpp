/*
 * Turns the results of a finished LAN search into table rows that can be checked and sorted. The
 * searcher's finish signal starts a full rebuild, which copies each found record into a heap row
 * owned by _rows. index() then stores that row's address in the model index, and data() reads the
 * cells back through it. Sorting, checking and clearing work on the same rows inside a model
 * reset, so views drop the indexes they held before.
 */
#include "NetDeviceModel.h"

#include "DeviceConversions.h"
#include "DeviceTableSupport.h"
#include "NetDeviceSearcher.h"
#include "YqLogic.h"

#include <sharedata/CClient.h>
#include <sharedata/CTreeNodeInfo.h>

#include <algorithm>

namespace {

// Place of "Is Added" in _headers, counted from 0. data() and sort() both depend on it, so it has
// to move together with the header list and the case numbers in data().
constexpr int kIsAddedColumn = 4;

template <size_t N>
QString text(const char (&field)[N])
{
    return QString::fromStdString(qd::readText(field));
}

} // namespace

NetDeviceModel::NetDeviceModel(QObject* parent)
    : QAbstractTableModel(parent),
      _headers{tr("Device Name"), tr("Protocol"), tr("IP Addr"), tr("Port"), tr("Is Added"), tr("Mac"),
               tr("Firmware Version")}
{
    connect(yqNetDeviceSearcher(), &NetDeviceSearcher::searchFinished, this,
            &NetDeviceModel::onNetDeviceSearcherSearchFinished);
}

NetDeviceModel::~NetDeviceModel() = default;

int NetDeviceModel::rowCount(const QModelIndex& parent) const
{
    // A table has no children under its rows.
    return parent.isValid() ? 0 : static_cast<int>(_rows.size());
}

int NetDeviceModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : _headers.size();
}

QModelIndex NetDeviceModel::index(int row, int column, const QModelIndex& parent) const
{
    // hasIndex compares both numbers with rowCount and columnCount, which keeps the access to
    // _rows in range: with 3 rows, row 3 gives an invalid index.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    // The address is that of the heap record, not of the vector's slot, so it holds while _rows
    // grows or is reordered. It dangles once the row is freed.
    return createIndex(row, column, _rows[static_cast<size_t>(row)].get());
}

bool isNetDeviceConfigured(const __tagQdDeviceNetParam& found)
{
    CClient* client = CClient::GetInstence();
    CTreeNodeInfo* root = client != nullptr ? client->GetDeviceTree() : nullptr;
    if (root == nullptr)
        return false;
    __tagQdDeviceParam device;
    // Fields the conversion does not fill must reach FindDevice as zeros rather than as leftover
    // stack contents.
    qd::zeroFill(device);
    net_device_to_device(&device, &found);
    return root->FindDevice(&device) != nullptr;
}

QVariant NetDeviceModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return static_cast<int>(Qt::AlignHCenter | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    const __tagQdDeviceNetParam& device = static_cast<const YQ::_NetDeviceInfo*>(index.internalPointer())->device;
    switch (index.column()) {
    case 0:
        return text(device.name);
    case 1:
        return vender_device_to_protocol(device.vendor, device.deviceType, true);
    case 2:
        return text(device.address);
    case 3:
        return device.port;
    case kIsAddedColumn:
        // Looked up in the device tree each time the cell is drawn, not stored in the row, so a
        // repaint shows the tree's current state.
        return isNetDeviceConfigured(device) ? tr("Yes") : tr("No");
    case 5:
        return text(device.mac);
    case 6:
        return text(device.firmwareVersion);
    default:
        return QVariant();
    }
}

QVariant NetDeviceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return device_table::headerData(_headers, section, orientation, role);
}

Qt::ItemFlags NetDeviceModel::flags(const QModelIndex& index) const
{
    return device_table::flags(index);
}

bool NetDeviceModel::setData(const QModelIndex&, const QVariant&, int)
{
    return true;
}

void NetDeviceModel::sort(int column, Qt::SortOrder order)
{
    if (column == kIsAddedColumn || column < 0 || column >= _headers.size())
        return;
    beginResetModel();
    // The comparator is handed just two rows, so the column and order are set as globals before
    // the sort starts.
    g_NetDeviceModelSortColumn = column;
    g_NetDeviceModelSortOrder = order;
    std::stable_sort(_rows.begin(), _rows.end(),
                     [](const auto& a, const auto& b) { return NetDeviceModelSortCompare(a.get(), b.get()); });
    endResetModel();
}

void NetDeviceModel::selectAll(bool checked)
{
    beginResetModel();
    for (auto& row : _rows)
        row->checked = checked;
    endResetModel();
}

std::vector<YQ::_NetDeviceInfo*> NetDeviceModel::getCheckedDevices(bool all)
{
    return device_table::checkedRows(_rows, all);
}

void NetDeviceModel::getStatisticData(int& total, int& checked, int& channels)
{
    total = static_cast<int>(_rows.size());
    checked = device_table::checkedCount(_rows);
    channels = 0;
    // Sums over all rows, checked or not: two devices with 4 and 16 channels give 20 even if one
    // is checked.
    for (const auto& row : _rows)
        channels += row->device.channelCount;
}

void NetDeviceModel::clear()
{
    beginResetModel();
    _rows.clear();
    endResetModel();
}

void NetDeviceModel::onNetDeviceSearcherSearchFinished()
{
    clear();
    beginResetModel();
    for (QD_DEVICE_NET_PARAM* device : yqNetDeviceSearcher()->devices()) {
        auto row = std::make_unique<YQ::_NetDeviceInfo>();
        // A copy by value, so the rows outlive a clear() of the searcher, which frees the records
        // behind these pointers.
        row->device = *device;
        _rows.push_back(std::move(row));
    }
    endResetModel();
}
