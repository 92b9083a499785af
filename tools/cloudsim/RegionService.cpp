/*
 * Answers region queries on the loop thread: the listener wraps each accepted socket in a PduLink,
 * whose callback hands the header to OnQuery, and the reply goes back on that same link. SetAnswer
 * and SetMode change the state through the loop as well, so a query sees either the old set of
 * addresses or the new one, without a lock. Start remembers the address so that SetMode can listen
 * on it again after DOWN.
 */
#include "RegionService.h"

#include "mservice_region.pb.h"

namespace cloudsim {

namespace {

std::string addressText(const std::string& ip, uint16_t port)
{
    return "{\"addrs\":[{\"ip\":\"" + ip + "\",\"port\":" + std::to_string(port) + "}]}";
}

}  // namespace

RegionService::~RegionService() { Stop(); }

bool RegionService::Start(const std::string& address, uint16_t port)
{
    bool ok = false;
    _loop.Call([&] {
        _address = address;
        ok = _listener.Start(_loop.Base(), address, port, [this](int fd) {
            // Links that have closed stay in the list until the next accept, a change to DOWN or
            // Stop.
            Reap();
            _links.emplace_back(new PduLink(
                _loop.Base(), fd, [this](PduLink* link, const WireHeader& h, const std::string&) { OnQuery(link, h); },
                nullptr));
        });
        if (ok)
            _port = _listener.Port();
    });
    return ok;
}

void RegionService::Stop()
{
    _loop.Call([this] {
        _listener.Stop();
        _links.clear();
        _kept.Release();
    });
}

void RegionService::SetAnswer(const std::string& gateway, uint16_t gateway_port, const std::string& relay,
                              uint16_t relay_port, const std::string& stun, uint16_t stun_port)
{
    _loop.Call([&] {
        _gateway = gateway;
        _gateway_port = gateway_port;
        _relay = relay;
        _relay_port = relay_port;
        _stun = stun;
        _stun_port = stun_port;
    });
}

void RegionService::SetMode(Mode mode)
{
    _loop.Call([this, mode] {
        _mode = mode;
        if (mode == DOWN) {
            _listener.Stop();
            _links.clear();
            _kept.Hold(_address, _port);
            return;
        }
        // The held port is let go before Start binds it again. A mode change while listening
        // leaves the open links alone. Start's nested Call runs at once, being on the loop
        // already.
        _kept.Release();
        if (!_listener.Listening())
            Start(_address, _port);
    });
}

void RegionService::Reap()
{
    _links.remove_if([](const std::unique_ptr<PduLink>& link) { return link->Closed(); });
}

void RegionService::OnQuery(PduLink* link, const WireHeader& header)
{
    // Counted before the mode is looked at, so faulty answers count too.
    _queries++;
    if (_mode == BAD_FLAG) {
        link->Send(EncodeHeader(WIRE_HEADER, 1, 262, header.seq, 0x4321));
        return;
    }
    MService::Region::ServiceAddrResp answer;
    if (_mode == GARBAGE_JSON) {
        answer.set_dev_server_addr("addrs: none");
        answer.set_p2p_server_addr("{\"addrs\":");
        answer.set_relay_server_addr("[]");
    } else {
        answer.set_dev_server_addr(addressText(_gateway, _gateway_port));
        answer.set_p2p_server_addr(addressText(_stun, _stun_port));
        answer.set_relay_server_addr(addressText(_relay, _relay_port));
    }
    link->Send(EncodePdu(1, 262, header.seq, answer.SerializeAsString()));
}

}  // namespace cloudsim
