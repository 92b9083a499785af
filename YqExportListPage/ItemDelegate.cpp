/*
 * Draws the cells of an export task's row and runs the button that opens in its state column. The
 * column decides whether paint() writes text or draws a progress bar. When the view opens the
 * state cell, createEditor() remembers the button and its cell, setEditorData() gives the button
 * its word once, and onBtnClicked() reads that word back to choose between cancelling through the
 * model and showing the details. Since the state may change while the button is open, it is read
 * again before a cancel.
 */
#include "ItemDelegate.h"

#include "DetailInfoDialog.h"

#include <DialogService.h>
#include <ExportModel.h>

#include <QApplication>
#include <QDateTime>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionProgressBar>

#include <algorithm>
#include <climits>

namespace {

// These follow the model's column order. TableView.cpp holds its own copy of the state column's
// number, so the two must change together.
constexpr int kTimeColumn = 0;
constexpr int kLengthColumn = 3;
constexpr int kProgressColumn = 4;
constexpr int kStateColumn = 5;

bool isOpenState(int state)
{
    return state == YQ::WaitingState || state == YQ::ExportingState;
}

bool isEndedState(int state)
{
    return state == YQ::FinishedState || state == YQ::CancelState || state == YQ::ErrorState;
}

// The index must come from a model that keeps a task pointer in internalPointer(), as the cast
// cannot check it.
bool foundNoRecord(const QModelIndex& stateIndex)
{
    const auto* task = static_cast<const YQ::_EXPORT_TASK*>(stateIndex.internalPointer());
    return task != nullptr && task->State == YQ::ErrorState && task->ErrorType == YQ::NoRecordError;
}

} // namespace

ItemDelegate::ItemDelegate(QObject* parent) : QItemDelegate(parent)
{
}

ItemDelegate::~ItemDelegate() = default;

// Hours are not folded into days: 360000 gives "100:0:0".
QString ItemDelegate::durationText(uint seconds)
{
    return tr("%1:%2:%3").arg(seconds / 3600).arg(seconds % 3600 / 60).arg(seconds % 60);
}

void ItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QVariant value = index.data(Qt::DisplayRole);
    switch (index.column()) {
    case kTimeColumn:
        // The cell holds seconds since the epoch as an unsigned number; the text is in local time.
        paintText(painter, option, index,
                  QDateTime::fromSecsSinceEpoch(value.toUInt()).toString("yyyy/MM/dd HH:mm:ss"));
        return;
    case 1:
    case 2:
        paintText(painter, option, index, value.toString());
        return;
    case kLengthColumn:
        paintText(painter, option, index, durationText(value.toUInt()));
        return;
    case kProgressColumn:
        paintProgress(painter, option, index);
        return;
    case kStateColumn: {
        const int state = value.toInt();
        QString text;
        // A state outside these five leaves the text empty and the cell blank.
        if (state == YQ::WaitingState)
            text = tr("Waiting");
        else if (state == YQ::ExportingState)
            text = tr("Exporting");
        else if (state == YQ::FinishedState)
            text = tr("Finished");
        else if (state == YQ::CancelState)
            text = tr("Cancel");
        else if (state == YQ::ErrorState)
            text = foundNoRecord(index) ? tr("No record") : tr("Error");
        paintText(painter, option, index, text);
        return;
    }
    default:
        return;
    }
}

void ItemDelegate::paintText(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                             const QString& text) const
{
    const QStyleOptionViewItem opt = setOptions(index, option);
    drawDisplay(painter, opt, opt.rect, text);
}

void ItemDelegate::paintProgress(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    // The length cell of the same row is the bar's full value, and progress beyond it is cut to a
    // full bar.
    uint maximum = index.sibling(index.row(), kLengthColumn).data(Qt::DisplayRole).toUInt();
    uint progress = std::min(index.data(Qt::DisplayRole).toUInt(), maximum);
    // The style's bar holds ints.
    while (maximum > static_cast<uint>(INT_MAX)) {
        // Halving both keeps their ratio: a length of 4294967295 with progress 1000 becomes
        // 2147483647 with 500, which fits after one step.
        maximum >>= 1;
        progress >>= 1;
    }
    QStyleOptionProgressBar bar;
    bar.rect = option.rect;
    bar.state = option.state;
    bar.palette = option.palette;
    bar.minimum = 0;
    bar.maximum = static_cast<int>(maximum);
    bar.progress = static_cast<int>(progress);
    bar.textVisible = false;
    // The style draws an equal minimum and maximum as a busy bar: a task of
    // no length shows an empty one.
    if (bar.maximum == 0) {
        bar.maximum = 1;
        bar.progress = 0;
    }
    paintProgressBar(painter, bar);
}

void ItemDelegate::paintProgressBar(QPainter* painter, const QStyleOptionProgressBar& bar) const
{
    QApplication::style()->drawControl(QStyle::CE_ProgressBar, &bar, painter);
}

QSize ItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(0, option.rect.height() + 25);
}

QWidget* ItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    if (index.column() != kStateColumn)
        return nullptr;
    auto* button = new QPushButton(parent);
    connect(button, &QPushButton::clicked, this, &ItemDelegate::onBtnClicked);
    button->setGeometry(option.rect.adjusted(2, 5, -2, -5));
    // The persistent index follows its row when others come or go and turns invalid when the row
    // is removed; the guarded pointer turns null when the button is deleted. Only the latest
    // button is remembered.
    _indexOfEditor = index;
    _btn = button;
    return button;
}

void ItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* button = qobject_cast<QPushButton*>(editor);
    if (button == nullptr || !index.isValid() || index.column() != kStateColumn)
        return;
    // The view calls this again on every change of the row: the button
    // keeps the text it opened with.
    if (!button->text().isEmpty())
        return;
    const int state = index.data(Qt::DisplayRole).toInt();
    // A state in neither group leaves the text empty, so a later call can still fill it.
    if (isOpenState(state))
        button->setText(tr("Cancel"));
    else if (isEndedState(state))
        button->setText(tr("Detail Info"));
}

void ItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                        const QModelIndex&) const
{
    editor->setGeometry(option.rect.adjusted(2, 5, -2, -5));
}

void ItemDelegate::onBtnClicked()
{
    auto* button = qobject_cast<QPushButton*>(sender());
    // A button that a newer one has replaced, or whose row is gone, does nothing.
    if (button == nullptr || button != _btn || !_indexOfEditor.isValid())
        return;
    const QModelIndex index = _indexOfEditor;
    // The word is the switch between the two actions, so it must stay the same here and in
    // setEditorData().
    if (button->text() == tr("Cancel")) {
        auto* model = qobject_cast<ExportModel*>(const_cast<QAbstractItemModel*>(index.model()));
        // The task may have ended since the button opened.
        if (model != nullptr && isOpenState(index.data(Qt::DisplayRole).toInt()))
            model->cancelTask(index.row(), true);
        // Cancelling may run the event loop: the button may be gone.
        if (_btn != nullptr)
            emit closeEditor(_btn, QAbstractItemDelegate::NoHint);
        return;
    }
    // The button stays open after the details, unlike after a cancel.
    if (button->text() == tr("Detail Info"))
        showDetail(index);
}

void ItemDelegate::showDetail(const QModelIndex& stateIndex)
{
    auto* task = static_cast<YQ::_EXPORT_TASK*>(stateIndex.internalPointer());
    if (task == nullptr)
        return;
    // The dialog lives on the stack and is destroyed when this method returns.
    DetailInfoDialog dialog(task, nullptr);
    DialogService::current().run(dialog);
}
