// A node of the e-map tree: a change status, a dirty flag, a guard against
// a setNodeData that re-enters through the node's own signals, a parent
// and ordered children (not owned: the tree frees subtrees children
// first). Data is read and written by kind through nodeData and
// setNodeData; the root is a plain node and answers nothing.
#pragma once

#include <QMetaType>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QVariant>

#include <qd/QdRecords.h>
#include <yq/YqTypes.h>

#include <vector>

Q_DECLARE_METATYPE(QD_EMAP_INFO)
Q_DECLARE_METATYPE(QD_EMAP_ITEM_PARAM)

class EMapTree;

class EMapTreeNode : public QObject {
    Q_OBJECT
public:
    explicit EMapTreeNode(EMapTree* tree);
    ~EMapTreeNode() override;

    EMapTree* tree() const { return _tree; }
    EMapTreeNode* parent() const { return _parent; }
    void setParent(EMapTreeNode* parent) { _parent = parent; }
    void addChild(EMapTreeNode* child);
    void removeChild(EMapTreeNode* child);
    // The children in order; without includeDeleted those marked deleted
    // are left out.
    std::vector<EMapTreeNode*> childs(bool includeDeleted) const;
    int childCount(bool includeDeleted) const;

    __enumEMapTreeNodeDataStatusType nodeDataStatus() const { return _status; }
    // New and modified nodes keep their status unless deleted; deleted is
    // final. Every call marks the node dirty and tells the tree.
    void setNodeDataStatus(__enumEMapTreeNodeDataStatusType status);
    bool isDataDirty() const { return _dirty; }
    void clearDirty() { _dirty = false; }

    bool isSettingNodeData() const { return _settingData; }
    void beginSetNodeData() { _settingData = true; }
    void endSetNodeData() { _settingData = false; }

    virtual QVariant nodeData(EMapTreeNodeDataType kind);
    virtual void setNodeData(EMapTreeNodeDataType kind, const QVariant& value);

signals:
    void displayNameChanged(EMapTreeNode* target, const QString& name);
    void imagePathChanged(EMapTreeNode* target);
    void centerAndZoomChanged(EMapTreeNode* target, const QPointF& pos, int zoom);
    void clicked();

private:
    EMapTree* _tree;
    __enumEMapTreeNodeDataStatusType _status = EMapStatusUnchanged;
    bool _dirty = false;
    bool _settingData = false;
    EMapTreeNode* _parent = nullptr;
    std::vector<EMapTreeNode*> _children;
};
