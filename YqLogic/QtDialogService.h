// The dialog service of the program: real QMessageBoxes (built as given,
// parented and modal as QMessageBox makes them), QInputDialog, QFileDialog,
// QDialog::exec, and xdg-open for folders, which gets the folder as one
// absolute path argument with no shell between, so no character of its name
// is interpreted and a name starting with '-' is never read as an option.
// GUI thread only.
#pragma once

#include "DialogService.h"
#include "YqLogicGlobal.h"

#include <QStringList>

#include <functional>

class YQLOGIC_EXPORT QtDialogService : public DialogService
{
public:
    // Runs program with arguments and waits: its exit status, or below 0
    // when it could not be started or crashed.
    using ProgramRunner = std::function<int(const QString& program, const QStringList& arguments)>;

    // The runner starts the file manager; by default QProcess::execute.
    explicit QtDialogService(ProgramRunner runner = {});

    int ask(QWidget* parent, const DialogMessage& message) override;
    bool askText(QWidget* parent, const QString& title, const QString& label, QString* text) override;
    QString chooseFolder(QWidget* parent, const QString& caption, const QString& start) override;
    QString chooseOpenFile(QWidget* parent, const QString& caption, const QString& start,
                           const QString& filter) override;
    QString chooseSaveFile(QWidget* parent, const QString& caption, const QString& start,
                           const QString& filter) override;
    int run(QDialog& dialog) override;
    bool openFolder(const QString& folder) override;

private:
    ProgramRunner m_runner;
};
