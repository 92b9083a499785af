// The server host's options and the database settings of database.ini.
#pragma once

#include <Hostkit/HostkitSetup.h>

#include <string>

namespace serverhost {

struct HostOptions {
    std::string address = "127.0.0.1";
    int port = 6858;
    int maxUsers = 100;
    std::string databaseIni;         // default: database.ini beside the program
    bool reportInline = false;
    std::string pictureFolder;       // default: emap/ beside the program
    // Seeding of a fresh database.
    bool seed = false;
    std::string deviceAddress = "127.0.0.1";
    int devicePort = 6000;
    std::string deviceUser = "admin";
    std::string devicePassword = "123456";
    std::string cloudDevice;         // a cloud id; empty seeds no cloud device
    std::string cloudDeviceUser = "admin";
    std::string cloudDevicePassword = "admin";
    std::string adminPasswordFile;   // where a generated password is written
};

// The folder the running program is in.
std::string ProgramFolder();
// false with a message on stderr for a bad option.
bool ParseOptions(int argc, char** argv, HostOptions* options);
// The database part of the settings from an ini file ([database] host,
// port, user, password, name); false when it names no password or port.
bool ReadDatabaseIni(const std::string& path, hostkit::Settings* settings);

} // namespace serverhost
