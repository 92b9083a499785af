// The world of the tests of views, the grid and the view setup: a client
// object holding four cameras and one view group with the views the test
// describes, params.ini in a folder of the test's own, and every
// notification recorded and, when a receiver is set, handed to it within
// the call, as the main window's router would. GUI thread only.
#pragma once

#include "ClientWorld.h"

#include <ClientParams.h>
#include <IClientUiElement.h>
#include <YqLogic.h>

#include <qd/QdBase.h>
#include <sharedata/CTreeNodeInfo.h>

#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace yq_test {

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
    int layout = QD_LAYOUT_2X2;
    int aspect = QD_ASPECT_1_1;
    int carouselTime = 0;
    std::vector<ItemSpec> items;
    int carouselFlag = 0;
};

// The one view group the views are in, "vg-1" with the group "g-1".
struct ViewGroupKind {
    int type = QD_VIEW_GROUP_SHARED;
    std::string owner; // the user's GUID, of a private group
    std::string groupName;
    // Cells carry content GUIDs ("content-n", "item-n"), as saved ones do.
    bool contentGuids = false;
};

// The operator's own group, as the view setup page saves it.
inline ViewGroupKind privateGroup()
{
    return {QD_VIEW_GROUP_PRIVATE, "user-1", "Mine", true};
}

inline CClientViewGroup viewGroup(const ViewGroupKind& kind, const std::vector<ViewSpec>& views)
{
    CClientViewGroup group;
    qd::writeText(group.info.guid, "vg-1");
    qd::writeText(group.info.userGuid, kind.owner);
    group.info.viewGroupType = kind.type;
    QD_GROUP_RECORD g;
    qd::zeroFill(g);
    qd::writeText(g.guid, "g-1");
    qd::writeText(g.viewGroupGuid, "vg-1");
    qd::writeText(g.name, kind.groupName);
    group.groups.push_back(g);
    int itemId = 0;
    for (const ViewSpec& view : views) {
        QD_VIEW_RECORD record;
        qd::zeroFill(record);
        qd::writeText(record.guid, view.guid);
        qd::writeText(record.groupGuid, "g-1");
        qd::writeText(record.name, view.guid);
        record.layoutType = static_cast<__enumQdViewLayoutType>(view.layout);
        record.aspect = static_cast<__enumQdViewLayoutTypeProperty>(view.aspect);
        record.carouselTime = view.carouselTime;
        record.carouselFlag = view.carouselFlag;
        group.views.push_back(record);
        for (const ItemSpec& i : view.items) {
            QD_VIEW_ITEM_RECORD item;
            qd::zeroFill(item);
            qd::writeText(item.guid, "item-" + std::to_string(++itemId));
            if (kind.contentGuids) {
                qd::writeText(item.contentGuid, "content-" + std::to_string(itemId));
                qd::writeText(item.contentItemGuid, "item-" + std::to_string(itemId));
            }
            qd::writeText(item.viewGuid, view.guid);
            item.itemNumber = i.position;
            item.itemKind = i.kind;
            qd::writeText(item.channelGuid, i.channel);
            qd::writeText(item.itemText, i.kind == QD_WEB_VIEW_ITEM ? "http://127.0.0.1/" : "");
            group.items.push_back(item);
        }
    }
    return group;
}

// A group of that type and nothing else.
inline CClientViewGroup viewGroup(int type, const std::vector<ViewSpec>& views)
{
    ViewGroupKind kind;
    kind.type = type;
    return viewGroup(kind, views);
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

// A notification as the world saw it.
struct Sent {
    int type;
    const void* data;
    QString panelText = QString();     // of a label handed to the property panel
    int nodeStatus = -1;               // of the node of a 14, when it was sent
    std::vector<CTreeNodeInfo*> nodes; // of an 11
};

struct ViewWorldOptions {
    ViewGroupKind group;
    // The user's rights on shared and private views.
    bool viewRights = true;
    // The export right on ch-1 only.
    bool exportRight = false;
    // Logged in to the client SDK's server test plug-in (for real tiles and
    // saves).
    bool withSdk = false;
    // The client logic's models are bound to this world's client: released
    // with it.
    bool releaseLogic = false;
};

class ViewWorld {
public:
    explicit ViewWorld(const std::vector<ViewSpec>& views = {}, const ViewWorldOptions& options = {})
        : m_world(makeContent(views, options), options.withSdk), m_releaseLogic(options.releaseLogic)
    {
        if (options.withSdk) {
            EXPECT_TRUE(m_world.loggedIn());
        }
        ClientParams::setDefaultFolder(m_params.path());
        IClientUiElement::setNotifyCallBack(&ViewWorld::record, this);
    }
    ~ViewWorld()
    {
        m_shown.reset();
        IClientUiElement::setNotifyCallBack(nullptr, nullptr);
        if (m_releaseLogic)
            YqLogic::ReleaseInstance();
        ClientParams::setDefaultFolder(QString());
    }
    ViewWorld(const ViewWorld&) = delete;
    ViewWorld& operator=(const ViewWorld&) = delete;

    // The widget under test, shown and kept to the world's end;
    // notifications go to receiver when set.
    template <typename W>
    W* show(std::unique_ptr<W> widget, std::function<void(const YQ::_NOTIFY_PARAM*)> receiver = nullptr)
    {
        W* shown = widget.get();
        shown->resize(1200, 800);
        shown->show();
        m_shown = std::move(widget);
        m_receiver = std::move(receiver);
        return shown;
    }

    CClient* client() { return m_world.client(); }
    ClientWorld& clientWorld() { return m_world; }

    CTreeNodeInfo* viewNode(const std::string& guid) { return viewNodeIn(client(), guid); }
    CTreeNodeInfo* channelNode(const std::string& guid) { return channelNodeIn(client(), guid); }

    std::vector<int> sentTypes() const
    {
        std::vector<int> types;
        for (const Sent& s : sent)
            types.push_back(s.type);
        return types;
    }
    // The sent notifications of one type.
    std::vector<Sent> sentOf(int type) const
    {
        std::vector<Sent> out;
        for (const Sent& s : sent) {
            if (s.type == type)
                out.push_back(s);
        }
        return out;
    }

    std::vector<Sent> sent;

private:
    static CClientContent makeContent(const std::vector<ViewSpec>& views, const ViewWorldOptions& options)
    {
        CClientContent c = content(4);
        c.user.rights.SharedViews = options.viewRights ? 1 : 0;
        c.user.rights.PrivateViews = options.viewRights ? 1 : 0;
        if (options.exportRight) {
            __tagQdUserChannelRights rights;
            qd::zeroFill(rights);
            qd::writeText(rights.channelGuid, "ch-1");
            qd::writeText(rights.userGuid, "user-1");
            rights.Access = 1;
            rights.AviExport = 1;
            c.channelRights.push_back(rights);
        }
        c.viewGroups.push_back(viewGroup(options.group, views));
        return c;
    }

    static int record(const YQ::_NOTIFY_PARAM* n, void* user)
    {
        auto* self = static_cast<ViewWorld*>(user);
        Sent s{n->type, n->data, QString(), -1, {}};
        auto* node = static_cast<CTreeNodeInfo*>(const_cast<void*>(n->data));
        if (n->type == YQ::NotifyViewDeleting && node != nullptr)
            s.nodeStatus = node->GetNodeStatus();
        if (n->type == YQ::NotifyAutoFill && n->data != nullptr)
            s.nodes = *static_cast<const std::vector<CTreeNodeInfo*>*>(n->data);
        if (self->m_receiver) {
            self->sent.push_back(s);
            self->m_receiver(n);
            return 0;
        }
        // Whoever takes a cell's panel owns it.
        if (n->type == YQ::NotifyPropertyPanel) {
            auto* widget = static_cast<QWidget*>(const_cast<void*>(n->data));
            if (auto* label = qobject_cast<QLabel*>(widget))
                s.panelText = label->text();
            delete widget;
        }
        self->sent.push_back(s);
        return 0;
    }

    ClientWorld m_world;
    bool m_releaseLogic;
    QTemporaryDir m_params;
    std::unique_ptr<QWidget> m_shown;
    std::function<void(const YQ::_NOTIFY_PARAM*)> m_receiver;
};

} // namespace yq_test
