/*
 * Answers and changes a map item's data by kind, converting the record's fixed-width text fields
 * to and from QString. Position, ids and description are read from the node's record, while the
 * display name comes from the channel the item refers to. Writes run under a re-entry guard and
 * end by setting the status, which reaches the tree's dataChanged signal.
 */
#include "EMapTreeChannelNode.h"

#include "ChannelNodePropertyWidget.h"
#include "ConvertHelper.h"
#include "ModelServices.h"

#include <sharedata/CClient.h>

namespace {

template <size_t N>
QString text(const char (&field)[N])
{
    return QString::fromStdString(qd::readText(field));
}

template <size_t N>
void setText(char (&field)[N], const QString& value)
{
    qd::writeText(field, value.toUtf8().toStdString());
}

QString channelName(const char* channelGuid)
{
    __tagQdChannelParam channel;
    // Zero-filled first, so without a client the name reads as empty text.
    qd::zeroFill(channel);
    CClient* client = CClient::GetInstence();
    if (client != nullptr)
        client->GetChannelParam(channelGuid, &channel);
    return text(channel.name);
}

} // namespace

EMapTreeChannelNode::EMapTreeChannelNode(EMapTree* tree, const __tagQdEMapItemParam& item)
    : EMapTreeNode(tree), _item(item)
{
}

EMapTreeChannelNode::~EMapTreeChannelNode() = default;

QVariant EMapTreeChannelNode::nodeData(EMapTreeNodeDataType kind)
{
    switch (kind) {
    case EMapDataPos:
        // The record keeps coordinates as text; text that is no number reads as 0.
        return QPointF(text(_item.posX).toDouble(), text(_item.posY).toDouble());
    case EMapDataNodeType:
        return ConvertHelper::convertItemType(_item.itemType);
    case EMapDataIcon:
        return ModelServices::pixmap(QStringLiteral("EMap"), QStringLiteral("channel.png"));
    case EMapDataImage:
        return QPixmap();
    case EMapDataDisplayName: {
        // The GUID is read within its field, terminated or not.
        char guid[sizeof(_item.refGuid) + 1] = {};
        std::memcpy(guid, _item.refGuid, sizeof(_item.refGuid));
        return channelName(guid);
    }
    case EMapDataDescription:
        return text(_item.description);
    case EMapDataPropertyWidget:
        // Each read builds a new widget and gives its address as an integer, to be cast back by
        // the reader; the node keeps no pointer to it.
        return static_cast<qlonglong>(reinterpret_cast<quintptr>(new ChannelNodePropertyWidget(this, nullptr)));
    case EMapDataRefGuid:
        return text(_item.refGuid);
    case EMapDataGuid:
        return text(_item.itemGuid);
    case EMapDataRecord:
        return QVariant::fromValue(_item);
    default:
        return QVariant();
    }
}

void EMapTreeChannelNode::setNodeData(EMapTreeNodeDataType kind, const QVariant& value)
{
    // A slot of a signal sent below may write to this node again; that inner write is dropped
    // instead of recursing.
    if (isSettingNodeData())
        return;
    beginSetNodeData();
    switch (kind) {
    case EMapDataPos: {
        const QPointF point = value.toPointF();
        setText(_item.posX, QString(QStringLiteral("%1")).arg(point.x()));
        setText(_item.posY, QString(QStringLiteral("%1")).arg(point.y()));
        break;
    }
    case EMapDataDisplayName: {
        const QString name = value.toString();
        setText(_item.displayName, name);
        emit displayNameChanged(this, name);
        break;
    }
    case EMapDataDescription:
        setText(_item.description, value.toString());
        break;
    default:
        break;
    }
    // Still inside the guard, since this makes the tree emit dataChanged, whose slots may write
    // back too.
    setNodeDataStatus(EMapStatusModified);
    endSetNodeData();
}
