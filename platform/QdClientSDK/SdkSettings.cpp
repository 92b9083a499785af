/*
 * Reads an ini file into a flat map of "section/key" to value and answers lookups from it, with a
 * default for whatever is absent or unusable. A file that cannot be opened leaves the map empty,
 * so every default applies. File names are resolved against m_folder when asked for, not when
 * read.
 */
#include "SdkSettings.h"

#include <dlfcn.h>

#include <cstdlib>
#include <fstream>

namespace qdsdk {

namespace {

std::string trimmed(const std::string& text)
{
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return {};
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

// "conf/sdk.ini" gives "conf", and a bare "sdk.ini" gives ".", the working folder.
std::string folderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The folder of the library this code is in.
std::string libraryFolder()
{
    // dladdr maps the address of this function to the file it was loaded from.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&libraryFolder), &info) == 0 || info.dli_fname == nullptr)
        return ".";
    return folderOf(info.dli_fname);
}

} // namespace

SdkSettings SdkSettings::load()
{
    const char* named = std::getenv("QDCLIENTSDK_CONFIG");
    // An empty variable counts as unset.
    if (named != nullptr && named[0] != '\0')
        return fromFile(named);
    SdkSettings settings = fromFile(libraryFolder() + "/clientsdk.ini");
    settings.m_folder = libraryFolder();
    return settings;
}

SdkSettings SdkSettings::fromFile(const std::string& path)
{
    SdkSettings settings;
    settings.m_folder = folderOf(path);
    std::ifstream in(path);
    std::string section;
    std::string line;
    while (std::getline(in, line)) {
        line = trimmed(line);
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            section = trimmed(line.substr(1, line.size() - 2));
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = trimmed(line.substr(0, eq));
        // "device=a.so" under [plugins] is stored as "plugins/device"; a key before the first
        // section keeps its bare name. A repeated key takes the last value.
        settings.m_values[section.empty() ? key : section + "/" + key] = trimmed(line.substr(eq + 1));
    }
    return settings;
}

std::string SdkSettings::pluginFile(Route route) const
{
    switch (route) {
    case Route::Device:
        return resolve(text("plugins/device", "libZULAccess.so"));
    case Route::Server:
        return resolve(text("plugins/server", "libTarvelAccess.so"));
    case Route::P2P:
        return resolve(text("plugins/p2p", "libPeerdock.so"));
    default:
        return {};
    }
}

std::string SdkSettings::displayFile() const
{
    return resolve(text("plugins/display", "libQDDisplay.so"));
}

std::string SdkSettings::text(const std::string& key, const std::string& fallback) const
{
    auto it = m_values.find(key);
    // An empty value counts as missing here, so "device=" still gives the default file.
    return it == m_values.end() || it->second.empty() ? fallback : it->second;
}

int SdkSettings::number(const std::string& key, int fallback) const
{
    auto it = m_values.find(key);
    if (it == m_values.end())
        return fallback;
    char* end = nullptr;
    long value = std::strtol(it->second.c_str(), &end, 10);
    // The whole value must be a number from 0 to 3600000, an hour in milliseconds: "5000ms", "-1"
    // and an empty value all give the fallback.
    if (end == it->second.c_str() || *end != '\0' || value < 0 || value > 3600000)
        return fallback;
    return static_cast<int>(value);
}

std::string SdkSettings::resolve(const std::string& file) const
{
    // Absolute paths pass unchanged.
    if (file.empty() || file[0] == '/')
        return file;
    return m_folder + "/" + file;
}

} // namespace qdsdk
