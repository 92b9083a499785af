// Paints the rows of the client's lists: taller than tree rows, a larger
// icon, the text elided, and a thin line under each row.
#pragma once

#include "YqLeftBarGlobal.h"

#include <QStyledItemDelegate>

class YQLEFTBAR_EXPORT ListItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ListItemDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static constexpr int kRowHeight = 28;
    static constexpr int kIconSize = 20;
};
