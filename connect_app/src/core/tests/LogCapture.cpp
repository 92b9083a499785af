#include "LogCapture.h"

#include "DebugMs.h"

namespace cloud_test {

LogCapture::LogCapture() { MsDebugSetHook(Hook, this); }

LogCapture::~LogCapture() { MsDebugSetHook(nullptr, nullptr); }

void LogCapture::Hook(const char* text, void* self)
{
    LogCapture* capture = static_cast<LogCapture*>(self);
    std::lock_guard<std::mutex> guard(capture->_mutex);
    capture->_text += text;
}

bool LogCapture::Contains(const std::string& text) { return Count(text) > 0; }

int LogCapture::Count(const std::string& text)
{
    std::lock_guard<std::mutex> guard(_mutex);
    int n = 0;
    for (size_t at = _text.find(text); at != std::string::npos; at = _text.find(text, at + text.size()))
        ++n;
    return n;
}

std::string LogCapture::All()
{
    std::lock_guard<std::mutex> guard(_mutex);
    return _text;
}

}  // namespace cloud_test
