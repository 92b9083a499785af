// Whole PDUs from the gateway into the connection's dispatch: login
// answers, transmit envelopes (device answers, unsolicited messages,
// transparent answers), notify answers and basic-info answers, with one
// device session known by its login id and by its name.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "AppDevSession.h"
#include "CloudFuzzWorld.h"
#include "RqLongnetConnection.h"

namespace {

RqLongnetConnection* gateway()
{
    static RqLongnetConnection* made = [] {
        RqLongnetConnection* g = nullptr;
        cloud_fuzz::onGround([&] {
            g = new RqLongnetConnection();
            GlobalResourceSingleton* r = cloud_fuzz::resources();
            r->InsertAppDevSession("{\"device_id\":\"WDX0123456789\"}");
            r->InsertAppDevSession(1000u, r->GetAppDevSession(std::string("WDX0123456789")));
        });
        return g;
    }();
    return made;
}

const uint16_t kCommands[] = {262, 769, 1026, 1028, 1793};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RqLongnetConnection* g = gateway();
    if (size < 3)
        return 0;
    PduHeader_t header;
    memset(&header, 0, sizeof header);
    header.command_id = kCommands[data[0] % 5];
    header.seq_num = static_cast<uint16_t>(data[1] | (data[2] << 8));
    header.length = static_cast<uint32_t>(PDU_HEADER_LENGTH + size - 3);
    talk_base::ByteBuffer body(reinterpret_cast<const char*>(data) + 3, size - 3);
    cloud_fuzz::onGround([&] { g->DispatchPdu(header, body); });
    return 0;
}
