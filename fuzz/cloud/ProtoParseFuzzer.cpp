// Every cloud message the system parses: the first byte picks the type. A
// message that parses must serialise to bytes that parse to the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "RQ.BaseDefine.pb.h"
#include "RQ.Cloud.pb.h"
#include "mservice_region.pb.h"

namespace {

template <typename M>
void roundTrip(const uint8_t* data, size_t size)
{
    M first;
    if (!first.ParseFromArray(data, static_cast<int>(size)))
        return;
    std::string once = first.SerializeAsString();
    M second;
    if (!second.ParseFromString(once))
        __builtin_trap();
    if (second.SerializeAsString() != once)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    google::protobuf::LogSilencer silence;
    switch (data[0] % 5) {
    case 0:
        roundTrip<RQ::BaseDefine::TransmitMsgHeader>(data + 1, size - 1);
        break;
    case 1:
        roundTrip<RQ::BaseDefine::GetNotifyMsgRsp>(data + 1, size - 1);
        break;
    case 2:
        roundTrip<MService::Region::ServiceAddrResp>(data + 1, size - 1);
        break;
    case 3:
        roundTrip<RQ::Cloud::RQLoginRes>(data + 1, size - 1);
        break;
    default:
        roundTrip<RQ::Cloud::RQGetDevBasicInfoRsp>(data + 1, size - 1);
        break;
    }
    return 0;
}
