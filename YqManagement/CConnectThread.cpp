/*
 * Tries protocol and user combinations against one device until a login succeeds, and reports the
 * outcome by signal from the worker thread. A connect call copies its input into _record and
 * _defaultUsers before the thread starts; run then works on copies and writes _record back only
 * through finishWith, after a login. Those two members must not change under a running thread,
 * which is why connect refuses a second start.
 */
#include "CConnectThread.h"
#include "DefaultDeviceUsers.h"
#include "DeviceProtocols.h"

#include <DeviceConversions.h>

#include <qd/QdClientSDK.h>

CConnectThread::CConnectThread(QObject* parent) : QThread(parent)
{
    qd::zeroFill(_record);
}

CConnectThread::~CConnectThread()
{
    wait();
}

void CConnectThread::connect(const __tagQdDeviceNetParam& record)
{
    if (isRunning())
        return;
    std::vector<__tagLoginUserInfo> users;
    if (record.userName[0] == '\0')
        users = DefaultDeviceUsers::readDefault();
    connect(record, users);
}

void CConnectThread::connect(const __tagQdDeviceNetParam& record, const std::vector<__tagLoginUserInfo>& defaultUsers)
{
    // A read of the default users may have run the event loop meanwhile.
    if (isRunning())
        return;
    _record = record;
    _defaultUsers = defaultUsers;
    start(QThread::InheritPriority);
}

std::vector<__tagQdDeviceParam> CConnectThread::candidates(const __tagQdDeviceParam& device)
{
    // One set field is enough to count as a chosen protocol; the list is built only when vendor
    // and type are both unset.
    if (device.vendor != QD_VENDER_NONE || device.deviceType != QD_DEVICE_TYPE_NONE)
        return {device};
    // "Auto" tries every hardware protocol, then the maker's cloud IPC.
    std::vector<__tagQdDeviceParam> list;
    for (const auto& protocol : device_protocols::kHardware) {
        __tagQdDeviceParam copy = device;
        copy.vendor = protocol.first;
        copy.deviceType = protocol.second;
        list.push_back(copy);
    }
    __tagQdDeviceParam cloud = device;
    cloud.vendor = QD_VENDER_QUENDRA;
    cloud.deviceType = QD_DEVICE_TYPE_P2P_IPC;
    list.push_back(cloud);
    return list;
}

// The login alone decides the result, so it still counts when reading the network parameters
// fails. What was read is written into working, so callers pass a fresh copy for each try.
CConnectThread::Try CConnectThread::tryLogin(__tagQdDeviceParam& working)
{
    const int handle = QdSdkConnectDevice(&working, 1);
    bool loggedIn = false;
    if (handle >= 0 && QdSdkLoginDevice(handle) >= 0) {
        loggedIn = true;
        __tagQdDeviceNetParam net;
        qd::zeroFill(net);
        // Port and MAC are the device's only when it answered.
        if (QdSdkGetNetParam(handle, dev_req_get_net_param, &net, 1, nullptr, nullptr) >= 0 &&
            net.port2 != working.port3) {
            // A device that reports 0 while 8000 is stored ends up with 554.
            working.port3 = net.port2 != 0 ? net.port2 : kDefaultSecondPort;
            qd::writeText(working.mac, qd::readText(net.mac));
        }
    }
    QdSdkLogoutDevice(handle);
    QdSdkDisConnectDevice(handle);
    return loggedIn ? Try::LoggedIn : Try::Failed;
}

void CConnectThread::finishWith(const __tagQdDeviceParam& working)
{
    device_to_net_device(&_record, &working);
}

// A step is emitted for each user tried and once more at the end: three refused users give four
// steps, a success with the second user gives three, and an empty list gives one.
bool CConnectThread::passWithDefaultUsers(const __tagQdDeviceParam& candidate,
                                          const std::vector<__tagLoginUserInfo>& users)
{
    bool loggedIn = false;
    for (const __tagLoginUserInfo& user : users) {
        __tagQdDeviceParam working = candidate;
        qd::writeText(working.userName, qd::readText(user.userName));
        qd::writeText(working.password, qd::readText(user.password));
        const bool success = tryLogin(working) == Try::LoggedIn;
        emit step();
        if (success) {
            finishWith(working);
            loggedIn = true;
            break;
        }
    }
    emit step();
    return loggedIn;
}

void CConnectThread::run()
{
    __tagQdDeviceParam device;
    qd::zeroFill(device);
    net_device_to_device(&device, &_record);
    const bool ownUser = device.userName[0] != '\0';
    for (const __tagQdDeviceParam& candidate : candidates(device)) {
        // A record without a user name goes through the default users for each protocol; otherwise
        // only its own user is tried, once per protocol.
        if (!ownUser) {
            if (passWithDefaultUsers(candidate, _defaultUsers)) {
                emit connectFinished(0);
                return;
            }
            continue;
        }
        __tagQdDeviceParam working = candidate;
        if (tryLogin(working) == Try::LoggedIn) {
            finishWith(working);
            emit connectFinished(0);
            return;
        }
        emit step();
    }
    emit connectFinished(1);
}
