/*
 * Writes a dragged cell into mime data and resolves dropped data to an object out of a list the
 * caller supplies. makeCellMimeData and cell are the two ends of the cell format, while tree nodes
 * are left to TreeNodeDrag, for which clientRoots gathers the roots to search.
 */
#include "CellDropDecoder.h"

#include <SummaryListModel.h>
#include <TreeNodeDrag.h>
#include <YqLogic.h>

#include <sharedata/CClient.h>

#include <QMimeData>

QString CellDropDecoder::cellMimeType()
{
    return QStringLiteral("pointer/LayoutItem");
}

QMimeData* CellDropDecoder::makeCellMimeData(const QObject* cell)
{
    auto* mime = new QMimeData();
    // Written as a signed number because cell parses it with toLongLong; both ends must keep the
    // same type and base.
    mime->setData(cellMimeType(), QByteArray::number(static_cast<qlonglong>(reinterpret_cast<quintptr>(cell)), 10));
    return mime;
}

CTreeNodeInfo* CellDropDecoder::node(const QMimeData* data, const QObject* dragSource,
                                     const std::vector<CTreeNodeInfo*>& roots)
{
    return TreeNodeDrag::nodeFromDrop(data, dragSource, roots);
}

QObject* CellDropDecoder::cell(const QMimeData* data, const QObject* dragSource, const std::vector<QObject*>& cells)
{
    if (data == nullptr || dragSource == nullptr || !data->hasFormat(cellMimeType()))
        return nullptr;
    bool ok = false;
    const qlonglong value = data->data(cellMimeType()).toLongLong(&ok, 10);
    if (!ok || value == 0)
        return nullptr;
    const auto address = static_cast<quintptr>(value);
    for (QObject* candidate : cells) {
        // The pointer returned comes from the list, so the address of a cell no longer listed
        // gives null.
        if (candidate != nullptr && reinterpret_cast<quintptr>(candidate) == address)
            return candidate;
    }
    return nullptr;
}

std::vector<CTreeNodeInfo*> CellDropDecoder::clientRoots()
{
    std::vector<CTreeNodeInfo*> roots;
    // Without a client the result holds just the summary list's nodes.
    if (CClient* client = CClient::GetInstence()) {
        roots.push_back(client->GetDeviceTree());
        roots.push_back(client->GetViewGroupTree());
    }
    const std::vector<CTreeNodeInfo*>& items = YqLogic::instance()->summaryListModel()->nodes();
    roots.insert(roots.end(), items.begin(), items.end());
    return roots;
}
