// The view setup tests' world: a client object (logged in to the client
// SDK's server test plug-in) holding four cameras and a private view group
// with the views the test asks for, params.ini in a folder of the test's
// own, and a router standing in for the main window's: every notification
// is recorded and, when a page is there, handed to it within the call.
#pragma once

#include <ClientWorld.h>

#include <ClientParams.h>
#include <IClientUiElement.h>
#include <YqLogic.h>

#include <qd/QdBase.h>
#include <sharedata/CTreeNodeInfo.h>

#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace setup_test {

// The tree node a row of the views list or a tree stands for.
inline CTreeNodeInfo* nodeAt(const QModelIndex& index)
{
    return static_cast<CTreeNodeInfo*>(index.internalPointer());
}

// The row of the views list showing the view with this GUID; invalid when none does.
inline QModelIndex viewRowIn(QListView* viewsList, const std::string& guid)
{
    QAbstractItemModel* model = viewsList->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QModelIndex index = model->index(row, 0);
        if (guid == nodeAt(index)->GetGuid())
            return index;
    }
    return QModelIndex();
}

inline void clickViewIn(QListView* viewsList, const std::string& guid)
{
    QModelIndex index = viewRowIn(viewsList, guid);
    ASSERT_TRUE(index.isValid()) << guid;
    QTest::mouseClick(viewsList->viewport(), Qt::LeftButton, Qt::NoModifier, viewsList->visualRect(index).center());
}

struct ViewSpec {
    std::string guid;
    int layout = QD_LAYOUT_2X2;
    int carouselTime = 0;
    int carouselFlag = 0;
    int cameras = 0; // camera cells 0 .. cameras-1 over ch-1 .. ch-4
};

// n views "v-1" .. "v-n" of layout 1x1 and no cameras.
inline std::vector<ViewSpec> plainViews(int n)
{
    std::vector<ViewSpec> views;
    for (int i = 1; i <= n; ++i)
        views.push_back({"v-" + std::to_string(i), QD_LAYOUT_1X1});
    return views;
}

inline CClientViewGroup privateGroup(const std::vector<ViewSpec>& views)
{
    CClientViewGroup group;
    qd::writeText(group.info.guid, "vg-1");
    qd::writeText(group.info.userGuid, "user-1");
    group.info.viewGroupType = QD_VIEW_GROUP_PRIVATE;
    QD_GROUP_RECORD g;
    qd::zeroFill(g);
    qd::writeText(g.guid, "g-1");
    qd::writeText(g.viewGroupGuid, "vg-1");
    qd::writeText(g.name, "Mine");
    group.groups.push_back(g);
    int itemId = 0;
    for (const ViewSpec& spec : views) {
        QD_VIEW_RECORD view;
        qd::zeroFill(view);
        qd::writeText(view.guid, spec.guid);
        qd::writeText(view.groupGuid, "g-1");
        qd::writeText(view.name, spec.guid);
        view.layoutType = static_cast<__enumQdViewLayoutType>(spec.layout);
        view.aspect = QD_ASPECT_4_3;
        view.carouselTime = spec.carouselTime;
        view.carouselFlag = spec.carouselFlag;
        group.views.push_back(view);
        for (int i = 0; i < spec.cameras; ++i) {
            QD_VIEW_ITEM_RECORD item;
            qd::zeroFill(item);
            qd::writeText(item.guid, "item-" + std::to_string(++itemId));
            qd::writeText(item.contentGuid, "content-" + std::to_string(itemId));
            qd::writeText(item.contentItemGuid, "item-" + std::to_string(itemId));
            qd::writeText(item.viewGuid, spec.guid);
            item.itemNumber = i;
            item.itemKind = QD_CAMERA_VIEW_ITEM;
            qd::writeText(item.channelGuid, "ch-" + std::to_string(i % 4 + 1));
            group.items.push_back(item);
        }
    }
    return group;
}

inline CClientContent setupContent(const std::vector<ViewSpec>& views)
{
    CClientContent c = yq_test::content(4);
    c.user.rights.SharedViews = 1;
    c.user.rights.PrivateViews = 1;
    c.viewGroups.push_back(privateGroup(views));
    return c;
}

// A notification as the router saw it.
struct Sent {
    int type;
    const void* data;
    int nodeStatus = -1;               // of the node of a 14, when it was sent
    std::vector<CTreeNodeInfo*> nodes; // of an 11
};

class SetupWorld {
public:
    explicit SetupWorld(const std::vector<ViewSpec>& views) : m_world(setupContent(views), true)
    {
        EXPECT_TRUE(m_world.loggedIn());
        ClientParams::setDefaultFolder(m_params.path());
        IClientUiElement::setNotifyCallBack(&SetupWorld::route, this);
    }
    ~SetupWorld()
    {
        m_page.reset();
        IClientUiElement::setNotifyCallBack(nullptr, nullptr);
        // The models are bound to this world's client.
        YqLogic::ReleaseInstance();
        ClientParams::setDefaultFolder(QString());
    }
    SetupWorld(const SetupWorld&) = delete;
    SetupWorld& operator=(const SetupWorld&) = delete;

    // The widget under test, shown; notifications go to receiver when set.
    template <typename W>
    W* show(std::unique_ptr<W> widget, std::function<void(const YQ::_NOTIFY_PARAM*)> receiver = nullptr)
    {
        W* shown = widget.get();
        shown->resize(1200, 800);
        shown->show();
        m_page = std::move(widget);
        m_receiver = std::move(receiver);
        return shown;
    }

    CClient* client() { return m_world.client(); }
    // A node of the shared view tree.
    CTreeNodeInfo* sharedView(const std::string& guid)
    {
        for (CTreeNodeInfo* node : CTreeNodeInfo::ViewTreeToViewList(client()->GetViewGroupTree(), nullptr,
                                                                     TreeNodeType_View)) {
            if (guid == node->GetGuid())
                return node;
        }
        return nullptr;
    }
    CTreeNodeInfo* channel(const std::string& guid)
    {
        for (CTreeNodeInfo* node :
             CTreeNodeInfo::DeviceTreeToDeviceList(client()->GetDeviceTree(), nullptr, TreeNodeType_Channel)) {
            if (guid == node->GetGuid())
                return node;
        }
        return nullptr;
    }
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
    static int route(const YQ::_NOTIFY_PARAM* n, void* user)
    {
        auto* self = static_cast<SetupWorld*>(user);
        Sent s{n->type, n->data, -1, {}};
        auto* node = static_cast<CTreeNodeInfo*>(const_cast<void*>(n->data));
        if (n->type == YQ::NotifyViewDeleting && node != nullptr)
            s.nodeStatus = node->GetNodeStatus();
        if (n->type == YQ::NotifyAutoFill && n->data != nullptr)
            s.nodes = *static_cast<const std::vector<CTreeNodeInfo*>*>(n->data);
        self->sent.push_back(s);
        if (self->m_receiver) {
            self->m_receiver(n);
            return 0;
        }
        // Whoever takes a cell's panel owns it.
        if (n->type == YQ::NotifyPropertyPanel)
            delete static_cast<QWidget*>(const_cast<void*>(n->data));
        return 0;
    }

    yq_test::ClientWorld m_world;
    QTemporaryDir m_params;
    std::unique_ptr<QWidget> m_page;
    std::function<void(const YQ::_NOTIFY_PARAM*)> m_receiver;
};

} // namespace setup_test
