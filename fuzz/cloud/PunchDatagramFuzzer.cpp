// Datagrams on the P2P module's two sockets while it maps and punches: punch
// packets of every type and ids, and STUN answers that may name a request it
// sent, from the server or from anywhere.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "CloudFuzzWorld.h"
#include "OTP2PModule.h"
#include "UdpMgr.h"

namespace {

const uint32_t kServer = 0x7F000001;
const uint16_t kServerPort = 9;

void punch(OTP2PModule* m)
{
    NetWorkInfo device;
    memset(&device, 0, sizeof device);
    device.map0_addr = device.local0_addr = device.map1_addr = device.local1_addr = kServer;
    device.map0_port = device.local0_port = device.map1_port = device.local1_port = kServerPort;
    m->udp_ses_punch(&device, 1000, nullptr, nullptr);
}

OTP2PModule* fresh()
{
    OTP2PModule* m = nullptr;
    cloud_fuzz::onGround([&] {
        m = new OTP2PModule(nullptr, cloud_fuzz::resources()->Ground());
        StunAddress4 server = {kServerPort, kServer};
        m->udp_mgr_init(&server, 77);
        m->udp_ses_new();
        punch(m);
    });
    return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static OTP2PModule* module = fresh();
    if (size < 2)
        return 0;
    int index = data[0] & 1;
    bool fromServer = (data[0] & 2) != 0;
    bool namesRequest = (data[0] & 4) != 0;
    std::string datagram(reinterpret_cast<const char*>(data) + 1, size - 1);
    cloud_fuzz::onGround([&] {
        const UdpMgr* mgr = module->udp_mgr();
        if (namesRequest && mgr != nullptr && !mgr->sent[index].empty() && datagram.size() >= 20)
            memcpy(&datagram[4], mgr->sent[index].back().id, 16);
        module->HandleDatagram(index, datagram.data(), static_cast<int>(datagram.size()), fromServer ? kServer : 0x0A000001,
                               fromServer ? kServerPort : 4000);
    });
    // After a success it punches again; a module whose mapping ended is made
    // anew (unless it ever punched: its socket would then be kept open for
    // the transport, so the module stays).
    bool again = false;
    cloud_fuzz::onGround([&] {
        if (module->punched()) {
            module->clear_punched();
            module->udp_ses_new();
            punch(module);
        }
        again = !module->is_udp_mapping() && module->punched_socket() < 0;
    });
    if (again) {
        cloud_fuzz::onGround([&] { delete module; });
        module = fresh();
    }
    return 0;
}
