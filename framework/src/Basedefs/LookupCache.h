// Entry points a thread has looked up already, per registry, so that a
// repeated lookup takes no lock: the hot path of the client, which looks
// its plug-ins' entry points up on every call from many threads at once.
// A registry counts its registrations and unregistrations (its generation);
// a thread's answers are kept only while that count stands, and only found
// addresses are kept (misses and ids still loading take the registry's own
// path).
#pragma once

#include <cstdint>

class LookupCache {
public:
    // registry: a number no other registry of the process ever had.
    static bool find(uint64_t registry, uint64_t generation, uint32_t id, const char* name, void*& address);
    static void store(uint64_t registry, uint64_t generation, uint32_t id, const char* name, void* address);
};
