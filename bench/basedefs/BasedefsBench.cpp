// A cached FindPluginFunction lookup against a plain dlsym of the same name
// on the same library handle, for a name that exists and for one that does
// not (the registry caches the miss; the loader searches and formats an
// error text every time). And how long a registration waits while six
// threads look entry points up without pause.
#include <qd/QdContext.h>

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string& pluginPath()
{
    static const std::string path = std::string(WARDEX_BIN_DIR) + "/libbasedefs_bench_plugin.so";
    return path;
}

// One manager with the plug-in registered under id 1, and the loader's own
// handle of the same library, for the whole program.
struct Setup {
    Setup()
    {
        manager = Alloc_JW_PLUGIN_MANAGER();
        if (RegisterPluginLibrary(manager, 1, pluginPath().c_str()) != 1) {
            std::fprintf(stderr, "cannot register %s\n", pluginPath().c_str());
            std::exit(1);
        }
        library = dlopen(pluginPath().c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
        // Fill the cache before timing.
        FindPluginFunction(manager, 1, "QdBenchEntryPoint");
        FindPluginFunction(manager, 1, "QdBenchMissing");
    }
    JW_PLUGIN_MANAGER* manager = nullptr;
    void* library = nullptr;
};

Setup& setup()
{
    static Setup instance;
    return instance;
}

void BM_FindPluginFunctionCached(benchmark::State& state)
{
    JW_PLUGIN_MANAGER* manager = setup().manager;
    for (auto _ : state)
        benchmark::DoNotOptimize(FindPluginFunction(manager, 1, "QdBenchEntryPoint"));
}
BENCHMARK(BM_FindPluginFunctionCached)->ThreadRange(1, 4);

void BM_PlainDlsym(benchmark::State& state)
{
    void* library = setup().library;
    for (auto _ : state)
        benchmark::DoNotOptimize(dlsym(library, "QdBenchEntryPoint"));
}
BENCHMARK(BM_PlainDlsym)->ThreadRange(1, 4);

void BM_FindPluginFunctionCachedMiss(benchmark::State& state)
{
    JW_PLUGIN_MANAGER* manager = setup().manager;
    for (auto _ : state)
        benchmark::DoNotOptimize(FindPluginFunction(manager, 1, "QdBenchMissing"));
}
BENCHMARK(BM_FindPluginFunctionCachedMiss);

void BM_PlainDlsymMiss(benchmark::State& state)
{
    void* library = setup().library;
    for (auto _ : state)
        benchmark::DoNotOptimize(dlsym(library, "QdBenchMissing"));
}
BENCHMARK(BM_PlainDlsymMiss);

// One iteration: register and unregister a second library while six threads
// look up the first one's entry point. The counter is the worst pair.
void BM_RegisterPairUnderLookupLoad(benchmark::State& state)
{
    JW_PLUGIN_MANAGER* manager = setup().manager;
    std::atomic<bool> stop{false};
    std::vector<std::thread> lookups;
    for (int t = 0; t < 6; ++t)
        lookups.emplace_back([&] {
            while (!stop.load(std::memory_order_relaxed))
                benchmark::DoNotOptimize(FindPluginFunction(manager, 1, "QdBenchEntryPoint"));
        });
    double worstMs = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        RegisterPluginLibrary(manager, 2, pluginPath().c_str());
        UnRegisterPluginLibrary(manager, 2);
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        worstMs = std::max(worstMs, took.count() * 1000);
    }
    stop = true;
    for (auto& thread : lookups)
        thread.join();
    state.counters["worst_ms"] = worstMs;
}
BENCHMARK(BM_RegisterPairUnderLookupLoad)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
