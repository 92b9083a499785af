/*
 * Turns the command line, one environment variable and a settings file into the values the server
 * host runs with. ParseOptions takes the port default from the environment, lets the arguments
 * override it through two option tables, checks values that depend on each other, reads the
 * password files and last fills empty paths with names beside the program. ReadDatabaseIni is a
 * separate step that takes the path found there and fills the database settings. Both the
 * environment port and the ini port go through ParseNumber, which leaves its target unchanged on
 * failure.
 */
#include "HostOptions.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>

namespace serverhost {

namespace {

// Ties an option's name to the member that receives its value, so the parser needs no branch for
// each option.
struct TextOption {
    const char* name;
    std::string HostOptions::*field;
};

// Both limits are inclusive. They must fit in an int, since ParseNumber checks a long against them
// and then narrows it.
struct NumberOption {
    const char* name;
    int HostOptions::*field;
    long min;
    long max;
};

// Any text is accepted here, even an empty one. A new row also needs its line in UsageText, which
// is not built from the tables.
const TextOption kTextOptions[] = {
    {"--address", &HostOptions::address},
    {"--database-ini", &HostOptions::databaseIni},
    {"--pid-file", &HostOptions::pidFile},
    {"--pictures", &HostOptions::pictureFolder},
    {"--device-address", &HostOptions::deviceAddress},
    {"--device-user", &HostOptions::deviceUser},
    {"--device-password-file", &HostOptions::devicePasswordFile},
    {"--cloud-device", &HostOptions::cloudDevice},
    {"--cloud-device-user", &HostOptions::cloudDeviceUser},
    {"--cloud-device-password-file", &HostOptions::cloudDevicePasswordFile},
    {"--admin-password-file", &HostOptions::adminPasswordFile},
    {"--storage-password-file", &HostOptions::storagePasswordFile},
};

// A channel number travels as one byte of the device protocol, so a
// device has at most 256 channels.
const NumberOption kNumberOptions[] = {
    {"--port", &HostOptions::port, 1, 65535},
    {"--max-users", &HostOptions::maxUsers, 0, INT_MAX},
    {"--device-port", &HostOptions::devicePort, 1, 65535},
    {"--devices", &HostOptions::devices, 1, 256},
    {"--device-channels", &HostOptions::deviceChannels, 1, 256},
    {"--fisheye-device", &HostOptions::fisheyeDevice, 1, 256},
    {"--holder-wait", &HostOptions::holderWaitSeconds, 0, 300},
};

// The result is false in every case, so a caller can report and fail in one statement: return
// Refuse(...).
bool Refuse(const std::string& why)
{
    std::fprintf(stderr, "serverhost: %s\n%s", why.c_str(), UsageText());
    return false;
}

// The result points into the static table and stays valid for the whole run; null means that the
// name is no text option.
const TextOption* FindText(const std::string& name)
{
    for (const TextOption& option : kTextOptions) {
        if (name == option.name)
            return &option;
    }
    return nullptr;
}

const NumberOption* FindNumber(const std::string& name)
{
    for (const NumberOption& option : kNumberOptions) {
        if (name == option.name)
            return &option;
    }
    return nullptr;
}

// The consecutive device ports must all be ports, and the fisheye camera
// one of the seeded devices.
bool CheckSeedingRange(const HostOptions& options)
{
    // The last port is first + count - 1: 65530 with 6 devices ends at 65535 and passes, with 7 it
    // would need 65536 and is refused.
    if (options.devicePort + options.devices - 1 > 65535)
        return Refuse("--device-port " + std::to_string(options.devicePort) + " with --devices "
                      + std::to_string(options.devices) + " runs past port 65535");
    // Only the upper limit is checked here, because the table already refuses a given value below
    // 1.
    if (options.fisheyeDevice > options.devices)
        return Refuse("--fisheye-device " + std::to_string(options.fisheyeDevice) + " is not one of the "
                      + std::to_string(options.devices) + " seeded devices");
    return true;
}

// Passwords come in files, never as arguments: any user of the computer
// may read a process's arguments.
bool ReadPassword(const std::string& option, const std::string& path, std::string* password)
{
    // No path means that the option was not used; that is no error, and the password keeps the
    // value it had.
    if (path.empty())
        return true;
    std::ifstream in(path);
    std::string line;
    // Only the first line counts, without its line end. A file with no line at all is refused,
    // whereas an empty first line gives an empty password.
    if (!in || !std::getline(in, line))
        return Refuse("cannot read the first line of " + path + " (" + option + ")");
    *password = line;
    std::fill(line.begin(), line.end(), '\0');
    return true;
}

} // namespace

bool DefaultPort(int* port)
{
    *port = 6858;
    const char* text = std::getenv("WARDEX_SERVER_PORT");
    // An unset or empty variable leaves 6858 in place. Only a non-empty value that is no port
    // makes this false, and then 6858 still stands in *port.
    return text == nullptr || *text == '\0' || ParseNumber(text, 1, 65535, port);
}

std::string ProgramFolder()
{
    char path[PATH_MAX] = {};
    // readlink writes no terminating zero, so the text below is built from the returned length.
    ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return ".";
    std::string text(path, static_cast<size_t>(length));
    size_t slash = text.rfind('/');
    // "/opt/host/serverhost" gives "/opt/host". A program directly in the root gives an empty
    // string, which still works because callers append "/name".
    return slash == std::string::npos ? "." : text.substr(0, slash);
}

// The defaults and ranges shown are plain text: a change to the tables or to a default must be
// repeated here by hand.
const char* UsageText()
{
    return "usage: serverhost [options]\n"
           "  --address ADDRESS            listen address (127.0.0.1)\n"
           "  --port PORT                  listen port, 1-65535 (WARDEX_SERVER_PORT, else 6858)\n"
           "  --max-users N                sessions at once, 0 or more (100)\n"
           "  --database-ini PATH          the server host's database settings (server-database.ini beside the\n"
           "                               program)\n"
           "  --pid-file PATH              pid file, locked while the host runs (serverhost.pid beside the program)\n"
           "  --holder-wait SECONDS        how long to wait for a host that holds the pid file to end, 0-300 (30)\n"
           "  --pictures FOLDER            picture folder (emap/ beside the program)\n"
           "  --inline-reports             report device events on the calling thread\n"
           "  --seed                       seed an empty database; the options below apply to it\n"
           "  --device-address ADDRESS     simulated devices' address (127.0.0.1)\n"
           "  --device-port PORT           first simulated device's port, 1-65535 (6000)\n"
           "  --devices M                  simulated devices on consecutive ports, 1-256 (1)\n"
           "  --device-channels N          channels of each simulated device, 1-256 (1)\n"
           "  --device-user NAME           simulated devices' login (admin)\n"
           "  --device-password-file PATH  simulated devices' password, the file's first line\n"
           "  --fisheye-device D           simulated device D (1-based) is a fisheye camera\n"
           "  --view-4x4                   a 4x4 view of the first 16 channels besides the default view\n"
           "  --view-8x8                   an 8x8 view of the first 64 channels besides the default view\n"
           "  --alarm-subscription         the administrator receives the alarms of the seeded channels\n"
           "  --cloud-device ID            a cloud device with this cloud id\n"
           "  --cloud-device-user NAME     its login (admin)\n"
           "  --cloud-device-password-file PATH  its password, the file's first line\n"
           "  --admin-password-file PATH   generated administrator password (admin-password beside the program)\n"
           "  --storage-password-file PATH generated storage account password (storage-password beside the "
           "program)\n";
}

bool ParseNumber(const std::string& text, long min, long max, int* value)
{
    // strtol would skip leading blanks and accept a plus sign; this refuses " 5" and "+5"
    // beforehand.
    if (text.empty() || (text[0] != '-' && (text[0] < '0' || text[0] > '9')))
        return false;
    // strtol sets errno on overflow but does not clear it on success, so an older error would
    // otherwise be taken for a failure.
    errno = 0;
    char* end = nullptr;
    long number = std::strtol(text.c_str(), &end, 10);
    // The check of *end refuses trailing text such as "12ab", and also a lone "-", where nothing
    // is converted and end stays at the start.
    if (errno != 0 || end == nullptr || *end != '\0' || number < min || number > max)
        return false;
    *value = static_cast<int>(number);
    return true;
}

// Returns false after the reason has been printed, possibly with some members already set, so the
// caller must not use the options then. When an option is repeated, the last value wins.
bool ParseOptions(int argc, char** argv, HostOptions* options)
{
    // Runs before the arguments so that --port can override it. A malformed variable is refused
    // even when --port is given.
    if (!DefaultPort(&options->port))
        return Refuse("WARDEX_SERVER_PORT is no port number (1-65535)");
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        // The switches take no value and are handled before the tables, so the argument after them
        // is read as the next option.
        if (name == "--inline-reports") {
            options->reportInline = true;
            continue;
        }
        if (name == "--seed") {
            options->seed = true;
            continue;
        }
        if (name == "--view-4x4") {
            options->view4x4 = true;
            continue;
        }
        if (name == "--view-8x8") {
            options->view8x8 = true;
            continue;
        }
        if (name == "--alarm-subscription") {
            options->alarmSubscription = true;
            continue;
        }
        const TextOption* text = FindText(name);
        const NumberOption* number = FindNumber(name);
        if (text == nullptr && number == nullptr)
            return Refuse("unknown option " + name);
        if (i + 1 >= argc)
            return Refuse("missing value of " + name);
        // The next argument is the value whatever it looks like: "--pid-file --seed" names a file
        // "--seed" and does not turn seeding on.
        std::string value = argv[++i];
        if (text != nullptr) {
            options->*(text->field) = value;
            continue;
        }
        if (!ParseNumber(value, number->min, number->max, &(options->*(number->field))))
            return Refuse("bad value of " + name + ": \"" + value + "\" (a whole number from "
                          + std::to_string(number->min) + " to " + std::to_string(number->max) + ")");
    }
    // Must wait until all arguments are read, since --device-port, --devices and --fisheye-device
    // may come in any order.
    if (!CheckSeedingRange(*options))
        return false;
    // Only these two password files are read here. For the administrator and storage passwords
    // just the paths are settled below.
    if (!ReadPassword("--device-password-file", options->devicePasswordFile, &options->devicePassword)
        || !ReadPassword("--cloud-device-password-file", options->cloudDevicePasswordFile,
                         &options->cloudDevicePassword))
        return false;
    std::string folder = ProgramFolder();
    // An option given with an empty value is treated like one left out and gets the default as
    // well.
    if (options->databaseIni.empty())
        options->databaseIni = folder + "/server-database.ini";
    if (options->pidFile.empty())
        options->pidFile = folder + "/serverhost.pid";
    if (options->pictureFolder.empty())
        options->pictureFolder = folder + "/emap";
    if (options->adminPasswordFile.empty())
        options->adminPasswordFile = folder + "/admin-password";
    if (options->storagePasswordFile.empty())
        options->storagePasswordFile = folder + "/storage-password";
    return true;
}

// The settings are changed only when the result is Ok; both failures return before the first
// assignment. A file that cannot be opened yields no lines and so ends as Missing.
IniResult ReadDatabaseIni(const std::string& path, hostkit::Settings* settings)
{
    std::ifstream in(path);
    std::map<std::string, std::string> values;
    std::string line;
    while (std::getline(in, line)) {
        // Splits at the first '=', so a password such as "a=b" stays whole. Lines without one are
        // skipped. Blanks are not trimmed: "port = 5" sets the key "port " and leaves "port"
        // missing.
        size_t eq = line.find('=');
        if (eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    // Looking up an absent key in the map creates an empty entry, so absent and empty keys are
    // treated alike here and below.
    if (values["password"].empty() || values["port"].empty())
        return IniResult::Missing;
    int port = 0;
    if (!ParseNumber(values["port"], 1, 65535, &port))
        return IniResult::BadNumber;
    settings->useDatabase = true;
    // Without a host the value already in the settings stays, whereas user and database name fall
    // back to fixed defaults.
    if (!values["host"].empty())
        settings->host = values["host"];
    settings->port = port;
    settings->user = values["user"].empty() ? "tarvel" : values["user"];
    settings->password = values["password"];
    settings->database = values["name"].empty() ? "surveillancesystem" : values["name"];
    return IniResult::Ok;
}

} // namespace serverhost
