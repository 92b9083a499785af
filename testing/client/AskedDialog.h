// One question the client put to the test dialog answerer: what kind of
// dialog it was and what it showed. For a message box the buttons are its
// button texts in order; for a chooser the text is the folder it starts in
// and filter its name filter; for a dialog run modally the title is its
// window title and dialog points to it while it is being answered.
#pragma once

#include <DialogMessage.h>

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <ostream>

struct AskedDialog {
    enum Kind { Message, Text, Folder, OpenFile, SaveFile, Dialog, OpenFolder };

    Kind kind = Message;
    // The box's icon; NoIcon for every other kind.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    QStringList buttons;
    QString filter;
    QPointer<QWidget> parent;
    QPointer<QDialog> dialog;
    DialogMessage message;

    bool isQuestion() const { return kind == Message && icon == QMessageBox::Question; }
    bool isInformation() const { return kind == Message && icon == QMessageBox::Information; }
    bool isWarning() const { return kind == Message && icon == QMessageBox::Warning; }
    bool isCritical() const { return kind == Message && icon == QMessageBox::Critical; }
};

inline const char* kindName(AskedDialog::Kind kind)
{
    switch (kind) {
    case AskedDialog::Message:
        return "message box";
    case AskedDialog::Text:
        return "text input";
    case AskedDialog::Folder:
        return "folder chooser";
    case AskedDialog::OpenFile:
        return "open-file chooser";
    case AskedDialog::SaveFile:
        return "save-file chooser";
    case AskedDialog::Dialog:
        return "dialog";
    case AskedDialog::OpenFolder:
        return "folder opening";
    }
    return "?";
}

inline std::ostream& operator<<(std::ostream& out, const AskedDialog& asked)
{
    out << kindName(asked.kind) << " \"" << asked.title.toStdString() << "\": \"" << asked.text.toStdString() << "\"";
    if (!asked.buttons.isEmpty())
        out << " [" << asked.buttons.join(QStringLiteral(" | ")).toStdString() << "]";
    return out;
}
