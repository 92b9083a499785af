// Device search, network settings and firmware upgrade.
#include "ZULImplement.h"

#include "ZulTools.h"

#include <QDZULAccess.h>

#include <arpa/inet.h>
#include <cstring>

namespace netaccess_zul {

namespace {

// A text of the reply, read within chars characters, into a record field.
template <size_t N, size_t M>
void copyText(char (&field)[N], const char (&reply)[M], size_t chars)
{
    // The smaller limit wins, so a count above the reply array's own size cannot carry the read
    // past its end.
    qd::writeText(field, qd::readText(reply, chars < M ? chars : M));
}

// The device's protocol properties carry its port under this code.
constexpr int kDevicePortProtocol = 16;

}  // namespace

// The callback is stored before the search starts, because a reply can arrive before the SDK call
// returns. DeviceParamCallback runs without an object, so m_cbfun is one slot for all instances
// and a later search replaces the callback of an earlier one. The user pointer is not stored: it
// travels through the SDK.
int ZULImplement::StartSearchDevice(int, QdResultCallback callback, void* user)
{
    m_cbfun.store(callback);
    return QD_NET_StartSearchDevice(DeviceParamCallback, user);
}

int ZULImplement::StopSearchDevice()
{
    return QD_NET_StopSearchDevice();
}

// Turns one SDK search reply into one host callback. A null reply means the search has ended and
// is passed on as an end event with no data.
int ZULImplement::DeviceParamCallback(DSC_SEARCH_RESPONSE_INFO* reply, void* user)
{
    QdResultCallback callback = m_cbfun.load();
    if (reply == nullptr) {
        if (callback != nullptr)
            callback(__tagQdDeviceOperResult{0, dev_req_search_device_end}, nullptr, user);
        return 0;
    }
    __tagQdDeviceNetParam device;
    qd::zeroFill(device);
    device.vendor = QD_VENDER_QUENDRA;
    device.deviceType = DeviceTypeOfClass(reply->deviceClass);
    device.deviceClass = reply->deviceClass;
    device.netFlags = reply->netFlags;
    copyText(device.address, reply->address, 15);
    copyText(device.address2, reply->address2, 15);
    copyText(device.address3, reply->address3, 15);
    copyText(device.address4, reply->address4, 15);
    copyText(device.address5, reply->address5, 15);
    copyText(device.mac, reply->mac, 17);
    copyText(device.name, reply->name, 63);
    // These three numbers arrive in network byte order: the bytes 00 00 1F 90 become 8080.
    device.port = static_cast<int32_t>(ntohl(reply->devicePortBE));
    device.port2 = static_cast<int32_t>(ntohl(reply->port2BE));
    device.valueB = static_cast<int32_t>(ntohl(reply->valueBBE));
    // A device that reports no channels is still shown to the host with one.
    device.channelCount = reply->channelCount == 0 ? 1 : reply->channelCount;
    // Raw bytes, not text, so they are copied whole. The size is the destination's, and the reply
    // fields must be at least as wide.
    std::memcpy(device.searchBytes304, reply->bytes304, sizeof(device.searchBytes304));
    std::memcpy(device.searchBytes320, reply->bytes320, sizeof(device.searchBytes320));
    // Texts of 48 and 32 bytes: terminated within their width.
    copyText(device.firmwareVersion, reply->firmwareVersion, sizeof(reply->firmwareVersion) - 1);
    copyText(device.userName, reply->userName, sizeof(reply->userName) - 1);
    copyText(device.password, reply->password, sizeof(reply->password) - 1);

    __tagQdCallbackData data;
    qd::zeroFill(data);
    // The record and its wrapper live on this stack frame, so the receiver has to copy what it
    // wants before it returns.
    data.records = &device;
    data.count = 1;
    writelog("[%s:%d]@@@@@@@@@@@@%s@@@@@@@@@@@@\n", "DeviceParamCallback", __LINE__, device.address);
    if (callback != nullptr)
        callback(__tagQdDeviceOperResult{0, dev_req_search_device_found}, &data, user);
    return 0;
}

// Fills net from two device queries, first the addresses, then the port. If the second one fails
// the result is -1, yet net already has the new addresses beside its old port.
int ZULImplement::GetNetParam(__tagQdDeviceNetParam* net, int)
{
    int handle = m_loginHandle.load();
    QD_NET_PROPERTY property;
    qd::zeroFill(property);
    if (QD_NET_GetNetParam(handle, &property) != 0)
        return -1;
    net->netFlags = property.netFlags;
    copyText(net->address, property.address, sizeof(property.address) - 1);
    copyText(net->address2, property.address2, sizeof(property.address2) - 1);
    copyText(net->address3, property.address3, sizeof(property.address3) - 1);
    copyText(net->address4, property.address4, sizeof(property.address4) - 1);
    copyText(net->address5, property.address5, sizeof(property.address5) - 1);
    copyText(net->mac, property.mac, sizeof(property.mac) - 1);

    QD_AGREEMENT_PROPERTY protocol;
    qd::zeroFill(protocol);
    int count = 0;
    // There is room for one record. The count tells whether the device had it, which the return
    // value alone does not.
    if (QD_NET_GetAgreementProperty(handle, kDevicePortProtocol, &protocol, 1, &count) != 0)
        return -1;
    // A device without the record keeps the port it has: 0 would be wrong.
    if (count > 0)
        net->port = protocol.port;
    return 0;
}

// Sends the addresses first and the port second. If the addresses are refused the port is not
// sent; if only the port fails, the addresses have already been accepted and the caller gets the
// SDK's result for the port.
int ZULImplement::SetNetParam(__tagQdDeviceNetParam* net, int)
{
    int handle = m_loginHandle.load();
    QD_NET_PROPERTY property;
    qd::zeroFill(property);
    property.netFlags = net->netFlags;
    qd::writeText(property.address, qd::readText(net->address, sizeof(property.address)));
    qd::writeText(property.address2, qd::readText(net->address2, sizeof(property.address2)));
    qd::writeText(property.address3, qd::readText(net->address3, sizeof(property.address3)));
    qd::writeText(property.address4, qd::readText(net->address4, sizeof(property.address4)));
    qd::writeText(property.address5, qd::readText(net->address5, sizeof(property.address5)));
    qd::writeText(property.mac, qd::readText(net->mac, sizeof(property.mac)));
    if (QD_NET_SetNetParam(handle, &property) != 0)
        return -1;
    QD_AGREEMENT_PROPERTY protocol;
    qd::zeroFill(protocol);
    protocol.setting = 1;
    protocol.protocolCode = kDevicePortProtocol;
    // The protocol record holds 16 bits, so ports 0 to 65535 pass unchanged.
    protocol.port = static_cast<uint16_t>(net->port & 0xFFFF);
    return QD_NET_SetAgreementProperty(handle, &protocol, 1);
}

int ZULImplement::Upgrade(const char* path)
{
    return QD_NET_Upgrade(m_loginHandle.load(), path);
}

}  // namespace netaccess_zul
