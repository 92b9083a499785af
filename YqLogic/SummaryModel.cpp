#include "SummaryModel.h"

#include "SkinMgr.h"
#include "TreeNodeDrag.h"
#include "TreeNodeText.h"
#include "YqLogic.h"

#include <QCoreApplication>
#include <QMimeData>

#include <sharedata/CTreeNodeInfo.h>

SummaryModel::SummaryModel(QObject* parent) : QAbstractItemModel(parent) {}

SummaryModel::~SummaryModel() = default;

void SummaryModel::createMoreNode(CTreeNodeInfo* node)
{
    if (node == nullptr)
        return;
    for (int type : {TreeNodeType_HtmlPage, TreeNodeType_Image, TreeNodeType_Carousel}) {
        CTreeNodeInfo* item = CTreeNodeInfo::CreateNode(type, nullptr, 0);
        if (item != nullptr)
            node->AddChildNode(item);
    }
}

void SummaryModel::reSetSummaryTreeNode(CTreeNodeInfo* root)
{
    if (root == nullptr)
        return;
    beginResetModel();
    _root = root;
    endResetModel();
}

CTreeNodeInfo* SummaryModel::nodeOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<CTreeNodeInfo*>(index.internalPointer()) : _root;
}

QModelIndex SummaryModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    CTreeNodeInfo* child = TreeNodeText::child(nodeOf(parent), row);
    return child != nullptr ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex SummaryModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    CTreeNodeInfo* up = static_cast<CTreeNodeInfo*>(index.internalPointer())->GetParentNode();
    if (up == nullptr || up == _root)
        return QModelIndex();
    return createIndex(row(up), 0, up);
}

int SummaryModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    CTreeNodeInfo* node = nodeOf(parent);
    if (node == nullptr || node->GetTreeNodeType() == TreeNodeType_Channel)
        return 0;
    return node->GetChildrenCount();
}

int SummaryModel::columnCount(const QModelIndex&) const
{
    return 1;
}

int SummaryModel::row(CTreeNodeInfo* node) const
{
    return TreeNodeText::row(node);
}

QString SummaryModel::displayName(CTreeNodeInfo* node, const char* context)
{
    if (node == nullptr)
        return QString();
    auto tr = [context](const char* text) { return QCoreApplication::translate(context, text); };
    switch (node->GetTreeNodeType()) {
    case TreeNodeType_Server:
    case TreeNodeType_Device:
    case TreeNodeType_Channel:
        return TreeNodeText::name(node);
    case TreeNodeType_HtmlPage:
        return tr("HTML Page");
    case TreeNodeType_Image:
        return tr("Image");
    case TreeNodeType_EMap:
        return tr("EMap");
    case TreeNodeType_Carousel:
        return tr("Carousel");
    case TreeNodeType_Hotspot:
        return tr("Hotspot");
    default:
        return tr("Error!");
    }
}

QIcon SummaryModel::icon(CTreeNodeInfo* node)
{
    if (node == nullptr)
        return QIcon();
    const char* file = "expander-event.png";
    switch (node->GetTreeNodeType()) {
    case TreeNodeType_Server:
    case TreeNodeType_Device:
        file = "tree-folder.png";
        break;
    case TreeNodeType_Channel:
        file = TreeNodeText::isOffline(node) ? "expander-video-offline.png" : "expander-video.png";
        break;
    default:
        break;
    }
    return yqSkinMgr()->getIcon(QStringLiteral("Logic"), QString::fromLatin1(file), QSize(), -1, -1);
}

Qt::ItemFlags SummaryModel::itemFlags(CTreeNodeInfo* node)
{
    if (node == nullptr)
        return Qt::NoItemFlags;
    switch (node->GetTreeNodeType()) {
    case TreeNodeType_Server:
    case TreeNodeType_Device:
        return Qt::ItemIsEnabled;
    default:
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
    }
}

QString SummaryModel::getDisplayName(CTreeNodeInfo* node) const
{
    return displayName(node, "SummaryModel");
}

QIcon SummaryModel::getIcon(CTreeNodeInfo* node) const
{
    return icon(node);
}

QVariant SummaryModel::data(const QModelIndex& index, int role) const
{
    CTreeNodeInfo* node = index.isValid() ? static_cast<CTreeNodeInfo*>(index.internalPointer()) : nullptr;
    if (node == nullptr)
        return QVariant();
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

bool SummaryModel::setData(const QModelIndex&, const QVariant&, int)
{
    return false;
}

QMimeData* SummaryModel::mimeData(const QModelIndexList& indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    return TreeNodeDrag::makeMimeData(static_cast<CTreeNodeInfo*>(indexes.first().internalPointer()));
}

Qt::ItemFlags SummaryModel::flags(const QModelIndex& index) const
{
    return itemFlags(index.isValid() ? static_cast<CTreeNodeInfo*>(index.internalPointer()) : nullptr);
}
