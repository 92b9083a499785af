// A tree that owns its nodes: deleting a node deletes its subtree,
// children before their parent. Not locked; its user guards it.
#pragma once

#include "TreeNodeBase.h"

class TreeBase {
public:
    TreeBase() = default;
    virtual ~TreeBase();
    TreeBase(const TreeBase&) = delete;
    TreeBase& operator=(const TreeBase&) = delete;

    TreeNodeBase* root() const { return _root; }
    // A former root is not deleted.
    void setRoot(TreeNodeBase* node) { _root = node; }
    // The node and its subtree; the root pointer clears when it was the root.
    void deleteNode(TreeNodeBase* node);

private:
    void _delete_node_recursive(TreeNodeBase* node);

    TreeNodeBase* _root = nullptr;
};
