// What the tests of the configuration exports share: a logged-in session
// with one live stream on channel 5, the bytes each request carried, and one
// table of the failure paths every command has (bad handles, refusal,
// silence with its time-out line, short replies, an offline session).
#pragma once

#include "RecordingSink.h"
#include "SessionFixture.h"

#include <CLoginAccess.h>

#include <functional>
#include <string>

namespace qdzul_test {

constexpr unsigned char kUntouched = 0xAB;
constexpr int kUntouchedCount = -5;
constexpr int kStreamChannel = 5;

// A zero body of `size` bytes with single bytes set.
inline std::vector<char> bytes(size_t size, std::initializer_list<std::pair<size_t, int>> set = {})
{
    std::vector<char> body(size, 0);
    for (const auto& at : set)
        body[at.first] = static_cast<char>(at.second);
    return body;
}

// Copies `width` bytes of a record field into a body at `offset`.
inline void place(std::vector<char>& body, size_t offset, const void* field, size_t width)
{
    std::memcpy(body.data() + offset, field, width);
}

// Every byte of the record distinct from its neighbours and never zero.
template <typename T>
T patterned(int seed = 1)
{
    T record;
    auto* raw = reinterpret_cast<unsigned char*>(&record);
    for (size_t i = 0; i < sizeof(T); ++i)
        raw[i] = static_cast<unsigned char>(1 + (i * 7 + static_cast<size_t>(seed) * 13) % 250);
    return record;
}

template <typename T>
T sentinel()
{
    T record;
    std::memset(static_cast<void*>(&record), kUntouched, sizeof(record));
    return record;
}

inline bool allUntouched(const void* data, size_t size)
{
    const auto* raw = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        if (raw[i] != kUntouched)
            return false;
    }
    return true;
}

// One command as the failure table drives it: the export is called with a
// handle of its kind, a sentinel-filled record buffer and a count.
struct CommandRow {
    const char* function;   // the name its log lines carry
    uint16_t code;          // its request code
    bool streamHandle;      // takes a stream handle
    size_t recordBytes;     // buffer the call may fill (0: a write)
    std::function<int(int handle, void* record, int* count)> call;
    std::string timeoutLine;
    uint32_t shortBytes = 0;  // reads: a reply element this long is refused
};

class ConfigTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        login = Login();
        ASSERT_GE(login, 0);
        _QD_CLIENTINFO stream = StreamRecord(kStreamChannel);
        handle = QD_NET_RealPlayStart(login, &stream, &StreamRecorder::Callback, &recorder);
        ASSERT_GE(handle, 0);
        ASSERT_TRUE(recorder.WaitCalls(1, 3000));
        netaccess_zul::nMsWaitTime = 1000;
    }
    void TearDown() override
    {
        netaccess_zul::nMsWaitTime = 10000;
        SessionTest::TearDown();
    }

    // The last request with this code.
    devicesim::ReceivedPacket Sent(uint16_t code)
    {
        devicesim::ReceivedPacket last;
        last.code = 0xFFFF;
        for (const auto& packet : device.Received()) {
            if (packet.code == code && packet.kind == 0)
                last = packet;
        }
        return last;
    }
    int Requests(uint16_t code)
    {
        int n = 0;
        for (const auto& packet : device.Received())
            n += packet.code == code ? 1 : 0;
        return n;
    }
    void ExpectSent(uint16_t code, uint32_t elementSize, uint32_t count, const std::vector<char>& body)
    {
        devicesim::ReceivedPacket sent = Sent(code);
        ASSERT_EQ(sent.code, code);
        EXPECT_EQ(sent.elementSize, elementSize);
        EXPECT_EQ(sent.count, count);
        EXPECT_EQ(sent.body, body);
    }
    // Changes the device information the running device reports.
    void SetInfo(const std::function<void(devicesim::DeviceInfoSetting&)>& change)
    {
        devicesim::DeviceInfoSetting info = device.DeviceInfo();
        change(info);
        device.SetDeviceInfo(info);
    }
    int HandleFor(const CommandRow& row) const { return row.streamHandle ? handle : login; }

    // Bad handles, refusal, silence, short replies: each gives -1 and leaves
    // the caller's record and count as they were.
    void RunFailureRows(const std::vector<CommandRow>& rows)
    {
        // Short: every row waits it out once.
        netaccess_zul::nMsWaitTime = 150;
        LogCapture log;
        for (const CommandRow& row : rows) {
            SCOPED_TRACE(row.function);
            std::vector<unsigned char> record(row.recordBytes > 0 ? row.recordBytes : 1, kUntouched);
            int count = kUntouchedCount;
            auto untouched = [&] {
                return count == kUntouchedCount && allUntouched(record.data(), record.size());
            };
            int before = Requests(row.code);
            int unknown = row.streamHandle ? ((login << 16) | 77) : 300;
            EXPECT_EQ(row.call(-1, record.data(), &count), -1);
            EXPECT_EQ(row.call(unknown, record.data(), &count), -1);
            if (row.streamHandle) {
                EXPECT_EQ(row.call((400 << 16) | 0, record.data(), &count), -1);
            }
            EXPECT_EQ(Requests(row.code), before) << "a bad handle sent something";

            device.SetCommandFault(row.code, {devicesim::CommandFault::Refuse, 3, 0});
            EXPECT_EQ(row.call(HandleFor(row), record.data(), &count), -1);
            EXPECT_TRUE(untouched()) << "refused";

            device.SetCommandFault(row.code, {devicesim::CommandFault::Silent, 0, 0});
            EXPECT_EQ(row.call(HandleFor(row), record.data(), &count), -1);
            EXPECT_TRUE(untouched()) << "silent";
            EXPECT_TRUE(log.Has(row.function, row.timeoutLine)) << "time-out line";

            if (row.shortBytes > 0) {
                device.SetCommandFault(row.code, {devicesim::CommandFault::Short, 0, row.shortBytes});
                EXPECT_EQ(row.call(HandleFor(row), record.data(), &count), -1);
                EXPECT_TRUE(untouched()) << "short reply";
            }
            device.SetCommandFault(row.code, {});
            EXPECT_EQ(Requests(row.code), before + (row.shortBytes > 0 ? 3 : 2));
        }
        netaccess_zul::nMsWaitTime = 1000;
    }

    // Offline: every command gives -1 at once and sends nothing.
    void RunOfflineRows(const std::vector<CommandRow>& rows)
    {
        device.RefuseLogins(1000);
        device.InjectFault(devicesim::Fault::DropCommand);
        ASSERT_TRUE(MessageLog::Instance().WaitFor(1, 3000));
        for (const CommandRow& row : rows) {
            SCOPED_TRACE(row.function);
            std::vector<unsigned char> record(row.recordBytes > 0 ? row.recordBytes : 1, kUntouched);
            int count = kUntouchedCount;
            int before = Requests(row.code);
            auto start = Clock::now();
            EXPECT_EQ(row.call(HandleFor(row), record.data(), &count), -1);
            EXPECT_LT(msSince(start), 100);
            EXPECT_EQ(Requests(row.code), before);
            EXPECT_TRUE(allUntouched(record.data(), record.size()));
        }
    }

    StreamRecorder recorder;
    int login = -1;
    int handle = -1;
};

}  // namespace qdzul_test
