// Doubly linked list with head and tail sentinels embedded in the record.
#pragma once

#include "MemeryMs.h"
#include "NodeMs.h"

extern "C" {

typedef struct MsList {
    int count;
    MsNode head;  // head.right is the first node
    MsNode tail;  // tail.left is the last node
    MsFreeFunc release;
} MsList;

MsList* MsListCreate(MsFreeFunc release);
void MsListDestroy(MsList* list);
void MsListClear(MsList* list);
MsNode* MsListPushBack(MsList* list, void* data, int extra);
MsNode* MsListPushFront(MsList* list, void* data, int extra);
MsNode* MsListInsertAfter(MsList* list, MsNode* node, void* data, int extra);
// Unlink and return a node; its value stays the caller's (MsNodeDestroy frees the node).
MsNode* MsListPopFront(MsList* list);
MsNode* MsListPopBack(MsList* list);
void MsListRemove(MsList* list, MsNode* node);
void* MsListFront(MsList* list);
void* MsListBack(MsList* list);
MsNode* MsListBegin(MsList* list);
MsNode* MsListEnd(MsList* list);
MsNode* MsListNext(MsNode* node);
MsNode* MsListPrev(MsNode* node);
int MsListEmpty(MsList* list);
int MsListSize(MsList* list);
void MsListPrintInfo(MsList* list);

}
