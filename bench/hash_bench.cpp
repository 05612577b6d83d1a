// The kit's code-point map against std::unordered_map: filling by
// find-or-insert and looking up present and absent keys.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "ostrale-hash.h"

namespace {

// Times two maps on the same pseudo-random keys, so that paired results differ only by the
// container. Fill runs build a new map in each iteration, while find runs build one map before the
// clock starts and then only read it.
typedef ostrale::HashMap<ostrale::uint, ostrale::uint, ostrale::hash<ostrale::uint>, std::equal_to<ostrale::uint>> code_map;

// Code points spread like an encoder's sparse repertoire.
std::vector<ostrale::uint> keys(size_t n, ostrale::uint seed) {
    std::vector<ostrale::uint> k(n);
    uint32_t x = seed;
    for (size_t i = 0; i < n; ++i) {
        // Relies on uint32_t wrapping modulo 2^32; a wider type would change the sequence.
        x = x * 1664525u + 1013904223u;
        // Dropping the low 12 bits leaves keys in 0 to 0xFFFFF, so keys may repeat. Seed 1 gives x
        // = 1015568748 first, hence key 247941.
        k[i] = x >> 12;
    }
    return k;
}

void BM_HashMap_FindOrInsert(benchmark::State& state) {
    std::vector<ostrale::uint> k = keys(state.range(0), 1);
    for (auto _ : state) {
        code_map m(100);
        // The placeholder 0 is overwritten at once, and a repeated key just stores its own value
        // again.
        for (ostrale::uint key : k) m.findOrInsert(std::make_pair(key, 0u)).second = key;
        benchmark::DoNotOptimize(m.size());
    }
    state.SetItemsProcessed(state.iterations() * k.size());
}

void BM_UnorderedMap_FindOrInsert(benchmark::State& state) {
    std::vector<ostrale::uint> k = keys(state.range(0), 1);
    for (auto _ : state) {
        // Construction, growth past the initial 100 buckets and destruction all count towards the
        // time.
        std::unordered_map<ostrale::uint, ostrale::uint> m(100);
        for (ostrale::uint key : k) m[key] = key;
        benchmark::DoNotOptimize(m.size());
    }
    state.SetItemsProcessed(state.iterations() * k.size());
}

// Half of the probes hit, half miss.
void BM_HashMap_Find(benchmark::State& state) {
    std::vector<ostrale::uint> k = keys(state.range(0), 1), probes = keys(state.range(0), 2);
    code_map m(100);
    for (ostrale::uint key : k) m.findOrInsert(std::make_pair(key, 0u)).second = key;
    // Even slots take stored keys, stepping by 14 and wrapping: with 900 keys, slot 130 takes
    // k[910 % 900] = k[10]. Odd slots keep their seed 2 values.
    for (size_t i = 0; i < probes.size(); i += 2) probes[i] = k[(i * 7) % k.size()];
    for (auto _ : state) {
        ostrale::uint sum = 0;
        for (ostrale::uint p : probes) {
            code_map::iterator it = m.find(p);
            if (it != m.end()) sum += (*it).second;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * probes.size());
}

void BM_UnorderedMap_Find(benchmark::State& state) {
    std::vector<ostrale::uint> k = keys(state.range(0), 1), probes = keys(state.range(0), 2);
    std::unordered_map<ostrale::uint, ostrale::uint> m(100);
    for (ostrale::uint key : k) m[key] = key;
    // Same mix as for the other map, so both sum the same values.
    for (size_t i = 0; i < probes.size(); i += 2) probes[i] = k[(i * 7) % k.size()];
    for (auto _ : state) {
        ostrale::uint sum = 0;
        for (ostrale::uint p : probes) {
            auto it = m.find(p);
            if (it != m.end()) sum += it->second;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * probes.size());
}

}  // namespace

BENCHMARK(BM_HashMap_FindOrInsert)->Arg(900)->Arg(100000);
BENCHMARK(BM_UnorderedMap_FindOrInsert)->Arg(900)->Arg(100000);
BENCHMARK(BM_HashMap_Find)->Arg(900)->Arg(100000);
BENCHMARK(BM_UnorderedMap_Find)->Arg(900)->Arg(100000);

BENCHMARK_MAIN();
