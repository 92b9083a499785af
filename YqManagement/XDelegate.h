// Paints the cells of the device lists: a dark background that turns blue
// on a selected row, light text centred and elided at the right, and the
// helpers the two device list delegates draw their check boxes with.
#pragma once

#include <YqManagementGlobal.h>

#include <QPixmap>
#include <QStyledItemDelegate>

class YQMANAGEMENT_EXPORT XDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int kRowHeight = 35;
    static constexpr int kCheckBoxSize = 16;
    // The part of the first column the check box sits in.
    static constexpr int kCheckBoxArea = 20;

    explicit XDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    void drawBk(QPainter* painter, const QRect& rect, bool selected) const;
    void drawIcon(QPainter* painter, const QRect& rect, const QIcon& icon) const;
    void drawText(QPainter* painter, const QRect& rect, const QString& text, bool selected) const;
    void drawCheckBoxIcon(QPainter* painter, const QRect& rect, bool checked) const;

protected:
    // The painting of a device list row: the box of the row's flag in
    // column 0, left of its text.
    void paintDeviceCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                         bool checked) const;

private:
    QPixmap _checked;
    QPixmap _unchecked;
};
