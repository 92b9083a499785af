// Reads a picture for the picture window and the picture maps. The reader
// has no allocation limit of its own, so the size in the file's header is
// checked before anything is decoded: a file claiming a huge picture is
// refused unread. For GIF files the logical screen counts too, as the
// picture is decoded onto it. The limits bound the time a decode may take
// as well; callers that must not wait at all decode on a worker thread.
#pragma once

#include "YqLogicGlobal.h"

#include <QImage>
#include <QString>

class QIODevice;

class YQLOGIC_EXPORT PictureLoader
{
public:
    enum Result {
        Loaded = 0,
        NotAPicture = 1, // no regular file, no reader for it, no size in its header, or it does not decode
        TooLarge = 2,    // over the limits below, left undecoded
    };

    // A decode's outcome as one value, for results handed between threads.
    struct Picture {
        Result result = NotAPicture;
        QImage image;
    };

    static constexpr int kMaxSide = 16384;
    // 4096 x 4096, 64 MiB as 32-bit pixels. The readers take about as long
    // for the pixels of a 24-byte GIF's screen as for a real picture's, so
    // the count bounds the time of a decode too.
    static constexpr qint64 kMaxPixels = 16LL * 1024 * 1024;

    // The format is guessed from the content, not the file name. Only a
    // regular file is opened: a pipe or a device would block or never end.
    static Result load(const QString& path, QImage* image);
    static Result load(QIODevice* device, QImage* image);
    // Thread-safe: the picture of a file, for a worker thread.
    static Picture read(const QString& path);
};
