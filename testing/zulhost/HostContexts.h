// Device and channel records as the client fills them, and the registry's
// contexts that carry them, freed at scope end.
#pragma once

#include <qd/QdContext.h>
#include <qd/QdRecords.h>

#include <memory>
#include <string>

namespace zul_host {

// The record is zero-filled before any field is written, so whatever is not set here does not hold
// stray stack bytes. The one port argument goes into both port fields, and the device is described
// with a single channel.
inline __tagQdDeviceParam deviceRecord(const std::string& guid, const std::string& address, int port,
                                       const std::string& user, const std::string& password,
                                       int deviceType = QD_DEVICE_TYPE_IPC)
{
    __tagQdDeviceParam device;
    qd::zeroFill(device);
    qd::writeText(device.guid, guid);
    device.vendor = QD_VENDER_QUENDRA;
    device.deviceType = static_cast<__enumQdDeviceType>(deviceType);
    qd::writeText(device.address, address);
    device.port = port;
    device.port2 = port;
    qd::writeText(device.userName, user);
    qd::writeText(device.password, password);
    device.channelCount = 1;
    return device;
}

// Zero-filled first, like the device record. The guid and number come from the caller; the stream
// is the main one unless another type is given.
inline __tagQdChannelParam channelRecord(const std::string& guid, int number, int streamType = QD_STREAM_MAIN)
{
    __tagQdChannelParam channel;
    qd::zeroFill(channel);
    qd::writeText(channel.guid, guid);
    channel.number = number;
    channel.kind = 200;
    channel.streamType = static_cast<__enumQdStreamType>(streamType);
    return channel;
}

// The contexts come from the registry's Alloc functions, so they must go back through the matching
// Free function; the default delete of unique_ptr would be wrong for them. unique_ptr does not
// call this for a null context.
struct DeviceContextFree {
    void operator()(__tagQdDeviceContext* context) const { Free_DEVICE_CONTEXT(context); }
};
struct ChannelContextFree {
    void operator()(__tagQdChannelContext* context) const { Free_CHANNEL_CONTEXT(context); }
};
using DeviceContext = std::unique_ptr<__tagQdDeviceContext, DeviceContextFree>;
using ChannelContext = std::unique_ptr<__tagQdChannelContext, ChannelContextFree>;

// Takes the record by value, so the registry is given the address of a local copy and cannot alter
// the caller's record.
inline DeviceContext deviceContext(__tagQdDeviceParam record)
{
    return DeviceContext(Alloc_DEVICE_CONTEXT(&record, 1));
}

// The result owns the context: it is freed when the pointer goes out of scope, so it must outlive
// each call that uses it.
inline ChannelContext channelContext(__tagQdChannelParam record, int owner = 0)
{
    return ChannelContext(Alloc_CHANNEL_CONTEXT(owner, &record, 1));
}

}  // namespace zul_host
