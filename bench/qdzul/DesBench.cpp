// DES block throughput of the protocol client beside OpenSSL's DES-ECB.
#include <DesCipher.h>

#include <benchmark/benchmark.h>

#include <openssl/des.h>

#include <cstring>
#include <vector>

namespace {

// Runs 64 KiB of 'p' bytes through the client's DES_Encode and through OpenSSL's one-block ECB
// call, first under one key, then with a key byte rewritten for each 32 bytes. Both sides of a
// pair use the same size, key bytes and key changes, so their bytes per second compare directly.
// With the fixed key, OpenSSL's schedule is built before the timed loop, while DES_Encode is
// handed the raw key on each call.
constexpr size_t kBytes = 64 * 1024;

void BM_DesOurs(benchmark::State& state)
{
    std::vector<char> in(kBytes, 'p'), out(kBytes);
    char key[8] = {'5', '8', '2', '0', '6', '9', '7', '2'};
    for (auto _ : state) {
        netaccess_zul::DES_Encode(out.data(), in.data(), key, static_cast<int>(kBytes));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_DesOurs);

// The login changes the key every session: one schedule per 4 blocks.
void BM_DesOursNewKeyEvery32Bytes(benchmark::State& state)
{
    std::vector<char> in(kBytes, 'p'), out(kBytes);
    char key[8] = {'5', '8', '2', '0', '6', '9', '7', '2'};
    for (auto _ : state) {
        for (size_t i = 0; i < kBytes; i += 32) {
            // i >> 5 is the chunk number, 0 to 2047; the cast keeps its low eight bits, so each
            // value of this byte comes up eight times per pass.
            key[0] = static_cast<char>(i >> 5);
            netaccess_zul::DES_Encode(out.data() + i, in.data() + i, key, 32);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_DesOursNewKeyEvery32Bytes);

void BM_DesOpenSsl(benchmark::State& state)
{
    std::vector<unsigned char> in(kBytes, 'p'), out(kBytes);
    DES_cblock key = {'5', '8', '2', '0', '6', '9', '7', '2'};
    DES_key_schedule schedule;
    // The unchecked call skips the parity test, which these digits would fail: '5' is 0x35, with
    // four bits set, and DES wants odd parity.
    DES_set_key_unchecked(&key, &schedule);
    for (auto _ : state) {
        for (size_t i = 0; i < kBytes; i += 8)
            DES_ecb_encrypt(reinterpret_cast<const_DES_cblock*>(in.data() + i),
                            reinterpret_cast<DES_cblock*>(out.data() + i), &schedule, DES_ENCRYPT);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_DesOpenSsl);

void BM_DesOpenSslNewKeyEvery32Bytes(benchmark::State& state)
{
    std::vector<unsigned char> in(kBytes, 'p'), out(kBytes);
    DES_cblock key = {'5', '8', '2', '0', '6', '9', '7', '2'};
    DES_key_schedule schedule;
    for (auto _ : state) {
        for (size_t i = 0; i < kBytes; i += 32) {
            key[0] = static_cast<unsigned char>(i >> 5);
            DES_set_key_unchecked(&key, &schedule);
            // Four 8-byte blocks share the schedule just built, as in the 32-byte DES_Encode call.
            for (size_t j = i; j < i + 32; j += 8)
                DES_ecb_encrypt(reinterpret_cast<const_DES_cblock*>(in.data() + j),
                                reinterpret_cast<DES_cblock*>(out.data() + j), &schedule, DES_ENCRYPT);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_DesOpenSslNewKeyEvery32Bytes);

}  // namespace
