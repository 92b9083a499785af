// Paints the file list's cards: the channel name with the file's length,
// its start and its stop time, on a bordered card with a shadow; column 0
// keeps the plain check box.
#pragma once

#include "YqNvrPlayPageGlobal.h"

#include <QPixmap>
#include <QStyledItemDelegate>

class NvrRecordDelegateColors;

class YQNVRPLAYPAGE_EXPORT NvrRecordDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // The colours' widget becomes a child of parent, which must be a widget
    // for the style sheet to reach it.
    explicit NvrRecordDelegate(QObject* parent = nullptr);
    ~NvrRecordDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    NvrRecordDelegateColors* colors() const { return _colors; }
    // The card inside the cell R: 2 pixels in, and 5 more at the right and
    // the bottom for the shadow.
    static QRect cardRect(const QRect& cell);

private:
    void paintCard(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    QPixmap _recordPixmap;
    QPixmap _treeLinePixmap;
    QPixmap _startTimePixmap;
    QPixmap _endTimePixmap;
    NvrRecordDelegateColors* _colors = nullptr;
};
