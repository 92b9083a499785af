/*
 * Turns a node's address into drag text and back. On a drop the text is parsed to a number, and
 * the given trees are searched for a node at that address, so the result is a pointer taken from a
 * tree and not from the text.
 */
#include "TreeNodeDrag.h"

#include <QMimeData>

#include <sharedata/CTreeNodeInfo.h>

namespace {

// Walks the trees by their own pointers; the dragged address is only
// compared, never followed.
CTreeNodeInfo* find(CTreeNodeInfo* node, quintptr address)
{
    if (node == nullptr)
        return nullptr;
    if (reinterpret_cast<quintptr>(node) == address)
        return node;
    // Depth first: the node itself is compared before its children, and the first match ends the
    // search.
    for (CTreeNodeInfo* child : node->GetChildrenNode()) {
        if (CTreeNodeInfo* hit = find(child, address))
            return hit;
    }
    return nullptr;
}

} // namespace

QString TreeNodeDrag::mimeType()
{
    return QStringLiteral("pointer/CTreeNodeInfo");
}

QMimeData* TreeNodeDrag::makeMimeData(const CTreeNodeInfo* node)
{
    auto* mime = new QMimeData();
    // The address goes through a signed 64-bit number: with 64-bit pointers, one with its top bit
    // set is written as a negative number, such as -16 for 0xFFFFFFFFFFFFFFF0, and the cast in
    // nodeFromDrop restores the same bits.
    mime->setData(mimeType(), QByteArray::number(static_cast<qlonglong>(reinterpret_cast<quintptr>(node)), 10));
    return mime;
}

CTreeNodeInfo* TreeNodeDrag::nodeFromDrop(const QMimeData* data, const QObject* dragSource,
                                          const std::vector<CTreeNodeInfo*>& roots)
{
    if (data == nullptr || dragSource == nullptr || !data->hasFormat(mimeType()))
        return nullptr;
    bool ok = false;
    const qlonglong value = data->data(mimeType()).toLongLong(&ok, 10);
    // Text that is not a number, or a zero address, matches no node and ends here.
    if (!ok || value == 0)
        return nullptr;
    const auto address = static_cast<quintptr>(value);
    for (CTreeNodeInfo* root : roots) {
        if (CTreeNodeInfo* hit = find(root, address))
            return hit;
    }
    return nullptr;
}
