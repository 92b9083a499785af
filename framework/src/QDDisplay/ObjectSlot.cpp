/*
 * Keeps one process-wide table, keyed by object address, that tells which objects in the slots are
 * ours and how many entries are inside a display. Putting an object lists it and fills the slot;
 * taking out or clearing empties the slot, while a held display stays listed until its last
 * release. Table and slot are changed together under one mutex.
 */
#include "ObjectSlot.h"

#include <mutex>
#include <unordered_map>

namespace {

struct Entry {
    ObjectSlot::Kind kind;
    // Compared on lookup through a slot, so a copy of the context at another address finds the
    // object Foreign.
    const __tagQdCodecContext* codec;
    int holds = 0;
    bool takenOut = false;   // no longer in its slot; listed while held
};

std::mutex& tableMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::unordered_map<const void*, Entry>& table()
{
    static std::unordered_map<const void*, Entry> objects;
    return objects;
}

void put(__tagQdCodecContext* codec, void* object, ObjectSlot::Kind kind)
{
    std::lock_guard<std::mutex> lock(tableMutex());
    // Replaces an entry left under the same address, since an address can be used again after a
    // delete.
    table()[object] = Entry{kind, codec, 0, false};
    codec->header.object = object;
}

// With the table locked: the entry of the display in the slot, or null.
Entry* displayEntry(const __tagQdCodecContext* codec)
{
    if (codec == nullptr || codec->header.object == nullptr)
        return nullptr;
    auto it = table().find(codec->header.object);
    if (it == table().end() || it->second.codec != codec || it->second.kind != ObjectSlot::Kind::Display ||
        it->second.takenOut)
        return nullptr;
    return &it->second;
}

} // namespace

ObjectSlot::Kind ObjectSlot::kindOf(const __tagQdCodecContext* codec)
{
    if (codec == nullptr)
        return Kind::Empty;
    std::lock_guard<std::mutex> lock(tableMutex());
    if (codec->header.object == nullptr)
        return Kind::Empty;
    auto it = table().find(codec->header.object);
    if (it == table().end() || it->second.codec != codec)
        return Kind::Foreign;
    return it->second.kind;
}

QDDisplay* ObjectSlot::holdDisplay(const __tagQdCodecContext* codec)
{
    std::lock_guard<std::mutex> lock(tableMutex());
    Entry* entry = displayEntry(codec);
    if (entry == nullptr)
        return nullptr;
    ++entry->holds;
    return static_cast<QDDisplay*>(codec->header.object);
}

QDDisplay* ObjectSlot::takeOutDisplay(__tagQdCodecContext* codec)
{
    std::lock_guard<std::mutex> lock(tableMutex());
    Entry* entry = displayEntry(codec);
    if (entry == nullptr)
        return nullptr;
    // The closer's own hold. With nobody else inside, the closer's release is the one that returns
    // true.
    ++entry->holds;
    entry->takenOut = true;
    auto* display = static_cast<QDDisplay*>(codec->header.object);
    codec->header.object = nullptr;
    return display;
}

// With a feed and the closer inside, the first release leaves 1 and returns false, the second
// reaches 0 and returns true. Without takenOut the count may fall to 0 and the display stays
// listed for the next entry.
bool ObjectSlot::releaseDisplay(QDDisplay* display)
{
    std::lock_guard<std::mutex> lock(tableMutex());
    auto it = table().find(display);
    if (it == table().end())
        return false;
    --it->second.holds;
    if (it->second.holds > 0 || !it->second.takenOut)
        return false;
    table().erase(it);
    return true;
}

QdRecordObject* ObjectSlot::record(const __tagQdCodecContext* codec)
{
    if (kindOf(codec) != Kind::Record)
        return nullptr;
    return static_cast<QdRecordObject*>(codec->header.object);
}

void ObjectSlot::putDisplay(__tagQdCodecContext* codec, QDDisplay* display)
{
    put(codec, display, Kind::Display);
}

void ObjectSlot::putRecord(__tagQdCodecContext* codec, QdRecordObject* record)
{
    put(codec, record, Kind::Record);
}

void ObjectSlot::clear(__tagQdCodecContext* codec)
{
    if (codec == nullptr)
        return;
    std::lock_guard<std::mutex> lock(tableMutex());
    // A caller's pointer is not listed and is just dropped from the slot. Nothing is deleted here.
    auto it = table().find(codec->header.object);
    if (it != table().end() && it->second.codec == codec) {
        // A held display goes with its last hold.
        if (it->second.holds > 0)
            it->second.takenOut = true;
        else
            table().erase(it);
    }
    codec->header.object = nullptr;
}
