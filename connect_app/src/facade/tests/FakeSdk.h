// A cloud SDK for the facade's tests: answers -1 to the first n sends of a
// command, keeps every text sent, and hands pushes and frames to the handler
// from a thread of its own, as the cloud ground does.
#pragma once

#include <ConnectionHandler.h>
#include <FramePacket.h>
#include <TarvellSdkInterface.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace facade_test {

// m_mutex guards the login, the kept texts, the refusals and the hook, because sends may come from
// several threads. handler and keep_sent are read without it, so they have to be set before other
// threads use the object.
class FakeSdk : public TarvellSdkInterface {
public:
    // Becomes the SDK object the facade takes; DestroySdkImpl deletes it.
    static FakeSdk* Install()
    {
        auto* sdk = new FakeSdk();
        TarvellSdkInterface::_sdk_instance = sdk;
        return sdk;
    }

    int SdkInit(ConnectionHandler* h) override
    {
        // Push, Frame and their Here forms call through this pointer unchecked, so SdkInit has to
        // run before them.
        handler = h;
        return 0;
    }
    int LoginPlatform(const char* user, const char* host, int port) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        login = std::string(user) + "@" + host + ":" + std::to_string(port);
        return 0;
    }
    int ConnectToDevices(const char*) override { return -1; }
    int SendCommAsyncRequest(const char* device, const char* json) override
    {
        std::string command = CommandOf(json);
        std::function<void(const std::string&)> hook;
        int result = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // A refused send is kept as well, so Count includes the attempts that got -1.
            if (keep_sent)
                m_sent.push_back({device, json});
            auto found = m_refusals.find(command);
            if (found != m_refusals.end() && found->second != 0) {
                // After Refuse(command, 2) the count goes 2, 1, 0: two sends get -1 and the third
                // gets 0. A negative count is not lowered and so does not run out.
                if (found->second > 0)
                    --found->second;
                result = -1;
            }
            // The hook is copied here and called once the lock is gone, so it can itself call
            // Commands, Refuse or OnSend. Locking a std::mutex twice from one thread would hang.
            hook = m_onSend;
        }
        // Runs on the sender's thread before the result goes back, so a hook can push an answer
        // that arrives ahead of the return of its own send.
        if (hook)
            hook(command);
        return result;
    }
    int SendCommAsyncRequest(const char*, unsigned, const char*) override { return -1; }
    int GetDevStreamInfo(const char*, int) override { return -1; }
    void NetworkChanged() override {}
    void GetLocalDevices(std::string&) override {}

    // times < 0: refuse for ever.
    void Refuse(const std::string& command, int times)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Replaces an earlier count and does not add to it; 0 lifts the refusal.
        m_refusals[command] = times;
    }
    void OnSend(std::function<void(const std::string&)> hook)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_onSend = std::move(hook);
    }
    std::vector<std::string> Commands()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> out;
        for (auto& sent : m_sent)
            out.push_back(CommandOf(sent.second.c_str()));
        return out;
    }
    std::vector<std::pair<std::string, std::string>> Sent()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sent;
    }
    int Count(const std::string& command)
    {
        int n = 0;
        // Commands takes m_mutex, so this method must not hold it.
        for (auto& c : Commands())
            n += c == command;
        return n;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sent.clear();
    }
    std::string Login()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return login;
    }

    // From a thread of its own, waiting until it ran.
    void Push(const std::string& json)
    {
        // Because of the join, a caller must not hold a lock that the handler needs, or both
        // threads wait for ever.
        std::thread([this, json] { handler->LocalPushMessageOpt(json.c_str()); }).join();
    }
    void PushHere(const std::string& json) { handler->LocalPushMessageOpt(json.c_str()); }
    void FrameHere(const std::string& device, int channel, uint32_t type, uint64_t stamp_ms,
                   const std::string& payload = "frame", uint32_t codec = 0, uint32_t rate = 25)
    {
        FramePacket frame{};
        frame.frame_type = type;
        frame.time_stamp = stamp_ms;
        frame.frame_rate = rate;
        frame.codec = codec;
        frame.data_len = static_cast<uint32_t>(payload.size());
        // data and frame borrow the payload's bytes, which are sure to live only until
        // ProcessFrame returns.
        frame.data = payload.data();
        frame.frame = payload.data();
        handler->ProcessFrame(&frame, device.c_str(), channel);
    }
    void Frame(const std::string& device, int channel, uint32_t type, uint64_t stamp_ms,
               const std::string& payload = "frame", uint32_t codec = 0, uint32_t rate = 25)
    {
        std::thread([&] { FrameHere(device, channel, type, stamp_ms, payload, codec, rate); }).join();
    }

    ConnectionHandler* handler = nullptr;
    // Off for long runs (fuzzing): texts are then not kept.
    bool keep_sent = true;

private:
    static std::string CommandOf(const char* json)
    {
        std::string text = json;
        size_t at = text.find("\"cmd\":\"");
        if (at == std::string::npos)
            return std::string();
        // Steps over the 7 characters of the search text. With no closing quote, find gives npos
        // and substr takes the rest of the text.
        at += 7;
        return text.substr(at, text.find('"', at) - at);
    }

    std::mutex m_mutex;
    std::string login;
    std::vector<std::pair<std::string, std::string>> m_sent;
    std::map<std::string, int> m_refusals;
    std::function<void(const std::string&)> m_onSend;
};

// Polls condition until it holds or limit passes.
inline bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(60))
{
    // The condition is tested before the clock, so it is tried at least once even with a limit of
    // zero. It runs on the caller's thread and has to do its own locking.
    auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace facade_test
