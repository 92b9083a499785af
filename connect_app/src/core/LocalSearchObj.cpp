/*
 * Finds devices on the LAN by broadcasting a JSON request over UDP and collecting the answers.
 * LocalSearchCreate fills the object and hands the socket work to the ground, where
 * AddUpnpDiscover binds the socket, registers LocalSearchRecv and sends the first request. From
 * then on an event either repeats the request after a quiet interval or passes a datagram to
 * LocalSearchTakeAnswer, which updates the table under the lock. LocalSearchStop takes it all
 * apart.
 */
#include "LocalSearchObj.h"

#include <event2/event.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <netinet/in.h>
#include <string.h>

#include "CloudClock.h"
#include "CloudLog.h"
#include "CloudSettings.h"
#include "IpAddress.h"
#include "Lock.h"
#include "SockMs.h"
#include "ground_call.h"

namespace {

// Copies at most width - 1 characters, and the zero fill supplies the terminator: a 17-byte field
// keeps 16 characters of a longer text. Null leaves the field empty.
void copyText(char* field, size_t width, const char* text)
{
    memset(field, 0, width);
    if (text == nullptr)
        return;
    strncpy(field, text, width - 1);
}

// SEARCH_ALL gives {"AllSearch":true}; a type with no case of its own, such as SEARCH_EMPTY, gives
// {}.
std::string requestText(int type)
{
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> w(text);
    w.StartObject();
    switch (type) {
    case SEARCH_UNBOUND:
        w.Key("UnbindSearch");
        w.Bool(true);
        break;
    case SEARCH_BOUND:
        w.Key("BoundSearch");
        w.Bool(true);
        break;
    case SEARCH_ALL:
        w.Key("AllSearch");
        w.Bool(true);
        break;
    default:
        break;
    }
    w.EndObject();
    return std::string(text.GetString(), text.GetSize());
}

}  // namespace

LocalSearchObj* LocalSearchCreate(GroundMs* ground, const char* name, _SearchReqType type, const char* bind_address,
                                  const char* text)
{
    if (ground == nullptr) {
        CLOUD_ERROR("ground is null\n");
        return nullptr;
    }
    LocalSearchObj* search = new LocalSearchObj();
    search->type = type;
    search->ground = ground;
    copyText(search->name, sizeof search->name, name);
    copyText(search->bind_address, sizeof search->bind_address, bind_address);
    copyText(search->text, sizeof search->text, text);
    search->broadcast = CloudSettings::Current().lan_broadcast;
    GroundMsCall(ground, [search] {
        LocalSearchInit(search);
        AddUpnpDiscover(search);
    });
    return search;
}

int LocalSearchInit(LocalSearchObj* search)
{
    search->interval_ms = 3000;
    return 0;
}

int AddUpnpDiscover(LocalSearchObj* search)
{
    search->interval_ms = 3000;
    search->sock = UDPOpen();
    // Descriptor 0 is treated as a failure as well. LocalSearchSend makes the same test, so a
    // search without a socket sends nothing.
    if (search->sock <= 0)
        return -1;
    SetSockBroadcast(search->sock, 1);
    SetSockNoBlock(search->sock);
    bool bound = search->bind_address[0] != '\0' ? BindPortAndAddr(search->sock, LAN_SEARCH_PORT, search->bind_address)
                                                 : BindPort(search->sock, LAN_SEARCH_PORT);
    // Another search on the machine holds the port: any port serves.
    if (!bound) {
        if (search->bind_address[0] != '\0')
            BindPortAndAddr(search->sock, 0, search->bind_address);
        else
            BindPort(search->sock, 0);
    }
    // Asks the socket instead of assuming LAN_SEARCH_PORT, since binding to port 0 lets the system
    // choose.
    struct sockaddr_in local;
    if (GetSockAddr(search->sock, &local) == 0)
        search->local_port = ntohs(local.sin_port);
    search->read_event =
        event_new(GroundMsGetBase(search->ground), search->sock, EV_READ | EV_PERSIST, LocalSearchRecv, search);
    if (search->read_event == nullptr)
        return -1;
    struct timeval interval = CloudClock::DelayMs(static_cast<uint64_t>(search->interval_ms));
    // With EV_PERSIST libevent restarts the interval after every activation, so a datagram
    // arriving 2 seconds in postpones the next request to 3 seconds after that datagram.
    event_add(search->read_event, &interval);
    LocalSearchSend(search);
    return 0;
}

void LocalSearchSend(LocalSearchObj* search)
{
    if (search->type < SEARCH_UNBOUND || search->type > SEARCH_ALL || search->sock <= 0)
        return;
    std::string text = requestText(search->type);
    Sendto3Ms(search->sock, text.data(), static_cast<int>(text.size()), search->broadcast.c_str(), LAN_DEVICE_PORT);
}

void LocalSearchRecv(int fd, short what, void* argument)
{
    LocalSearchObj* search = static_cast<LocalSearchObj*>(argument);
    if (what & EV_TIMEOUT) {
        LocalSearchSend(search);
        return;
    }
    char buffer[1536];
    uint32_t ip = 0;
    uint16_t port = 0;
    int n = Recvfrom2Ms(fd, buffer, sizeof buffer, &ip, &port);
    if (n <= 0) {
        CLOUD_DEBUG("no recv data.\n");
        return;
    }
    LocalSearchTakeAnswer(search, buffer, static_cast<size_t>(n), ip);
}

bool LocalSearchTakeAnswer(LocalSearchObj* search, const char* data, size_t length, uint32_t source_ip)
{
    rapidjson::Document doc;
    if (doc.Parse(data, length).HasParseError()) {
        CLOUD_ERROR("parse json error!\n");
        return false;
    }
    if (!doc.IsObject())
        return false;
    // DevPort is required and must be an integer, while SerialNum may be missing; such an answer
    // is stored under an empty serial. A SerialNum that is not a string drops the answer.
    auto port = doc.FindMember("DevPort");
    if (port == doc.MemberEnd() || !port->value.IsInt())
        return false;
    auto serial = doc.FindMember("SerialNum");
    if (serial != doc.MemberEnd() && !serial->value.IsString())
        return false;
    LocalEventSearchDev* device = new LocalEventSearchDev();
    if (serial != doc.MemberEnd())
        device->serial.assign(serial->value.GetString(), serial->value.GetStringLength());
    device->lan_ip = IpAddress::ipaddr_to_str(source_ip);
    device->port = port->value.GetInt();
    talk_base::Lock guard(search->lock);
    // The newest answer wins. The old record is deleted by hand because the map stores plain
    // pointers and would not free it.
    auto old = search->devices.find(device->serial);
    if (old != search->devices.end()) {
        delete old->second;
        search->devices.erase(old);
    }
    search->devices[device->serial] = device;
    return true;
}

void LocalSearchStop(LocalSearchObj* search)
{
    if (search == nullptr)
        return;
    GroundMsCall(search->ground, [search] {
        // The event goes before the socket, so libevent is not left watching a closed descriptor;
        // both are released on the ground, where the callback runs.
        if (search->read_event != nullptr)
            event_free(search->read_event);
        search->read_event = nullptr;
        if (search->sock > 0)
            SocketCloseMs(search->sock);
        search->sock = -1;
    });
    {
        // The inner block releases the lock before search, which contains it, is deleted.
        talk_base::Lock guard(search->lock);
        for (auto& entry : search->devices)
            delete entry.second;
        search->devices.clear();
    }
    delete search;
}
