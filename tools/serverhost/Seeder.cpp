/*
 * Fills an empty configuration database with an administrator, a storage account, devices with
 * their channels and rights, and views. SeedIfEmpty checks the database, settles both passwords,
 * builds all the records in memory and hands them to WriteAll, then clears its copies of the
 * account passwords and reports through Summary. The records refer to each other by guids
 * generated here, so users come before devices, and devices before the views that show their
 * channels. When users exist already, only a storage account that is not yet a system account is
 * changed.
 */
#include "Seeder.h"

#include <ConfigStore.h>
#include <LayoutStore.h>
#include <NewStorageRecord.h>
#include <qd/QdBase.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <uuid/uuid.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace serverhost {

namespace {

// Leaves out I, O, l, 0 and 1, which are easily misread when a password is copied by hand; 57
// characters remain.
const char kAdminLetters[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
const char kLowerCase[] = "abcdefghijklmnopqrstuvwxyz";
// The client's default server password setting is 14 lower-case letters.
const size_t kStoragePasswordLength = 14;
// The cell counts must agree with the layouts Views passes beside them, since AddGridView makes
// exactly this many items.
const size_t kViewCells4x4 = 16;
const size_t kViewCells8x8 = 64;

std::string NewGuid()
{
    uuid_t id;
    uuid_generate_random(id);
    // 36 characters of guid text and the terminating null.
    char text[37] = {};
    uuid_unparse_upper(id, text);
    return text;
}

// Bytes past the last whole multiple of the alphabet are dropped, so every
// letter is equally likely.
std::string RandomText(const char* alphabet, size_t alphabetSize, size_t length)
{
    std::ifstream random("/dev/urandom", std::ios::binary);
    // For the 57 administrator letters the limit is 4 * 57 = 228, so bytes 228 to 255 are dropped;
    // for the 26 lower-case letters it is 9 * 26 = 234.
    size_t limit = 256 / alphabetSize * alphabetSize;
    std::string text;
    // If the random source cannot be opened the text stays empty, which TakeSecret treats as a
    // failure.
    while (random && text.size() < length) {
        unsigned char byte = 0;
        random.read(reinterpret_cast<char*>(&byte), 1);
        if (byte < limit)
            text += alphabet[byte % alphabetSize];
    }
    return text;
}

// Checks a storage password from the environment; generated ones have this form already, being
// drawn from kLowerCase at the same length.
bool IsStoragePassword(const std::string& text)
{
    if (text.size() != kStoragePasswordLength)
        return false;
    for (char c : text) {
        if (c < 'a' || c > 'z')
            return false;
    }
    return true;
}

bool WritePrivate(const std::string& path, const std::string& text)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    // The mode given to open counts only when the file is created, so a file that was there before
    // gets its mode narrowed here, before the password is written.
    fchmod(fd, 0600);
    std::string line = text + "\n";
    bool written = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    close(fd);
    return written;
}

// The value is wiped once the accounts are written; the flag outlives it and tells Summary which
// source to name.
struct Secret {
    std::string value;
    bool given = false;  // from the environment, so no file was written
};

// The password from the environment, or a generated one written to its
// file; false with *message when neither can be had.
bool TakeSecret(const char* variable, const std::string& generated, const std::string& file, const char* what,
                Secret* secret, std::string* message)
{
    const char* given = std::getenv(variable);
    // An empty variable counts as unset. A password taken from the environment leaves the file
    // alone, even one from an earlier run.
    if (given != nullptr && given[0] != '\0') {
        secret->value = given;
        secret->given = true;
        return true;
    }
    secret->value = generated;
    if (secret->value.empty() || !WritePrivate(file, secret->value)) {
        *message = std::string("the ") + what + " password file cannot be written: " + file;
        return false;
    }
    return true;
}

// Builds a user with six general rights switched on. The same guid goes into the user and into its
// rights, which ties the two together; a caller that clears the rights must write the guid back.
__tagQdUserInfo User(const std::string& name, const std::string& password, int32_t type)
{
    __tagQdUserInfo user;
    qd::zeroFill(user);
    std::string guid = NewGuid();
    qd::writeText(user.guid, guid);
    qd::writeText(user.userName, name);
    qd::writeText(user.password, password);
    user.userType = type;
    qd::writeText(user.rights.userGuid, guid);
    user.rights.SharedViews = user.rights.PrivateViews = user.rights.ViewLive = 1;
    user.rights.ViewBrowse = user.rights.ViewSetup = user.rights.ManagementAccess = 1;
    return user;
}

// One device with its channels and the administrator's rights to them. DeviceWithChannels adds one
// entry to each list per channel, so both have the same length and order.
struct SeededDevice {
    __tagQdDeviceParam device;
    std::vector<__tagQdChannelParam> channels;
    std::vector<__tagQdUserChannelRights> rights;
};

// A device whose channels the administrator may use fully; their alarms
// reach him only with the subscription. Channels are numbered as the
// device protocol counts them, from 0.
SeededDevice DeviceWithChannels(const std::string& name, const std::string& adminGuid, int channelCount,
                                bool alarmSubscription)
{
    SeededDevice seeded;
    qd::zeroFill(seeded.device);
    std::string deviceGuid = NewGuid();
    qd::writeText(seeded.device.guid, deviceGuid);
    qd::writeText(seeded.device.name, name);
    seeded.device.channelCount = channelCount;
    for (int number = 0; number < channelCount; ++number) {
        __tagQdChannelParam channel;
        qd::zeroFill(channel);
        std::string channelGuid = NewGuid();
        qd::writeText(channel.guid, channelGuid);
        qd::writeText(channel.deviceGuid, deviceGuid);
        // The name counts from 1 while the number counts from 0: the first channel of "Simulated
        // device" is "Simulated device_1" with number 0.
        qd::writeText(channel.name, name + "_" + std::to_string(number + 1));
        channel.number = number;
        channel.kind = 200;
        qd::writeText(channel.guid2, channelGuid);
        seeded.channels.push_back(channel);

        __tagQdUserChannelRights rights;
        qd::zeroFill(rights);
        qd::writeText(rights.guid, NewGuid());
        qd::writeText(rights.channelGuid, channelGuid);
        qd::writeText(rights.userGuid, adminGuid);
        // Sets each byte from Access up to, but not including, SubscriptionAlarm to 1. The order
        // of the fields in the struct therefore decides what is granted: a field added between the
        // two is granted as well, and one wider than a byte would not read as 1.
        std::memset(&rights.Access, 1,
                    offsetof(__tagQdUserChannelRights, SubscriptionAlarm) - offsetof(__tagQdUserChannelRights, Access));
        rights.SubscriptionAlarm = alarmSubscription ? 1 : 0;
        seeded.rights.push_back(rights);
    }
    return seeded;
}

// One device on each port from the first on; the fisheye camera's first
// channel (number 0) is the one the live tile shows as a fisheye picture.
std::vector<SeededDevice> SimulatedDevices(const HostOptions& options, const std::string& adminGuid)
{
    std::vector<SeededDevice> devices;
    // Made once outside the loop, so all simulated devices share one server guid.
    const std::string serverGuid = NewGuid();
    for (int index = 0; index < options.devices; ++index) {
        std::string name = options.devices == 1 ? "Simulated device"
                                                : "Simulated device " + std::to_string(index + 1);
        SeededDevice simulated = DeviceWithChannels(name, adminGuid, options.deviceChannels, options.alarmSubscription);
        simulated.device.vendor = QD_VENDER_QUENDRA;
        // The type the simulated device answers a LAN search with, so the
        // device reads the same in the added and the found lists.
        simulated.device.deviceType = options.deviceChannels > 1 ? QD_DEVICE_TYPE_NVR : QD_DEVICE_TYPE_IPC;
        // The option counts from 1: a value of 2 picks index 1, the second device, and 0 matches
        // none. It comes after the choice by channel count because it overrides that type.
        if (index + 1 == options.fisheyeDevice)
            simulated.device.deviceType = QD_DEVICE_TYPE_FISHEYE;
        qd::writeText(simulated.device.serverGuid, serverGuid);
        qd::writeText(simulated.device.address, options.deviceAddress);
        // With devicePort 6000 and three devices the ports are 6000, 6001 and 6002, the same in
        // both port fields.
        simulated.device.port = simulated.device.port2 = options.devicePort + index;
        qd::writeText(simulated.device.userName, options.deviceUser);
        qd::writeText(simulated.device.password, options.devicePassword);
        devices.push_back(simulated);
    }
    return devices;
}

// A cloud camera is reached by its cloud id alone, kept in the mac field.
SeededDevice CloudDevice(const HostOptions& options, const std::string& adminGuid)
{
    SeededDevice cloud = DeviceWithChannels("Cloud device", adminGuid, 1, options.alarmSubscription);
    cloud.device.vendor = QD_VENDER_QUENDRA;
    cloud.device.deviceType = QD_DEVICE_TYPE_P2P_IPC;
    qd::writeText(cloud.device.mac, options.cloudDevice);
    qd::writeText(cloud.device.userName, options.cloudDeviceUser);
    qd::writeText(cloud.device.password, options.cloudDevicePassword);
    // Replaces the 0 that DeviceWithChannels gave the only channel; its name, "Cloud device_1", is
    // unaffected.
    cloud.channels[0].number = 1;
    return cloud;
}

// The group guid expected here is that of a folder, the QD_GROUP_RECORD inside a view group, not
// that of the view group itself.
QD_VIEW_RECORD View(const std::string& groupGuid, const std::string& name, __enumQdViewLayoutType layout)
{
    QD_VIEW_RECORD view;
    qd::zeroFill(view);
    qd::writeText(view.guid, NewGuid());
    qd::writeText(view.groupGuid, groupGuid);
    qd::writeText(view.name, name);
    view.layoutType = layout;
    return view;
}

// Makes one item of a view. It copies the guid of the view it is given, so the view must have its
// final guid by then; callers push the view first and pass views.back().
QD_VIEW_ITEM_RECORD Cell(const QD_VIEW_RECORD& view, int number, const std::string& channelGuid)
{
    QD_VIEW_ITEM_RECORD cell;
    qd::zeroFill(cell);
    qd::writeText(cell.guid, NewGuid());
    qd::writeText(cell.viewGuid, qd::readText(view.guid));
    cell.itemNumber = number;
    cell.itemKind = QD_CAMERA_VIEW_ITEM;
    qd::writeText(cell.contentGuid, NewGuid());
    qd::writeText(cell.contentItemGuid, qd::readText(cell.guid));
    qd::writeText(cell.channelGuid, channelGuid);
    return cell;
}

// An empty cell still has its own guid, its view and its position; only the channel guid is blank
// and the kind differs.
QD_VIEW_ITEM_RECORD EmptyCell(const QD_VIEW_RECORD& view, int number)
{
    QD_VIEW_ITEM_RECORD cell = Cell(view, number, "");
    cell.itemKind = QD_EMPTY_VIEW_ITEM;
    return cell;
}

// A view group of the user's with one folder, "Default".
CClientViewGroup ViewGroup(const std::string& userGuid, const char* name, int type)
{
    CClientViewGroup group;
    qd::writeText(group.info.guid, NewGuid());
    qd::writeText(group.info.userGuid, userGuid);
    qd::writeText(group.info.name, name);
    group.info.viewGroupType = type;
    QD_GROUP_RECORD folder;
    qd::zeroFill(folder);
    qd::writeText(folder.guid, NewGuid());
    qd::writeText(folder.viewGroupGuid, qd::readText(group.info.guid));
    qd::writeText(folder.name, "Default");
    group.groups.push_back(folder);
    return group;
}

// Every user has a private view group holding one empty 2x2 view, as the
// system gives one to each user it creates; views made on the view setup
// page go there.
CClientViewGroup PrivateViews(const std::string& userGuid)
{
    // View groups differ by the type number given here: 3 for the private one, 1 for the shared
    // one that Views builds.
    CClientViewGroup group = ViewGroup(userGuid, "Private", 3);
    group.views.push_back(View(qd::readText(group.groups.front().guid), "Default(2x2)", QD_LAYOUT_2X2));
    for (int number = 0; number < 4; ++number)
        group.items.push_back(EmptyCell(group.views.back(), number));
    return group;
}

// A view of the first cells channels in seeding order, the cells left
// over empty.
void AddGridView(CClientViewGroup& group, const std::string& folderGuid, const char* name,
                 __enumQdViewLayoutType layout, size_t cells, const std::vector<SeededDevice>& devices)
{
    group.views.push_back(View(folderGuid, name, layout));
    // One counter runs through both loops. For a 4x4 view, two devices of 6 channels fill cells 0
    // to 11 and leave 12 to 15 empty; with 20 channels the last 4 are left out.
    size_t number = 0;
    for (const SeededDevice& device : devices) {
        for (const __tagQdChannelParam& channel : device.channels) {
            if (number < cells)
                group.items.push_back(Cell(group.views.back(), static_cast<int>(number++), qd::readText(channel.guid)));
        }
    }
    while (number < cells)
        group.items.push_back(EmptyCell(group.views.back(), static_cast<int>(number++)));
}

// The shared view group: a view of the first channel and, when asked, a
// 4x4 view of the first 16 channels and an 8x8 view of the first 64, in
// seeding order.
CClientViewGroup Views(const HostOptions& options, const std::string& adminGuid,
                       const std::vector<SeededDevice>& devices)
{
    CClientViewGroup group = ViewGroup(adminGuid, "Shared", 1);
    std::string folderGuid = qd::readText(group.groups.front().guid);

    // A view holds an item for every cell of its layout, empty ones too:
    // the grid opens a view only whole.
    group.views.push_back(View(folderGuid, "Simulated device", QD_LAYOUT_2X2));
    // Needs at least one device, and at least one channel on the first; front() on an empty vector
    // is undefined.
    group.items.push_back(Cell(group.views.back(), 0, qd::readText(devices.front().channels.front().guid)));
    for (int number = 1; number < 4; ++number)
        group.items.push_back(EmptyCell(group.views.back(), number));
    if (options.view4x4)
        AddGridView(group, folderGuid, "Simulated devices 4x4", QD_LAYOUT_4X4, kViewCells4x4, devices);
    if (options.view8x8)
        AddGridView(group, folderGuid, "Simulated devices 8x8", QD_LAYOUT_8X8, kViewCells8x8, devices);
    return group;
}

// Writes the users, the view groups and then each device with its channels, rights and storage
// records. After the first failure the && chains skip all further writes, but what was written
// before stays. The devices are taken by non-const reference because their passwords are cleared
// on the way.
bool WriteAll(const __tagQdUserInfo* users, int userCount, const CClientViewGroup& views,
              std::vector<SeededDevice>& devices)
{
    // The store calls report success as 0, hence each comparison before the results are joined.
    bool written = sharedata::ConfigStore::writeUsers(dev_req_add_user_info, users, userCount) == 0
        && sharedata::LayoutStore::writeViewGroup(views) == 0;
    for (int i = 0; i < userCount; ++i) {
        // A system account gets no private view group, so of the two seeded users only the
        // administrator has one.
        if (users[i].userType != QD_USER_SYSTEM)
            written = written && sharedata::LayoutStore::writeViewGroup(PrivateViews(qd::readText(users[i].guid))) == 0;
    }
    // Every channel records as the client's device page would have it
    // record after adding the device.
    const char* home = std::getenv("HOME");
    for (SeededDevice& one : devices) {
        std::vector<__tagQdStorageInfo> storages;
        for (const __tagQdChannelParam& channel : one.channels)
            storages.push_back(newStorageRecord(channel, home != nullptr ? home : ""));
        written = written
            && sharedata::ConfigStore::writeDevices(dev_req_add_device_info, &one.device, 1, one.channels.data(),
                                                    static_cast<int>(one.channels.size())) == 0
            && sharedata::ConfigStore::writeChannelRights(dev_req_add_channel_rights, one.rights.data(),
                                                          static_cast<int>(one.rights.size())) == 0
            && sharedata::ConfigStore::writeStorages(dev_req_add_storage_info, storages.data(),
                                                     static_cast<int>(storages.size())) == 0;
        // Cleared only after writeDevices has had the record, and also when an earlier write
        // failed, so no password stays behind in the list.
        qd::zeroFill(one.device.password);
    }
    return written;
}

// Describes what was seeded, naming where each password is to be found and not the password
// itself. Three devices of four channels with the 4x4 view, for example, end the text with "3
// simulated devices of 4 channels each, 2 views".
std::string Summary(const HostOptions& options, const Secret& admin, const Secret& storage)
{
    std::string what = options.devices == 1 ? "the simulated device"
                                            : std::to_string(options.devices) + " simulated devices";
    if (options.deviceChannels > 1)
        what += " of " + std::to_string(options.deviceChannels) + " channels each";
    if (options.fisheyeDevice > 0)
        what += " (device " + std::to_string(options.fisheyeDevice) + " a fisheye camera)";
    if (!options.cloudDevice.empty())
        what += ", cloud device " + options.cloudDevice;
    // The view of the first channel is there in any case, so the count starts at 1.
    const int views = 1 + (options.view4x4 ? 1 : 0) + (options.view8x8 ? 1 : 0);
    what += views == 1 ? ", one view" : ", " + std::to_string(views) + " views";
    if (options.alarmSubscription)
        what += ", the administrator subscribed to their alarms";
    std::string adminSource = admin.given ? "from WARDEX_ADMIN_PASSWORD" : "in " + options.adminPasswordFile;
    std::string storageSource = storage.given ? "from WARDEX_STORAGE_PASSWORD" : "in " + options.storagePasswordFile;
    return "seeded: administrator \"admin\" (password " + adminSource + "), storage account \""
        + std::string(Seeder::kStorageUser) + "\" (password " + storageSource + "), " + what;
}

// The storage account of an earlier seeding was an administrator: it becomes
// a system account without rights.
bool StorageAccountIsSystem(const std::vector<__tagQdUserInfo>& users)
{
    for (const __tagQdUserInfo& user : users) {
        // An account that is a system account already is passed over, so later starts write
        // nothing for it.
        if (qd::readText(user.userName) != Seeder::kStorageUser || user.userType == QD_USER_SYSTEM)
            continue;
        __tagQdUserInfo system = user;
        system.userType = QD_USER_SYSTEM;
        qd::zeroFill(system.password);
        // Clearing the rights also clears the user guid inside them, so it is written again on the
        // next line.
        qd::zeroFill(system.rights);
        qd::writeText(system.rights.userGuid, qd::readText(user.guid));
        // Only the user guid is filled in: the request is to delete by user, not to remove a
        // single channel's record.
        __tagQdUserChannelRights key;
        qd::zeroFill(key);
        qd::writeText(key.userGuid, qd::readText(user.guid));
        if (sharedata::ConfigStore::writeUsers(dev_req_update_user_info, &system, 1) != 0
            || sharedata::ConfigStore::writeChannelRights(dev_req_delete_user_channel_rights, &key, 1) != 0)
            return false;
    }
    return true;
}

} // namespace

// True means the database is ready for use, whether it was seeded now or held users before; false
// means a check or a write failed. The message is set in each of these cases.
bool Seeder::SeedIfEmpty(const HostOptions& options, std::string* message)
{
    // Must come before the user list is read: the result of that read is not looked at, so an
    // unreadable database would otherwise pass for an empty one and be seeded.
    if (!sharedata::ConfigStore::usable()) {
        *message = "the configuration database cannot be read";
        return false;
    }
    // An empty user table reads as no list at all.
    std::vector<__tagQdUserInfo> users;
    sharedata::ConfigStore::users(dev_req_get_all_user_info, nullptr, users);
    if (!users.empty()) {
        if (!StorageAccountIsSystem(users)) {
            *message = "the storage account could not be made a system account";
            return false;
        }
        *message = "the configuration database holds users already; nothing seeded";
        return true;
    }
    const char* storageGiven = std::getenv("WARDEX_STORAGE_PASSWORD");
    // Checked before TakeSecret runs, so a malformed value stops the seeding before a password
    // file or a record is written.
    if (storageGiven != nullptr && storageGiven[0] != '\0' && !IsStoragePassword(storageGiven)) {
        *message = "WARDEX_STORAGE_PASSWORD must be 14 lower-case letters";
        return false;
    }
    // The default paths are worked out here and not in the options, which are const; the same two
    // strings serve for writing the files and later for the message.
    std::string adminFile = options.adminPasswordFile.empty() ? ProgramFolder() + "/admin-password"
                                                              : options.adminPasswordFile;
    std::string storageFile = options.storagePasswordFile.empty() ? ProgramFolder() + "/storage-password"
                                                                  : options.storagePasswordFile;
    Secret adminPassword;
    Secret storagePassword;
    // Both passwords are settled before the first record is written, so a password file that
    // cannot be written leaves the database untouched. The sizes are reduced by one to keep the
    // terminating null out of the alphabet.
    if (!TakeSecret("WARDEX_ADMIN_PASSWORD", RandomText(kAdminLetters, sizeof(kAdminLetters) - 1, 20), adminFile,
                    "administrator's", &adminPassword, message)
        || !TakeSecret("WARDEX_STORAGE_PASSWORD",
                       RandomText(kLowerCase, sizeof(kLowerCase) - 1, kStoragePasswordLength), storageFile,
                       "storage account's", &storagePassword, message))
        return false;

    // The storage account is a system account: the server takes nothing
    // but storage pushes from it, and it holds no rights.
    __tagQdUserInfo accounts[2] = {User("admin", adminPassword.value, QD_USER_SUPER),
                                   User(kStorageUser, storagePassword.value, QD_USER_SYSTEM)};
    // User has switched on the general rights for both accounts, so those of the storage account
    // are taken back here and only the guid is restored.
    qd::zeroFill(accounts[1].rights);
    qd::writeText(accounts[1].rights.userGuid, qd::readText(accounts[1].guid));
    std::string adminGuid = qd::readText(accounts[0].guid);
    std::vector<SeededDevice> devices = SimulatedDevices(options, adminGuid);
    // Added last, so the simulated channels take the cells of the grid views first and the cloud
    // channel comes after them.
    if (!options.cloudDevice.empty())
        devices.push_back(CloudDevice(options, adminGuid));
    CClientViewGroup views = Views(options, adminGuid, devices);

    bool seeded = WriteAll(accounts, 2, views, devices);
    for (__tagQdUserInfo& account : accounts)
        qd::zeroFill(account.password);
    // Overwrites the characters but keeps the length; Summary below needs only the given flags,
    // not the values.
    adminPassword.value.assign(adminPassword.value.size(), '\0');
    storagePassword.value.assign(storagePassword.value.size(), '\0');
    if (!seeded) {
        *message = "seeding the configuration database failed";
        return false;
    }
    // A copy with the resolved paths, so that the message names the real files even when the
    // options left them empty.
    HostOptions shown = options;
    shown.adminPasswordFile = adminFile;
    shown.storagePasswordFile = storageFile;
    *message = Summary(shown, adminPassword, storagePassword);
    return true;
}

} // namespace serverhost
