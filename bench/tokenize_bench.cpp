// The whole driver path of "TokTokenize" (through the loaded module, records
// included, handed over in 16 KB buffers as zoztok does) against ICU's word
// break iterator over the same UTF-8 text; and zoztok on one thread against
// eight on eight copies of the text.
//
// Texts (bench_texts.h): the King James Version, whole, in an English
// locale; and the multilingual text, each language's part in a locale of
// its language (ICU's iterator gets the same language). ICU cuts Chinese
// into dictionary words while the character path cuts one word per
// ideograph, unlike work: the multilingual text is also measured without its
// Chinese part (the ratio to quote) and the Chinese part alone.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_texts.h"
#include "pel_locale.h"
#include "zoz_module.h"
#include "zoz_tempdir.h"

namespace {

using bench_texts::Part;

const size_t kBufferBytes = 16u << 10;  // as zoztok hands them over

const std::vector<Part>& BibleParts() {
  static const std::vector<Part> parts = [] {
    std::vector<Part> p;
    if (!bench_texts::Bible().empty()) p.push_back(Part{"en", bench_texts::Bible()});
    return p;
  }();
  return parts;
}

size_t Bytes(const std::vector<Part>& parts) {
  size_t n = 0;
  for (const Part& p : parts) n += p.text.size();
  return n;
}

ZozModule& module() {
  static ZozModule m;
  return m;
}

// One locale per part, opened once.
struct OpenLocale {
  std::unique_ptr<PelLocale> loc;
  void* state = nullptr;
};

// Tokenizes text through the module in buffers; the word records seen, or -1
// when a call fails.
long Tokenize(ZozModule& m, OpenLocale& l, const std::string& text) {
  long words = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t len = std::min(kBufferBytes, text.size() - at);
    _PelTokInitArg init = {0, 0, 0, l.state};
    void* back = nullptr;
    m.tokInit(l.loc->get(), &init, &back);
    _PelTokenizeArg arg = {reinterpret_cast<const unsigned char*>(text.data() + at),
                           static_cast<uint32_t>(len),
                           at + len < text.size() ? PEL_TOK_MORE_TEXT : 0u, 0, l.state};
    _PelTokenizeOut* out = nullptr;
    if (m.tokTokenize(l.loc->get(), &arg, &out) != 0 || out->bytes == 0) return -1;
    for (int i = 0; i < out->count; ++i) words += out->tokens[i].kind == PEL_TOK_WORD;
    at += out->bytes;
    m.tokTokenFree(l.loc->get(), l.state, nullptr, out);
    m.tokFree(l.loc->get(), l.state, nullptr);
  }
  return words;
}

void TokTokenize(benchmark::State& state, const std::vector<Part>& parts) {
  ZozModule& m = module();
  if (!m.loaded()) {
    state.SkipWithError(m.error().c_str());
    return;
  }
  if (parts.empty()) {
    state.SkipWithError("text not available (see bench_texts.h)");
    return;
  }
  std::vector<OpenLocale> locales(parts.size());
  for (size_t i = 0; i < parts.size(); ++i) {
    locales[i].loc.reset(new PelLocale(ShippedLocaleDir(), parts[i].lang, ""));
    if (m.localeInit(locales[i].loc->get(), &locales[i].state) != 0) {
      state.SkipWithError("LocaleInit failed");
      return;
    }
  }
  long words = 0;
  for (auto _ : state) {
    words = 0;
    for (size_t i = 0; i < parts.size() && words >= 0; ++i) {
      long w = Tokenize(m, locales[i], parts[i].text);
      words = w < 0 ? -1 : words + w;
    }
    if (words < 0) {
      state.SkipWithError("TokTokenize failed");
      break;
    }
    benchmark::DoNotOptimize(words);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Bytes(parts)));
  state.counters["words"] = static_cast<double>(words);
  for (OpenLocale& l : locales) m.localeDestroy(l.loc->get(), l.state);
}

void IcuWordBreak(benchmark::State& state, const std::vector<Part>& parts) {
  if (parts.empty()) {
    state.SkipWithError("text not available (see bench_texts.h)");
    return;
  }
  std::vector<std::unique_ptr<icu::BreakIterator>> its;
  for (const Part& p : parts) {
    UErrorCode err = U_ZERO_ERROR;
    its.emplace_back(icu::BreakIterator::createWordInstance(icu::Locale(p.lang), err));
    if (U_FAILURE(err)) {
      state.SkipWithError("no ICU word break iterator");
      return;
    }
  }
  size_t words = 0;
  for (auto _ : state) {
    words = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
      UErrorCode err = U_ZERO_ERROR;
      const std::string& text = parts[i].text;
      UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &err);
      its[i]->setText(ut, err);
      for (int32_t b = its[i]->next(); b != icu::BreakIterator::DONE; b = its[i]->next())
        words += its[i]->getRuleStatus() != UBRK_WORD_NONE;
      utext_close(ut);
    }
    benchmark::DoNotOptimize(words);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Bytes(parts)));
  state.counters["words"] = static_cast<double>(words);
}

// The multilingual parts without Chinese, or Chinese alone.
std::vector<Part> MultilingualSplit(bool chinese) {
  std::vector<Part> parts;
  for (const Part& p : bench_texts::MultilingualParts())
    if ((std::string(p.lang) == "zh") == chinese) parts.push_back(p);
  return parts;
}

const std::vector<Part>& NoChinese() {
  static const std::vector<Part> parts = MultilingualSplit(false);
  return parts;
}

const std::vector<Part>& ChineseOnly() {
  static const std::vector<Part> parts = MultilingualSplit(true);
  return parts;
}

void BM_Bible_TokTokenize(benchmark::State& s) { TokTokenize(s, BibleParts()); }
void BM_Bible_IcuWordBreak(benchmark::State& s) { IcuWordBreak(s, BibleParts()); }
void BM_Multilingual_TokTokenize(benchmark::State& s) { TokTokenize(s, bench_texts::MultilingualParts()); }
void BM_Multilingual_IcuWordBreak(benchmark::State& s) { IcuWordBreak(s, bench_texts::MultilingualParts()); }
void BM_MultilingualNoChinese_TokTokenize(benchmark::State& s) { TokTokenize(s, NoChinese()); }
void BM_MultilingualNoChinese_IcuWordBreak(benchmark::State& s) { IcuWordBreak(s, NoChinese()); }
void BM_Chinese_TokTokenize(benchmark::State& s) { TokTokenize(s, ChineseOnly()); }
void BM_Chinese_IcuWordBreak(benchmark::State& s) { IcuWordBreak(s, ChineseOnly()); }
BENCHMARK(BM_Bible_TokTokenize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bible_IcuWordBreak)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Multilingual_TokTokenize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Multilingual_IcuWordBreak)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultilingualNoChinese_TokTokenize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultilingualNoChinese_IcuWordBreak)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Chinese_TokTokenize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Chinese_IcuWordBreak)->Unit(benchmark::kMillisecond);

// zoztok over eight copies of the text, on 1 or 8 threads.
void BM_ZoztokThreads(benchmark::State& state) {
  static ZozTempDir tmp;
  static std::string files = [] {
    std::string list;
    for (int i = 0; i < 8; ++i)
      list += " " + tmp.Write("copy" + std::to_string(i) + ".txt", bench_texts::Bible());
    return list;
  }();
  std::string cmd = std::string(OSTRALE_BINARY_DIR) + "/zoztok --quiet --threads " +
                    std::to_string(state.range(0)) + files + " > /dev/null";
  if (bench_texts::Bible().empty()) {
    state.SkipWithError("text not available (see bench_texts.h)");
    return;
  }
  for (auto _ : state) {
    int rc = system(cmd.c_str());
    if (!WIFEXITED(rc) || WEXITSTATUS(rc) != 0) {
      state.SkipWithError("zoztok failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 8 * bench_texts::Bible().size()));
}
BENCHMARK(BM_ZoztokThreads)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
