// Paths of the test plug-ins and a capture of the log lines written while a
// test runs.
#pragma once

#include <Logsmith/Logsmith.h>
#include <TestPaths.h>

#include <mutex>
#include <string>
#include <vector>

namespace basedefs_test {

// Each call builds a new string, so a c_str() taken directly from the result lasts only to the end
// of that full expression, enough for a call argument.
inline std::string alphaPath() { return testing_support::binDir() + "/libbasedefs_plugin_alpha.so"; }
inline std::string betaPath() { return testing_support::binDir() + "/libbasedefs_plugin_beta.so"; }
inline std::string notAPluginPath() { return testing_support::binDir() + "/libbasedefs_not_a_plugin.so"; }
inline std::string missingPath() { return testing_support::binDir() + "/libbasedefs_no_such_plugin.so"; }

using AnswerFn = int (*)();
using NameFn = const char* (*)();

struct LogLine {
    int level;
    std::string function;
    std::string text;
};

// The hook holds this object's address, so copying is ruled out and the destructor sets an empty
// hook before the members go.
class LogCapture {
public:
    LogCapture()
    {
        Logsmith::SetCaptureHook([this](int level, const std::string& function, const std::string& text) {
            // Tests also log from several threads, so adding and taking lines share this lock.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lines.push_back({level, function, text});
        });
    }
    ~LogCapture() { Logsmith::SetCaptureHook({}); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The lines since the last call.
    std::vector<LogLine> take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<LogLine> lines;
        // Swapping empties the store under the lock, so each line is handed out once.
        lines.swap(m_lines);
        return lines;
    }

private:
    std::mutex m_mutex;
    std::vector<LogLine> m_lines;
};

inline bool startsWith(const std::string& text, const std::string& prefix)
{
    // A text shorter than the prefix compares unequal rather than failing.
    return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace basedefs_test
