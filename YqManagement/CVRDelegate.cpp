/*
 * Supplies editors for five columns of the table and carries values between cells and editors.
 * Changes are stored while an editor is still open: setEditorData connects its change signal to
 * emitDataChanged, whose commitData makes the view call setModelData. The Apply column works
 * without an editor, as editorEvent flips its tick. Choosing the edit entry in the schedule list
 * emits showSchedule with the name last kept in m_chnName.
 */
#include "CVRDelegate.h"

#include "CVRModel.h"
#include "QEditBox.h"
#include "QPathEditButton.h"
#include "StorageWords.h"

#include <QComboBox>
#include <QEvent>

namespace {

QComboBox* combo(const QStringList& items, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->addItems(items);
    return box;
}

void selectText(QComboBox* box, const QString& text)
{
    // A text the list lacks gives -1, which leaves the box with nothing chosen.
    box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

QString cellText(const QModelIndex& index, int column)
{
    return index.sibling(index.row(), column).data(Qt::DisplayRole).toString();
}

} // namespace

CVRDelegate::CVRDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

CVRDelegate::~CVRDelegate() = default;

void CVRDelegate::setSchNameList(const QStringList& names)
{
    m_schNameList = names;
}

QWidget* CVRDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    switch (index.column()) {
    case CVRModel::Mode:
        return combo(StorageWords::modes(), parent);
    case CVRModel::Schedule: {
        QComboBox* box = combo(m_schNameList, parent);
        // Connected after filling, so the first item chosen by itself asks
        // for nothing.
        connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this, &CVRDelegate::stateChange);
        return box;
    }
    case CVRModel::Retention:
        return new QEditBox(parent);
    case CVRModel::Stream:
        return combo(StorageWords::streams(), parent);
    case CVRModel::Path:
        return new QPathEditButton(QString(), parent);
    default:
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
}

void CVRDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // Kept for stateChange, which gets no index and could not tell the row otherwise. The last
    // editor loaded sets it.
    m_chnName = cellText(index, CVRModel::Name);
    const QString text = index.data(Qt::DisplayRole).toString();
    auto* self = const_cast<CVRDelegate*>(this);
    switch (index.column()) {
    case CVRModel::Mode:
    case CVRModel::Stream: {
        auto* box = static_cast<QComboBox*>(editor);
        // On the first load the value is set before the connect, so loading commits nothing. The
        // view may load the same editor again, and UniqueConnection then prevents a second
        // connection.
        selectText(box, text);
        connect(box, qOverload<int>(&QComboBox::currentIndexChanged), self, &CVRDelegate::emitDataChanged,
                Qt::UniqueConnection);
        break;
    }
    case CVRModel::Schedule: {
        auto* box = static_cast<QComboBox*>(editor);
        selectText(box, text);
        const QString mode = cellText(index, CVRModel::Mode);
        // The schedule can be chosen just in modes 2 and 3; in other modes the box is shown but
        // disabled.
        if (mode != StorageWords::mode(3) && mode != StorageWords::mode(2))
            box->setEnabled(false);
        connect(box, qOverload<int>(&QComboBox::currentIndexChanged), self, &CVRDelegate::emitDataChanged,
                Qt::UniqueConnection);
        break;
    }
    case CVRModel::Retention: {
        auto* box = static_cast<QEditBox*>(editor);
        const QStringList parts = text.split(QLatin1Char(' '));
        const int number = parts.value(0).toInt();
        const QString unit = parts.value(1);
        // The cell holds a number and a unit, the box gets minutes: 2 hours become 120, 3 days
        // 4320. Any other unit counts as minutes, and a text without a number gives 0.
        const int minutes = unit == StorageWords::hour() ? number * 60 : unit == StorageWords::day() ? number * 1440 : number;
        box->setText(QString::number(minutes));
        connect(box, &QEditBox::textChanged, self, &CVRDelegate::emitDataChanged, Qt::UniqueConnection);
        break;
    }
    case CVRModel::Path: {
        auto* button = static_cast<QPathEditButton*>(editor);
        button->setText(text);
        connect(button, &QPathEditButton::textChanged, self, &CVRDelegate::emitDataChanged, Qt::UniqueConnection);
        break;
    }
    default:
        break;
    }
}

void CVRDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    switch (index.column()) {
    case CVRModel::Mode:
    case CVRModel::Stream:
        // The position in the list is passed, not the text, so the order of the words in
        // StorageWords matters to the model.
        model->setData(index, static_cast<QComboBox*>(editor)->currentIndex(), Qt::DisplayRole);
        break;
    case CVRModel::Schedule: {
        auto* box = static_cast<QComboBox*>(editor);
        // The first entry of the list is not written to the cell; choosing it leaves the old
        // schedule there.
        if (box->currentIndex() != 0)
            model->setData(index, box->currentText(), Qt::DisplayRole);
        break;
    }
    case CVRModel::Retention:
        model->setData(index, static_cast<QEditBox*>(editor)->time().toInt(), Qt::DisplayRole);
        break;
    case CVRModel::Path:
        model->setData(index, static_cast<QPathEditButton*>(editor)->text(), Qt::DisplayRole);
        break;
    default:
        break;
    }
}

void CVRDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}

bool CVRDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem&,
                              const QModelIndex& index)
{
    // Acting on the release alone makes one click flip the tick once, not on press and release
    // both. Returning false leaves other events to the view.
    if (index.column() != CVRModel::Apply || event->type() != QEvent::MouseButtonRelease)
        return false;
    const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

void CVRDelegate::stateChange(int)
{
    auto* box = qobject_cast<QComboBox*>(sender());
    // The box also reports ordinary schedule choices here; those are left to emitDataChanged.
    if (box != nullptr && box->currentText() == StorageWords::edit())
        emit showSchedule(m_chnName);
}

void CVRDelegate::emitDataChanged()
{
    auto* editor = qobject_cast<QWidget*>(sender());
    // closeEditor is not emitted, so the editor stays open after its value is stored.
    if (editor != nullptr)
        emit commitData(editor);
}

void CVRDelegate::setchnName(QString iName)
{
    m_chnName = iName;
}

void CVRDelegate::initInfo() {}
