/*
 * Keeps both directions of the link in step: the parent's child list and the child's parent
 * pointer.
 */
#include "TreeNodeBase.h"

void TreeNodeBase::addChild(TreeNodeBase* child)
{
    if (child == nullptr)
        return;
    _children.push_back(child);
    child->setParent(this);
}

void TreeNodeBase::removeChild(TreeNodeBase* child)
{
    if (child == nullptr)
        return;
    _children.remove(child);
    child->setParent(nullptr);
}
