// "Stemcpy" through the loaded module over the English word forms of
// WordNet (its lemmas and the inflected forms of its exception lists),
// with a stemming lexicon compiled from those same forms by the index
// writer, against Snowball's English stemmer on the same words. Every one
// of those lookups hits the lexicon; so both also stem running text, the
// words of the King James Version in reading order (bench_texts.h),
// lower-cased, many of them ("begat", "hath", names) words the lexicon
// lacks. The running text is the comparison to quote.
//
// Needs Debian's wordnet-base (/usr/share/wordnet, or $ZOZ_WORDNET_DIR);
// without it both benchmarks are skipped.
#include <benchmark/benchmark.h>
#include <libstemmer.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench_texts.h"
#include "fsm_writer.h"
#include "pel_locale.h"
#include "zoz_module.h"
#include "zoz_tempdir.h"

namespace {

std::string wordnet_dir() {
  const char* dir = getenv("ZOZ_WORDNET_DIR");
  return dir ? dir : "/usr/share/wordnet";
}

// Words the stemmer is asked about: lower-case letters, apostrophes and
// hyphens, 2 to 32 bytes, as "Stemcpy" stems them.
bool usable(const std::string& w) {
  if (w.size() < 2 || w.size() > 32) return false;
  for (char c : w)
    if (!((c >= 'a' && c <= 'z') || c == '\'' || c == '-')) return false;
  return true;
}

struct WordForms {
  std::vector<std::string> words;                          // in file order
  std::vector<std::pair<std::string, std::string>> pairs;  // form, base
};

const WordForms& word_forms() {
  static const WordForms forms = [] {
    WordForms f;
    std::set<std::string> seen;
    std::set<std::pair<std::string, std::string>> paired;
    auto add = [&](const std::string& form, const std::string& base) {
      if (!usable(form) || !usable(base)) return;
      if (seen.insert(form).second) f.words.push_back(form);
      if (paired.insert({form, base}).second) f.pairs.push_back({form, base});
    };
    for (const char* pos : {"noun", "verb", "adj", "adv"}) {
      std::ifstream index(wordnet_dir() + "/index." + pos);
      std::string line;
      while (std::getline(index, line)) {
        if (line.empty() || line[0] == ' ') continue;  // the licence
        std::string lemma = line.substr(0, line.find(' '));
        add(lemma, lemma);
      }
      std::ifstream exceptions(wordnet_dir() + "/" + pos + ".exc");
      while (std::getline(exceptions, line)) {
        std::istringstream fields(line);
        std::string form, base;
        fields >> form;
        while (fields >> base) add(form, base);
      }
    }
    return f;
  }();
  return forms;
}

// The book's words in reading order, lower-cased: runs of letters and
// apostrophes that "Stemcpy" would be asked about; the verse references
// ("Ge1:1") that start the lines of the "bible" command are left out.
const std::vector<std::string>& running_text() {
  static const std::vector<std::string> words = [] {
    std::vector<std::string> out;
    std::string w;
    const bool references = getenv("ZOZ_BENCH_BOOK") == nullptr;
    bool line_start = true;
    for (char c : bench_texts::Bible() + " ") {
      if (references && line_start) {
        line_start = c != ' ';
        continue;
      }
      if (c == '\n') line_start = true;
      if ((c >= 'a' && c <= 'z') || c == '\'') {
        w += c;
      } else if (c >= 'A' && c <= 'Z') {
        w += static_cast<char>(c - 'A' + 'a');
      } else {
        if (usable(w)) out.push_back(w);
        w.clear();
      }
    }
    return out;
  }();
  return words;
}

std::u32string wide(const std::string& s) { return std::u32string(s.begin(), s.end()); }

// A locale directory whose English stemming lexicon maps each form to its
// bases (a lemma to itself).
class StemmerLocale {
 public:
  explicit StemmerLocale(const WordForms& forms) {
    mkdir((tmp_.dir() + "zoz").c_str(), 0755);
    mkdir((tmp_.dir() + "ostdata").c_str(), 0755);
    ostrale_fsm::fsm_writer writer(ostrale_fsm::fsm_kind::transducer);
    unsigned analyzer = ostrale_fsm::start_code_of("analyzer");
    for (const auto& p : forms.pairs) writer.add_pair(analyzer, wide(p.first), wide(p.second));
    ostrale_fsm::fsm_build_info info;
    std::string index = writer.build(&info);
    lexicon_bytes_ = info.file_bytes;
    tmp_.Write("ostdata/english-deriv.stemmer", index);
    tmp_.Write("ostdata/english-std.frequency-file", "");
  }
  std::string dir() const { return tmp_.dir().substr(0, tmp_.dir().size() - 1); }
  size_t lexicon_bytes() const { return lexicon_bytes_; }

 private:
  ZozTempDir tmp_;
  size_t lexicon_bytes_ = 0;
};

ZozModule& module() {
  static ZozModule m;
  return m;
}

void StemCopy(benchmark::State& state, const std::vector<std::string>& asked) {
  const WordForms& forms = word_forms();
  ZozModule& m = module();
  if (forms.words.empty()) {
    state.SkipWithError("no WordNet word forms (install wordnet-base)");
    return;
  }
  if (!m.loaded()) {
    state.SkipWithError(m.error().c_str());
    return;
  }
  StemmerLocale data(forms);
  PelLocale loc(data.dir(), "en", "");
  void* st = nullptr;
  if (m.localeInit(loc.get(), &st) != 0) {
    state.SkipWithError("LocaleInit failed");
    m.localeDestroy(loc.get(), st);
    return;
  }
  if (asked.empty()) {
    state.SkipWithError("text not available (see bench_texts.h)");
    m.localeDestroy(loc.get(), st);
    return;
  }
  std::vector<std::string> words = asked;  // Stemcpy's source is not const
  unsigned char dst[256];
  size_t stemmed = 0;
  for (auto _ : state) {
    for (std::string& w : words) {
      short n = m.stemCopy(loc.get(), dst, reinterpret_cast<unsigned char*>(&w[0]), sizeof dst);
      stemmed += static_cast<size_t>(n);
    }
    benchmark::DoNotOptimize(stemmed);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * words.size()));
  state.counters["words"] = static_cast<double>(words.size());
  state.counters["lexicon_bytes"] = static_cast<double>(data.lexicon_bytes());
  m.localeDestroy(loc.get(), st);
}

void Snowball(benchmark::State& state, const std::vector<std::string>& words) {
  const WordForms& forms = word_forms();
  if (forms.words.empty()) {
    state.SkipWithError("no WordNet word forms (install wordnet-base)");
    return;
  }
  if (words.empty()) {
    state.SkipWithError("text not available (see bench_texts.h)");
    return;
  }
  sb_stemmer* stemmer = sb_stemmer_new("english", "UTF_8");
  if (!stemmer) {
    state.SkipWithError("no Snowball English stemmer");
    return;
  }
  size_t stemmed = 0;
  for (auto _ : state) {
    for (const std::string& w : words) {
      sb_stemmer_stem(stemmer, reinterpret_cast<const sb_symbol*>(w.data()),
                      static_cast<int>(w.size()));
      stemmed += static_cast<size_t>(sb_stemmer_length(stemmer));
    }
    benchmark::DoNotOptimize(stemmed);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * words.size()));
  state.counters["words"] = static_cast<double>(words.size());
  sb_stemmer_delete(stemmer);
}

void BM_StemCopy(benchmark::State& s) { StemCopy(s, word_forms().words); }
void BM_SnowballEnglish(benchmark::State& s) { Snowball(s, word_forms().words); }
void BM_RunningText_StemCopy(benchmark::State& s) { StemCopy(s, running_text()); }
void BM_RunningText_SnowballEnglish(benchmark::State& s) { Snowball(s, running_text()); }
BENCHMARK(BM_StemCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnowballEnglish)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunningText_StemCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunningText_SnowballEnglish)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
