// Device passwords in the device lists: an administrator reads every one,
// an operator only those of devices it holds a right on.
#include "SecurityWorld.h"

#include <map>

namespace {

using security_testing::RawClient;
using security_testing::ReceivedPacket;
using security_testing::SecurityWorld;

using DevicePasswordTest = SecurityWorld;

// Device Guid to password, as the list answer carries them.
std::map<std::string, std::string> ListedPasswords(RawClient& client, const std::string& token, bool all)
{
    std::map<std::string, std::string> passwords;
    // The same flag picks the awaited answer name here and the encoder below. If the two
    // disagreed, the helper would wait for an answer to a request it never sent.
    const char* name = all ? "GetAllDeviceList" : "GetUserDeviceList";
    EXPECT_TRUE(client.SendEncoded([&](char* b, int n) {
        return all ? tarvelprotocol::GetAllDeviceListReqEncode("127.0.0.1", token, 5, b, n)
                   : tarvelprotocol::GetUserDeviceListReqEncode("127.0.0.1", token, 5, b, n);
    }));
    ReceivedPacket answer;
    // Without an answer the map stays empty, and the caller's size check reports the failure.
    if (!client.Answer(name, &answer))
        return passwords;
    EXPECT_EQ(answer.Result(), 0);
    const TiXmlElement* response = tarvelprotocol::GetResponseElement(answer.document.get());
    // A missing response element starts the loop at null, so it also ends as an empty map. Each
    // Devices element adds one entry, read from its first Device child.
    for (const TiXmlElement* devices = response == nullptr ? nullptr : response->FirstChildElement("Devices");
         devices != nullptr; devices = devices->NextSiblingElement("Devices")) {
        __tagQdDeviceParam listed = tarvelprotocol::GetDeviceParamDecode(devices->FirstChildElement("Device"));
        // Keyed by Guid, so a device listed twice counts once in the caller's size check.
        passwords[qd::readText(listed.guid)] = qd::readText(listed.password);
    }
    return passwords;
}

TEST_F(DevicePasswordTest, ListsCarryPasswordsOnlyWithinTheUsersRights)
{
    RawClient admin;
    std::string adminToken = LoggedIn(admin, "admin", m_server.Password());
    RawClient viewer;
    std::string viewerToken = LoggedIn(viewer, kViewer, kViewerPassword);

    struct Case {
        RawClient* client;
        const std::string* token;
        bool all;
        size_t devices;
        bool otherPassword;
    } cases[] = {
        {&admin, &adminToken, true, 2, true},
        {&viewer, &viewerToken, true, 2, false},
        {&viewer, &viewerToken, false, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.client == &admin ? "admin " : "viewer ") + (c.all ? "all" : "own"));
        std::map<std::string, std::string> passwords = ListedPasswords(*c.client, *c.token, c.all);
        ASSERT_EQ(passwords.size(), c.devices);
        // The size is asserted first because operator[] inserts an empty string for an absent
        // Guid: a device missing from the list would otherwise look just like one whose password
        // was blanked.
        EXPECT_EQ(passwords[m_ownDevice], "123456");
        if (c.devices == 2)
            EXPECT_EQ(passwords[m_otherDevice], c.otherPassword ? "123456" : "");
    }
}

} // namespace
