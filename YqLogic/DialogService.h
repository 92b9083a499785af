// Every modal question of the client goes through the one service installed
// here: message boxes, text input, folder and file choosers, the client's
// own dialogs run modally, and the opening of a folder in the file manager.
// The program uses QtDialogService, which shows the real Qt dialogs; tests
// install an answerer that answers synchronously, without a modal loop.
// GUI thread only.
#pragma once

#include "DialogMessage.h"
#include "YqLogicGlobal.h"

#include <QString>

#include <vector>

class DialogServiceInstallation;
class QDialog;
class QWidget;

class YQLOGIC_EXPORT DialogService
{
public:
    virtual ~DialogService();

    // The index in message.buttons of the button chosen, -1 when none was.
    virtual int ask(QWidget* parent, const DialogMessage& message) = 0;
    // False when cancelled; the text typed goes to *text either way.
    virtual bool askText(QWidget* parent, const QString& title, const QString& label, QString* text) = 0;
    // The folder chosen, empty when cancelled.
    virtual QString chooseFolder(QWidget* parent, const QString& caption, const QString& start) = 0;
    // The file chosen, empty when cancelled.
    virtual QString chooseOpenFile(QWidget* parent, const QString& caption, const QString& start,
                                   const QString& filter) = 0;
    virtual QString chooseSaveFile(QWidget* parent, const QString& caption, const QString& start,
                                   const QString& filter) = 0;
    // Runs the dialog modally to its end: its result code.
    virtual int run(QDialog& dialog) = 0;
    // Shows the folder in the desktop's file manager; false when folder is
    // not an existing directory or the file manager could not open it.
    virtual bool openFolder(const QString& folder) = 0;

    // The service installed, the Qt one when none is.
    static DialogService& current();
    // Installs service until the installation returned ends; the service
    // must outlive it. An installation that ends while a later one lives
    // takes only its own service away.
    [[nodiscard]] static DialogServiceInstallation install(DialogService& service);

private:
    friend class DialogServiceInstallation;
    // The services installed, the latest last.
    static std::vector<DialogService*>& installed();
};
