/*
 * Keeps a node's links to its parent and children and its change status. addChild and removeChild
 * update both ends of a link but free nothing. Status changes go through setNodeDataStatus, which
 * merges the request with the earlier status and reports to the tree.
 */
#include "EMapTreeNode.h"

#include "EMapTree.h"

#include <algorithm>

EMapTreeNode::EMapTreeNode(EMapTree* tree) : QObject(nullptr), _tree(tree) {}

EMapTreeNode::~EMapTreeNode() = default;

void EMapTreeNode::addChild(EMapTreeNode* child)
{
    if (child == nullptr)
        return;
    _children.push_back(child);
    child->setParent(this);
}

void EMapTreeNode::removeChild(EMapTreeNode* child)
{
    if (child == nullptr)
        return;
    // Takes out each entry of the child, should it have been added twice.
    _children.erase(std::remove(_children.begin(), _children.end(), child), _children.end());
    child->setParent(nullptr);
}

std::vector<EMapTreeNode*> EMapTreeNode::childs(bool includeDeleted) const
{
    if (includeDeleted)
        return _children;
    std::vector<EMapTreeNode*> shown;
    for (EMapTreeNode* child : _children) {
        if (child->nodeDataStatus() != EMapStatusDeleted)
            shown.push_back(child);
    }
    return shown;
}

int EMapTreeNode::childCount(bool includeDeleted) const
{
    return static_cast<int>(childs(includeDeleted).size());
}

void EMapTreeNode::setNodeDataStatus(__enumEMapTreeNodeDataStatusType status)
{
    switch (_status) {
    case EMapStatusUnchanged:
        _status = status;
        break;
    case EMapStatusNew:
    case EMapStatusModified:
        if (status == EMapStatusDeleted)
            _status = EMapStatusDeleted;
        break;
    case EMapStatusDeleted:
        break;
    }
    _dirty = true;
    // The tree is told the merged status, not the requested one: Modified on a new node reports
    // New.
    if (_tree != nullptr)
        _tree->setDataChanged(this, _status);
}

QVariant EMapTreeNode::nodeData(EMapTreeNodeDataType)
{
    return QVariant();
}

void EMapTreeNode::setNodeData(EMapTreeNodeDataType, const QVariant&) {}
