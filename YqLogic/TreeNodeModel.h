// The navigation the client's tree models share over a shared-data tree:
// one column, rows are a node's children in their order, and the bound root
// itself is never a row. Nodes of the leaf type show no children, whatever
// they hold. The model works on the bound nodes and never owns them.
#pragma once

#include "YqLogicGlobal.h"

#include <QAbstractItemModel>

#include <qd/QdEnums.h>

class CTreeNodeInfo;

class YQLOGIC_EXPORT TreeNodeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    ~TreeNodeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;

    int row(CTreeNodeInfo* node) const;

protected:
    TreeNodeModel(TreeNodeType leafType, QObject* parent);

    // Binds root within a model reset; a null root is ignored (false).
    bool resetRoot(CTreeNodeInfo* root);
    CTreeNodeInfo* root() const { return _root; }
    // The index's node; the root for an invalid index.
    CTreeNodeInfo* nodeOf(const QModelIndex& index) const;
    // The first-column index of a node that is in the bound tree.
    QModelIndex indexOf(CTreeNodeInfo* node) const;

private:
    const TreeNodeType _leafType;
    CTreeNodeInfo* _root = nullptr;
};
