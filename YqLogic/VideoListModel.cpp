/*
 * Flattens the bound device tree into the channels that match the search text, and serves them by
 * row. Binding a root and changing the filter both end in updateNodeList, which replaces the whole
 * list within one model reset. The nodes still belong to the tree, so the list must be rebuilt
 * when that tree loses nodes. Rows look like those of the device tree except for the icons of
 * servers and devices.
 */
#include "VideoListModel.h"

#include <sharedata/CTreeNodeInfo.h>

namespace {

// Folders for servers and devices on purpose: the list has always shown
// them so, where its tree twin shows server and device pictures.
const char* listIcon(CTreeNodeInfo* node)
{
    switch (node->GetTreeNodeType()) {
    case TreeNodeType_Server:
    case TreeNodeType_Device:
        return "tree-folder.png";
    default:
        // Asks the original look, not listLook, whose icon function is this one and would call
        // itself without end.
        return NodeRowDisplay::deviceTreeLook().icon(node);
    }
}

NodeRowDisplay::Look listLook()
{
    NodeRowDisplay::Look look = NodeRowDisplay::deviceTreeLook();
    look.icon = &listIcon;
    return look;
}

} // namespace

VideoListModel::VideoListModel(QObject* parent) : QAbstractListModel(parent), _rows(listLook(), "VideoListModel") {}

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
    // The reset opens before _nodes changes, because existing indexes hold rows and node pointers
    // of the old list.
    beginResetModel();
    // The UTF-8 bytes need a named variable: constData points into them and must stay valid during
    // the call.
    const QByteArray filter = _filter.toUtf8();
    _nodes = CTreeNodeInfo::DeviceTreeToDeviceList(_root, filter.constData(), TreeNodeType_Channel);
    endResetModel();
}

void VideoListModel::setFilter(const QString& text)
{
    _filter = text;
    // updateNodeList brings its own model reset, so none is opened here.
    updateNodeList();
}

QModelIndex VideoListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    // The node's pointer goes into the index, from which data and flags take it without looking at
    // _nodes again.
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
    return _rows.name(node);
}

QIcon VideoListModel::getIcon(CTreeNodeInfo* node) const
{
    return _rows.icon(node);
}

QVariant VideoListModel::data(const QModelIndex& index, int role) const
{
    return _rows.data(NodeRowDisplay::nodeAt(index), role);
}

bool VideoListModel::setData(const QModelIndex&, const QVariant&, int)
{
    // True on purpose: its callers have always had true here; its tree twin answers false.
    return true;
}

QMimeData* VideoListModel::mimeData(const QModelIndexList& indexes) const
{
    return NodeRowDisplay::mimeData(indexes);
}

Qt::ItemFlags VideoListModel::flags(const QModelIndex& index) const
{
    return _rows.flags(NodeRowDisplay::nodeAt(index));
}

std::vector<CTreeNodeInfo*> VideoListModel::nodeList(const QModelIndex& index) const
{
    // An index whose row lies past the end, as after a narrower filter, is treated like an invalid
    // one and gives the whole list.
    if (!index.isValid() || index.row() >= static_cast<int>(_nodes.size()))
        return _nodes;
    // With five channels and an index at row 2, the result holds rows 2, 3 and 4.
    return std::vector<CTreeNodeInfo*>(_nodes.begin() + index.row(), _nodes.end());
}
