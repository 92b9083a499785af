/*
 * Reads names, positions, online state and flags from shared tree nodes without changing them.
 * Each function accepts a null node and answers with an empty or neutral value, so the models can
 * pass on whatever an index gave them. row and child are each other's inverse for a node that is
 * among its parent's children.
 */
#include "TreeNodeText.h"

#include <sharedata/CTreeNodeInfo.h>

#include <algorithm>

namespace {

// Taking the field as an array reference keeps its size N in the type; a plain pointer would lose
// the bound the reader needs.
template <size_t N>
QString text(const char (&field)[N])
{
    return QString::fromStdString(qd::readText(field));
}

} // namespace

QString TreeNodeText::name(CTreeNodeInfo* node)
{
    if (node == nullptr)
        return QString();
    // The node type decides which record is read, and each record may be absent, which gives an
    // empty name.
    switch (node->GetTreeNodeType()) {
    case TreeNodeType_Server:
        return node->GetServerInfo() != nullptr ? text(node->GetServerInfo()->DisplayName) : QString();
    case TreeNodeType_Device:
        return node->GetDeviceParam() != nullptr ? text(node->GetDeviceParam()->name) : QString();
    case TreeNodeType_Channel:
        return node->GetChannelParam() != nullptr ? text(node->GetChannelParam()->name) : QString();
    case TreeNodeType_Group:
        return node->GetGroupInfo() != nullptr ? text(node->GetGroupInfo()->name) : QString();
    case TreeNodeType_View:
        return node->GetViewInfo() != nullptr ? text(node->GetViewInfo()->name) : QString();
    default:
        return QString();
    }
}

int TreeNodeText::row(CTreeNodeInfo* node)
{
    if (node == nullptr || node->GetParentNode() == nullptr)
        return 0;
    // A linear search at each call: the third child gives 2. A result of 0 can also mean that
    // there is no parent or no match, so it does not prove that the node is the first child.
    const std::vector<CTreeNodeInfo*> siblings = node->GetParentNode()->GetChildrenNode();
    auto it = std::find(siblings.begin(), siblings.end(), node);
    return it != siblings.end() ? static_cast<int>(it - siblings.begin()) : 0;
}

CTreeNodeInfo* TreeNodeText::child(CTreeNodeInfo* node, int row)
{
    // With three children, rows 0 to 2 pass and row 3 or -1 gives null.
    if (node == nullptr || row < 0 || row >= node->GetChildrenCount())
        return nullptr;
    return node->GetChildrenNode()[static_cast<size_t>(row)];
}

bool TreeNodeText::isOffline(CTreeNodeInfo* channel)
{
    // A missing node or record counts as not offline.
    const __tagQdChannelParam* record = channel != nullptr ? channel->GetChannelParam() : nullptr;
    return record != nullptr && record->offline != 0;
}

Qt::ItemFlags TreeNodeText::deviceTreeFlags(CTreeNodeInfo* node)
{
    if (node == nullptr)
        return Qt::NoItemFlags;
    switch (node->GetTreeNodeType()) {
    case TreeNodeType_Server:
    case TreeNodeType_Device:
        return Qt::ItemIsEnabled;
    case TreeNodeType_Channel:
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
    default:
        return Qt::NoItemFlags;
    }
}
