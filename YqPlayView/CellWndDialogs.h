// How the web page and picture windows and their panels run their modal
// dialogs and file choosers. Tests replace both, so that nothing blocks on a
// dialog no one can answer.
#pragma once

#include "YqPlayViewGlobal.h"

#include <QString>

#include <functional>

class QDialog;
class QWidget;

class YQPLAYVIEW_EXPORT CellWndDialogs
{
public:
    // Returns the dialog's result code (QDialog::Accepted or Rejected).
    using Exec = std::function<int(QDialog* dialog)>;
    // Returns the chosen path, empty when cancelled.
    using FileChooser =
        std::function<QString(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)>;

    // An empty function restores the real dialog or chooser.
    static void setExec(Exec exec);
    static void setFileChooser(FileChooser chooser);

    static int exec(QDialog* dialog);
    static QString chooseFile(QWidget* parent, const QString& caption, const QString& dir, const QString& filter);
};
