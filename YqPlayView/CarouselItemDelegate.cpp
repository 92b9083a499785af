/*
 * Gives the Time and Bit stream cells a spin box and a combo box, and turns their stored numbers
 * into text when painting. The view asks createEditor for the widget, setEditorData to load it and
 * setModelData to write it back once commitData is emitted. The stream type doubles as the combo
 * box row, so the row number is what gets stored.
 */
#include "CarouselItemDelegate.h"

#include "CarouselItemModel.h"

#include <QComboBox>
#include <QSpinBox>

CarouselItemDelegate::CarouselItemDelegate(QObject* parent) : QItemDelegate(parent)
{
}

CarouselItemDelegate::~CarouselItemDelegate() = default;

QString CarouselItemDelegate::timeText(int seconds)
{
    return tr("%1 second").arg(seconds);
}

QString CarouselItemDelegate::streamText(int type)
{
    switch (type) {
    case 0:
        return tr("Main stream");
    case 1:
        return tr("Sub stream");
    case 2:
        return tr("Third stream");
    default:
        return QString();
    }
}

QWidget* CarouselItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                            const QModelIndex& index) const
{
    if (index.column() == CarouselItemModel::TimeColumn) {
        auto* spin = new QSpinBox(parent);
        spin->setRange(kMinSeconds, kMaxSeconds);
        // Leaving the spin box or pressing Enter commits through our slot; the combo box has no
        // such connection and relies on the base class's handling.
        connect(spin, &QSpinBox::editingFinished, this, &CarouselItemDelegate::commitAndCloseEditor);
        return spin;
    }
    if (index.column() == CarouselItemModel::StreamColumn) {
        auto* combo = new QComboBox(parent);
        combo->setEditable(false);
        // Added in the order 0, 1, 2 so that row and stream type agree, which setEditorData and
        // setModelData depend on.
        for (int type = 0; type < 3; ++type)
            combo->addItem(streamText(type));
        return combo;
    }
    return nullptr;
}

void CarouselItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // CarouselItemModel returns nothing for EditRole, so the raw number is read through
    // DisplayRole. The spin box clamps it: a stored 5 loads as 10, and a commit then writes 10.
    const int value = index.data(Qt::DisplayRole).toInt();
    if (auto* spin = qobject_cast<QSpinBox*>(editor))
        spin->setValue(value);
    else if (auto* combo = qobject_cast<QComboBox*>(editor))
        combo->setCurrentIndex(value);
}

void CarouselItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* spin = qobject_cast<QSpinBox*>(editor))
        model->setData(index, spin->value(), Qt::EditRole);
    else if (auto* combo = qobject_cast<QComboBox*>(editor))
        model->setData(index, combo->currentIndex(), Qt::EditRole);
}

void CarouselItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    if (index.column() == CarouselItemModel::TimeColumn) {
        drawDisplay(painter, option, option.rect, timeText(index.data(Qt::DisplayRole).toInt()));
        return;
    }
    if (index.column() == CarouselItemModel::StreamColumn) {
        drawDisplay(painter, option, option.rect, streamText(index.data(Qt::DisplayRole).toInt()));
        return;
    }
    QItemDelegate::paint(painter, option, index);
}

void CarouselItemDelegate::commitAndCloseEditor()
{
    // sender() is set only while a signal is being delivered, so a direct call does nothing.
    auto* editor = qobject_cast<QWidget*>(sender());
    if (editor == nullptr)
        return;
    // Commit comes first, while the editor still holds its value; closing lets the view dispose of
    // it.
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}
