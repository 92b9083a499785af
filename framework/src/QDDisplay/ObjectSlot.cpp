#include "ObjectSlot.h"

#include <mutex>
#include <unordered_map>

namespace {

struct Entry {
    ObjectSlot::Kind kind;
    const __tagQdCodecContext* codec;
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
    table()[object] = Entry{kind, codec};
    codec->header.object = object;
}

} // namespace

ObjectSlot::Kind ObjectSlot::kindOf(const __tagQdCodecContext* codec)
{
    if (codec == nullptr || codec->header.object == nullptr)
        return Kind::Empty;
    std::lock_guard<std::mutex> lock(tableMutex());
    auto it = table().find(codec->header.object);
    if (it == table().end() || it->second.codec != codec)
        return Kind::Foreign;
    return it->second.kind;
}

QDDisplay* ObjectSlot::display(const __tagQdCodecContext* codec)
{
    if (kindOf(codec) != Kind::Display)
        return nullptr;
    return static_cast<QDDisplay*>(codec->header.object);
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
    auto it = table().find(codec->header.object);
    if (it != table().end() && it->second.codec == codec)
        table().erase(it);
    codec->header.object = nullptr;
}
