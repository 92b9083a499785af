/*
 * Reads the cloud settings file into one cached object and hands out copies of it. Current loads
 * on the first call and Reload replaces the cache; both hold the same mutex, so a caller gets a
 * complete set of values. Loading finds the path, reads the whole text and passes it to Parse,
 * which starts from the defaults and overrides only what the text names.
 */
#include "CloudSettings.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <sstream>

#include "CloudLog.h"

namespace {

std::mutex g_mutex;
bool g_loaded = false;
CloudSettings g_settings;

std::string trim(const std::string& text)
{
    // The carriage return is in the set because getline leaves it on lines that end in CR LF.
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string programDir()
{
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    // readlink writes no terminator, so the string is built from the returned length.
    std::string full(path, static_cast<size_t>(n));
    size_t slash = full.rfind('/');
    return slash == std::string::npos ? std::string(".") : full.substr(0, slash);
}

CloudSettings load()
{
    std::string path = CloudSettings::FilePath();
    std::ifstream file(path);
    if (!file) {
        CLOUD_WARNING("no cloud settings file %s: no default device login, broadcast to 255.255.255.255\n",
                      path.c_str());
        return CloudSettings();
    }
    // A loose mode only causes a warning and the file is still used: 0640 & 077 leaves 040, so it
    // warns, while 0600 leaves 0.
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && (info.st_mode & 077) != 0)
        CLOUD_WARNING("cloud settings file %s is readable by others\n", path.c_str());
    std::stringstream text;
    text << file.rdbuf();
    return CloudSettings::Parse(text.str());
}

// A 32-bit word, decimal or 0x-hexadecimal; anything else leaves it.
void readWord(const std::string& text, uint32_t& out)
{
    char* end = nullptr;
    unsigned long long value = strtoull(text.c_str(), &end, 0);
    // Empty text must be refused here, since strtoull would stop at its terminator and give 0.
    // "-1" wraps to the largest 64-bit value and fails the range test.
    if (text.empty() || end == nullptr || *end != '\0' || value > 0xFFFFFFFFull)
        return;
    out = static_cast<uint32_t>(value);
}

}  // namespace

std::string CloudSettings::FilePath()
{
    // An empty variable counts as unset.
    const char* named = getenv("WARDEX_CLOUD_INI");
    if (named != nullptr && named[0] != '\0')
        return named;
    return programDir() + "/cloud.ini";
}

CloudSettings CloudSettings::Parse(const std::string& text)
{
    CloudSettings settings;
    std::istringstream lines(text);
    std::string line;
    std::string section;
    while (std::getline(lines, line)) {
        line = trim(line);
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            // The name is not trimmed inside the brackets, so "[ cloud ]" does not open the cloud
            // section.
            section = line.substr(1, line.size() - 2);
            continue;
        }
        // Only the first equals sign splits the line, so a value such as "a=b" stays whole.
        size_t equals = line.find('=');
        if (section != "cloud" || equals == std::string::npos)
            continue;
        std::string name = trim(line.substr(0, equals));
        std::string value = trim(line.substr(equals + 1));
        // The raw text is kept even when the typed field refuses it, as with an empty
        // lan_broadcast or a malformed word. When a key is repeated, the last line wins here.
        settings.values[name] = value;
        if (name == "device_user")
            settings.device_user = value;
        else if (name == "device_password")
            settings.device_password = value;
        else if (name == "lan_broadcast" && !value.empty())
            settings.lan_broadcast = value;
        else if (name == "relay_access")
            settings.relay_access = value;
        else if (name == "relay_sn_mask")
            readWord(value, settings.relay_sn_mask);
        else if (name == "relay_sn_cmd_pattern")
            readWord(value, settings.relay_sn_cmd_pattern);
        else if (name == "relay_sn_media_pattern")
            readWord(value, settings.relay_sn_media_pattern);
    }
    return settings;
}

CloudSettings CloudSettings::Current()
{
    std::lock_guard<std::mutex> guard(g_mutex);
    // A missing file also counts as loaded, so the defaults stay until Reload is called.
    if (!g_loaded) {
        g_settings = load();
        g_loaded = true;
    }
    return g_settings;
}

void CloudSettings::Reload()
{
    // The lock is held while the file is read and is not recursive, so load must not call Current
    // or Reload.
    std::lock_guard<std::mutex> guard(g_mutex);
    g_settings = load();
    g_loaded = true;
}
