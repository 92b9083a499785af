// File names of the tile's local recordings and snapshots: named after the
// local time they start (and a recording after the time it ends too), with a
// number added only when that name is already taken, so that nothing is
// overwritten.
#pragma once

#include "YqPlayViewGlobal.h"

#include <QDateTime>
#include <QString>

class YQPLAYVIEW_EXPORT LocalMediaNames
{
public:
    // Past this many numbered tries the plain name is returned.
    static constexpr int kMaxSuffix = 9999;

    static QString timeText(const QDateTime& time);
    // folder + time + extension (".jpg", ".mov"); when taken, "_1", "_2" ...
    // before the extension, the first that is free.
    static QString freePath(const QString& folder, const QDateTime& time, const QString& extension);
    // The name of a finished recording: its folder, its base name (the start
    // time), "_", the stop time and ".mov", numbered like freePath when
    // taken.
    static QString finishedRecordPath(const QString& file, const QDateTime& stop);

private:
    static QString firstFree(const QString& stem, const QString& extension);
};
