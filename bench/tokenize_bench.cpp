// The whole driver path of "TokTokenize" (through the loaded module, records
// included) against ICU's word break iterator over the same UTF-8 text; and
// zoztok on one thread against eight on eight copies of the text.
//
// Text: the project's sample (several languages), or the file named by
// $ZOZ_BENCH_BOOK, repeated to 4 MB.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "pel_locale.h"
#include "zoz_module.h"
#include "zoz_tempdir.h"

namespace {

const size_t kTextBytes = 4u << 20;
const size_t kBufferBytes = 16u << 10;  // as zoztok hands them over

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

const std::string& bench_text() {
  static const std::string text = [] {
    const char* book = getenv("ZOZ_BENCH_BOOK");
    std::string sample = read_file(
        book ? book : std::string(OSTRALE_SOURCE_DIR) + "/tests/data/sample.txt");
    std::string t;
    while (!sample.empty() && t.size() < kTextBytes) t += sample;
    return t;
  }();
  return text;
}

ZozModule& module() {
  static ZozModule m;
  return m;
}

void BM_TokTokenize(benchmark::State& state) {
  ZozModule& m = module();
  if (!m.loaded()) {
    state.SkipWithError(m.error().c_str());
    return;
  }
  const std::string& text = bench_text();
  PelLocale loc(ShippedLocaleDir(), "en", "");
  void* st = nullptr;
  if (m.localeInit(loc.get(), &st) != 0) {
    state.SkipWithError("LocaleInit failed");
    return;
  }
  size_t words = 0;
  for (auto _ : state) {
    words = 0;
    size_t at = 0;
    while (at < text.size()) {
      size_t len = std::min(kBufferBytes, text.size() - at);
      _PelTokInitArg init = {0, 0, 0, st};
      void* back = nullptr;
      m.tokInit(loc.get(), &init, &back);
      _PelTokenizeArg arg = {reinterpret_cast<const unsigned char*>(text.data() + at),
                             static_cast<uint32_t>(len),
                             at + len < text.size() ? PEL_TOK_MORE_TEXT : 0u, 0, st};
      _PelTokenizeOut* out = nullptr;
      if (m.tokTokenize(loc.get(), &arg, &out) != 0 || out->bytes == 0) {
        state.SkipWithError("TokTokenize failed");
        break;
      }
      for (int i = 0; i < out->count; ++i) words += out->tokens[i].kind == PEL_TOK_WORD;
      at += out->bytes;
      m.tokTokenFree(loc.get(), st, nullptr, out);
      m.tokFree(loc.get(), st, nullptr);
    }
    benchmark::DoNotOptimize(words);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["words"] = static_cast<double>(words);
  m.localeDestroy(loc.get(), st);
}
BENCHMARK(BM_TokTokenize)->Unit(benchmark::kMillisecond);

void BM_IcuWordBreak(benchmark::State& state) {
  const std::string& text = bench_text();
  UErrorCode err = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> it(
      icu::BreakIterator::createWordInstance(icu::Locale::getEnglish(), err));
  if (U_FAILURE(err)) {
    state.SkipWithError("no ICU word break iterator");
    return;
  }
  size_t words = 0;
  for (auto _ : state) {
    UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &err);
    it->setText(ut, err);
    words = 0;
    for (int32_t b = it->next(); b != icu::BreakIterator::DONE; b = it->next())
      words += it->getRuleStatus() != UBRK_WORD_NONE;
    utext_close(ut);
    benchmark::DoNotOptimize(words);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["words"] = static_cast<double>(words);
}
BENCHMARK(BM_IcuWordBreak)->Unit(benchmark::kMillisecond);

// zoztok over eight copies of the text, on 1 or 8 threads.
void BM_ZoztokThreads(benchmark::State& state) {
  static ZozTempDir tmp;
  static std::string files = [] {
    std::string list;
    for (int i = 0; i < 8; ++i)
      list += " " + tmp.Write("copy" + std::to_string(i) + ".txt", bench_text());
    return list;
  }();
  std::string cmd = std::string(OSTRALE_BINARY_DIR) + "/zoztok --quiet --threads " +
                    std::to_string(state.range(0)) + files + " > /dev/null";
  for (auto _ : state) {
    int rc = system(cmd.c_str());
    if (!WIFEXITED(rc) || WEXITSTATUS(rc) != 0) {
      state.SkipWithError("zoztok failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 8 * bench_text().size()));
}
BENCHMARK(BM_ZoztokThreads)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
