/*
 * Narrows the device tree to the channels matching a text. Only channel rows are tested here;
 * recursive filtering in the base class then keeps the rows above a match.
 */
#include "DeviceFilterModel.h"

#include <qd/QdEnums.h>
#include <sharedata/CTreeNodeInfo.h>

DeviceFilterModel::DeviceFilterModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    // Servers and devices are kept through their matching channels only.
    setRecursiveFilteringEnabled(true);
}

void DeviceFilterModel::setFilterText(const QString& text)
{
    if (text == _filter)
        return;
    _filter = text;
    invalidateFilter();
}

bool DeviceFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (_filter.isEmpty())
        return true;
    const QModelIndex source = sourceModel()->index(sourceRow, 0, sourceParent);
    const auto* node = static_cast<const CTreeNodeInfo*>(source.internalPointer());
    // A server or device whose own name matches is refused too, unless a channel below it matches.
    if (node == nullptr || node->GetTreeNodeType() != TreeNodeType_Channel)
        return false;
    return source.data(Qt::DisplayRole).toString().contains(_filter, Qt::CaseInsensitive);
}
