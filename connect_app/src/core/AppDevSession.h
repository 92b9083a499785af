// One device reached through the cloud: establishes the cloud session
// (basic information, create session, session report, P2P address
// exchange), dispatches the facade's JSON commands, keeps one sub-session
// per channel and turns unsolicited device messages into pushes. Lives on
// the cloud ground.
#pragma once

#include <stdint.h>

#include <map>
#include <string>

#include "BasicObject.h"
#include "ByteBuffer.h"

#include <rapidjson/document.h>

// Forward declarations are enough here because the header holds these types only by pointer; code
// that calls into them needs the full headers.
class AppDevSubSession;
class OTP2PModule;
struct event;

// Not copyable, since BasicObject deletes copying. The base destructor withdraws the requests
// recorded for the session, but it runs only after this class's own destructor body and members
// are gone.
class AppDevSession : public BasicObject {
public:
    // READY is zero, yet a new session does not begin there: _session_status is initialised to
    // CREATING.
    enum { STATUS_READY = 0, STATUS_CREATING = 1, STATUS_DEAD = 2 };

    explicit AppDevSession(std::string device_id);
    AppDevSession(std::string device_id, std::string user, std::string passwd);
    ~AppDevSession() override;

    int SendAsyncRequest(const std::string& json);

    int GetDeviceStreamInfo(const rapidjson::Document& doc);
    int PlayLiveVideoStream(const rapidjson::Document& doc);
    int StopLiveVideoStream(const rapidjson::Document& doc);
    int PlayLiveAudioStream(const rapidjson::Document& doc);
    int StopLiveAudioStream(const rapidjson::Document& doc);
    int RecordSearch(const rapidjson::Document& doc);
    int PlayRecordStream(const rapidjson::Document& doc);
    int SkipRecordStream(const rapidjson::Document& doc);
    int ContinueRecordStream(const rapidjson::Document& doc);
    int StopRecordStream(const rapidjson::Document& doc);
    int PTZControl(const rapidjson::Document& doc);

    int GetClientBasicInfoReq();
    int CreateSession();
    int ReportAppDevSession();
    int SendAppP2PInfo();
    int CloseSession();

    // Static so that they fit the plain function pointer SendDeviceCommand takes. There is no
    // this, so session state has to be reached through the user pointer.
    static int GetClientBasicInfoRsp(char timed_out, void* answer, unsigned long length, void* user);
    static int CreateSessionRsp(char timed_out, void* answer, unsigned long length, void* user);
    static int GetDeviceP2PInfoRsp(char timed_out, void* answer, unsigned long length, void* user);
    static int GetDeviceStreamInfoRsp(char timed_out, void* answer, unsigned long length, void* user);
    static void WaitP2PMappedProc(int fd, short what, void* session);
    static void P2PAppSendLast(void* session);

    int GetDeviceNotifyMsg(const talk_base::ByteBuffer& body);

    const std::string& DeviceId() const { return _devid; }
    uint32_t HashId() const { return _hashid; }
    uint32_t DevLoginId() const { return _dev_loginid; }
    // AppDevSubSession reads this once, in its constructor, to choose the stream class. It must
    // therefore be set before a sub-session is made: the initial 0 gives a sub-session without a
    // stream, and a later change does not alter existing ones.
    uint32_t GateType() const { return _gate_type; }
    uint32_t Cookie() const { return _cookie; }
    int SessionStatus() const { return _session_status; }
    // The live stream marks a session dead after too many failed plays.
    void SetSessionStatus(int status) { _session_status = status; }
    // Returns a reference to the counter itself, so a caller can raise or reset it in place; the
    // reference is valid only while the session lives.
    uint32_t& PlayFailedTimes() { return _play_failed_times; }
    // Can be null, so callers check it before use, as BasicStream::ChooseConnType does before
    // asking whether punching succeeded.
    OTP2PModule* P2PModule() const { return _p2p_module; }
    AppDevSubSession* SubSession(int channel) const;
    const std::string& DevUserName() const { return _dev_username; }

private:
    void Start();
    // Sends one device command (service 2, command 769) to this device.
    int SendDeviceCommand(uint32_t cmd_id, const std::string* body, int (*callback)(char, void*, unsigned long, void*),
                          bool remember, unsigned timeout_us);
    void Push(const std::string& json);
    void PushSessionStatus(int code);
    void ReplaceSubSession(int channel, AppDevSubSession* sub);
    void DeleteSubSession(int channel);

    std::string _devid;
    uint32_t _hashid = 0;
    uint32_t _dev_loginid = 0;
    uint32_t _cookie = 0;
    std::string _login_ip;
    uint32_t _login_port = 0;
    uint32_t _gate_type = 0;
    uint32_t _cur_msgid = 0;
    int _session_status = STATUS_CREATING;
    OTP2PModule* _p2p_module = nullptr;
    // Keyed by channel. The map holds raw pointers, so erasing an entry does not delete its
    // sub-session. Each sub-session keeps a pointer back to its parent, which its stream follows
    // to reach the P2P module, so none may be used after the session is gone.
    std::map<int, AppDevSubSession*> _subsessions;
    struct event* _p2pMapEvent = nullptr;
    std::string _dev_username;
    std::string _dev_passwd;
    uint32_t _create_sesssion_retry_times = 0;
    uint32_t _p2p_info_retry_times = 0;
    uint32_t _play_failed_times = 0;
    bool _stream_info_valid = false;
    bool _stream_bd = false;
    bool _stream_hd = false;
    bool _stream_fluent = false;
};
