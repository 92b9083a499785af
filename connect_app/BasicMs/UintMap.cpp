/*
 * Adapts the general tree to 64-bit unsigned keys: lookups and changes pass the address of the
 * key, and UintKeyCompare orders the nodes by number. Keys are read and written with memcpy, which
 * needs no aligned storage in the node.
 */
#include "UintMap.h"

#include <string.h>

extern "C" {

int UintKeyCompare(void*, const void* searchKey, const void* nodeKey)
{
    uint64_t a;
    uint64_t b;
    memcpy(&a, searchKey, sizeof a);
    memcpy(&b, nodeKey, sizeof b);
    // Compared rather than subtracted, because an unsigned difference wraps: 5 - 9 would be a huge
    // positive number.
    if (a < b)
        return RBTREE_SMALLER;
    return a == b ? RBTREE_EQUAL : RBTREE_GREATER;
}

UintMap* UintMapCreate(MsFreeFunc release) { return RBTreeCreate(nullptr, release, UintKeyCompare); }

void UintMapDestroy(UintMap* map) { RBTreeDestroy(map); }

void UintMapClear(UintMap* map) { RBTreeClear(map); }

MsNode* UintMapInsert(UintMap* map, uint64_t key, void* data, int extra)
{
    return RBTreeInsert(map, &key, sizeof key, data, extra);
}

MsNode* UintMapFind(UintMap* map, uint64_t key) { return RBTreeFind(map, &key); }

int UintMapDelete(UintMap* map, uint64_t key, void** data, int* extra)
{
    return RBTreeDelete(map, &key, data, extra);
}

int UintMapSize(UintMap* map) { return map->count; }

MsNode* UintMapMin(UintMap* map) { return RBTreeMin(map); }

MsNode* UintMapMax(UintMap* map) { return RBTreeMax(map); }

void* UintMapInorder(UintMap* map, RBTreeVisit function, void* argument)
{
    return RBTreeInorder(map->root, function, argument);
}

uint64_t UintMapGetKey(const MsNode* node)
{
    uint64_t key;
    memcpy(&key, node->key, sizeof key);
    return key;
}

MsNode* UintMapInsertNode(UintMap* map, MsNode* node) { return RBTreeInsertNode(map, node); }

void UintMapTakeOutNode(UintMap* map, MsNode* node) { RBTreeTakeOutNode(map, node); }

void UintMapDestroyNode(MsNode* node) { RBTreeDestroyNode(node); }

// Only the bytes change and the node is not moved. To give it another place in the order, call
// UintMapTakeOutNode, then this, then UintMapInsertNode.
void UintMapUpdateKey(MsNode* node, uint64_t key) { memcpy(node->key, &key, sizeof key); }

}
