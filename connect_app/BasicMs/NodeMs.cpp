/*
 * Allocates, resets and frees the element shared by tree and list; the key pointer is stored as
 * given, not copied.
 */
#include "NodeMs.h"

#include "MemeryMs.h"

extern "C" {

MsNode* MsNodeCreate(void* key, int keyLen, void* data, int extra)
{
    MsNode* node = static_cast<MsNode*>(MsCalloc(1, sizeof(MsNode)));
    if (node == nullptr)
        return nullptr;
    node->key = key;
    node->keyLen = keyLen;
    node->data = data;
    node->extra = extra;
    node->color = MS_NODE_RED;
    return node;
}

void* MsNodeData(const MsNode* node) { return node != nullptr ? node->data : nullptr; }

// Key, value and extra survive, so an unlinked node can be inserted again.
void MsNodeClearRelation(MsNode* node)
{
    node->parent = nullptr;
    node->left = nullptr;
    node->right = nullptr;
    node->color = MS_NODE_RED;
}

void MsNodeDestroy(MsNode* node) { MsFree(node); }

}
