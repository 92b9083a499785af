/*
 * Runs a dialog either in its own modal loop or through a replacement function held in one static
 * slot. ask and inform build their box on the stack and pass it to run, so a replacement serves
 * them too.
 */
#include "ModalRunner.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace emap_page {

namespace {

ModalRunner::Runner& runner()
{
    static ModalRunner::Runner s_runner;
    return s_runner;
}

QString text(const char* source)
{
    return QCoreApplication::translate("ModalRunner", source);
}

} // namespace

void ModalRunner::setRunner(Runner given)
{
    runner() = std::move(given);
}

int ModalRunner::run(QDialog& dialog)
{
    if (!runner())
        return dialog.exec();
    // Preset because the runner may return without ending the dialog, and a reused dialog would
    // still carry its earlier result.
    dialog.setResult(QDialog::Rejected);
    runner()(dialog);
    return dialog.result();
}

int ModalRunner::ask(QWidget* parent, const QString& question)
{
    QMessageBox box(QMessageBox::Information, QString(), question, QMessageBox::NoButton, parent);
    QPushButton* ok = box.addButton(text("Ok"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(text("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(ok);
    run(box);
    // The clicked button decides, not run's result, which has no fixed meaning for custom buttons.
    if (box.clickedButton() == ok)
        return 0;
    return box.clickedButton() == cancel ? 1 : -1;
}

void ModalRunner::inform(QWidget* parent, const QString& message)
{
    QMessageBox box(QMessageBox::Information, QString(), message, QMessageBox::Ok, parent);
    run(box);
}

} // namespace emap_page
