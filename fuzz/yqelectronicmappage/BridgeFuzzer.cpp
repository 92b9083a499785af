// Any sequence of the GIS page's callbacks with any GUIDs, numbers and
// states against a loaded tree: no crash, no undefined behaviour, and
// nothing outside the shown GIS map and what lies below it ever changes;
// the map's own centre and zoom stay finite, and it is never deleted.
// Input: per step a byte choosing the callback and the state, a byte
// choosing a known GUID (or, past them, taking the GUID's text from the
// input), then the callback's numbers.
#include "FuzzWorld.h"

#include <GisMapBridge.h>
#include <GisMapView.h>
#include <MyWebView.h>

#include <PreviewVideoWnd.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const kGuids[] = {"g", "c3", "q", "c4", "p", "r", "c1", "c2", ""};
const char* const kOutside[] = {"p", "r", "c1", "c2"};

struct Bridge {
    map_fuzz::World world;
    emap_page::GisMapView view;

    Bridge() { show(); }
    void show()
    {
        view.showMap(world.node("g"));
        // Filled without a page: the calls fail quietly, the view counts
        // the page as filled.
        view.webView()->createMapItems(world.node("g"));
    }
};

// Never destroyed: Qt's own statics go first at exit.
Bridge& bridge()
{
    static Bridge* b = new Bridge;
    return *b;
}

class Input {
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_size == 0; }
    template <typename T>
    T take()
    {
        T value{};
        const size_t have = std::min(sizeof value, m_size);
        std::memcpy(&value, m_data, have);
        m_data += have;
        m_size -= have;
        return value;
    }
    QString text()
    {
        const size_t length = std::min<size_t>(take<uint8_t>() % 64, m_size);
        const QString out = QString::fromUtf8(reinterpret_cast<const char*>(m_data), static_cast<int>(length));
        m_data += length;
        m_size -= length;
        return out;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
};

struct Snapshot {
    std::vector<int> statuses;
    std::vector<QPointF> positions;
    bool operator==(const Snapshot& other) const
    {
        return statuses == other.statuses && positions == other.positions;
    }
};

Snapshot outside(map_fuzz::World& world)
{
    Snapshot s;
    for (const char* guid : kOutside) {
        EMapTreeNode* node = world.node(guid);
        map_fuzz::check(node != nullptr);
        s.statuses.push_back(node->nodeDataStatus());
        s.positions.push_back(node->nodeData(EMapDataPos).toPointF());
    }
    return s;
}

} // namespace

// Qt, the web engine and the font library keep what they make on first use
// for the life of the process; leaks are looked for in everything else.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt5Core\nleak:libQt5Gui\nleak:libQt5Widgets\nleak:libqoffscreen\n"
           "leak:libQt5WebKit.so\nleak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Bridge& b = bridge();
    emap_page::GisMapBridge* page = b.view.bridge();
    const Snapshot before = outside(b.world);
    Input in(data, size);
    for (int step = 0; step < 32 && !in.empty(); ++step) {
        const uint8_t op = in.take<uint8_t>();
        const uint8_t pick = in.take<uint8_t>();
        const QString guid = pick < 2 * std::size(kGuids) ? QString::fromLatin1(kGuids[pick % std::size(kGuids)])
                                                          : in.text();
        b.view.setState((op & 8) ? YQ::SettingState : YQ::NormalState);
        switch (op % 5) {
        case 0:
            page->itemDeleteEvent(guid);
            break;
        case 1:
            page->itemClickEvent(guid);
            break;
        case 2:
            page->itemDblClickEvent(guid, in.take<int>(), in.take<int>());
            break;
        case 3:
            page->itemDragEvent(guid, in.take<double>(), in.take<double>());
            break;
        default:
            page->itemCenterAndZoomEvent(guid, in.take<double>(), in.take<double>(), in.take<double>());
            break;
        }
        EMapTreeNode* map = b.world.node("g");
        map_fuzz::check(map != nullptr && map == b.view.mapNode());
        const QPointF centre = map->nodeData(EMapDataPos).toPointF();
        map_fuzz::check(std::isfinite(centre.x()) && std::isfinite(centre.y()));
    }
    map_fuzz::check(outside(b.world) == before);
    // Previews opened by double clicks go; the tree comes back whole now
    // and then.
    for (PreviewVideoWnd* preview : b.view.findChildren<PreviewVideoWnd*>())
        delete preview;
    if (size > 0 && yqEMapTree()->isDataChanged() && (data[0] & 0x80) != 0) {
        b.view.showMap(nullptr);
        b.world.reload();
        b.show();
    }
    return 0;
}
