// The e-map tree in a tree view: one column, the children of each node
// that are not marked deleted, read live from the tree. It never changes
// the tree; changes of the tree's shape reach views through updateModel or
// createNewMapIndex, which reset the model.
#pragma once

#include "YqLogicGlobal.h"

#include <QAbstractItemModel>

class EMapTreeNode;

class YQLOGIC_EXPORT EMapModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit EMapModel(QObject* parent = nullptr);
    ~EMapModel() override;

    void updateModel(EMapTreeNode* root);
    // The index of a map just added, after a reset that shows it.
    QModelIndex createNewMapIndex(EMapTreeNode* node);
    // Depth first, pre-order; invalid when the node is not shown.
    QModelIndex findIndexOfNode(EMapTreeNode* node, QModelIndex parent);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    int _rowInParent(EMapTreeNode* node) const;
    EMapTreeNode* nodeOf(const QModelIndex& index) const;

    EMapTreeNode* _root = nullptr;
};
