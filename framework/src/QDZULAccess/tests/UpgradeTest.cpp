// Firmware upgrade: the file checks against the device information, and
// the upload to the simulated device's sink with its progress and outcome
// messages.
#include "ConfigFixture.h"

#include <CClient.h>
#include <CUpgrade.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <unistd.h>

using namespace qdzul_test;
using netaccess_zul::CClient;

namespace {

// Firmware files of a test, removed with it.
class TempFiles {
public:
    // mkdtemp replaces the X characters in place and creates the directory, so the pattern must be
    // a writable array. Each object gets a directory of its own.
    TempFiles()
    {
        char pattern[] = "/tmp/qdzul-upgrade-XXXXXX";
        m_dir = mkdtemp(pattern);
    }
    // The files go first, since rmdir removes only an empty directory. Only files made through
    // Write are known here.
    ~TempFiles()
    {
        for (const std::string& path : m_paths)
            std::remove(path.c_str());
        rmdir(m_dir.c_str());
    }
    // The stream is a temporary that ends with its statement, so the content is flushed and the
    // file closed before the path is returned.
    std::string Write(const std::string& name, const std::vector<char>& content)
    {
        std::string path = m_dir + "/" + name;
        std::ofstream(path, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
        m_paths.push_back(path);
        return path;
    }
    const std::string& Dir() const { return m_dir; }

private:
    std::string m_dir;
    std::vector<std::string> m_paths;
};

// Fills the buffer with a fixed pattern, 7, 38, 69 and so on, that repeats after 256 bytes. The
// same size gives the same bytes, so a checksum can be compared.
std::vector<char> sized(size_t size)
{
    std::vector<char> content(size);
    for (size_t i = 0; i < size; ++i)
        content[i] = static_cast<char>((i * 31 + 7) & 0xFF);
    return content;
}

// A header-form file: chip and sensor names, the length field, the mark.
std::vector<char> headerFile(const char* chip, const char* sensor, size_t size, int lengthDelta = 0,
                             uint32_t mark = 1)
{
    // Layout: chip name in bytes 0 to 7, sensor name in 8 to 15, length in 16 to 19, mark in 20 to
    // 23. The size must be at least 24. Names are padded with zeros and cut at 8 characters.
    std::vector<char> content = sized(size);
    std::memset(content.data(), 0, 16);
    std::memcpy(content.data(), chip, std::min<size_t>(8, std::strlen(chip)));
    std::memcpy(content.data() + 8, sensor, std::min<size_t>(8, std::strlen(sensor)));
    // The delta makes the stored length disagree with the real one: size 2000 with delta -1 stores
    // 1999.
    uint32_t length = static_cast<uint32_t>(static_cast<long>(size) + lengthDelta);
    std::memcpy(content.data() + 16, &length, 4);
    std::memcpy(content.data() + 20, &mark, 4);
    return content;
}

// The text lies in a zeroed area of 128 bytes from 180 to 307. The buffer is built with 400 bytes
// and then cut, so a size of 307 loses just the last byte of that area.
std::vector<char> applicationFile(const char* text, size_t size = 400)
{
    std::vector<char> content = sized(400);
    std::memset(content.data() + 180, 0, 128);
    std::memcpy(content.data() + 180, text, std::strlen(text));
    content.resize(size);
    return content;
}

// The array size is deduced from the field, so the copy cannot run past it. A text that fills the
// field leaves no terminating zero.
template <size_t N>
void setText(char (&field)[N], const char* text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text, std::min(N, std::strlen(text)));
}

// Omitted texts leave their fields zeroed. In the check cases that means the device reports no
// names of its own.
QD_DEV_INFO deviceInfo(uint8_t type, uint8_t model, const char* modelText = "", const char* chip = "",
                       const char* sensor = "")
{
    QD_DEV_INFO info;
    std::memset(&info, 0, sizeof(info));
    info.deviceType = type;
    info.modelCode = model;
    setText(info.modelText, modelText);
    setText(info.chipName, chip);
    setText(info.sensorName, sensor);
    return info;
}

// The upgrade messages as the callback saw them.
class UpgradeMessages {
public:
    // The percentage is -1 for the two outcome codes. The thread is kept so that a test can tell
    // where the callback ran.
    struct Entry {
        long code;
        int percent;
        std::thread::id thread;
    };
    // One shared object, because the callback is a static function and is registered without a
    // user pointer.
    static UpgradeMessages& Instance()
    {
        static UpgradeMessages messages;
        return messages;
    }
    // Runs on the thread that reports the message, hence the lock. Codes outside 1024 to 1026 are
    // dropped, so other messages cannot disturb the expected sequences.
    static void Callback(int, long code, void* data, void*)
    {
        if (code < 1024 || code > 1026)
            return;
        UpgradeMessages& self = Instance();
        std::lock_guard<std::mutex> lock(self.m_mutex);
        // Only 1024 has its data read as an int. The number is copied here, so the pointer is not
        // needed after the callback returns.
        int percent = code == 1024 && data != nullptr ? *static_cast<int*>(data) : -1;
        self.m_entries.push_back(Entry{code, percent, std::this_thread::get_id()});
        self.m_changed.notify_all();
    }
    // Needed before each further upload: an outcome left from the last one would let UntilOutcome
    // return at once.
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.clear();
    }
    // Waits for the outcome (1025 or 1026) and returns everything seen.
    std::vector<Entry> UntilOutcome(int timeoutMs)
    {
        // Only the last entry is looked at, as the outcome closes the sequence. After a time-out
        // the entries so far are returned, possibly none, and the caller's comparison fails.
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            return !m_entries.empty() && m_entries.back().code != 1024;
        });
        return m_entries;
    }
    size_t Size()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries.size();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Entry> m_entries;
};

// Flattens progress and outcome into one list, such as 34, 68, 100, 1025. Percentages end at 100,
// so they cannot be mistaken for an outcome code.
std::vector<long> codesOf(const std::vector<UpgradeMessages::Entry>& entries)
{
    std::vector<long> codes;
    for (const auto& entry : entries)
        codes.push_back(entry.code == 1024 ? entry.percent : entry.code);
    return codes;
}

// Adds temporary files, the upgrade callback and a short reply wait to the configuration fixture,
// whose login and device the tests use.
class UpgradeTest : public ConfigTest {
protected:
    void SetUp() override
    {
        ConfigTest::SetUp();
        UpgradeMessages::Instance().Clear();
        QD_NET_SetMessageCallBack(&UpgradeMessages::Callback, nullptr);
        // Any file suits a device of type 1.
        SetInfo([&](devicesim::DeviceInfoSetting& info) { info.deviceType = 1; });
        // Without this a device that stays silent would hold a test for the normal wait of 60
        // seconds.
        netaccess_zul::nMsUpgradeReplyWait = 300;
    }
    // The wait is a global, so it is put back for the tests that follow.
    void TearDown() override
    {
        netaccess_zul::nMsUpgradeReplyWait = 60000;
        ConfigTest::TearDown();
    }
    TempFiles files;
};

}  // namespace

TEST(UpgradeCheck, TheDeviceInformationDecidesWhichCheckAFilePasses)
{
    LogCapture log;
    TempFiles files;
    std::string app = files.Write("app.bin", applicationFile("APPLICATION"));
    std::string notApp = files.Write("other.bin", applicationFile("APPLICATIOX"));
    // One byte short of the 308 that the text area needs.
    std::string shortApp = files.Write("short.bin", applicationFile("APPLICATION", 307));
    std::string gm8138 = files.Write("gm8138.bin", headerFile("GM8138", "OV4689", 2000));
    std::string gm8138Short = files.Write("gm8138s.bin", headerFile("GM8138", "OV4689", 2000, -1));
    std::string gm8138NoMark = files.Write("gm8138m.bin", headerFile("GM8138", "OV4689", 2000, 0, 0));
    std::string gm8136 = files.Write("gm8136.bin", headerFile("GM8136", "OV2715", 2000));
    std::string gm8135 = files.Write("gm8135.bin", headerFile("GM8135", "OV9732", 2000));
    std::string hi3516a = files.Write("hi3516a.bin", headerFile("HI3516A", "IMX178", 2000));
    // One byte less than the 24-byte header.
    std::string tiny = files.Write("tiny.bin", sized(23));
    std::string missing = files.Dir() + "/missing.bin";
    // 0 means the file is accepted, -1 that it is refused. Type 1 takes any path, even a missing
    // one, and type 2 is refused; for type 0 the model code picks the check: application text,
    // header with a chip and sensor pair, name only, or none. Names reported by the device replace
    // the pair table and may be prefixes. In the name rows ab_cd_ef accepts x_CdAb.bin: ab and cd
    // are found whatever their case, and ef is not required. Those files need not exist.
    const struct {
        const char* name;
        QD_DEV_INFO info;
        std::string path;
        int result;
    } cases[] = {
        {"type 1, any path", deviceInfo(1, 101), missing, 0},
        {"type 2", deviceInfo(2, 7), app, -1},
        {"type 0, other code", deviceInfo(0, 7), missing, 0},
        {"11 application", deviceInfo(0, 11), app, 0},
        {"12 application", deviceInfo(0, 12), app, 0},
        {"11 other text", deviceInfo(0, 11), notApp, -1},
        {"11 307 bytes", deviceInfo(0, 11), shortApp, -1},
        {"11 missing", deviceInfo(0, 11), missing, -1},
        {"101 pair", deviceInfo(0, 101), gm8138, 0},
        {"101 length one short", deviceInfo(0, 101), gm8138Short, -1},
        {"101 mark 0", deviceInfo(0, 101), gm8138NoMark, -1},
        {"101 other pair", deviceInfo(0, 101), gm8136, -1},
        {"100 first pair", deviceInfo(0, 100), gm8136, 0},
        {"100 second pair", deviceInfo(0, 100), gm8135, 0},
        {"102 pair of 100", deviceInfo(0, 102), gm8135, -1},
        {"5 pair", deviceInfo(0, 5), hi3516a, 0},
        {"200 pair of 5", deviceInfo(0, 200), hi3516a, -1},
        {"13 no pair row", deviceInfo(0, 13), gm8136, 0},
        {"90 no pair row", deviceInfo(0, 90), hi3516a, 0},
        {"103 no pair row", deviceInfo(0, 103), gm8138, 0},
        {"104 below 24 bytes", deviceInfo(0, 104), tiny, -1},
        {"201 length one short", deviceInfo(0, 201), gm8138Short, -1},
        {"device names, prefixes", deviceInfo(0, 101, "", "GM81", "OV46"), gm8138, 0},
        {"device names, other sensor", deviceInfo(0, 101, "", "GM8138", "OV47"), gm8138, -1},
        {"device names over the pair table", deviceInfo(0, 102, "", "HI3516A", "IMX178"), hi3516a, 0},
        {"60 name after the last backslash", deviceInfo(0, 60, "ab_cd_ef"), "C:\\ab\\fw\\x_CdAb.bin", 0},
        {"65 name lacks a part", deviceInfo(0, 65, "ab_cd_ef"), "C:\\ab_cd\\file.bin", -1},
        {"62 slashes only: the whole path", deviceInfo(0, 62, "ab_cd_ef"), "/tmp/ab/cd.bin", 0},
        {"63 whole path lacks a part", deviceInfo(0, 63, "ab_cd_ef"), "/tmp/ab.bin", -1},
        {"64 text without a separator", deviceInfo(0, 64, "m7"), "x\\FW_M7.BIN", 0},
        {"66 no check", deviceInfo(0, 66, "ab_cd_ef"), missing, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QD_DEV_INFO info = c.info;
        EXPECT_EQ(CClient::CompareUpgradeFile(info, c.path.c_str()), c.result);
    }
    // Only the length mismatch is logged.
    int lengthLines = 0;
    for (const auto& line : log.Lines())
        lengthLines += line.function == "CheckUpgradFile" && line.text == "upgrateDataLen error\n" ? 1 : 0;
    // Two rows use the file with the wrong length, for codes 101 and 201. The other refusals must
    // stay silent.
    EXPECT_EQ(lengthLines, 2);
}

TEST_F(UpgradeTest, ProgressThenAcceptanceOnTheUploadThread)
{
    // The steps fit blocks of 1024 bytes, rounded down: of 3000 bytes, 1024 are 34 percent, 2048
    // are 68 and the rest makes 100. A file of one byte or of one block goes straight to 100.
    const struct {
        size_t size;
        std::vector<long> messages;  // percentages, then the outcome
    } cases[] = {
        {1024, {100, 1025}},
        {3000, {34, 68, 100, 1025}},
        {1, {100, 1025}},
    };
    LogCapture log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        UpgradeMessages::Instance().Clear();
        std::vector<char> content = sized(c.size);
        std::string path = files.Write("fw" + std::to_string(c.size) + ".bin", content);
        ASSERT_EQ(QD_NET_Upgrade(login, path.c_str()), 0);
        auto entries = UpgradeMessages::Instance().UntilOutcome(5000);
        EXPECT_EQ(codesOf(entries), c.messages);
        // The messages must come from another thread than the one that called the export.
        for (const auto& entry : entries)
            EXPECT_NE(entry.thread, std::this_thread::get_id());
        ASSERT_FALSE(device.Upgrades().empty());
        // The device keeps the uploads of all the cases, so the last one belongs to this pass.
        devicesim::UpgradeRecord upload = device.Upgrades().back();
        EXPECT_TRUE(upload.complete);
        EXPECT_EQ(upload.bytes, c.size);
        EXPECT_EQ(upload.checksum, devicesim::Fnv1a(content.data(), content.size()));
        EXPECT_EQ(upload.header.code, 0x2002);
        EXPECT_EQ(upload.header.mark, 0x0101);
        EXPECT_EQ(upload.header.sessionId, device.Settings().sessionId);
        // The file is announced as a single element of its full size.
        EXPECT_EQ(upload.header.elementSize, c.size);
        EXPECT_EQ(upload.header.count, 1u);
    }
    EXPECT_EQ(Requests(0x2003), 3) << "device information asked before each upload";
    // The upload's lines are GBK bytes: start, end, "upgrade succeeded".
    EXPECT_TRUE(log.Has("Repetition", "***********\xBF\xAA\xCA\xBC\xB7\xA2\xCB\xCD\xC9\xFD\xBC\xB6\xCE\xC4\xBC\xFE************\n"));
    EXPECT_TRUE(log.Has("Repetition", "***********\xBD\xE1\xCA\xF8\xB7\xA2\xCB\xCD\xC9\xFD\xBC\xB6\xCE\xC4\xBC\xFE************\n"));
    EXPECT_TRUE(log.Has("Repetition", "\xC9\xFD\xBC\xB6\xB3\xC9\xB9\xA6\n"));
    EXPECT_TRUE(log.Has("Repetition", "updategrade percentage: 34%\n"));
}

TEST_F(UpgradeTest, AnythingButAWholeAcceptingReplyIsAFailure)
{
    std::string path = files.Write("fw.bin", sized(2048));
    // The file is sent completely in all four cases, so progress still reaches 100 and only the
    // reply turns the outcome into 1026. The silent case ends through the 300 ms wait set by the
    // fixture.
    const struct {
        const char* name;
        devicesim::UpgradeReply reply;
    } cases[] = {
        {"refused by status", devicesim::UpgradeReply::Refuse},
        {"closed without reply", devicesim::UpgradeReply::Close},
        {"no reply in time", devicesim::UpgradeReply::Silent},
        {"8 bytes of a reply", devicesim::UpgradeReply::Short},
    };
    LogCapture log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UpgradeMessages::Instance().Clear();
        device.SetUpgradeReply(c.reply);
        ASSERT_EQ(QD_NET_Upgrade(login, path.c_str()), 0);
        EXPECT_EQ(codesOf(UpgradeMessages::Instance().UntilOutcome(5000)), (std::vector<long>{50, 100, 1026}));
    }
    // "upgrade failed" in GBK.
    EXPECT_TRUE(log.Has("Repetition", "\xC9\xFD\xBC\xB6\xCA\xA7\xB0\xDC\n"));
}

TEST_F(UpgradeTest, RefusedBeforeTheStartWithoutAMessage)
{
    std::string path = files.Write("fw.bin", sized(2048));
    EXPECT_EQ(QD_NET_Upgrade(-1, path.c_str()), -1);
    EXPECT_EQ(QD_NET_Upgrade(300, path.c_str()), -1);
    EXPECT_EQ(QD_NET_Upgrade(login, nullptr), -1);
    EXPECT_EQ(QD_NET_Upgrade(login, (files.Dir() + "/missing.bin").c_str()), -1) << "type 1: fails at the open";
    SetInfo([&](devicesim::DeviceInfoSetting& info) { info.deviceType = 2; });
    EXPECT_EQ(QD_NET_Upgrade(login, path.c_str()), -1) << "refused file";
    SetInfo([&](devicesim::DeviceInfoSetting& info) { info.deviceType = 1; });
    // The export asks for the device information first, so a refusal of that request alone stops
    // the upgrade. The empty fault below lifts it again.
    device.SetCommandFault(0x2003, {devicesim::CommandFault::Refuse, 1, 0});
    EXPECT_EQ(QD_NET_Upgrade(login, path.c_str()), -1) << "no device information";
    device.SetCommandFault(0x2003, {});

    // One upload at a time: the first waits for its answer.
    netaccess_zul::nMsUpgradeReplyWait = 1500;
    // The silent device keeps the first upload waiting for 1.5 seconds, long enough for the second
    // call to find it busy. The refused call must not disturb the first, which still runs to its
    // own outcome.
    device.SetUpgradeReply(devicesim::UpgradeReply::Silent);
    ASSERT_EQ(QD_NET_Upgrade(login, path.c_str()), 0);
    EXPECT_EQ(QD_NET_Upgrade(login, path.c_str()), -1);
    EXPECT_EQ(codesOf(UpgradeMessages::Instance().UntilOutcome(5000)), (std::vector<long>{50, 100, 1026}));
    UpgradeMessages::Instance().Clear();
    device.SetUpgradeReply(devicesim::UpgradeReply::Accept);
    ASSERT_EQ(QD_NET_Upgrade(login, path.c_str()), 0) << "free again once the first ended";
    EXPECT_EQ(codesOf(UpgradeMessages::Instance().UntilOutcome(5000)), (std::vector<long>{50, 100, 1025}));
    // Only the silent and the accepted upload reached the device; none of the refused calls did.
    EXPECT_EQ(device.Upgrades().size(), 2u);

    UpgradeMessages::Instance().Clear();
    // Logins are refused before the command link is dropped, so the client cannot simply log in
    // again. The call is repeated because the loss may not be noticed at once.
    device.RefuseLogins(1000);
    device.InjectFault(devicesim::Fault::DropCommand);
    ASSERT_TRUE(eventually([&] { return QD_NET_Upgrade(login, path.c_str()) == -1; }, 3000));
    EXPECT_EQ(UpgradeMessages::Instance().Size(), 0u);
}

TEST_F(UpgradeTest, LogoutDuringAnUploadEndsItsThread)
{
    // Much longer than the limit checked below, so a logout that waited for the reply to time out
    // would fail the test.
    netaccess_zul::nMsUpgradeReplyWait = 20000;
    device.SetUpgradeReply(devicesim::UpgradeReply::Silent);
    std::string path = files.Write("fw.bin", sized(4096));
    ASSERT_EQ(QD_NET_Upgrade(login, path.c_str()), 0);
    // Waits until the device has the whole file. From then on the upload thread has only the reply
    // left to wait for, which is the state the logout has to interrupt.
    ASSERT_TRUE(eventually([&] { return !device.Upgrades().empty() && device.Upgrades().back().complete; }, 3000));
    auto start = Clock::now();
    ASSERT_EQ(QD_NET_Logout(login), 0);
    Forget(login);
    EXPECT_LT(msSince(start), 3000) << "the upload thread did not wait out its reply";
}

TEST_F(UpgradeTest, EncryptedSessionMarksTheUpload)
{
    // Set before a second login, as the fixture's own session is not encrypted. The upload then
    // carries 0x0102 where the plain session sends 0x0101.
    record.encryptedLogin = 1;
    int encrypted = Login();
    ASSERT_GE(encrypted, 0);
    std::string path = files.Write("fw.bin", sized(100));
    ASSERT_EQ(QD_NET_Upgrade(encrypted, path.c_str()), 0);
    EXPECT_EQ(codesOf(UpgradeMessages::Instance().UntilOutcome(5000)), (std::vector<long>{100, 1025}));
    EXPECT_EQ(device.Upgrades().back().header.mark, 0x0102);
}

TEST_F(UpgradeTest, FirmwareBeyondTheRequestCapIsStreamedWhole)
{
    // 32 MiB: eight times the device's cap on a buffered request.
    std::vector<char> content = sized(32u * 1024u * 1024u);
    std::string path = files.Write("big.bin", content);
    auto start = Clock::now();
    ASSERT_EQ(QD_NET_Upgrade(login, path.c_str()), 0);
    auto entries = UpgradeMessages::Instance().UntilOutcome(60000);
    long long elapsed = msSince(start);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().code, 1025);
    // In steps of 1024 bytes the file takes 32768 blocks, about 328 for each percent. The count
    // shows that a message is sent only when the whole percentage changes, and that 0 is not
    // reported.
    EXPECT_EQ(entries.size(), 101u) << "1 to 100 percent, then the outcome";
    EXPECT_EQ(device.Upgrades().back().checksum, devicesim::Fnv1a(content.data(), content.size()));
    // Stores the duration in the test report without a limit on it, so a slow machine does not
    // fail here.
    RecordProperty("upload_ms", static_cast<int>(elapsed));
    std::printf("32 MiB upload: %lld ms\n", elapsed);
}
