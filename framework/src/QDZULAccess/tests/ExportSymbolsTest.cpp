// The library's exported names against the full list of the protocol
// client's 133 functions, written out here rather than taken from our
// header: plain ones unmangled, the others exactly under g++'s name of their
// signature, none under the other linkage, and nothing else exported under
// a QD_NET_ name. Rows of functions still to come are checked only when the
// library exports them.
#include <TestPaths.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

namespace {

// A `kPending` row skips only the check that its name is present; the linkage and stray-name
// checks still apply to it. The closing count expects 133 built rows, so marking any row pending
// makes the test fail there until that number is changed too.
enum State { kBuilt, kPending };

struct Row {
    const char* name;
    // In g++'s scheme `_Z15QD_NET_StopTalki` is `_Z`, the length of the name (15), the name, then
    // the parameters, here `i` for one int. The return type is not part of it, so a changed return
    // type goes unnoticed by this test. A plain name carries no parameters either, so for those
    // rows a changed signature is not seen at all.
    const char* mangled;  // null: a plain name
    State state;
};

// Parameter codes used below: `i` int, `c` char, `h` unsigned char, `m` unsigned long, `P` pointer
// to, `K` const. So `icPKc` reads as int, char, const char pointer. A struct is written with the
// length of its name, as in `P16QD_CHANNEL_SCOPE`, so renaming a record type changes the exported
// name of each function that takes it, and its rows here must follow. Adding or removing a row
// also means changing both counts of 133 in the test.
const Row kRows[] = {
    {"QD_NET_Startup", nullptr, kBuilt},
    {"QD_NET_Cleanup", nullptr, kBuilt},
    {"QD_NET_StartSearchDevice", nullptr, kBuilt},
    {"QD_NET_StopSearchDevice", nullptr, kBuilt},
    {"QD_NET_SetWaitTime", nullptr, kBuilt},
    {"QD_NET_SetMessageCallBack", nullptr, kBuilt},
    {"QD_NET_Login", nullptr, kBuilt},
    {"QD_NET_Logout", nullptr, kBuilt},
    {"QD_NET_GetChannelScope", "_Z22QD_NET_GetChannelScopeiP16QD_CHANNEL_SCOPE", kBuilt},
    {"QD_NET_GetChannelProperty", "_Z25QD_NET_GetChannelPropertyiP20QD_CHANNEL_PROPERTY_iPi", kBuilt},
    {"QD_NET_SetChannelProperty", "_Z25QD_NET_SetChannelPropertyiP20QD_CHANNEL_PROPERTY_i", kBuilt},
    {"QD_NET_RealPlayStart", nullptr, kBuilt},
    {"QD_NET_RealPlayStop", nullptr, kBuilt},
    {"QD_NET_SearchRecordFile", nullptr, kBuilt},
    {"QD_NET_PlayBackStart", nullptr, kBuilt},
    {"QD_NET_PlayBackStop", nullptr, kBuilt},
    {"QD_NET_DownloadRecordFileStart", nullptr, kBuilt},
    {"QD_NET_DownloadRecordFileStop", nullptr, kBuilt},
    {"QD_NET_PlayBackPause", nullptr, kBuilt},
    {"QD_NET_PlayBackSpeed", nullptr, kBuilt},
    {"QD_NET_PlayBackSeek", nullptr, kBuilt},
    {"QD_NET_PlayBackByFrame", nullptr, kBuilt},
    {"QD_NET_ClientSetRestoreFrame", nullptr, kBuilt},
    {"QD_NET_ClientGetLoginState", nullptr, kBuilt},
    {"QD_NET_ClientGetRealPlayState", nullptr, kBuilt},
    {"QD_NET_SetImageProperty", nullptr, kBuilt},
    {"QD_NET_GetImageProperty", nullptr, kBuilt},
    {"QD_NET_ClientPTZCtrl", "_Z20QD_NET_ClientPTZCtrliiii", kBuilt},
    {"QD_NET_PTZCtrl", nullptr, kBuilt},
    {"QD_NET_GetPTZProperty", "_Z21QD_NET_GetPTZPropertyiP15QD_PTZ_PROPERTY", kBuilt},
    {"QD_NET_SetPTZProperty", "_Z21QD_NET_SetPTZPropertyiP15QD_PTZ_PROPERTY", kBuilt},
    {"QD_NET_GetPresetPointProperty", "_Z29QD_NET_GetPresetPointPropertyihP24QD_PRESET_POINT_PROPERTYiPi", kBuilt},
    {"QD_NET_SetPresetPointProperty", "_Z29QD_NET_SetPresetPointPropertyiP24QD_PRESET_POINT_PROPERTYi", kBuilt},
    {"QD_NET_GetCruisePointProperty", "_Z29QD_NET_GetCruisePointPropertyihhP24QD_CRUISE_POINT_PROPERTYiPi", kBuilt},
    {"QD_NET_SetCruisePointProperty", "_Z29QD_NET_SetCruisePointPropertyiP24QD_CRUISE_POINT_PROPERTYi", kBuilt},
    {"QD_NET_GetCruiseLineProperty", "_Z28QD_NET_GetCruiseLinePropertyihP23QD_CRUISE_LINE_PROPERTYiPi", kBuilt},
    {"QD_NET_SetCruiseLineProperty", "_Z28QD_NET_SetCruiseLinePropertyiP23QD_CRUISE_LINE_PROPERTYi", kBuilt},
    {"QD_NET_GetSerialProperty", "_Z24QD_NET_GetSerialPropertyiP22QD_PTZ_SERIAL_PROPERTYiPi", kBuilt},
    {"QD_NET_SetSerialProperty", "_Z24QD_NET_SetSerialPropertyiP22QD_PTZ_SERIAL_PROPERTYi", kBuilt},
    {"QD_NET_StartTalk", "_Z16QD_NET_StartTalki", kBuilt},
    {"QD_NET_StopTalk", "_Z15QD_NET_StopTalki", kBuilt},
    {"QD_NET_GetEncodingScope2", "_Z24QD_NET_GetEncodingScope2iP17QD_ENCODING_SCOPE", kBuilt},
    {"QD_NET_GetEncodingScope", nullptr, kBuilt},
    {"QD_NET_SetEncodingProperty", nullptr, kBuilt},
    {"QD_NET_GetEncodingProperty", nullptr, kBuilt},
    {"QD_NET_SetNetParam", nullptr, kBuilt},
    {"QD_NET_GetNetParam", nullptr, kBuilt},
    {"QD_NET_SetTimeParam", nullptr, kBuilt},
    {"QD_NET_GetTimeParam", nullptr, kBuilt},
    {"QD_NET_UserConfig", nullptr, kBuilt},
    {"QD_NET_GetUserInfo", nullptr, kBuilt},
    {"QD_NET_ClientGetMDInfo", "_Z22QD_NET_ClientGetMDInfoiP21QD_MOTION_DETECT_INFO", kBuilt},
    {"QD_NET_ClientSetMDInfo", "_Z22QD_NET_ClientSetMDInfoiP21QD_MOTION_DETECT_INFO", kBuilt},
    {"QD_NET_GetDvrMDInfo", "_Z19QD_NET_GetDvrMDInfoiP31QD_NVR_MOTIONDETECTION_PROPERTY", kBuilt},
    {"QD_NET_SetDvrMDInfo", "_Z19QD_NET_SetDvrMDInfoiP31QD_NVR_MOTIONDETECTION_PROPERTY", kBuilt},
    {"QD_NET_GetMDInfo", nullptr, kBuilt},
    {"QD_NET_SetMDInfo", nullptr, kBuilt},
    {"QD_NET_GetVideoCover", nullptr, kBuilt},
    {"QD_NET_SetVideoCover", nullptr, kBuilt},
    {"QD_NET_GetDvrVideoCover", "_Z23QD_NET_GetDvrVideoCoveriP26QD_NVR_VIDEOCOVER_PROPERTY", kBuilt},
    {"QD_NET_SetDvrVideoCover", "_Z23QD_NET_SetDvrVideoCoveriP26QD_NVR_VIDEOCOVER_PROPERTY", kBuilt},
    {"QD_NET_GetVideoCoverEx", "_Z22QD_NET_GetVideoCoverExiPc", kBuilt},
    {"QD_NET_SetVideoCoverEx", "_Z22QD_NET_SetVideoCoverExicPKc", kBuilt},
    {"QD_NET_Reboot", nullptr, kBuilt},
    {"QD_NET_Reset", nullptr, kBuilt},
    {"QD_NET_DvrReset", "_Z15QD_NET_DvrResetim", kBuilt},
    {"QD_NET_GetLogInfo", "_Z17QD_NET_GetLogInfoiP16QD_LOG_GREP_INFOP11QD_LOG_INFO", kBuilt},
    {"QD_NET_GetLogFile", nullptr, kBuilt},
    {"QD_NET_DeleteLogFile", "_Z20QD_NET_DeleteLogFileiP16QD_LOG_GREP_INFO", kBuilt},
    {"QD_NET_GetSmtp2", "_Z15QD_NET_GetSmtp2iP16QD_SMTP_PROPERTY", kBuilt},
    {"QD_NET_SetSmtp2", "_Z15QD_NET_SetSmtp2iP16QD_SMTP_PROPERTY", kBuilt},
    {"QD_NET_GetFtp2", "_Z14QD_NET_GetFtp2iP15QD_FTP_PROPERTY", kBuilt},
    {"QD_NET_SetFtp2", "_Z14QD_NET_SetFtp2iP15QD_FTP_PROPERTY", kBuilt},
    {"QD_NET_GetDDNS2", "_Z15QD_NET_GetDDNS2iP16QD_DDNS_PROPERTY", kBuilt},
    {"QD_NET_SetDDNS2", "_Z15QD_NET_SetDDNS2iP16QD_DDNS_PROPERTY", kBuilt},
    {"QD_NET_GetStorageProperty2", "_Z26QD_NET_GetStorageProperty2iihP19QD_STORAGE_PROPERTYiPi", kBuilt},
    {"QD_NET_SetStorageProperty2", "_Z26QD_NET_SetStorageProperty2iP19QD_STORAGE_PROPERTYi", kBuilt},
    {"QD_NET_GetStorageProperty", "_Z25QD_NET_GetStoragePropertyiihP19QD_STORAGE_PROPERTYiPi", kBuilt},
    {"QD_NET_SetStorageProperty", "_Z25QD_NET_SetStoragePropertyiP19QD_STORAGE_PROPERTYi", kBuilt},
    {"QD_NET_StorageOption", "_Z20QD_NET_StorageOptioniP17QD_STORAGE_OPTION", kBuilt},
    {"QD_NET_StorageOption2", "_Z21QD_NET_StorageOption2iP17QD_STORAGE_OPTION", kBuilt},
    {"QD_NET_GetStorageInfo", "_Z21QD_NET_GetStorageInfoiihP16QD_STORAGE_INFO_iPi", kBuilt},
    {"QD_NET_GetStorageInfo2", "_Z22QD_NET_GetStorageInfo2iihP16QD_STORAGE_INFO_iPi", kBuilt},
    {"QD_NET_GetSmtp", nullptr, kBuilt},
    {"QD_NET_SetSmtp", nullptr, kBuilt},
    {"QD_NET_GetFtp", nullptr, kBuilt},
    {"QD_NET_SetFtp", nullptr, kBuilt},
    {"QD_NET_GetDDNS", nullptr, kBuilt},
    {"QD_NET_SetDDNS", nullptr, kBuilt},
    {"QD_NET_GetDvrDDNS", "_Z17QD_NET_GetDvrDDNSiiP16QD_DDNS_PROPERTYiPi", kBuilt},
    {"QD_NET_SetDvrDDNS", "_Z17QD_NET_SetDvrDDNSiP16QD_DDNS_PROPERTYi", kBuilt},
    {"QD_NET_GetOSD2", "_Z14QD_NET_GetOSD2iP19QD_DISPLAY_PROPERTY", kBuilt},
    {"QD_NET_SetOSD2", "_Z14QD_NET_SetOSD2iP19QD_DISPLAY_PROPERTY", kBuilt},
    {"QD_NET_GetOSD", nullptr, kBuilt},
    {"QD_NET_SetOSD", nullptr, kBuilt},
    {"QD_NET_GetAudio2", "_Z16QD_NET_GetAudio2iP17QD_AUDIO_PROPERTY", kBuilt},
    {"QD_NET_SetAudio2", "_Z16QD_NET_SetAudio2iP17QD_AUDIO_PROPERTY", kBuilt},
    {"QD_NET_GetAudio", nullptr, kBuilt},
    {"QD_NET_SetAudio", nullptr, kBuilt},
    {"QD_NET_GetDeviceInfo", nullptr, kBuilt},
    {"QD_NET_SetDeviceInfo", nullptr, kBuilt},
    {"QD_NET_Upgrade", nullptr, kBuilt},
    {"QD_NET_GetTimeReboot", nullptr, kBuilt},
    {"QD_NET_SetTimeReboot", nullptr, kBuilt},
    {"QD_NET_GetP2P", nullptr, kBuilt},
    {"QD_NET_SetP2P", nullptr, kBuilt},
    {"QD_NET_GetP2PInfo", nullptr, kBuilt},
    {"QD_NET_GetAgreementProperty", nullptr, kBuilt},
    {"QD_NET_SetAgreementProperty", nullptr, kBuilt},
    {"QD_NET_GetAlarmScope", "_Z20QD_NET_GetAlarmScopeiP14QD_ALARM_SCOPE", kBuilt},
    {"QD_NET_GetAlarmProperty", "_Z23QD_NET_GetAlarmPropertyiiP17QD_ALARM_PROPERTYiPi", kBuilt},
    {"QD_NET_SetAlarmProperty", "_Z23QD_NET_SetAlarmPropertyiP17QD_ALARM_PROPERTYi", kBuilt},
    {"QD_NET_GetNvrAlarmProperty", "_Z26QD_NET_GetNvrAlarmPropertyiiP21QD_NVR_ALARM_PROPERTYiPi", kBuilt},
    {"QD_NET_SetNvrAlarmProperty", "_Z26QD_NET_SetNvrAlarmPropertyiP21QD_NVR_ALARM_PROPERTYi", kBuilt},
    {"QD_NET_GetRegularRecordProperty", "_Z31QD_NET_GetRegularRecordPropertyiP26QD_REGULAR_RECORD_PROPERTY", kBuilt},
    {"QD_NET_SetRegularRecordProperty", "_Z31QD_NET_SetRegularRecordPropertyiP26QD_REGULAR_RECORD_PROPERTY", kBuilt},
    {"QD_NET_GetNvrRegularRecordProperty", "_Z34QD_NET_GetNvrRegularRecordPropertyiP30QD_NVR_REGULAR_RECORD_PROPERTY", kBuilt},
    {"QD_NET_SetNvrRegularRecordProperty", "_Z34QD_NET_SetNvrRegularRecordPropertyiP30QD_NVR_REGULAR_RECORD_PROPERTY", kBuilt},
    {"QD_NET_GetRegularSnapProperty", "_Z29QD_NET_GetRegularSnapPropertyiP24QD_REGULAR_SNAP_PROPERTY", kBuilt},
    {"QD_NET_SetRegularSnapProperty", "_Z29QD_NET_SetRegularSnapPropertyiP24QD_REGULAR_SNAP_PROPERTY", kBuilt},
    {"QD_NET_GetNvrRegularSnapProperty", "_Z32QD_NET_GetNvrRegularSnapPropertyiP28QD_NVR_REGULAR_SNAP_PROPERTY", kBuilt},
    {"QD_NET_SetNvrRegularSnapProperty", "_Z32QD_NET_SetNvrRegularSnapPropertyiP28QD_NVR_REGULAR_SNAP_PROPERTY", kBuilt},
    {"QD_NET_GetROIProperty", "_Z21QD_NET_GetROIPropertyiP15QD_ROI_PROPERTY", kBuilt},
    {"QD_NET_SetROIProperty", "_Z21QD_NET_SetROIPropertyiP15QD_ROI_PROPERTY", kBuilt},
    {"QD_NET_GetLDCProperty", "_Z21QD_NET_GetLDCPropertyiP15QD_LDC_PROPERTY", kBuilt},
    {"QD_NET_SetLDCProperty", "_Z21QD_NET_SetLDCPropertyiP15QD_LDC_PROPERTY", kBuilt},
    {"QD_NET_GetVideoOutputProperty", "_Z29QD_NET_GetVideoOutputPropertyiP24QD_VIDEO_OUTPUT_PROPERTY", kBuilt},
    {"QD_NET_SetVideoOutputProperty", "_Z29QD_NET_SetVideoOutputPropertyiP24QD_VIDEO_OUTPUT_PROPERTY", kBuilt},
    {"QD_NET_GetCommonSysProperty", "_Z27QD_NET_GetCommonSysPropertyiP22QD_COMMON_SYS_PROPERTY", kBuilt},
    {"QD_NET_SetCommonSysProperty", "_Z27QD_NET_SetCommonSysPropertyiP22QD_COMMON_SYS_PROPERTY", kBuilt},
    {"QD_NET_GetAlarmScopeV2", nullptr, kBuilt},
    {"QD_NET_GetAlarmPropertyV2", nullptr, kBuilt},
    {"QD_NET_SetAlarmPropertyV2", nullptr, kBuilt},
};

// Runs `nm` on the library and collects the third column of its output. `-D` reads the dynamic
// symbol table, which is what a program linking to the library sees, and `--defined-only` leaves
// out symbols the library merely imports. If the pipe cannot be opened, or the shell finds no `nm`
// or no library, the set comes back empty; the caller has to treat that as a failure and not as a
// library without exports.
std::set<std::string> exportedNames(const std::string& library)
{
    std::set<std::string> names;
    // The quotes keep a path with spaces in one piece when the shell splits the command.
    std::string command = "nm -D --defined-only '" + library + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return names;
    char line[1024];
    while (std::fgets(line, sizeof(line), pipe) != nullptr) {
        char address[64];
        char type[8];
        char name[900];
        // Each field width is one below its buffer's size, which leaves room for the terminating
        // zero. Only a line with all three columns counts, such as `0000000000012340 T
        // QD_NET_Login`; the address and type are read just to get past them, so data symbols land
        // in the set along with functions.
        if (std::sscanf(line, "%63s %7s %899s", address, type, name) == 3)
            names.insert(name);
    }
    pclose(pipe);
    return names;
}

// The prefix g++ gives any C++ function of this name in the global namespace.
std::string mangledPrefix(const std::string& name)
{
    // `QD_NET_Login` has 12 characters and gives `_Z12QD_NET_Login`. The length in front keeps
    // similar names apart: the prefix for `QD_NET_GetSmtp` starts with `_Z14` and so cannot match
    // `QD_NET_GetSmtp2`, whose mangled name starts with `_Z15`.
    return "_Z" + std::to_string(name.size()) + name;
}

// A global function named QD_NET_..., plain or mangled (not a method or a
// function that merely takes a QD_NET_PROPERTY).
bool namesAnExport(const std::string& name)
{
    if (name.compare(0, 7, "QD_NET_") == 0)
        return true;
    // Position of the first character after the length digits, counted from behind `_Z`. For
    // `_Z15QD_NET_StopTalki` it is 4, where the name begins. A method starts with `_ZN`, so the
    // search stops at once and gives 2, meaning there was no length.
    size_t digits = name.find_first_not_of("0123456789", 2);
    // The `npos` test has to stand before the last `compare`, which throws when its start lies
    // beyond the end of the string. A function `foo` that takes a `QD_NET_PROPERTY` pointer is
    // `_Z3fooP15QD_NET_PROPERTY`; the text after its first length is `foo`, so it is turned down
    // although the prefix appears later on.
    return name.compare(0, 2, "_Z") == 0 && digits != 2 && digits != std::string::npos &&
           name.compare(digits, 7, "QD_NET_") == 0;
}

}  // namespace

TEST(ExportedNames, MatchTheListOfTheProtocolClient)
{
    std::set<std::string> names = exportedNames(testing_support::binDir() + "/libQDZULAccess.so");
    // Stops here because an empty set would otherwise report every built row as missing and hide
    // the real cause.
    ASSERT_FALSE(names.empty()) << "nm gave nothing";
    // Catches a row lost or added by accident before any name is compared.
    ASSERT_EQ(std::size(kRows), 133u);
    std::set<std::string> listed;
    int built = 0;
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        const std::string prefix = mangledPrefix(row.name);
        std::string wanted = row.mangled != nullptr ? row.mangled : row.name;
        // Pending rows are listed as well, so the last loop accepts such a function as soon as the
        // library exports it.
        listed.insert(wanted);
        bool present = names.count(wanted) > 0;
        if (row.state == kBuilt) {
            EXPECT_TRUE(present) << "missing " << wanted;
            ++built;
        }
        // Under the other linkage, or under another signature: never.
        if (row.mangled != nullptr) {
            EXPECT_EQ(names.count(row.name), 0u) << "typed function exported unmangled";
        }
        // Looks for any C++ version of this function other than the wanted one. For a typed row
        // that is another parameter list: `_Z15QD_NET_StopTalkii` would share the prefix of
        // `QD_NET_StopTalk` but differ from the wanted name. For a plain row the wanted name never
        // begins with `_Z`, so every match means the function was exported with C++ linkage.
        // Failures are added without stopping, so one run reports all wrong names.
        for (const std::string& name : names) {
            if (name.compare(0, prefix.size(), prefix) == 0 && name != wanted)
                ADD_FAILURE() << "exported as " << name << ", wanted " << wanted;
        }
    }
    // Holds only while every row is marked `kBuilt`; the size check above does not look at the
    // state.
    EXPECT_EQ(built, 133);
    // The opposite direction: from the library back to the table. It needs `listed` complete, so
    // it runs after the loop over the rows, and `namesAnExport` keeps the library's other symbols
    // out of the comparison.
    for (const std::string& name : names) {
        if (namesAnExport(name) && listed.count(name) == 0)
            ADD_FAILURE() << "exported but not in the list: " << name;
    }
}
