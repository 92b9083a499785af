// The session's firmware upgrade: the device information decides which
// check a firmware file must pass before the upload channel sends it.
#include "CClient.h"

#include <Logsmith/Logsmith.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace netaccess_zul {

namespace {

// The header is read as chip name in bytes 0 to 7, sensor name in 8 to 15, file length in 16 to 19
// and a mark in 20 to 23.
constexpr int kHeaderSize = 24;
constexpr int kNameWidth = 8;
// Just enough to reach the end of the text: 180 + 128 = 308, so a shorter file fails the read.
constexpr int kApplicationReadSize = 308;
constexpr int kApplicationTextOffset = 180;
constexpr int kApplicationTextWidth = 128;

// Closes the file on every return path; unique_ptr skips the deleter for null, so a failed fopen
// needs no special case.
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Chip and sensor pairs allowed per model code when the device names none.
struct NamePair {
    int modelCode;
    const char* chip;
    const char* sensor;
};
// A model may have several rows, as 100 does, so a row that does not match must not end the
// search.
constexpr NamePair kNamePairs[] = {
    {101, "GM8138", "OV4689"}, {100, "GM8136", "OV2715"}, {100, "GM8135", "OV9732"},
    {102, "GM8135", "OV9750"}, {200, "HI3516D", "OV4689"}, {5, "HI3516A", "IMX178"},
};

bool headerForm(int code)
{
    return code == 5 || code == 13 || code == 90 || (code >= 100 && code <= 104) || code == 200 || code == 201;
}

std::string upper(std::string text)
{
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A fixed-width name read as text of at most its width.
std::string fieldText(const char* field, size_t width)
{
    // A name that fills its field has no terminating zero, so the scan must stop at the width.
    return std::string(field, strnlen(field, width));
}

// Model text "first_second_rest": both parts must occur in the file name
// (the path after its last backslash), letters in any case.
int nameCheck(const QD_DEV_INFO& info, const char* path)
{
    std::string model = fieldText(info.modelText, sizeof(info.modelText));
    std::string first = model;
    std::string second = model;
    // "ab_cd_ef" gives first "ab" and second "cd"; "ab_cd" gives the same. Without an underscore
    // both stay the whole text, and the two searches become one.
    size_t cut = model.find('_');
    if (cut != std::string::npos) {
        first = model.substr(0, cut);
        std::string rest = model.substr(cut + 1);
        second = rest.substr(0, rest.find('_'));
    }
    std::string name = path;
    size_t slash = name.rfind('\\');
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    name = upper(name);
    bool found = name.find(upper(first)) != std::string::npos && name.find(upper(second)) != std::string::npos;
    return found ? 0 : -1;
}

// Sets listed when the model has a row at all, so the caller can tell a wrong pair from a model
// the table does not cover.
bool pairAllowed(int modelCode, const std::string& chip, const std::string& sensor, bool& listed)
{
    listed = false;
    for (const NamePair& pair : kNamePairs) {
        if (pair.modelCode != modelCode)
            continue;
        listed = true;
        if (chip == pair.chip && sensor == pair.sensor)
            return true;
    }
    return false;
}

}  // namespace

int CClient::Upgrade(const char* path)
{
    if (!m_online.load() || path == nullptr)
        return -1;
    // A second caller fails at once instead of waiting. The lock covers the checks and the start;
    // IsUpgrading covers a transfer that is already running.
    std::unique_lock<std::mutex> one(m_upgradeMutex, std::try_to_lock);
    if (!one.owns_lock() || m_upgrade->IsUpgrading())
        return -1;
    QD_DEV_INFO info;
    std::memset(&info, 0, sizeof(info));
    if (GetDeviceInfo(&info) != 0)
        return -1;
    if (CompareUpgradeFile(info, path) != 0)
        return -1;
    unsigned sessionId = 0;
    {
        // The lock keeps the login channel in place while its id is read, and is dropped before
        // the upgrade starts so that other commands are not held up.
        ThreadLib::MutexGuard guard(m_cmdMutex);
        if (!m_loginAccess)
            return -1;
        sessionId = m_loginAccess->GetID();
    }
    return m_upgrade->startUpgrade(m_loginInfo.address, m_loginInfo.port, static_cast<int>(sessionId), path,
                                   m_loginInfo.encryptedLogin);
}

// Picks the check: device type 1 passes without one, types other than 0 and 1 fail, and type 0
// goes by model code. For example 12 reads the application text, 102 the header, 63 compares the
// file name, and a code in no group passes.
int CClient::CompareUpgradeFile(QD_DEV_INFO& info, const char* path)
{
    if (path == nullptr)
        return -1;
    if (info.deviceType == 1)
        return 0;
    if (info.deviceType != 0)
        return -1;
    int code = info.modelCode;
    if (code == 11 || code == 12)
        return CheckUpgradFile2(code, path);
    if (headerForm(code))
        return CheckUpgradFile(info, path);
    if (code >= 60 && code <= 65)
        return nameCheck(info, path);
    return 0;
}

int CClient::CheckUpgradFile(QD_DEV_INFO& info, const char* path)
{
    if (path == nullptr)
        return -1;
    File file(std::fopen(path, "rb"));
    if (!file)
        return -1;
    char header[kHeaderSize];
    if (std::fread(header, 1, kHeaderSize, file.get()) != kHeaderSize)
        return -1;
    uint32_t length = 0;
    uint32_t mark = 0;
    // memcpy reads the numbers in the host's byte order without needing the buffer to be aligned.
    std::memcpy(&length, header + 16, 4);
    std::memcpy(&mark, header + 20, 4);
    std::string deviceChip = fieldText(info.chipName, kNameWidth);
    std::string deviceSensor = fieldText(info.sensorName, kNameWidth);
    if (length == 0 || mark == 0)
        return -1;
    if (!deviceChip.empty() && !deviceSensor.empty()) {
        // Only as many bytes as the device's own name has are compared, so the padding after a
        // short name in the file does not matter.
        if (std::memcmp(header, deviceChip.data(), deviceChip.size()) != 0 ||
            std::memcmp(header + kNameWidth, deviceSensor.data(), deviceSensor.size()) != 0)
            return -1;
    } else {
        // With either device name empty, the file's own pair is held against the table. Model 101
        // takes only GM8138 with OV4689; model 104 has no row, so any pair goes on to the length
        // test.
        bool listed = false;
        bool allowed = pairAllowed(info.modelCode, fieldText(header, kNameWidth),
                                   fieldText(header + kNameWidth, kNameWidth), listed);
        if (listed && !allowed)
            return -1;
    }
    struct stat status {};
    if (fstat(fileno(file.get()), &status) != 0)
        return -1;
    // The stored length counts the whole file, header included, so a truncated or extended file is
    // refused.
    if (static_cast<uint32_t>(status.st_size) != length) {
        Jw_Write_Log(600, "CheckUpgradFile", "upgrateDataLen error\n");
        return -1;
    }
    return 0;
}

int CClient::CheckUpgradFile2(int, const char* path)
{
    if (path == nullptr)
        return -1;
    File file(std::fopen(path, "rb"));
    if (!file)
        return -1;
    char head[kApplicationReadSize];
    if (std::fread(head, 1, kApplicationReadSize, file.get()) != kApplicationReadSize)
        return -1;
    // The text must be exactly this word, ended by a zero byte within its 128 bytes; a longer text
    // that starts with it fails.
    return fieldText(head + kApplicationTextOffset, kApplicationTextWidth) == "APPLICATION" ? 0 : -1;
}

}  // namespace netaccess_zul
