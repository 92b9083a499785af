// Paints the rows of the left bar's record list: each found recording with
// its thumbnail (asked for as the row is drawn), its channel and its times;
// the list's marker rows as a line saying the search runs or found nothing,
// its head and tail rows not at all.
#pragma once

#include "YqLeftBarGlobal.h"

#include <QStyledItemDelegate>

class YQLEFTBAR_EXPORT RecordListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit RecordListDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A cut line shows whole in the row's tip.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The text a marker row shows; empty for the head and tail rows and
    // for a recording.
    static QString markerText(const QModelIndex& index);

    static constexpr int kRowHeight = 58;
    static constexpr int kThumbWidth = 80;
    static constexpr int kThumbHeight = 45;
};
