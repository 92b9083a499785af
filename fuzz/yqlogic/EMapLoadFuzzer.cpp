// Random map sets through the e-map tree's load: ids drawn from a small
// alphabet so that parents dangle, repeat and form cycles. The load must
// end, attach each record at most once, keep every loaded node findable by
// its id, and give the same tree again after giving up a delete.
#include "EMapTree.h"
#include "EMapTreeNode.h"

#include <QCoreApplication>

#include <sharedata/CClient.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

std::string id(char kind, uint8_t byte, int range)
{
    return std::string(1, kind) + std::to_string(byte % range);
}

int count(EMapTreeNode* node, EMapTree& tree)
{
    int n = 1;
    for (EMapTreeNode* child : node->childs(true)) {
        const QString guid = child->nodeData(EMapDataGuid).toString();
        // Children go before their parent in a search, so the hit may be a
        // deeper node of the same id, never none.
        EMapTreeNode* hit = tree.findNode(guid, EMapDataGuid, child);
        if (!guid.isEmpty() && (hit == nullptr || hit->nodeData(EMapDataGuid).toString() != guid))
            std::abort();
        if (child->parent() != node)
            std::abort();
        n += count(child, tree);
    }
    return n;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The map nodes keep their pictures beside the program.
    static QCoreApplication app(*argc, *argv);
    CClient::CreateInstence();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t maps = std::min<size_t>(data[0] % 32, (size - 1) / 3);
    const size_t items = (size - 1 - maps * 3) / 3;
    CClientContent content;
    // A tree exists once the client holds one: the map set is offered then.
    __tagQdServerInfo server{};
    content.servers.push_back(server);
    const uint8_t* p = data + 1;
    for (size_t i = 0; i < maps; ++i, p += 3) {
        __tagQdEMapInfo map{};
        qd::writeText(map.mapGuid, id('m', p[0], 8));
        if (p[1] % 9 != 8)
            qd::writeText(map.parentMapGuid, id('m', p[1], 9));
        map.mapType = static_cast<__enumQdEMapType>(p[2] % 3);
        content.maps.push_back(map);
    }
    for (size_t i = 0; i < items; ++i, p += 3) {
        __tagQdEMapItemParam item{};
        qd::writeText(item.itemGuid, id('i', p[0], 16));
        qd::writeText(item.mapGuid, id('m', p[1], 9));
        item.itemType = static_cast<__enumQdEMapItemType>(p[2] % 8);
        content.mapItems.push_back(item);
    }
    CClient::GetInstence()->SetContent(content);

    EMapTree tree;
    tree.create();
    if (tree.rootNode() == nullptr)
        std::abort();
    const int loaded = tree.nodeCount();
    if (loaded > 1 + static_cast<int>(maps + items) || count(tree.rootNode(), tree) != loaded)
        std::abort();
    for (EMapTreeNode* top : tree.rootNode()->childs(true))
        tree.deleteMapNode(top, false);
    if (tree.rootNode()->childCount(false) != 0)
        std::abort();
    tree.giveupSaving();
    if (tree.nodeCount() != loaded || tree.isDataChanged())
        std::abort();
    return 0;
}
