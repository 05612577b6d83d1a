// The English stemmer built into build/locale (english-deriv.stemmer, from
// WordNet and the word lists) against Snowball's English stemmer, on the
// word types of the King James Version.
//
// Printed before the timings:
// - coverage: the share of the text's word tokens (and types) the lexicon
//   knows;
// - conflation precision, recall and F1 of "Stemcpy" and of Snowball,
//   counted over pairs of word types: a pair is conflated when both get
//   the same stem, and belongs together when the gold standard gives both
//   a common lemma. The gold standard is Apertium's English morphological
//   analyser (Debian apertium-eng-spa, GPL-2, run with lt-proc from
//   lttoolbox): hand-made paradigms independent of WordNet and of the SCOWL
//   word lists the stemmer is built from; it is never a source of the
//   stemmer. Only the types it knows are counted;
// - the time of opening a locale on the real data: LocaleInit and the
//   first buffer, cold in this process.
// Timed: "Stemcpy" and Snowball over the same word types, and one buffer
// through the module with the stemmer and without it (the difference is
// what the failed analysis and the fallback with stems cost).
//
// The locale directory is build/locale beside this binary, or
// $ZOZ_STEM_LOCALE; without its stemmer the benchmarks are skipped.
#include <benchmark/benchmark.h>
#include <libstemmer.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench_texts.h"
#include "fsm_written.h"
#include "pel_locale.h"
#include "zoz_module.h"
#include "zoz_tempdir.h"

namespace {

const size_t kBufferBytes = 16u << 10;  // as zoztok hands them over
const char kApertium[] = "/usr/share/apertium/apertium-eng-spa/eng-spa.automorf.bin";

std::string locale_dir() {
    if (const char* d = getenv("ZOZ_STEM_LOCALE")) return d;
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return "locale";
    std::string path(exe, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/')) + "/locale";
}

std::string stemmer_file() { return locale_dir() + "/ostdata/english-deriv.stemmer"; }

// The text's words: runs of ASCII letters, lower-cased (the verse
// references at the line starts left out).
struct Words {
    std::vector<std::string> tokens;
    std::map<std::string, size_t> types;  // type -> tokens
    std::vector<std::string> type_list;
};

const Words& kjv_words() {
    static const Words w = [] {
        Words out;
        const std::string& text = bench_texts::Bible();
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            size_t at = line.find(' ');
            if (at == std::string::npos) continue;
            std::string cur;
            for (size_t i = at; i <= line.size(); ++i) {
                char c = i < line.size() ? line[i] : ' ';
                if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
                    cur += static_cast<char>(c | 0x20);
                } else if (!cur.empty()) {
                    out.tokens.push_back(cur);
                    ++out.types[cur];
                    cur.clear();
                }
            }
        }
        for (const auto& t : out.types) out.type_list.push_back(t.first);
        return out;
    }();
    return w;
}

ZozModule& module() {
    static ZozModule m;
    return m;
}

struct OpenLocale {
    std::unique_ptr<PelLocale> locale;
    void* state = nullptr;
    bool ok = false;
    explicit OpenLocale(const std::string& dir, const std::string& options = "")
        : locale(new PelLocale(dir, "en", options)) {
        ok = module().loaded() && module().localeInit(locale->get(), &state) == 0;
    }
    ~OpenLocale() {
        if (module().loaded()) module().localeDestroy(locale->get(), state);
    }
};

std::string stem_copy(OpenLocale& l, const std::string& w) {
    std::string src = w;
    unsigned char dst[256];
    short n = module().stemCopy(l.locale->get(), dst, reinterpret_cast<unsigned char*>(&src[0]), sizeof dst);
    return std::string(reinterpret_cast<char*>(dst), n > 0 ? static_cast<size_t>(n) : 0);
}

std::string snowball(sb_stemmer* s, const std::string& w) {
    const sb_symbol* r = sb_stemmer_stem(s, reinterpret_cast<const sb_symbol*>(w.data()), static_cast<int>(w.size()));
    return std::string(reinterpret_cast<const char*>(r), static_cast<size_t>(sb_stemmer_length(s)));
}

// The gold lemmas of each type Apertium knows.
std::map<std::string, std::set<std::string>> gold_lemmas(const std::vector<std::string>& types) {
    std::map<std::string, std::set<std::string>> gold;
    ZozTempDir tmp;
    std::string in;
    for (const std::string& t : types) in += t + "\n";
    std::string path = tmp.Write("types", in);
    std::string out =
        bench_texts::ReadCommand(("lt-proc " + std::string(kApertium) + " < " + path + " 2>/dev/null").c_str());
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        // ^surface/lemma<tags>/lemma<tags>$ ; unknown: ^surface/*surface$
        if (line.size() < 3 || line[0] != '^' || line.back() != '$') continue;
        std::vector<std::string> parts;
        size_t at = 1;
        for (;;) {
            size_t slash = line.find('/', at);
            parts.push_back(line.substr(at, (slash == std::string::npos ? line.size() - 1 : slash) - at));
            if (slash == std::string::npos) break;
            at = slash + 1;
        }
        if (parts.size() < 2 || parts[1].empty() || parts[1][0] == '*') continue;
        std::set<std::string>& lemmas = gold[parts[0]];
        for (size_t i = 1; i < parts.size(); ++i) {
            std::string lemma = parts[i].substr(0, parts[i].find('<'));
            for (char& c : lemma) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
            lemmas.insert(lemma);
        }
    }
    return gold;
}

struct Prf {
    double p = 0, r = 0, f = 0;
    size_t conflated = 0, together = 0, both = 0;
};

// Pair counting over the types the gold knows.
Prf conflation(const std::map<std::string, std::set<std::string>>& gold,
               const std::map<std::string, std::string>& stem) {
    std::map<std::string, size_t> id;
    for (const auto& g : gold) id.emplace(g.first, id.size());
    std::set<std::pair<size_t, size_t>> together, conflated;
    auto pairs_of = [&](const std::map<std::string, std::vector<size_t>>& classes,
                        std::set<std::pair<size_t, size_t>>& out) {
        for (const auto& c : classes)
            for (size_t i = 0; i < c.second.size(); ++i)
                for (size_t j = i + 1; j < c.second.size(); ++j)
                    out.insert({std::min(c.second[i], c.second[j]), std::max(c.second[i], c.second[j])});
    };
    std::map<std::string, std::vector<size_t>> by_lemma, by_stem;
    for (const auto& g : gold) {
        for (const std::string& l : g.second) by_lemma[l].push_back(id[g.first]);
        by_stem[stem.at(g.first)].push_back(id[g.first]);
    }
    pairs_of(by_lemma, together);
    pairs_of(by_stem, conflated);
    if (const char* dump = getenv("ZOZ_STEM_ERRORS")) {
        // The pairs conflated that do not belong together, and those missed.
        std::vector<std::string> name(id.size());
        for (const auto& i : id) name[i.second] = i.first;
        std::ofstream out(dump, std::ios::app);
        for (const auto& p : conflated)
            if (!together.count(p))
                out << "wrong\t" << name[p.first] << "\t" << name[p.second] << "\t" << stem.at(name[p.first]) << "\n";
        for (const auto& p : together)
            if (!conflated.count(p))
                out << "missed\t" << name[p.first] << "\t" << name[p.second] << "\t" << stem.at(name[p.first]) << "\t"
                    << stem.at(name[p.second]) << "\n";
    }
    Prf r;
    r.conflated = conflated.size();
    r.together = together.size();
    for (const auto& p : conflated) r.both += together.count(p);
    r.p = r.conflated ? double(r.both) / double(r.conflated) : 0;
    r.r = r.together ? double(r.both) / double(r.together) : 0;
    r.f = r.p + r.r > 0 ? 2 * r.p * r.r / (r.p + r.r) : 0;
    return r;
}

// One buffer through the module: the number of records, -1 on failure.
long tokenize_buffer(OpenLocale& l, const std::string& text) {
    const ZozModule& m = module();
    size_t len = std::min(kBufferBytes, text.size());
    _PelTokInitArg init = {0, 0, 0, l.state};
    void* back = nullptr;
    m.tokInit(l.locale->get(), &init, &back);
    _PelTokenizeArg arg = {reinterpret_cast<const unsigned char*>(text.data()), static_cast<uint32_t>(len), 0u, 0,
                           l.state};
    _PelTokenizeOut* out = nullptr;
    long records = -1;
    if (m.tokTokenize(l.locale->get(), &arg, &out) == 0 && out) {
        records = out->count;
        m.tokTokenFree(l.locale->get(), l.state, nullptr, out);
    }
    m.tokFree(l.locale->get(), l.state, nullptr);
    return records;
}

bool have_stemmer() {
    std::ifstream f(stemmer_file());
    return bool(f) && module().loaded() && !kjv_words().tokens.empty();
}

void report() {
    const Words& w = kjv_words();
    if (!have_stemmer()) {
        std::printf("stem quality: no stemmer at %s, no module or no King James Version: nothing measured\n",
                    stemmer_file().c_str());
        return;
    }
    // Opening, cold in this process: LocaleInit and the first buffer.
    std::string first = bench_texts::Bible().substr(0, kBufferBytes);
    auto t0 = std::chrono::steady_clock::now();
    double open_ms;
    {
        OpenLocale l(locale_dir());
        long records = tokenize_buffer(l, first);
        open_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (!l.ok || records < 0) std::printf("stem quality: LocaleInit or the first buffer failed\n");
    }

    std::string bytes = bench_texts::ReadFile(stemmer_file());
    ostrale_test::written_fsm lexicon(bytes, "mem/english-deriv.stemmer");
    size_t known_tokens = 0, known_types = 0;
    for (const auto& t : w.types)
        if (!lexicon.lookup(std::u32string(t.first.begin(), t.first.end()), 12, false, true).empty())
            ++known_types, known_tokens += t.second;

    OpenLocale l(locale_dir());
    sb_stemmer* sb = sb_stemmer_new("english", "UTF_8");
    std::map<std::string, std::string> ours, theirs;
    for (const std::string& t : w.type_list) {
        ours[t] = stem_copy(l, t);
        if (sb) theirs[t] = snowball(sb, t);
    }
    if (sb) sb_stemmer_delete(sb);
    std::map<std::string, std::set<std::string>> gold = gold_lemmas(w.type_list);

    std::printf("King James Version: %zu word tokens, %zu types\n", w.tokens.size(), w.types.size());
    std::printf("coverage: %.2f%% of the tokens, %.2f%% of the types are in the lexicon (%zu bytes)\n",
                100.0 * double(known_tokens) / double(w.tokens.size()),
                100.0 * double(known_types) / double(w.types.size()), bytes.size());
    std::printf("LocaleInit + first buffer (%zu bytes), cold: %.1f ms\n", first.size(), open_ms);
    if (gold.empty()) {
        std::printf("conflation: no gold standard (install apertium-eng-spa and lttoolbox)\n");
        return;
    }
    std::printf("conflation against Apertium's English analyser (%zu types it knows):\n", gold.size());
    Prf a = conflation(gold, ours);
    std::printf("  Stemcpy   P %.4f  R %.4f  F1 %.4f  (%zu pairs conflated, %zu belong together, %zu both)\n", a.p, a.r,
                a.f, a.conflated, a.together, a.both);
    if (!theirs.empty()) {
        Prf b = conflation(gold, theirs);
        std::printf("  Snowball  P %.4f  R %.4f  F1 %.4f  (%zu pairs conflated, %zu belong together, %zu both)\n", b.p,
                    b.r, b.f, b.conflated, b.together, b.both);
    }
    std::fflush(stdout);
}

void BM_StemcpyKjvTypes(benchmark::State& state) {
    if (!have_stemmer()) {
        state.SkipWithError("no stemmer, module or text");
        return;
    }
    OpenLocale l(locale_dir());
    std::vector<std::string> words = kjv_words().type_list;  // Stemcpy's source is not const
    unsigned char dst[256];
    size_t stemmed = 0;
    for (auto _ : state) {
        for (std::string& w : words)
            stemmed += static_cast<size_t>(
                module().stemCopy(l.locale->get(), dst, reinterpret_cast<unsigned char*>(&w[0]), sizeof dst));
        benchmark::DoNotOptimize(stemmed);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * words.size()));
}
BENCHMARK(BM_StemcpyKjvTypes)->Unit(benchmark::kMillisecond);

void BM_SnowballKjvTypes(benchmark::State& state) {
    const std::vector<std::string>& words = kjv_words().type_list;
    sb_stemmer* sb = sb_stemmer_new("english", "UTF_8");
    if (words.empty() || !sb) {
        state.SkipWithError("no text or no Snowball");
        if (sb) sb_stemmer_delete(sb);
        return;
    }
    size_t stemmed = 0;
    for (auto _ : state) {
        for (const std::string& w : words) {
            sb_stemmer_stem(sb, reinterpret_cast<const sb_symbol*>(w.data()), static_cast<int>(w.size()));
            stemmed += static_cast<size_t>(sb_stemmer_length(sb));
        }
        benchmark::DoNotOptimize(stemmed);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * words.size()));
    sb_stemmer_delete(sb);
}
BENCHMARK(BM_SnowballKjvTypes)->Unit(benchmark::kMillisecond);

// LocaleInit, the first buffer and LocaleDestroy.
void BM_OpenAndFirstBuffer(benchmark::State& state) {
    if (!have_stemmer()) {
        state.SkipWithError("no stemmer, module or text");
        return;
    }
    std::string first = bench_texts::Bible().substr(0, kBufferBytes);
    for (auto _ : state) {
        OpenLocale l(locale_dir());
        benchmark::DoNotOptimize(tokenize_buffer(l, first));
    }
}
BENCHMARK(BM_OpenAndFirstBuffer)->Unit(benchmark::kMillisecond);

// One 16 KB buffer: arg 1 with the stemmer (the analysis fails for want of
// a tagger lexicon and the character tokenizer gives words and stems);
// arg 2 the same with "-no_pos" (no analysis: the character tokenizer with
// stems at once); arg 0 the directory without the frequency file (no
// stemmer, the character tokenizer alone).
void BM_BufferWithAndWithoutStems(benchmark::State& state) {
    if (!have_stemmer()) {
        state.SkipWithError("no stemmer, module or text");
        return;
    }
    ZozTempDir copy;
    std::string dir = locale_dir();
    if (state.range(0) == 0) {
        std::string cmd = "cp -r '" + dir + "/.' '" + copy.dir() + "' && rm -f '" + copy.dir() +
                          "ostdata/english-std.frequency-file'";
        if (system(cmd.c_str()) != 0) {
            state.SkipWithError("cannot copy the locale directory");
            return;
        }
        dir = copy.dir();
    }
    OpenLocale l(dir, state.range(0) == 2 ? "-no_pos" : "");
    std::string first = bench_texts::Bible().substr(0, kBufferBytes);
    long records = 0;
    for (auto _ : state) records = tokenize_buffer(l, first);
    state.counters["records"] = static_cast<double>(records);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * first.size()));
}
BENCHMARK(BM_BufferWithAndWithoutStems)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    report();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
