// The server thread's handling of one connection's bytes, over arbitrary
// input split at arbitrary points, with recording managers.
#include "RecordingManagers.h"
#include "TarvelServer.h"

#include <cstdint>
#include <memory>

using namespace netservice_tarvel;

namespace {

struct Service {
    Service()
    {
        log = std::make_shared<servicetest::CallLog>();
        // The managers refuse, so the dispatcher encodes its failure answers.
        OneToSomeMng::InitializeWith(std::make_unique<servicetest::RecordingSome>(log));
        OneToOneMng::InitializeWith(std::make_unique<servicetest::RecordingOne>(log));
        TarvelServer::Initialize();
    }
    std::shared_ptr<servicetest::CallLog> log;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Service service;
    TarvelServer* server = TarvelServer::GetObject();
    server->Accept(7);
    // The first byte chooses the piece size, so packets straddle data events.
    size_t piece = size == 0 ? 1 : 1 + data[0] % 64;
    const char* bytes = reinterpret_cast<const char*>(data);
    for (size_t at = size == 0 ? 0 : 1; at < size; at += piece) {
        size_t length = size - at < piece ? size - at : piece;
        // An exact-size copy, so any read past a piece is caught.
        std::unique_ptr<char[]> copy(new char[length]);
        std::memcpy(copy.get(), bytes + at, length);
        server->DealWithData(7, copy.get(), static_cast<int>(length));
    }
    server->DealWithPending();
    server->PostClose(7);
    server->DealWithDisConnect();
    service.log->Clear();
    return 0;
}
