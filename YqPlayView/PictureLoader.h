// Reads a picture for the picture window. The reader has no allocation
// limit of its own, so the size in the file's header is checked before
// anything is decoded: a file claiming a huge picture is refused unread. For
// GIF files the logical screen counts too, as the picture is decoded onto it.
#pragma once

#include "YqPlayViewGlobal.h"

#include <QImage>
#include <QString>

class QIODevice;

class YQPLAYVIEW_EXPORT PictureLoader
{
public:
    enum Result {
        Loaded = 0,
        NotAPicture = 1, // no reader for it, no size in its header, or it does not decode
        TooLarge = 2,    // over the limits below, left undecoded
    };

    static constexpr int kMaxSide = 16384;
    static constexpr qint64 kMaxPixels = 64LL * 1024 * 1024;

    // The format is guessed from the content, not the file name.
    static Result load(const QString& path, QImage* image);
    static Result load(QIODevice* device, QImage* image);
};
