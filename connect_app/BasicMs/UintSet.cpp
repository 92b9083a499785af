/*
 * Keeps a set as a tree whose nodes bear a key and no data, ordered by the map's comparison.
 * Insert and find turn the tree's node pointer into 1 or 0.
 */
#include "UintSet.h"

#include "UintMap.h"

extern "C" {

UintSet* UintSetCreate(void) { return RBTreeCreate(nullptr, nullptr, UintKeyCompare); }

void UintSetDestroy(UintSet* set) { RBTreeDestroy(set); }

void UintSetClear(UintSet* set) { RBTreeClear(set); }

int UintSetInsert(UintSet* set, uint64_t key) { return RBTreeInsert(set, &key, sizeof key, nullptr, 0) != nullptr; }

int UintSetDelete(UintSet* set, uint64_t key) { return RBTreeDelete(set, &key, nullptr, nullptr); }

int UintSetFind(UintSet* set, uint64_t key) { return RBTreeFind(set, &key) != nullptr; }

int UintSetSize(UintSet* set) { return set->count; }

// An empty set gives 0, which is also a valid key, so check UintSetSize where that matters.
uint64_t UintSetMin(UintSet* set)
{
    MsNode* node = RBTreeMin(set);
    return node != nullptr ? UintMapGetKey(node) : 0;
}

uint64_t UintSetMax(UintSet* set)
{
    MsNode* node = RBTreeMax(set);
    return node != nullptr ? UintMapGetKey(node) : 0;
}

void* UintSetInorder(UintSet* set, RBTreeVisit function, void* argument)
{
    return RBTreeInorder(set->root, function, argument);
}

}
