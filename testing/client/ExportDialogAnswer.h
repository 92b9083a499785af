// An export dialog met by a test: what it showed when it opened, and an
// answer that closes it, given through the dialog answerer.
#pragma once

#include "DialogAnswerer.h"

#include <ExportVideoDialog.h>

#include <QLineEdit>
#include <QPushButton>
#include <QString>

#include <functional>

struct ShownExportDialog {
    bool opened = false;
    QString title;
    QString name;
    QString path;
};

// The answerer's handling of an export dialog: what it shows goes to
// *shown, then answer fills and closes it.
inline DialogAnswer exportDialogAnswer(ShownExportDialog* shown, std::function<void(ExportVideoDialog*)> answer)
{
    return DialogAnswer::handle([shown, answer](QDialog& dialog) {
        auto* exportDialog = qobject_cast<ExportVideoDialog*>(&dialog);
        if (exportDialog == nullptr)
            return;
        *shown = ShownExportDialog{true, exportDialog->windowTitle(), exportDialog->exportName(),
                                   exportDialog->exportPath()};
        answer(exportDialog);
    });
}

// Runs action; the export dialog it opens is handed to answer, which must
// close it. Anything else it asks fails the test.
inline ShownExportDialog answerExportDialog(const std::function<void()>& action,
                                            const std::function<void(ExportVideoDialog*)>& answer)
{
    ShownExportDialog shown;
    DialogAnswerer dialogs;
    dialogs.when(DialogAnswerer::dialogOf<ExportVideoDialog>(), exportDialogAnswer(&shown, answer));
    action();
    return shown;
}

inline void cancelExportDialog(ExportVideoDialog* dialog)
{
    dialog->findChild<QPushButton*>("cancelBtn")->click();
}

// An answer that exports into folder.
inline std::function<void(ExportVideoDialog*)> exportInto(const QString& folder)
{
    return [folder](ExportVideoDialog* dialog) {
        dialog->findChild<QLineEdit*>("pathEdit")->setText(folder);
        dialog->findChild<QPushButton*>("exportBtn")->click();
    };
}
