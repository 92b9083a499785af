#include "LookupCache.h"

#include <pthread.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

struct Key {
    uint32_t id;
    std::string_view name;
    bool operator==(const Key& other) const { return id == other.id && name == other.name; }
};

struct KeyHash {
    size_t operator()(const Key& key) const { return std::hash<std::string_view>()(key.name) ^ key.id; }
};

struct RegistryCache {
    uint64_t registry = 0;
    uint64_t generation = 0;
    std::deque<std::string> names;   // the keys' text; a deque never moves it
    std::unordered_map<Key, void*, KeyHash> addresses;
};

// A thread uses one registry or two; a few are kept, the oldest goes first.
constexpr size_t kRegistriesPerThread = 4;

// Each cache stays where it was made: its keys point into its own names, and
// a vector that grows copies a cache whose deque cannot move without
// throwing, leaving the copied keys pointing into the freed original.
using ThreadCaches = std::vector<std::unique_ptr<RegistryCache>>;

// A thread key, not a thread_local object: a library with thread_local
// destructors can never be unloaded again. A thread's caches go when it
// ends; those of threads still running when the library goes are left.
class ThreadKey {
public:
    ThreadKey() { m_valid = pthread_key_create(&m_key, &destroy) == 0; }
    ~ThreadKey()
    {
        if (m_valid)
            pthread_key_delete(m_key);
    }
    ThreadKey(const ThreadKey&) = delete;
    ThreadKey& operator=(const ThreadKey&) = delete;

    ThreadCaches* get() const
    {
        return m_valid ? static_cast<ThreadCaches*>(pthread_getspecific(m_key)) : nullptr;
    }
    ThreadCaches* getOrCreate() const
    {
        if (!m_valid)
            return nullptr;
        ThreadCaches* caches = get();
        if (caches != nullptr)
            return caches;
        auto created = std::make_unique<ThreadCaches>();
        if (pthread_setspecific(m_key, created.get()) != 0)
            return nullptr;
        return created.release();
    }

private:
    static void destroy(void* caches) { delete static_cast<ThreadCaches*>(caches); }

    pthread_key_t m_key{};
    bool m_valid = false;
};

const ThreadKey g_threadKey;

RegistryCache* cacheOf(ThreadCaches* caches, uint64_t registry)
{
    if (caches == nullptr)
        return nullptr;
    for (const std::unique_ptr<RegistryCache>& cache : *caches) {
        if (cache->registry == registry)
            return cache.get();
    }
    return nullptr;
}

} // namespace

bool LookupCache::find(uint64_t registry, uint64_t generation, uint32_t id, const char* name, void*& address)
{
    RegistryCache* cache = cacheOf(g_threadKey.get(), registry);
    if (cache == nullptr || cache->generation != generation)
        return false;
    auto found = cache->addresses.find(Key{id, name});
    if (found == cache->addresses.end())
        return false;
    address = found->second;
    return true;
}

void LookupCache::store(uint64_t registry, uint64_t generation, uint32_t id, const char* name, void* address)
{
    ThreadCaches* caches = g_threadKey.getOrCreate();
    if (caches == nullptr)
        return;
    RegistryCache* cache = cacheOf(caches, registry);
    if (cache == nullptr) {
        if (caches->size() >= kRegistriesPerThread)
            caches->erase(caches->begin());
        caches->push_back(std::make_unique<RegistryCache>());
        cache = caches->back().get();
        cache->registry = registry;
        cache->generation = generation;
    }
    if (cache->generation != generation) {
        // What the thread kept was found before the last change.
        cache->addresses.clear();
        cache->names.clear();
        cache->generation = generation;
    }
    cache->names.emplace_back(name);
    cache->addresses.emplace(Key{id, cache->names.back()}, address);
}
