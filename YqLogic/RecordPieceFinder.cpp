/*
 * Picks a piece by binary search, which needs the list in ascending order without overlaps.
 * isTimeInRecord() steers it: 1 moves on to later pieces, -1 to earlier ones, anything else is a
 * hit.
 */
#include "RecordPieceFinder.h"

QdRecordElementParam* RecordPieceFinder::find(std::vector<QdRecordElementParam>& list, unsigned int t, Choice choice)
{
    if (list.empty() || t == 0)
        return nullptr;
    const int n = static_cast<int>(list.size());
    if (choice == First)
        return &list.front();
    if (choice == Last)
        return &list.back();
    if (choice == Next && list.front().isTimeInRecord(t) == -1)
        return &list.front();
    if (choice == Previous && list.back().isTimeInRecord(t) == 1)
        return &list.back();
    int lo = 0;
    int hi = n - 1;
    int found = -1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int where = list[static_cast<size_t>(mid)].isTimeInRecord(t);
        if (where == 1) {
            lo = mid + 1;
        } else if (where == -1) {
            hi = mid - 1;
        } else {
            found = mid;
            break;
        }
    }
    if (found >= 0) {
        if (choice == Containing)
            return &list[static_cast<size_t>(found)];
        // A hit at the edge of the list has no neighbour on that side and returns itself.
        if (choice == Previous)
            return &list[static_cast<size_t>(found > 0 ? found - 1 : 0)];
        return &list[static_cast<size_t>(found < n - 1 ? found + 1 : found)];
    }
    // t lies in no piece: lo is the first piece after it, hi the last one
    // before it.
    if (choice == Containing)
        return nullptr;
    // With pieces 10-20 and 30-40 and t = 25, the loop ends with lo = 1 and hi = 0: Previous gives
    // the first piece, Next the second.
    if (choice == Previous)
        return &list[static_cast<size_t>(hi >= 0 ? hi : 0)];
    return &list[static_cast<size_t>(lo < n ? lo : n - 1)];
}
