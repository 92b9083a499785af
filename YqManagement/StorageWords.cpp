/*
 * Converts between stored values and the words shown for them; a word's position in modes() is its
 * mode value, so the order must stay.
 */
#include "StorageWords.h"

#include <QStringList>

QString StorageWords::shownName(const QString& stored)
{
    return stored == storedAlways() ? always() : stored;
}

QString StorageWords::storedName(const QString& shown)
{
    return shown == always() ? storedAlways() : shown;
}

QString StorageWords::mode(int value)
{
    const QStringList all = modes();
    return value >= 0 && value < all.size() ? all.at(value) : QString();
}

QStringList StorageWords::modes()
{
    return {tr("Always"), tr("Never"), tr("Motion detection"), tr("Timer recording")};
}

QStringList StorageWords::streams()
{
    return {tr("Main stream"), tr("Sub stream"), tr("Third stream")};
}

QString StorageWords::retention(int minutes)
{
    // Only exact multiples move up a unit: 2880 gives 2 days, 1500 gives 25 hours, 90 stays 90
    // minutes and 0 stays 0 minutes.
    if (minutes >= 1440 && minutes % 1440 == 0)
        return QStringLiteral("%1 %2").arg(minutes / 1440).arg(day());
    if (minutes >= 60 && minutes % 60 == 0)
        return QStringLiteral("%1 %2").arg(minutes / 60).arg(hour());
    return QStringLiteral("%1 %2").arg(minutes).arg(minute());
}
