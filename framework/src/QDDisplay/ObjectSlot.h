// What a codec context's object slot holds. The slot may hold one of our
// display or record objects, or a caller's pointer (the first frame of an
// export). The kind is never read from the pointee: every object we put in
// a slot is listed here with its kind and its context, and only a listed
// object in its own context counts as ours.
#pragma once

#include <qd/QdContext.h>

class QDDisplay;
class QdRecordObject;

class ObjectSlot {
public:
    enum class Kind { Empty, Display, Record, Foreign };

    static Kind kindOf(const __tagQdCodecContext* codec);
    // The record object in the slot, or null.
    static QdRecordObject* record(const __tagQdCodecContext* codec);

    // Entries hold a display while they are inside it. holdDisplay gives the
    // display in the slot, held, or null; takeOutDisplay empties the slot of
    // its display and gives it held to the closer, or null. Each hold ends
    // with releaseDisplay, true for the last one out of a taken-out display:
    // the caller deletes it.
    static QDDisplay* holdDisplay(const __tagQdCodecContext* codec);
    static QDDisplay* takeOutDisplay(__tagQdCodecContext* codec);
    static bool releaseDisplay(QDDisplay* display);

    static void putDisplay(__tagQdCodecContext* codec, QDDisplay* display);
    static void putRecord(__tagQdCodecContext* codec, QdRecordObject* record);
    // Empties the slot; the object, if ours, is no longer listed.
    static void clear(__tagQdCodecContext* codec);
};
