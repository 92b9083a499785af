// The grid's test world: a client object holding four cameras and one
// shared view group with the views the test describes, a play view of a
// fixed size inside a shown parent, fake tiles for kind 1 (the other kinds
// get their own windows), every notification recorded, and params.ini in a
// folder of the test's own.
#pragma once

#include "FakeWnd.h"

#include <DialogAnswerer.h>

#include <ClientWorld.h>
#include <LayoutItem.h>
#include <PlayView.h>

#include <ClientParams.h>
#include <IClientUiElement.h>

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace grid_test {

// A view of more windows than one turn makes fills its other cells on
// later turns of the event loop: the open, then its end. A request made
// while another open runs is dropped or finishes that one; it is not
// waited for.
inline void openWhole(PlayView* view, const std::function<void()>& request)
{
    const bool busy = view->isOpeningView();
    request();
    if (busy)
        return;
    EXPECT_TRUE(QTest::qWaitFor([view] { return !view->isOpeningView(); }, 60000)) << "the open never ended";
}

// The view of the client's view tree with this GUID, or null.
inline CTreeNodeInfo* viewNodeIn(CClient* client, const std::string& guid)
{
    for (CTreeNodeInfo* node : CTreeNodeInfo::ViewTreeToViewList(client->GetViewGroupTree(), nullptr, TreeNodeType_View)) {
        if (guid == node->GetGuid())
            return node;
    }
    return nullptr;
}

// A notification handed to the grid as the pages hand it on.
inline void notifyView(PlayView* view, YQ::NotifyType type, const void* data)
{
    YQ::_NOTIFY_PARAM n;
    n.type = type;
    n.data = data;
    view->setNotify(&n);
}

struct ItemSpec {
    int position;
    int kind;
    std::string channel; // for kind 1
};

// Camera cells 0 .. count-1 over the world's four channels, round and round.
inline std::vector<ItemSpec> cameras(int count)
{
    std::vector<ItemSpec> items;
    for (int i = 0; i < count; ++i)
        items.push_back({i, QD_CAMERA_VIEW_ITEM, "ch-" + std::to_string(i % 4 + 1)});
    return items;
}

struct ViewSpec {
    std::string guid;
    int layout;
    int aspect = QD_ASPECT_1_1;
    int carouselTime = 0;
    std::vector<ItemSpec> items;
};

struct Sent {
    int type;
    const void* data;
    QString panelText; // of a label handed to the property panel
};

inline CClientViewGroup viewGroup(int groupType, const std::vector<ViewSpec>& views)
{
    CClientViewGroup group;
    qd::writeText(group.info.guid, "vg-1");
    group.info.viewGroupType = groupType;
    QD_GROUP_RECORD g;
    qd::zeroFill(g);
    qd::writeText(g.guid, "g-1");
    qd::writeText(g.viewGroupGuid, "vg-1");
    group.groups.push_back(g);
    int itemId = 0;
    for (const ViewSpec& spec : views) {
        QD_VIEW_RECORD view;
        qd::zeroFill(view);
        qd::writeText(view.guid, spec.guid);
        qd::writeText(view.groupGuid, "g-1");
        qd::writeText(view.name, spec.guid);
        view.layoutType = static_cast<__enumQdViewLayoutType>(spec.layout);
        view.aspect = static_cast<__enumQdViewLayoutTypeProperty>(spec.aspect);
        view.carouselTime = spec.carouselTime;
        group.views.push_back(view);
        for (const ItemSpec& i : spec.items) {
            QD_VIEW_ITEM_RECORD item;
            qd::zeroFill(item);
            qd::writeText(item.guid, "item-" + std::to_string(++itemId));
            qd::writeText(item.viewGuid, spec.guid);
            item.itemNumber = i.position;
            item.itemKind = i.kind;
            qd::writeText(item.channelGuid, i.channel);
            qd::writeText(item.itemText, i.kind == QD_WEB_VIEW_ITEM ? "http://127.0.0.1/" : "");
            group.items.push_back(item);
        }
    }
    return group;
}

class GridWorld {
public:
    // withSdk: logged in to the client SDK's server test plug-in, for real
    // tiles.
    explicit GridWorld(const std::vector<ViewSpec>& views = {}, int groupType = 1, bool viewRights = true,
                       bool withSdk = false)
        : m_world(makeContent(views, groupType, viewRights), withSdk)
    {
        ClientParams::setDefaultFolder(m_params.path());
        // Dropped pages, pictures and carousels ask for an address, a file
        // or entries: nobody answers.
        m_dialogs.when(DialogAnswerer::ofKind(AskedDialog::Dialog), DialogAnswer::cancel());
        m_dialogs.when(DialogAnswerer::ofKind(AskedDialog::OpenFile), DialogAnswer::cancel());
        LayoutItem::setWindowMaker([this](int kind, LayoutItem* cell) -> IChild* {
            if (kind != QD_CAMERA_VIEW_ITEM || !fakeTiles)
                return LayoutItem::makeDefaultWindow(kind, cell);
            auto* tile = new FakeWnd(kind, cell);
            tiles.push_back(tile);
            if (onTile)
                onTile(tile);
            return tile;
        });
        IClientUiElement::setNotifyCallBack(&GridWorld::record, this);
        m_parent = std::make_unique<QWidget>();
        m_parent->resize(800, 800);
        view = new PlayView(m_parent.get());
        view->setGeometry(0, 0, 800, 800);
        m_parent->show();
        view->init(YQ::RealPlayTab, YQ::NormalState, view);
    }
    ~GridWorld()
    {
        view->unInit(view);
        m_parent.reset();
        IClientUiElement::setNotifyCallBack(nullptr, nullptr);
        LayoutItem::setWindowMaker(nullptr);
        ClientParams::setDefaultFolder(QString());
    }

    CTreeNodeInfo* viewNode(const std::string& guid) { return viewNodeIn(client(), guid); }
    CTreeNodeInfo* channelNode(const std::string& guid)
    {
        for (CTreeNodeInfo* node :
             CTreeNodeInfo::DeviceTreeToDeviceList(client()->GetDeviceTree(), nullptr, TreeNodeType_Channel)) {
            if (guid == node->GetGuid())
                return node;
        }
        return nullptr;
    }
    CClient* client() { return m_world.client(); }
    yq_test::ClientWorld& clientWorld() { return m_world; }

    void send(YQ::NotifyType type, const void* data) { notifyView(view, type, data); }
    void open(const std::string& guid)
    {
        openWhole(view, [&] { send(YQ::NotifyOpenView, viewNode(guid)); });
    }
    FakeWnd* tileIn(int index) const { return dynamic_cast<FakeWnd*>(view->item(index)->child()); }
    std::vector<int> sentTypes() const
    {
        std::vector<int> types;
        for (const Sent& s : sent)
            types.push_back(s.type);
        return types;
    }

    PlayView* view = nullptr;
    // False: camera cells get the real tile.
    bool fakeTiles = true;
    std::vector<FakeWnd*> tiles;
    std::function<void(FakeWnd*)> onTile;
    std::vector<Sent> sent;

private:
    static CClientContent makeContent(const std::vector<ViewSpec>& views, int groupType, bool viewRights)
    {
        CClientContent c = yq_test::content(4);
        c.user.rights.SharedViews = viewRights ? 1 : 0;
        c.user.rights.PrivateViews = viewRights ? 1 : 0;
        // Export right on ch-1 only.
        __tagQdUserChannelRights rights;
        qd::zeroFill(rights);
        qd::writeText(rights.channelGuid, "ch-1");
        qd::writeText(rights.userGuid, "user-1");
        rights.Access = 1;
        rights.AviExport = 1;
        c.channelRights.push_back(rights);
        c.viewGroups.push_back(viewGroup(groupType, views));
        return c;
    }
    static int record(const YQ::_NOTIFY_PARAM* n, void* user)
    {
        Sent s{n->type, n->data, QString()};
        // The property panel owns what it is given.
        if (n->type == YQ::NotifyPropertyPanel) {
            auto* widget = static_cast<QWidget*>(const_cast<void*>(n->data));
            if (auto* label = qobject_cast<QLabel*>(widget))
                s.panelText = label->text();
            delete widget;
        }
        static_cast<GridWorld*>(user)->sent.push_back(s);
        return 0;
    }

    yq_test::ClientWorld m_world;
    DialogAnswerer m_dialogs;
    QTemporaryDir m_params;
    std::unique_ptr<QWidget> m_parent;
};

} // namespace grid_test
