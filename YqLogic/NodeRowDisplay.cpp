/*
 * Answers a model's questions about a tree node by way of three plain functions: one for the name,
 * one for the icon file and one for the flags. The presets bundle these functions into a Look, and
 * each function chooses by the node's type. An instance keeps one Look with a translation context,
 * and data() routes the display and decoration roles to name() and icon(). The public methods
 * check for a null node before calling into the Look, so the functions themselves dereference it
 * unchecked.
 */
#include "NodeRowDisplay.h"

#include "ModelServices.h"
#include "TreeNodeDrag.h"
#include "TreeNodeText.h"

#include <QCoreApplication>

#include <sharedata/CTreeNodeInfo.h>

namespace {

const char* channelIcon(CTreeNodeInfo* channel)
{
    return TreeNodeText::isOffline(channel) ? "expander-video-offline.png" : "expander-video.png";
}

QString summaryName(CTreeNodeInfo* node, const char* context)
{
    // The context is fixed when the lambda is made. translate() gives back the English text when
    // no translation is installed for it.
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

const char* summaryIcon(CTreeNodeInfo* node)
{
    switch (node->GetTreeNodeType()) {
    case TreeNodeType_Server:
    case TreeNodeType_Device:
        return "tree-folder.png";
    case TreeNodeType_Channel:
        return channelIcon(node);
    // Additional items share this picture, and so does an unknown type, whereas the device and
    // view group looks give no icon for types they do not list.
    default:
        return "expander-event.png";
    }
}

Qt::ItemFlags summaryFlags(CTreeNodeInfo* node)
{
    switch (node->GetTreeNodeType()) {
    case TreeNodeType_Server:
    case TreeNodeType_Device:
        return Qt::ItemIsEnabled;
    default:
        // Reached by channels and additional items, but also by any type not named above, which is
        // therefore selectable and draggable too.
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
    }
}

QString deviceName(CTreeNodeInfo* node, const char*)
{
    switch (node->GetTreeNodeType()) {
    case TreeNodeType_Server:
    case TreeNodeType_Device:
    case TreeNodeType_Channel:
        return TreeNodeText::name(node);
    default:
        return QString();
    }
}

const char* deviceIcon(CTreeNodeInfo* node)
{
    switch (node->GetTreeNodeType()) {
    case TreeNodeType_Server:
        return "server.png";
    case TreeNodeType_Device:
        return "device.png";
    case TreeNodeType_Channel:
        return channelIcon(node);
    default:
        return nullptr;
    }
}

QString viewGroupName(CTreeNodeInfo* node, const char* context)
{
    switch (node->GetTreeNodeType()) {
    case TreeNodeType_ViewGroup:
        // The top nodes are labelled by their group type, shared or private, and not by the node's
        // own name. Another group type gets an empty text.
        switch (node->GetNodeViewGroupType()) {
        case QD_VIEW_GROUP_SHARED:
            return QCoreApplication::translate(context, "Shared");
        case QD_VIEW_GROUP_PRIVATE:
            return QCoreApplication::translate(context, "Private");
        default:
            return QString();
        }
    case TreeNodeType_Group:
    case TreeNodeType_View:
        return TreeNodeText::name(node);
    default:
        return QString();
    }
}

const char* viewGroupIcon(CTreeNodeInfo* node)
{
    switch (node->GetTreeNodeType()) {
    case TreeNodeType_ViewGroup:
    case TreeNodeType_Group:
        return "tree-folder.png";
    case TreeNodeType_View:
        return "tree-item.png";
    default:
        return nullptr;
    }
}

Qt::ItemFlags viewGroupFlags(CTreeNodeInfo* node)
{
    switch (node->GetTreeNodeType()) {
    case TreeNodeType_ViewGroup:
        return Qt::ItemIsEnabled;
    case TreeNodeType_Group:
        // A group can be renamed but not selected; only views are selectable in this look.
        return Qt::ItemIsEditable | Qt::ItemIsEnabled;
    case TreeNodeType_View:
        return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    default:
        return Qt::NoItemFlags;
    }
}

} // namespace

NodeRowDisplay::Look NodeRowDisplay::summaryLook()
{
    return {&summaryName, &summaryIcon, &summaryFlags};
}

NodeRowDisplay::Look NodeRowDisplay::deviceTreeLook()
{
    // The flags come from TreeNodeText rather than from a function in this unit, so a change to
    // them there alters this look as well.
    return {&deviceName, &deviceIcon, &TreeNodeText::deviceTreeFlags};
}

NodeRowDisplay::Look NodeRowDisplay::viewGroupLook()
{
    return {&viewGroupName, &viewGroupIcon, &viewGroupFlags};
}

// The Look is copied, but only the pointer to the context is kept, so that string must live as
// long as this object. A string literal does.
NodeRowDisplay::NodeRowDisplay(const Look& look, const char* context) : _look(look), _context(context) {}

QVariant NodeRowDisplay::data(CTreeNodeInfo* node, int role) const
{
    if (node == nullptr)
        return QVariant();
    switch (role) {
    case Qt::TextAlignmentRole:
        return static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::DisplayRole:
        return name(node);
    case Qt::DecorationRole:
        return icon(node);
    default:
        return QVariant();
    }
}

QString NodeRowDisplay::name(CTreeNodeInfo* node) const
{
    return node != nullptr ? _look.name(node, _context) : QString();
}

QIcon NodeRowDisplay::icon(CTreeNodeInfo* node) const
{
    const char* file = node != nullptr ? _look.icon(node) : nullptr;
    // Null stands for a missing node or for a type without a picture. Both end in an empty icon,
    // and ModelServices is not asked.
    if (file == nullptr)
        return QIcon();
    return ModelServices::icon(QStringLiteral("Logic"), QString::fromLatin1(file));
}

Qt::ItemFlags NodeRowDisplay::flags(CTreeNodeInfo* node) const
{
    return node != nullptr ? _look.flags(node) : Qt::NoItemFlags;
}

CTreeNodeInfo* NodeRowDisplay::nodeAt(const QModelIndex& index)
{
    // The cast is unchecked: it holds only for models that put a CTreeNodeInfo pointer, and not
    // one of a derived or wrapper type, into their indexes.
    return index.isValid() ? static_cast<CTreeNodeInfo*>(index.internalPointer()) : nullptr;
}

QMimeData* NodeRowDisplay::mimeData(const QModelIndexList& indexes)
{
    if (indexes.isEmpty())
        return nullptr;
    // Only the first index is carried, so dragging a selection of three rows moves one node.
    return TreeNodeDrag::makeMimeData(nodeAt(indexes.first()));
}
