// One device reached on the LAN only: owns the device link to its address,
// creates the device-side session after the link's login, turns the
// thirteen JSON commands into device commands and the device's answers into
// pushes, and keeps one sub-session per playing channel. Lives on the
// LAN-only ground.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <map>
#include <string>

#include <rapidjson/document.h>

#include "RqToDevice.h"

class LocalAppDevSubSession;

class LocalAppDevSession {
public:
    enum { STATUS_READY = 0, STATUS_CREATING = 1, STATUS_DEAD = 2 };

    LocalAppDevSession(std::string device_id, std::string lan_ip, int port, std::string user, std::string passwd);
    ~LocalAppDevSession();
    LocalAppDevSession(const LocalAppDevSession&) = delete;
    LocalAppDevSession& operator=(const LocalAppDevSession&) = delete;

    int CreateSession();
    int CloseSession();
    int SendAsyncRequest(const std::string& json);

    int GetDeviceStreamInfo(const rapidjson::Document& doc);
    int PlayLiveVideoStream(const rapidjson::Document& doc);
    int StopLiveVideoStream(const rapidjson::Document& doc);
    int PlayLiveAudioStream(const rapidjson::Document& doc);
    int StopLiveAudioStream(const rapidjson::Document& doc);
    int StartRecordSearch(const rapidjson::Document& doc);
    int PlayRecordStream(const rapidjson::Document& doc);
    int SkipRecordStream(const rapidjson::Document& doc);
    int ContinueRecordStream(const rapidjson::Document& doc);
    int StopRecordStream(const rapidjson::Document& doc);
    int PTZControl(const rapidjson::Document& doc);
    int GetDeviceParam(const rapidjson::Document& doc);
    int SetDeviceParam(const rapidjson::Document& doc);

    static void DeviceConnected(RqToDevice* link, uint32_t login_id, void* self);
    static void DeviceDisConnect(RqToDevice* link, DownToDevFlags reason, void* self);
    static void CreateSessionResp(RqToDevice*, char, void*, size_t, int, uint64_t, void*);
    static void GetDeviceStreamInfoRsp(RqToDevice*, char, void*, size_t, int, uint64_t, void*);
    static void PlayLiveVideoStreamResp(RqToDevice*, char, void*, size_t, int, uint64_t, void*);
    static void StartRecordSearchRsp(RqToDevice*, char, void*, size_t, int, uint64_t, void*);
    static void PlayRecordVideoStreamResp(RqToDevice*, char, void*, size_t, int, uint64_t, void*);
    static void GetDeviceParamRsp(RqToDevice*, char, void*, size_t, int, uint64_t, void*);
    static void SetDeviceParamRsp(RqToDevice*, char, void*, size_t, int, uint64_t, void*);
    static int ProcFileEndMsg(void* payload, size_t length, void* self, RqToDevice* link);
    // Adds one answer's records to its channel's text; true when the text
    // is complete (the final answer).
    bool GenerateRecordJson(const char* answer, size_t length, int& channel);

    int Status() const { return _status; }
    const std::string& DeviceId() const { return _devid; }
    const std::string& LanIp() const { return _lan_ip; }
    int Port() const { return _port; }
    // This session's own link login id (what its media requests carry).
    uint32_t LoginId() const { return _login_id; }

private:
    void Push(const std::string& json);
    uint64_t Request(uint32_t cmd, const std::string& body, uint8_t once, ToDeviceAnswerCb callback,
                     unsigned timeout_s);
    void Send(uint32_t cmd, const std::string& body);
    void DeleteSubSession(int channel);
    void ParamAnswer(const char* kind, char timed_out, void* data, size_t length);

    std::string _devid;
    std::string _lan_ip;
    int _port;
    int _status = STATUS_CREATING;
    std::map<int, std::string> _search_texts;
    std::map<int, LocalAppDevSubSession*> _subsessions;
    std::string _user;
    std::string _passwd;
    RqToDevice* _link = nullptr;
    uint32_t _login_id = 0;
    // The channel each pending play and search was for, by request number.
    std::map<uint64_t, int> _request_channels;
    // Searches that got their final answer, by request number.
    std::map<uint64_t, bool> _search_done;
};
