// Collects the base library's output (every SDK log line) while it lives.
// The lines land in one store for the whole process, so a thread still
// inside the hook when the capture ends writes into memory that stays.
#pragma once

#include <string>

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
};

}  // namespace cloud_test
