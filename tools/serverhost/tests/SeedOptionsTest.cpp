// What a fresh database holds after the server host seeded it with each set
// of seeding options, read back through the shared records as a client
// reads them: devices and their ports, channels with their numbers and
// names, the administrator's channel rights, the accounts, the views and
// their cells, and the fisheye test of the live tile.
#include <ConfigStore.h>
#include <LayoutStore.h>
#include <ServerProcess.h>
#include <Stowbase.h>
#include <qd/QdBase.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace {

struct SeedCase {
    const char* name;
    std::vector<std::string> args;
    int devices;
    int channels;
    int fisheyeDevice;  // 1-based; 0 none
    bool view4x4;
    bool alarms = false; // the administrator subscribed to the channels' alarms
};

std::ostream& operator<<(std::ostream& out, const SeedCase& c)
{
    return out << c.name;
}

// The live tile's test, on the bytes of the records: the channel's 32-bit
// value at byte 160 is 0 and the device type at byte 100 is 208 or 112.
bool TileSeesFisheye(const __tagQdChannelParam& channel, const __tagQdDeviceParam& device)
{
    int32_t value160 = -1;
    int32_t type100 = 0;
    std::memcpy(&value160, reinterpret_cast<const char*>(&channel) + 160, sizeof(value160));
    std::memcpy(&type100, reinterpret_cast<const char*>(&device) + 100, sizeof(type100));
    return value160 == 0 && (type100 == 208 || type100 == 112);
}

std::string DeviceName(const SeedCase& c, int index)
{
    return c.devices == 1 ? "Simulated device" : "Simulated device " + std::to_string(index + 1);
}

class SeedOptions : public ::testing::TestWithParam<SeedCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_database.ready()) << "no test database (is the mariadb fixture running?)";
        wardex_testing::ServerOptions options;
        options.extraArgs = GetParam().args;
        // Nothing listens there: the devices are only records here.
        m_firstDevicePort = wardex_testing::FreeLoopbackPort();
        ASSERT_GT(m_firstDevicePort, 0);
        ASSERT_TRUE(m_server.Start(m_database, m_firstDevicePort, options)) << m_server.Output();
        const auto& s = m_database.settings();
        stowbase::DB_CONNECTION_PROPERTY property(s.host, static_cast<int>(s.port), s.user, s.password,
                                                  m_database.name(), 5, 10, true, true);
        ASSERT_EQ(stowbase::Stowbase::Initialize(property), 1);
    }
    void TearDown() override { stowbase::Stowbase::Cleanup(); }

    testing_support::ScratchDatabase m_database;
    wardex_testing::ServerProcess m_server;
    int m_firstDevicePort = 0;
};

TEST_P(SeedOptions, DatabaseHoldsWhatTheOptionsAskFor)
{
    const SeedCase& c = GetParam();
    std::vector<__tagQdUserInfo> users;
    ASSERT_TRUE(sharedata::ConfigStore::users(dev_req_get_all_user_info, nullptr, users));
    std::map<std::string, __tagQdUserInfo> byName;
    for (const auto& user : users)
        byName[qd::readText(user.userName)] = user;
    ASSERT_EQ(byName.size(), 2u);
    ASSERT_EQ(byName.count("admin"), 1u);
    ASSERT_EQ(byName.count("hhyxkyccyf"), 1u);
    EXPECT_EQ(byName["admin"].userType, QD_USER_SUPER);
    // The storage account is a system account without rights: its password
    // file opens no administrator's login.
    EXPECT_EQ(byName["hhyxkyccyf"].userType, QD_USER_SYSTEM);
    EXPECT_EQ(byName["hhyxkyccyf"].rights.ManagementAccess, 0);
    std::string adminGuid = qd::readText(byName["admin"].guid);

    std::vector<__tagQdDeviceParam> devices;
    ASSERT_TRUE(sharedata::ConfigStore::devices(nullptr, devices));
    ASSERT_EQ(devices.size(), static_cast<size_t>(c.devices));
    std::sort(devices.begin(), devices.end(), [](const auto& a, const auto& b) { return a.port < b.port; });
    std::vector<__tagQdChannelParam> channels;
    ASSERT_TRUE(sharedata::ConfigStore::channels(nullptr, channels));
    ASSERT_EQ(channels.size(), static_cast<size_t>(c.devices * c.channels));

    // The devices stand behind this server, as devices added under a
    // server do: a client reaches them through it unless told to go
    // straight to the device.
    const std::string serverGuid = qd::readText(devices[0].serverGuid);
    EXPECT_FALSE(serverGuid.empty());
    for (const auto& device : devices)
        EXPECT_EQ(qd::readText(device.serverGuid), serverGuid);

    // Channels in seeding order: by device, then by number.
    std::vector<std::string> channelOrder;
    for (int d = 0; d < c.devices; ++d) {
        const __tagQdDeviceParam& device = devices[static_cast<size_t>(d)];
        SCOPED_TRACE("device " + std::to_string(d + 1));
        EXPECT_EQ(qd::readText(device.name), DeviceName(c, d));
        EXPECT_EQ(device.port, m_firstDevicePort + d);
        EXPECT_EQ(device.port2, m_firstDevicePort + d);
        EXPECT_EQ(device.channelCount, c.channels);
        // The type the simulated device gives in a LAN search.
        const __enumQdDeviceType type = d + 1 == c.fisheyeDevice ? QD_DEVICE_TYPE_FISHEYE
                                        : c.channels > 1         ? QD_DEVICE_TYPE_NVR
                                                                 : QD_DEVICE_TYPE_IPC;
        EXPECT_EQ(device.deviceType, type);
        std::vector<__tagQdChannelParam> own;
        for (const auto& channel : channels) {
            if (qd::readText(channel.deviceGuid) == qd::readText(device.guid))
                own.push_back(channel);
        }
        ASSERT_EQ(own.size(), static_cast<size_t>(c.channels));
        std::sort(own.begin(), own.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
        for (int n = 0; n < c.channels; ++n) {
            const __tagQdChannelParam& channel = own[static_cast<size_t>(n)];
            EXPECT_EQ(channel.number, n);
            EXPECT_EQ(qd::readText(channel.name), DeviceName(c, d) + "_" + std::to_string(n + 1));
            EXPECT_EQ(TileSeesFisheye(channel, device), d + 1 == c.fisheyeDevice && n == 0);

            __tagQdUserChannelRights key;
            qd::zeroFill(key);
            qd::writeText(key.channelGuid, qd::readText(channel.guid));
            qd::writeText(key.userGuid, adminGuid);
            std::vector<__tagQdUserChannelRights> rights;
            ASSERT_TRUE(sharedata::ConfigStore::channelRights(&key, rights));
            ASSERT_EQ(rights.size(), 1u) << qd::readText(channel.name);
            const auto* flag = &rights[0].Access;
            for (; flag < &rights[0].SubscriptionAlarm; ++flag)
                EXPECT_EQ(*flag, 1) << "right " << (flag - &rights[0].Access) << " of " << qd::readText(channel.name);
            EXPECT_EQ(rights[0].SubscriptionAlarm, c.alarms ? 1 : 0) << qd::readText(channel.name);
            channelOrder.push_back(qd::readText(channel.guid));
        }
    }

    // The shared views and the administrator's private group with its one
    // empty 2x2 view, where the view setup page puts new views.
    std::vector<__tagQdViewGroupInfo> groups;
    ASSERT_TRUE(sharedata::LayoutStore::viewGroups(adminGuid, groups));
    ASSERT_EQ(groups.size(), 2u);
    std::sort(groups.begin(), groups.end(),
              [](const auto& a, const auto& b) { return a.viewGroupType < b.viewGroupType; });
    ASSERT_EQ(groups[0].viewGroupType, 1);
    ASSERT_EQ(groups[1].viewGroupType, 3);
    CClientViewGroup own;
    ASSERT_TRUE(sharedata::LayoutStore::readViewGroup(qd::readText(groups[1].guid), own));
    ASSERT_EQ(own.groups.size(), 1u);
    ASSERT_EQ(own.views.size(), 1u);
    EXPECT_EQ(own.views[0].layoutType, QD_LAYOUT_2X2);
    ASSERT_EQ(own.items.size(), 4u);
    for (const auto& item : own.items)
        EXPECT_EQ(item.itemKind, QD_EMPTY_VIEW_ITEM);
    CClientViewGroup group;
    ASSERT_TRUE(sharedata::LayoutStore::readViewGroup(qd::readText(groups[0].guid), group));
    ASSERT_EQ(group.views.size(), c.view4x4 ? 2u : 1u);
    std::map<int, std::vector<QD_VIEW_ITEM_RECORD>> cells;  // by layout type
    for (const auto& view : group.views) {
        for (const auto& item : group.items) {
            if (qd::readText(item.viewGuid) == qd::readText(view.guid))
                cells[view.layoutType].push_back(item);
        }
    }
    // Every cell of a layout has its item: the first channel, then empty ones.
    std::vector<QD_VIEW_ITEM_RECORD>& first = cells[QD_LAYOUT_2X2];
    ASSERT_EQ(first.size(), 4u);
    std::sort(first.begin(), first.end(), [](const auto& a, const auto& b) { return a.itemNumber < b.itemNumber; });
    EXPECT_EQ(first[0].itemKind, QD_CAMERA_VIEW_ITEM);
    EXPECT_EQ(qd::readText(first[0].channelGuid), channelOrder.front());
    for (size_t i = 1; i < first.size(); ++i) {
        EXPECT_EQ(first[i].itemNumber, static_cast<int>(i));
        EXPECT_EQ(first[i].itemKind, QD_EMPTY_VIEW_ITEM);
    }
    if (!c.view4x4)
        return;
    std::vector<QD_VIEW_ITEM_RECORD>& grid = cells[QD_LAYOUT_4X4];
    ASSERT_EQ(grid.size(), 16u);
    std::sort(grid.begin(), grid.end(), [](const auto& a, const auto& b) { return a.itemNumber < b.itemNumber; });
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(grid[static_cast<size_t>(i)].itemNumber, i);
        EXPECT_EQ(grid[static_cast<size_t>(i)].itemKind, QD_CAMERA_VIEW_ITEM);
        EXPECT_EQ(qd::readText(grid[static_cast<size_t>(i)].channelGuid), channelOrder[static_cast<size_t>(i)])
            << "cell " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Seeds, SeedOptions,
    ::testing::Values(SeedCase{"Default", {}, 1, 1, 0, false},
                      SeedCase{"TwoDevicesOfFourChannels", {"--devices", "2", "--device-channels", "4"}, 2, 4, 0, false},
                      SeedCase{"Grid4x4Of16Channels", {"--devices", "4", "--device-channels", "4", "--view-4x4"}, 4, 4,
                               0, true},
                      SeedCase{"Grid4x4TakesFirst16Of18", {"--devices", "2", "--device-channels", "9", "--view-4x4"},
                               2, 9, 0, true},
                      SeedCase{"SecondDeviceFisheye", {"--devices", "2", "--fisheye-device", "2"}, 2, 1, 2, false},
                      SeedCase{"AlarmSubscription", {"--device-channels", "3", "--alarm-subscription"}, 1, 3, 0, false,
                               true}),
    [](const ::testing::TestParamInfo<SeedCase>& info) { return std::string(info.param.name); });

} // namespace
