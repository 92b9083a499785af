/*
 * Keeps a red-black tree of keys ordered by the caller's comparison. Inserts and removals recolour
 * and rotate so that no red node has a red child and every path from the root to a null link
 * crosses equally many black nodes. Null links count as black and there is no sentinel node, so
 * removal carries the parent of the gap separately. The release function runs on values only when
 * the tree is cleared or destroyed.
 */
#include "RBTreeMs.h"

#include <string.h>

#include "DebugMs.h"

namespace {

bool isRed(const MsNode* n) { return n != nullptr && n->color == MS_NODE_RED; }

// Points old's parent, or the root, at replacement, which may be null. The links inside old are
// left alone, so callers can still read them afterwards.
void setParentLink(RBTree* tree, MsNode* old, MsNode* replacement)
{
    MsNode* parent = old->parent;
    if (parent == nullptr)
        tree->root = replacement;
    else if (parent->left == old)
        parent->left = replacement;
    else
        parent->right = replacement;
    if (replacement != nullptr)
        replacement->parent = parent;
}

// y's left subtree holds keys between x and y, so it can become x's right subtree without breaking
// the order. x must have a right child.
void rotateLeft(RBTree* tree, MsNode* x)
{
    MsNode* y = x->right;
    x->right = y->left;
    if (y->left != nullptr)
        y->left->parent = x;
    setParentLink(tree, x, y);
    y->left = x;
    x->parent = y;
}

void rotateRight(RBTree* tree, MsNode* x)
{
    MsNode* y = x->left;
    x->left = y->right;
    if (y->right != nullptr)
        y->right->parent = x;
    setParentLink(tree, x, y);
    y->right = x;
    x->parent = y;
}

void insertFixup(RBTree* tree, MsNode* z)
{
    while (isRed(z->parent)) {
        MsNode* p = z->parent;
        MsNode* g = p->parent;
        bool leftSide = (p == g->left);
        MsNode* uncle = leftSide ? g->right : g->left;
        // A red uncle allows recolouring alone; g turns red, so the clash can only reappear at g,
        // two levels up.
        if (isRed(uncle)) {
            p->color = MS_NODE_BLACK;
            uncle->color = MS_NODE_BLACK;
            g->color = MS_NODE_RED;
            z = g;
            continue;
        }
        // One rotation at g cannot fix an inner grandchild, so it is turned outward first. With g
        // 30, p 10 and z 20, rotating at 10 puts 20 above 10; the steps below then blacken 20,
        // redden 30 and lift 20 over both.
        if (leftSide && z == p->right) {
            z = p;
            rotateLeft(tree, z);
            p = z->parent;
        } else if (!leftSide && z == p->left) {
            z = p;
            rotateRight(tree, z);
            p = z->parent;
        }
        p->color = MS_NODE_BLACK;
        g->color = MS_NODE_RED;
        if (leftSide)
            rotateRight(tree, g);
        else
            rotateLeft(tree, g);
    }
    tree->root->color = MS_NODE_BLACK;
}

// Repairs the paths through x, which are one black node short. x may be null, so its parent has to
// be passed in. A red x only needs to be painted black.
void deleteFixup(RBTree* tree, MsNode* x, MsNode* parent)
{
    while (x != tree->root && !isRed(x)) {
        if (x == parent->left) {
            MsNode* w = parent->right;
            // Rotating a red sibling above parent gives x a black sibling, which the cases below
            // require.
            if (isRed(w)) {
                w->color = MS_NODE_BLACK;
                parent->color = MS_NODE_RED;
                rotateLeft(tree, parent);
                w = parent->right;
            }
            // With no red nephew, reddening w makes both sides equally short, and the shortage
            // moves up to parent.
            if (!isRed(w->left) && !isRed(w->right)) {
                w->color = MS_NODE_RED;
                x = parent;
                parent = x->parent;
                continue;
            }
            // The final rotation needs the far nephew red, so a red near one is rotated outward.
            if (!isRed(w->right)) {
                w->left->color = MS_NODE_BLACK;
                w->color = MS_NODE_RED;
                rotateRight(tree, w);
                w = parent->right;
            }
            // w takes parent's colour and place, so the paths above see no change, while x's side
            // gains the black node it lacked.
            w->color = parent->color;
            parent->color = MS_NODE_BLACK;
            w->right->color = MS_NODE_BLACK;
            rotateLeft(tree, parent);
        } else {
            MsNode* w = parent->left;
            if (isRed(w)) {
                w->color = MS_NODE_BLACK;
                parent->color = MS_NODE_RED;
                rotateRight(tree, parent);
                w = parent->left;
            }
            if (!isRed(w->left) && !isRed(w->right)) {
                w->color = MS_NODE_RED;
                x = parent;
                parent = x->parent;
                continue;
            }
            if (!isRed(w->left)) {
                w->right->color = MS_NODE_BLACK;
                w->color = MS_NODE_RED;
                rotateLeft(tree, w);
                w = parent->left;
            }
            w->color = parent->color;
            parent->color = MS_NODE_BLACK;
            w->left->color = MS_NODE_BLACK;
            rotateRight(tree, parent);
        }
        x = tree->root;
    }
    if (x != nullptr)
        x->color = MS_NODE_BLACK;
}

MsNode* leftmost(MsNode* n)
{
    while (n != nullptr && n->left != nullptr)
        n = n->left;
    return n;
}

MsNode* rightmost(MsNode* n)
{
    while (n != nullptr && n->right != nullptr)
        n = n->right;
    return n;
}

void clearSubtree(RBTree* tree, MsNode* n)
{
    if (n == nullptr)
        return;
    clearSubtree(tree, n->left);
    clearSubtree(tree, n->right);
    tree->count--;
    MsFree(n->key);
    if (tree->release != nullptr)
        tree->release(n->data);
    MsNodeDestroy(n);
}

void printSubtree(RBTree* tree, MsNode* n)
{
    if (n == nullptr)
        return;
    const char* colour = n->color == MS_NODE_BLACK ? "B" : "R";
    if (n->parent == nullptr) {
        MsDebugText("Root :");
        ShowValueNoN(n->key, n->keyLen);
        MsDebugText("(%s)\n", colour);
    } else {
        ShowValueNoN(n->key, n->keyLen);
        MsDebugText("(%s) is ", colour);
        ShowValueNoN(n->parent->key, n->parent->keyLen);
        MsDebugText("'s %6s child\n", n->parent->left == n ? "left" : "right");
    }
    printSubtree(tree, n->left);
    printSubtree(tree, n->right);
}

}  // namespace

extern "C" {

RBTree* RBTreeCreate(void* context, MsFreeFunc release, RBTreeCompare compare)
{
    RBTree* tree = static_cast<RBTree*>(MsCalloc(1, sizeof(RBTree)));
    if (tree == nullptr)
        return nullptr;
    tree->context = context;
    tree->release = release;
    tree->compare = compare;
    return tree;
}

// The last comparison decides the side on which the node is linked. On a duplicate nothing changes
// and the node stays with the caller. The key pointer is kept as given, so the key must stay valid
// and unchanged while linked.
MsNode* RBTreeInsertNode(RBTree* tree, MsNode* node)
{
    MsNode* parent = nullptr;
    MsNode* cur = tree->root;
    int side = RBTREE_EQUAL;
    while (cur != nullptr) {
        side = tree->compare(tree->context, node->key, cur->key);
        if (side == RBTREE_EQUAL)
            return nullptr;
        parent = cur;
        cur = (side == RBTREE_SMALLER) ? cur->left : cur->right;
    }
    node->parent = parent;
    node->left = nullptr;
    node->right = nullptr;
    node->color = MS_NODE_RED;
    if (parent == nullptr)
        tree->root = node;
    else if (side == RBTREE_SMALLER)
        parent->left = node;
    else
        parent->right = node;
    insertFixup(tree, node);
    tree->count++;
    return tree->root;
}

// Null means either a duplicate key or a failed allocation; in both cases nothing is stored and
// data remains the caller's.
MsNode* RBTreeInsert(RBTree* tree, const void* key, int keyLen, void* data, int extra)
{
    if (RBTreeFind(tree, key) != nullptr)
        return nullptr;
    // An empty key still gets one byte, because malloc(0) may return null and would pass for a
    // failure.
    void* copy = MsAlloc(keyLen > 0 ? static_cast<size_t>(keyLen) : 1);
    MsNode* node = copy != nullptr ? MsNodeCreate(copy, keyLen, data, extra) : nullptr;
    if (node == nullptr) {
        MsFree(copy);
        MsDebugHere(__func__, __LINE__);
        return nullptr;
    }
    if (keyLen > 0)
        memcpy(copy, key, static_cast<size_t>(keyLen));
    RBTreeInsertNode(tree, node);
    return node;
}

MsNode* RBTreeFind(RBTree* tree, const void* key)
{
    MsNode* cur = tree->root;
    while (cur != nullptr) {
        int side = tree->compare(tree->context, key, cur->key);
        if (side == RBTREE_EQUAL)
            return cur;
        cur = (side == RBTREE_SMALLER) ? cur->left : cur->right;
    }
    return nullptr;
}

// Unlinks z without freeing anything. When z has two children, its successor y is moved into its
// place instead of having its contents copied, so pointers to the other nodes stay valid.
void RBTreeTakeOutNode(RBTree* tree, MsNode* z)
{
    MsNode* x;
    MsNode* xParent;
    uint8_t removedColour = z->color;
    if (z->left == nullptr) {
        x = z->right;
        xParent = z->parent;
        setParentLink(tree, z, z->right);
    } else if (z->right == nullptr) {
        x = z->left;
        xParent = z->parent;
        setParentLink(tree, z, z->left);
    } else {
        MsNode* y = leftmost(z->right);
        // y will take z's colour, so the colour lost from the tree is the one y had in its old
        // place.
        removedColour = y->color;
        x = y->right;
        if (y->parent == z) {
            // y keeps its own right subtree, so the parent of x is y itself and not the departing
            // z.
            xParent = y;
        } else {
            xParent = y->parent;
            setParentLink(tree, y, y->right);
            y->right = z->right;
            y->right->parent = y;
        }
        setParentLink(tree, z, y);
        y->left = z->left;
        y->left->parent = y;
        y->color = z->color;
    }
    if (removedColour == MS_NODE_BLACK)
        deleteFixup(tree, x, xParent);
    tree->count--;
    MsNodeClearRelation(z);
}

// The release function is not called; the value passes to the caller through data. For an absent
// key both outputs stay untouched.
int RBTreeDelete(RBTree* tree, const void* key, void** data, int* extra)
{
    MsNode* node = RBTreeFind(tree, key);
    if (node == nullptr)
        return 0;
    if (data != nullptr)
        *data = node->data;
    if (extra != nullptr)
        *extra = node->extra;
    RBTreeTakeOutNode(tree, node);
    RBTreeDestroyNode(node);
    return 1;
}

// Finds the smallest key strictly above the given one, which need not be stored. With 10, 20 and
// 30 stored, asking for 20 goes right on equality and returns 30.
MsNode* RBTreeFindBigger(RBTree* tree, const void* key)
{
    MsNode* best = nullptr;
    MsNode* cur = tree->root;
    while (cur != nullptr) {
        if (tree->compare(tree->context, key, cur->key) == RBTREE_SMALLER) {
            best = cur;
            cur = cur->left;
        } else {
            cur = cur->right;
        }
    }
    return best;
}

MsNode* RBTreeFindSmaller(RBTree* tree, const void* key)
{
    MsNode* best = nullptr;
    MsNode* cur = tree->root;
    while (cur != nullptr) {
        if (tree->compare(tree->context, key, cur->key) == RBTREE_GREATER) {
            best = cur;
            cur = cur->right;
        } else {
            cur = cur->left;
        }
    }
    return best;
}

MsNode* RBTreeMin(RBTree* tree) { return leftmost(tree->root); }

MsNode* RBTreeMax(RBTree* tree) { return rightmost(tree->root); }

// The first non-null result ends the walk and is returned. node->right is read after the visit, so
// function must not free or unlink the node.
void* RBTreeInorder(MsNode* node, RBTreeVisit function, void* argument)
{
    if (node == nullptr)
        return nullptr;
    void* result = RBTreeInorder(node->left, function, argument);
    if (result != nullptr)
        return result;
    result = function(node, argument);
    if (result != nullptr)
        return result;
    return RBTreeInorder(node->right, function, argument);
}

void RBTreeClear(RBTree* tree)
{
    clearSubtree(tree, tree->root);
    tree->root = nullptr;
}

void RBTreeDestroy(RBTree* tree)
{
    if (tree == nullptr)
        return;
    RBTreeClear(tree);
    MsFree(tree);
}

void RBTreeDestroyNode(MsNode* node)
{
    if (node == nullptr)
        return;
    MsFree(node->key);
    MsNodeDestroy(node);
}

void RBTreePrint(RBTree* tree)
{
    MsDebugLine("%s:%d: %p has %d nodes!\n", __func__, __LINE__, static_cast<void*>(tree), tree->count);
    printSubtree(tree, tree->root);
}

// Finds the in-order successor through links alone. Without a right subtree it is the first
// ancestor reached from a left child; null means node was the largest.
MsNode* RBTreeBiger(RBTree*, MsNode* node)
{
    if (node->right != nullptr)
        return leftmost(node->right);
    MsNode* p = node->parent;
    while (p != nullptr && node == p->right) {
        node = p;
        p = p->parent;
    }
    return p;
}

MsNode* RBTreeSmaller(RBTree*, MsNode* node)
{
    if (node->left != nullptr)
        return rightmost(node->left);
    MsNode* p = node->parent;
    while (p != nullptr && node == p->left) {
        node = p;
        p = p->parent;
    }
    return p;
}

}
