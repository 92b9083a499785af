// The device tree of the shared-data library (servers, devices, channels)
// as a read-only tree model whose channel icons follow the channels'
// online state. It works on the shared nodes themselves and never owns
// them; a tree the library rebuilt, or one that lost nodes, is shown by
// binding it again.
#pragma once

#include "NodeRowDisplay.h"
#include "TreeNodeModel.h"
#include "YqLogicGlobal.h"

#include <QHash>
#include <QIcon>
#include <QString>

#include <qd/QdRecords.h>

#include <vector>

class CTreeNodeInfo;

class YQLOGIC_EXPORT VideoModel : public TreeNodeModel {
    Q_OBJECT
public:
    explicit VideoModel(QObject* parent = nullptr);
    ~VideoModel() override;

    // A null root is ignored.
    void reSetDeviceTreeNode(CTreeNodeInfo* root);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QString getDisplayName(CTreeNodeInfo* node) const;
    QIcon getIcon(CTreeNodeInfo* node) const;

    // A channel status event (302): the channel's online state follows it.
    void setEvent(const __tagQdEventInfo* event, int, int);
    // The channel whose GUID is guid; devices and servers are never found.
    QModelIndex findByGUID(const QString& guid);
    QModelIndex recursiveFind(const QModelIndex& index, const QString& guid);
    // The channels from the index's channel to the end of the tree; every
    // channel for an invalid index.
    std::vector<CTreeNodeInfo*> nodeList(const QModelIndex& index) const;

private:
    // Channel GUID to its first node in tree order, made on first use after
    // each binding.
    CTreeNodeInfo* indexedChannel(const QString& guid);

    const NodeRowDisplay _rows;
    QHash<QString, CTreeNodeInfo*> _channels;
    bool _channelsIndexed = false;
};
