// The protocols the device dialogs offer: the hardware ones in the order
// "Auto" tries them, and the device types reached through the cloud (always
// the maker's own protocol).
#pragma once

#include <qd/QdEnums.h>

#include <utility>

namespace device_protocols {

inline constexpr std::pair<__enumQdVenderType, __enumQdDeviceType> kHardware[] = {
    {QD_VENDER_ONVIF, QD_DEVICE_TYPE_IPC},   {QD_VENDER_QUENDRA, QD_DEVICE_TYPE_IPC},
    {QD_VENDER_QUENDRA, QD_DEVICE_TYPE_XVR}, {QD_VENDER_QUENDRA, QD_DEVICE_TYPE_NVR},
    {QD_VENDER_QUENDRA, QD_DEVICE_TYPE_DVR}, {QD_VENDER_QUENDRA, QD_DEVICE_TYPE_FISHEYE},
};

inline constexpr __enumQdDeviceType kP2PTypes[] = {QD_DEVICE_TYPE_P2P_IPC, QD_DEVICE_TYPE_P2P_NVR,
                                                   QD_DEVICE_TYPE_P2P_FISHEYE};

} // namespace device_protocols
