// The palette of further things that can be dragged onto a map: the hot
// region. A drag carries the node type in the format "int/itemType".
#pragma once

#include "YqLogicGlobal.h"

#include <QAbstractListModel>

#include <vector>

class YQLOGIC_EXPORT EMapOtherItemListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit EMapOtherItemListModel(QObject* parent = nullptr);
    ~EMapOtherItemListModel() override;

    QModelIndex index(int row, int column = 0, const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<int> _itemTypes;
};
