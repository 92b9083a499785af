/*
 * Edits a tree of view groups, groups and views in place, and writes it out one view group at a
 * time. New nodes are built detached by the static make functions and enter the tree through
 * appendRow(), which announces the row. Copy and paste hold one detached subtree in _clipboard,
 * which the model owns until a paste hands it to the tree. Edits set _changed, and
 * saveToDatabase() does nothing until it is set. Names, icons and flags of rows come from _rows.
 */
#include "ViewGroupModel.h"

#include "LayoutTable.h"
#include "TreeNodeText.h"

#include <QCoreApplication>
#include <QDebug>

#include <sharedata/CClient.h>
#include <sharedata/CSystemInfo.h>
#include <sharedata/CTreeNodeInfo.h>

namespace {

std::string newGuid()
{
    char guid[48] = {};
    CSystemInfo::GetGuid(guid, sizeof(guid));
    return qd::readText(guid);
}

// A pasted copy must not share keys with its original: the configuration
// keys groups, views, cells, cell contents and carousel entries by GUID.
void renewGuids(CTreeNodeInfo* node)
{
    // The type of a node is not asked: whichever records it carries get new keys. Children follow
    // by recursion, so a copied group renews its views and their items too.
    if (QD_GROUP_RECORD* group = node->GetGroupInfo())
        qd::writeText(group->guid, newGuid());
    if (QD_VIEW_RECORD* view = node->GetViewInfo())
        qd::writeText(view->guid, newGuid());
    if (QD_VIEW_ITEM_RECORD* item = node->GetViewItem()) {
        qd::writeText(item->guid, newGuid());
        // The item's reference to itself has to follow its new GUID, the same pairing
        // appendViewItems() sets up. The content GUID is renewed only where one was set, so an
        // item without one stays without.
        std::memcpy(item->contentItemGuid, item->guid, sizeof(item->contentItemGuid));
        if (item->contentGuid[0] != '\0')
            qd::writeText(item->contentGuid, newGuid());
        for (int i = 0; item->carouselItems != nullptr && i < item->carouselCount; ++i) {
            qd::writeText(item->carouselItems[i].Guid, newGuid());
            // Each carousel entry points back at the content of its item. This must run after
            // contentGuid was renewed above, or the entries would still name the original's
            // content.
            std::memcpy(item->carouselItems[i].ItemInfoGuid, item->contentGuid, sizeof(item->contentGuid));
        }
    }
    for (CTreeNodeInfo* child : node->GetChildrenNode())
        renewGuids(child);
}

// Tells the nodes whose children appear as rows. newGroup() uses it to accept a parent, and
// paste() uses it to choose between an announced and a silent insertion.
bool showsChildren(CTreeNodeInfo* node)
{
    return node != nullptr && (node->GetTreeNodeType() == TreeNodeType_ViewGroup ||
                               node->GetTreeNodeType() == TreeNodeType_Group);
}

} // namespace

ViewGroupModel::ViewGroupModel(QObject* parent)
    : TreeNodeModel(TreeNodeType_View, parent), _rows(NodeRowDisplay::viewGroupLook(), "ViewGroupModel")
{
}

ViewGroupModel::~ViewGroupModel()
{
    // A copy that was never pasted still belongs to the model. After a successful paste the
    // pointer is null, so a subtree in the tree is not freed here.
    CTreeNodeInfo::ReleaseTreeNode(_clipboard);
}

void ViewGroupModel::reSetViewGroupTreeNode(CTreeNodeInfo* root)
{
    resetRoot(root);
}

QString ViewGroupModel::getDisplayName(CTreeNodeInfo* node) const
{
    return _rows.name(node);
}

QIcon ViewGroupModel::getIcon(CTreeNodeInfo* node) const
{
    return _rows.icon(node);
}

QVariant ViewGroupModel::data(const QModelIndex& index, int role) const
{
    return _rows.data(NodeRowDisplay::nodeAt(index), role);
}

// Finds the field to write by the record the node carries, group first and then view. A null node,
// or one with neither record, gives false and nothing is written. Names are stored as UTF-8, so a
// letter outside ASCII takes more than one byte of the field.
bool ViewGroupModel::rename(CTreeNodeInfo* node, const QVariant& value)
{
    const std::string name = value.toString().toUtf8().toStdString();
    if (QD_GROUP_RECORD* group = node != nullptr ? node->GetGroupInfo() : nullptr) {
        qd::writeText(group->name, name);
        return true;
    }
    if (QD_VIEW_RECORD* view = node != nullptr ? node->GetViewInfo() : nullptr) {
        qd::writeText(view->name, name);
        return true;
    }
    return false;
}

bool ViewGroupModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // A refused rename leaves the model unchanged: no signal is sent and no save becomes due.
    if (!rename(static_cast<CTreeNodeInfo*>(index.internalPointer()), value))
        return false;
    emit dataChanged(index, index);
    _changed = true;
    return true;
}

Qt::ItemFlags ViewGroupModel::flags(const QModelIndex& index) const
{
    return _rows.flags(NodeRowDisplay::nodeAt(index));
}

// The new group is in no tree yet and belongs to the caller, who must insert it or release it.
CTreeNodeInfo* ViewGroupModel::makeGroup(const char* context)
{
    QD_GROUP_RECORD group;
    qd::zeroFill(group);
    CSystemInfo::GetGuid(group.guid, sizeof(group.guid));
    qd::writeText(group.name, QCoreApplication::translate(context, "New group").toUtf8().toStdString());
    return CTreeNodeInfo::CreateNode(TreeNodeType_Group, &group, 1);
}

void ViewGroupModel::writeViewName(char* nameField, __enumQdViewLayoutType layout, const char* context)
{
    if (nameField == nullptr)
        return;
    const QString name = QCoreApplication::translate(context, "New view") + getLayoutName(layout);
    // A char pointer no longer knows the size of its array, so the size of the view record's name
    // is passed along. The caller's buffer must be at least that large.
    qd::writeText(nameField, sizeof(QD_VIEW_RECORD::name), name.toUtf8().toStdString());
}

void ViewGroupModel::appendViewItems(CTreeNodeInfo* viewNode, __enumQdViewLayoutType layout)
{
    if (viewNode == nullptr)
        return;
    // The layout table decides the number of items. A layout with 4 cells adds items numbered 0 to
    // 3, in that order. Numbering starts at 0 on every call, whatever children the node already
    // has.
    const int cells = getLayoutItemCountInfo(layout).itemCount;
    for (int i = 0; i < cells; ++i) {
        QD_VIEW_ITEM_RECORD item;
        qd::zeroFill(item);
        CSystemInfo::GetGuid(item.guid, sizeof(item.guid));
        // The configuration keys each cell's content by its own GUID, so an
        // empty cell needs one as well.
        CSystemInfo::GetGuid(item.contentGuid, sizeof(item.contentGuid));
        std::memcpy(item.contentItemGuid, item.guid, sizeof(item.contentItemGuid));
        item.itemNumber = i;
        viewNode->AddChildNode(CTreeNodeInfo::CreateNode(TreeNodeType_ViewItem, &item, 1));
    }
}

// Builds the view together with its items, so the whole subtree is finished before newView()
// announces it as a single row. The caller owns the result until it is inserted.
CTreeNodeInfo* ViewGroupModel::makeView(const char* context, __enumQdViewLayoutType layout,
                                        __enumQdViewLayoutTypeProperty property)
{
    QD_VIEW_RECORD view;
    qd::zeroFill(view);
    CSystemInfo::GetGuid(view.guid, sizeof(view.guid));
    writeViewName(view.name, layout, context);
    view.layoutType = layout;
    view.aspect = property;
    CTreeNodeInfo* node = CTreeNodeInfo::CreateNode(TreeNodeType_View, &view, 1);
    appendViewItems(node, layout);
    return node;
}

void ViewGroupModel::setNewViewName(char* nameField, __enumQdViewLayoutType layout)
{
    writeViewName(nameField, layout, "ViewGroupModel");
}

void ViewGroupModel::insertViewItem(CTreeNodeInfo* viewNode, __enumQdViewLayoutType layout)
{
    appendViewItems(viewNode, layout);
}

QModelIndex ViewGroupModel::appendRow(const QModelIndex& parent, CTreeNodeInfo* node)
{
    CTreeNodeInfo* target = nodeOf(parent);
    // The new row goes behind the existing children, and its number must be read before the
    // insertion: with 3 children the new row is 3. Qt wants the range announced before the tree
    // changes.
    const int position = target->GetChildrenCount();
    beginInsertRows(parent, position, position);
    bool inserted = target->InsertChildNode(node);
    endInsertRows();
    // An invalid index tells the caller that the node was not taken and is still its own:
    // newGroup() and newView() release it, paste() keeps it for another try.
    if (!inserted)
        return QModelIndex();
    QModelIndex created = indexOf(node);
    emit dataChanged(created, created);
    _changed = true;
    return created;
}

QModelIndex ViewGroupModel::newGroup(const QModelIndex& parent)
{
    if (!parent.isValid() || !showsChildren(nodeOf(parent)))
        return QModelIndex();
    CTreeNodeInfo* group = makeGroup("ViewGroupModel");
    QModelIndex created = appendRow(parent, group);
    if (!created.isValid())
        CTreeNodeInfo::ReleaseTreeNode(group);
    return created;
}

QModelIndex ViewGroupModel::newView(const QModelIndex& parent, __enumQdViewLayoutType layout,
                                    __enumQdViewLayoutTypeProperty property)
{
    // Stricter than newGroup(): a view may only stand in a group, not directly under a view group.
    if (!parent.isValid() || nodeOf(parent)->GetTreeNodeType() != TreeNodeType_Group)
        return QModelIndex();
    CTreeNodeInfo* view = makeView("ViewGroupModel", layout, property);
    QModelIndex created = appendRow(parent, view);
    if (!created.isValid())
        CTreeNodeInfo::ReleaseTreeNode(view);
    return created;
}

void ViewGroupModel::del(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    CTreeNodeInfo* node = static_cast<CTreeNodeInfo*>(index.internalPointer());
    // The model is reset instead of removing one row, so indexes held by views or callers are
    // invalid afterwards. The node pointer is therefore taken from the index beforehand.
    beginResetModel();
    if (node->GetTreeNodeType() != TreeNodeType_ViewGroup) {
        // The node is detached first, so that its parent does not keep a pointer to freed memory.
        // Releasing it comes second.
        if (node->GetParentNode() != nullptr)
            node->GetParentNode()->RemoveChildNode(node);
        CTreeNodeInfo::ReleaseTreeNode(node);
        _changed = true;
    }
    endResetModel();
}

CTreeNodeInfo* ViewGroupModel::copy(const QModelIndex& index)
{
    // The previous copy is dropped before the index is checked, so a call with an invalid index or
    // a view group leaves nothing to paste.
    CTreeNodeInfo::ReleaseTreeNode(_clipboard);
    _clipboard = nullptr;
    CTreeNodeInfo* node = index.isValid() ? static_cast<CTreeNodeInfo*>(index.internalPointer()) : nullptr;
    if (node == nullptr || node->GetTreeNodeType() == TreeNodeType_ViewGroup)
        return nullptr;
    _clipboard = CTreeNodeInfo::CopyTreeNode(node);
    // The model remains the owner of the returned copy; the caller must not release it. It ends
    // with the next copy() or the model, or passes to the tree on paste().
    return _clipboard;
}

QModelIndex ViewGroupModel::paste(const QModelIndex& parent)
{
    if (_clipboard == nullptr || !parent.isValid())
        return QModelIndex();
    CTreeNodeInfo* target = nodeOf(parent);
    CTreeNodeInfo* pasted = _clipboard;
    // The held copy itself gets the new keys, not a second duplicate. If the insertion fails it
    // stays held and is given new keys again on the next try.
    renewGuids(pasted);
    if (!showsChildren(target)) {
        // A view shows no rows: the copy joins the tree unannounced.
        if (!target->InsertChildNode(pasted))
            return QModelIndex();
        _clipboard = nullptr;
        _changed = true;
        return QModelIndex();
    }
    QModelIndex created = appendRow(parent, pasted);
    // The tree owns the subtree now. Clearing the pointer keeps the destructor and the next copy()
    // from freeing it, and means that one copy() serves one successful paste.
    if (created.isValid())
        _clipboard = nullptr;
    return created;
}

void ViewGroupModel::setShortCut(const QModelIndex&, const QString&)
{
    _changed = true;
}

bool ViewGroupModel::saveToDatabase()
{
    // With nothing changed the save counts as successful, even when there is no client.
    if (!_changed)
        return true;
    CClient* client = CClient::GetInstence();
    if (client == nullptr || root() == nullptr)
        return false;
    bool failed = false;
    for (CTreeNodeInfo* viewGroup : root()->GetChildrenNode()) {
        int result = client->SetViewGroup(viewGroup);
        qDebug() << QStringLiteral("CClient::GetInstence()->SetViewGroup(),ret:%1").arg(result);
        // A negative result marks a failure, but the loop goes on to the remaining view groups.
        // With results 0, -1, 0 all three are attempted, the call returns false and _changed stays
        // set, so the next save writes all three again.
        failed = failed || result < 0;
    }
    if (failed)
        return false;
    _changed = false;
    return true;
}

QString ViewGroupModel::viewGuid(CTreeNodeInfo* node)
{
    const QD_VIEW_RECORD* view = node != nullptr ? node->GetViewInfo() : nullptr;
    return view != nullptr ? QString::fromStdString(qd::readText(view->guid)) : QString();
}

QModelIndex ViewGroupModel::findByGUID(const QString& guid, const QModelIndex& parent)
{
    // viewGuid() returns an empty string for a node without a view record, so an empty search text
    // is turned away before any comparison.
    if (guid.isEmpty())
        return QModelIndex();
    if (parent.isValid())
        return recursiveFind(parent, guid);
    // An invalid parent means the whole tree: the top rows are searched in order and the first hit
    // wins.
    for (int i = 0; i < rowCount(); ++i) {
        QModelIndex hit = recursiveFind(index(i, 0), guid);
        if (hit.isValid())
            return hit;
    }
    return QModelIndex();
}

QModelIndex ViewGroupModel::recursiveFind(const QModelIndex& index, const QString& guid)
{
    CTreeNodeInfo* node = index.isValid() ? static_cast<CTreeNodeInfo*>(index.internalPointer()) : nullptr;
    if (node == nullptr)
        return QModelIndex();
    // Only views are compared, so the GUID of a group is never found. A view also ends the
    // descent, since its items are not rows.
    if (node->GetTreeNodeType() == TreeNodeType_View)
        return viewGuid(node) == guid ? index : QModelIndex();
    for (int i = 0; i < rowCount(index); ++i) {
        // The parameter hides the method of the same name, hence the explicit this.
        QModelIndex hit = recursiveFind(this->index(i, 0, index), guid);
        if (hit.isValid())
            return hit;
    }
    return QModelIndex();
}
