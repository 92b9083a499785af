// The main() of a benchmark that runs against a world of its own (a
// database, a server host, devices): the world starts before the first
// benchmark and stops after the last; one that cannot start ends the run
// with its reason.
#pragma once

#include <benchmark/benchmark.h>

#include <signal.h>

#include <cstdio>
#include <string>

template <typename World>
int RunBenchmarksInWorld(int argc, char** argv, World& world, const char* name)
{
    signal(SIGPIPE, SIG_IGN);
    benchmark::Initialize(&argc, argv);
    std::string error;
    if (!world.Start(&error)) {
        std::fprintf(stderr, "%s: %s\n", name, error.c_str());
        world.Stop();
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    world.Stop();
    return 0;
}
