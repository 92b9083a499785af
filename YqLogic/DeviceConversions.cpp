/*
 * Copies device data between two record layouts, turns vendor and type codes into protocol text
 * and back, and orders table rows. One table of type names serves both directions of the text.
 * Each comparator picks a key by its global column, reduces it to -1, 0 or 1 through the order
 * helpers and passes that to sortResult, which applies the direction. The globals must therefore
 * hold still for the whole of a sort.
 */
#include "DeviceConversions.h"

#include <QStringList>

#include <sharedata/CTreeNodeInfo.h>

#include <cstring>

int g_NetDeviceModelSortColumn = 0;
int g_NetDeviceModelSortOrder = 0;
int g_DeviceModelSortColumn = 0;
int g_DeviceModelSortOrder = 0;

namespace {

struct TypeText {
    __enumQdDeviceType type;
    const char* text;
};

// Searched by type when making text and by text when parsing, so both sides must stay unique: of
// two equal entries only the first would be found.
const TypeText kTypeTexts[] = {
    {QD_DEVICE_TYPE_IPC, "IPC"},
    {QD_DEVICE_TYPE_DVR, "DVR"},
    {QD_DEVICE_TYPE_NVR, "NVR"},
    {QD_DEVICE_TYPE_XVR, "XVR"},
    {QD_DEVICE_TYPE_IDVR, "IDVR"},
    {QD_DEVICE_TYPE_FISHEYE, "Fisheye"},
    {QD_DEVICE_TYPE_P2P_IPC, "P2P IPC"},
    {QD_DEVICE_TYPE_P2P_NVR, "P2P NVR/XVR"},
    {QD_DEVICE_TYPE_P2P_FISHEYE, "P2P Fisheye"},
};

const char kOnvif[] = "Onvif";
const char kQuendra[] = "Quendra";

QString typeText(__enumQdDeviceType type)
{
    for (const TypeText& entry : kTypeTexts) {
        if (entry.type == type)
            return QString::fromLatin1(entry.text);
    }
    // This text is not in the table, so parsing it back gives QD_DEVICE_TYPE_NONE.
    return QStringLiteral("Unknown");
}

QString vendorText(__enumQdVenderType vendor)
{
    if (vendor == QD_VENDER_ONVIF)
        return QString::fromLatin1(kOnvif);
    if (vendor == QD_VENDER_QUENDRA)
        return QString::fromLatin1(kQuendra);
    return QStringLiteral("Unknown");
}

template <size_t To, size_t From>
void copyText(char (&to)[To], const char (&from)[From])
{
    // The two record copies use this in both directions for mac, name, address, userName and
    // password, so these fields must have equal widths in both records. Widening one alone stops
    // the build.
    static_assert(To >= From, "a destination is at least as wide as its source");
    qd::writeText(to, qd::readText(from));
}

bool toQuad(const QString& text, uint32_t& value)
{
    const QStringList parts = text.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return false;
    value = 0;
    for (const QString& part : parts) {
        bool ok = false;
        uint32_t number = part.toUInt(&ok, 10);
        value = value * 256u + (ok ? number : 0u);
    }
    return true;
}

// -1, 0 or 1 as a key compares with another.
template <typename T>
int order(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int textOrder(const char* a, size_t aWidth, const char* b, size_t bWidth)
{
    return order(qd::readText(a, aWidth), qd::readText(b, bWidth));
}

template <size_t N>
int textOrder(const char (&a)[N], const char (&b)[N])
{
    return textOrder(a, N, b, N);
}

// Addresses in the tables: an empty one sorts as the greatest, so the
// comparison stays antisymmetric (ipCompare gives 1 for it either way).
int addressOrder(const char* a, const char* b, size_t width)
{
    QString left = QString::fromUtf8(qd::readText(a, width).c_str());
    QString right = QString::fromUtf8(qd::readText(b, width).c_str());
    if (left.isEmpty() || right.isEmpty())
        return order(left.isEmpty(), right.isEmpty());
    int result = ipCompare(left, right);
    // ipCompare can hand back a raw strcmp result of any size, so it is cut down to its sign.
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

// The type decides only between equal vendors. Both compare as numeric codes, so rows follow the
// codes and not the alphabet of the protocol text.
int protocolOrder(int vendorA, int typeA, int vendorB, int typeB)
{
    int byVendor = order(vendorA, vendorB);
    return byVendor != 0 ? byVendor : order(typeA, typeB);
}

bool sortResult(int keyOrder, int sortOrder)
{
    // Equal keys must give false in either direction. Without this, a descending sort would say
    // that each of two equal rows goes before the other, which breaks the strict weak ordering a
    // sort relies on.
    if (keyOrder == 0)
        return false;
    bool less = keyOrder < 0;
    return sortOrder == Qt::AscendingOrder ? less : !less;
}

const __tagQdDeviceParam& deviceOf(const YQ::_DeviceInfo* row)
{
    // A row without a node or device compares as this zero-filled record. It is static because the
    // function returns a reference that has to outlive the call.
    static const __tagQdDeviceParam empty{};
    const __tagQdDeviceParam* device = row != nullptr && row->node != nullptr ? row->node->GetDeviceParam() : nullptr;
    return device != nullptr ? *device : empty;
}

} // namespace

void net_device_to_device(__tagQdDeviceParam* device, const __tagQdDeviceNetParam* net)
{
    if (device == nullptr || net == nullptr)
        return;
    device->vendor = net->vendor;
    device->deviceType = net->deviceType;
    copyText(device->mac, net->mac);
    copyText(device->name, net->name);
    copyText(device->address, net->address);
    device->port = net->port;
    // Two ports spread over three: net ports 80 and 554 become 80, 80 and 554 in port, port2 and
    // port3.
    device->port2 = net->port;
    device->port3 = net->port2;
    device->channelCount = net->channelCount;
    device->valueA = net->valueA;
    device->valueB = net->valueB;
    copyText(device->userName, net->userName);
    copyText(device->password, net->password);
}

void device_to_net_device(__tagQdDeviceNetParam* net, const __tagQdDeviceParam* device)
{
    if (device == nullptr || net == nullptr)
        return;
    net->vendor = device->vendor;
    net->deviceType = device->deviceType;
    copyText(net->mac, device->mac);
    copyText(net->name, device->name);
    copyText(net->address, device->address);
    net->port = device->port;
    // Takes port3, the counterpart of the copy above; the device's port2 is not carried over, so a
    // value there that differs from port is lost on the way.
    net->port2 = device->port3;
    net->channelCount = device->channelCount;
    net->valueA = device->valueA;
    net->valueB = device->valueB;
    copyText(net->userName, device->userName);
    copyText(net->password, device->password);
}

QString vender_device_to_protocol(__enumQdVenderType vendor, __enumQdDeviceType type, bool withVendor)
{
    if (!withVendor)
        return typeText(type);
    return vendorText(vendor) + QLatin1Char(',') + typeText(type);
}

void protocol_to_vender_device(const QString& protocol, __enumQdVenderType& vendor, __enumQdDeviceType& type)
{
    vendor = QD_VENDER_NONE;
    type = QD_DEVICE_TYPE_NONE;
    // Needs its own exit: as a text without a comma, "Auto" would otherwise get the Quendra vendor
    // below.
    if (protocol == QLatin1String("Auto"))
        return;
    const QStringList parts = protocol.split(QLatin1Char(','), Qt::KeepEmptyParts);
    QString vendorPart;
    QString typePart;
    if (parts.size() == 2) {
        vendorPart = parts[0];
        typePart = parts[1];
    } else if (parts.size() == 1) {
        // A text without a comma is the short form made when withVendor is false, so the vendor is
        // implied. It is set even when the type turns out to be unknown.
        vendorPart = QString::fromLatin1(kQuendra);
        typePart = parts[0];
    }
    // Matching is exact in case and blanks. Whatever is not recognised keeps the NONE set at the
    // start, as do both values when the text has more than one comma.
    if (vendorPart == QLatin1String(kOnvif))
        vendor = QD_VENDER_ONVIF;
    else if (vendorPart == QLatin1String(kQuendra))
        vendor = QD_VENDER_QUENDRA;
    for (const TypeText& entry : kTypeTexts) {
        if (typePart == QLatin1String(entry.text)) {
            type = entry.type;
            break;
        }
    }
}

int ipCompare(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return 1;
    uint32_t left = 0;
    uint32_t right = 0;
    if (toQuad(a, left) && toQuad(b, right))
        return left > right ? 1 : (left == right ? 0 : -1);
    const QByteArray left8 = a.toLocal8Bit();
    const QByteArray right8 = b.toLocal8Bit();
    return std::strcmp(left8.constData(), right8.constData());
}

bool NetDeviceModelSortCompare(const YQ::_NetDeviceInfo* a, const YQ::_NetDeviceInfo* b)
{
    Q_ASSERT(a != nullptr && b != nullptr);
    const __tagQdDeviceNetParam& x = a->device;
    const __tagQdDeviceNetParam& y = b->device;
    int keyOrder = 0;
    switch (g_NetDeviceModelSortColumn) {
    case 0:
        keyOrder = textOrder(x.name, y.name);
        break;
    case 1:
        keyOrder = protocolOrder(x.vendor, x.deviceType, y.vendor, y.deviceType);
        break;
    case 2:
        keyOrder = addressOrder(x.address, y.address, sizeof(x.address));
        break;
    case 3:
        keyOrder = order(x.port, y.port);
        break;
    case 5:
        keyOrder = textOrder(x.mac, y.mac);
        break;
    case 6:
        keyOrder = textOrder(x.firmwareVersion, y.firmwareVersion);
        break;
    // Column 4 has no key and lands here. Where assertions are compiled out, false for every pair
    // makes all rows equal, so a stable sort leaves them in place.
    default:
        Q_ASSERT_X(false, "NetDeviceModelSortCompare", "column cannot be sorted");
        return false;
    }
    return sortResult(keyOrder, g_NetDeviceModelSortOrder);
}

bool DeviceModelSortCompare(const YQ::_DeviceInfo* a, const YQ::_DeviceInfo* b)
{
    Q_ASSERT(a != nullptr && b != nullptr);
    // The key comes from the device behind the row's tree node, read at each comparison, so those
    // devices must not change while the sort runs.
    const __tagQdDeviceParam& x = deviceOf(a);
    const __tagQdDeviceParam& y = deviceOf(b);
    int keyOrder = 0;
    switch (g_DeviceModelSortColumn) {
    case 0:
        keyOrder = textOrder(x.name, y.name);
        break;
    case 1:
        keyOrder = protocolOrder(x.vendor, x.deviceType, y.vendor, y.deviceType);
        break;
    case 2:
        keyOrder = addressOrder(x.address, y.address, sizeof(x.address));
        break;
    case 3:
        keyOrder = order(x.port, y.port);
        break;
    default:
        Q_ASSERT_X(false, "DeviceModelSortCompare", "column cannot be sorted");
        return false;
    }
    return sortResult(keyOrder, g_DeviceModelSortOrder);
}
