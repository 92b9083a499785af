// Every box, input and dialog of the storage pages and of the configuration
// export and import is run through here, so that tests answer them without
// a modal loop. Boxes are titled "Wardex" and carry the button texts they
// are given.
#pragma once

#include "YqManagementGlobal.h"

#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QWidget;

class YQMANAGEMENT_EXPORT StorageAsker {
public:
    enum Icon { Warning, Information, Question };
    struct Box {
        Icon icon = Warning;
        QString title;
        QString text;
        QStringList buttons;
        int defaultButton = 0;
    };
    // The index of the button chosen; -1 when the box was closed otherwise.
    using BoxAnswer = std::function<int(QWidget* parent, const Box& box)>;
    // False when cancelled; the text typed otherwise.
    using TextAnswer = std::function<bool(QWidget* parent, const QString& title, const QString& label, QString* text)>;
    // The folder chosen, empty when cancelled.
    using FolderAnswer = std::function<QString(QWidget* parent)>;
    // The file chosen in an open or save dialog, empty when cancelled.
    using FileAnswer = std::function<QString(QWidget* parent, bool save, const QString& title, const QString& start,
                                             const QString& filter)>;
    // Runs a modal dialog to its end and gives its result.
    using DialogAnswer = std::function<int(QDialog* dialog)>;

    static int ask(QWidget* parent, Icon icon, const QString& text, const QStringList& buttons, int defaultButton = 0);
    static bool askText(QWidget* parent, const QString& title, const QString& label, QString* text);
    static QString askFolder(QWidget* parent);
    static QString askFile(QWidget* parent, bool save, const QString& title, const QString& start,
                           const QString& filter);
    static int runModal(QDialog* dialog);

    // An empty function restores the real box, input or dialog.
    static void setBoxAnswer(BoxAnswer answer);
    static void setTextAnswer(TextAnswer answer);
    static void setFolderAnswer(FolderAnswer answer);
    static void setFileAnswer(FileAnswer answer);
    static void setDialogAnswer(DialogAnswer answer);
};
