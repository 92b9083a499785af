// What an operator can drag onto the cells of a view: the device tree
// (servers, devices, channels) with the additional items HTML page, image
// and carousel at the top level. A drag carries the node in the format
// "pointer/CTreeNodeInfo".
#pragma once

#include "NodeRowDisplay.h"
#include "TreeNodeModel.h"
#include "YqLogicGlobal.h"

#include <QIcon>
#include <QString>

class CTreeNodeInfo;

class YQLOGIC_EXPORT SummaryModel : public TreeNodeModel {
    Q_OBJECT
public:
    explicit SummaryModel(QObject* parent = nullptr);
    ~SummaryModel() override;

    // Appends the HTML page, image and carousel nodes under node; they
    // become part of that tree.
    static void createMoreNode(CTreeNodeInfo* node);
    // A null root is ignored.
    void reSetSummaryTreeNode(CTreeNodeInfo* root);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QString getDisplayName(CTreeNodeInfo* node) const;
    QIcon getIcon(CTreeNodeInfo* node) const;

private:
    const NodeRowDisplay _rows;
};
