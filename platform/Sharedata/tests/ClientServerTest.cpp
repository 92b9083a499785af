// CClient against the test plug-in standing in for the server: login codes,
// the load and its events, the server's events, look-ups in what it holds.
#include "SdkTestSupport.h"

#include <sharedata/CClient.h>
#include <sharedata/CInitSDKObject.h>

#include <atomic>
#include <cstring>

using namespace sdk_test;

namespace {

// Events of CClient, in order, with the payloads of 300-302.
struct ClientEvents {
    // Guards types and payloads, which callback fills while a test may be reading them on another
    // thread.
    std::mutex mutex;
    std::vector<int> types;
    std::vector<std::vector<uint8_t>> payloads;
    // A test sets this once it has replaced the receiver; calls that still arrive are counted in
    // late.
    std::atomic<bool> retired{false};
    std::atomic<int> late{0};

    static int callback(__tagQdEventInfo* event, int, int, void* user)
    {
        auto* self = static_cast<ClientEvents*>(user);
        if (self->retired)
            self->late++;
        std::lock_guard<std::mutex> lock(self->mutex);
        self->types.push_back(event->type);
        // The size follows from the type, and types other than 300 to 302 count as empty. An entry
        // is added for those too, so the same index in types and payloads belongs to the same
        // event.
        size_t size = event->type == 300 ? sizeof(__tagQdAlarmData) : event->type == 301 ? sizeof(__tagQdRecordingStatus)
                      : event->type == 302                                              ? sizeof(__tagQdOnlineStatus)
                                                                                        : 0;
        const auto* bytes = static_cast<const uint8_t*>(event->data);
        self->payloads.emplace_back(bytes, bytes + (bytes != nullptr ? size : 0));
        return 0;
    }

    // Searches everything received so far, so an event that came before the call counts as well.
    // The lock lasts for one look, which lets callback add events between two looks.
    bool waitFor(int type)
    {
        return eventually([&] {
            std::lock_guard<std::mutex> lock(mutex);
            return std::find(types.begin(), types.end(), type) != types.end();
        });
    }
};

// What the test server serves. The tree in content points into groups, views and items by raw
// pointer, so these vectors must not be resized after construction, and a copy of the struct would
// still point into the original.
struct ServerWorld {
    ServerContent content;
    std::vector<QD_GROUP_RECORD> groups = std::vector<QD_GROUP_RECORD>(1);
    std::vector<QD_VIEW_RECORD> views = std::vector<QD_VIEW_RECORD>(1);
    std::vector<QD_VIEW_ITEM_RECORD> items = std::vector<QD_VIEW_ITEM_RECORD>(4);

    ServerWorld()
    {
        // Only dev-behind is given a server GUID here. The load test accordingly expects the
        // server record in front of dev-behind, but dev-cloud alone.
        __tagQdDeviceParam behind = deviceRecord(13, 201, "10.0.5.1", "dev-behind");
        qd::writeText(behind.serverGuid, "server-guid");
        __tagQdDeviceParam direct = deviceRecord(13, 108, "", "dev-cloud");
        content.devices = {behind, direct};
        __tagQdChannelParam c1 = channelRecord("ch-1");
        qd::writeText(c1.deviceGuid, "dev-behind");
        qd::writeText(c1.name, "Gate");
        __tagQdChannelParam c2 = channelRecord("ch-2");
        qd::writeText(c2.deviceGuid, "dev-behind");
        __tagQdChannelParam c3 = channelRecord("ch-3");
        qd::writeText(c3.deviceGuid, "dev-cloud");
        content.channels = {c1, c2, c3};
        qd::zeroFill(content.user);
        qd::writeText(content.user.guid, "user-1");
        qd::writeText(content.user.userName, "operator");
        // Served on purpose, so that the load test can show it is dropped: GetCurrentUserInfo must
        // return an empty password.
        qd::writeText(content.user.password, "never-held");
        content.user.rights.ViewLive = 1;
        __tagQdUserChannelRights rights;
        qd::zeroFill(rights);
        qd::writeText(rights.guid, "r-1");
        qd::writeText(rights.channelGuid, "ch-1");
        qd::writeText(rights.userGuid, "user-1");
        rights.VideoLive = 1;
        // Rights exist for ch-1 alone; the load test relies on ch-3 having none.
        content.rights = {rights};
        __tagQdServerInfo server;
        qd::zeroFill(server);
        qd::writeText(server.Guid, "server-guid");
        qd::writeText(server.DisplayName, "Main server");
        content.servers = {server};
        __tagQdViewGroupInfo info;
        qd::zeroFill(info);
        qd::writeText(info.guid, "vg-1");
        info.viewGroupType = QD_VIEW_GROUP_SHARED;
        content.viewGroups = {info};
        qd::zeroFill(groups[0]);
        qd::writeText(groups[0].guid, "group-1");
        qd::zeroFill(views[0]);
        qd::writeText(views[0].guid, "view-1");
        // The cells are stored backwards: i = 0 gives item-3 with number 3, i = 3 gives item-0
        // with number 0. The load test expects number 0 first, so passing them on unsorted would
        // fail.
        for (int i = 0; i < 4; ++i) {
            qd::zeroFill(items[i]);
            qd::writeText(items[i].guid, "item-" + std::to_string(3 - i));
            items[i].itemNumber = 3 - i;
        }
        // The arrays carry no length of their own, so each count must match its vector: four items
        // in one view, one view in one group.
        views[0].items = items.data();
        views[0].itemCount = 4;
        groups[0].views = views.data();
        groups[0].viewCount = 1;
        __tagQdViewGroup tree;
        qd::zeroFill(tree);
        tree.info = info;
        tree.data.groups = groups.data();
        tree.data.count = 1;
        content.viewGroupTrees = {tree};
        __tagQdEMapInfo map;
        qd::zeroFill(map);
        qd::writeText(map.mapGuid, "map-1");
        content.maps = {map};
    }
};

// The load test looks for this password and key again in the server record that GetDeviceParam
// puts first.
__tagQdDeviceParam loginRecord()
{
    __tagQdDeviceParam login = serverRecord("login-key-1364");
    qd::writeText(login.userName, "operator");
    qd::writeText(login.password, "pass");
    return login;
}

class ClientOverServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_sdk = std::make_unique<SdkRun>();
        m_sdk->plugin(TestRoute::Server).setServerContent(m_world.content, When::Later);
        m_client = CClient::CreateInstence();
    }
    // Takes SetUp apart backwards: logout and cleanup need the client, and the client goes before
    // the SDK run it was created in.
    void TearDown() override
    {
        m_client->LogoutServer();
        m_client->CleanupClientInfo();
        CClient::ReleaseInstence();
        m_sdk.reset();
    }

    // Returns once 201, the end of a successful load, has been seen. The callback is set after the
    // login, so events raised before that are not in the list. A failed ASSERT leaves only this
    // function; the calling test goes on.
    void loginAndLoad(ClientEvents& events)
    {
        __tagQdDeviceParam login = loginRecord();
        ASSERT_EQ(7, m_client->LoginServer(&login));
        m_client->SetEventCallback(&ClientEvents::callback, &events);
        ASSERT_EQ(0, m_client->LoadClientInfo());
        ASSERT_TRUE(events.waitFor(201));
    }

    // Declared before m_sdk: members are destroyed in reverse order, so the arrays behind the view
    // tree outlast the SDK run.
    ServerWorld m_world;
    std::unique_ptr<SdkRun> m_sdk;
    CClient* m_client = nullptr;
};

} // namespace

TEST_F(ClientOverServer, LoginCodes)
{
    // LoginServer must hand on the plug-in's code unchanged. The list ends with 7, the code the
    // other tests go on to load with.
    for (int code : {8, 22, 7}) {
        m_sdk->plugin(TestRoute::Server).setResult("QdLoginDevice", code);
        __tagQdDeviceParam login = loginRecord();
        EXPECT_EQ(code, m_client->LoginServer(&login));
    }
    m_client->LogoutServer();
    // A connection that fails never reaches the login, and LoginServer reports it with its own
    // code 2 instead of the plug-in's -1.
    m_sdk->plugin(TestRoute::Server).setResult("QdConnectDevice", -1);
    __tagQdDeviceParam login = loginRecord();
    EXPECT_EQ(2, m_client->LoginServer(&login));
    EXPECT_EQ(-1, m_client->LoginServer(nullptr));
    EXPECT_EQ(-1, m_client->LoadClientInfo()) << "nothing to load without a login";
}

TEST_F(ClientOverServer, LoadReportsEveryStepThenHoldsWhatTheServerServed)
{
    ClientEvents events;
    loginAndLoad(events);
    {
        // The inner block gives the lock back before the look-ups below, so a callback is not held
        // up by them.
        std::lock_guard<std::mutex> lock(events.mutex);
        // Thirteen steps, 203 to 215, and then the end. Comparing the whole vector also rules out
        // repeated, swapped and extra events.
        EXPECT_EQ((std::vector<int>{203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213, 214, 215, 201}), events.types);
    }
    // The server first, with the login's credentials and key.
    __tagQdDeviceParam devices[2];
    __tagQdChannelParam channel;
    ASSERT_EQ(2, m_client->GetDeviceParam("ch-1", devices, 2, &channel));
    // ch-1 leads to its device dev-behind, and that device's server GUID to the server. The record
    // in front therefore joins the login's password and key with the GUID the server has in the
    // served list.
    EXPECT_EQ(QD_DEVICE_TYPE_SERVER, devices[0].deviceType);
    EXPECT_EQ("login-key-1364", qd::readText(devices[0].serverKey));
    EXPECT_EQ("pass", qd::readText(devices[0].password));
    EXPECT_EQ("server-guid", qd::readText(devices[0].guid));
    EXPECT_EQ("dev-behind", qd::readText(devices[1].guid));
    EXPECT_EQ("Gate", qd::readText(channel.name));
    // Room for one: the device alone, and nothing written past it.
    __tagQdDeviceParam one[2];
    // The pattern fills both records, so a changed first byte in one[1] would show that the limit
    // of one was ignored.
    std::memset(one, 0x5a, sizeof(one));
    ASSERT_EQ(1, m_client->GetDeviceParam("ch-2", one, 1, nullptr));
    EXPECT_EQ("dev-behind", qd::readText(one[0].guid));
    EXPECT_EQ(0x5a, reinterpret_cast<uint8_t*>(&one[1])[0]);
    // An alarm's device GUID finds the device and its first channel.
    ASSERT_EQ(1, m_client->GetDeviceParam("dev-cloud", devices, 2, &channel));
    EXPECT_EQ("ch-3", qd::readText(channel.guid));
    // An unknown GUID is a count of 0, not an error code.
    EXPECT_EQ(0, m_client->GetDeviceParam("nobody", devices, 2, &channel));

    __tagQdUserChannelRights rights;
    EXPECT_EQ(0, m_client->GetChannelRightsParam("ch-1", &rights));
    EXPECT_EQ(1, rights.VideoLive);
    EXPECT_EQ(-1, m_client->GetChannelRightsParam("ch-3", &rights));
    __tagQdUserInfo user;
    EXPECT_EQ(0, m_client->GetCurrentUserInfo(&user));
    EXPECT_EQ("", qd::readText(user.password)) << "no password is held";
    __tagQdUserRights userRights;
    EXPECT_EQ(0, m_client->GetUserRights(&userRights));
    EXPECT_EQ(1, userRights.ViewLive);

    // The per-user queries name the logged-in user: an empty user would get
    // every user's rights and private view groups.
    for (const char* entry : {"QdGetChannelRightsParam", "QdGetViewGroupInfo"}) {
        // Collects the text of each call to this entry. The comparison with a single user-1 means
        // the entry was called exactly once, and for that user.
        std::vector<std::string> users;
        for (const PluginCall& call : m_sdk->plugin(TestRoute::Server).calls()) {
            if (call.entry == entry)
                users.push_back(call.text);
        }
        EXPECT_EQ(std::vector<std::string>{"user-1"}, users) << entry;
    }

    CTreeNodeInfo* devicesRoot = m_client->GetDeviceTree();
    ASSERT_NE(nullptr, devicesRoot);
    // A second request must return the same root, not a newly built tree.
    EXPECT_EQ(devicesRoot, m_client->GetDeviceTree());
    ASSERT_EQ(1, devicesRoot->GetChildrenCount());
    EXPECT_EQ("Main server", qd::readText(devicesRoot->GetChildrenNode()[0]->GetServerInfo()->DisplayName));
    // The root has a single child, so all three channels hang below the server node, ch-3 of
    // dev-cloud included.
    EXPECT_EQ(3u, CTreeNodeInfo::DeviceTreeToDeviceList(devicesRoot, "", TreeNodeType_Channel).size());
    CTreeNodeInfo* views = m_client->GetViewGroupTree();
    auto items = CTreeNodeInfo::ViewTreeToViewList(views, "", TreeNodeType_ViewItem);
    ASSERT_EQ(4u, items.size());
    EXPECT_EQ(0, items[0]->GetViewItem()->itemNumber) << "cells in their order";
    EXPECT_EQ(QD_VIEW_GROUP_SHARED, items[0]->GetNodeViewGroupType());
    ASSERT_NE(nullptr, m_client->GetEMapInfo());
    EXPECT_EQ(1, m_client->GetEMapInfo()->mapCount);
}

// Making the device query fail ends the load early: one step is reported, then 202 takes the place
// of 201 and no further step follows.
TEST_F(ClientOverServer, FailedLoadReportsIt)
{
    m_sdk->plugin(TestRoute::Server).setResult("QdGetDeviceParam", -1);
    ClientEvents events;
    __tagQdDeviceParam login = loginRecord();
    ASSERT_EQ(7, m_client->LoginServer(&login));
    m_client->SetEventCallback(&ClientEvents::callback, &events);
    // The result is not checked, because the failure is awaited as an event.
    m_client->LoadClientInfo();
    ASSERT_TRUE(events.waitFor(202));
    std::lock_guard<std::mutex> lock(events.mutex);
    EXPECT_EQ((std::vector<int>{203, 202}), events.types);
}

TEST_F(ClientOverServer, ServerEventsAfterTheLoad)
{
    ClientEvents events;
    loginAndLoad(events);
    TestPluginControl& plugin = m_sdk->plugin(TestRoute::Server);
    __tagQdAlarmData alarm;
    qd::zeroFill(alarm);
    qd::writeText(alarm.channelGuid, "ch-1");
    alarm.state = 1;
    std::vector<uint8_t> bytes(sizeof(alarm));
    std::memcpy(bytes.data(), &alarm, sizeof(alarm));
    plugin.fireEvent(300, bytes);
    __tagQdRecordingStatus status;
    qd::zeroFill(status);
    qd::writeText(status.channelGuid, "ch-1");
    status.recordingState = 1;
    bytes.assign(reinterpret_cast<uint8_t*>(&status), reinterpret_cast<uint8_t*>(&status) + sizeof(status));
    plugin.fireEvent(301, bytes);
    plugin.fireEvent(214, {}); // a save answer: not a load step
    ASSERT_TRUE(events.waitFor(300));
    ASSERT_TRUE(events.waitFor(301));
    // Asked only after both events were seen; earlier, the look-ups could run ahead of the data
    // they need.
    __tagQdAlarmData last;
    EXPECT_EQ(0, m_client->GetChannelLastAlarmData("ch-1", &last));
    EXPECT_EQ(1, last.state);
    __tagQdRecordingStatus held;
    EXPECT_EQ(0, m_client->GetChannelRecordStatus("ch-1", &held));
    EXPECT_EQ(1, held.recordingState);
    // The server goes away and comes back: the SDK reconnects.
    plugin.fireEvent(3, {});
    // waitFor checks presence, not order, so these two lines do not prove that 152 came before
    // 151.
    ASSERT_TRUE(events.waitFor(152));
    ASSERT_TRUE(events.waitFor(151));
    std::lock_guard<std::mutex> lock(events.mutex);
    // 214 is also the number of a load step and stands in the list once before 201. Counting
    // therefore starts at 201, where the save answer would be the only possible 214.
    auto loadEnd = std::find(events.types.begin(), events.types.end(), 201);
    ASSERT_NE(events.types.end(), loadEnd);
    EXPECT_EQ(0, std::count(loadEnd, events.types.end(), 214)) << "a save answer is no load step";
}

TEST_F(ClientOverServer, ReplacedCallbackIsNeverCalledAgain)
{
    ClientEvents first;
    loginAndLoad(first);
    TestPluginControl& plugin = m_sdk->plugin(TestRoute::Server);
    __tagQdOnlineStatus status;
    qd::zeroFill(status);
    status.status = 1;
    std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(&status), reinterpret_cast<uint8_t*>(&status) + sizeof(status));
    // Keeps the sender firing without a pause, so that the replacements below happen while events
    // are on their way.
    std::atomic<bool> storm{true};
    std::thread sender([&] {
        while (storm)
            plugin.fireEvent(302, bytes);
    });
    std::vector<std::unique_ptr<ClientEvents>> owners;
    ClientEvents* current = &first;
    // Each round installs the next receiver and only then retires the previous one. A call that
    // enters the old receiver after SetEventCallback has returned and the flag is set raises its
    // late count.
    for (int i = 0; i < 20; ++i) {
        auto next = std::make_unique<ClientEvents>();
        m_client->SetEventCallback(&ClientEvents::callback, next.get());
        current->retired = true;
        current = next.get();
        // Replaced receivers stay alive to the end, so a late call would be counted instead of
        // hitting freed memory.
        owners.push_back(std::move(next));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The sender must be stopped and joined before the last receiver is removed and the counts are
    // read.
    storm = false;
    sender.join();
    m_client->SetEventCallback(nullptr, nullptr);
    EXPECT_EQ(0, first.late.load());
    // The last receiver is never retired, so its count says nothing; the check concerns the
    // nineteen before it, as the line above does for first.
    for (auto& owner : owners)
        EXPECT_EQ(0, owner->late.load());
}

TEST_F(ClientOverServer, RecordSearchGoesThroughTheServer)
{
    ClientEvents events;
    loginAndLoad(events);
    m_sdk->plugin(TestRoute::Server).setRecords({recordElement("ch-1", 1700000000, 1700001800)}, When::Inside);
    struct Found {
        std::atomic<int> calls{0};
        std::atomic<int> count{-1};
        static int callback(__tagQdRecordParam* records, void* user)
        {
            auto* f = static_cast<Found*>(user);
            // count is stored before calls is raised, so a test that sees calls at 1 also sees the
            // count of that call. A null record list leaves -1, which differs from an empty one.
            f->count = records != nullptr ? records->count : -1;
            f->calls++;
            return 0;
        }
    } found;
    __tagQdChannelParam channel = channelRecord("ch-1");
    __tagQdSearchRecordParam search;
    qd::zeroFill(search);
    EXPECT_GT(m_client->SearchRecord(&channel, &search, &Found::callback, &found), 0);
    ASSERT_TRUE(eventually([&] { return found.calls.load() == 1; }));
    EXPECT_EQ(1, found.count.load());
}

TEST(ClientContent, TestsFillTheClientDirectly)
{
    CClient* client = CClient::CreateInstence();
    CClientContent content;
    // No SDK run and no server are needed here: SetContent takes the place of login and load.
    content.login = loginRecord();
    __tagQdDeviceParam device = deviceRecord(13, 201, "10.0.6.1", "dev-x");
    qd::writeText(device.serverGuid, "srv");
    content.devices = {device};
    __tagQdChannelParam channel = channelRecord("ch-x");
    qd::writeText(channel.deviceGuid, "dev-x");
    content.channels = {channel};
    ASSERT_EQ(0, client->SetContent(content));
    __tagQdDeviceParam devices[2];
    // One device was given, yet two records come back: the device names a server GUID, so the
    // login record is put in front, although the test supplies no server records.
    EXPECT_EQ(2, client->GetDeviceParam("ch-x", devices, 2, nullptr));
    EXPECT_EQ(1u, CTreeNodeInfo::DeviceTreeToDeviceList(client->GetDeviceTree(), nullptr, TreeNodeType_Channel).size());
    client->CleanupClientInfo();
    EXPECT_EQ(nullptr, client->GetDeviceTree());
    CClient::ReleaseInstence();
    // GetInstence does not create the client; after the release it returns null until
    // CreateInstence is called again.
    EXPECT_EQ(nullptr, CClient::GetInstence());
}

// A server may repeat a group's GUID: the first record stands, placed once,
// and the repeat neither moves it nor leaves a node outside the tree.
TEST(ClientContent, AGroupGuidTheServerRepeatsKeepsItsFirstRecord)
{
    CClient* client = CClient::CreateInstence();
    CClientContent content;
    CClientViewGroup viewGroup;
    qd::writeText(viewGroup.info.guid, "vg-1");
    // GUID, name and parent of each group. The third row repeats g-1 below g-2, so if the last
    // record won, the group would be called Repeat and move there.
    const char* groups[][3] = {{"g-1", "First", ""}, {"g-2", "Other", ""}, {"g-1", "Repeat", "g-2"}};
    for (const auto& row : groups) {
        QD_GROUP_RECORD group;
        qd::zeroFill(group);
        qd::writeText(group.guid, row[0]);
        qd::writeText(group.name, row[1]);
        qd::writeText(group.parentGroupGuid, row[2]);
        viewGroup.groups.push_back(group);
    }
    QD_VIEW_RECORD view;
    qd::zeroFill(view);
    qd::writeText(view.guid, "v-1");
    // The view names the repeated GUID and must end up below the one node that stands for it.
    qd::writeText(view.groupGuid, "g-1");
    viewGroup.views.push_back(view);
    content.viewGroups.push_back(viewGroup);
    ASSERT_EQ(0, client->SetContent(content));

    std::vector<CTreeNodeInfo*> found =
        CTreeNodeInfo::ViewTreeToViewList(client->GetViewGroupTree(), nullptr, TreeNodeType_Group);
    // Three rows give two nodes, with g-1 in front as in the input.
    ASSERT_EQ(2u, found.size());
    CTreeNodeInfo* first = found[0];
    EXPECT_EQ(std::string("g-1"), first->GetGuid());
    EXPECT_EQ("First", qd::readText(first->GetGroupInfo()->name));
    EXPECT_EQ(TreeNodeType_ViewGroup, first->GetParentNode()->GetTreeNodeType()) << "not moved under g-2";
    ASSERT_EQ(1, first->GetChildrenCount());
    EXPECT_EQ(std::string("v-1"), first->GetChildrenNode()[0]->GetGuid());
    client->CleanupClientInfo();
    CClient::ReleaseInstence();
}

TEST(InitSdkObject, RegistersThePluginsAndEndsTheSdkWhenReleased)
{
    SdkRun sdk;
    // Ends the SDK that SdkRun started. The failing connect below is the starting point: the later
    // success can then only come from CInitSDKObject.
    QdClientSDKCleanup();
    __tagQdDeviceParam camera = deviceRecord(13, 201, "10.0.6.2");
    EXPECT_EQ(-1, QdSdkConnectDevice(&camera, 1));
    CInitSDKObject* init = CInitSDKObject::CreateInstence();
    ASSERT_NE(nullptr, init);
    EXPECT_EQ(0, init->RegisterAllPlugin());
    int connection = QdSdkConnectDevice(&camera, 1);
    EXPECT_GT(connection, 0);
    // The release must end the SDK as well: the connection made above can no longer log in, and a
    // new one is refused as at the start.
    CInitSDKObject::ReleaseInstence();
    EXPECT_EQ(-1, QdSdkLoginDevice(connection));
    EXPECT_EQ(-1, QdSdkConnectDevice(&camera, 1));
}
