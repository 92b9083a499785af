// The device tree models over a CClient filled through its test seam: the
// model contract, channel status events, look-ups, runs of channels, the
// filter, drags, and the summary models with their additional items.
#include "ClientContent.h"
#include "SummaryListModel.h"
#include "SummaryModel.h"
#include "VideoListModel.h"
#include "VideoModel.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QIcon>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>

#include <qd/QdEvents.h>

#include <gtest/gtest.h>

#include <memory>

using yqtest::TestClient;

namespace {

using yqtest::statusEvent;

// Loads a skin file from beside the test program. A missing file is reported as a non-fatal
// failure, so the test goes on and its image comparison fails as well.
QImage skinImage(const char* file)
{
    QImage image(QCoreApplication::applicationDirPath() + QStringLiteral("/skin/client/default/Logic/") +
                 QString::fromLatin1(file));
    EXPECT_FALSE(image.isNull()) << file << " is missing beside the test program";
    // Pixmaps hold premultiplied pixels: compare in that form, or half-transparent
    // pixels differ by rounding alone.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Renders the icon at 16 by 16 and converts it to the same format as skinImage, because QImage
// equality also depends on size and format.
QImage iconImage(const QVariant& decoration)
{
    return decoration.value<QIcon>().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Turns nodes into their guids, so a failed comparison prints which channels came and in what
// order instead of bare addresses.
std::vector<std::string> channelGuids(const std::vector<CTreeNodeInfo*>& nodes)
{
    std::vector<std::string> out;
    for (CTreeNodeInfo* node : nodes)
        out.push_back(node->GetGuid());
    return out;
}

// Holds a client with two devices of three channels each: channel ch-1-2 is the third one of
// device dev-1 and shows as "Cam 1-2". GoogleTest builds a new fixture for each test, so a test
// may change the tree. The models are locals of the test body and are gone before the client is.
class DeviceTree : public ::testing::Test {
protected:
    DeviceTree() : m_client(yqtest::deviceContent(2, 3)) {}

    TestClient m_client;
};

} // namespace

TEST_F(DeviceTree, VideoModelFollowsChannelStatus)
{
    VideoModel model;
    // Checks the model contract whenever the model signals a change and ends the program at the
    // first breach. It is attached before the tree is bound, so that reset is checked too.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(0, model.rowCount()) << "nothing before a tree is bound";
    model.reSetDeviceTreeNode(m_client.deviceTree());
    ASSERT_EQ(1, model.rowCount());
    QModelIndex server = model.index(0, 0);
    EXPECT_EQ(QStringLiteral("Main server"), model.data(server).toString());
    EXPECT_EQ(Qt::ItemIsEnabled, model.flags(server));
    QModelIndex device = model.index(1, 0, server);
    EXPECT_EQ(QStringLiteral("Device 1"), model.data(device).toString());
    ASSERT_EQ(3, model.rowCount(device));
    // This index is used through all the status events below, which is valid because they change
    // data without resetting the model.
    QModelIndex channel = model.index(2, 0, device);
    EXPECT_EQ(QStringLiteral("Cam 1-2"), model.data(channel).toString());
    EXPECT_EQ(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled, model.flags(channel));
    EXPECT_EQ(skinImage("expander-video.png"), iconImage(model.data(channel, Qt::DecorationRole)));
    EXPECT_EQ(skinImage("server.png"), iconImage(model.data(server, Qt::DecorationRole)));

    struct Step {
        int state;
        int offline;
        const char* icon;
    };
    // Each step flips the state left by the one before: offline, online, offline, online. An event
    // that has no effect therefore shows up as a wrong icon and flag.
    const Step steps[] = {
        {3, 1, "expander-video-offline.png"},
        {1, 0, "expander-video.png"},
        {2, 1, "expander-video-offline.png"},
        {7, 0, "expander-video.png"}, // any other state counts as online
    };
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    for (const Step& step : steps) {
        changed.clear();
        __tagQdOnlineStatus status;
        __tagQdEventInfo event = statusEvent(status, step.state, "ch-1-2");
        model.setEvent(&event, 0, 0);
        // An assertion that stops the test, because the next line reads the first recorded signal
        // and would index an empty list without it.
        ASSERT_EQ(1, changed.count()) << step.state;
        EXPECT_EQ(channel, changed[0][0].toModelIndex());
        EXPECT_EQ(step.offline, static_cast<CTreeNodeInfo*>(channel.internalPointer())->GetChannelParam()->offline);
        EXPECT_EQ(skinImage(step.icon), iconImage(model.data(channel, Qt::DecorationRole))) << step.state;
    }

    changed.clear();
    __tagQdOnlineStatus status;
    // None of the events from here on may have an effect: an unknown guid, a device's guid,
    // another event type, no data and no event at all. Those with data carry state 3, which would
    // put a channel offline if it were applied.
    __tagQdEventInfo unknown = statusEvent(status, 3, "ch-9-9");
    model.setEvent(&unknown, 0, 0);
    __tagQdEventInfo deviceGuid = statusEvent(status, 3, "dev-0");
    model.setEvent(&deviceGuid, 0, 0);
    __tagQdEventInfo otherType = statusEvent(status, 3, "ch-0-0");
    otherType.type = qd::data_event::Alarm;
    model.setEvent(&otherType, 0, 0);
    __tagQdEventInfo noData = statusEvent(status, 3, "ch-0-0");
    noData.data = nullptr;
    model.setEvent(&noData, 0, 0);
    model.setEvent(nullptr, 0, 0);
    EXPECT_EQ(0, changed.count());
    // The last step above left ch-1-2 online again, so every channel must still read 0 here.
    for (CTreeNodeInfo* node : CTreeNodeInfo::DeviceTreeToDeviceList(m_client.deviceTree(), nullptr, 5))
        EXPECT_EQ(0, node->GetChannelParam()->offline) << node->GetGuid();
}

TEST_F(DeviceTree, VideoModelLookUpsAndRuns)
{
    VideoModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.reSetDeviceTreeNode(m_client.deviceTree());
    EXPECT_FALSE(model.findByGUID(QString()).isValid());
    EXPECT_FALSE(model.findByGUID(QStringLiteral("dev-1")).isValid()) << "only channels are found";
    EXPECT_FALSE(model.findByGUID(QStringLiteral("srv-1")).isValid());
    QModelIndex found = model.findByGUID(QStringLiteral("ch-0-2"));
    ASSERT_TRUE(found.isValid());
    EXPECT_EQ(QStringLiteral("Cam 0-2"), model.data(found).toString());
    // Going up twice leads from the channel over its device to the server row.
    EXPECT_EQ(model.index(0, 0, QModelIndex()), model.parent(model.parent(found)));

    EXPECT_EQ(6u, model.nodeList(QModelIndex()).size());
    // A channel index gives the run from that channel to the end of the tree, across devices: the
    // last channel of device 0, then all three of device 1.
    EXPECT_EQ((std::vector<std::string>{"ch-0-2", "ch-1-0", "ch-1-1", "ch-1-2"}), channelGuids(model.nodeList(found)));
    EXPECT_EQ(6u, model.nodeList(model.parent(found)).size()) << "a device index gives every channel";

    // A channel shows no rows even when the tree gives it children, and a
    // device whose channels were taken out shows none.
    CTreeNodeInfo* channel = static_cast<CTreeNodeInfo*>(found.internalPointer());
    __tagQdChannelParam extra = yqtest::channel("ch-extra", "dev-0", "extra", 9);
    // The tree is changed directly, so the model gets no notice of it. It has to be bound again
    // before its rows are read.
    channel->InsertChildNode(CTreeNodeInfo::CreateNode(TreeNodeType_Channel, &extra, 1));
    model.reSetDeviceTreeNode(m_client.deviceTree());
    EXPECT_EQ(0, model.rowCount(model.findByGUID(QStringLiteral("ch-0-2"))));
    // Taken from the node and not from the index found earlier, since the reset has made that
    // index invalid.
    CTreeNodeInfo* device = channel->GetParentNode();
    // A copy of the child list, because removing children while walking the device's own list
    // could invalidate the loop. It also keeps the pointers for the release at the end.
    std::vector<CTreeNodeInfo*> taken = device->GetChildrenNode();
    for (CTreeNodeInfo* child : taken)
        device->RemoveChildNode(child);
    model.reSetDeviceTreeNode(m_client.deviceTree());
    EXPECT_EQ(0, model.rowCount(model.index(0, 0, model.index(0, 0))));
    // Six channels less the three taken out leaves those of device 1.
    EXPECT_EQ(3u, model.nodeList(QModelIndex()).size());
    // Removed nodes no longer belong to the tree, so the test has to release them. That comes
    // last, after the final use of the model.
    for (CTreeNodeInfo* child : taken)
        CTreeNodeInfo::ReleaseTreeNode(child);
}

TEST_F(DeviceTree, DragsCarryTheFirstNodeOnly)
{
    VideoModel tree;
    tree.reSetDeviceTreeNode(m_client.deviceTree());
    VideoListModel list;
    list.reSetDeviceTreeNode(m_client.deviceTree());
    QModelIndex first = tree.findByGUID(QStringLiteral("ch-1-0"));
    QModelIndexList three{first, tree.findByGUID(QStringLiteral("ch-1-1")), tree.findByGUID(QStringLiteral("ch-1-2"))};
    for (QAbstractItemModel* model : {static_cast<QAbstractItemModel*>(&tree), static_cast<QAbstractItemModel*>(&list)}) {
        // Both selections start at the same node: rows 0 to 2 of the list are the channels of
        // device 0, so row 3 is ch-1-0. One expected payload therefore serves both models.
        QModelIndexList indexes = model == &tree ? three : QModelIndexList{list.index(3), list.index(4)};
        // The caller owns the object that mimeData returns.
        std::unique_ptr<QMimeData> mime(model->mimeData(indexes));
        ASSERT_NE(nullptr, mime);
        EXPECT_EQ(QStringList{QStringLiteral("pointer/CTreeNodeInfo")}, mime->formats());
        // The payload is the node's address written as a decimal number, so it has meaning only
        // inside this process and while the node exists.
        EXPECT_EQ(QByteArray::number(reinterpret_cast<qlonglong>(first.internalPointer())),
                  mime->data(QStringLiteral("pointer/CTreeNodeInfo")));
        EXPECT_EQ(nullptr, model->mimeData({}));
    }
}

TEST_F(DeviceTree, VideoListModelFiltersWithinAReset)
{
    VideoListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.reSetDeviceTreeNode(m_client.deviceTree());
    ASSERT_EQ(6, model.rowCount());
    EXPECT_EQ(QStringLiteral("Cam 0-0"), model.data(model.index(0)).toString());
    EXPECT_EQ(skinImage("expander-video.png"), iconImage(model.data(model.index(0), Qt::DecorationRole)));
    EXPECT_EQ((std::vector<std::string>{"ch-1-0", "ch-1-1", "ch-1-2"}), channelGuids(model.nodeList(model.index(3))));
    EXPECT_EQ(6u, model.nodeList(QModelIndex()).size());

    // Counts resets from here on, leaving out the one from binding the tree. A filter change must
    // cause exactly one.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // Matches without regard to case: "cam 1" finds "Cam 1-0" to "Cam 1-2" but not "Cam 0-1",
    // where a 0 follows the space.
    model.setFilter(QStringLiteral("cam 1"));
    EXPECT_EQ(1, reset.count());
    EXPECT_EQ(3, model.rowCount());
    EXPECT_EQ(QStringLiteral("Cam 1-0"), model.data(model.index(0)).toString());
    model.setFilter(QString());
    EXPECT_EQ(6, model.rowCount()) << "an empty filter lists every channel";
    // The call reports success but must leave the channel's name as it was.
    EXPECT_TRUE(model.setData(model.index(0), QStringLiteral("x")));
    EXPECT_EQ(QStringLiteral("Cam 0-0"), model.data(model.index(0)).toString());
}

TEST_F(DeviceTree, SummaryModelsOfferChannelsAndAdditionalItems)
{
    SummaryModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(0, model.rowCount());
    CTreeNodeInfo* root = m_client.deviceTree();
    // Adds the HTML page, image and carousel entries to the tree. With the server and the three
    // kinds added below, that makes the seven top-level rows.
    SummaryModel::createMoreNode(root);
    // Further kinds a tree may hold: e-map, hot spot and an unlisted one.
    for (int type : {TreeNodeType_EMap, TreeNodeType_Hotspot, TreeNodeType_ViewItem})
        root->AddChildNode(CTreeNodeInfo::CreateNode(type, nullptr, 0));
    model.reSetSummaryTreeNode(root);
    ASSERT_EQ(7, model.rowCount());
    // Expected texts in row order. The last kind has no name in the model and reads "Error!".
    const char* names[] = {"Main server", "HTML Page", "Image", "Carousel", "EMap", "Hotspot", "Error!"};
    for (int row = 0; row < 7; ++row) {
        QModelIndex index = model.index(row, 0);
        EXPECT_EQ(QString::fromLatin1(names[row]), model.data(index).toString());
        EXPECT_FALSE(model.parent(index).isValid());
        EXPECT_EQ(row, model.row(static_cast<CTreeNodeInfo*>(index.internalPointer())));
        // Row 0 is the server, whose flags differ and are checked after the loop.
        if (row > 0) {
            EXPECT_EQ(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled, model.flags(index));
            EXPECT_EQ(skinImage("expander-event.png"), iconImage(model.data(index, Qt::DecorationRole)));
        }
    }
    QModelIndex server = model.index(0, 0);
    QModelIndex device = model.index(0, 0, server);
    EXPECT_EQ(Qt::ItemIsEnabled, model.flags(server)) << "servers and devices cannot be dragged";
    EXPECT_EQ(Qt::ItemIsEnabled, model.flags(device));
    EXPECT_EQ(skinImage("tree-folder.png"), iconImage(model.data(device, Qt::DecorationRole)));
    QModelIndex channel = model.index(1, 0, device);
    std::unique_ptr<QMimeData> mime(model.mimeData({channel}));
    EXPECT_EQ(QByteArray::number(reinterpret_cast<qlonglong>(channel.internalPointer())),
              mime->data(QStringLiteral("pointer/CTreeNodeInfo")));
    EXPECT_EQ(0, model.rowCount(channel));

    SummaryListModel list;
    QAbstractItemModelTester listTester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // This list needs no tree: it offers the three additional items by itself, which are entries 1
    // to 3 of the names above.
    ASSERT_EQ(3, list.rowCount());
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(QString::fromLatin1(names[row + 1]), list.data(list.index(row)).toString());
        EXPECT_EQ(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled, list.flags(list.index(row)));
    }
    EXPECT_FALSE(list.index(3).isValid());
    EXPECT_EQ(Qt::NoItemFlags, list.flags(QModelIndex()));
}
