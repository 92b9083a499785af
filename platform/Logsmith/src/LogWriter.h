// The process-wide log behind the C entry points: the current sink (standard
// error until a file is set), the line prefix, the stored level and the test
// capture hook.
#pragma once

#include <Logsmith/Logsmith.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace spdlog {
namespace sinks {
class sink;
}
}  // namespace spdlog

namespace Logsmith {

class LogWriter {
public:
    // The one instance. It is never destroyed, so a library that logs from
    // its own static destructor at process exit still finds it.
    static LogWriter& instance();

    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    int setFile(const char* path, int maxFileSize, int maxFiles, const char* prefix);
    void setLevel(int level) { m_level.store(level); }
    int level() const { return m_level.load(); }
    void setHook(CaptureHook hook);
    void write(int level, const char* function, const std::string& text);
    void flush();

private:
    LogWriter();

    static std::shared_ptr<spdlog::sinks::sink> openFile(const std::string& path, int maxFileSize,
                                                         int maxFiles);
    static std::shared_ptr<spdlog::sinks::sink> openStderr();
    std::string composeLine(int level, const char* function, const std::string& text) const;
    void emit(const std::string& line);

    std::mutex m_mutex;  // guards the sink and the prefix; one line at a time
    std::shared_ptr<spdlog::sinks::sink> m_sink;
    std::string m_prefix;

    std::mutex m_hookMutex;
    std::shared_ptr<const CaptureHook> m_hook;

    std::atomic<int> m_level{0};
};

}  // namespace Logsmith
