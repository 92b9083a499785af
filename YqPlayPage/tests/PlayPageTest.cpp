// The live view page: its view, the view it opens and its tab kind.
#include <PlayPage.h>
#include <LayoutItem.h>
#include <PlayView.h>

#include <sharedata/CTreeNodeInfo.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct NodeRelease {
    void operator()(CTreeNodeInfo* node) const { CTreeNodeInfo::ReleaseTreeNode(node); }
};
using Node = std::unique_ptr<CTreeNodeInfo, NodeRelease>;

Node viewNode(const char* name)
{
    QD_VIEW_RECORD view;
    qd::zeroFill(view);
    qd::writeText(view.guid, "view-1");
    qd::writeText(view.name, name);
    return Node(CTreeNodeInfo::CreateNode(TreeNodeType_View, &view, 1));
}

YQ::_NOTIFY_PARAM openView(const CTreeNodeInfo* node)
{
    YQ::_NOTIFY_PARAM notification;
    notification.type = YQ::NotifyOpenView;
    notification.data = node;
    return notification;
}

} // namespace

TEST(PlayPage, HasAViewFillingItThatTakesItsLayouts)
{
    PlayPage page;
    EXPECT_EQ(1, page.pageData().pageType);
    EXPECT_EQ("Live View", page.pageData().name);
    EXPECT_TRUE(page.pageData().independentWindow);
    PlayView* view = page.playView();
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(&page, view->parentWidget());
    page.resize(640, 480);
    page.show();
    EXPECT_EQ(page.rect(), view->geometry());

    EXPECT_EQ(-1, view->layoutType());
    EXPECT_EQ(-1, view->layoutTypeProperty());
    view->setLayoutType(QD_LAYOUT_2X2, QD_ASPECT_1_1);
    EXPECT_EQ(4, view->numToShow());
    view->setLayoutType(QD_LAYOUT_2X3, QD_ASPECT_4_3);
    EXPECT_EQ(3, view->layoutType());
    EXPECT_EQ(0, view->layoutTypeProperty());
    EXPECT_EQ(6, view->numToShow());
}

TEST(PlayPage, AnOpenedViewNodeNamesThePageOtherNodesDoNot)
{
    PlayPage page;
    Node view = viewNode("Lobby \xc3\xa4");
    QD_GROUP_RECORD group;
    qd::zeroFill(group);
    qd::writeText(group.guid, "group-1");
    Node other(CTreeNodeInfo::CreateNode(TreeNodeType_Group, &group, 1));
    ASSERT_TRUE(view && other);

    YQ::_NOTIFY_PARAM notOpen = openView(other.get());
    page.setNotify(&notOpen);
    YQ::_NOTIFY_PARAM empty = openView(nullptr);
    page.setNotify(&empty);
    EXPECT_EQ(nullptr, page.pageData().viewNode);
    EXPECT_EQ("Live View", page.pageData().name);

    YQ::_NOTIFY_PARAM open = openView(view.get());
    page.setNotify(&open);
    EXPECT_EQ(view.get(), page.pageData().viewNode);
    EXPECT_EQ(QString::fromUtf8("Lobby \xc3\xa4"), page.pageData().name);
    EXPECT_EQ((std::vector<int>{8, 8, 8}), page.notifyTypes());
    // The view opened it too: a 1x1 view without items is an empty cell.
    EXPECT_EQ(view.get(), page.playView()->viewNode());
    EXPECT_EQ(1, page.playView()->numToShow());
}

TEST(PlayPage, TheTabSetsThePlaybackKind)
{
    PlayPage page;
    page.init(YQ::PlayBackTab, YQ::NormalState, nullptr);
    EXPECT_EQ(1, page.pageData().tabKind);
    page.setTab(YQ::RealPlayTab);
    EXPECT_EQ(0, page.pageData().tabKind);
    page.setTab(YQ::PlayBackTab);
    EXPECT_EQ(1, page.pageData().tabKind);
    EXPECT_EQ(2, page.count("setTab"));
    EXPECT_EQ(YQ::PlayBackTab, page.playView()->tab()) << "the view follows the page";
    page.setState(YQ::SettingState);
    EXPECT_EQ(YQ::SettingState, page.playView()->item(120)->state());
    page.unInit(nullptr);
    EXPECT_EQ(-1, page.playView()->layoutType());

    PlayPage live;
    live.init(YQ::RealPlayTab, YQ::NormalState, nullptr);
    EXPECT_EQ(0, live.pageData().tabKind);
}
