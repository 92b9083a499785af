// The user value the SDK hands a plug-in or the display bridge with a
// callback: the kind of SDK object and its handle, never a pointer, so a
// late callback for an object that is gone finds nothing.
#pragma once

#include <cstdint>

namespace qdsdk {

enum class RelayKind : uint32_t {
    Connection = 1,
    Stream = 2,
    Download = 3,
    Transient = 4, // a picture transfer's own context: its events are dropped
    Search = 5,
    RecordSearch = 6,
    Request = 7,
    Event = 8,
    // A record search of the cloud plug-in, which keeps its result list.
    CloudRecordSearch = 9,
};

struct RelayTarget {
    RelayKind kind;
    int handle;
};

inline void* relayUser(RelayKind kind, int handle)
{
    uint64_t value = (static_cast<uint64_t>(kind) << 32) | static_cast<uint32_t>(handle);
    return reinterpret_cast<void*>(static_cast<uintptr_t>(value));
}

inline RelayTarget relayTarget(void* user)
{
    uint64_t value = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(user));
    return RelayTarget{static_cast<RelayKind>(value >> 32), static_cast<int>(static_cast<uint32_t>(value))};
}

} // namespace qdsdk
