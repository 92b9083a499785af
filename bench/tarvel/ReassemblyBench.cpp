// The server thread's reassembly: an upload arriving in 64 KiB pieces, and
// 10,000 heartbeats in one buffer, each against a memcpy of the same bytes
// in the same pieces.
#include "OneToOneMng.h"
#include "OneToSomeMng.h"
#include "TarvelServer.h"

#include <TarvelProtocol/TarvelProtocol.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

using namespace netservice_tarvel;

namespace {

constexpr size_t kPiece = 64 * 1024;

// Sets up the two managers and then the server, once per process. The benchmarks share this one
// object, so they keep apart by connection id: 1 for uploads, 2 for heartbeats.
TarvelServer* Server()
{
    static TarvelServer* server = [] {
        OneToSomeMng::Initialize();
        OneToOneMng::Initialize();
        TarvelServer::Initialize();
        return TarvelServer::GetObject();
    }();
    return server;
}

std::string Upload(size_t packetSize)
{
    std::vector<char> buffer(packetSize + 1024);
    // The first guess allows 200 bytes for everything around the picture, so packetSize must be
    // above 200 or the subtraction wraps.
    std::string picture(packetSize - 200, 'P');
    int length = 0;
    // Shrink the picture until the packet is exactly as large as asked.
    while ((length = tarvelprotocol::GetUploadPictureDataEncode("127.0.0.1", 1, 0, "map", "image/map", picture.data(),
                                                                static_cast<int>(picture.size()), buffer.data(),
                                                                static_cast<int>(buffer.size())))
           > static_cast<int>(packetSize))
        picture.pop_back();
    // Grows the picture when the guess fell short. If 150 bytes surround it, the first packet is
    // 50 short and 50 bytes are added, one encoding each.
    while (length < static_cast<int>(packetSize)) {
        picture.push_back('P');
        length = tarvelprotocol::GetUploadPictureDataEncode("127.0.0.1", 1, 0, "map", "image/map", picture.data(),
                                                            static_cast<int>(picture.size()), buffer.data(),
                                                            static_cast<int>(buffer.size()));
    }
    return std::string(buffer.data(), static_cast<size_t>(length));
}

// Puts the packets end to end, numbered from 1 to count, so the stream ends exactly on a packet
// boundary.
std::string Heartbeats(int count)
{
    std::string stream;
    std::vector<char> buffer(1024);
    for (int i = 1; i <= count; ++i) {
        int length = tarvelprotocol::GetHeartBeatReqEncode("127.0.0.1", "", static_cast<unsigned int>(i), buffer.data(), 1024);
        stream.append(buffer.data(), static_cast<size_t>(length));
    }
    return stream;
}

void BM_UploadInPieces(benchmark::State& state)
{
    std::string upload = Upload(static_cast<size_t>(state.range(0)));
    TarvelServer* server = Server();
    for (auto _ : state) {
        // A fresh connection each time: its cache starts at 2 KiB.
        server->PostClose(1);
        server->DealWithDisConnect();
        // Id 1 is used again in every iteration, so the close has to come before this accept. Both
        // are part of the measured time.
        server->Accept(1);
        for (size_t at = 0; at < upload.size(); at += kPiece)
            server->DealWithData(1, upload.data() + at, static_cast<int>(std::min(kPiece, upload.size() - at)));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * upload.size()));
}
// Gives three sizes: 262144, 1048576 and 4194240 bytes. BM_UploadMemcpy must keep the same range
// for the two to be compared.
BENCHMARK(BM_UploadInPieces)->RangeMultiplier(4)->Range(256 * 1024, 4 * 1024 * 1024 - 64);

void BM_UploadMemcpy(benchmark::State& state)
{
    std::string upload = Upload(static_cast<size_t>(state.range(0)));
    std::vector<char> target(upload.size());
    for (auto _ : state) {
        // Cuts the bytes as the server benchmark does: 100000 bytes become one piece of 65536 and
        // one of 34464.
        for (size_t at = 0; at < upload.size(); at += kPiece)
            std::memcpy(target.data() + at, upload.data() + at, std::min(kPiece, upload.size() - at));
        // Together with ClobberMemory this keeps the compiler from dropping copies whose result is
        // not read.
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * upload.size()));
}
BENCHMARK(BM_UploadMemcpy)->RangeMultiplier(4)->Range(256 * 1024, 4 * 1024 * 1024 - 64);

void BM_HeartbeatsInOneBuffer(benchmark::State& state)
{
    std::string stream = Heartbeats(static_cast<int>(state.range(0)));
    TarvelServer* server = Server();
    // Accepted once, outside the timing, and kept for all iterations. That works because the
    // stream holds whole packets only, so no iteration leaves part of one for the next.
    server->Accept(2);
    for (auto _ : state)
        server->DealWithData(2, stream.data(), static_cast<int>(stream.size()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_HeartbeatsInOneBuffer)->Arg(1000)->Arg(10000);

// A single copy, because the server is handed the whole stream in one call.
void BM_HeartbeatsMemcpy(benchmark::State& state)
{
    std::string stream = Heartbeats(static_cast<int>(state.range(0)));
    std::vector<char> target(stream.size());
    for (auto _ : state) {
        std::memcpy(target.data(), stream.data(), stream.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}
// Has only the larger count, so it stands against the 10000 case of BM_HeartbeatsInOneBuffer.
BENCHMARK(BM_HeartbeatsMemcpy)->Arg(10000);

} // namespace
