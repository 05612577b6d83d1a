// The driver's UTF-8 decoder and case-insensitive comparison against ICU's
// U8_NEXT and u_strcasecmp: the decoder over the real texts of
// bench_texts.h (the King James Version and the multilingual text, whole)
// and over a generated mixed-script text, the comparison over generated
// word pairs. The fair comparison is the multilingual text, in the default
// build.
#include <benchmark/benchmark.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench_texts.h"
#include "zoz-text.h"

namespace {

// Small deterministic generator so every run sees the same text.
struct Lcg {
  uint32_t s = 12345;
  uint32_t next() { return s = s * 1103515245u + 12345u; }
  uint32_t below(uint32_t n) { return (next() >> 8) % n; }
};

void AppendCp(std::string& out, unsigned cp) {
  uchar b[5];
  UTF8_ToInternal(cp, b);
  out += reinterpret_cast<const char*>(b);
}

// One word of 2-9 characters in a script picked at random: Latin with
// accents, Cyrillic, CJK ideographs or emoji.
std::string Word(Lcg& r) {
  static const unsigned kLatin[] = {'a', 'e', 'i', 'o', 'u', 'n', 's', 't', 'r',
                                    'E', 'S', 0xE9, 0xE8, 0xE0, 0xFC, 0xF6, 0xDF, 0xC9};
  std::string w;
  const unsigned script = r.below(10);
  const unsigned len = 2 + r.below(8);
  for (unsigned k = 0; k < len; ++k) {
    if (script < 5) AppendCp(w, kLatin[r.below(sizeof kLatin / sizeof *kLatin)]);
    else if (script < 7) AppendCp(w, 0x410 + r.below(64));
    else if (script < 9) AppendCp(w, 0x4E00 + r.below(0x5000));
    else AppendCp(w, 0x1F600 + r.below(64));
  }
  return w;
}

const std::string& MixedText() {
  static const std::string text = [] {
    Lcg r;
    std::string t;
    while (t.size() < (4u << 20)) {
      t += Word(r);
      t += r.below(12) == 0 ? "\n" : " ";
    }
    return t;
  }();
  return text;
}

// The figures to quote are those of the default build, the one users get
// (RelWithDebInfo, as "cmake -S . -B build" configures it).
// Both decoding loops take a few instructions per character, so where a loop
// falls against the 64-byte instruction fetch lines can move its speed by up
// to 2x, ICU's as much as ours; a build with other loop alignment
// (-falign-loops=32, =64) only diagnoses such a move, its figures are not
// the comparison.
//
// Decodes the whole text; without Copy a null bytes buffer skips the copy of
// each character.  With Copy, each character's bytes are handed on as a
// caller would use them: otherwise the compiler drops the stores into the
// unread buffer and the copy is not measured at all.
template <bool Copy, const std::string& (*Text)()>
void BM_GetNextChar(benchmark::State& state) {
  const std::string& text = Text();
  if (text.empty()) {
    state.SkipWithError("text not available (see bench_texts.h)");
    return;
  }
  uchar buffer[5];
  uchar* const bytes = Copy ? buffer : nullptr;
  if (Copy) benchmark::DoNotOptimize(bytes);  // the buffer may be read later
  for (auto _ : state) {
    const uchar* p = reinterpret_cast<const uchar*>(text.c_str());
    unsigned sum = 0;
    for (;;) {
      unsigned cp = 0;
      const int n = UTF8_GetNextChar(p, bytes, cp);
      if (Copy) benchmark::ClobberMemory();
      if (n == 0) break;
      sum += cp;
      p += n > 0 ? n : 1;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size());
}
template <const std::string& (*Text)()>
void BM_IcuU8Next(benchmark::State& state) {
  const std::string& text = Text();
  if (text.empty()) {
    state.SkipWithError("text not available (see bench_texts.h)");
    return;
  }
  const uint8_t* s = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t len = static_cast<int32_t>(text.size());
  for (auto _ : state) {
    unsigned sum = 0;
    int32_t i = 0;
    while (i < len) {
      UChar32 c;
      U8_NEXT(s, i, len, c);
      sum += static_cast<unsigned>(c);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size());
}

const std::string& Bible() { return bench_texts::Bible(); }
const std::string& Multilingual() { return bench_texts::Multilingual(); }

BENCHMARK_TEMPLATE(BM_GetNextChar, true, Bible);
BENCHMARK_TEMPLATE(BM_GetNextChar, false, Bible);
BENCHMARK_TEMPLATE(BM_IcuU8Next, Bible);
BENCHMARK_TEMPLATE(BM_GetNextChar, true, Multilingual);
BENCHMARK_TEMPLATE(BM_GetNextChar, false, Multilingual);
BENCHMARK_TEMPLATE(BM_IcuU8Next, Multilingual);
BENCHMARK_TEMPLATE(BM_GetNextChar, true, MixedText);
BENCHMARK_TEMPLATE(BM_GetNextChar, false, MixedText);
BENCHMARK_TEMPLATE(BM_IcuU8Next, MixedText);

// Word pairs: a third equal up to case and accents of the Latin letters, a
// third differing late, a third unrelated.
struct Pairs {
  std::vector<std::string> a8, b8;
  std::vector<std::u16string> a16, b16;
};

std::u16string ToUtf16(const std::string& s) {
  std::u16string out(s.size() + 1, u'\0');
  int32_t n = 0;
  UErrorCode e = U_ZERO_ERROR;
  u_strFromUTF8(reinterpret_cast<UChar*>(&out[0]), static_cast<int32_t>(out.size()), &n,
                s.data(), static_cast<int32_t>(s.size()), &e);
  out.resize(U_SUCCESS(e) ? n : 0);
  return out;
}

const Pairs& WordPairs() {
  static const Pairs pairs = [] {
    Lcg r;
    Pairs p;
    for (int k = 0; k < 20000; ++k) {
      std::string a = Word(r) + Word(r);
      std::string b;
      switch (k % 3) {
        case 0: {  // the same text with its ASCII letters upper-cased
          b = a;
          for (char& c : b)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
          break;
        }
        case 1: b = a.substr(0, a.size() / 2) + Word(r); break;
        default: b = Word(r) + Word(r);
      }
      p.a8.push_back(a);
      p.b8.push_back(b);
      p.a16.push_back(ToUtf16(a));
      p.b16.push_back(ToUtf16(b));
    }
    return p;
  }();
  return pairs;
}

void BM_StrICmp(benchmark::State& state) {
  const Pairs& p = WordPairs();
  for (auto _ : state) {
    int sum = 0;
    for (size_t k = 0; k < p.a8.size(); ++k)
      sum += UTF8_StrICmp(nullptr, reinterpret_cast<const uchar*>(p.a8[k].c_str()),
                          reinterpret_cast<const uchar*>(p.b8[k].c_str()));
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * p.a8.size());
}
BENCHMARK(BM_StrICmp);

void BM_IcuStrCaseCmp(benchmark::State& state) {
  const Pairs& p = WordPairs();
  for (auto _ : state) {
    int sum = 0;
    for (size_t k = 0; k < p.a16.size(); ++k)
      sum += u_strcasecmp(reinterpret_cast<const UChar*>(p.a16[k].c_str()),
                          reinterpret_cast<const UChar*>(p.b16[k].c_str()),
                          U_FOLD_CASE_DEFAULT);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * p.a16.size());
}
BENCHMARK(BM_IcuStrCaseCmp);

}  // namespace

BENCHMARK_MAIN();
