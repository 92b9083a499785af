#include "LogWriter.h"

#include <spdlog/details/log_msg.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace Logsmith {

namespace {

// Used when the numbers given are unusable and for the file named by the
// environment: 10 MiB per file, 20 rolled files.
constexpr int kDefaultFileSize = 10485760;
constexpr int kDefaultFileCount = 20;
// spdlog refuses more rolled files than this.
constexpr int kMaxFileCount = 200000;

// Last resort when a sink failed: the line still reaches a reader.
void writeToStderr(const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

std::string timeStamp()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    char text[64];
    size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    std::snprintf(text + length, sizeof text - length, ".%03ld", now.tv_nsec / 1000000);
    return text;
}

}  // namespace

LogWriter& LogWriter::instance()
{
    // Deliberately leaked: see the header.
    static LogWriter* const writer = new LogWriter();
    return *writer;
}

LogWriter::LogWriter()
{
    const char* envFile = std::getenv("WARDEX_LOG_FILE");
    if (envFile != nullptr && envFile[0] != '\0')
        m_sink = openFile(envFile, kDefaultFileSize, kDefaultFileCount);
    if (!m_sink)
        m_sink = openStderr();
}

std::shared_ptr<spdlog::sinks::sink> LogWriter::openFile(const std::string& path, int maxFileSize,
                                                         int maxFiles)
{
    if (maxFileSize <= 0)
        maxFileSize = kDefaultFileSize;
    // maxFiles counts every file, the current one included; spdlog counts
    // only the rolled ones beside it.
    if (maxFiles < 1)
        maxFiles = 1;
    if (maxFiles > kMaxFileCount)
        maxFiles = kMaxFileCount;
    const int rolledFiles = maxFiles - 1;
    // spdlog reports an unopenable file by throwing; this is the boundary
    // where that becomes a return value.
    try {
        auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_st>(
            path, static_cast<std::size_t>(maxFileSize), static_cast<std::size_t>(rolledFiles));
        sink->set_pattern("%v");
        return sink;
    } catch (...) {
        return nullptr;
    }
}

std::shared_ptr<spdlog::sinks::sink> LogWriter::openStderr()
{
    // Same boundary as openFile: nothing of spdlog may escape.
    try {
        auto sink = std::make_shared<spdlog::sinks::stderr_sink_st>();
        sink->set_pattern("%v");
        return sink;
    } catch (...) {
        return nullptr;
    }
}

int LogWriter::setFile(const char* path, int maxFileSize, int maxFiles, const char* prefix)
{
    if (path == nullptr || path[0] == '\0')
        return -1;
    auto sink = openFile(path, maxFileSize, maxFiles);
    if (!sink)
        return -1;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sink = std::move(sink);
    m_prefix = (prefix != nullptr && prefix[0] != '\0') ? std::string(prefix) + " " : std::string();
    return 0;
}

void LogWriter::setHook(CaptureHook hook)
{
    std::shared_ptr<const CaptureHook> next;
    if (hook)
        next = std::make_shared<const CaptureHook>(std::move(hook));
    std::lock_guard<std::mutex> lock(m_hookMutex);
    m_hook = std::move(next);
}

std::string LogWriter::composeLine(int level, const char* function, const std::string& text) const
{
    std::string line = m_prefix;
    line += '[';
    line += timeStamp();
    line += "] [";
    line += std::to_string(level);
    line += "] ";
    line += function != nullptr ? function : "";
    line += ": ";
    // Most formats of the system end in a line break of their own; the sink
    // ends every entry with one, so one entry stays one line.
    size_t length = text.size();
    if (length > 0 && text[length - 1] == '\n')
        --length;
    line.append(text, 0, length);
    return line;
}

void LogWriter::emit(const std::string& line)
{
    if (!m_sink) {
        writeToStderr(line);
        return;
    }
    spdlog::details::log_msg message(spdlog::string_view_t(), spdlog::level::info,
                                     spdlog::string_view_t(line.data(), line.size()));
    // A failed write or roll-over (disk full, rename refused) throws inside
    // spdlog; the line then goes to standard error instead.
    try {
        m_sink->log(message);
        m_sink->flush();
    } catch (...) {
        writeToStderr(line);
    }
}

void LogWriter::write(int level, const char* function, const std::string& text)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        emit(composeLine(level, function, text));
    }
    std::shared_ptr<const CaptureHook> hook;
    {
        std::lock_guard<std::mutex> lock(m_hookMutex);
        hook = m_hook;
    }
    // Outside the locks, so a hook may log or read the file.
    if (hook)
        (*hook)(level, function != nullptr ? function : "", text);
}

void LogWriter::flush()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_sink)
        return;
    // As in emit: a failing flush must not escape.
    try {
        m_sink->flush();
    } catch (...) {
    }
}

}  // namespace Logsmith
