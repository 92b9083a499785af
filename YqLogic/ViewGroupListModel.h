// The views of a private working copy of the view-group tree as a flat
// list with a filter. Views are created, renamed and marked deleted in the
// copy, and the whole copy is then saved into the shared tree and the
// configuration, or thrown away.
#pragma once

#include "NodeRowDisplay.h"
#include "YqLogicGlobal.h"

#include <QAbstractListModel>
#include <QString>

#include <qd/QdEnums.h>

#include <vector>

class CTreeNodeInfo;

class YQLOGIC_EXPORT ViewGroupListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ViewGroupListModel(QObject* parent = nullptr);
    ~ViewGroupListModel() override;

    // With copy the model works on its own copy of root; without it on
    // root itself.
    void reSetViewGroupTreeNode(CTreeNodeInfo* root, bool copy);
    void updateNodeList();
    void setFilter(const QString& text);
    // Views not marked deleted, whatever the filter.
    int getViewCount();

    QModelIndex index(int row, int column = 0, const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    int row(CTreeNodeInfo* node) const;
    void setDataChanged();
    bool isDataChanged() const { return _changed; }
    // A view in the first group of the private view group (made when it
    // has none); parent is not used. Invalid without a private view group.
    QModelIndex newView(__enumQdViewLayoutType layout, __enumQdViewLayoutTypeProperty property,
                        const QModelIndex& parent);
    void setNewViewName(char* nameField, __enumQdViewLayoutType layout);
    void insertViewItem(CTreeNodeInfo* viewNode, __enumQdViewLayoutType layout);
    // Marks the view deleted; saving passes the mark on.
    void del(const QModelIndex& index);
    void giveupSavingToDatabase();
    // Copies the working tree into the shared one and writes every view
    // group; false (still changed) when a write failed.
    bool saveToDatabase();
    QModelIndex findByGUID(const QString& guid, const QModelIndex& parent);

signals:
    void viewDataChanged();
    void dataSaved();

private:
    void releaseOwnTree();

    const NodeRowDisplay _rows;
    CTreeNodeInfo* _rootNode = nullptr;
    std::vector<CTreeNodeInfo*> _nodes;
    bool _changed = false;
    bool _ownsTree = false;
    QString _filter;
};
