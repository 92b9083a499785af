// The added-device model with CClient over a scratch database of the test
// server: adding found devices with their channels, rights and storage
// defaults, the device limit, deleting and editing, and writes the
// database refuses, which leave the tree and the rows as they were.
#include "AddedDeviceModel.h"
#include "ClientContent.h"
#include "SummaryModel.h"
#include "VideoListModel.h"
#include "VideoModel.h"
#include "YqLogic.h"

#include "mariadb/MariaDbFixture.h"
#include "mariadb/OwnAccount.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QDir>
#include <QSignalSpy>

#include <qd/QdEvents.h>
#include <sharedata/CSystemInfo.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

__tagQdDeviceNetParam found(int type, const std::string& address, const std::string& mac, int channels)
{
    __tagQdDeviceNetParam net;
    qd::zeroFill(net);
    net.vendor = QD_VENDER_QUENDRA;
    net.deviceType = static_cast<__enumQdDeviceType>(type);
    qd::writeText(net.address, address);
    qd::writeText(net.mac, mac);
    qd::writeText(net.name, "reported name");
    qd::writeText(net.userName, "admin");
    qd::writeText(net.password, "secret");
    net.port = 6858;
    net.port2 = 80;
    net.channelCount = channels;
    return net;
}

// Collects the channel names in child order, so comparing the result with a list checks the order
// as well as the texts. The node has to be a device: each child must carry a channel record.
std::vector<std::string> names(CTreeNodeInfo* device)
{
    std::vector<std::string> out;
    for (CTreeNodeInfo* channel : device->GetChildrenNode())
        out.push_back(qd::readText(channel->GetChannelParam()->name));
    return out;
}

// Counts the node and, by recursion, everything below it: a server with one device of one channel
// gives 3. Equal counts before and after a call show that no node was left behind or lost at any
// level.
int countNodes(CTreeNodeInfo* node)
{
    int count = 1;
    for (CTreeNodeInfo* child : node->GetChildrenNode())
        count += countNodes(child);
    return count;
}

// Each test gets a scratch database with three users and a client whose tree holds one server with
// one device of one channel. That device exists in the tree only and has no database row, so the
// device table holds one row fewer than the model does after an add.
class AddedDevices : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, but TearDown still runs, so TearDown has to
        // work with a client that was never made.
        ASSERT_TRUE(m_db.ready()) << "no test database (is the mariadb fixture running?)";
        // user-a, a Super User, is logged in; the others are Operators.
        for (const char* user : {"user-a", "user-b", "user-c"}) {
            __tagQdUserInfo u;
            qd::zeroFill(u);
            qd::writeText(u.guid, user);
            qd::writeText(u.userName, user);
            u.userType = user == std::string("user-a") ? QD_USER_SUPER : QD_USER_OPERATOR;
            // The stored users decide how many rights rows an add writes: one per channel and
            // user, so three for each new channel.
            ASSERT_TRUE(testing_support::storeUser(m_db, u));
        }
        connectDatabase();
        // One device is configured already: 10.0.0.1, port 6858.
        m_client = std::make_unique<yqtest::TestClient>(yqtest::deviceContent(1, 1));
    }
    void TearDown() override
    {
        // The models held by YqLogic are bound to the client's trees, so they are deleted before
        // the client is. In the other order they would outlive the nodes they point to. The next
        // test then gets new models, bound to its own client.
        YqLogic::instance()->unInit();
        m_client.reset();
        CSystemInfo::ReleaseInstence();
    }

    // As the client connects, then as user-a's own account.
    void connectDatabase()
    {
        // Tests also call this in mid-run, to connect again after they released CSystemInfo to
        // make the writes fail.
        ASSERT_TRUE(testing_support::connectAsClient(m_db));
        ASSERT_TRUE(testing_support::useOwnAccount(m_db, "user-a", "pw"));
    }
    // Returns the column called v, so a SELECT passed here must name its value that way. The
    // RENAME TABLE statements go through here too, with the returned text ignored.
    std::string scalar(const std::string& sql) { return m_db.scalar(sql, "v"); }
    // Reads one named column of all rows in result order. A null result set skips the loop and
    // gives an empty list, which the callers notice by its size.
    std::vector<std::string> column(const std::string& sql, const std::string& name)
    {
        std::vector<std::string> out;
        stowaccess::ResultSet* rs = m_db.admin().Query(m_db.name(), sql);
        while (rs != nullptr && rs->next()) {
            std::string value;
            rs->getString(name, value);
            out.push_back(value);
        }
        stowaccess::DataAccess::ReleaseResulitSet(rs);
        return out;
    }
    // Looks the server node up afresh at each call, so it follows a replaced client. The tree must
    // hold a server, because front() of an empty list is undefined.
    CTreeNodeInfo* server() { return m_client->deviceTree()->GetChildrenNode().front(); }

    // Declared before the client and therefore destroyed after it.
    testing_support::ScratchDatabase m_db;
    std::unique_ptr<yqtest::TestClient> m_client;
};

} // namespace

// One call adds three found devices, one of them configured already. The outcome is then followed
// through the tree, the dependent models and the database rows.
TEST_F(AddedDevices, AddsFoundDevicesWithChannelsRightsAndStorage)
{
    AddedDeviceModel model;
    // The tester checks the model contract whenever the model signals a change. In Fatal mode a
    // breach aborts the whole test program instead of failing one expectation.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(1, model.rowCount());
    // The accessor creates the model on first use, so calling it here, before the add, makes sure
    // there is a bound model whose reset can be counted.
    QSignalSpy videoReset(yqVideoModel(), &QAbstractItemModel::modelReset);
    QSignalSpy listReset(yqVideoListModel(), &QAbstractItemModel::modelReset);

    // The middle entry repeats the address and port of the configured device and is left out: 1 +
    // 3 - 1 = 3 rows.
    std::vector<QD_DEVICE_NET_PARAM> devices = {found(QD_DEVICE_TYPE_IPC, "10.0.0.5", "mac-5", 4),
                                                found(QD_DEVICE_TYPE_IPC, "10.0.0.1", "mac-1", 1),
                                                found(QD_DEVICE_TYPE_P2P_IPC, "cloud.example", "SN0042", 1)};
    ASSERT_TRUE(model.addDevice(devices));
    ASSERT_EQ(3, model.rowCount()) << "the configured device is skipped";
    EXPECT_EQ(1, videoReset.count());
    EXPECT_EQ(1, listReset.count());
    // One channel of the configured device, four of the IPC and one of the P2P device make 6.
    EXPECT_EQ(6, yqVideoListModel()->rowCount()) << "the list shows the new channels";

    // New devices go behind the existing ones in the order they were passed, so nodes[0] is the
    // configured device and the two added ones follow.
    std::vector<CTreeNodeInfo*> nodes = server()->GetChildrenNode();
    ASSERT_EQ(3u, nodes.size());
    CTreeNodeInfo* ipc = nodes[1];
    CTreeNodeInfo* p2p = nodes[2];
    EXPECT_EQ("10.0.0.5", qd::readText(ipc->GetDeviceParam()->name)) << "an IPC is named after its address";
    EXPECT_EQ("SN0042", qd::readText(p2p->GetDeviceParam()->name)) << "a P2P device after its MAC text";
    EXPECT_EQ("srv-1", qd::readText(ipc->GetDeviceParam()->serverGuid));
    EXPECT_EQ((std::vector<std::string>{"10.0.0.5_1", "10.0.0.5_2", "10.0.0.5_3", "10.0.0.5_4"}), names(ipc));
    const __tagQdChannelParam* first = ipc->GetChildrenNode()[0]->GetChannelParam();
    EXPECT_EQ(200, first->kind);
    // The comparison covers at most 48 characters and stops at a terminator, so a GUID that fills
    // its field is not read past its end.
    EXPECT_EQ(0, std::strncmp(first->guid, first->guid2, 48));
    EXPECT_EQ(0, std::strncmp(first->deviceGuid, ipc->GetDeviceParam()->guid, 48));
    EXPECT_EQ(1, first->flag224);
    EXPECT_EQ(QStringLiteral("10.0.0.5"), model.data(model.index(1, 0)).toString());
    EXPECT_EQ(QStringLiteral("Quendra,P2P IPC"), model.data(model.index(2, 1)).toString());
    EXPECT_EQ(6858, model.data(model.index(1, 3)).toInt());

    // Only what the add wrote is in the tables: two devices, 4 + 1 = 5 channels, and one storage
    // row for each channel.
    EXPECT_EQ("2", scalar("SELECT COUNT(*) AS v FROM device"));
    EXPECT_EQ("5", scalar("SELECT COUNT(*) AS v FROM channel"));
    EXPECT_EQ("5", scalar("SELECT COUNT(*) AS v FROM storage"));
    // 4 channels x 3 users, channel by channel and user by user, all 19
    // rights granted; then the P2P device's one channel.
    std::vector<std::string> rights = column("SELECT CONCAT(Camera_Guid, '/', User_Guid, '/', Access + AviExport + "
                                             "JpegExport + DatabaseExport + VideoLive + VideoBrowse + Ptz + "
                                             "ManagePresets + Outputs + Presets + Events + SmartSearch + Sequences + "
                                             "StartRecording + AudioLive + AudioBrowse + SpeakerLive + SpeakerSpeak + "
                                             "SubscriptionAlarm) AS r FROM usercameras ORDER BY Id",
                                             "r");
    // 5 channels x 3 users = 15 rows. The loop below covers the first 12, those of the IPC.
    ASSERT_EQ(15u, rights.size());
    for (size_t i = 0; i < 12; ++i) {
        // i / 3 picks the channel and i % 3 the user: i = 7 is the third channel with user-b.
        const std::string channel = ipc->GetChildrenNode()[i / 3]->GetGuid();
        const char* users[] = {"user-a", "user-b", "user-c"};
        EXPECT_EQ(channel + "/" + users[i % 3] + "/19", rights[i]) << i;
    }

    const std::string guid = first->guid;
    // The default storage folders lie below the home folder, so the expected text is built from it
    // and holds on any machine.
    const std::string home = QDir::homePath().toStdString();
    // The two NonUNC columns are expected to hold these literal words, the second with a small a.
    // The numbers follow the column list in order: the fourth, 7200, is ArchiveMaxAge, and the
    // last two, 300 and 0, are ManualRecordSecs and VideoStreamType.
    EXPECT_EQ(home + "/Wardex/Record|DatabasePathNonUNC|" + home +
                  "/Wardex/Archives|archivePathNonUNC|10 10 10 7200 1 1 1 3 3 10 10 10 10 1 1 300 0",
              scalar("SELECT CONCAT_WS('|', DatabasePath, DatabasePathNonUNC, ArchivePath, ArchivePathNonUNC, "
                     "CONCAT_WS(' ', DBRepairStrateqy, ArchiveDb, ArchiveWhenDBFull, ArchiveMaxAge, DbSaveMode, "
                     "EnableDbPreSecs, EnableDbPostSecs, DbPreSecs, DbPostSecs, AdminDbPreSecs, AdminDbPostSecs, "
                     "DbLimitType, DbLimitCount, SaveOnEvent, SaveOnMotion, ManualRecordSecs, VideoStreamType)) AS v "
                     "FROM storage WHERE Channel_Guid = '" + guid + "'"));

    int total = 0;
    int checked = 0;
    int channels = 0;
    // The results come back through the three references. They include the configured device,
    // which has no database row: 3 devices and 1 + 4 + 1 = 6 channels, with nothing ticked.
    model.getStatisticData(total, checked, channels);
    EXPECT_EQ(3, total);
    EXPECT_EQ(0, checked);
    EXPECT_EQ(6, channels);
}

// With a channel count of 0 there is nothing to write but the device row. The add must still
// succeed, so an empty channel list may not be taken for a refused write.
TEST_F(AddedDevices, ADeviceWithoutChannelsIsWritten)
{
    AddedDeviceModel model;
    ASSERT_TRUE(model.addDevice({found(QD_DEVICE_TYPE_NVR, "10.0.0.7", "mac-7", 0)}));
    EXPECT_EQ(2, model.rowCount());
    EXPECT_EQ("1", scalar("SELECT COUNT(*) AS v FROM device WHERE IPAddress = '10.0.0.7'"));
    EXPECT_EQ("0", scalar("SELECT COUNT(*) AS v FROM storage"));
}

// The tree starts one device below kMaxDevices, so the first of the two new devices takes the last
// place and the second is dropped. The call still returns true: reaching the limit does not count
// as a failure.
TEST_F(AddedDevices, StopsAtTheDeviceLimit)
{
    CClientContent content = yqtest::deviceContent(AddedDeviceModel::kMaxDevices - 1, 0);
    // The old client is released first. Assigning straight away would construct the new client
    // while the old one still lives.
    m_client.reset();
    m_client = std::make_unique<yqtest::TestClient>(content);
    AddedDeviceModel model;
    ASSERT_EQ(255, model.rowCount());
    ASSERT_TRUE(model.addDevice({found(QD_DEVICE_TYPE_IPC, "172.16.0.1", "a", 1),
                                 found(QD_DEVICE_TYPE_IPC, "172.16.0.2", "b", 1)}));
    EXPECT_EQ(256, model.rowCount());
    // The 255 devices came from the client's content, so the only row in the table is the one just
    // added.
    EXPECT_EQ("172.16.0.1", scalar("SELECT IPAddress AS v FROM device"));
    EXPECT_EQ("1", scalar("SELECT COUNT(*) AS v FROM device"));
}

// Writing is made to fail in three ways. Each time the add must return false and leave no new
// node, no row and no reset signal.
TEST_F(AddedDevices, RefusedWritesLeaveTreeAndRows)
{
    AddedDeviceModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const int nodesBefore = countNodes(m_client->deviceTree());
    // refuse and restore form a pair: each restore undoes its own refuse, so the next case starts
    // from a working database.
    struct Case {
        const char* why;
        std::function<void()> refuse;
        std::function<void()> restore;
    };
    const Case cases[] = {
        {"no database", [&] { CSystemInfo::ReleaseInstence(); }, [&] { connectDatabase(); }},
        {"the storage table is gone", [&] { scalar("RENAME TABLE storage TO storage_away"); },
         [&] { scalar("RENAME TABLE storage_away TO storage"); }},
        {"the device table is gone", [&] { scalar("RENAME TABLE device TO device_away"); },
         [&] { scalar("RENAME TABLE device_away TO device"); }},
    };
    for (const Case& c : cases) {
        // A new spy for each case, so the count starts at 0 and a reset can be blamed on the right
        // case.
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        c.refuse();
        EXPECT_FALSE(model.addDevice({found(QD_DEVICE_TYPE_IPC, "10.0.0.9", "m", 2)})) << c.why;
        // Restored before the checks, because the counts below read the renamed tables by their
        // usual names.
        c.restore();
        EXPECT_EQ(nodesBefore, countNodes(m_client->deviceTree())) << c.why;
        EXPECT_EQ(1, model.rowCount()) << c.why;
        EXPECT_EQ(0, reset.count()) << c.why;
        // Nothing that was written before the refusal stays behind.
        EXPECT_EQ("0", scalar("SELECT COUNT(*) AS v FROM device")) << c.why;
        EXPECT_EQ("0", scalar("SELECT COUNT(*) AS v FROM channel")) << c.why;
        EXPECT_EQ("0", scalar("SELECT COUNT(*) AS v FROM usercameras")) << c.why;
        EXPECT_EQ("0", scalar("SELECT COUNT(*) AS v FROM storage")) << c.why;
    }
    // Shows that the refusals above came from the database and not from the device record.
    EXPECT_TRUE(model.addDevice({found(QD_DEVICE_TYPE_IPC, "10.0.0.9", "m", 2)})) << "the same add, accepted";
}

// Runs an edit that is accepted, then an edit and a delete that are refused, and last the same
// delete with the database back.
TEST_F(AddedDevices, DeletesAndEdits)
{
    AddedDeviceModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(model.addDevice({found(QD_DEVICE_TYPE_IPC, "10.0.0.5", "a", 2),
                                 found(QD_DEVICE_TYPE_IPC, "10.0.0.6", "b", 3)}));
    ASSERT_EQ(3, model.rowCount());

    // Editing renames the channels after the device and writes one change.
    CTreeNodeInfo* edited = server()->GetChildrenNode()[1];
    // A copy, not the node's own record. Changing the node directly would hide whether editDevice
    // applies the change and, when it is refused, puts the old values back.
    __tagQdDeviceParam record = *edited->GetDeviceParam();
    qd::writeText(record.name, "Gate");
    ASSERT_TRUE(model.editDevice(model.index(1, 0), &record));
    EXPECT_EQ((std::vector<std::string>{"Gate_1", "Gate_2"}), names(edited));
    EXPECT_EQ("Gate", scalar("SELECT DisplayName AS v FROM device WHERE IPAddress = '10.0.0.5'"));
    // Num counts from 0 while the names count from 1, so Num 1 belongs to Gate_2.
    EXPECT_EQ("Gate_2", scalar("SELECT DisplayName AS v FROM channel WHERE Num = 1 AND Device_Guid = '" +
                               std::string(record.guid) + "'"));
    // Releasing the connection makes the next writes fail. The checks up to the reconnect look
    // only at the model and the tree, so they need no database.
    CSystemInfo::ReleaseInstence();
    qd::writeText(record.name, "Refused");
    EXPECT_FALSE(model.editDevice(model.index(1, 0), &record));
    EXPECT_EQ("Gate", qd::readText(edited->GetDeviceParam()->name)) << "a refused change is taken back";
    EXPECT_EQ((std::vector<std::string>{"Gate_1", "Gate_2"}), names(edited));

    // A refused delete keeps the device and its channels.
    model.getCheckedDevices(true)[1]->checked = true;
    // With true the list includes devices that are not ticked, in row order; otherwise there would
    // be no entry here to tick.
    model.getCheckedDevices(true)[2]->checked = true;
    EXPECT_FALSE(model.deleteCheckedDevices());
    EXPECT_EQ(3, model.rowCount());
    EXPECT_EQ(3u, server()->GetChildrenNode().size());

    connectDatabase();
    QSignalSpy videoReset(yqVideoModel(), &QAbstractItemModel::modelReset);
    // The ticks are set again, so the delete does not depend on whether the refused one kept them.
    model.getCheckedDevices(true)[1]->checked = true;
    model.getCheckedDevices(true)[2]->checked = true;
    ASSERT_TRUE(model.deleteCheckedDevices());
    EXPECT_EQ(1, model.rowCount());
    EXPECT_EQ(1u, server()->GetChildrenNode().size());
    // Two devices go in one call, and the video model is reset once for the call, not once per
    // device.
    EXPECT_EQ(1, videoReset.count());
    EXPECT_EQ("0", scalar("SELECT COUNT(*) AS v FROM device"));
    EXPECT_EQ("0", scalar("SELECT COUNT(*) AS v FROM channel"));
    EXPECT_EQ("0", scalar("SELECT COUNT(*) AS v FROM storage"));
    // Rights rows go with their channels: the two devices had 2 + 3 channels, which made 15 rows
    // for the three users.
    EXPECT_EQ("0", scalar("SELECT COUNT(*) AS v FROM usercameras"));

    // Nothing ticked: the rows are still rebuilt and the trees rebound.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    EXPECT_TRUE(model.deleteCheckedDevices());
    // At least one reset is asked of this model, while the video model must show exactly one more
    // than it did above.
    EXPECT_LE(1, reset.count());
    EXPECT_EQ(2, videoReset.count());
}

// Every model over the shared device tree follows adds and deletes: each
// is reset, so no index (a view's, a persistent one) still points to a
// node that was released. Run under the sanitizer build, a model left
// bound to the old shape shows as a read of freed memory.
TEST_F(AddedDevices, EveryDeviceTreeModelFollowsAddsDeletesAndStatusChanges)
{
    AddedDeviceModel model;
    // The three models are made before the add, so each is bound to the tree in its old shape and
    // has to be reset to follow the change.
    SummaryModel* summary = yqSummaryModel();
    VideoModel* video = yqVideoModel();
    VideoListModel* list = yqVideoListModel();
    const std::vector<QAbstractItemModel*> models = {summary, video, list};
    // QObjects can be neither copied nor moved, so the vectors hold pointers. Entry i of resets
    // belongs to models[i].
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
    std::vector<std::unique_ptr<QSignalSpy>> resets;
    for (QAbstractItemModel* m : models) {
        testers.push_back(
            std::make_unique<QAbstractItemModelTester>(m, QAbstractItemModelTester::FailureReportingMode::Fatal));
        resets.push_back(std::make_unique<QSignalSpy>(m, &QAbstractItemModel::modelReset));
    }
    // Reads every row, as a view that paints the whole tree does.
    auto readAll = [](QAbstractItemModel* m) {
        int rows = 0;
        // A std::function held by name, because the lambda has to call itself for the rows below
        // each row.
        std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
            for (int row = 0; row < m->rowCount(parent); ++row) {
                const QModelIndex at = m->index(row, 0, parent);
                // The value is thrown away. The read is the check, since data() has to go through
                // the node behind the index.
                m->data(at, Qt::DisplayRole);
                m->data(at, Qt::DecorationRole);
                ++rows;
                walk(at);
            }
        };
        walk(QModelIndex());
        return rows;
    };
    auto status = [&](const char* channelGuid, int state) {
        __tagQdOnlineStatus online;
        qd::zeroFill(online);
        online.status = state;
        qd::writeText(online.channel_guid, channelGuid);
        __tagQdEventInfo event;
        qd::zeroFill(event);
        event.type = qd::alarm_service_event::ChannelStatus;
        // The event carries a pointer to the local record, which is valid only until the lambda
        // returns.
        event.data = &online;
        video->setEvent(&event, 1, 0);
    };

    ASSERT_TRUE(model.addDevice({found(QD_DEVICE_TYPE_IPC, "10.0.0.5", "a", 2),
                                 found(QD_DEVICE_TYPE_IPC, "10.0.0.6", "b", 3)}));
    // Two devices added in one call give each model one reset.
    for (size_t i = 0; i < models.size(); ++i)
        EXPECT_EQ(1, resets[i]->count()) << "model " << i << " after the add";
    CTreeNodeInfo* doomed = server()->GetChildrenNode()[1];
    // The GUID is copied into a string because the node it comes from is released by the delete
    // below, and the text is needed once more after that.
    const std::string doomedChannel = doomed->GetChildrenNode()[1]->GetGuid();
    status(doomedChannel.c_str(), qd::alarm_service_event::StatusOffline);
    for (QAbstractItemModel* m : models)
        EXPECT_LT(0, readAll(m));

    // Persistent indexes into the subtree about to go, in each model.
    const QModelIndex summaryServer = summary->index(0, 0);
    const QModelIndex videoServer = video->index(0, 0);
    // In the two trees row 1 under the server is the device 10.0.0.5. The list has one row per
    // channel, so there row 1 is that device's first channel, after the one of the configured
    // device.
    std::vector<QPersistentModelIndex> held = {summary->index(1, 0, summaryServer), video->index(1, 0, videoServer),
                                               list->index(1, 0)};
    for (const QPersistentModelIndex& index : held)
        ASSERT_TRUE(index.isValid());

    // Row 1 of this model is the same device. After the call doomed points to a released node and
    // may not be used.
    ASSERT_TRUE(model.deleteDevice(model.index(1, 0)));
    for (size_t i = 0; i < models.size(); ++i) {
        // The spies count from the start: one reset for the add and one for the delete. A total of
        // 2 also shows that the status event in between reset no model.
        EXPECT_EQ(2, resets[i]->count()) << "model " << i << " after the delete";
        EXPECT_FALSE(held[i].isValid()) << "model " << i << " still points into the deleted device";
        // What a view repainting the row it holds does.
        held[i].data(Qt::DisplayRole);
        readAll(models[i]);
    }
    EXPECT_EQ(2, summary->rowCount(summary->index(0, 0))) << "two devices are left";
    // A status event for a deleted channel finds nothing; one for a kept
    // channel still lands.
    status(doomedChannel.c_str(), qd::alarm_service_event::StatusOnline);
    status(server()->GetChildrenNode()[1]->GetChildrenNode()[0]->GetGuid(), qd::alarm_service_event::StatusOffline);

    // The second way of deleting, by tick instead of by index, must reset the models just the
    // same.
    model.getCheckedDevices(true)[1]->checked = true;
    ASSERT_TRUE(model.deleteCheckedDevices());
    for (size_t i = 0; i < models.size(); ++i) {
        EXPECT_EQ(3, resets[i]->count()) << "model " << i << " after the checked delete";
        readAll(models[i]);
    }
}

// Covers the headers, the flags, the order after sorting and the ticks.
TEST_F(AddedDevices, TableContract)
{
    AddedDeviceModel model;
    ASSERT_TRUE(model.addDevice({found(QD_DEVICE_TYPE_IPC, "10.0.0.10", "a", 1),
                                 found(QD_DEVICE_TYPE_IPC, "10.0.0.9", "b", 1)}));
    // The vertical header is the row number counted from 1, with a blank on each side.
    EXPECT_EQ(QStringLiteral(" 1 "), model.headerData(0, Qt::Vertical).toString());
    EXPECT_EQ(QStringLiteral("IP Addr"), model.headerData(2, Qt::Horizontal).toString());
    EXPECT_EQ(static_cast<int>(Qt::AlignHCenter | Qt::AlignVCenter),
              model.headerData(2, Qt::Horizontal, Qt::TextAlignmentRole).toInt());
    // Only column 0 carries the tick box.
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsUserCheckable);
    model.sort(2, Qt::AscendingOrder);
    EXPECT_EQ(QStringLiteral("10.0.0.1"), model.data(model.index(0, 2)).toString());
    EXPECT_EQ(QStringLiteral("10.0.0.9"), model.data(model.index(1, 2)).toString());
    EXPECT_EQ(QStringLiteral("10.0.0.10"), model.data(model.index(2, 2)).toString());
    model.selectAll(true);
    // With false only ticked devices are returned, so three entries mean that selectAll reached
    // each row.
    EXPECT_EQ(3u, model.getCheckedDevices(false).size());
}

// Made without the fixture, because the records have to be changed before the client is built from
// them.
TEST(AddedDeviceStatistics, CountTheChannelNodesNotTheRecordsClaim)
{
    // A record may claim more channels than the tree holds for it, or fewer.
    CClientContent content = yqtest::deviceContent(2, 2);
    // The records claim 8 + 0 channels while the tree holds 2 x 2, so the expected 4 can only come
    // from counting nodes.
    content.devices[0].channelCount = 8;
    content.devices[1].channelCount = 0;
    yqtest::TestClient client(content);
    {
        AddedDeviceModel model;
        ASSERT_EQ(2, model.rowCount());
        int total = 0;
        int checked = 0;
        int channels = 0;
        model.getStatisticData(total, checked, channels);
        EXPECT_EQ(2, total);
        EXPECT_EQ(4, channels);
    }
    // The block above has ended the local model. The shared ones go here, while the client still
    // exists.
    YqLogic::instance()->unInit();
}
