// Any bytes as the data of a drop on a shown map, in either format or both,
// from this process or from outside: no crash, no undefined behaviour; a
// camera comes only from a channel node of the device tree whose address
// the text spells exactly, and only to the shown map; an item type counts
// only as a whole number. Input: a byte of flags (formats, source, dialog
// answer, near-miss address), a byte picking a node of the device tree, an
// offset, two doubles for the drop point, then the texts.
#include "FuzzWorld.h"

#include <CustomizeMapView.h>
#include <EMapDrop.h>

#include <TreeNodeDrag.h>

#include <sharedata/CTreeNodeInfo.h>

#include <QMimeData>

#include <cstring>
#include <vector>

namespace {

struct Drops {
    map_fuzz::World world;
    emap_page::CustomizeMapView view;
    QObject source;
    std::vector<CTreeNodeInfo*> nodes;

    Drops()
    {
        view.setState(YQ::SettingState);
        nodes = CTreeNodeInfo::DeviceTreeToDeviceList(world.client()->GetDeviceTree(), nullptr, TreeNodeType_Channel);
        nodes.push_back(world.client()->GetDeviceTree());
    }
};

// Never destroyed: Qt's own statics go first at exit.
Drops& drops()
{
    static Drops* d = new Drops;
    return *d;
}

size_t take(const uint8_t*& data, size_t& size, void* out, size_t n)
{
    const size_t have = std::min(n, size);
    std::memcpy(out, data, have);
    data += have;
    size -= have;
    return have;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Drops& d = drops();
    uint8_t flags = 0;
    uint8_t which = 0;
    int32_t offset = 0;
    double x = 0;
    double y = 0;
    take(data, size, &flags, 1);
    take(data, size, &which, 1);
    take(data, size, &offset, sizeof offset);
    take(data, size, &x, sizeof x);
    take(data, size, &y, sizeof y);
    const size_t half = size / 2;
    const QByteArray first(reinterpret_cast<const char*>(data), static_cast<int>(half));
    const QByteArray second(reinterpret_cast<const char*>(data + half), static_cast<int>(size - half));

    CTreeNodeInfo* picked = d.nodes[which % d.nodes.size()];
    QMimeData mime;
    QByteArray address = first;
    if (flags & 8)
        address = QByteArray::number(static_cast<qlonglong>(reinterpret_cast<quintptr>(picked) + offset));
    if (flags & 1)
        mime.setData(TreeNodeDrag::mimeType(), address);
    if (flags & 2)
        mime.setData(emap_page::EMapDrop::itemTypeMimeType(), second);
    const QObject* source = (flags & 4) ? &d.source : nullptr;

    const emap_page::EMapDrop::Dropped dropped =
        emap_page::EMapDrop::decode(&mime, source, emap_page::EMapDrop::deviceRoots());
    if (dropped.channel != nullptr) {
        map_fuzz::check(dropped.kind == 6 && source != nullptr && (flags & 1));
        map_fuzz::check(dropped.channel->GetTreeNodeType() == TreeNodeType_Channel);
        bool ok = false;
        const qlonglong spelt = address.toLongLong(&ok, 10);
        map_fuzz::check(ok && spelt == static_cast<qlonglong>(reinterpret_cast<quintptr>(dropped.channel)));
    }
    if (flags & 1)
        map_fuzz::check(dropped.kind == 0 || dropped.channel != nullptr);

    // The drop on the shown map: only nodes below it ever appear.
    d.world.acceptDialogs = (flags & 16) != 0;
    d.view.showMap((flags & 32) ? d.world.node("r") : d.world.node("p"));
    EMapTreeNode* shown = d.view.mapNode();
    const int before = shown->childCount(true);
    const emap_page::EMapView::DropResult result = d.view.doDrop(&mime, source, x, y);
    map_fuzz::check(result.first >= 0 && result.first <= 2);
    if (result.first == 0)
        map_fuzz::check(result.second == nullptr && shown->childCount(true) == before);
    if (result.first == 1 && result.second != nullptr) {
        map_fuzz::check(result.second->parent() == shown && shown->childCount(true) == before + 1);
        const QD_EMAP_ITEM_PARAM item = result.second->nodeData(EMapDataRecord).value<QD_EMAP_ITEM_PARAM>();
        map_fuzz::check(std::memchr(item.posX, 0, sizeof item.posX) != nullptr);
    }
    if (result.first == 2) {
        map_fuzz::check(result.second != nullptr && dropped.channel != nullptr);
        bool below = false;
        for (EMapTreeNode* up = result.second; up != nullptr; up = up->parent())
            below = below || up == shown;
        map_fuzz::check(below);
    }
    // Keep the tree small.
    if (yqEMapTree()->nodeCount() > 200) {
        d.view.showMap(nullptr);
        d.world.reload();
    }
    return 0;
}
