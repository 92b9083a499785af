/*
 * Builds a message in one of three ways, which differ in what a button carries: its own text with
 * the action role, its own text with a given role, or a standard button with the text the box
 * gives it. Each way fills the same list, and its order is what the button indexes count by.
 */
#include "DialogMessage.h"

#include <QDialogButtonBox>
#include <QPushButton>

namespace {

QString standardText(QMessageBox::StandardButton standard)
{
    // A temporary box supplies the text QMessageBox itself would show. It owns the button, so the
    // text is copied out before the box goes.
    QMessageBox box;
    QAbstractButton* button = box.addButton(standard);
    return button != nullptr ? button->text() : QString();
}

} // namespace

DialogMessage DialogMessage::withTexts(QMessageBox::Icon icon, const QString& title, const QString& text,
                                       const QStringList& buttons, int defaultButton, int escapeButton)
{
    DialogMessage message;
    message.icon = icon;
    message.title = title;
    message.text = text;
    // As QMessageBox itself does: the first button is "OK" when no text is given.
    const QString first = buttons.value(0).isEmpty() ? QDialogButtonBox::tr("OK") : buttons.value(0);
    message.buttons.append(Button{first, QMessageBox::ActionRole, QMessageBox::NoButton});
    // Empty texts after the first are dropped and later buttons move up: "Yes", "", "No" leaves
    // "No" at index 1.
    for (int i = 1; i < buttons.size(); ++i) {
        if (!buttons.at(i).isEmpty())
            message.buttons.append(Button{buttons.at(i), QMessageBox::ActionRole, QMessageBox::NoButton});
    }
    message.defaultButton = defaultButton;
    message.escapeButton = escapeButton;
    return message;
}

DialogMessage DialogMessage::withRoles(QMessageBox::Icon icon, const QString& title, const QString& text,
                                       const QList<QPair<QString, QMessageBox::ButtonRole>>& buttons)
{
    DialogMessage message;
    message.icon = icon;
    message.title = title;
    message.text = text;
    for (const auto& button : buttons)
        message.buttons.append(Button{button.first, button.second, QMessageBox::NoButton});
    return message;
}

DialogMessage DialogMessage::withStandard(QMessageBox::Icon icon, const QString& title, const QString& text,
                                          QMessageBox::StandardButtons buttons)
{
    DialogMessage message;
    message.icon = icon;
    message.title = title;
    message.text = text;
    // Tests one bit at a time from the lowest, so the order follows the flag values and not the
    // caller's expression: No | Yes still gives Yes at index 0 and No at index 1.
    for (uint mask = QMessageBox::FirstButton; mask <= QMessageBox::LastButton; mask <<= 1) {
        if ((buttons & mask) == 0u)
            continue;
        const auto standard = static_cast<QMessageBox::StandardButton>(mask);
        message.buttons.append(Button{standardText(standard), QMessageBox::InvalidRole, standard});
    }
    return message;
}

QStringList DialogMessage::buttonTexts() const
{
    QStringList texts;
    for (const Button& button : buttons)
        texts.append(button.text);
    return texts;
}

// The text must match exactly; of two buttons with equal text the first is found.
int DialogMessage::indexOf(const QString& buttonText) const
{
    for (int i = 0; i < buttons.size(); ++i) {
        if (buttons.at(i).text == buttonText)
            return i;
    }
    return -1;
}
