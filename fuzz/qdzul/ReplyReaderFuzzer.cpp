// The readers that take records out of record-search and PTZ replies, fed
// any element size, count and body a device could send (also ones that do
// not agree with each other), into arrays of any maximum.
#include <CReplyBody.h>
#include <PtzBodies.h>
#include <RecordSearchBodies.h>

#include <Logsmith/Logsmith.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

template <typename Record, typename Read>
void readList(const netaccess_zul::CReplyBody& reply, int max, Read read)
{
    // Exactly max records: a write past them shows.
    std::unique_ptr<Record[]> records(max > 0 ? new Record[static_cast<size_t>(max)] : nullptr);
    int count = -1;
    int result = read(reply, records.get(), max, &count);
    if (result == 0 && max > 0 && (count < 0 || count > max))
        __builtin_trap();
    if (result != 0 && count != -1)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Jw_Set_Log_File("/dev/null", 1 << 30, 1, "");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 10)
        return 0;
    const uint8_t reader = data[0];
    int elementSize;
    int count;
    std::memcpy(&elementSize, data + 1, 4);
    std::memcpy(&count, data + 5, 4);
    const int max = static_cast<int>(static_cast<int8_t>(data[9])) * 5;
    // The body alone on the heap, so that a read past it shows.
    std::vector<char> body(data + 10, data + size);
    netaccess_zul::CReplyBody reply(body.empty() ? nullptr : body.data(), elementSize, count,
                                    static_cast<int>(body.size()));
    switch (reader % 6) {
    case 0:
        readList<QD_PLAYBACK_FILE_INFO>(reply, max, netaccess_zul::ReadRecordFiles);
        break;
    case 1:
        readList<QD_PRESET_POINT_PROPERTY>(reply, max, netaccess_zul::ReadPresets);
        break;
    case 2:
        readList<QD_CRUISE_POINT_PROPERTY>(reply, max, netaccess_zul::ReadCruisePoints);
        break;
    case 3:
        readList<QD_CRUISE_LINE_PROPERTY>(reply, max, netaccess_zul::ReadCruiseLines);
        break;
    case 4:
        readList<QD_PTZ_SERIAL_PROPERTY>(reply, max, netaccess_zul::ReadSerials);
        break;
    default: {
        QD_PTZ_PROPERTY property;
        if (reply.Holds("GetPTZProperty", netaccess_zul::kPtzPropertyRead))
            netaccess_zul::ReadPtzProperty(reply.Data(), property);
        break;
    }
    }
    return 0;
}
