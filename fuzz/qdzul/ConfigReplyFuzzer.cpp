// The readers of every configuration reply, fed any element size, count and
// body a device could send, into records and arrays of any maximum.
#include <CReplyBody.h>
#include <ConfigBodies.h>

#include <Logsmith/Logsmith.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using netaccess_zul::CReplyBody;

// Runs a list reader and holds it to one contract: on success the count lies between 0 and max, on
// failure the count is left untouched. With max at 0 or below the reader gets a null array.
template <typename Record, typename Read>
void readList(const CReplyBody& reply, int max, Read read)
{
    // Exactly max records: a write past them shows.
    std::unique_ptr<Record[]> records(max > 0 ? new Record[static_cast<size_t>(max)] : nullptr);
    // The marker -1 is no valid count, so it shows both a success that never set the count and a
    // failure that did.
    int count = -1;
    int result = read(reply, records.get(), max, &count);
    // With max at 0 or below, a success is not held to any count, since there is no array the
    // count could overrun.
    if (result == 0 && max > 0 && (count < 0 || count > max))
        __builtin_trap();
    if (result != 0 && count != -1)
        __builtin_trap();
}

// The reader's result is dropped, because a single record has no count to compare it with; only
// bad memory access can fail here.
template <typename Record, typename Read>
void readOne(const CReplyBody& reply, Read read)
{
    // On the heap alone, so that a write past the record shows.
    std::unique_ptr<Record> record(new Record);
    read(reply, *record);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Jw_Set_Log_File("/dev/null", 1 << 30, 1, "");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace netaccess_zul;
    // Ten bytes steer the run: one for the reader, four for the element size, four for the count
    // and one for max. An input of exactly ten bytes leaves an empty body.
    if (size < 10)
        return 0;
    const uint8_t reader = data[0];
    int elementSize;
    int count;
    // The values are copied out since data + 1 need not be aligned for an int. Any bit pattern is
    // let through, negative numbers included.
    std::memcpy(&elementSize, data + 1, 4);
    std::memcpy(&count, data + 5, 4);
    // The byte is read as signed, so max runs from -384 to 381: 0x05 gives 15 and 0xFF gives -3.
    const int max = static_cast<int>(static_cast<int8_t>(data[9])) * 3;
    std::vector<char> body(data + 10, data + size);
    // Element size and count are not derived from the body, so a reply may claim 50 elements of
    // 100 bytes over a body of 20. An empty body is passed as a null pointer.
    CReplyBody reply(body.empty() ? nullptr : body.data(), elementSize, count, static_cast<int>(body.size()));
    // Several byte values reach the same reader, which leaves the upper bits free to serve as a
    // flag, as the accounts reader does.
    switch (reader % 40) {
    case 0: readOne<QD_NET_PROPERTY>(reply, ReadNetProperty); break;
    case 1: readOne<QD_TIME_INFO>(reply, ReadTimeInfo); break;
    case 2: readList<QD_AGREEMENT_PROPERTY>(reply, max, ReadAgreements); break;
    case 3: readOne<QD_DEV_INFO>(reply, ReadDeviceInfo); break;
    case 4: readOne<QD_SYSREBOOT_PROPERTY>(reply, ReadTimeReboot); break;
    case 5: readOne<QD_P2P_PROPERTY>(reply, ReadP2P); break;
    case 6: readOne<QD_P2P_INFO>(reply, ReadP2PInfo); break;
    case 7:
        // ReadAccounts takes an additional flag, so a lambda fits it to the call made by readList.
        // The top bit of the reader byte sets it: 7, 47, 87 and 127 give false, 167, 207 and 247
        // give true.
        readList<QD_USER_INFO_>(reply, max, [&](const CReplyBody& r, QD_USER_INFO_* a, int m, int* n) {
            return ReadAccounts(r, (reader & 0x80) != 0, a, m, n);
        });
        break;
    case 8: readOne<QD_IMAGE_PROPERTY>(reply, ReadImage); break;
    case 9: readOne<QD_CHANNEL_SCOPE>(reply, ReadChannelScope); break;
    case 10: readOne<QD_ENCODING_SCOPE>(reply, ReadEncodingScope); break;
    case 11: readList<QD_ENCODING_PROPERTY>(reply, max, ReadEncodings); break;
    case 12: readOne<QD_MOTION_DETECT_INFO>(reply, ReadMotion); break;
    case 13: readOne<QD_VIDEOCOVER_PROPERTY>(reply, ReadCover); break;
    case 14: readOne<QD_MOTIONDETECTION_EX_PROPERTY>(reply, ReadMotionEx); break;
    case 15: readOne<QD_NVR_VIDEOCOVER_PROPERTY>(reply, ReadNvrCover); break;
    case 16: readOne<QD_NVR_MOTIONDETECTION_PROPERTY>(reply, ReadNvrMotion); break;
    // The record here is a single char, so a reader writing more than one byte overruns its heap
    // block.
    case 17: readOne<char>(reply, ReadPictureSetting); break;
    case 18: readOne<QD_LOG_INFO>(reply, ReadLogSummary); break;
    case 19: readList<QD_LOG_EVENT_INFO>(reply, max, ReadLogEntries); break;
    case 20: readOne<QD_SMTP_PROPERTY>(reply, ReadSmtp); break;
    case 21: readOne<QD_FTP_PROPERTY>(reply, ReadFtp); break;
    case 22: readOne<QD_DDNS_PROPERTY>(reply, ReadDdns); break;
    case 23: readList<QD_DDNS_PROPERTY>(reply, max, ReadDdnsList); break;
    case 24: readList<QD_STORAGE_PROPERTY>(reply, max, ReadStorages); break;
    case 25: readList<QD_STORAGE_INFO_>(reply, max, ReadStorageInfos); break;
    case 26: readOne<QD_DISPLAY_PROPERTY>(reply, ReadOsd); break;
    case 27: readOne<QD_AUDIO_PROPERTY>(reply, ReadAudio); break;
    // The camera and recorder readers fill the same record type, so each gets its own case.
    case 28: readOne<QD_ALARM_SCOPE>(reply, ReadCameraScope); break;
    case 29: readOne<QD_ALARM_SCOPE>(reply, ReadRecorderScope); break;
    case 30: readList<QD_ALARM_PROPERTY>(reply, max, ReadCameraAlarms); break;
    case 31: readList<QD_NVR_ALARM_PROPERTY>(reply, max, ReadRecorderAlarms); break;
    case 32: readOne<QD_REGULAR_RECORD_PROPERTY>(reply, ReadRecordSchedule); break;
    case 33: readOne<QD_NVR_REGULAR_RECORD_PROPERTY>(reply, ReadNvrRecordSchedule); break;
    case 34: readOne<QD_REGULAR_SNAP_PROPERTY>(reply, ReadSnapSchedule); break;
    case 35: readOne<QD_NVR_REGULAR_SNAP_PROPERTY>(reply, ReadNvrSnapSchedule); break;
    case 36: readOne<QD_ROI_PROPERTY>(reply, ReadRoi); break;
    case 37: readOne<QD_LDC_PROPERTY>(reply, ReadLdc); break;
    case 38: readOne<QD_COMMON_SYS_PROPERTY>(reply, ReadCommonSys); break;
    // After the remainder by 40 only 39 arrives here; a new case has to raise the divisor too, or
    // it is never reached.
    default: readList<QD_CHANNEL_PROPERTY_>(reply, max, ReadChannelProperties); break;
    }
    return 0;
}
