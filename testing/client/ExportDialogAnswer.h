// An export dialog met by a test: what it showed when it opened, and an
// answer that closes it, while the action that opens it runs its modal loop.
#pragma once

#include <ExportVideoDialog.h>

#include <QApplication>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QTimer>

#include <functional>

struct ShownExportDialog {
    bool opened = false;
    QString title;
    QString name;
    QString path;
};

// Runs action; the dialog it opens is handed to answer, which must close it.
inline ShownExportDialog answerExportDialog(const std::function<void()>& action,
                                            const std::function<void(ExportVideoDialog*)>& answer)
{
    ShownExportDialog shown;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<ExportVideoDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || shown.opened)
            return;
        shown = ShownExportDialog{true, dialog->windowTitle(), dialog->exportName(), dialog->exportPath()};
        answer(dialog);
    });
    poll.start();
    action();
    poll.stop();
    return shown;
}

inline void cancelExportDialog(ExportVideoDialog* dialog)
{
    dialog->findChild<QPushButton*>("cancelBtn")->click();
}
