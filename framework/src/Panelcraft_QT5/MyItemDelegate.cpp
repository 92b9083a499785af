/*
 * Leaves painting and saving to QItemDelegate, but sets its own row height and does not fill the
 * editor.
 */
#include "MyItemDelegate.h"

MyItemDelegate::MyItemDelegate(QObject* parent)
    : QItemDelegate(parent)
{
}

void MyItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QItemDelegate::paint(painter, option, index);
}

QSize MyItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The height builds on the rectangle passed in: 0 gives 25 and 10 gives 35.
    return QSize(0, option.rect.height() + 25);
}

void MyItemDelegate::setEditorData(QWidget*, const QModelIndex&) const
{
}

void MyItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    QItemDelegate::setModelData(editor, model, index);
}
