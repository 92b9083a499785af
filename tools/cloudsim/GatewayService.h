// The gateway: logs apps (role 0) and devices (role 1) in with ids it
// assigns, answers heartbeats, basic information and notify requests,
// records session reports and relays command 769 between an app and a
// device by login id, keeping the sequence number. Faults on command.
#pragma once

#include <stdint.h>

#include <atomic>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "PduLink.h"
#include "SimLoop.h"
#include "TcpListener.h"

struct event;

namespace cloudsim {

class GatewayService {
public:
    enum LoginMode {
        LOGIN_ANSWER,   // answer with the next queued result (0 when none is queued)
        LOGIN_SILENT,   // never answer an app's login
        LOGIN_HANG_UP,  // close an app's connection when its login arrives
    };

    explicit GatewayService(SimLoop& loop);
    ~GatewayService();

    bool Start(const std::string& address, uint16_t port);
    void Stop();
    uint16_t Port() const { return _port; }
    const std::string& Address() const { return _address; }

    void QueueLoginResults(const std::vector<uint32_t>& codes);
    void SetLoginMode(LoginMode mode);
    void SetHeartbeatSilent(bool silent);
    // The next `count` basic-information requests go unanswered.
    void SilenceBasicInfo(int count);
    void SetNotifyContent(const std::string& text);
    // Closes every connection; the gateway keeps listening.
    void DropAll();
    // Closes everything and listens again after `down_ms`.
    void Restart(int down_ms);
    // Raw bytes to every logged-in app.
    void SendToApps(const std::string& bytes);

    // Monotonic milliseconds of every app login request (answered or not).
    std::vector<int64_t> AppLoginTimes();
    int AppLogins() const { return _app_logins.load(); }
    int Count(uint16_t command);
    std::vector<std::string> Reports();
    bool DeviceOnline(const std::string& device_id);
    uint32_t AppLoginId(int index);

private:
    void OnAccept(int fd);
    void OnPdu(PduLink* link, const WireHeader& header, const std::string& body);
    void OnLogin(PduLink* link, const WireHeader& header, const std::string& body);
    void OnBasicInfo(PduLink* link, const WireHeader& header, const std::string& body);
    void OnTransmit(PduLink* link, const WireHeader& header, const std::string& body);
    PduLink* Find(int role, uint32_t login_id);
    PduLink* FindDevice(const std::string& name);
    void Reap();
    static void RestartCb(int fd, short what, void* self);

    SimLoop& _loop;
    TcpListener _listener;
    std::string _address;
    uint16_t _port = 0;
    std::list<std::unique_ptr<PduLink>> _links;
    std::deque<uint32_t> _login_results;
    LoginMode _login_mode = LOGIN_ANSWER;
    bool _heartbeat_silent = false;
    int _silent_basic_info = 0;
    std::string _notify_content;
    uint32_t _next_id = 1000;
    struct event* _restart_timer = nullptr;

    std::mutex _records_mutex;
    std::vector<int64_t> _app_attempts;
    std::map<uint16_t, int> _counts;
    std::vector<std::string> _reports;
    std::vector<uint32_t> _app_ids;
    std::atomic<int> _app_logins{0};
};

}  // namespace cloudsim
