/*
 * Creates the two buttons, hands them back through the out pointers and stacks editor and button
 * row in the dialog. "Add" is left unconnected, so each dialog connects its own slot after the
 * call.
 */
#include "AddMapDlgLayout.h"

#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace emap_page {

// add and cancel are written through unchecked, so both must point to real variables. The dialog
// is the buttons' parent and deletes them.
void AddMapDlgLayout::build(QDialog* dialog, QWidget* editor, QPushButton** add, QPushButton** cancel)
{
    *add = new QPushButton(QCoreApplication::translate("AddMapDlg", "Add"), dialog);
    *cancel = new QPushButton(QCoreApplication::translate("AddMapDlg", "Cancel"), dialog);
    (*add)->setObjectName(QStringLiteral("addMapAddBtn"));
    (*cancel)->setObjectName(QStringLiteral("addMapCancelBtn"));
    (*add)->setFixedSize(50, 22);
    (*cancel)->setFixedSize(50, 22);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(*add);
    buttons->addWidget(*cancel);
    // Constructed on the dialog, this becomes its top-level layout, so the dialog must not have
    // one yet.
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(editor);
    layout->addStretch();
    layout->addLayout(buttons);
    QObject::connect(*cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

} // namespace emap_page
