// Device trees for the client logic's tests: a CClient filled through its
// test seam with a server, devices and their channels.
#pragma once

#include <qd/QdBase.h>
#include <qd/QdEvents.h>
#include <sharedata/CClient.h>
#include <sharedata/CClientContent.h>
#include <sharedata/CTreeNodeInfo.h>

#include <string>
#include <vector>

namespace yqtest {

// A channel status event (302) over the given record, as the shared-data
// library raises it.
inline __tagQdEventInfo statusEvent(__tagQdOnlineStatus& status, int state, const char* channel)
{
    qd::zeroFill(status);
    status.status = state;
    qd::writeText(status.channel_guid, channel);
    __tagQdEventInfo event;
    qd::zeroFill(event);
    event.type = qd::data_event::OnlineStatus;
    event.data = &status;
    return event;
}


inline __tagQdServerInfo server(const std::string& guid, const std::string& name)
{
    __tagQdServerInfo s;
    qd::zeroFill(s);
    qd::writeText(s.Guid, guid);
    qd::writeText(s.DisplayName, name);
    return s;
}

inline __tagQdDeviceParam device(const std::string& guid, const std::string& name, const std::string& address,
                                 int channels, int type = QD_DEVICE_TYPE_IPC, const std::string& serverGuid = "srv-1")
{
    __tagQdDeviceParam d;
    qd::zeroFill(d);
    qd::writeText(d.guid, guid);
    qd::writeText(d.serverGuid, serverGuid);
    qd::writeText(d.name, name);
    qd::writeText(d.address, address);
    d.vendor = QD_VENDER_QUENDRA;
    d.deviceType = static_cast<__enumQdDeviceType>(type);
    d.port = 6858;
    d.port2 = 6858;
    d.channelCount = channels;
    return d;
}

inline __tagQdChannelParam channel(const std::string& guid, const std::string& deviceGuid, const std::string& name,
                                   int number, int offline = 0)
{
    __tagQdChannelParam c;
    qd::zeroFill(c);
    qd::writeText(c.guid, guid);
    qd::writeText(c.deviceGuid, deviceGuid);
    qd::writeText(c.name, name);
    c.number = number;
    c.offline = offline;
    return c;
}

// One server with `devices` devices of `channels` channels each: device
// dev-<d>, channel ch-<d>-<c> named "Cam <d>-<c>".
inline CClientContent deviceContent(int devices, int channels)
{
    CClientContent content;
    content.servers.push_back(server("srv-1", "Main server"));
    for (int d = 0; d < devices; ++d) {
        const std::string id = std::to_string(d);
        content.devices.push_back(device("dev-" + id, "Device " + id, "10.0.0." + std::to_string(d + 1), channels));
        for (int c = 0; c < channels; ++c) {
            const std::string cid = id + "-" + std::to_string(c);
            content.channels.push_back(channel("ch-" + cid, "dev-" + id, "Cam " + cid, c));
        }
    }
    return content;
}

// The client of the test, filled with content; released at the end.
class TestClient {
public:
    explicit TestClient(const CClientContent& content)
    {
        m_client = CClient::CreateInstence();
        m_client->SetContent(content);
    }
    ~TestClient() { CClient::ReleaseInstence(); }
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    CClient* operator->() const { return m_client; }
    CTreeNodeInfo* deviceTree() const { return m_client->GetDeviceTree(); }
    CTreeNodeInfo* viewTree() const { return m_client->GetViewGroupTree(); }

private:
    CClient* m_client = nullptr;
};

} // namespace yqtest
