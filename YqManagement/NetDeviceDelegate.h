// Paints the rows of the devices found on the LAN with their check boxes.
#pragma once

#include "XDelegate.h"

class YQMANAGEMENT_EXPORT NetDeviceDelegate : public XDelegate
{
    Q_OBJECT

public:
    explicit NetDeviceDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
