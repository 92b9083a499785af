// The server host's options and the database settings of its own account
// (server-database.ini; database.ini beside a client names the clients'
// pre-login account).
#pragma once

#include <Hostkit/HostkitSetup.h>

#include <string>

namespace serverhost {

struct HostOptions {
    std::string address = "127.0.0.1";
    int port = 6858;
    int maxUsers = 100;
    std::string databaseIni;         // default: server-database.ini beside the program
    std::string pidFile;             // default: serverhost.pid beside the program
    int holderWaitSeconds = 30;      // for a host that still holds the pid file
    bool reportInline = false;
    std::string pictureFolder;       // default: emap/ beside the program
    // Seeding of a fresh database.
    bool seed = false;
    std::string deviceAddress = "127.0.0.1";
    int devicePort = 6000;           // the first simulated device; the next ones follow it
    int devices = 1;                 // simulated devices
    int deviceChannels = 1;          // channels of each simulated device
    int fisheyeDevice = 0;           // 1-based simulated device seeded as a fisheye camera; 0 none
    bool view4x4 = false;            // a 4x4 view of the first 16 channels beside the default one
    bool view8x8 = false;            // an 8x8 view of the first 64 channels beside the default one
    bool alarmSubscription = false;  // the administrator takes the seeded channels' alarms
    std::string deviceUser = "admin";
    std::string devicePassword = "123456";
    std::string devicePasswordFile;  // its first line replaces devicePassword
    std::string cloudDevice;         // a cloud id; empty seeds no cloud device
    std::string cloudDeviceUser = "admin";
    std::string cloudDevicePassword = "admin";
    std::string cloudDevicePasswordFile; // its first line replaces cloudDevicePassword
    std::string adminPasswordFile;   // where a generated password is written
    std::string storagePasswordFile; // where the storage account's generated password is written
};

enum class IniResult { Ok, Missing, BadNumber };

// The port a host listens on when no --port is given: WARDEX_SERVER_PORT
// when it holds a port number (a host the client's service control starts
// names only its pid file and its database settings), else 6858; false when the
// variable holds something else.
bool DefaultPort(int* port);
// The folder the running program is in.
std::string ProgramFolder();
// The options and what they take, for stderr.
const char* UsageText();
// false with a message on stderr for a bad option.
bool ParseOptions(int argc, char** argv, HostOptions* options);
// A whole decimal number within [min, max]; nothing else (signs, spaces,
// trailing text) is taken.
bool ParseNumber(const std::string& text, long min, long max, int* value);
// The database part of the settings from an ini file ([database] host,
// port, user, password, name): Missing when it names no password or port,
// BadNumber when its port is no port number.
IniResult ReadDatabaseIni(const std::string& path, hostkit::Settings* settings);

} // namespace serverhost
