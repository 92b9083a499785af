/*
 * Keeps lost sequence numbers as merged ranges and hands them back smallest first. An insertion
 * places its range in the slot given by the distance from the head, links it in order and then
 * swallows the followers it touches. Taking a number shortens the head range and moves it one slot
 * on, so the distance rule still holds for the ranges behind it. The count of held numbers is
 * adjusted with each insertion and removal.
 */
#include "nak_scudt.h"

#include "DebugMs.h"
#include "MemeryMs.h"
#include "common_scudt.h"

namespace {

int endOf(const NakSndEntry& e) { return e.last == -1 ? e.first : e.last; }

void setRange(NakSndEntry& e, int first, int last, int next)
{
    e.first = first;
    e.last = (last == first) ? -1 : last;
    e.next = next;
}

// The remainder keeps the sign of the dividend, so a start before the head needs the size added
// back: with size 8, head 1 and offset -3, -2 % 8 gives -2, which becomes slot 6.
int slotOf(const NakSnd* l, int seq)
{
    long long s = (static_cast<long long>(l->head) + SeqOff(l->entries[l->head].first, seq)) % l->size;
    return static_cast<int>(s < 0 ? s + l->size : s);
}

// Merges the ranges after `at` that start at or before its end + 1.
int absorbFollowers(NakSnd* l, int at, int added)
{
    NakSndEntry& e = l->entries[at];
    int end = endOf(e);
    while (e.next != -1) {
        NakSndEntry& n = l->entries[e.next];
        if (SeqCmp(n.first, SeqInc(end)) > 0)
            break;
        int nEnd = endOf(n);
        // Numbers the follower already held come off the new count: 10..20 inserted before 15..25
        // starts at 11, loses the 6 of 15..20 and ends as 10..25 with 5 added.
        if (SeqCmp(n.first, end) <= 0)
            added -= SeqLen(n.first, SeqCmp(nEnd, end) < 0 ? nEnd : end);
        if (SeqCmp(nEnd, end) > 0)
            end = nEnd;
        int gone = e.next;
        e.next = n.next;
        if (l->lastInsert == gone)
            l->lastInsert = -1;
        n.first = -1;
        n.last = -1;
        n.next = -1;
    }
    e.last = (end == e.first) ? -1 : end;
    return added;
}

}  // namespace

extern "C" {

NakSnd* NakSndInit(int size)
{
    // NakSndGet moves a shortened range to the following slot, which has to differ from the old
    // one.
    if (size < 2)
        size = 2;
    NakSnd* l = static_cast<NakSnd*>(MsCalloc(1, sizeof(NakSnd)));
    if (l == nullptr)
        return nullptr;
    l->entries = static_cast<NakSndEntry*>(MsAlloc(sizeof(NakSndEntry) * static_cast<size_t>(size)));
    if (l->entries == nullptr) {
        MsFree(l);
        return nullptr;
    }
    for (int i = 0; i < size; ++i)
        l->entries[i] = NakSndEntry{-1, -1, -1};
    l->size = size;
    l->head = -1;
    l->lastInsert = -1;
    return l;
}

void NakSndDestroy(NakSnd* l)
{
    if (l == nullptr)
        return;
    MsFree(l->entries);
    MsFree(l);
}

int NakSndInsert(NakSnd* l, int first, int last)
{
    if (SeqCmp(first, last) > 0 || SeqLen(first, last) >= l->size)
        return 0;
    int len = SeqLen(first, last);
    if (l->head == -1) {
        setRange(l->entries[0], first, last, -1);
        l->head = 0;
        l->lastInsert = 0;
        l->count += len;
        return len;
    }
    int off = SeqOff(l->entries[l->head].first, first);
    if (off <= -l->size || off >= l->size)
        return 0;  // outside the span the table can hold
    int loc = slotOf(l, first);
    int changed;
    int added;
    // The old head can stay in its slot, because the new one is placed exactly as many slots
    // before it as its start is lower.
    if (off < 0) {
        setRange(l->entries[loc], first, last, l->head);
        l->head = loc;
        changed = loc;
        added = len;
    } else if (l->entries[loc].first == first) {
        int oldEnd = endOf(l->entries[loc]);
        if (SeqCmp(last, oldEnd) <= 0)
            return 0;
        added = SeqLen(SeqInc(oldEnd), last);
        l->entries[loc].last = last;
        changed = loc;
    } else {
        int i = l->head;
        // The latest insertion shortens the walk, but it can serve as a starting point only if it
        // begins before the new range.
        if (l->lastInsert != -1 && l->entries[l->lastInsert].first != -1 &&
            SeqCmp(l->entries[l->lastInsert].first, first) < 0)
            i = l->lastInsert;
        while (l->entries[i].next != -1 && SeqCmp(l->entries[l->entries[i].next].first, first) < 0)
            i = l->entries[i].next;
        int prevEnd = endOf(l->entries[i]);
        // A gap of at least one number gives a new entry. Touching ranges join: 13..15 after
        // 10..12 becomes 10..15 with 3 added.
        if (SeqCmp(prevEnd, SeqDec(first)) < 0) {
            setRange(l->entries[loc], first, last, l->entries[i].next);
            l->entries[i].next = loc;
            changed = loc;
            added = len;
        } else {
            if (SeqCmp(last, prevEnd) <= 0)
                return 0;
            added = SeqLen(SeqInc(prevEnd), last);
            l->entries[i].last = last;
            changed = i;
        }
    }
    added = absorbFollowers(l, changed, added);
    l->lastInsert = changed;
    l->count += added;
    return added;
}

int NakSndGet(NakSnd* l)
{
    if (l->head == -1)
        return -1;
    NakSndEntry& e = l->entries[l->head];
    int seq = e.first;
    int old = l->head;
    if (e.last == -1) {
        l->head = e.next;
    } else {
        // The shortened range moves to the entry of its new start.
        int loc = (old + 1) % l->size;
        setRange(l->entries[loc], SeqInc(seq), e.last, e.next);
        l->head = loc;
        if (l->lastInsert == old)
            l->lastInsert = loc;
    }
    if (l->lastInsert == old)
        l->lastInsert = -1;
    if (old != l->head)
        l->entries[old] = NakSndEntry{-1, -1, -1};
    l->count--;
    return seq;
}

void NakSndRemove(NakSnd* l, int seq)
{
    // Goes number by number, so a range that straddles seq keeps the part above it.
    while (l->head != -1 && SeqCmp(l->entries[l->head].first, seq) <= 0)
        NakSndGet(l);
}

int NakSndSize(const NakSnd* l) { return l->count; }

void NakSndDebugPrint(const NakSnd* l)
{
    for (int i = l->head; i != -1; i = l->entries[i].next)
        MsDebugText("No.%4d  [ %6d , %6d ] <- %d\n", i, l->entries[i].first, l->entries[i].last, l->entries[i].next);
}

}
