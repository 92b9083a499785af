/*
 * Orders values by byte keys whose length is fixed when the map is made. The map passes itself to
 * the tree as context, which is how compareBytes learns the length, so the map must stay in place
 * as long as its tree. The data lookups give the value rather than the node.
 */
#include "XMap.h"

#include <string.h>

namespace {

int compareBytes(void* context, const void* searchKey, const void* nodeKey)
{
    const XMap* map = static_cast<const XMap*>(context);
    // memcmp compares unsigned bytes, so 80 00 comes after 7F FF.
    int c = memcmp(searchKey, nodeKey, static_cast<size_t>(map->keyLen));
    if (c < 0)
        return RBTREE_SMALLER;
    return c == 0 ? RBTREE_EQUAL : RBTREE_GREATER;
}

}  // namespace

extern "C" {

XMap* XMapCreate(MsFreeFunc release, int keyLen)
{
    if (keyLen <= 0)
        return nullptr;
    XMap* map = static_cast<XMap*>(MsCalloc(1, sizeof(XMap)));
    if (map == nullptr)
        return nullptr;
    map->keyLen = keyLen;
    map->tree = RBTreeCreate(map, release, compareBytes);
    if (map->tree == nullptr) {
        MsFree(map);
        return nullptr;
    }
    return map;
}

void XMapDestroy(XMap* map)
{
    if (map == nullptr)
        return;
    // The tree goes first, as its pointer and its comparison context live in the map.
    RBTreeDestroy(map->tree);
    MsFree(map);
}

void XMapClear(XMap* map) { RBTreeClear(map->tree); }

MsNode* XMapInsert(XMap* map, const void* key, void* data, int extra)
{
    return RBTreeInsert(map->tree, key, map->keyLen, data, extra);
}

int XMapDelete(XMap* map, const void* key, void** data, int* extra)
{
    return RBTreeDelete(map->tree, key, data, extra);
}

// Null can mean a missing key or a key stored with null data.
void* XMapFindData(XMap* map, const void* key) { return MsNodeData(RBTreeFind(map->tree, key)); }

void* XMapMinData(XMap* map) { return MsNodeData(RBTreeMin(map->tree)); }

void* XMapMaxData(XMap* map) { return MsNodeData(RBTreeMax(map->tree)); }

void* XMapBiggerData(XMap* map, const void* key) { return MsNodeData(RBTreeFindBigger(map->tree, key)); }

void* XMapSmallerData(XMap* map, const void* key) { return MsNodeData(RBTreeFindSmaller(map->tree, key)); }

int XMapSize(XMap* map) { return map->tree->count; }

void* XMapInorder(XMap* map, RBTreeVisit function, void* argument)
{
    return RBTreeInorder(map->tree->root, function, argument);
}

void XMapPrint(XMap* map) { RBTreePrint(map->tree); }

}
