// What a message box shows: its icon, title, text and buttons, which button
// is the default and which one Escape presses. The dialog service shows it
// as a QMessageBox and answers with the index of the button chosen. A plain
// value, copied freely; any thread may build one.
#pragma once

#include "YqLogicGlobal.h"

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>

class YQLOGIC_EXPORT DialogMessage
{
public:
    // A button with its own text and role, or one of the box's standard
    // buttons (then the text and role are the box's own).
    struct Button {
        QString text;
        QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
        QMessageBox::StandardButton standard = QMessageBox::NoButton;
    };

    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    QList<Button> buttons;
    // Indexes into buttons; -1 leaves the choice to the box.
    int defaultButton = -1;
    int escapeButton = -1;
    // The text shown as it is, never read as rich text.
    bool plainText = false;

    // The box of QMessageBox's static functions that take button texts:
    // every button an action button, an empty list one "OK".
    static DialogMessage withTexts(QMessageBox::Icon icon, const QString& title, const QString& text,
                                   const QStringList& buttons, int defaultButton = 0, int escapeButton = -1);
    // Buttons of the given texts and roles, in order.
    static DialogMessage withRoles(QMessageBox::Icon icon, const QString& title, const QString& text,
                                   const QList<QPair<QString, QMessageBox::ButtonRole>>& buttons);
    // The box's standard buttons, in the box's order.
    static DialogMessage withStandard(QMessageBox::Icon icon, const QString& title, const QString& text,
                                      QMessageBox::StandardButtons buttons);

    QStringList buttonTexts() const;
    // The index of the button of that text, -1 when there is none.
    int indexOf(const QString& buttonText) const;
};
