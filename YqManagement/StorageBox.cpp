/*
 * Packs a question into a DialogMessage and returns the answer of the current DialogService
 * unchanged. The buttons all get AcceptRole and no standard button, so only text and position
 * distinguish them.
 */
#include "StorageBox.h"

#include "StorageWords.h"

#include <DialogService.h>

int StorageBox::ask(QWidget* parent, QMessageBox::Icon icon, const QString& text, const QStringList& buttons,
                    int defaultButton)
{
    DialogMessage box;
    box.icon = icon;
    box.title = StorageWords::wardex();
    box.text = text;
    for (const QString& button : buttons)
        box.buttons.append(DialogMessage::Button{button, QMessageBox::AcceptRole, QMessageBox::NoButton});
    box.defaultButton = defaultButton;
    return DialogService::current().ask(parent, box);
}
