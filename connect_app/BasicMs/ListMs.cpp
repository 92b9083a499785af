/*
 * Keeps a doubly linked list between two sentinel nodes, head and tail, that live inside the list
 * itself. Because of them each real node has a neighbour on both sides, and inserting or unlinking
 * needs no special case at the ends. All insertions go through insertBetween and single removals
 * through unlink, which keep count in step with the chain. Popped or removed nodes are handed
 * over, not destroyed.
 */
#include "ListMs.h"

#include "DebugMs.h"

namespace {

void linkEmpty(MsList* list)
{
    list->head.right = &list->tail;
    list->tail.left = &list->head;
    list->count = 0;
}

// Links a new node directly to the right of before. If no node can be created, it returns null
// with the chain and count unchanged.
MsNode* insertBetween(MsList* list, MsNode* before, void* data, int extra)
{
    MsNode* node = MsNodeCreate(nullptr, 0, data, extra);
    if (node == nullptr) {
        MsDebugLine("%s:%d: Warning!\n", "MsListInsert", __LINE__);
        return nullptr;
    }
    MsNode* after = before->right;
    node->left = before;
    node->right = after;
    before->right = node;
    after->left = node;
    list->count++;
    return node;
}

void unlink(MsList* list, MsNode* node)
{
    node->left->right = node->right;
    node->right->left = node->left;
    // Null links mark the node as detached; MsListRemove relies on this to ignore a node already
    // taken out.
    node->left = nullptr;
    node->right = nullptr;
    list->count--;
}

}  // namespace

extern "C" {

MsList* MsListCreate(MsFreeFunc release)
{
    MsList* list = static_cast<MsList*>(MsCalloc(1, sizeof(MsList)));
    if (list == nullptr)
        return nullptr;
    list->release = release;
    linkEmpty(list);
    return list;
}

// Passes each data pointer to the list's release function, if there is one, and leaves the list
// empty and usable.
void MsListClear(MsList* list)
{
    MsNode* node = list->head.right;
    while (node != &list->tail) {
        // Read before the node is destroyed, since its links are gone afterwards.
        MsNode* next = node->right;
        if (list->release != nullptr)
            list->release(node->data);
        MsNodeDestroy(node);
        node = next;
    }
    linkEmpty(list);
}

void MsListDestroy(MsList* list)
{
    if (list == nullptr)
        return;
    MsListClear(list);
    MsFree(list);
}

MsNode* MsListPushBack(MsList* list, void* data, int extra) { return insertBetween(list, list->tail.left, data, extra); }

MsNode* MsListPushFront(MsList* list, void* data, int extra) { return insertBetween(list, &list->head, data, extra); }

MsNode* MsListInsertAfter(MsList* list, MsNode* node, void* data, int extra)
{
    // Nothing may follow the tail sentinel, so inserting after it becomes an append.
    if (node == &list->tail)
        node = list->tail.left;
    return insertBetween(list, node, data, extra);
}

// The caller takes over the detached node and its data; the release function is not called.
MsNode* MsListPopFront(MsList* list)
{
    if (list->count <= 0)
        return nullptr;
    MsNode* node = list->head.right;
    unlink(list, node);
    return node;
}

MsNode* MsListPopBack(MsList* list)
{
    if (list->count <= 0)
        return nullptr;
    MsNode* node = list->tail.left;
    unlink(list, node);
    return node;
}

void MsListRemove(MsList* list, MsNode* node)
{
    if (node == nullptr || node == &list->head || node == &list->tail || node->left == nullptr)
        return;
    unlink(list, node);
}

// Null means an empty list or a stored null pointer; MsListEmpty tells them apart.
void* MsListFront(MsList* list) { return list->count > 0 ? list->head.right->data : nullptr; }

void* MsListBack(MsList* list) { return list->count > 0 ? list->tail.left->data : nullptr; }

// This is the head sentinel, not the first element: a walk starts with MsListNext on it and stops
// at MsListEnd.
MsNode* MsListBegin(MsList* list) { return &list->head; }

MsNode* MsListEnd(MsList* list) { return &list->tail; }

MsNode* MsListNext(MsNode* node) { return node->right; }

MsNode* MsListPrev(MsNode* node) { return node->left; }

int MsListEmpty(MsList* list) { return list->count == 0; }

int MsListSize(MsList* list) { return list->count; }

// Prints the stored count beside the number of nodes walked, so a mismatch shows a damaged chain;
// the null test ends the walk at a broken link.
void MsListPrintInfo(MsList* list)
{
    int walked = 0;
    for (MsNode* n = list->head.right; n != &list->tail && n != nullptr; n = n->right)
        walked++;
    MsDebugText("List have 0x%X/0x%X nodes!\n", static_cast<unsigned>(list->count), static_cast<unsigned>(walked));
}

}
