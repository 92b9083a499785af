// The element of the red-black tree and of the list.
#pragma once

#include <stdint.h>

extern "C" {

typedef struct MsNode {
    struct MsNode* parent;  // tree only
    struct MsNode* left;    // left child, or previous node in a list
    struct MsNode* right;   // right child, or next node in a list
    void* data;
    int extra;              // one caller word kept beside the value
    void* key;              // the node's private copy of the key
    int keyLen;
    uint8_t color;          // 0 red, 1 black
} MsNode;

enum { MS_NODE_RED = 0, MS_NODE_BLACK = 1 };

MsNode* MsNodeCreate(void* key, int keyLen, void* data, int extra);
void* MsNodeData(const MsNode* node);
void MsNodeClearRelation(MsNode* node);
// Frees the node, not its key.
void MsNodeDestroy(MsNode* node);

}
