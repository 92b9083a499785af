/*
 * Builds a tree of map and camera nodes from the shared-data library's flat record arrays, and
 * turns edited nodes back into such arrays to save them. Status changes in the nodes arrive
 * through setDataChanged, which raises the unsaved flag and signals listeners. saveToDatabase
 * gathers the dirty nodes, sends their records and clears the flags once the call succeeds. The
 * tree frees its nodes itself, so a reload or a removing delete invalidates pointers held
 * elsewhere. Call create first: without a root, addNewNodeTo attaches nothing.
 */
#include "EMapTree.h"

#include "ConvertHelper.h"
#include "EMapTreeChannelNode.h"
#include "EMapTreeMapNode.h"

#include <sharedata/CClient.h>

#include <algorithm>

namespace {

bool isMapType(int nodeType)
{
    return nodeType == EMapNodePictureMap || nodeType == EMapNodeGisMap || nodeType == EMapNodeHotRegion;
}

int nodeTypeOf(EMapTreeNode* node)
{
    return node->nodeData(EMapDataNodeType).toInt();
}

// A null node and the plain root both give an empty id, so a top-level map is saved with an empty
// parent id.
std::string guidOf(EMapTreeNode* node)
{
    return node != nullptr ? node->nodeData(EMapDataGuid).toString().toLocal8Bit().toStdString() : std::string();
}

} // namespace

EMapTree::EMapTree() : QObject(nullptr)
{
    qRegisterMetaType<QD_EMAP_INFO>("QD_EMAP_INFO");
    qRegisterMetaType<QD_EMAP_ITEM_PARAM>("QD_EMAP_ITEM_PARAM");
}

EMapTree::~EMapTree()
{
    deleteNode(_rootNode, true);
}

void EMapTree::create()
{
    if (_rootNode != nullptr) {
        deleteNode(_rootNode, true);
        _rootNode = nullptr;
        _dataChanged = false;
    }
    _rootNode = new EMapTreeNode(this);
    CClient* client = CClient::GetInstence();
    __tagQdUserEMapInfo* set = client != nullptr ? client->GetEMapInfo() : nullptr;
    if (set == nullptr)
        return;
    int mapCount = set->maps != nullptr ? set->mapCount : 0;
    int itemCount = set->items != nullptr ? set->itemCount : 0;
    // One flag per record. A null array counts as zero records, so the recursion, which runs to
    // these sizes, does not touch it.
    _loadedMaps.assign(static_cast<size_t>(std::max(mapCount, 0)), false);
    _loadedItems.assign(static_cast<size_t>(std::max(itemCount, 0)), false);
    for (int i = 0; i < mapCount; ++i) {
        const QD_EMAP_INFO& map = set->maps[i];
        // Branches start at maps without a parent. Given unique ids, two maps that name each other
        // as parent are reached from no start and stay out of the tree.
        if (map.parentMapGuid[0] != '\0')
            continue;
        _loadedMaps[static_cast<size_t>(i)] = true;
        EMapTreeNode* node = createNode(map);
        _rootNode->addChild(node);
        _create_node_recursive(node, set);
    }
    _loadedMaps.clear();
    _loadedItems.clear();
}

void EMapTree::_create_node_recursive(EMapTreeNode* node, __tagQdUserEMapInfo* set)
{
    const std::string id = guidOf(node);
    // An empty id would match cameras without a map and top-level maps not yet reached, and pull
    // them under this node.
    if (id.empty())
        return;
    for (size_t i = 0; i < _loadedMaps.size(); ++i) {
        const QD_EMAP_INFO& map = set->maps[i];
        if (_loadedMaps[i] || qd::readText(map.parentMapGuid) != id)
            continue;
        // Set before descending. Say a top-level map has id A and a second record has both id and
        // parent A: the second is attached once, and its own call then finds it taken instead of
        // attaching it below itself again.
        _loadedMaps[i] = true;
        EMapTreeNode* child = createNode(map);
        node->addChild(child);
        _create_node_recursive(child, set);
    }
    for (size_t i = 0; i < _loadedItems.size(); ++i) {
        const QD_EMAP_ITEM_PARAM& item = set->items[i];
        if (_loadedItems[i] || item.itemType != QD_EMAP_ITEM_CAMERA || qd::readText(item.mapGuid) != id)
            continue;
        _loadedItems[i] = true;
        node->addChild(createNode(item));
    }
}

void EMapTree::giveupSaving()
{
    _dataChanged = false;
    create();
}

EMapTreeNode* EMapTree::createNode(const QD_EMAP_INFO& info)
{
    return new EMapTreeMapNode(this, info);
}

EMapTreeNode* EMapTree::createNode(const QD_EMAP_ITEM_PARAM& item)
{
    return new EMapTreeChannelNode(this, item);
}

EMapTree::SaveBatch EMapTree::_collect_save_batch()
{
    SaveBatch batch;
    // Lists children before their parent, and both passes keep that order, so a sub-map's record
    // precedes its parent map's.
    _find_changed_node_recursive(batch.nodes, _rootNode);
    for (EMapTreeNode* node : batch.nodes) {
        if (!isMapType(nodeTypeOf(node)))
            continue;
        QD_EMAP_INFO map = node->nodeData(EMapDataRecord).value<QD_EMAP_INFO>();
        // The parent id is taken from the node's place in the tree, not from the record, so a node
        // is saved under the map it hangs on.
        qd::writeText(map.parentMapGuid, guidOf(node->parent()));
        map.editState = ConvertHelper::convertStatus(node->nodeDataStatus());
        map.imageData = nullptr;
        batch.maps.push_back(map);
    }
    for (EMapTreeNode* node : batch.nodes) {
        if (nodeTypeOf(node) != EMapNodeCamera)
            continue;
        QD_EMAP_ITEM_PARAM item = node->nodeData(EMapDataRecord).value<QD_EMAP_ITEM_PARAM>();
        qd::writeText(item.mapGuid, guidOf(node->parent()));
        item.editState = ConvertHelper::convertStatus(node->nodeDataStatus());
        batch.items.push_back(item);
    }
    return batch;
}

bool EMapTree::saveToDatabase()
{
    SaveBatch batch = _collect_save_batch();
    if (batch.nodes.empty()) {
        _dataChanged = false;
        return true;
    }
    CClient* client = CClient::GetInstence();
    if (client == nullptr)
        return false;
    __tagQdUserEMapInfo set;
    qd::zeroFill(set);
    set.mapCount = static_cast<int32_t>(batch.maps.size());
    // Points into the batch's vectors, which must stay alive and unresized until SetEMapInfo
    // returns.
    set.maps = batch.maps.empty() ? nullptr : batch.maps.data();
    set.itemCount = static_cast<int32_t>(batch.items.size());
    set.items = batch.items.empty() ? nullptr : batch.items.data();
    if (client->SetEMapInfo(&set) < 0)
        return false;
    // Clears the dirty flag but not the status: a deleted node stays in the tree, still marked,
    // yet is left out of the next batch.
    for (EMapTreeNode* node : batch.nodes)
        node->clearDirty();
    _dataChanged = false;
    return true;
}

void EMapTree::_find_changed_node_recursive(std::vector<EMapTreeNode*>& out, EMapTreeNode* node)
{
    if (node == nullptr)
        return;
    for (EMapTreeNode* child : node->childs(true))
        _find_changed_node_recursive(out, child);
    if (node->isDataDirty() && node->nodeDataStatus() != EMapStatusUnchanged)
        out.push_back(node);
}

void EMapTree::addNewNodeTo(EMapTreeNode* parent, EMapTreeNode* node)
{
    if (node == nullptr)
        return;
    EMapTreeNode* target = parent != nullptr ? parent : _rootNode;
    if (target == nullptr)
        return;
    // Attached before it is marked, because marking emits dataChanged and listeners then find the
    // node in its place. addChild does not take it from an earlier parent, so pass a detached
    // node.
    target->addChild(node);
    node->setNodeDataStatus(EMapStatusNew);
}

void EMapTree::deleteNode(EMapTreeNode* node, bool remove)
{
    if (node == nullptr)
        return;
    // Compared now, since the recursion may free the node.
    bool isRoot = node == _rootNode;
    _delete_node_recursive(node, remove);
    if (remove && isRoot)
        _rootNode = nullptr;
}

void EMapTree::_delete_node_recursive(EMapTreeNode* node, bool remove)
{
    // childs returns a copy, so a child may take itself out of the real list during the loop.
    for (EMapTreeNode* child : node->childs(true))
        _delete_node_recursive(child, remove);
    if (!remove) {
        node->setNodeDataStatus(EMapStatusDeleted);
        return;
    }
    if (node->parent() != nullptr)
        node->parent()->removeChild(node);
    delete node;
}

void EMapTree::deleteMapNode(EMapTreeNode* node, bool remove)
{
    // Starts at node itself and climbs past cameras and hot regions. For a camera in hot region H
    // of picture map P, P goes with all it holds, not just H.
    for (EMapTreeNode* up = node; up != nullptr; up = up->parent()) {
        int type = nodeTypeOf(up);
        if (type == EMapNodePictureMap || type == EMapNodeGisMap) {
            deleteNode(up, remove);
            return;
        }
    }
}

EMapTreeNode* EMapTree::findNode(const QString& text, EMapTreeNodeDataType kind, EMapTreeNode* from)
{
    if (text.isEmpty())
        return nullptr;
    return _find_node_recursive(from != nullptr ? from : _rootNode, text, kind);
}

EMapTreeNode* EMapTree::_find_node_recursive(EMapTreeNode* node, const QString& text, EMapTreeNodeDataType kind)
{
    if (node == nullptr)
        return nullptr;
    for (EMapTreeNode* child : node->childs(true)) {
        if (EMapTreeNode* hit = _find_node_recursive(child, text, kind))
            return hit;
    }
    // Tested after the children at each level, so another kind walks the whole subtree and finds
    // nothing.
    if (kind != EMapDataGuid && kind != EMapDataRefGuid)
        return nullptr;
    if (node->nodeDataStatus() == EMapStatusDeleted)
        return nullptr;
    return node->nodeData(kind).toString() == text ? node : nullptr;
}

int EMapTree::nodeCount()
{
    return _node_count_recursive(_rootNode);
}

int EMapTree::_node_count_recursive(EMapTreeNode* node)
{
    if (node == nullptr)
        return 0;
    int count = 1;
    for (EMapTreeNode* child : node->childs(true))
        count += _node_count_recursive(child);
    return count;
}

void EMapTree::setDataChanged(EMapTreeNode* node, int status)
{
    // Raised before the signal, so that a slot asking isDataChanged gets true.
    _dataChanged = true;
    emit dataChanged(node, status);
}
