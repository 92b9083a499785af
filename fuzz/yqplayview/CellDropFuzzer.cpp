// Any bytes as the data of a drag over a cell, in either pointer format or
// both, from this process or from outside: no crash, no undefined
// behaviour, and the decoded node or cell is null or exactly the known one
// whose address the text spells; a drag without a source decodes to
// nothing. Input: one byte of flags, one byte picking a known node or cell
// and an offset from it, then the text (or, with flag 4, the picked
// address with the offset added, so that near misses are tried too).
#include "CellDropDecoder.h"

#include <TreeNodeDrag.h>

#include <qd/QdBase.h>
#include <sharedata/CTreeNodeInfo.h>

#include <QMimeData>
#include <QObject>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

struct World {
    CTreeNodeInfo* root = nullptr;
    CTreeNodeInfo* stray = nullptr;
    std::vector<CTreeNodeInfo*> nodes;
    std::array<QObject, 4> cells;
    QObject otherCell;
    QObject source;

    World()
    {
        root = CTreeNodeInfo::CreateNode(0, nullptr, 0);
        __tagQdChannelParam channel;
        qd::zeroFill(channel);
        for (int i = 0; i < 3; ++i) {
            qd::writeText(channel.guid, "ch-" + std::to_string(i));
            CTreeNodeInfo* node = CTreeNodeInfo::CreateNode(TreeNodeType_Channel, &channel, 1);
            root->InsertChildNode(node);
            nodes.push_back(node);
        }
        stray = CTreeNodeInfo::CreateNode(TreeNodeType_Channel, &channel, 1);
        nodes.push_back(root);
    }
};

World& world()
{
    static World w;
    return w;
}

quintptr pick(World& w, uint8_t which)
{
    switch (which % 8) {
    case 0:
    case 1:
    case 2:
        return reinterpret_cast<quintptr>(w.nodes[which % 8]);
    case 3:
        return reinterpret_cast<quintptr>(w.stray);
    case 4:
    case 5:
        return reinterpret_cast<quintptr>(&w.cells[which % 8 - 4]);
    case 6:
        return reinterpret_cast<quintptr>(&w.otherCell);
    default:
        return 0;
    }
}

bool spells(const QByteArray& text, const void* address)
{
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok, 10);
    return ok && static_cast<quintptr>(value) == reinterpret_cast<quintptr>(address);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    World& w = world();
    const uint8_t flags = data[0];
    const uint8_t which = data[1];
    QByteArray text(reinterpret_cast<const char*>(data + 2), static_cast<int>(size - 2));
    if (flags & 4) {
        const qlonglong offset = static_cast<int8_t>(which & 0xF8) / 8;
        text = QByteArray::number(static_cast<qlonglong>(pick(w, which)) + offset, 10);
    }
    QMimeData mime;
    if (flags & 1)
        mime.setData(TreeNodeDrag::mimeType(), text);
    if (flags & 2)
        mime.setData(CellDropDecoder::cellMimeType(), text);
    const QObject* source = (flags & 8) ? &w.source : nullptr;

    const std::vector<CTreeNodeInfo*> roots{w.root};
    CTreeNodeInfo* node = CellDropDecoder::node(&mime, source, roots);
    if (node != nullptr) {
        check(source != nullptr && (flags & 1));
        check(node == w.nodes[0] || node == w.nodes[1] || node == w.nodes[2] || node == w.root);
        check(spells(text, node));
    }

    std::vector<QObject*> cells;
    for (QObject& cell : w.cells)
        cells.push_back(&cell);
    QObject* cell = CellDropDecoder::cell(&mime, source, cells);
    if (cell != nullptr) {
        check(source != nullptr && (flags & 2));
        check(cell == &w.cells[0] || cell == &w.cells[1] || cell == &w.cells[2] || cell == &w.cells[3]);
        check(spells(text, cell));
    }
    // A cell is never taken for a node nor a node for a cell.
    check(CellDropDecoder::node(&mime, source, {}) == nullptr);
    check(CellDropDecoder::cell(&mime, source, {}) == nullptr);
    return 0;
}
