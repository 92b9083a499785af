#include "SummaryModel.h"

#include "ModelServices.h"
#include "TreeNodeDrag.h"
#include "TreeNodeText.h"

#include <QCoreApplication>
#include <QMimeData>

#include <sharedata/CTreeNodeInfo.h>

SummaryModel::SummaryModel(QObject* parent) : TreeNodeModel(TreeNodeType_Channel, parent) {}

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
    resetRoot(root);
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
    return ModelServices::icon(QStringLiteral("Logic"), QString::fromLatin1(file));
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
