// Collects the base library's output (every SDK log line) while it lives.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace cloud_test {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool Contains(const std::string& text);
    int Count(const std::string& text);
    std::string All();

private:
    static void Hook(const char* text, void* self);

    std::mutex _mutex;
    std::string _text;
};

}  // namespace cloud_test
