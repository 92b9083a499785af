// Ordered map from fixed-length byte strings (compared as unsigned bytes,
// first byte first) to values.
#pragma once

#include "RBTreeMs.h"

extern "C" {

typedef struct XMap {
    RBTree* tree;
    int keyLen;
} XMap;

XMap* XMapCreate(MsFreeFunc release, int keyLen);
void XMapDestroy(XMap* map);
void XMapClear(XMap* map);
MsNode* XMapInsert(XMap* map, const void* key, void* data, int extra);
int XMapDelete(XMap* map, const void* key, void** data, int* extra);
void* XMapFindData(XMap* map, const void* key);
void* XMapMinData(XMap* map);
void* XMapMaxData(XMap* map);
void* XMapBiggerData(XMap* map, const void* key);
void* XMapSmallerData(XMap* map, const void* key);
int XMapSize(XMap* map);
void* XMapInorder(XMap* map, RBTreeVisit function, void* argument);
void XMapPrint(XMap* map);

}
