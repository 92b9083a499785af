// What the client's tests share: a client object filled through its test
// seam (channels behind one server, rights, a user), optionally logged in to
// the client SDK's test plug-in standing in for the server; records as
// producers send them; waiting with the event loop running
// (EventLoopWait.h).
#pragma once

#include "EventLoopWait.h"
#include "SdkTestSupport.h"

#include <qd/QdEvents.h>
#include <sharedata/CClient.h>
#include <sharedata/CClientContent.h>
#include <sharedata/CTreeNodeInfo.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace yq_test {

using sdk_test::TestRoute;

inline __tagQdChannelParam channel(const std::string& guid, const std::string& device, const std::string& name)
{
    __tagQdChannelParam record;
    qd::zeroFill(record);
    qd::writeText(record.guid, guid);
    qd::writeText(record.deviceGuid, device);
    qd::writeText(record.name, name);
    return record;
}

inline __tagQdRecordElementParam piece(const std::string& channelGuid, uint32_t start, uint32_t stop,
                                       int mode = QD_RECORD_MODE_NORMAL, int type = QD_RECORD_TYPE_1)
{
    __tagQdRecordElementParam element = sdk_test::recordElement(channelGuid, start, stop);
    qd::writeText(element.Guid2, channelGuid);
    element.RecordMode = static_cast<__enumQdRecordMode>(mode);
    element.RecordType = static_cast<__enumQdRecordType>(type);
    qd::writeText(element.FileName, channelGuid + "_" + std::to_string(start) + ".dav");
    return element;
}

// Devices "dev-1" (behind the server) with channels ch-1..ch-n named
// "Cam 1".., "dev-p2p" (a cloud camera) with channel ch-p, and a user whose
// rights the test sets.
inline CClientContent content(int channels = 4)
{
    CClientContent c;
    c.login = sdk_test::serverRecord("login-key");
    qd::writeText(c.login.guid, "server-1");
    __tagQdDeviceParam device = sdk_test::deviceRecord(13, 201, "10.0.9.1", "dev-1");
    qd::writeText(device.serverGuid, "server-1");
    qd::writeText(device.name, "Front door");
    __tagQdDeviceParam cloud = sdk_test::deviceRecord(13, QD_DEVICE_TYPE_P2P_IPC, "", "dev-p2p");
    qd::writeText(cloud.serverGuid, "server-1");
    qd::writeText(cloud.name, "Cloud cam");
    c.devices = {device, cloud};
    for (int i = 1; i <= channels; ++i)
        c.channels.push_back(channel("ch-" + std::to_string(i), "dev-1", "Cam " + std::to_string(i)));
    c.channels.push_back(channel("ch-p", "dev-p2p", "Cloud 1"));
    qd::zeroFill(c.user);
    qd::writeText(c.user.guid, "user-1");
    qd::writeText(c.user.userName, "operator");
    return c;
}

// The client object of one test: filled through the seam, and for tests
// that search or download, logged in to the server test plug-in first.
class ClientWorld {
public:
    explicit ClientWorld(const CClientContent& data = content(), bool withSdk = false,
                         const sdk_test::SdkOptions& options = sdk_test::SdkOptions())
    {
        if (withSdk)
            m_sdk = std::make_unique<sdk_test::SdkRun>(options);
        m_client = CClient::CreateInstence();
        if (withSdk) {
            __tagQdDeviceParam login = data.login;
            m_loggedIn = m_client->LoginServer(&login) == 7;
        }
        m_client->SetContent(data);
    }
    ~ClientWorld()
    {
        m_client->LogoutServer();
        m_client->CleanupClientInfo();
        CClient::ReleaseInstence();
        m_sdk.reset();
    }
    ClientWorld(const ClientWorld&) = delete;
    ClientWorld& operator=(const ClientWorld&) = delete;

    CClient* client() { return m_client; }
    bool loggedIn() const { return m_loggedIn; }
    sdk_test::SdkRun& sdk() { return *m_sdk; }
    sdk_test::TestPluginControl& server() { return m_sdk->plugin(TestRoute::Server); }

private:
    std::unique_ptr<sdk_test::SdkRun> m_sdk;
    CClient* m_client = nullptr;
    bool m_loggedIn = false;
};

// The channel of the client's device tree with this GUID, or null.
inline CTreeNodeInfo* channelNodeIn(CClient* client, const std::string& guid)
{
    for (CTreeNodeInfo* node :
         CTreeNodeInfo::DeviceTreeToDeviceList(client->GetDeviceTree(), nullptr, TreeNodeType_Channel)) {
        if (guid == node->GetGuid())
            return node;
    }
    return nullptr;
}

} // namespace yq_test
