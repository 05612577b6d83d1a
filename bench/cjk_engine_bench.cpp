// The CJK word segmentation engine (lattice, minimum-cost path, bunsetsu
// grouping, tags) over Japanese text, one thread, at 1, 4 and 16 times a
// base slice of the text: the cost must stay linear in the text.
//
// Dictionaries: the tests' tiny Japanese data set, and one generated from
// the surfaces and costs of Debian's mecab-ipadic (EUC-JP sources), nouns,
// particles and the rest each on their own connection entry. Text: the
// Japanese lines of Debian's manpages-ja (distinct slices, never a sample
// repeated). Without either package the benchmarks are skipped.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench_ipadic.h"
#include "bench_texts.h"
#include "cha-wseg.h"
#include "cjk_engine_fixture.h"

namespace {

const size_t kBaseBytes = 192u << 10;
const size_t kTextBytes = 16 * kBaseBytes;

std::vector<ostrale_test::pat_entry> read_dictionary() {
    std::vector<ostrale_test::pat_entry> entries;
    bench_ipadic::ForEachLine([&entries](const std::string& name, const std::string& utf8) {
        const bool noun = name.compare(0, 4, "Noun") == 0;
        const bool particle = name == "Postp.csv" || name == "Postp-col.csv";
        std::vector<std::string> f;
        size_t from = 0, comma;
        while (f.size() < 4 && (comma = utf8.find(',', from)) != std::string::npos) {
            f.push_back(utf8.substr(from, comma - from));
            from = comma + 1;
        }
        if (f.size() < 4 || f[0].empty() || f[0].size() > 200) return;
        long cost = std::strtol(f[3].c_str(), nullptr, 10);
        cost = std::max(0L, std::min(60000L, cost));
        entries.push_back({f[0], "",
                           noun       ? ostrale_test::tag_nn_g
                           : particle ? ostrale_test::tag_case_g
                                      : ostrale_test::tag_nn_u,
                           0, 0, static_cast<unsigned>(cost),
                           noun       ? ostrale_test::entry_nn_g
                           : particle ? ostrale_test::entry_case_g
                                      : ostrale_test::entry_nn_u});
    });
    return entries;
}

std::string read_text() {
    std::string text = bench_texts::JapaneseManualPages(kTextBytes);
    // End on a whole character.
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
    if (!text.empty() && static_cast<unsigned char>(text.back()) >= 0xC0) text.pop_back();
    return text;
}

struct Setup {
    std::string why;
    std::string text;
    std::unique_ptr<ostrale_test::cjk_engine_data> tiny, generated;
    size_t entries = 0;

    Setup() {
        text = read_text();
        if (text.size() + 8 < kTextBytes) {
            why = "manpages-ja is not installed (or holds too little Japanese): " + std::to_string(text.size()) +
                  " bytes";
            return;
        }
        tiny.reset(new ostrale_test::cjk_engine_data("japanese"));
        std::vector<ostrale_test::pat_entry> words = read_dictionary();
        entries = words.size();
        if (!words.empty()) generated.reset(new ostrale_test::cjk_engine_data("japanese", {}, &words));
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

// The text's first `bytes` bytes, cut back to a whole character.
std::string slice(const std::string& text, size_t bytes) {
    size_t n = std::min(bytes, text.size());
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return text.substr(0, n);
}

void run(benchmark::State& state, ostrale_test::cjk_engine_data* data, const char* missing) {
    Setup& s = setup();
    if (!s.why.empty()) {
        state.SkipWithError(s.why.c_str());
        return;
    }
    if (!data) {
        state.SkipWithError(missing);
        return;
    }
    const std::string text = slice(s.text, kBaseBytes * static_cast<size_t>(state.range(0)));
    auto segment = data->segment({{text, 0}});
    size_t tokens = 0;
    for (auto _ : state) {
        ostrale::cha_wseg_implementation engine(data->configuration, *segment, "japanese", nullptr, true, false, false);
        tokens = engine.token_number_limit() - 1;
        benchmark::DoNotOptimize(engine.first_term());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["text_MB"] = static_cast<double>(text.size()) / (1 << 20);
    state.counters["tokens"] = static_cast<double>(tokens);
    state.counters["entries"] =
        static_cast<double>(data == s.tiny.get() ? ostrale_test::japanese_entries().size() : s.entries);
}

void BM_CjkEngineTinyDictionary(benchmark::State& state) { run(state, setup().tiny.get(), "no data"); }
void BM_CjkEngineGeneratedDictionary(benchmark::State& state) {
    run(state, setup().generated.get(), "mecab-ipadic-utf8 is not installed");
}

}  // namespace

BENCHMARK(BM_CjkEngineTinyDictionary)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CjkEngineGeneratedDictionary)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
