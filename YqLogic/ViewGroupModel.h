// The shared view-group tree (view groups, their groups and views) as a
// tree model that edits the tree in place: new groups and views, renaming,
// deleting, copy and paste, and saving each view group. View items never
// appear as rows.
#pragma once

#include "NodeRowDisplay.h"
#include "TreeNodeModel.h"
#include "YqLogicGlobal.h"

#include <QIcon>
#include <QString>

#include <qd/QdEnums.h>

class CTreeNodeInfo;

class YQLOGIC_EXPORT ViewGroupModel : public TreeNodeModel {
    Q_OBJECT
public:
    explicit ViewGroupModel(QObject* parent = nullptr);
    ~ViewGroupModel() override;

    // A null root is ignored; the tree is used as it is, not copied.
    void reSetViewGroupTreeNode(CTreeNodeInfo* root);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Renames a group or view; a view group keeps its name.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QString getDisplayName(CTreeNodeInfo* node) const;
    QIcon getIcon(CTreeNodeInfo* node) const;

    // A new group under a view group or group; invalid for any other
    // parent.
    QModelIndex newGroup(const QModelIndex& parent);
    // A new view with one item per cell under a group; invalid for any
    // other parent.
    QModelIndex newView(const QModelIndex& parent, __enumQdViewLayoutType layout,
                        __enumQdViewLayoutTypeProperty property);
    void setNewViewName(char* nameField, __enumQdViewLayoutType layout);
    void insertViewItem(CTreeNodeInfo* viewNode, __enumQdViewLayoutType layout);
    // Removes and frees the node; a view group is never deleted.
    void del(const QModelIndex& index);
    // Holds a deep copy of the node (not of a view group) for paste.
    CTreeNodeInfo* copy(const QModelIndex& index);
    // Hands the held copy, with fresh GUIDs, to the parent's node.
    QModelIndex paste(const QModelIndex& parent);
    void setShortCut(const QModelIndex& index, const QString& text);
    // Writes every view group; false (still changed) when one failed.
    bool saveToDatabase();
    QModelIndex findByGUID(const QString& guid, const QModelIndex& parent);
    QModelIndex recursiveFind(const QModelIndex& index, const QString& guid);

    // What both view-group models share; texts translated in context.

    // Writes a new group or view name into its record, cut to the field.
    static bool rename(CTreeNodeInfo* node, const QVariant& value);
    static CTreeNodeInfo* makeGroup(const char* context);
    // A view of the layout with its items.
    static CTreeNodeInfo* makeView(const char* context, __enumQdViewLayoutType layout,
                                   __enumQdViewLayoutTypeProperty property);
    static void writeViewName(char* nameField, __enumQdViewLayoutType layout, const char* context);
    static void appendViewItems(CTreeNodeInfo* viewNode, __enumQdViewLayoutType layout);
    static QString viewGuid(CTreeNodeInfo* node);

private:
    // Appends node under the parent index's node, announced as a new row.
    QModelIndex appendRow(const QModelIndex& parent, CTreeNodeInfo* node);

    const NodeRowDisplay _rows;
    CTreeNodeInfo* _clipboard = nullptr;
    bool _changed = false;
};
