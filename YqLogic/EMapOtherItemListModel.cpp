/*
 * Offers a list of item types, filled by the constructor with the hot region, for a view to show
 * and drag from. Each index carries its type as the internal id, and mimeData sends that id, so a
 * drop receives the type and not the row.
 */
#include "EMapOtherItemListModel.h"

#include "ModelServices.h"

#include <QMimeData>

#include <yq/YqTypes.h>

EMapOtherItemListModel::EMapOtherItemListModel(QObject* parent) : QAbstractListModel(parent), _itemTypes{EMapNodeHotRegion}
{
}

EMapOtherItemListModel::~EMapOtherItemListModel() = default;

QModelIndex EMapOtherItemListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    // The base class's index would leave the internal id empty, and mimeData would then send 0 for
    // whatever was dragged.
    return createIndex(row, column, static_cast<quintptr>(_itemTypes[static_cast<size_t>(row)]));
}

int EMapOtherItemListModel::rowCount(const QModelIndex& parent) const
{
    // A list has no children under its rows.
    if (parent.isValid())
        return 0;
    return static_cast<int>(_itemTypes.size());
}

QVariant EMapOtherItemListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(_itemTypes.size()))
        return QVariant();
    const int type = _itemTypes[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return type == EMapNodeHotRegion ? QVariant(tr("Hot region")) : QVariant();
    case Qt::DecorationRole:
        if (type != EMapNodeHotRegion)
            return QVariant();
        return ModelServices::icon(QStringLiteral("EMap"), QStringLiteral("hot-region.png"));
    case Qt::TextAlignmentRole:
        return static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QMimeData* EMapOtherItemListModel::mimeData(const QModelIndexList& indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    auto* mime = new QMimeData();
    // Only the first index is sent, as decimal digits, so the receiver has to parse text and not
    // raw bytes.
    mime->setData(QStringLiteral("int/itemType"), QByteArray::number(static_cast<int>(indexes.first().internalId())));
    return mime;
}

Qt::ItemFlags EMapOtherItemListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Without the drag flag a view would not start a drag and mimeData would not be asked.
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
}
