/*
 * Routes each prompt through one shared set of replaceable answers. Each asking method first looks
 * for a function in answers(): if one is set it decides the result and no window opens here,
 * otherwise the Qt dialog runs modally. The setters fill that set, which is shared by the whole
 * process, so an answer stays in force until it is replaced.
 */
#include "StorageAsker.h"

#include "StorageWords.h"

#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

// An empty member means that the real dialog is used for that kind of question.
struct Answers {
    StorageAsker::BoxAnswer box;
    StorageAsker::TextAnswer text;
    StorageAsker::FolderAnswer folder;
    StorageAsker::FileAnswer file;
    StorageAsker::DialogAnswer dialog;
};

Answers& answers()
{
    static Answers s_answers;
    return s_answers;
}

// Warning and any value not listed get the warning icon.
QMessageBox::Icon boxIcon(StorageAsker::Icon icon)
{
    switch (icon) {
    case StorageAsker::Information:
        return QMessageBox::Information;
    case StorageAsker::Question:
        return QMessageBox::Question;
    default:
        return QMessageBox::Warning;
    }
}

int runBox(QWidget* parent, const StorageAsker::Box& box)
{
    QMessageBox message(boxIcon(box.icon), box.title, box.text, QMessageBox::NoButton, parent);
    QList<QAbstractButton*> buttons;
    // All buttons share one role, so only their place in this list tells them apart. For "Yes" and
    // "No", a click on "No" returns 1.
    for (const QString& text : box.buttons)
        buttons.append(message.addButton(text, QMessageBox::AcceptRole));
    // An index out of range is passed over, and Qt then picks the default button itself.
    if (box.defaultButton >= 0 && box.defaultButton < buttons.size())
        message.setDefaultButton(qobject_cast<QPushButton*>(buttons.at(box.defaultButton)));
    message.exec();
    // indexOf gives -1 when clickedButton is none of the buttons added above.
    return buttons.indexOf(message.clickedButton());
}

} // namespace

int StorageAsker::ask(QWidget* parent, Icon icon, const QString& text, const QStringList& buttons, int defaultButton)
{
    Box box;
    box.icon = icon;
    box.title = StorageWords::wardex();
    box.text = text;
    box.buttons = buttons;
    box.defaultButton = defaultButton;
    return answers().box ? answers().box(parent, box) : runBox(parent, box);
}

// text must not be null: the real input writes to it even when cancelled, and then leaves it
// empty. Callers have to go by the result to tell a cancel from empty input.
bool StorageAsker::askText(QWidget* parent, const QString& title, const QString& label, QString* text)
{
    if (answers().text)
        return answers().text(parent, title, label, text);
    bool ok = false;
    *text = QInputDialog::getText(parent, title, label, QLineEdit::Normal, QString(), &ok);
    return ok;
}

QString StorageAsker::askFolder(QWidget* parent)
{
    if (answers().folder)
        return answers().folder(parent);
    return QFileDialog::getExistingDirectory(parent, QString(), QString(), QFileDialog::ShowDirsOnly);
}

// save picks the kind of dialog: the save dialog accepts a name that does not exist yet, the open
// dialog wants an existing file.
QString StorageAsker::askFile(QWidget* parent, bool save, const QString& title, const QString& start,
                              const QString& filter)
{
    if (answers().file)
        return answers().file(parent, save, title, start, filter);
    return save ? QFileDialog::getSaveFileName(parent, title, start, filter)
                : QFileDialog::getOpenFileName(parent, title, start, filter);
}

// With an answer set, exec is not called here; the function gets the dialog and may fill or
// inspect it. The dialog is not deleted here, so it stays with the caller.
int StorageAsker::runModal(QDialog* dialog)
{
    return answers().dialog ? answers().dialog(dialog) : dialog->exec();
}

void StorageAsker::setBoxAnswer(BoxAnswer answer)
{
    answers().box = std::move(answer);
}

void StorageAsker::setTextAnswer(TextAnswer answer)
{
    answers().text = std::move(answer);
}

void StorageAsker::setFolderAnswer(FolderAnswer answer)
{
    answers().folder = std::move(answer);
}

void StorageAsker::setFileAnswer(FileAnswer answer)
{
    answers().file = std::move(answer);
}

void StorageAsker::setDialogAnswer(DialogAnswer answer)
{
    answers().dialog = std::move(answer);
}
