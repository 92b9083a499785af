/*
 * Deletes subtrees depth first, unlinking each node from its parent before freeing it.
 */
#include "TreeBase.h"

TreeBase::~TreeBase()
{
    deleteNode(_root);
}

void TreeBase::deleteNode(TreeNodeBase* node)
{
    if (node == nullptr)
        return;
    bool wasRoot = node == _root;
    _delete_node_recursive(node);
    if (wasRoot)
        _root = nullptr;
}

void TreeBase::_delete_node_recursive(TreeNodeBase* node)
{
    // childs() returns a copy, so each child can take itself out of the node's list during the
    // loop.
    for (TreeNodeBase* child : node->childs())
        _delete_node_recursive(child);
    if (node->parent() != nullptr)
        node->parent()->removeChild(node);
    delete node;
}
