// Paints the rows of the added devices with their check boxes.
#pragma once

#include "XDelegate.h"

class YQMANAGEMENT_EXPORT AddedDeviceDelegate : public XDelegate
{
    Q_OBJECT

public:
    explicit AddedDeviceDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
