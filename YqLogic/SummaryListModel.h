// The additional items a view cell can show, HTML page, image and
// carousel, as a flat list of nodes of its own; dragged like the summary
// tree's items.
#pragma once

#include "NodeRowDisplay.h"
#include "YqLogicGlobal.h"

#include <QAbstractListModel>
#include <QIcon>
#include <QString>

#include <vector>

class CTreeNodeInfo;

class YQLOGIC_EXPORT SummaryListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit SummaryListModel(QObject* parent = nullptr);
    ~SummaryListModel() override;

    QModelIndex index(int row, int column = 0, const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QString getDisplayName(CTreeNodeInfo* node) const;
    QIcon getIcon(CTreeNodeInfo* node) const;
    // The list's own nodes, for a drop side that checks a dragged node.
    const std::vector<CTreeNodeInfo*>& nodes() const { return _nodes; }

private:
    CTreeNodeInfo* nodeOf(const QModelIndex& index) const;

    const NodeRowDisplay _rows;
    std::vector<CTreeNodeInfo*> _nodes;
};
