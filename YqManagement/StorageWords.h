// The words of the storage pages that are both shown and compared with
// what a combo box or a cell shows ("ALWAYS", "Edit", the unit words...):
// one translation context, so both sides always agree.
#pragma once

#include "YqManagementGlobal.h"

#include <QCoreApplication>
#include <QString>

class YQMANAGEMENT_EXPORT StorageWords {
    Q_DECLARE_TR_FUNCTIONS(StorageWords)

public:
    // The stored name of the built-in profile.
    static QString storedAlways() { return QStringLiteral("ALWAYS"); }
    static QString always() { return tr("ALWAYS"); }
    // The stored name for the name shown, and back.
    static QString shownName(const QString& stored);
    static QString storedName(const QString& shown);
    static QString edit() { return tr("Edit"); }
    static QString addNew() { return tr("Add new..."); }
    static QString day() { return tr("Day"); }
    static QString hour() { return tr("Hour"); }
    static QString minute() { return tr("Minute"); }
    static QString wardex() { return tr("Wardex"); }
    // 0 "Always", 1 "Never", 2 "Motion detection", 3 "Timer recording";
    // empty outside.
    static QString mode(int value);
    static QStringList modes();
    // 0 "Main stream", 1 "Sub stream", 2 "Third stream".
    static QStringList streams();
    // Minutes as "n unit" in the largest whole unit.
    static QString retention(int minutes);
};
