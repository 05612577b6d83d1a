// The driver's character tokenizer against ICU's word break iterator over
// the same UTF-8 text, counting word tokens in both.
//
// Texts (bench_texts.h), each whole at its real size: the King James Version
// (as English) and the multilingual text (all of it under one language
// number, the ASCII-based group's).
#include <benchmark/benchmark.h>
#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "bench_texts.h"
#include "pel-records.h"
#include "zoz-chartok.h"

namespace {

// Each benchmark hands Run a text and a scan function of one shared shape, so the timing loop, the
// empty-text check and the counters are the same for both tokenizers. Thin wrappers fix the
// language and mode for DriverWords, while Icu supplies IcuWords with its iterator. The texts are
// static strings loaded on first use, and since they are arguments to Run, loading them falls
// outside the timed loop.
const std::string& Book() { return bench_texts::Bible(); }
const std::string& Mixed() { return bench_texts::Multilingual(); }

// The scan of the driver's character-based path: a byte that does not
// decode is skipped, the end of the text ends it.
size_t DriverWords(const std::string& text, LangCode lang, uchar mode) {
    // The tokenizer is given a pointer but no length; c_str() guarantees a zero byte after the
    // text.
    const uchar* buffer = reinterpret_cast<const uchar*>(text.c_str());
    size_t length = text.size(), pos = 0, words = 0;
    uchar out[GENERIC_TOKEN_BUFFER];
    while (pos < length) {
        int len = 0, kind = 0;
        UTF8_GetAGenericToken(lang, buffer + pos, len, kind, out, mode);
        // With a length of 0 pos would not move, and the same call would repeat forever.
        if (len == 0) break;
        if (len < 0) {
            ++pos;
            continue;
        }
        words += kind == PEL_TOK_WORD;
        // Only positive lengths get here, so the cast cannot wrap and pos moves forward.
        pos += static_cast<size_t>(len);
    }
    return words;
}

size_t IcuWords(icu::BreakIterator& words, const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    // The UText refers to the string's bytes without copying them, so text must stay alive and
    // unchanged during the scan.
    UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    words.setText(ut, status);
    size_t count = 0;
    // The status describes the segment that ends at the boundary just returned. "Hi, you" gives
    // the ends 2, 3, 4 and 7; the comma and the blank have status UBRK_WORD_NONE, so 2 is counted.
    for (int32_t end = words.next(); end != icu::BreakIterator::DONE; end = words.next()) {
        count += words.getRuleStatus() != UBRK_WORD_NONE;
    }
    utext_close(ut);
    return count;
}

void Run(benchmark::State& state, const std::string& text, size_t (*scan)(const std::string&)) {
    if (text.empty()) {
        state.SkipWithError("text not available (see bench_texts.h)");
        return;
    }
    size_t words = 0;
    for (auto _ : state) {
        words = scan(text);
        benchmark::DoNotOptimize(words);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["words"] = static_cast<double>(words);
}

size_t DriverEnglish(const std::string& t) { return DriverWords(t, LANG_ENGLISH, 0); }
size_t DriverEnglishSimple(const std::string& t) { return DriverWords(t, LANG_ENGLISH, 1); }
size_t DriverMixed(const std::string& t) { return DriverWords(t, LANG_ASCII_BASED, 0); }
size_t DriverMixedSimple(const std::string& t) { return DriverWords(t, LANG_ASCII_BASED, 1); }

size_t Icu(const std::string& t) {
    // Built on the first call and reused, so later scans do not load the break rules again.
    // setText changes this shared iterator, so benchmarks that use it must run on one thread.
    static std::unique_ptr<icu::BreakIterator> words = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) std::abort();
        return it;
    }();
    return IcuWords(*words, t);
}

void BM_Book_Driver(benchmark::State& s) { Run(s, Book(), DriverEnglish); }
void BM_Book_DriverSimpleTokens(benchmark::State& s) { Run(s, Book(), DriverEnglishSimple); }
void BM_Book_IcuWordBreak(benchmark::State& s) { Run(s, Book(), Icu); }
void BM_Multilingual_Driver(benchmark::State& s) { Run(s, Mixed(), DriverMixed); }
void BM_Multilingual_DriverSimpleTokens(benchmark::State& s) { Run(s, Mixed(), DriverMixedSimple); }
void BM_Multilingual_IcuWordBreak(benchmark::State& s) { Run(s, Mixed(), Icu); }

}  // namespace

BENCHMARK(BM_Book_Driver)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Book_DriverSimpleTokens)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Book_IcuWordBreak)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Multilingual_Driver)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Multilingual_DriverSimpleTokens)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Multilingual_IcuWordBreak)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
