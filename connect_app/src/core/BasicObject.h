// Base of sessions, streams and connections: remembers the keys of its
// pending requests so that its destruction withdraws them. A key is
// forgotten as soon as its request ends, so the list holds only requests
// still pending and a request that reused the key after the message ids
// wrapped belongs to its own sender, not to this object.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <set>

class BasicObject {
public:
    BasicObject() = default;
    BasicObject(const BasicObject&) = delete;
    BasicObject& operator=(const BasicObject&) = delete;
    virtual ~BasicObject();

    void InsertRecords(unsigned peer_id, unsigned msg_id);
    // Withdraws every pending request of this object.
    void DeleteRecords();
    // The request map tells the owner that a request ended.
    void DropRecord(uint64_t key) { _records.erase(key); }
    size_t RecordCount() const { return _records.size(); }
    bool HasRecord(uint64_t key) const { return _records.count(key) != 0; }
    // Withdraws one of this object's pending requests (none: nothing).
    void DeleteRecord(uint64_t key);

private:
    std::set<uint64_t> _records;
};
