// Opens a folder in the desktop's file manager and waits for the opener to
// finish. The folder goes to the opener as one absolute path argument, with
// no shell between, so no character of its name is interpreted and a name
// starting with '-' is never read as an option.
#pragma once

#include "YqLogicGlobal.h"

#include <QString>
#include <QStringList>

#include <functional>

class YQLOGIC_EXPORT FolderOpener
{
public:
    // Runs program with arguments and waits: its exit status, or below 0
    // when it could not be started or crashed.
    using Runner = std::function<int(const QString& program, const QStringList& arguments)>;

    // False when folder is not an existing directory (nothing is run), when
    // the opener cannot start, or when it exits non-zero.
    static bool open(const QString& folder);
    // For tests; an empty runner restores the real one.
    static void setRunner(Runner runner);
};
