// The device, channel and searched-device records as the client uses them:
// the two copies between a searched device and a device record, the
// protocol text of a vendor and device type (both ways), the address order
// and the row comparators of the found-device and added-device tables.
#pragma once

#include <QString>

#include <qd/QdRecords.h>
#include <yq/YqRecords.h>

// Sort state of the two device tables: a column and a Qt::SortOrder (0
// ascending, 1 descending). Each table's sort writes its pair right before
// it sorts; the comparators read them.
// Globals on purpose: the exported comparators below take no sort state of their own.
extern int g_NetDeviceModelSortColumn;
extern int g_NetDeviceModelSortOrder;
extern int g_DeviceModelSortColumn;
extern int g_DeviceModelSortOrder;

// Copies a searched device into a device record; every field the copy does
// not name stays as it was (callers zero-fill and set the GUIDs).
void net_device_to_device(__tagQdDeviceParam* device, const __tagQdDeviceNetParam* net);
// The reverse copy; the firmware version and every other field of the
// searched record stay as they were.
void device_to_net_device(__tagQdDeviceNetParam* net, const __tagQdDeviceParam* device);

// "Quendra,IPC" with the vendor, "IPC" without it.
QString vender_device_to_protocol(__enumQdVenderType vendor, __enumQdDeviceType type, bool withVendor);
// "Auto" gives (0, 0); "IPC" the maker's IPC; "Onvif,Fisheye" (14, 208).
void protocol_to_vender_device(const QString& protocol, __enumQdVenderType& vendor, __enumQdDeviceType& type);

// 1, 0 or -1 for two dotted quads, compared as unsigned 32-bit numbers;
// otherwise the sign of a byte-wise comparison. 1 when either is empty.
int ipCompare(const QString& a, const QString& b);

// True when a goes before b in the stable sort of its table.
bool NetDeviceModelSortCompare(const YQ::_NetDeviceInfo* a, const YQ::_NetDeviceInfo* b);
bool DeviceModelSortCompare(const YQ::_DeviceInfo* a, const YQ::_DeviceInfo* b);
