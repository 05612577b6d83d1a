// The stemmers compiled from the hunspell dictionaries against Snowball's
// stemmer of the same language, on the word types of real text: the
// fortunes texts for German, Spanish and Italian, the installed message
// catalogues (/usr/share/locale/LANG/LC_MESSAGES/*.mo, their translations)
// for the others.
//
// - StemCopy/LANG, Snowball/LANG: "Stemcpy" through the loaded module on
//   the built locale directory (build/locale) against sb_stemmer_stem, on
//   the same lower-case word types; counters: words, and coverage (the
//   share of the text's word tokens the lexicon knows).
// - Open/LANG: LocaleInit plus the first 16 KiB buffer of the text.
// - HeldOut/LANG: conflation precision, recall and F1 on the forms of one
//   dictionary entry in ten, left out of a stemmer built from the other
//   nine: two forms are conflated when their stems agree, and belong
//   together when they come from one entry. Ours and Snowball's side by
//   side (p_ours, r_ours, f1_ours, p_snowball, ...).
//
// Needs the built locale data and the hunspell-* packages; a language
// without them is skipped.
#include <benchmark/benchmark.h>
#include <libstemmer.h>
#include <sys/stat.h>
#include <unicode/unistr.h>

#include <dirent.h>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "fsm_written.h"
#include "hunspell.h"
#include "pel_locale.h"
#include "zoz_module.h"

namespace {

// One row of the table below. The name forms both the benchmark names and the file name of the
// built stemmer; the code is the key of the text cache and goes to PelLocale.
struct Language {
    const char* code;
    const char* name;
    // Algorithm name for sb_stemmer_new; bokmal and nynorsk share the norwegian one.
    const char* snowball;
    // Base name of the .aff and .dic files under /usr/share/hunspell.
    const char* dictionary;
    // Copied into the hunspell options of the held-out run; StemCopy and Open don't look at it.
    bool bare_elision;
    // When this is set, the fortunes are the only text used and catalogues is ignored.
    const char* fortunes;    // directory under /usr/share/games/fortunes, or null
    const char* catalogues;  // directory name under /usr/share/locale
};

const Language kLanguages[] = {
    {"nb", "bokmal", "norwegian", "nb_NO", false, nullptr, "nb"},
    {"da", "danish", "danish", "da_DK", false, nullptr, "da"},
    {"nl", "dutch", "dutch", "nl", false, nullptr, "nl"},
    {"fr", "french", "french", "fr_FR", false, nullptr, "fr"},
    {"de", "german", "german", "de_DE", false, "de", "de"},
    {"it", "italian", "italian", "it_IT", true, "it", "it"},
    {"nn", "nynorsk", "norwegian", "nn_NO", false, nullptr, "nn"},
    {"pt", "portuguese", "portuguese", "pt_PT", false, nullptr, "pt"},
    {"es", "spanish", "spanish", "es_ES", false, "es", "es"},
    {"sv", "swedish", "swedish", "sv_SE", false, nullptr, "sv"},
};

// An unreadable file gives an empty string, so callers see absent data as no text.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// A directory that can't be opened gives an empty list. Only names longer than the suffix match,
// so a file called just ".mo" is left out.
std::vector<std::string> files_in(const std::string& dir, const std::string& suffix) {
    std::vector<std::string> out;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n.size() > suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
                out.push_back(dir + "/" + n);
        }
        closedir(d);
    }
    // readdir promises no order. Sorting keeps the joined text the same from run to run, and with
    // it the order of the word types and the first 16 KiB that Open reads.
    std::sort(out.begin(), out.end());
    return out;
}

// Reading past the end gives 0 instead of failing, so a file too short for its magic number is
// rejected by catalogue_text, and a cut-off header gives a count of 0 and no entries.
uint32_t le32(const std::string& s, size_t at) {
    if (at + 4 > s.size()) return 0;
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
           uint32_t(uint8_t(s[at + 3])) << 24;
}

// The translations of a GNU message catalogue (little-endian ones).
std::string catalogue_text(const std::string& mo) {
    if (le32(mo, 0) != 0x950412de) return "";
    // The header holds the number of strings at byte 8 and the offset of the translation table at
    // byte 16. Each table entry takes 8 bytes, length then offset, so entry 3 has its length at
    // table + 24 and its offset at table + 28.
    uint32_t n = le32(mo, 8), table = le32(mo, 16);
    std::string out;
    for (uint32_t i = 1; i < n; ++i) {  // entry 0 is the header
        uint32_t len = le32(mo, table + 8 * i), at = le32(mo, table + 8 * i + 4);
        // The sum is made in size_t so that two large 32-bit values don't wrap on a 64-bit
        // platform. An entry that runs past the end stops the loop, but the translations gathered
        // so far are kept.
        if (size_t(at) + len > mo.size()) break;
        std::string s = mo.substr(at, len);
        // Plural forms sit in one entry, separated by NUL bytes; as newlines they end a word like
        // other white space.
        std::replace(s.begin(), s.end(), '\0', '\n');
        out += s + "\n";
    }
    return out;
}

struct Text {
    std::string raw;                  // the prose
    std::vector<std::string> tokens;  // lower-case word tokens
    std::vector<std::string> types;   // each once, in first-seen order
};

std::string lower(const std::string& w) {
    std::string out;
    icu::UnicodeString::fromUTF8(w).toLower().toUTF8String(out);
    return out;
}

// Builds the text of a language on first use and keeps it for the benchmarks that follow.
// References into a std::map stay valid when other languages are inserted, so callers may hold the
// result. An empty text is cached as well and not looked for again.
const Text& text_of(const Language& l) {
    static std::map<std::string, Text> texts;
    auto found = texts.find(l.code);
    if (found != texts.end()) return found->second;
    Text& t = texts[l.code];
    if (l.fortunes) {
        for (const std::string& f : files_in(std::string("/usr/share/games/fortunes/") + l.fortunes, ".u8"))
            t.raw += read_file(f);
    } else {
        for (const std::string& f : files_in(std::string("/usr/share/locale/") + l.catalogues + "/LC_MESSAGES", ".mo"))
            t.raw += catalogue_text(read_file(f));
    }
    // Words: runs of letters (non-ASCII bytes count as letters), with
    // apostrophes and hyphens inside.
    std::set<std::string> seen;
    std::string w;
    auto flush = [&] {
        while (!w.empty() && (w.back() == '\'' || w.back() == '-')) w.pop_back();
        // The limits are in bytes of UTF-8, not letters, and apply after trailing apostrophes and
        // hyphens are gone: "a-" shrinks to one byte and is dropped, while a lone "é" has two
        // bytes and stays.
        if (w.size() >= 2 && w.size() <= 48) {
            std::string lw = lower(w);
            t.tokens.push_back(lw);
            if (seen.insert(lw).second) t.types.push_back(lw);
        }
        w.clear();
    };
    for (size_t i = 0; i < t.raw.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(t.raw[i]);
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
        // The index skips the rest of the character, since its continuation bytes are >= 0x80 and
        // would otherwise count as letters. A typographic apostrophe (E2 80 99) therefore ends a
        // word, unlike the ASCII one.
        if (c == 0xE2 && i + 2 < t.raw.size()) letter = false, i += 2;  // punctuation U+2000..U+2FFF
        if (c == 0xC2 && i + 1 < t.raw.size()) letter = false, ++i;     // U+0080..U+00BF
        // An apostrophe or hyphen is taken only after a letter has begun the word, so "--all"
        // gives "all" and "l'uomo" stays in one piece.
        if (letter || ((c == '\'' || c == '-') && !w.empty()))
            w += static_cast<char>(c);
        else
            flush();
    }
    // Text that ends in a letter still has its last word pending here.
    flush();
    return t;
}

bool has_dictionary(const Language& l) {
    struct stat st;
    return stat((std::string("/usr/share/hunspell/") + l.dictionary + ".aff").c_str(), &st) == 0;
}

std::string built_dir() { return std::string(OSTRALE_BINARY_DIR) + "/locale"; }

bool built(const Language& l) {
    struct stat st;
    return stat((built_dir() + "/ostdata/" + l.name + "-expanded.stemmer").c_str(), &st) == 0;
}

// The stems the stemmer's lookup gives a word (lower-case, capitalised and
// capitals, decomposed), in text order; the word itself when none.
std::vector<std::string> our_stems(ostrale_test::written_fsm& fsm, const std::string& word, bool* found = nullptr) {
    // After decomposition an accented letter starts with its plain base letter, so the ASCII-only
    // case changes below also capitalise "é", as E plus the combining accent.
    std::string d = ostrale_data::kit_decomposed(word);
    std::u32string w;
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(d);
    for (int32_t i = 0; i < u.length();) {
        UChar32 c = u.char32At(i);
        w += static_cast<char32_t>(c);
        i += U16_LENGTH(c);
    }
    // A set, because the variants can coincide: for a one-letter word the capitalised and
    // all-capitals forms are equal, and one that doesn't start with a to z has no separate
    // capitalised form. Each distinct variant is looked up once.
    std::set<std::u32string> variants{w};
    std::u32string init = w, upper = w;
    if (!init.empty() && init[0] >= 'a' && init[0] <= 'z') init[0] -= 32;
    for (char32_t& c : upper)
        if (c >= 'a' && c <= 'z') c -= 32;
    variants.insert(init);
    variants.insert(upper);
    std::vector<std::u32string> stems;
    for (const std::u32string& v : variants)
        for (const std::u32string& s : fsm.lookup(v)) stems.push_back(s);
    // Shortest stem first, ties by code point. The held-out run takes element 0 as the word's
    // stem, so this order decides which of several stems counts.
    std::sort(stems.begin(), stems.end(), [](const std::u32string& a, const std::u32string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    std::vector<std::string> out;
    for (const std::u32string& s : stems) out.push_back(ostrale_test::readable(s));
    // Must come before the fallback, which makes the list non-empty even for an unknown word.
    // Because of that fallback, callers can take element 0 without a check.
    if (found) *found = !out.empty();
    if (out.empty()) out.push_back(word);
    return out;
}

// Loaded on first use and shared by StemCopy and Open, so the loading isn't repeated for each
// language.
ZozModule& module() {
    static ZozModule m;
    return m;
}

// Coverage is worked out first, outside the timing, by looking up each word type once and then
// weighting by tokens. Only the stemCopy calls and the running sum are timed.
void BM_StemCopy(benchmark::State& state, const Language* l) {
    ZozModule& m = module();
    if (!built(*l) || !m.loaded()) {
        state.SkipWithError("no built stemmer for the language, or no module");
        return;
    }
    const Text& t = text_of(*l);
    if (t.types.empty()) {
        state.SkipWithError("no text");
        return;
    }
    // Coverage, through the kit's reader of the built file.
    ostrale_test::written_fsm fsm(read_file(built_dir() + "/ostdata/" + l->name + "-expanded.stemmer"),
                                  "mem/german-expanded.stemmer");
    std::unordered_map<std::string, bool> known;
    for (const std::string& w : t.types) {
        bool found = false;
        our_stems(fsm, w, &found);
        known[w] = found;
    }
    size_t covered = 0;
    for (const std::string& w : t.tokens) {
        // Tokens repeat while types don't: if "the" is known and occurs 50 times, it adds 50 to
        // covered. With 900 of 1000 tokens known, coverage is 0.9.
        auto k = known.find(w);
        if (k != known.end() && k->second) ++covered;
    }
    PelLocale loc(built_dir(), l->code, "");
    void* st = nullptr;
    if (m.localeInit(loc.get(), &st) != 0) {
        state.SkipWithError("LocaleInit failed");
        m.localeDestroy(loc.get(), st);
        return;
    }
    // A private copy, since stemCopy takes a non-const pointer and the cached types are shared
    // with the Snowball run.
    std::vector<std::string> words = t.types;
    unsigned char dst[256];
    size_t stemmed = 0;
    for (auto _ : state) {
        for (std::string& w : words) {
            // The source length isn't passed, only the size of dst; the string's terminating NUL
            // marks the end of the word.
            short n = m.stemCopy(loc.get(), dst, reinterpret_cast<unsigned char*>(&w[0]), sizeof dst);
            stemmed += static_cast<size_t>(n);
        }
        benchmark::DoNotOptimize(stemmed);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * words.size()));
    state.counters["words"] = static_cast<double>(words.size());
    state.counters["tokens"] = static_cast<double>(t.tokens.size());
    state.counters["coverage"] = t.tokens.empty() ? 0 : static_cast<double>(covered) / t.tokens.size();
    m.localeDestroy(loc.get(), st);
}

// Needs neither the built locale data nor the module, so it can report a result where StemCopy is
// skipped. The stemmer is created once, outside the timing.
void BM_Snowball(benchmark::State& state, const Language* l) {
    const Text& t = text_of(*l);
    sb_stemmer* stemmer = sb_stemmer_new(l->snowball, "UTF_8");
    if (!stemmer || t.types.empty()) {
        state.SkipWithError("no Snowball stemmer or no text");
        if (stemmer) sb_stemmer_delete(stemmer);
        return;
    }
    size_t stemmed = 0;
    for (auto _ : state) {
        for (const std::string& w : t.types) {
            sb_stemmer_stem(stemmer, reinterpret_cast<const sb_symbol*>(w.data()), static_cast<int>(w.size()));
            // The length belongs to the latest sb_stemmer_stem call on this stemmer, so it has to
            // be read before the next word.
            stemmed += static_cast<size_t>(sb_stemmer_length(stemmer));
        }
        benchmark::DoNotOptimize(stemmed);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * t.types.size()));
    state.counters["words"] = static_cast<double>(t.types.size());
    sb_stemmer_delete(stemmer);
}

// Locale object, LocaleInit, tokenising and LocaleDestroy all lie inside the loop, so each
// iteration pays for a complete open and close.
void BM_Open(benchmark::State& state, const Language* l) {
    ZozModule& m = module();
    if (!built(*l) || !m.loaded()) {
        state.SkipWithError("no built stemmer for the language, or no module");
        return;
    }
    // The cut at 16384 bytes may fall inside a UTF-8 character. Continuation bytes are removed
    // first, then the lead byte they followed, so the text ends on a character boundary. A
    // complete multi-byte character at the end goes too: "a" C3 A9 becomes "a".
    std::string first = text_of(*l).raw.substr(0, 16384);
    while (!first.empty() && (static_cast<unsigned char>(first.back()) & 0xC0) == 0x80) first.pop_back();
    if (!first.empty() && static_cast<unsigned char>(first.back()) >= 0xC0) first.pop_back();
    for (auto _ : state) {
        PelLocale loc(built_dir(), l->code, "");
        void* st = nullptr;
        if (m.localeInit(loc.get(), &st) != 0) {
            state.SkipWithError("LocaleInit failed");
            m.localeDestroy(loc.get(), st);
            return;
        }
        std::vector<std::string> records = ModuleTokens(m, loc.get(), st, first);
        benchmark::DoNotOptimize(records.size());
        m.localeDestroy(loc.get(), st);
    }
}

// Pairs of forms that agree, from cluster sizes.
double pairs_of(const std::map<std::pair<std::string, std::string>, size_t>& cells) {
    double n = 0;
    for (const auto& c : cells) n += double(c.second) * double(c.second - 1) / 2;
    return n;
}

// Compiles a stemmer without the held-out entries, stems their forms with it and with Snowball,
// and scores both through pair counts. The results are the counters; the time covers the
// compilation as well.
void BM_HeldOut(benchmark::State& state, const Language* l) {
    if (!has_dictionary(*l)) {
        state.SkipWithError("no hunspell dictionary");
        return;
    }
    for (auto _ : state) {
        std::string base = std::string("/usr/share/hunspell/") + l->dictionary;
        ostrale_data::source aff = ostrale_data::read_source(base + ".aff"),
                             dic = ostrale_data::read_source(base + ".dic");
        // The same options go to expand_hunspell and held_out_hunspell. Both have to leave out the
        // same entries, or forms the stemmer was built from would be scored as unseen.
        ostrale_data::hunspell_options o;
        o.hold_out_every = 10;
        o.bare_elision = l->bare_elision;
        o.skipped_entry = [](const std::string&) {};
        ostrale_test::written_fsm fsm(
            ostrale_data::compile_hunspell_stemmer(ostrale_data::expand_hunspell(aff, dic, o)),
            "mem/german-expanded.stemmer");
        // Each held-out form once, with the entry it came from; lower-case
        // forms only, as Snowball takes them.
        std::map<std::string, size_t> entry_of;
        // Number of the current entry, raised even if none of its forms are kept. A form found in
        // several entries stays with the first, because insert doesn't overwrite.
        size_t n = 0;
        for (const std::vector<std::string>& forms : ostrale_data::held_out_hunspell(aff, dic, o)) {
            for (const std::string& f : forms)
                if (f == lower(f)) entry_of.insert({f, n});
            ++n;
        }
        sb_stemmer* sb = sb_stemmer_new(l->snowball, "UTF_8");
        // Cluster sizes by entry, by stem, and by stem and entry together. Say a, b, c come from
        // entry 0 and d from entry 1, and a, b, d get stem x but c gets y. Then gold has 3 pairs,
        // ours 3 and ours_gold 1 (a with b), so precision and recall are both 1/3.
        std::map<std::pair<std::string, std::string>, size_t> gold, ours, ours_gold, snow, snow_gold;
        for (const auto& e : entry_of) {
            std::string g = std::to_string(e.second);
            std::string s = our_stems(fsm, e.first)[0];
            std::string b(
                reinterpret_cast<const char*>(sb_stemmer_stem(sb, reinterpret_cast<const sb_symbol*>(e.first.data()),
                                                              static_cast<int>(e.first.size()))),
                sb_stemmer_length(sb));
            ++gold[{g, ""}];
            ++ours[{s, ""}];
            ++ours_gold[{s, g}];
            ++snow[{b, ""}];
            ++snow_gold[{b, g}];
        }
        sb_stemmer_delete(sb);
        double G = pairs_of(gold);
        auto report = [&](const char* who, double tp, double sys) {
            // With no conflated pairs precision counts as 1, and with no gold pairs recall does,
            // which avoids dividing by zero. F1 is 0 when both are 0.
            double p = sys ? tp / sys : 1, r = G ? tp / G : 1;
            state.counters[std::string("p_") + who] = p;
            state.counters[std::string("r_") + who] = r;
            state.counters[std::string("f1_") + who] = p + r ? 2 * p * r / (p + r) : 0;
        };
        report("ours", pairs_of(ours_gold), pairs_of(ours));
        report("snowball", pairs_of(snow_gold), pairs_of(snow));
        state.counters["forms"] = static_cast<double>(entry_of.size());
    }
}

// Registers four benchmarks for each language. They receive a pointer into kLanguages, which has
// static storage and so is still there when they run.
int register_all() {
    for (const Language& l : kLanguages) {
        benchmark::RegisterBenchmark((std::string("StemCopy/") + l.name).c_str(), BM_StemCopy, &l)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("Snowball/") + l.name).c_str(), BM_Snowball, &l)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("Open/") + l.name).c_str(), BM_Open, &l)
            ->Unit(benchmark::kMillisecond);
        // One iteration is enough, as the counters are the result and each pass rebuilds the whole
        // stemmer.
        benchmark::RegisterBenchmark((std::string("HeldOut/") + l.name).c_str(), BM_HeldOut, &l)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    return 0;
}

// Initialising this constant runs the registration before main starts, so the benchmarks are known
// when the library's main looks for them.
const int registered = register_all();

}  // namespace

BENCHMARK_MAIN();
