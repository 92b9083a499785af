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
    // The object of that kind in the slot, or null.
    static QDDisplay* display(const __tagQdCodecContext* codec);
    static QdRecordObject* record(const __tagQdCodecContext* codec);

    static void putDisplay(__tagQdCodecContext* codec, QDDisplay* display);
    static void putRecord(__tagQdCodecContext* codec, QdRecordObject* record);
    // Empties the slot; the object, if ours, is no longer listed.
    static void clear(__tagQdCodecContext* codec);
};
