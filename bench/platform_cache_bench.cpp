// A cached getter of the platform under 1, 4 and 8 threads, every thread
// asking for the same key or each for its own, against a reader-writer
// locked standard map of the same names. Like ours, the peer looks up with a
// borrowed key: a transparent comparator compares the stored names with the
// caller's parts where they lie, so no lookup builds a key on the heap.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>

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

// The peer's key as the caller holds it: "configuration.resource/language/
// identifier", its parts borrowed, never joined.
struct borrowed_key {
    std::string_view parts[7];
};

// Orders stored names and borrowed keys alike, as if the parts were joined.
struct name_order {
    using is_transparent = void;
    static int compare(std::string_view stored, const borrowed_key& k) {
        for (std::string_view part : k.parts) {
            const size_t n = std::min(stored.size(), part.size());
            if (int c = n ? std::memcmp(stored.data(), part.data(), n) : 0) return c;
            if (stored.size() < part.size()) return -1;
            stored.remove_prefix(n);
        }
        return stored.empty() ? 0 : 1;
    }
    bool operator()(const std::string& a, const std::string& b) const { return a < b; }
    bool operator()(const std::string& a, const borrowed_key& b) const { return compare(a, b) < 0; }
    bool operator()(const borrowed_key& a, const std::string& b) const { return compare(b, a) > 0; }
};

// The peer: a shared-lock lookup in a standard map keyed by the same names.
struct rw_cache {
    rw_cache() {
        for (const char* l : languages) map[std::string("std.segmenter/") + l + "/"] = l;
    }
    const char* get(const char* configuration, const char* resource, const char* language, const char* identifier) {
        const borrowed_key key{{configuration, ".", resource, "/", language, "/", identifier ? identifier : ""}};
        std::shared_lock<std::shared_mutex> hold(mutex);
        auto found = map.find(key);
        return found == map.end() ? nullptr : found->second;
    }
    std::shared_mutex mutex;
    std::map<std::string, const char*, name_order> map;
};

rw_cache& the_peer() {
    static rw_cache c;
    return c;
}

void peer_cached_lookup(benchmark::State& state, bool same_key) {
    rw_cache& c = the_peer();
    const char* language = language_of(state, same_key);
    if (c.get("std", "segmenter", language, nullptr) != language) {
        state.SkipWithError("the peer does not find its key");
        return;
    }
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
