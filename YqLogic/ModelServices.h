// What the client's models and record holders ask of the library that
// carries them: the thumbnail loader of the process and the skin's icons
// and pictures, the one way a row of a model gets its picture. These classes are built
// into more than one library, so each library names its own source here
// instead of the classes reaching into one library's locator.
#pragma once

#include "YqLogicGlobal.h"

#include <QIcon>
#include <QPixmap>
#include <QString>

class RecordPicLoader;

class YQLOGIC_EXPORT ModelServices
{
public:
    using PicLoaderSource = RecordPicLoader* (*)();
    using IconSource = QIcon (*)(const QString& dir, const QString& file);
    using PixmapSource = QPixmap (*)(const QString& dir, const QString& file);

    static void setPicLoaderSource(PicLoaderSource source);
    // The library's loader, or null while no source is set.
    static RecordPicLoader* picLoader();

    static void setIconSource(IconSource source);
    // An empty icon while no source is set.
    static QIcon icon(const QString& dir, const QString& file);

    static void setPixmapSource(PixmapSource source);
    // The whole picture; an empty one while no source is set.
    static QPixmap pixmap(const QString& dir, const QString& file);
};
