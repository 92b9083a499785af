// Ordered map from 64-bit unsigned keys to values.
#pragma once

#include <stdint.h>

#include "RBTreeMs.h"

extern "C" {

// Uses the general tree itself as a map with 64-bit unsigned keys, so the tree's own calls work on
// a UintMap directly. Nodes can be taken out, given a new key and put back.
typedef RBTree UintMap;

UintMap* UintMapCreate(MsFreeFunc release);
void UintMapDestroy(UintMap* map);
void UintMapClear(UintMap* map);
// Returns null when the key is already present; the data then stays with the caller.
MsNode* UintMapInsert(UintMap* map, uint64_t key, void* data, int extra);
MsNode* UintMapFind(UintMap* map, uint64_t key);
int UintMapDelete(UintMap* map, uint64_t key, void** data, int* extra);
int UintMapSize(UintMap* map);
MsNode* UintMapMin(UintMap* map);
MsNode* UintMapMax(UintMap* map);
void* UintMapInorder(UintMap* map, RBTreeVisit function, void* argument);
uint64_t UintMapGetKey(const MsNode* node);
MsNode* UintMapInsertNode(UintMap* map, MsNode* node);
void UintMapTakeOutNode(UintMap* map, MsNode* node);
void UintMapDestroyNode(MsNode* node);
void UintMapUpdateKey(MsNode* node, uint64_t key);

// The comparison of 64-bit unsigned keys, shared with UintSet.
int UintKeyCompare(void* context, const void* searchKey, const void* nodeKey);

}
