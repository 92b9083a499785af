// Device records and conversions: the address order, the protocol texts
// both ways, the copies between a searched device and a device record, and
// the row comparators of the two device tables.
#include "DeviceConversions.h"

#include <sharedata/CTreeNodeInfo.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Reduces a comparison result to -1, 0 or 1, so the cases pin the direction only. A byte-wise
// comparison may return a difference of any size.
int sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

} // namespace

// Each case compares one pair in the order given. The reverse direction is tested only where the
// table lists it, as it does for three parts against four and for an empty address.
TEST(IpCompare, Cases)
{
    struct Case {
        const char* a;
        const char* b;
        int expected; // sign
    };
    const Case cases[] = {
        {"10.0.0.2", "10.0.0.10", -1},        // numeric, not textual
        {"192.168.1.1", "10.0.0.1", 1},
        {"10.0.0.1", "10.0.0.1", 0},
        {"255.255.255.255", "0.0.0.1", 1},    // compared unsigned
        {"1..2.3.4", "1.2.3.4", 0},           // empty parts are dropped
        {"1.2.3", "1.2.3.4", -1},             // three parts: byte-wise
        {"1.2.3.4", "1.2.3", 1},
        {"a.b.c.d", "0.0.0.0", 0},            // a part that is no number reads 0
        {"256.0.0.0", "0.0.0.0", 0},          // unsigned 32-bit arithmetic wraps
        {"1.2.3.4.5", "1.2.3.4", 1},          // five parts: byte-wise
        {"host-b", "host-a", 1},
        {"", "10.0.0.1", 1},                  // empty: 1 in either order
        {"10.0.0.1", "", 1},
        {"", "", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, sign(ipCompare(QString::fromUtf8(c.a), QString::fromUtf8(c.b)))) << c.a << " vs " << c.b;
}

TEST(ProtocolText, BothWays)
{
    struct Text {
        __enumQdVenderType vendor;
        __enumQdDeviceType type;
        bool withVendor;
        const char* text;
    };
    // The value 999 stands for a type outside the known ones: it must read "Unknown" while the
    // vendor before it is still written. With withVendor false the text has neither vendor nor
    // comma.
    const Text texts[] = {
        {QD_VENDER_ONVIF, QD_DEVICE_TYPE_IPC, true, "Onvif,IPC"},
        {QD_VENDER_QUENDRA, static_cast<__enumQdDeviceType>(999), true, "Quendra,Unknown"},
        {QD_VENDER_ONVIF, QD_DEVICE_TYPE_P2P_FISHEYE, false, "P2P Fisheye"},
        {QD_VENDER_NONE, QD_DEVICE_TYPE_NVR, true, "Unknown,NVR"},
        {QD_VENDER_QUENDRA, QD_DEVICE_TYPE_P2P_NVR, true, "Quendra,P2P NVR/XVR"},
        {QD_VENDER_QUENDRA, QD_DEVICE_TYPE_IDVR, false, "IDVR"},
    };
    for (const Text& t : texts)
        EXPECT_EQ(QString::fromUtf8(t.text), vender_device_to_protocol(t.vendor, t.type, t.withVendor)) << t.text;

    struct Parse {
        const char* text;
        int vendor;
        int type;
    };
    // A text without a comma is taken as a type alone and gets vendor 13, so "IPC" gives 13 and
    // 201. An empty part before a comma gives vendor 0 instead. "Auto" and a text of three parts
    // set both values to 0.
    const Parse parses[] = {
        {"Auto", 0, 0},
        {"auto", 13, 0},              // not "Auto": one part, no type of that name
        {"IPC", 13, 201},
        {"Onvif,Fisheye", 14, 208},
        {"Unknown", 13, 0},
        {"Onvif,IPC,x", 0, 0},        // three parts
        {",IPC", 0, 201},             // an empty vendor part
        {"Onvif,", 14, 0},
        {"", 13, 0},
        {"Quendra,ipc", 13, 0},       // types are case-sensitive
        {"Quendra,P2P NVR/XVR", 13, 110},
    };
    for (const Parse& p : parses) {
        // Both outputs start at -1, which no case expects, so a parse that leaves one of them
        // unwritten fails.
        __enumQdVenderType vendor = static_cast<__enumQdVenderType>(-1);
        __enumQdDeviceType type = static_cast<__enumQdDeviceType>(-1);
        protocol_to_vender_device(QString::fromUtf8(p.text), vendor, type);
        EXPECT_EQ(p.vendor, vendor) << p.text;
        EXPECT_EQ(p.type, type) << p.text;
    }

    // The protocol combo box of the management page parses back to its
    // vendor and type.
    const std::pair<int, int> combo[] = {{14, 201}, {13, 201}, {13, 107}, {13, 102}, {13, 101},
                                         {13, 208}, {13, 108}, {13, 110}, {13, 112}};
    // Each pair goes to text and back, for example 13 and 110 through "Quendra,P2P NVR/XVR". Two
    // types sharing one text, or a text the parser does not know, would break the round trip.
    for (auto [v, t] : combo) {
        __enumQdVenderType vendor;
        __enumQdDeviceType type;
        protocol_to_vender_device(vender_device_to_protocol(static_cast<__enumQdVenderType>(v),
                                                            static_cast<__enumQdDeviceType>(t), true),
                                  vendor, type);
        EXPECT_EQ(v, vendor);
        EXPECT_EQ(t, type);
    }
}

// Copies a searched device into a device record and back. The two records number their ports
// differently, and each has a field that the copy must leave alone: guid in the device record,
// firmwareVersion in the searched one.
TEST(DeviceCopies, SearchedDeviceRoundTrip)
{
    __tagQdDeviceNetParam net;
    qd::zeroFill(net);
    net.vendor = QD_VENDER_QUENDRA;
    net.deviceType = QD_DEVICE_TYPE_NVR;
    qd::writeText(net.mac, "00:11:22:33:44:55");
    qd::writeText(net.address, "192.168.1.64");
    // The two ports differ so that a mixed-up field shows: port 6858 must arrive in port and port2
    // of the device record, and port2, 80, in port3.
    net.port = 6858;
    net.port2 = 80;
    net.channelCount = 16;
    net.valueA = 7;
    net.valueB = 9000;
    qd::writeText(net.userName, "admin");
    qd::writeText(net.password, "pa55");
    qd::writeText(net.firmwareVersion, "V5.1");
    // A name from the LAN without its terminator is read within its field.
    std::memset(net.name, 'x', sizeof(net.name));

    __tagQdDeviceParam device;
    qd::zeroFill(device);
    // Set before the copy to show that the copy does not clear or overwrite the guid of the target
    // record.
    qd::writeText(device.guid, "kept");
    net_device_to_device(&device, &net);
    EXPECT_EQ("kept", qd::readText(device.guid));
    EXPECT_EQ(std::string(63, 'x'), qd::readText(device.name));
    EXPECT_EQ(6858, device.port);
    EXPECT_EQ(6858, device.port2) << "the port is written to both";
    EXPECT_EQ(80, device.port3);
    EXPECT_EQ(16, device.channelCount);
    EXPECT_EQ(9000, device.valueB);

    __tagQdDeviceNetParam back;
    qd::zeroFill(back);
    qd::writeText(back.firmwareVersion, "before");
    // Changed before copying back so that its source shows: port must come from the device's port,
    // 6858, and port2 from its port3, 80. A 1 in either place would mean that port2 was read.
    device.port2 = 1;
    device_to_net_device(&back, &device);
    EXPECT_EQ(net.vendor, back.vendor);
    EXPECT_EQ(net.deviceType, back.deviceType);
    EXPECT_EQ("00:11:22:33:44:55", qd::readText(back.mac));
    EXPECT_EQ("192.168.1.64", qd::readText(back.address));
    EXPECT_EQ(6858, back.port);
    EXPECT_EQ(80, back.port2) << "the device's second port is not carried back";
    EXPECT_EQ(16, back.channelCount);
    EXPECT_EQ(7, back.valueA);
    EXPECT_EQ(9000, back.valueB);
    EXPECT_EQ("admin", qd::readText(back.userName));
    EXPECT_EQ("pa55", qd::readText(back.password));
    EXPECT_EQ("before", qd::readText(back.firmwareVersion));
}

namespace {

YQ::_NetDeviceInfo found(const char* name, int vendor, int type, const char* address, int port, const char* mac,
                         const char* firmware)
{
    YQ::_NetDeviceInfo row;
    row.device.vendor = static_cast<__enumQdVenderType>(vendor);
    row.device.deviceType = static_cast<__enumQdDeviceType>(type);
    qd::writeText(row.device.name, name);
    qd::writeText(row.device.address, address);
    row.device.port = port;
    qd::writeText(row.device.mac, mac);
    qd::writeText(row.device.firmwareVersion, firmware);
    return row;
}

// Sorts pointers and leaves the rows in place, so the distance of each pointer from rows.data()
// gives the row's starting position. A result of {3, 0, 2, 1} means that row 3 comes first and row
// 1 last.
template <typename Row, typename Compare>
std::vector<int> sortedOrder(std::vector<Row>& rows, Compare compare)
{
    std::vector<Row*> pointers;
    for (Row& row : rows)
        pointers.push_back(&row);
    // A stable sort keeps equal rows in order only if the comparator returns false for them both
    // ways round. A descending comparator written as "not less" would return true for equal rows
    // and break the ordering that the standard library requires.
    std::stable_sort(pointers.begin(), pointers.end(), compare);
    std::vector<int> order;
    for (Row* row : pointers)
        order.push_back(static_cast<int>(row - rows.data()));
    return order;
}

} // namespace

// Rows 0 and 2 share every key, rows 1 and 3 differ: equal rows keep their
// order whichever way a column is sorted.
TEST(DeviceComparators, FoundDevicesStableBothWays)
{
    std::vector<YQ::_NetDeviceInfo> rows = {
        found("b", 13, 201, "10.0.0.2", 80, "m2", "f2"),
        found("c", 14, 102, "10.0.0.10", 90, "m3", "f3"),
        found("b", 13, 201, "10.0.0.2", 80, "m2", "f2"),
        found("a", 13, 101, "", 70, "m1", "f1"),
    };
    struct Case {
        int column;
        std::vector<int> ascending;
        std::vector<int> descending;
    };
    // In column 1 vendor 13 comes before 14, and within 13 type 101 before 201, which gives rows
    // 3, 0, 2, 1. In column 2 the empty address needs a fixed place from the comparator, since
    // ipCompare answers 1 whichever side it is on. Column 4 has no case here.
    const Case cases[] = {
        {0, {3, 0, 2, 1}, {1, 0, 2, 3}},
        {1, {3, 0, 2, 1}, {1, 0, 2, 3}},  // vendor, then type
        {2, {0, 2, 1, 3}, {3, 1, 0, 2}},  // numeric address; the empty one is the greatest
        {3, {3, 0, 2, 1}, {1, 0, 2, 3}},
        {5, {3, 0, 2, 1}, {1, 0, 2, 3}},
        {6, {3, 0, 2, 1}, {1, 0, 2, 3}},
    };
    for (const Case& c : cases) {
        // A comparator receives just the two rows, so the column and direction reach it through
        // globals. They must be set before each sort and keep their last values after the test.
        g_NetDeviceModelSortColumn = c.column;
        g_NetDeviceModelSortOrder = Qt::AscendingOrder;
        EXPECT_EQ(c.ascending, sortedOrder(rows, NetDeviceModelSortCompare)) << "column " << c.column;
        g_NetDeviceModelSortOrder = Qt::DescendingOrder;
        EXPECT_EQ(c.descending, sortedOrder(rows, NetDeviceModelSortCompare)) << "column " << c.column;
    }
}

TEST(DeviceComparators, AddedDevicesStableBothWays)
{
    // Owns the tree nodes and frees them through ReleaseTreeNode. It is declared before the rows,
    // which hold plain pointers to the nodes, and so is destroyed after them.
    std::vector<std::unique_ptr<CTreeNodeInfo, void (*)(CTreeNodeInfo*)>> nodes;
    std::vector<YQ::_DeviceInfo> rows;
    auto add = [&](const char* name, int vendor, int type, const char* address, int port) {
        __tagQdDeviceParam device;
        qd::zeroFill(device);
        qd::writeText(device.name, name);
        device.vendor = static_cast<__enumQdVenderType>(vendor);
        device.deviceType = static_cast<__enumQdDeviceType>(type);
        qd::writeText(device.address, address);
        device.port = port;
        nodes.emplace_back(CTreeNodeInfo::CreateNode(TreeNodeType_Device, &device, 1), &CTreeNodeInfo::ReleaseTreeNode);
        YQ::_DeviceInfo row;
        // The pointer stays valid when the vector grows, because growing moves the owning pointers
        // and not the nodes themselves.
        row.node = nodes.back().get();
        rows.push_back(row);
    };
    add("cam", 13, 201, "10.0.0.9", 80);
    add("nvr", 13, 102, "10.0.0.10", 81);
    add("cam", 13, 201, "10.0.0.9", 80);
    add("alpha", 14, 201, "9.0.0.1", 79);
    const std::pair<int, std::vector<int>> ascending[] = {
        {0, {3, 0, 2, 1}}, {1, {1, 0, 2, 3}}, {2, {3, 0, 2, 1}}, {3, {3, 0, 2, 1}}};
    for (const auto& [column, order] : ascending) {
        g_DeviceModelSortColumn = column;
        g_DeviceModelSortOrder = Qt::AscendingOrder;
        EXPECT_EQ(order, sortedOrder(rows, DeviceModelSortCompare)) << "column " << column;
        // Descending reverses the distinct keys and keeps 0 before 2.
        std::vector<int> reversed;
        for (auto it = order.rbegin(); it != order.rend(); ++it)
            reversed.push_back(*it);
        // Swaps 0 and 2, with -1 as a placeholder; replacing 0 by 2 directly would leave two equal
        // entries that can't be told apart. For {3, 0, 2, 1} the reversal gives {1, 2, 0, 3} and
        // the swap {1, 0, 2, 3}.
        std::replace(reversed.begin(), reversed.end(), 0, -1);
        std::replace(reversed.begin(), reversed.end(), 2, 0);
        std::replace(reversed.begin(), reversed.end(), -1, 2);
        g_DeviceModelSortOrder = Qt::DescendingOrder;
        EXPECT_EQ(reversed, sortedOrder(rows, DeviceModelSortCompare)) << "column " << column;
    }
}
