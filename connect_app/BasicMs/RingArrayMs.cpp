/*
 * Maps integer keys to values in a circular array, where a key's slot is its distance from the
 * smallest key, counted on from head. Keys must therefore span less than capacity; gaps inside
 * that window are allowed. Adding can widen the window at either end, and removing an end entry
 * shrinks it to the next stored key. Removed values go back to the caller, and only those still
 * stored are released by RingAryClear or RingAryDestroy.
 */
#include "RingArrayMs.h"

#include <stdint.h>

#include "DebugMs.h"

namespace {

// a - b in the ring's key order, without overflow.
int64_t keyDiff(const RingAry* ra, int a, int b)
{
    if (!ra->sequenceKeys)
        return static_cast<int64_t>(a) - static_cast<int64_t>(b);
    // Subtracting modulo 2^31 gives the forward distance, and its upper half counts as negative.
    // With a 0 and b 0x7FFFFFFF the result is 1; with the two exchanged it is 0x7FFFFFFF, which
    // becomes -1.
    uint32_t d = (static_cast<uint32_t>(a) - static_cast<uint32_t>(b)) & 0x7FFFFFFFu;
    return d >= 0x40000000u ? static_cast<int64_t>(d) - 0x80000000LL : static_cast<int64_t>(d);
}

int slotAt(const RingAry* ra, int from, int64_t steps)
{
    // The remainder keeps the sign of the dividend, so one step back from slot 0 with capacity 8
    // gives -1 and is moved to 7.
    int64_t s = (static_cast<int64_t>(from) + steps) % ra->capacity;
    if (s < 0)
        s += ra->capacity;
    return static_cast<int>(s);
}

// The slot of a key within [min, max], or -1 when outside or not stored there.
int storedSlot(const RingAry* ra, int key)
{
    if (ra->count == 0 || ra->head < 0)
        return -1;
    int64_t fromMin = keyDiff(ra, key, ra->keys[ra->head]);
    if (fromMin < 0 || keyDiff(ra, key, ra->keys[ra->tail]) > 0)
        return -1;
    int slot = slotAt(ra, ra->head, fromMin);
    // A key inside the window may not have been added or may be gone already, so the slot is
    // checked.
    return ra->keys[slot] == key ? slot : -1;
}

RingAry* create(MsFreeFunc release, int capacity, int sequenceKeys)
{
    if (capacity <= 0) {
        MsDebugHere("RingAryCreate", __LINE__);
        return nullptr;
    }
    RingAry* ra = static_cast<RingAry*>(MsCalloc(1, sizeof(RingAry)));
    if (ra == nullptr) {
        MsDebugHere("RingAryCreate", __LINE__);
        return nullptr;
    }
    ra->keys = static_cast<int*>(MsAlloc(sizeof(int) * static_cast<size_t>(capacity)));
    ra->data = static_cast<void**>(MsCalloc(static_cast<size_t>(capacity), sizeof(void*)));
    if (ra->keys == nullptr || ra->data == nullptr) {
        MsDebugHere("RingAryCreate", __LINE__);
        MsFree(ra->keys);
        MsFree(ra->data);
        MsFree(ra);
        return nullptr;
    }
    // Zero is a valid key, so zeroed memory could not mark the slots as empty.
    for (int i = 0; i < capacity; ++i)
        ra->keys[i] = -1;
    ra->capacity = capacity;
    ra->head = -1;
    ra->tail = -1;
    ra->release = release;
    ra->sequenceKeys = sequenceKeys;
    return ra;
}

// Removing an entry between the ends only leaves a gap. When an end goes and others remain, head
// or tail moves inward past gaps and stops at the latest at the other end.
void* removeSlot(RingAry* ra, int slot)
{
    int key = ra->keys[slot];
    if (slot == ra->head) {
        if (ra->tail == -1 || ra->keys[ra->tail] == key) {
            ra->head = -1;
            ra->tail = -1;
        } else {
            int next = slotAt(ra, slot, 1);
            while (ra->keys[next] == -1)
                next = slotAt(ra, next, 1);
            ra->head = next;
        }
    } else if (slot == ra->tail) {
        int prev = slotAt(ra, slot, -1);
        while (ra->keys[prev] == -1 && prev != ra->head)
            prev = slotAt(ra, prev, -1);
        if (ra->keys[prev] == -1) {
            ra->head = -1;
            ra->tail = -1;
        } else {
            ra->tail = prev;
        }
    }
    void* value = ra->data[slot];
    ra->keys[slot] = -1;
    ra->data[slot] = nullptr;
    ra->count--;
    return value;
}

}  // namespace

extern "C" {

RingAry* RingAryCreate(MsFreeFunc release, int capacity) { return create(release, capacity, 0); }

RingAry* RingAryCreateSeq(MsFreeFunc release, int capacity) { return create(release, capacity, 1); }

// Returns 0, leaving data with the caller, for a negative key, a duplicate or a key that would
// stretch the window beyond capacity slots. With capacity 4 and keys 10 and 12 in slots 0 and 2,
// key 9 lands in slot 3 as the new head; 13 is then refused, because 13 - 9 is 4.
int RingAryAdd(RingAry* ra, int key, void* data)
{
    if (key < 0)
        return 0;
    int slot;
    if (ra->count == 0) {
        slot = 0;
        ra->head = 0;
        ra->tail = 0;
    } else {
        int minKey = ra->keys[ra->head];
        int maxKey = ra->keys[ra->tail];
        int64_t fromMin = keyDiff(ra, key, minKey);
        int64_t fromMax = keyDiff(ra, key, maxKey);
        if (fromMin < 0) {
            if (keyDiff(ra, maxKey, key) >= ra->capacity)
                return 0;
            slot = slotAt(ra, ra->head, fromMin);
            ra->head = slot;
        } else if (fromMax > 0) {
            if (fromMin >= ra->capacity)
                return 0;
            slot = slotAt(ra, ra->tail, fromMax);
            ra->tail = slot;
        } else {
            slot = slotAt(ra, ra->head, fromMin);
            if (ra->keys[slot] != -1)
                return 0;
        }
    }
    ra->keys[slot] = key;
    ra->data[slot] = data;
    ra->count++;
    return 1;
}

void* RingAryGetData(RingAry* ra, int key)
{
    int slot = storedSlot(ra, key);
    return slot >= 0 ? ra->data[slot] : nullptr;
}

void* RingAryDelete(RingAry* ra, int key)
{
    int slot = storedSlot(ra, key);
    return slot >= 0 ? removeSlot(ra, slot) : nullptr;
}

// Takes the entry with the smallest key, at the head.
void* RingAryPopBack(RingAry* ra)
{
    if (ra->count == 0 || ra->head < 0)
        return nullptr;
    return removeSlot(ra, ra->head);
}

// Returns the next stored key above key, which need not be stored itself, or -1 when there is
// none. With keys 10 and 13, asking for 11 walks from its empty slot over that of 12 to 13.
int RingAryBigger(RingAry* ra, int key)
{
    if (ra->count == 0)
        return -1;
    int minKey = ra->keys[ra->head];
    if (keyDiff(ra, key, minKey) < 0)
        return minKey;
    if (keyDiff(ra, key, ra->keys[ra->tail]) >= 0)
        return -1;
    int slot = slotAt(ra, ra->head, keyDiff(ra, key, minKey));
    while (slot != ra->tail) {
        slot = slotAt(ra, slot, 1);
        if (ra->keys[slot] != -1)
            return ra->keys[slot];
    }
    return -1;
}

// Walks toward head in the same way for the next stored key below, or -1.
int RingArySmaller(RingAry* ra, int key)
{
    if (ra->count == 0)
        return -1;
    int maxKey = ra->keys[ra->tail];
    if (keyDiff(ra, key, maxKey) > 0)
        return maxKey;
    int minKey = ra->keys[ra->head];
    if (keyDiff(ra, key, minKey) <= 0)
        return -1;
    int slot = slotAt(ra, ra->head, keyDiff(ra, key, minKey));
    while (slot != ra->head) {
        slot = slotAt(ra, slot, -1);
        if (ra->keys[slot] != -1)
            return ra->keys[slot];
    }
    return -1;
}

int RingAryMin(RingAry* ra) { return ra->head >= 0 ? ra->keys[ra->head] : -1; }

void* RingAryMinData(RingAry* ra) { return ra->head >= 0 ? ra->data[ra->head] : nullptr; }

int RingAryMax(RingAry* ra) { return ra->tail >= 0 ? ra->keys[ra->tail] : -1; }

void* RingAryMaxData(RingAry* ra) { return ra->tail >= 0 ? ra->data[ra->tail] : nullptr; }

int RingArySize(RingAry* ra) { return ra->count; }

// Counts entries, not the span: with capacity 4, keys 10 and 13 do not make the ring full, yet 14
// is refused.
int RingAryIsFull(RingAry* ra) { return ra->count >= ra->capacity; }

void RingAryClear(RingAry* ra)
{
    if (ra->count > 0) {
        // Without a release function the values are only dropped from the ring, and that is
        // logged.
        if (ra->release == nullptr)
            MsDebugLine("%s:%d: pRa->funfree=%p\n", __func__, __LINE__, reinterpret_cast<void*>(ra->release));
        for (int i = 0; i < ra->capacity; ++i) {
            if (ra->keys[i] == -1)
                continue;
            if (ra->release != nullptr)
                ra->release(ra->data[i]);
            ra->keys[i] = -1;
            ra->data[i] = nullptr;
        }
    }
    ra->count = 0;
    ra->head = -1;
    ra->tail = -1;
}

void RingAryDestroy(RingAry* ra)
{
    if (ra == nullptr)
        return;
    RingAryClear(ra);
    MsFree(ra->keys);
    MsFree(ra->data);
    MsFree(ra);
}

void RingAryDebug(RingAry* ra)
{
    MsDebugText("nHead=%d, nTail=%d, nSize=%d\n", ra->head, ra->tail, ra->count);
    for (int i = 0; i < ra->capacity; ++i) {
        if (ra->keys[i] != -1)
            MsDebugText("[%d] key:%d\n", i, ra->keys[i]);
    }
}

}
