// PAT-tree prefix search at every byte position of Japanese text, against a
// std::map prefix walk and a binary search over a sorted array of the same
// keys, each reporting every dictionary entry whose key is a prefix.
//
// Dictionary: the surfaces of Debian's mecab-ipadic (the EUC-JP sources that
// mecab-ipadic-utf8 is built from), written as PAT-tree files with the
// tests' writer. Text: the Japanese lines of Debian's manpages-ja, about
// 3 MB. Without either package the benchmarks are skipped.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench_ipadic.h"
#include "bench_texts.h"
#include "cjk_fixture.h"
#include "pat-tree.h"
#include "platform_data_dir.h"

namespace {

const char* const kManDir = "/usr/share/man/ja";
const size_t kTextBytes = 3u << 20;

// Takes the surface, the text before the first comma, of each dictionary line. Lines with no
// comma, an empty surface or one over 4000 bytes are passed over. An empty result is how Setup
// learns that the dictionary is absent.
std::vector<ostrale_test::pat_entry> read_surfaces() {
  std::vector<ostrale_test::pat_entry> entries;
  bench_ipadic::ForEachLine([&entries](const std::string&, const std::string& utf8) {
    size_t comma = utf8.find(',');
    if (comma == 0 || comma == std::string::npos || comma > 4000) return;
    // Key and surface are the same string. The last number starts again from 0 after 60000
    // entries, so it does not identify an entry.
    entries.push_back({utf8.substr(0, comma), utf8.substr(0, comma), 1, 0, 0, 100,
                       static_cast<unsigned>(entries.size() % 60000)});
  });
  return entries;
}

// The three searches share this one dictionary and text. ready becomes true only at the end of the
// constructor; before that index and forms may be null and why tells the reason.
struct Setup {
  bool ready = false;
  std::string why;
  std::vector<ostrale_test::pat_entry> entries;
  std::string text;
  // Declared before forms and index, so the directory outlives the objects loaded from its files.
  ostrale_test::platform_data_dir dir;
  std::unique_ptr<ostrale::conjugation_table> forms;
  std::unique_ptr<ostrale::pat_index> index;
  double load_seconds = 0;
  // Key to number of entries with that key. std::less<> lets lower_bound take a string_view, so
  // the walk builds no string for each prefix.
  std::map<std::string, unsigned, std::less<>> by_key;
  std::vector<std::pair<std::string, unsigned>> sorted;
  // Length in bytes of the longest key; no longer prefix need be tried.
  size_t longest = 0;

  Setup() {
    entries = read_surfaces();
    if (entries.empty()) {
      why = "mecab-ipadic-utf8 is not installed";
      return;
    }
    text = bench_texts::JapaneseManualPages(kTextBytes);
    if (text.size() < (1u << 20)) {
      why = "manpages-ja is not installed";
      return;
    }
    ostrale_test::pat_files files = ostrale_test::pat_tree_files(entries);
    std::string key_path = dir.write("japanese-std.index", files.key_text);
    std::string tree_path = dir.write("japanese-std.pat", files.tree);
    // An empty file is enough for the conjugation table, as the entries here are plain surfaces.
    std::string forms_path = dir.write("japanese-std.cforms", "");
    forms.reset(new ostrale::conjugation_table(forms_path.c_str(), "japanese"));
    // Times the loading of the index alone, not the writing of its files or the forms table.
    auto start = std::chrono::steady_clock::now();
    index.reset(new ostrale::pat_index(key_path.c_str(), tree_path.c_str()));
    load_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const auto& e : entries) {
      // Equal surfaces are counted, not lost: three entries with one key add 3 to found at each
      // hit, so the totals count entries and not distinct keys.
      ++by_key[e.key];
      longest = std::max(longest, e.key.size());
    }
    // The map is already in key order, which the binary search needs, so no sort follows.
    sorted.assign(by_key.begin(), by_key.end());
    ready = true;
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

bool starts_with(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// found comes from a single pass, since each benchmark resets it per iteration; the bytes are
// summed over all iterations. Equal found values show that the searches did the same work.
void report(benchmark::State& state, size_t found) {
  const Setup& s = setup();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.text.size()));
  state.counters["found"] = static_cast<double>(found);
  state.counters["keys"] = static_cast<double>(s.by_key.size());
  state.counters["entries"] = static_cast<double>(s.entries.size());
}

void BM_PatTreePrefixSearch(benchmark::State& state) {
  Setup& s = setup();
  if (!s.ready) {
    state.SkipWithError(s.why.c_str());
    return;
  }
  ostrale::pat_lexicon lexicon(*s.index, *s.forms);
  const ostrale::uchar* text = reinterpret_cast<const ostrale::uchar*>(s.text.data());
  const size_t n = s.text.size();
  // One result array from the lexicon, passed to every search and overwritten by it, so the hits
  // must be counted before the next call. A null pointer ends the list.
  const ostrale::uchar** results = lexicon.results();
  size_t found = 0;
  for (auto _ : state) {
    found = 0;
    // Starts at every byte, also inside a multi-byte character, as the two other searches do.
    for (size_t i = 0; i < n; ++i) {
      // The remaining length goes along so that the search knows where the text ends.
      lexicon.pat_search(text + i, static_cast<ostrale::uint>(n - i), results);
      for (const ostrale::uchar** r = results; *r; ++r) ++found;
    }
    benchmark::DoNotOptimize(found);
  }
  report(state, found);
  state.counters["load_ms"] = s.load_seconds * 1000;
  state.counters["key_text_MB"] = static_cast<double>(s.index->handle()->key_text_length) / (1 << 20);
  state.counters["heap_MB"] = static_cast<double>(s.index->bytes_allocated()) / (1 << 20);
}

void BM_MapPrefixWalk(benchmark::State& state) {
  Setup& s = setup();
  if (!s.ready) {
    state.SkipWithError(s.why.c_str());
    return;
  }
  const std::string_view text(s.text);
  size_t found = 0;
  for (auto _ : state) {
    found = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      const size_t most = std::min(s.longest, text.size() - i);
      for (size_t l = 1; l <= most; ++l) {
        std::string_view prefix = text.substr(i, l);
        // The first key not less than the prefix. If any key begins with the prefix, this one
        // does, so a single look decides whether to go on.
        auto it = s.by_key.lower_bound(prefix);
        // With no key beginning with this prefix, no longer one can match either. For keys ab and
        // abcd and the text abce, length 2 is a hit, 3 goes on because of abcd, and 4 stops.
        if (it == s.by_key.end() || !starts_with(it->first, prefix)) break;
        if (it->first.size() == l) found += it->second;
      }
    }
    benchmark::DoNotOptimize(found);
  }
  report(state, found);
}

void BM_SortedArrayBinarySearch(benchmark::State& state) {
  Setup& s = setup();
  if (!s.ready) {
    state.SkipWithError(s.why.c_str());
    return;
  }
  const std::string_view text(s.text);
  // Compares a stored pair with a bare prefix, so std::lower_bound needs no pair built for it.
  const auto less = [](const std::pair<std::string, unsigned>& a, std::string_view b) {
    return std::string_view(a.first) < b;
  };
  size_t found = 0;
  for (auto _ : state) {
    found = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      const size_t most = std::min(s.longest, text.size() - i);
      // Starts from the front again at each text position, then only moves forward as the prefix
      // grows, narrowing the range left to search.
      auto lo = s.sorted.begin();
      for (size_t l = 1; l <= most; ++l) {
        std::string_view prefix = text.substr(i, l);
        // Keys with a longer prefix stand at or after those with a shorter one.
        lo = std::lower_bound(lo, s.sorted.end(), prefix, less);
        if (lo == s.sorted.end() || !starts_with(lo->first, prefix)) break;
        // A key longer than the prefix only shows that the walk may go on; equal length means the
        // key itself is a prefix of the text.
        if (lo->first.size() == l) found += lo->second;
      }
    }
    benchmark::DoNotOptimize(found);
  }
  report(state, found);
}

BENCHMARK(BM_PatTreePrefixSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapPrefixWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortedArrayBinarySearch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
