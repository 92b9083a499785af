/*
 * Draws device cells, with the check state taken from the row's record.
 */
#include "NetDeviceDelegate.h"

#include <yq/YqRecords.h>

NetDeviceDelegate::NetDeviceDelegate(QObject* parent) : XDelegate(parent)
{
}

void NetDeviceDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The model must keep a YQ::_NetDeviceInfo pointer in its indexes.
    const auto* row = static_cast<const YQ::_NetDeviceInfo*>(index.internalPointer());
    paintDeviceCell(painter, option, index, row != nullptr && row->checked);
}
