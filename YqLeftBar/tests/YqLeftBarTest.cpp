// The left bar over the client logic's models filled from a test client:
// the models through the bar's filter, opening and re-opening a view, channel
// status, the channel filter, drags, the view carousel and foreign events.
#include "ClientContent.h"
#include "ModelCheck.h"

#include <ClientParams.h>
#include <RecordListDelegate.h>
#include <TreeItemDelegate.h>
#include <TreeNodeDrag.h>
#include <VideoModel.h>
#include <ViewGroupModel.h>
#include <YqLeftBar.h>
#include <YqLogic.h>

#include <QApplication>
#include <QIcon>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>

#include <qd/QdEvents.h>
#include <sharedata/CTreeNodeInfo.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using yqtest::statusEvent;

// What the bar sent through the notification channel; a carousel's views
// are copied, their vector lives only for the call.
struct Sent {
    int type = 0;
    const void* data = nullptr;
    std::vector<CTreeNodeInfo*> views;
};

std::vector<Sent>& sent()
{
    static std::vector<Sent> list;
    return list;
}

int record(const YQ::_NOTIFY_PARAM* param, void*)
{
    Sent s;
    s.type = param->type;
    s.data = param->data;
    if (param->type == YQ::NotifyViewCarousel)
        s.views = *static_cast<const std::vector<CTreeNodeInfo*>*>(param->data);
    sent().push_back(s);
    return 0;
}

QD_VIEW_RECORD viewRecord(const char* guid, const char* group, const char* name)
{
    QD_VIEW_RECORD v;
    qd::zeroFill(v);
    qd::writeText(v.guid, guid);
    qd::writeText(v.groupGuid, group);
    qd::writeText(v.name, name);
    v.layoutType = QD_LAYOUT_2X2;
    return v;
}

// Three devices of two channels ("Cam <d>-<c>"), and one shared view group
// with the group "Lobby" holding the views "Door", "Hall" and "Yard".
CClientContent barContent()
{
    CClientContent content = yqtest::deviceContent(3, 2);
    CClientViewGroup group;
    qd::writeText(group.info.guid, "vg-shared");
    group.info.viewGroupType = QD_VIEW_GROUP_SHARED;
    QD_GROUP_RECORD lobby;
    qd::zeroFill(lobby);
    qd::writeText(lobby.guid, "g-lobby");
    qd::writeText(lobby.name, "Lobby");
    group.groups = {lobby};
    group.views = {viewRecord("v-door", "g-lobby", "Door"), viewRecord("v-hall", "g-lobby", "Hall"),
                   viewRecord("v-yard", "g-lobby", "Yard")};
    content.viewGroups.push_back(group);
    return content;
}

QImage decoration(const QModelIndex& index)
{
    return index.data(Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage();
}

class LeftBar : public ::testing::Test {
protected:
    LeftBar() : m_client(barContent())
    {
        sent().clear();
        IClientUiElement::setNotifyCallBack(&record, nullptr);
        ClientParams::setDefaultFolder(m_params.path());
        m_bar = std::make_unique<YqLeftBar>();
        m_bar->resize(280, 700);
        m_bar->show();
        m_bar->init(YQ::RealPlayTab, YQ::NormalState, nullptr);
        m_devices = m_bar->findChild<QTreeView*>("deviceTree");
        m_views = m_bar->findChild<QTreeView*>("viewTree");
        m_filter = m_bar->findChild<QLineEdit*>("deviceFilterEdit");
        m_carousel = m_bar->findChild<QToolButton*>("viewCarouselBtn");
    }
    ~LeftBar() override
    {
        m_bar.reset();
        ClientParams::setDefaultFolder(QString());
        IClientUiElement::setNotifyCallBack(nullptr, nullptr);
        // The shared models are bound to this test's client.
        YqLogic::instance()->unInit();
    }

    void SetUp() override
    {
        ASSERT_NE(nullptr, m_devices);
        ASSERT_NE(nullptr, m_views);
        ASSERT_NE(nullptr, m_filter);
        ASSERT_NE(nullptr, m_carousel);
    }

    QModelIndex view(const char* guid) { return yqViewGroupModel()->findByGUID(QString::fromLatin1(guid), {}); }

    QModelIndex shownChannel(const char* guid)
    {
        QSortFilterProxyModel* proxy = qobject_cast<QSortFilterProxyModel*>(m_devices->model());
        return proxy->mapFromSource(yqVideoModel()->findByGUID(QString::fromLatin1(guid)));
    }

    // The rows the device tree shows, top to bottom, indented by depth.
    std::vector<std::string> shownRows()
    {
        std::vector<std::string> rows;
        for (QModelIndex i = m_devices->model()->index(0, 0); i.isValid(); i = m_devices->indexBelow(i)) {
            int depth = 0;
            for (QModelIndex up = i.parent(); up.isValid(); up = up.parent())
                ++depth;
            rows.push_back(std::string(static_cast<size_t>(depth) * 2, ' ') + i.data().toString().toStdString());
        }
        return rows;
    }

    // As the window system delivers it: a click, then the second press as a
    // double click, then its release. (QTest's double click sends no
    // release before the double click, which an extended selection, still
    // drag-selecting, ignores.)
    void doubleClick(QTreeView* tree, const QModelIndex& index)
    {
        const QPoint at = tree->visualRect(index).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QMouseEvent second(QEvent::MouseButtonDblClick, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton,
                           Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &second);
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    yqtest::TestClient m_client;
    QTemporaryDir m_params;
    std::unique_ptr<YqLeftBar> m_bar;
    QTreeView* m_devices = nullptr;
    QTreeView* m_views = nullptr;
    QLineEdit* m_filter = nullptr;
    QToolButton* m_carousel = nullptr;
};

} // namespace

TEST_F(LeftBar, TreesShowTheSharedModelsAndPassTheModelTester)
{
    auto* proxy = qobject_cast<QSortFilterProxyModel*>(m_devices->model());
    ASSERT_NE(nullptr, proxy);
    EXPECT_EQ(yqVideoModel(), proxy->sourceModel());
    EXPECT_EQ(yqViewGroupModel(), m_views->model()) << "the view tree edits the shared tree, not a copy";

    {
        yq_test::ModelCheck check(proxy);
        QTest::keyClicks(m_filter, "cam 1");
        __tagQdOnlineStatus status;
        __tagQdEventInfo event = statusEvent(status, 3, "ch-1-0");
        m_bar->setEvent(&event, 1, 0);
        m_filter->clear();
        yqVideoModel()->reSetDeviceTreeNode(m_client.deviceTree());
        EXPECT_EQ(0, check.failures());
    }
    {
        // One check at a time: each takes over the message handler.
        yq_test::ModelCheck check(m_views->model());
        EXPECT_EQ(0, check.failures());
    }
    EXPECT_TRUE(m_devices->isExpanded(proxy->index(0, 0))) << "a rebound tree is shown open again";
}

TEST_F(LeftBar, DoubleClickedViewOpensAndIsReopenedAfterLogin)
{
    m_bar->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_bar.get()));
    const QModelIndex hall = view("v-hall");
    ASSERT_TRUE(hall.isValid());
    CTreeNodeInfo* hallNode = static_cast<CTreeNodeInfo*>(hall.internalPointer());

    doubleClick(m_views, hall.parent());
    EXPECT_TRUE(sent().empty()) << "a group opens nothing";
    EXPECT_TRUE(ClientParams(m_params.path()).lastViewNodeGuid().isEmpty());
    m_views->expandAll(); // the double click folded the group
    doubleClick(m_views, hall);
    ASSERT_EQ(1u, sent().size());
    EXPECT_EQ(YQ::NotifyOpenView, sent()[0].type);
    EXPECT_EQ(hallNode, sent()[0].data);
    EXPECT_EQ(QStringLiteral("v-hall"), ClientParams(m_params.path()).lastViewNodeGuid());

    // The next login's bar: nothing selected until asked.
    m_bar->unInit(nullptr);
    m_bar->init(YQ::RealPlayTab, YQ::NormalState, nullptr);
    EXPECT_FALSE(m_views->selectionModel()->hasSelection());
    sent().clear();
    m_bar->selectLastViewNode();
    ASSERT_EQ(1u, sent().size());
    EXPECT_EQ(YQ::NotifyOpenView, sent()[0].type);
    EXPECT_EQ(hallNode, sent()[0].data);
    EXPECT_EQ(hall, m_views->currentIndex());
    EXPECT_TRUE(m_views->selectionModel()->isSelected(hall));
}

TEST_F(LeftBar, NoLastViewOrAGoneOneOpensNothing)
{
    for (const char* guid : {"", "v-gone", "g-lobby"}) {
        ClientParams(m_params.path()).setLastViewNodeGuid(QString::fromLatin1(guid));
        sent().clear();
        m_bar->selectLastViewNode();
        EXPECT_TRUE(sent().empty()) << guid;
        EXPECT_FALSE(m_views->selectionModel()->hasSelection()) << guid;
    }
}

TEST_F(LeftBar, ChannelStatusChangesTheChannelsLookAndOtherEventsDoNot)
{
    const QModelIndex channel = shownChannel("ch-2-1");
    ASSERT_TRUE(channel.isValid());
    const QImage online = decoration(channel);
    ASSERT_FALSE(online.isNull());
    QSignalSpy changed(m_devices->model(), &QAbstractItemModel::dataChanged);

    __tagQdOnlineStatus status;
    __tagQdEventInfo offline = statusEvent(status, 3, "ch-2-1");
    __tagQdEventInfo alarm = offline;
    alarm.type = qd::data_event::Alarm;
    __tagQdEventInfo recording = offline;
    recording.type = qd::data_event::RecordingStatus;
    m_bar->setEvent(nullptr, 0, 0);
    m_bar->setEvent(&alarm, 1, 0);
    m_bar->setEvent(&recording, 1, 0);
    EXPECT_EQ(0, changed.count());
    EXPECT_EQ(online, decoration(channel));

    m_bar->setEvent(&offline, 1, 0);
    // The filter re-checks the channel's parents as well.
    bool channelChanged = false;
    for (const QList<QVariant>& signal : changed)
        channelChanged = channelChanged || signal[0].toModelIndex() == channel;
    EXPECT_TRUE(channelChanged);
    EXPECT_NE(online, decoration(channel));

    __tagQdEventInfo back = statusEvent(status, 1, "ch-2-1");
    m_bar->setEvent(&back, 1, 0);
    EXPECT_EQ(online, decoration(channel));
}

TEST_F(LeftBar, FilterKeepsMatchingChannelsWithTheirParents)
{
    struct Case {
        const char* typed;
        std::vector<std::string> rows;
    };
    const std::vector<std::string> all = {"Main server", "  Device 0", "    Cam 0-0", "    Cam 0-1",
                                          "  Device 1", "    Cam 1-0", "    Cam 1-1", "  Device 2",
                                          "    Cam 2-0", "    Cam 2-1"};
    const Case cases[] = {
        {"", all},
        {"cam 1-1", {"Main server", "  Device 1", "    Cam 1-1"}},
        {"CAM 2", {"Main server", "  Device 2", "    Cam 2-0", "    Cam 2-1"}},
        {"-0", {"Main server", "  Device 0", "    Cam 0-0", "  Device 1", "    Cam 1-0", "  Device 2",
                "    Cam 2-0"}},
        {"Device 1", {}},   // device and server names are not searched
        {"Main", {}},
        {"cam 9", {}},
        {"  cam 0-1 ", {"Main server", "  Device 0", "    Cam 0-1"}},
    };
    for (const Case& c : cases) {
        m_filter->clear();
        QTest::keyClicks(m_filter, c.typed);
        EXPECT_EQ(c.rows, shownRows()) << '"' << c.typed << '"';
    }

    // Clearing by hand shows every row open again; unInit and init clear it too.
    QTest::keyClicks(m_filter, "cam 2");
    m_filter->clear();
    EXPECT_EQ(all, shownRows());
    QTest::keyClicks(m_filter, "cam 2");
    m_bar->unInit(nullptr);
    EXPECT_TRUE(m_filter->text().isEmpty());
    EXPECT_EQ(all, shownRows());
    QTest::keyClicks(m_filter, "cam 2");
    m_bar->init(YQ::RealPlayTab, YQ::NormalState, nullptr);
    EXPECT_TRUE(m_filter->text().isEmpty());
    EXPECT_EQ(all, shownRows());
}

TEST_F(LeftBar, DragCarriesTheChannelAsTheDeviceModelMakesIt)
{
    QTest::keyClicks(m_filter, "cam 2-1");
    EXPECT_TRUE(m_devices->dragEnabled());
    const QModelIndex channel = shownChannel("ch-2-1");
    ASSERT_TRUE(channel.isValid());
    std::unique_ptr<QMimeData> mime(m_devices->model()->mimeData({channel}));
    ASSERT_NE(nullptr, mime);
    EXPECT_EQ(QStringList{TreeNodeDrag::mimeType()}, mime->formats());
    EXPECT_EQ(yqVideoModel()->findByGUID("ch-2-1").internalPointer(),
              TreeNodeDrag::nodeFromDrop(mime.get(), m_devices, {m_client.deviceTree()}));
}

TEST_F(LeftBar, CarouselButtonStartsAndStopsTheSelectedViews)
{
    QItemSelectionModel* selection = m_views->selectionModel();
    EXPECT_FALSE(m_carousel->isEnabled()) << "nothing selected";
    selection->select(view("v-yard"), QItemSelectionModel::Select);
    EXPECT_FALSE(m_carousel->isEnabled()) << "one view is no carousel";
    selection->select(view("v-door"), QItemSelectionModel::Select);
    ASSERT_TRUE(m_carousel->isEnabled());

    QTest::mouseClick(m_carousel, Qt::LeftButton);
    ASSERT_EQ(1u, sent().size());
    EXPECT_EQ(YQ::NotifyViewCarousel, sent()[0].type);
    const std::vector<CTreeNodeInfo*> expected = {static_cast<CTreeNodeInfo*>(view("v-door").internalPointer()),
                                                  static_cast<CTreeNodeInfo*>(view("v-yard").internalPointer())};
    EXPECT_EQ(expected, sent()[0].views) << "the selected views in tree order";
    EXPECT_TRUE(m_carousel->isChecked());

    // The main window's carousel mode, then the selection goes: the
    // running carousel can still be stopped.
    m_bar->setMode(YQ::CarouselMode);
    selection->clearSelection();
    EXPECT_TRUE(m_carousel->isChecked());
    ASSERT_TRUE(m_carousel->isEnabled());
    QTest::mouseClick(m_carousel, Qt::LeftButton);
    ASSERT_EQ(2u, sent().size());
    EXPECT_EQ(YQ::NotifyViewCarousel, sent()[1].type);
    EXPECT_FALSE(m_carousel->isChecked());
    EXPECT_FALSE(m_carousel->isEnabled());

    // The modes alone set the button and send nothing.
    m_bar->setMode(YQ::CarouselMode);
    EXPECT_TRUE(m_carousel->isChecked());
    EXPECT_TRUE(m_carousel->isEnabled());
    EXPECT_EQ(YQ::CarouselMode, m_bar->mode());
    m_bar->setMode(YQ::NormalMode);
    EXPECT_FALSE(m_carousel->isChecked());
    EXPECT_EQ(2u, sent().size());
}

// The record list belongs to the playback tab: hidden on the live tab,
// shown and searching the view's channels on the playback tab; a search
// that finds nothing says so in the list.
TEST_F(LeftBar, TheRecordListShowsOnThePlaybackTabAndSearchesTheViewsChannels)
{
    auto* pane = m_bar->findChild<QWidget*>("recordPane");
    auto* list = m_bar->findChild<QListView*>("recordList");
    ASSERT_NE(nullptr, pane);
    ASSERT_NE(nullptr, list);
    EXPECT_FALSE(pane->isVisible());

    std::vector<QD_CHANNEL_PARAM> records(1);
    qd::zeroFill(records[0]);
    qd::writeText(records[0].guid, "ch-1-1");
    std::vector<QD_CHANNEL_PARAM*> cells = {&records[0]};
    YQ::_NOTIFY_PARAM channels;
    channels.type = YQ::NotifyCellChannels;
    channels.data = &cells;
    m_bar->setNotify(&channels);
    EXPECT_EQ(nullptr, list->model()) << "no search on the live tab";

    m_bar->setTab(YQ::PlayBackTab);
    EXPECT_TRUE(pane->isVisible());
    ASSERT_NE(nullptr, list->model());
    // The test client answers no search: the channel ends without pieces.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return list->model()->rowCount() == 1 &&
               list->model()->index(0, 0).data().toString() == "__rec_list_empty__";
    }));
    EXPECT_EQ("No record found", RecordListDelegate::markerText(list->model()->index(0, 0)));
    // A second switch to the tab searches again only for other channels.
    QAbstractItemModel* searched = list->model();
    m_bar->setTab(YQ::RealPlayTab);
    EXPECT_FALSE(pane->isVisible());
    m_bar->setTab(YQ::PlayBackTab);
    EXPECT_EQ(searched, list->model());
    m_bar->setNotify(&channels);
    EXPECT_NE(nullptr, list->model());
    // Log-out leaves no list behind.
    m_bar->unInit(nullptr);
    EXPECT_EQ(nullptr, list->model());
}

// Rows of a fixed-width bar cut a long name; its tip shows it whole. A name
// that fits has no tip, and a tip of the model's own is kept.
TEST(TreeRows, ACutNameShowsWholeInItsTip)
{
    QStandardItemModel model;
    const QString longName = QStringLiteral("Simulated device_16 of the second floor");
    model.appendRow(new QStandardItem(longName));
    model.appendRow(new QStandardItem(QStringLiteral("Cam")));
    auto* ownTip = new QStandardItem(longName);
    ownTip->setToolTip(QStringLiteral("the model's tip"));
    model.appendRow(ownTip);
    QTreeView tree;
    tree.setItemDelegate(new TreeItemDelegate(&tree));
    tree.setModel(&model);
    tree.setHeaderHidden(true);
    tree.resize(140, 200);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));

    const struct {
        int row;
        QString tip;
    } table[] = {{0, longName}, {1, QString()}, {2, QStringLiteral("the model's tip")}};
    for (const auto& c : table) {
        SCOPED_TRACE(c.row);
        QToolTip::hideText();
        ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
        const QPoint at = tree.visualRect(model.index(c.row, 0)).center();
        QHelpEvent help(QEvent::ToolTip, at, tree.viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree.viewport(), &help);
        EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(), c.tip);
    }
}
