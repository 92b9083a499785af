// The channels of the device tree as a flat list filtered by a search
// text; several pages keep their own instance for their camera search box.
#pragma once

#include "NodeRowDisplay.h"
#include "YqLogicGlobal.h"

#include <QAbstractListModel>
#include <QIcon>
#include <QString>

#include <vector>

class CTreeNodeInfo;

class YQLOGIC_EXPORT VideoListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit VideoListModel(QObject* parent = nullptr);
    ~VideoListModel() override;

    // A null root is ignored; otherwise binds it and rebuilds the list.
    void reSetDeviceTreeNode(CTreeNodeInfo* root);
    // Rebuilds the list within a model reset.
    void updateNodeList();
    void setFilter(const QString& text);

    QModelIndex index(int row, int column = 0, const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QString getDisplayName(CTreeNodeInfo* node) const;
    QIcon getIcon(CTreeNodeInfo* node) const;
    // The listed channels from the index's row to the end; all of them for
    // an invalid index.
    std::vector<CTreeNodeInfo*> nodeList(const QModelIndex& index) const;

private:
    const NodeRowDisplay _rows;
    CTreeNodeInfo* _root = nullptr;
    std::vector<CTreeNodeInfo*> _nodes;
    QString _filter;
};
