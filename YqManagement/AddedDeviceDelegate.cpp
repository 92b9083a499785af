/*
 * Takes each row's check state from the _DeviceInfo its index must point to; a null pointer counts
 * as unchecked.
 */
#include "AddedDeviceDelegate.h"

#include <yq/YqRecords.h>

AddedDeviceDelegate::AddedDeviceDelegate(QObject* parent) : XDelegate(parent)
{
}

void AddedDeviceDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* row = static_cast<const YQ::_DeviceInfo*>(index.internalPointer());
    paintDeviceCell(painter, option, index, row != nullptr && row->checked);
}
