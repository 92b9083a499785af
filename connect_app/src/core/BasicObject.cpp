/*
 * Keeps an object's list of pending requests in step with the global request map, so that
 * destroying the object withdraws them.
 */
#include "BasicObject.h"

#include "GlobalResourceSingleton.h"
#include "TransReqRsp.h"

BasicObject::~BasicObject() { DeleteRecords(); }

void BasicObject::InsertRecords(unsigned peer_id, unsigned msg_id) { _records.insert(TransReqKey(peer_id, msg_id)); }

void BasicObject::DeleteRecords()
{
    // Emptying _records before the loop means a DropRecord call during a withdrawal cannot
    // invalidate the iteration.
    std::set<uint64_t> keys;
    keys.swap(_records);
    GlobalResourceSingleton* resources = GlobalResourceSingleton::Instance();
    if (resources == nullptr)
        return;
    for (uint64_t key : keys)
        resources->DeleteRequestFromMap(key);
}

void BasicObject::DeleteRecord(uint64_t key)
{
    if (_records.erase(key) == 0)
        return;
    GlobalResourceSingleton* resources = GlobalResourceSingleton::Instance();
    if (resources != nullptr)
        resources->DeleteRequestFromMap(key);
}
