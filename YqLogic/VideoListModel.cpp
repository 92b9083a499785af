#include "VideoListModel.h"

#include "SkinMgr.h"
#include "TreeNodeDrag.h"
#include "TreeNodeText.h"
#include "YqLogic.h"

#include <QMimeData>

#include <sharedata/CTreeNodeInfo.h>

VideoListModel::VideoListModel(QObject* parent) : QAbstractListModel(parent) {}

VideoListModel::~VideoListModel() = default;

void VideoListModel::reSetDeviceTreeNode(CTreeNodeInfo* root)
{
    if (root == nullptr)
        return;
    _root = root;
    updateNodeList();
}

void VideoListModel::updateNodeList()
{
    beginResetModel();
    const QByteArray filter = _filter.toUtf8();
    _nodes = CTreeNodeInfo::DeviceTreeToDeviceList(_root, filter.constData(), TreeNodeType_Channel);
    endResetModel();
}

void VideoListModel::setFilter(const QString& text)
{
    _filter = text;
    updateNodeList();
}

QModelIndex VideoListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    return createIndex(row, column, _nodes[static_cast<size_t>(row)]);
}

int VideoListModel::rowCount(const QModelIndex& parent) const
{
    // A list has no children under its rows.
    if (parent.isValid())
        return 0;
    return static_cast<int>(_nodes.size());
}

QString VideoListModel::getDisplayName(CTreeNodeInfo* node) const
{
    if (node == nullptr)
        return QString();
    switch (node->GetTreeNodeType()) {
    case TreeNodeType_Server:
    case TreeNodeType_Device:
    case TreeNodeType_Channel:
        return TreeNodeText::name(node);
    default:
        return QString();
    }
}

QIcon VideoListModel::getIcon(CTreeNodeInfo* node) const
{
    if (node == nullptr)
        return QIcon();
    const char* file = nullptr;
    switch (node->GetTreeNodeType()) {
    case TreeNodeType_Server:
    case TreeNodeType_Device:
        file = "tree-folder.png";
        break;
    case TreeNodeType_Channel:
        file = TreeNodeText::isOffline(node) ? "expander-video-offline.png" : "expander-video.png";
        break;
    default:
        return QIcon();
    }
    return yqSkinMgr()->getIcon(QStringLiteral("Logic"), QString::fromLatin1(file), QSize(), -1, -1);
}

QVariant VideoListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    auto* node = static_cast<CTreeNodeInfo*>(index.internalPointer());
    switch (role) {
    case Qt::TextAlignmentRole:
        return static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::DisplayRole:
        return getDisplayName(node);
    case Qt::DecorationRole:
        return getIcon(node);
    default:
        return QVariant();
    }
}

bool VideoListModel::setData(const QModelIndex&, const QVariant&, int)
{
    // True on purpose: its callers have always had true here; its tree twin answers false.
    return true;
}

QMimeData* VideoListModel::mimeData(const QModelIndexList& indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    return TreeNodeDrag::makeMimeData(static_cast<CTreeNodeInfo*>(indexes.first().internalPointer()));
}

Qt::ItemFlags VideoListModel::flags(const QModelIndex& index) const
{
    auto* node = index.isValid() ? static_cast<CTreeNodeInfo*>(index.internalPointer()) : nullptr;
    return TreeNodeText::deviceTreeFlags(node);
}

std::vector<CTreeNodeInfo*> VideoListModel::nodeList(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(_nodes.size()))
        return _nodes;
    return std::vector<CTreeNodeInfo*>(_nodes.begin() + index.row(), _nodes.end());
}
