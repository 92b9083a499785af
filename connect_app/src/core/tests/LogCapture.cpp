/*
 * Text passed to the debug hook is added under a mutex to one string, which the constructor
 * empties before it installs the hook; counting works on a copy of that string, so the lock is
 * free again while the search runs.
 */
#include "LogCapture.h"

#include <mutex>

#include "DebugMs.h"

namespace cloud_test {

namespace {

struct Store {
    std::mutex mutex;
    std::string text;
};

// Never freed: see the header.
Store& store()
{
    static Store* made = new Store();
    return *made;
}

void hook(const char* text, void*)
{
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.text += text;
}

}  // namespace

LogCapture::LogCapture()
{
    {
        Store& s = store();
        std::lock_guard<std::mutex> guard(s.mutex);
        s.text.clear();
    }
    MsDebugSetHook(hook, nullptr);
}

LogCapture::~LogCapture() { MsDebugSetHook(nullptr, nullptr); }

bool LogCapture::Contains(const std::string& text) { return Count(text) > 0; }

int LogCapture::Count(const std::string& text)
{
    std::string all = All();
    int n = 0;
    // The search goes on behind the whole match, so "aa" counts once in "aaa".
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size()))
        ++n;
    return n;
}

std::string LogCapture::All()
{
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.mutex);
    return s.text;
}

}  // namespace cloud_test
