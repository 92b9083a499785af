// The boxes of the storage pages and of the configuration export and
// import: titled "Wardex", with the button texts they are given, shown
// through the dialog service. GUI thread only.
#pragma once

#include "YqManagementGlobal.h"

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QWidget;

class YQMANAGEMENT_EXPORT StorageBox
{
public:
    // The index of the button chosen; -1 when the box was closed otherwise.
    static int ask(QWidget* parent, QMessageBox::Icon icon, const QString& text, const QStringList& buttons,
                   int defaultButton = 0);
};
