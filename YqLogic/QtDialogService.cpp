/*
 * Shows dialogs with Qt's own modal classes and opens folders through an external program. The
 * calls return when the dialog is closed or the program has ended, so the caller is blocked
 * meanwhile. ask() reports its answer as an index into the message's button list, and openFolder()
 * starts its process through m_runner.
 */
#include "QtDialogService.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QProcess>
#include <QPushButton>

namespace {

int runAndWait(const QString& program, const QStringList& arguments)
{
    return QProcess::execute(program, arguments);
}

QAbstractButton* addButton(QMessageBox& box, const DialogMessage::Button& button)
{
    // A standard button brings its own text and role; the given ones count only for a custom
    // button.
    if (button.standard != QMessageBox::NoButton)
        return box.addButton(button.standard);
    return box.addButton(button.text, button.role);
}

} // namespace

// An empty runner is replaced here, because calling an empty std::function throws.
QtDialogService::QtDialogService(ProgramRunner runner)
    : m_runner(runner ? std::move(runner) : ProgramRunner(runAndWait))
{
}

int QtDialogService::ask(QWidget* parent, const DialogMessage& message)
{
    QMessageBox box(message.icon, message.title, message.text, QMessageBox::NoButton, parent);
    if (message.plainText)
        box.setTextFormat(Qt::PlainText);
    // Kept in the order of message.buttons, whatever the layout in the box; defaultButton,
    // escapeButton and the result are indexes into this order.
    QList<QAbstractButton*> buttons;
    for (const DialogMessage::Button& button : message.buttons)
        buttons.append(addButton(box, button));
    if (message.defaultButton >= 0)
        box.setDefaultButton(qobject_cast<QPushButton*>(buttons.value(message.defaultButton)));
    if (message.escapeButton >= 0)
        box.setEscapeButton(buttons.value(message.escapeButton));
    box.exec();
    // Gives -1 when the clicked button is not in the list, as with the OK button that QMessageBox
    // adds when it was given none.
    return buttons.indexOf(box.clickedButton());
}

bool QtDialogService::askText(QWidget* parent, const QString& title, const QString& label, QString* text)
{
    bool ok = false;
    *text = QInputDialog::getText(parent, title, label, QLineEdit::Normal, QString(), &ok);
    // The text has been overwritten by now, even after a cancel, so it counts only when this is
    // true.
    return ok;
}

QString QtDialogService::chooseFolder(QWidget* parent, const QString& caption, const QString& start)
{
    return QFileDialog::getExistingDirectory(parent, caption, start, QFileDialog::ShowDirsOnly);
}

QString QtDialogService::chooseOpenFile(QWidget* parent, const QString& caption, const QString& start,
                                        const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, start, filter);
}

QString QtDialogService::chooseSaveFile(QWidget* parent, const QString& caption, const QString& start,
                                        const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, caption, start, filter);
}

int QtDialogService::run(QDialog& dialog)
{
    return dialog.exec();
}

bool QtDialogService::openFolder(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QFileInfo info(folder);
    if (!info.isDir())
        return false;
    const int status = m_runner(QStringLiteral("xdg-open"), QStringList{info.absoluteFilePath()});
    if (status != 0) {
        qWarning("QtDialogService: xdg-open gave %d for %s", status, qUtf8Printable(info.absoluteFilePath()));
        return false;
    }
    return true;
}
