/*
 * Edits a cell in a line edit: createEditor builds it with its input limits, setEditorData fills
 * it and setModelData writes the text back. Both use Qt::EditRole, since QLoginConfigModel gives
 * only a mask for the display role of a password.
 */
#include "QLoginConfigDelegate.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

QLoginConfigDelegate::QLoginConfigDelegate(QObject* parent) : QItemDelegate(parent)
{
}

QWidget* QLoginConfigDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                            const QModelIndex& index) const
{
    auto* edit = new QLineEdit(parent);
    // The line edit owns the validator and deletes it with itself. The plus sign keeps empty text
    // from being acceptable input.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[a-zA-Z0-9]+$")), edit));
    edit->setMaxLength(kMaxLength);
    if (index.column() == 1)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

void QLoginConfigDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->setText(index.data(Qt::EditRole).toString());
}

void QLoginConfigDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        model->setData(index, edit->text(), Qt::EditRole);
}

void QLoginConfigDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}
