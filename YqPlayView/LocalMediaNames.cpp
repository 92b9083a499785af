/*
 * Builds names from a time text of whole seconds and asks the disk whether they are taken; no file
 * is created here, so a name is free only at the moment of the check.
 */
#include "LocalMediaNames.h"

#include <QDir>
#include <QFileInfo>

QString LocalMediaNames::timeText(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyyMMddHHmmss"));
}

QString LocalMediaNames::freePath(const QString& folder, const QDateTime& time, const QString& extension)
{
    return firstFree(folder + timeText(time), extension);
}

QString LocalMediaNames::finishedRecordPath(const QString& file, const QDateTime& stop)
{
    const QFileInfo info(file);
    // completeBaseName drops only the last suffix, so a.b.mov gives a.b, "_" and the stop time.
    const QString stem =
        QDir::toNativeSeparators(info.path()) + QDir::separator() + info.completeBaseName() + '_' + timeText(stop);
    return firstFree(stem, QStringLiteral(".mov"));
}

QString LocalMediaNames::firstFree(const QString& stem, const QString& extension)
{
    const QString plain = stem + extension;
    if (!QFileInfo::exists(plain))
        return plain;
    for (int n = 1; n <= kMaxSuffix; ++n) {
        const QString numbered = stem + '_' + QString::number(n) + extension;
        if (!QFileInfo::exists(numbered))
            return numbered;
    }
    return plain;
}
