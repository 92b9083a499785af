// Paints the rows of the client's trees: a fixed row height, the item's
// icon and its text, elided, over a flat selection or hover band; an
// elided text shows whole in the row's tool tip.
#pragma once

#include "YqLeftBarGlobal.h"

#include <QStyledItemDelegate>

class YQLEFTBAR_EXPORT TreeItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TreeItemDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    static constexpr int kRowHeight = 24;
    static constexpr int kIconSize = 16;

protected:
    // The measures of one kind of row; lists paint the same way, larger.
    struct Look {
        int margin;
        int iconSize;
        int rowHeight;
        bool lineUnder;
    };
    TreeItemDelegate(const Look& look, QObject* parent);

private:
    QRect iconRect(const QStyleOptionViewItem& opt) const;
    QRect textRect(const QStyleOptionViewItem& opt) const;

    Look _look;
};
