// The arena against malloc for small blocks, and the kit's growable array
// against std::vector for appends, in one run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "ostrale-array.h"
#include "ostrale-suballocator.h"

namespace {

// Times the arena's allocate against malloc and free, and push_back on the kit's array against
// std::vector, as pairs of loops of the same shape. Both halves of a pair are registered with the
// same sizes, so their figures can be set side by side. DoNotOptimize keeps the compiler from
// dropping blocks and arrays that nothing reads.
const int blocks_per_round = 1000;

// One round: many small allocations, then everything given back at once, as
// an analysis stage does with its arena.
void BM_SuballocatorAllocate(benchmark::State& state) {
    const ostrale::uint size = static_cast<ostrale::uint>(state.range(0));
    ostrale::suballocator arena(1024, 2.0f);
    for (auto _ : state) {
        for (int i = 0; i < blocks_per_round; ++i) benchmark::DoNotOptimize(arena.allocate(size));
        // Emptying the arena and giving it a new block are inside the timed loop, so their cost is
        // spread over the 1000 allocations of the round, as the frees are in the malloc loop.
        arena.clear();
        arena.allocate_new_block(arena.block_size());
    }
    state.SetItemsProcessed(state.iterations() * blocks_per_round);
}

void BM_MallocFree(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0));
    // Made before the timed loop, so the vector's own allocation is not counted.
    std::vector<void*> taken(blocks_per_round);
    for (auto _ : state) {
        for (int i = 0; i < blocks_per_round; ++i) {
            taken[i] = std::malloc(size);
            benchmark::DoNotOptimize(taken[i]);
        }
        for (int i = 0; i < blocks_per_round; ++i) std::free(taken[i]);
    }
    state.SetItemsProcessed(state.iterations() * blocks_per_round);
}

void BM_ResizableArrayPushBack(benchmark::State& state) {
    const ostrale::uint n = static_cast<ostrale::uint>(state.range(0));
    for (auto _ : state) {
        // A new array in each iteration, so growth from empty and destruction are both timed.
        ostrale::resizable_array<ostrale::uint> a;
        for (ostrale::uint i = 0; i < n; ++i) a.push_back(i);
        benchmark::DoNotOptimize(a.begin());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_StdVectorPushBack(benchmark::State& state) {
    const unsigned n = static_cast<unsigned>(state.range(0));
    for (auto _ : state) {
        std::vector<unsigned> v;
        for (unsigned i = 0; i < n; ++i) v.push_back(i);
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_SuballocatorAllocate)->Arg(8)->Arg(24)->Arg(64);
BENCHMARK(BM_MallocFree)->Arg(8)->Arg(24)->Arg(64);
BENCHMARK(BM_ResizableArrayPushBack)->Arg(16)->Arg(1000)->Arg(100000);
BENCHMARK(BM_StdVectorPushBack)->Arg(16)->Arg(1000)->Arg(100000);

BENCHMARK_MAIN();
