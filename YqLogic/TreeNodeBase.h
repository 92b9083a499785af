// A node with a parent and an ordered list of children. The node neither
// owns nor deletes its children; TreeBase does.
#pragma once

#include <list>
#include <vector>

class TreeNodeBase {
public:
    TreeNodeBase() = default;
    virtual ~TreeNodeBase() = default;
    TreeNodeBase(const TreeNodeBase&) = delete;
    TreeNodeBase& operator=(const TreeNodeBase&) = delete;

    TreeNodeBase* parent() const { return _parent; }
    void setParent(TreeNodeBase* parent) { _parent = parent; }
    int childCount() const { return static_cast<int>(_children.size()); }
    std::vector<TreeNodeBase*> childs() const { return {_children.begin(), _children.end()}; }
    // Appends child and makes this node its parent; its former parent is
    // not told.
    void addChild(TreeNodeBase* child);
    // Takes out every occurrence of child and clears its parent.
    void removeChild(TreeNodeBase* child);

private:
    TreeNodeBase* _parent = nullptr;
    std::list<TreeNodeBase*> _children;
};
