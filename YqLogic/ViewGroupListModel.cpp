/*
 * Lists the views of a view group tree as flat, filtered rows and lets them be added, renamed and
 * deleted. It works either on its own copy of the tree, which it releases, or on a borrowed one.
 * Edits change that tree at once and set _changed through setDataChanged. saveToDatabase then
 * copies the tree into the client's shared one and sends its groups, while giveupSavingToDatabase
 * replaces it with a fresh copy of the shared one. _nodes is derived from the tree and the filter,
 * and is rebuilt when either changes.
 */
#include "ViewGroupListModel.h"

#include "ViewGroupModel.h"

#include <QDebug>

#include <sharedata/CClient.h>
#include <sharedata/CTreeNodeInfo.h>

#include <algorithm>

namespace {

const char kContext[] = "ViewGroupListModel";

} // namespace

ViewGroupListModel::ViewGroupListModel(QObject* parent)
    : QAbstractListModel(parent), _rows(NodeRowDisplay::viewGroupLook(), kContext)
{
}

ViewGroupListModel::~ViewGroupListModel()
{
    releaseOwnTree();
}

void ViewGroupListModel::releaseOwnTree()
{
    // Only a copy made by this model is released; a borrowed tree is just forgotten.
    if (_ownsTree)
        CTreeNodeInfo::ReleaseTreeNode(_rootNode);
    _rootNode = nullptr;
    _ownsTree = false;
}

void ViewGroupListModel::reSetViewGroupTreeNode(CTreeNodeInfo* root, bool copy)
{
    if (root == nullptr)
        return;
    beginResetModel();
    // The copy is made before the old tree is released, because root may be that old tree or lie
    // within it.
    CTreeNodeInfo* next = copy ? root->CopyTree() : root;
    // Binding the same tree again without a copy must not release it, as it is about to be used.
    if (next != _rootNode)
        releaseOwnTree();
    _rootNode = next;
    _ownsTree = copy;
    const QByteArray filter = _filter.toUtf8();
    _nodes = CTreeNodeInfo::ViewTreeToViewList(_rootNode, filter.constData(), TreeNodeType_View);
    endResetModel();
}

void ViewGroupListModel::updateNodeList()
{
    // Opens no model reset of its own: callers wrap it in one together with the change that made
    // the rebuild necessary.
    const QByteArray filter = _filter.toUtf8();
    _nodes = CTreeNodeInfo::ViewTreeToViewList(_rootNode, filter.constData(), TreeNodeType_View);
}

void ViewGroupListModel::setFilter(const QString& text)
{
    beginResetModel();
    _filter = text;
    updateNodeList();
    endResetModel();
}

int ViewGroupListModel::getViewCount()
{
    // Counts in the tree and not in _nodes, so the current search text in _filter plays no part.
    return static_cast<int>(CTreeNodeInfo::ViewTreeToViewList(_rootNode, "", TreeNodeType_View).size());
}

QModelIndex ViewGroupListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    return createIndex(row, column, _nodes[static_cast<size_t>(row)]);
}

int ViewGroupListModel::rowCount(const QModelIndex& parent) const
{
    // A list has no children under its rows.
    if (parent.isValid())
        return 0;
    return static_cast<int>(_nodes.size());
}

QVariant ViewGroupListModel::data(const QModelIndex& index, int role) const
{
    return _rows.data(NodeRowDisplay::nodeAt(index), role);
}

bool ViewGroupListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // A refused name leaves the model unmarked and signals nothing. After an accepted one the list
    // is not rebuilt here, so the view keeps its row even if its new name no longer fits the
    // filter.
    if (!ViewGroupModel::rename(static_cast<CTreeNodeInfo*>(index.internalPointer()), value))
        return false;
    emit dataChanged(index, index);
    setDataChanged();
    return true;
}

Qt::ItemFlags ViewGroupListModel::flags(const QModelIndex& index) const
{
    return _rows.flags(NodeRowDisplay::nodeAt(index));
}

int ViewGroupListModel::row(CTreeNodeInfo* node) const
{
    auto it = std::find(_nodes.begin(), _nodes.end(), node);
    return it != _nodes.end() ? static_cast<int>(it - _nodes.begin()) : 0;
}

void ViewGroupListModel::setDataChanged()
{
    // The flag is set before the signal, so a slot that saves at once finds something to save.
    _changed = true;
    emit viewDataChanged();
}

QModelIndex ViewGroupListModel::newView(__enumQdViewLayoutType layout, __enumQdViewLayoutTypeProperty property,
                                        const QModelIndex&)
{
    if (_rootNode == nullptr)
        return QModelIndex();
    // The last private view group receives new views.
    CTreeNodeInfo* privateGroup = nullptr;
    // The loop runs on without a break, so a later private group replaces an earlier one.
    for (CTreeNodeInfo* viewGroup : _rootNode->GetChildrenNode()) {
        if (viewGroup->GetNodeViewGroupType() == QD_VIEW_GROUP_PRIVATE)
            privateGroup = viewGroup;
    }
    if (privateGroup == nullptr)
        return QModelIndex();
    beginResetModel();
    CTreeNodeInfo* target = nullptr;
    // The view goes into the first group below the private view group; if there is none yet, one
    // is made, since a view needs a group to hold it.
    if (privateGroup->GetChildrenCount() > 0) {
        target = privateGroup->GetChildrenNode().front();
    } else {
        target = ViewGroupModel::makeGroup(kContext);
        privateGroup->InsertChildNode(target);
    }
    CTreeNodeInfo* view = ViewGroupModel::makeView(kContext, layout, property);
    target->InsertChildNode(view);
    // Rebuilt inside the reset, so that row() below looks the view up in the new list.
    updateNodeList();
    endResetModel();
    QModelIndex created = createIndex(row(view), 0, view);
    emit dataChanged(created, created);
    setDataChanged();
    return created;
}

void ViewGroupListModel::setNewViewName(char* nameField, __enumQdViewLayoutType layout)
{
    ViewGroupModel::writeViewName(nameField, layout, kContext);
}

void ViewGroupListModel::insertViewItem(CTreeNodeInfo* viewNode, __enumQdViewLayoutType layout)
{
    ViewGroupModel::appendViewItems(viewNode, layout);
}

void ViewGroupListModel::del(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    CTreeNodeInfo* node = static_cast<CTreeNodeInfo*>(index.internalPointer());
    // A view group is not deleted here: the list is only rebuilt, and the model is not marked as
    // changed.
    bool viewGroup = node->GetTreeNodeType() == TreeNodeType_ViewGroup;
    beginResetModel();
    // The node is marked and not freed, so it stays in the tree that saveToDatabase later copies
    // to the shared one.
    if (!viewGroup)
        CTreeNodeInfo::SetNodeStatus(node, TreeNodeStatus_Deleted);
    updateNodeList();
    endResetModel();
    if (!viewGroup)
        setDataChanged();
}

void ViewGroupListModel::giveupSavingToDatabase()
{
    // Without edits the present tree is kept, which spares the copy and the model reset.
    if (!_changed)
        return;
    CClient* client = CClient::GetInstence();
    // The filter survives, because the rebinding rebuilds the list with the stored _filter.
    if (client != nullptr)
        reSetViewGroupTreeNode(client->GetViewGroupTree(), true);
    _changed = false;
}

bool ViewGroupListModel::saveToDatabase()
{
    // Nothing to save counts as success, but dataSaved is not emitted.
    if (!_changed)
        return true;
    CClient* client = CClient::GetInstence();
    CTreeNodeInfo* shared = client != nullptr ? client->GetViewGroupTree() : nullptr;
    // Without a client, a shared tree or a bound tree the save fails and the edits stay marked as
    // unsaved.
    if (shared == nullptr || _rootNode == nullptr)
        return false;
    shared->CopyTreeToTree(_rootNode);
    bool failed = false;
    for (CTreeNodeInfo* viewGroup : shared->GetChildrenNode()) {
        int result = client->SetViewGroup(viewGroup);
        qDebug() << QStringLiteral("CClient::GetInstence()->SetViewGroup(),ret:%1").arg(result);
        // One failure does not stop the loop: with results 0, -1, 0 all three groups are sent, and
        // the save as a whole still fails.
        failed = failed || result < 0;
    }
    // _changed stays set, so a later call sends all groups again.
    if (failed)
        return false;
    // Cleared before the signal, so a slot on dataSaved that calls saveToDatabase again returns at
    // once.
    _changed = false;
    emit dataSaved();
    return true;
}

QModelIndex ViewGroupListModel::findByGUID(const QString& guid, const QModelIndex&)
{
    if (guid.isEmpty())
        return QModelIndex();
    // Searches the listed views only; a view that the filter hides is not found.
    for (size_t i = 0; i < _nodes.size(); ++i) {
        if (ViewGroupModel::viewGuid(_nodes[i]) == guid)
            return index(static_cast<int>(i), 0);
    }
    return QModelIndex();
}
