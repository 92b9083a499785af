/*
 * Both callbacks append to the records under one mutex and then wake the waiters, while the
 * accessors return copies taken under that mutex, so a test can read while callbacks still arrive.
 * WaitFor runs its condition without holding the mutex; WaitForPush depends on this, because its
 * condition calls Count, which locks the same non-recursive mutex.
 */
#include "RecordingHandler.h"

namespace cloud_test {

int RecordingHandler::ProcessFrame(FramePacket* frame, const char* device_id, int)
{
    std::lock_guard<std::mutex> guard(_mutex);
    _frames.push_back(*frame);
    // The bytes are copied here because the stored packet keeps just its pointer to them.
    _payload.append(frame->data, frame->data_len);
    _device = device_id != nullptr ? device_id : "";
    _changed.notify_all();
    return -1;
}

void RecordingHandler::LocalPushMessageOpt(const char* json)
{
    std::lock_guard<std::mutex> guard(_mutex);
    _pushes.push_back(json != nullptr ? json : "");
    _changed.notify_all();
}

std::vector<std::string> RecordingHandler::Pushes()
{
    std::lock_guard<std::mutex> guard(_mutex);
    return _pushes;
}

namespace {

bool matches(const std::string& push, const std::vector<std::string>& texts)
{
    // An empty list matches each push, so Count({}) gives the number of pushes.
    for (const std::string& text : texts) {
        if (push.find(text) == std::string::npos)
            return false;
    }
    return true;
}

}  // namespace

int RecordingHandler::Count(const std::vector<std::string>& texts)
{
    std::lock_guard<std::mutex> guard(_mutex);
    int n = 0;
    for (const std::string& push : _pushes)
        n += matches(push, texts) ? 1 : 0;
    return n;
}

bool RecordingHandler::WaitForPush(const std::vector<std::string>& texts, std::chrono::milliseconds limit, int times)
{
    return WaitFor([&] { return Count(texts) >= times; }, limit);
}

bool RecordingHandler::WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (condition())
            return true;
        std::unique_lock<std::mutex> lock(_mutex);
        // A push that lands between the condition check and the lock wakes nobody, so each wait is
        // capped at 20 ms and the condition is looked at again.
        if (_changed.wait_until(lock, std::min(end, std::chrono::steady_clock::now() + std::chrono::milliseconds(20))) ==
                std::cv_status::timeout &&
            std::chrono::steady_clock::now() >= end) {
            lock.unlock();
            // One last look, unlocked first because the condition may lock the mutex itself.
            return condition();
        }
    }
}

size_t RecordingHandler::FrameCount()
{
    std::lock_guard<std::mutex> guard(_mutex);
    return _frames.size();
}

std::string RecordingHandler::Payload()
{
    std::lock_guard<std::mutex> guard(_mutex);
    return _payload;
}

std::vector<FramePacket> RecordingHandler::Frames()
{
    std::lock_guard<std::mutex> guard(_mutex);
    return _frames;
}

std::string RecordingHandler::LastDevice()
{
    std::lock_guard<std::mutex> guard(_mutex);
    return _device;
}

void RecordingHandler::Clear()
{
    std::lock_guard<std::mutex> guard(_mutex);
    _pushes.clear();
    _frames.clear();
    _payload.clear();
}

}  // namespace cloud_test
