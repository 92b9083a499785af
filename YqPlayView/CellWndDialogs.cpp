/*
 * Routes modal dialogs and file choosers through replaceable hooks, falling back to Qt's own calls
 * while a hook is empty. The hooks are shared by the whole process, so one that is set stays in
 * force until replaced.
 */
#include "CellWndDialogs.h"

#include <QDialog>
#include <QFileDialog>

namespace {

CellWndDialogs::Exec& execHook()
{
    static CellWndDialogs::Exec hook;
    return hook;
}

CellWndDialogs::FileChooser& chooserHook()
{
    static CellWndDialogs::FileChooser hook;
    return hook;
}

} // namespace

void CellWndDialogs::setExec(Exec exec)
{
    execHook() = std::move(exec);
}

void CellWndDialogs::setFileChooser(FileChooser chooser)
{
    chooserHook() = std::move(chooser);
}

int CellWndDialogs::exec(QDialog* dialog)
{
    // Tested before the hook, so a replacement never receives a null dialog.
    if (dialog == nullptr)
        return QDialog::Rejected;
    if (execHook())
        return execHook()(dialog);
    return dialog->exec();
}

QString CellWndDialogs::chooseFile(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    if (chooserHook())
        return chooserHook()(parent, caption, dir, filter);
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}
