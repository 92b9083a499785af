#include "Seeder.h"

#include <ConfigStore.h>
#include <LayoutStore.h>
#include <qd/QdBase.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <uuid/uuid.h>

#include <cstdlib>
#include <fstream>
#include <vector>

namespace serverhost {

namespace {

std::string NewGuid()
{
    uuid_t id;
    uuid_generate_random(id);
    char text[37] = {};
    uuid_unparse_upper(id, text);
    return text;
}

std::string GeneratedPassword()
{
    static const char kLetters[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    std::ifstream random("/dev/urandom", std::ios::binary);
    std::string password;
    while (random && password.size() < 20) {
        unsigned char byte = 0;
        random.read(reinterpret_cast<char*>(&byte), 1);
        if (byte < 4 * (sizeof(kLetters) - 1))
            password += kLetters[byte % (sizeof(kLetters) - 1)];
    }
    return password;
}

bool WritePrivate(const std::string& path, const std::string& text)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    fchmod(fd, 0600);
    std::string line = text + "\n";
    bool written = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    close(fd);
    return written;
}

struct SeededDevice {
    __tagQdDeviceParam device;
    __tagQdChannelParam channel;
    __tagQdUserChannelRights rights;
};

// A one-channel device whose channel the administrator may use fully.
SeededDevice DeviceWithChannel(const std::string& name, const std::string& adminGuid)
{
    SeededDevice seeded;
    qd::zeroFill(seeded.device);
    std::string deviceGuid = NewGuid();
    qd::writeText(seeded.device.guid, deviceGuid);
    qd::writeText(seeded.device.name, name);
    seeded.device.channelCount = 1;

    qd::zeroFill(seeded.channel);
    std::string channelGuid = NewGuid();
    qd::writeText(seeded.channel.guid, channelGuid);
    qd::writeText(seeded.channel.deviceGuid, deviceGuid);
    qd::writeText(seeded.channel.name, name + "_1");
    seeded.channel.kind = 200;
    qd::writeText(seeded.channel.guid2, channelGuid);

    qd::zeroFill(seeded.rights);
    qd::writeText(seeded.rights.guid, NewGuid());
    qd::writeText(seeded.rights.channelGuid, channelGuid);
    qd::writeText(seeded.rights.userGuid, adminGuid);
    seeded.rights.Access = seeded.rights.VideoLive = seeded.rights.VideoBrowse = seeded.rights.Ptz = 1;
    return seeded;
}

} // namespace

bool Seeder::SeedIfEmpty(const HostOptions& options, std::string* message)
{
    if (!sharedata::ConfigStore::usable()) {
        *message = "the configuration database cannot be read";
        return false;
    }
    // An empty user table reads as no list at all.
    std::vector<__tagQdUserInfo> users;
    sharedata::ConfigStore::users(dev_req_get_all_user_info, nullptr, users);
    if (!users.empty()) {
        *message = "the configuration database holds users already; nothing seeded";
        return true;
    }
    const char* given = std::getenv("WARDEX_ADMIN_PASSWORD");
    std::string password = given != nullptr && given[0] != '\0' ? given : GeneratedPassword();
    if ((given == nullptr || given[0] == '\0') && !WritePrivate(options.adminPasswordFile, password)) {
        *message = "the administrator's password file cannot be written: " + options.adminPasswordFile;
        return false;
    }

    __tagQdUserInfo admin;
    qd::zeroFill(admin);
    std::string adminGuid = NewGuid();
    qd::writeText(admin.guid, adminGuid);
    qd::writeText(admin.userName, "admin");
    qd::writeText(admin.password, password);
    admin.userType = 1;
    qd::writeText(admin.rights.userGuid, adminGuid);
    admin.rights.SharedViews = admin.rights.PrivateViews = admin.rights.ViewLive = 1;
    admin.rights.ViewBrowse = admin.rights.ViewSetup = admin.rights.ManagementAccess = 1;

    SeededDevice simulated = DeviceWithChannel("Simulated device", adminGuid);
    simulated.device.vendor = QD_VENDER_QUENDRA;
    qd::writeText(simulated.device.address, options.deviceAddress);
    simulated.device.port = simulated.device.port2 = options.devicePort;
    qd::writeText(simulated.device.userName, options.deviceUser);
    qd::writeText(simulated.device.password, options.devicePassword);
    std::string channelGuid = qd::readText(simulated.channel.guid);
    std::vector<SeededDevice> devices{simulated};
    if (!options.cloudDevice.empty()) {
        // A cloud camera is reached by its cloud id alone, kept in the mac field.
        SeededDevice cloud = DeviceWithChannel("Cloud device", adminGuid);
        cloud.device.vendor = QD_VENDER_QUENDRA;
        cloud.device.deviceType = QD_DEVICE_TYPE_P2P_IPC;
        qd::writeText(cloud.device.mac, options.cloudDevice);
        qd::writeText(cloud.device.userName, options.cloudDeviceUser);
        qd::writeText(cloud.device.password, options.cloudDevicePassword);
        cloud.channel.number = 1;
        devices.push_back(cloud);
    }

    CClientViewGroup view;
    qd::writeText(view.info.guid, NewGuid());
    qd::writeText(view.info.userGuid, adminGuid);
    qd::writeText(view.info.name, "Shared");
    view.info.viewGroupType = 1;
    QD_GROUP_RECORD group;
    qd::zeroFill(group);
    qd::writeText(group.guid, NewGuid());
    qd::writeText(group.viewGroupGuid, qd::readText(view.info.guid));
    qd::writeText(group.name, "Default");
    view.groups.push_back(group);
    QD_VIEW_RECORD one;
    qd::zeroFill(one);
    qd::writeText(one.guid, NewGuid());
    qd::writeText(one.groupGuid, qd::readText(group.guid));
    qd::writeText(one.name, "Simulated device");
    one.layoutType = static_cast<__enumQdViewLayoutType>(1);
    view.views.push_back(one);
    QD_VIEW_ITEM_RECORD cell;
    qd::zeroFill(cell);
    qd::writeText(cell.guid, NewGuid());
    qd::writeText(cell.viewGuid, qd::readText(one.guid));
    qd::writeText(cell.contentGuid, NewGuid());
    qd::writeText(cell.contentItemGuid, qd::readText(cell.guid));
    qd::writeText(cell.channelGuid, channelGuid);
    view.items.push_back(cell);

    bool seeded = sharedata::ConfigStore::writeUsers(dev_req_add_user_info, &admin, 1) == 0
        && sharedata::LayoutStore::writeViewGroup(view) == 0;
    for (SeededDevice& one : devices) {
        seeded = seeded
            && sharedata::ConfigStore::writeDevices(dev_req_add_device_info, &one.device, 1, &one.channel, 1) == 0
            && sharedata::ConfigStore::writeChannelRights(dev_req_add_channel_rights, &one.rights, 1) == 0;
        qd::zeroFill(one.device.password);
    }
    qd::zeroFill(admin.password);
    password.assign(password.size(), '\0');
    if (!seeded) {
        *message = "seeding the configuration database failed";
        return false;
    }
    std::string what = options.cloudDevice.empty()
        ? "the simulated device, one view"
        : "the simulated device, cloud device " + options.cloudDevice + ", one view";
    *message = given != nullptr && given[0] != '\0'
        ? "seeded: administrator \"admin\" (password from WARDEX_ADMIN_PASSWORD), " + what
        : "seeded: administrator \"admin\" (password in " + options.adminPasswordFile + "), " + what;
    return true;
}

} // namespace serverhost
