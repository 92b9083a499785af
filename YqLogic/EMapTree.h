// The client's working copy of the operator's electronic maps: picture and
// GIS maps, hot regions inside maps and the cameras placed on them. Loaded
// whole from the shared-data library, edited through its nodes, and saved
// as one batch of the new, modified and deleted records. GUI thread only.
#pragma once

#include "EMapTreeNode.h"

#include <QObject>
#include <QString>

#include <vector>

class EMapTree : public QObject {
    Q_OBJECT
public:
    EMapTree();
    ~EMapTree() override;

    // Loads the tree, replacing a loaded one: maps without a parent under
    // the root, each map's sub-maps and then its cameras below it.
    void create();
    // Drops every unsaved change by loading again.
    void giveupSaving();
    // Detached nodes of this tree; addNewNodeTo attaches them.
    EMapTreeNode* createNode(const QD_EMAP_INFO& info);
    EMapTreeNode* createNode(const QD_EMAP_ITEM_PARAM& item);

    // Sends the changed records, maps before items; true on success or
    // when nothing changed. A failed save keeps every change pending.
    bool saveToDatabase();
    // Appends node to parent (the root for null) and marks it new.
    void addNewNodeTo(EMapTreeNode* parent, EMapTreeNode* node);
    // The node and its subtree, children first: marked deleted, or with
    // remove taken out and freed.
    void deleteNode(EMapTreeNode* node, bool remove);
    // Deletes the top-level picture or GIS map that holds node.
    void deleteMapNode(EMapTreeNode* node, bool remove);
    // The first node below from (the root for null), children before their
    // parent, whose id of kind (EMapDataGuid or EMapDataRefGuid) is text;
    // nodes marked deleted never match.
    EMapTreeNode* findNode(const QString& text, EMapTreeNodeDataType kind, EMapTreeNode* from);
    // Every node, the root and the deleted ones included; 0 before a load.
    int nodeCount();
    // Called by the nodes on each status change.
    void setDataChanged(EMapTreeNode* node, int status);

    EMapTreeNode* rootNode() const { return _rootNode; }
    bool isDataChanged() const { return _dataChanged; }

signals:
    void dataChanged(EMapTreeNode* node, int dataStatusType);

private:
    friend class EMapTreeTestAccess;

    // The records of a save and the nodes they come from.
    struct SaveBatch {
        std::vector<QD_EMAP_INFO> maps;
        std::vector<QD_EMAP_ITEM_PARAM> items;
        std::vector<EMapTreeNode*> nodes;
    };
    SaveBatch _collect_save_batch();

    void _find_changed_node_recursive(std::vector<EMapTreeNode*>& out, EMapTreeNode* node);
    void _delete_node_recursive(EMapTreeNode* node, bool remove);
    EMapTreeNode* _find_node_recursive(EMapTreeNode* node, const QString& text, EMapTreeNodeDataType kind);
    int _node_count_recursive(EMapTreeNode* node);
    void _create_node_recursive(EMapTreeNode* node, __tagQdUserEMapInfo* set);

    EMapTreeNode* _rootNode = nullptr;
    bool _dataChanged = false;
    // Records attached during a load: each at most once, so repeated ids
    // and cycles cannot make a load run without end.
    std::vector<bool> _loadedMaps;
    std::vector<bool> _loadedItems;
};
