// A cached getter of the platform under 1, 4 and 8 threads, every thread
// asking for the same key or each for its own, against a reader-writer
// locked map that builds a comparable key per lookup.
#include <benchmark/benchmark.h>

#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "ostrale-platform-implementation.h"
#include "platform_memory_accessor.h"
#include "platform_test_resources.h"

namespace {

const char* const languages[] = {"english", "german", "french", "dutch", "italian", "spanish", "swedish", "danish"};

struct shared_platform {
    shared_platform() : platform(heap, files, ostrale::platform_threading_enabled) {
        for (const char* l : languages) files.put(std::string("mem/") + l + "-std.segmenter", l);
        for (const char* l : languages) platform.get_fsmindex<ostrale_test::test_index>(segmenter, l, nullptr);
    }
    ostrale::new_delete_memory_allocator heap;
    ostrale_test::memory_accessor files;
    ostrale::platform_implementation platform;
    ostrale::file_spec segmenter{"std", "segmenter"};
};

shared_platform& the_platform() {
    static shared_platform p;
    return p;
}

const char* language_of(const benchmark::State& state, bool same_key) {
    return same_key ? languages[0] : languages[state.thread_index() % 8];
}

void platform_cached_getter(benchmark::State& state, bool same_key) {
    shared_platform& p = the_platform();
    const char* language = language_of(state, same_key);
    for (auto _ : state) {
        const ostrale_test::test_index& index = p.platform.get_fsmindex<ostrale_test::test_index>(p.segmenter, language, nullptr);
        benchmark::DoNotOptimize(&index);
    }
    state.SetItemsProcessed(state.iterations());
}

// The peer: a shared-lock lookup in a standard map keyed by the same names.
struct rw_cache {
    rw_cache() {
        for (const char* l : languages) map[std::string("std.segmenter/") + l + "/"] = l;
    }
    const char* get(const char* configuration, const char* resource, const char* language, const char* identifier) {
        std::string key = std::string(configuration) + "." + resource + "/" + language + "/" + (identifier ? identifier : "");
        std::shared_lock<std::shared_mutex> hold(mutex);
        auto found = map.find(key);
        return found == map.end() ? nullptr : found->second;
    }
    std::shared_mutex mutex;
    std::unordered_map<std::string, const char*> map;
};

rw_cache& the_peer() {
    static rw_cache c;
    return c;
}

void peer_cached_lookup(benchmark::State& state, bool same_key) {
    rw_cache& c = the_peer();
    const char* language = language_of(state, same_key);
    for (auto _ : state) benchmark::DoNotOptimize(c.get("std", "segmenter", language, nullptr));
    state.SetItemsProcessed(state.iterations());
}

void BM_PlatformGetterSameKey(benchmark::State& s) { platform_cached_getter(s, true); }
void BM_PlatformGetterOwnKey(benchmark::State& s) { platform_cached_getter(s, false); }
void BM_SharedMutexMapSameKey(benchmark::State& s) { peer_cached_lookup(s, true); }
void BM_SharedMutexMapOwnKey(benchmark::State& s) { peer_cached_lookup(s, false); }

BENCHMARK(BM_PlatformGetterSameKey)->Threads(1)->Threads(4)->Threads(8)->UseRealTime();
BENCHMARK(BM_SharedMutexMapSameKey)->Threads(1)->Threads(4)->Threads(8)->UseRealTime();
BENCHMARK(BM_PlatformGetterOwnKey)->Threads(1)->Threads(4)->Threads(8)->UseRealTime();
BENCHMARK(BM_SharedMutexMapOwnKey)->Threads(1)->Threads(4)->Threads(8)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
