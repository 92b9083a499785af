#include "HostOptions.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>

namespace serverhost {

std::string ProgramFolder()
{
    char path[PATH_MAX] = {};
    ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return ".";
    std::string text(path, static_cast<size_t>(length));
    size_t slash = text.rfind('/');
    return slash == std::string::npos ? "." : text.substr(0, slash);
}

bool ParseOptions(int argc, char** argv, HostOptions* options)
{
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        bool hasValue = i + 1 < argc;
        if (name == "--inline-reports") {
            options->reportInline = true;
        } else if (name == "--seed") {
            options->seed = true;
        } else if (!hasValue) {
            std::fprintf(stderr, "serverhost: unknown option or missing value: %s\n", name.c_str());
            return false;
        } else if (name == "--address") {
            options->address = argv[++i];
        } else if (name == "--port") {
            options->port = std::atoi(argv[++i]);
        } else if (name == "--max-users") {
            options->maxUsers = std::atoi(argv[++i]);
        } else if (name == "--database-ini") {
            options->databaseIni = argv[++i];
        } else if (name == "--pictures") {
            options->pictureFolder = argv[++i];
        } else if (name == "--device-address") {
            options->deviceAddress = argv[++i];
        } else if (name == "--device-port") {
            options->devicePort = std::atoi(argv[++i]);
        } else if (name == "--device-user") {
            options->deviceUser = argv[++i];
        } else if (name == "--device-password") {
            options->devicePassword = argv[++i];
        } else if (name == "--cloud-device") {
            options->cloudDevice = argv[++i];
        } else if (name == "--cloud-device-user") {
            options->cloudDeviceUser = argv[++i];
        } else if (name == "--cloud-device-password") {
            options->cloudDevicePassword = argv[++i];
        } else if (name == "--admin-password-file") {
            options->adminPasswordFile = argv[++i];
        } else {
            std::fprintf(stderr, "serverhost: unknown option %s\n", name.c_str());
            return false;
        }
    }
    if (options->port <= 0 || options->port > 65535 || options->maxUsers < 0) {
        std::fprintf(stderr, "serverhost: bad port or user limit\n");
        return false;
    }
    std::string folder = ProgramFolder();
    if (options->databaseIni.empty())
        options->databaseIni = folder + "/database.ini";
    if (options->pictureFolder.empty())
        options->pictureFolder = folder + "/emap";
    if (options->adminPasswordFile.empty())
        options->adminPasswordFile = folder + "/admin-password";
    return true;
}

bool ReadDatabaseIni(const std::string& path, hostkit::Settings* settings)
{
    std::ifstream in(path);
    std::map<std::string, std::string> values;
    std::string line;
    while (std::getline(in, line)) {
        size_t eq = line.find('=');
        if (eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    if (values["password"].empty() || values["port"].empty())
        return false;
    settings->useDatabase = true;
    if (!values["host"].empty())
        settings->host = values["host"];
    settings->port = std::atoi(values["port"].c_str());
    settings->user = values["user"].empty() ? "tarvel" : values["user"];
    settings->password = values["password"];
    settings->database = values["name"].empty() ? "surveillancesystem" : values["name"];
    return true;
}

} // namespace serverhost
