// Red-black tree with copied keys and a caller's comparison. Not locked: one
// thread at a time.
#pragma once

#include "MemeryMs.h"
#include "NodeMs.h"

extern "C" {

enum { RBTREE_SMALLER = 1, RBTREE_EQUAL = 2, RBTREE_GREATER = 3 };

// Compares the search key with a node's key: 1 smaller, 2 equal, 3 greater.
typedef int (*RBTreeCompare)(void* context, const void* searchKey, const void* nodeKey);
typedef void* (*RBTreeVisit)(MsNode* node, void* argument);

typedef struct RBTree {
    MsNode* root;
    int count;
    void* context;
    MsFreeFunc release;
    RBTreeCompare compare;
} RBTree;

RBTree* RBTreeCreate(void* context, MsFreeFunc release, RBTreeCompare compare);
MsNode* RBTreeInsert(RBTree* tree, const void* key, int keyLen, void* data, int extra);
// Links a prepared node; the root, or null when its key is already stored.
MsNode* RBTreeInsertNode(RBTree* tree, MsNode* node);
MsNode* RBTreeFind(RBTree* tree, const void* key);
int RBTreeDelete(RBTree* tree, const void* key, void** data, int* extra);
void RBTreeTakeOutNode(RBTree* tree, MsNode* node);
MsNode* RBTreeFindBigger(RBTree* tree, const void* key);
MsNode* RBTreeFindSmaller(RBTree* tree, const void* key);
MsNode* RBTreeMin(RBTree* tree);
MsNode* RBTreeMax(RBTree* tree);
void* RBTreeInorder(MsNode* node, RBTreeVisit function, void* argument);
void RBTreeClear(RBTree* tree);
void RBTreeDestroy(RBTree* tree);
void RBTreeDestroyNode(MsNode* node);
void RBTreePrint(RBTree* tree);
MsNode* RBTreeBiger(RBTree* tree, MsNode* node);
MsNode* RBTreeSmaller(RBTree* tree, MsNode* node);

}
