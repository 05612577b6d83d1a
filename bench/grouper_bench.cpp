// Noun-phrase grouping throughput, in sentences per second, on the King
// James Bible (Debian bible-kjv, its "bible" command; $ZOZ_BENCH_BOOK names
// a file of the same form instead: one verse per line after a reference).
//
// Tagging: the text is cut into words and punctuation, and into sentences
// after . ? ! ; and :. Each word gets one tag, deterministically, from a
// word list: closed-class words (determiners, prepositions, pronouns,
// conjunctions, auxiliaries, numerals) from the table below; other words
// from WordNet's index files (Debian wordnet-base: adjective-only words ADJ,
// nouns N, then verbs V, then adverbs ADV, trying the word and then the
// word without a plural or past ending); words WordNet lacks by their
// endings (-eth, -est, -ed V, -ly ADV); a capitalised word mid-sentence that
// is no closed-class word is a proper noun NNP; anything else is N.
//
// Grammar (two group types): NP = DET? NUM? ADJ* (N|NNP)+ | PRON and
// PP = P followed by such an NP, as a grouper machine with loops. The peers
// are regular expressions over the same tag strings ("<DET><ADJ><N>..."),
// one pattern per type, each searched leftmost and non-overlapping as a user
// would: PCRE2 compiled by its JIT, the comparison to quote, and std::regex
// with std::sregex_iterator, a weak peer kept for the record. Both find the
// same groups as the walk (checked at start-up).
// Runs: the whole term grouping (groups of every sentence of a tagged
// analysis), the grouper walk alone over each tag string, and each peer's
// regular expressions over each tag string, the match positions turned into
// tag positions as the walk gives them.
#include <benchmark/benchmark.h>

#ifdef OSTRALE_BENCH_PCRE2
#include <pcre2.h>
#endif

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_fixture.h"
#include "bench_texts.h"
#include "fsmlexicon.h"
#include "grouper_fixture.h"
#include "ostrale-term-grouping.h"
#include "tagged_analysis.h"

namespace {

using ostrale_test::fsm_node;
using ostrale_test::spell;
namespace gc = ostrale_test::grouper_class;

const char* const kClosedClass[][2] = {
    {"the", "DET"},   {"a", "DET"},      {"an", "DET"},      {"this", "DET"},    {"that", "DET"},
    {"these", "DET"}, {"those", "DET"},  {"his", "DET"},     {"her", "DET"},     {"their", "DET"},
    {"my", "DET"},    {"thy", "DET"},    {"thine", "DET"},   {"mine", "DET"},    {"our", "DET"},
    {"your", "DET"},  {"its", "DET"},    {"every", "DET"},   {"all", "DET"},     {"no", "DET"},
    {"some", "DET"},  {"any", "DET"},    {"each", "DET"},    {"of", "P"},        {"in", "P"},
    {"to", "P"},      {"unto", "P"},     {"upon", "P"},      {"with", "P"},      {"for", "P"},
    {"from", "P"},    {"by", "P"},       {"into", "P"},      {"on", "P"},        {"at", "P"},
    {"against", "P"}, {"before", "P"},   {"after", "P"},     {"over", "P"},      {"under", "P"},
    {"through", "P"}, {"among", "P"},    {"out", "P"},       {"about", "P"},     {"without", "P"},
    {"he", "PRON"},   {"she", "PRON"},   {"they", "PRON"},   {"i", "PRON"},      {"thou", "PRON"},
    {"ye", "PRON"},   {"we", "PRON"},    {"him", "PRON"},    {"them", "PRON"},   {"me", "PRON"},
    {"thee", "PRON"}, {"us", "PRON"},    {"it", "PRON"},     {"you", "PRON"},    {"who", "PRON"},
    {"and", "CONJ"},  {"but", "CONJ"},   {"or", "CONJ"},     {"nor", "CONJ"},    {"because", "CONJ"},
    {"if", "CONJ"},   {"when", "CONJ"},  {"then", "ADV"},    {"not", "ADV"},     {"also", "ADV"},
    {"shall", "V"},   {"will", "V"},     {"is", "V"},        {"was", "V"},       {"be", "V"},
    {"hath", "V"},    {"have", "V"},     {"had", "V"},       {"did", "V"},       {"do", "V"},
    {"were", "V"},    {"are", "V"},      {"art", "V"},       {"said", "V"},      {"saith", "V"},
    {"let", "V"},     {"may", "V"},      {"should", "V"},    {"would", "V"},     {"been", "V"},
    {"one", "NUM"},   {"two", "NUM"},    {"three", "NUM"},   {"four", "NUM"},    {"five", "NUM"},
    {"six", "NUM"},   {"seven", "NUM"},  {"eight", "NUM"},   {"nine", "NUM"},    {"ten", "NUM"},
    {"twelve", "NUM"}, {"twenty", "NUM"}, {"hundred", "NUM"}, {"thousand", "NUM"}, {"forty", "NUM"},
};

struct word_list {
    std::map<std::string, std::string> closed;
    std::set<std::string> noun, verb, adj, adv;
    bool wordnet = false;

    word_list() {
        for (const auto& w : kClosedClass) closed[w[0]] = w[1];
        const std::string dir = "/usr/share/wordnet/index.";
        wordnet = load(dir + "noun", noun) & load(dir + "verb", verb) & load(dir + "adj", adj) & load(dir + "adv", adv);
    }

    static bool load(const std::string& path, std::set<std::string>& into) {
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line))
            if (!line.empty() && line[0] != ' ') into.insert(line.substr(0, line.find(' ')));
        return !into.empty();
    }

    std::string open_class(const std::string& w) const {
        auto of = [this](const std::string& x) -> const char* {
            if (adj.count(x) && !noun.count(x)) return "ADJ";
            if (noun.count(x)) return "N";
            if (verb.count(x)) return "V";
            if (adv.count(x)) return "ADV";
            return nullptr;
        };
        if (const char* t = of(w)) return t;
        auto ends = [&w](const char* s) {
            std::string e(s);
            return w.size() > e.size() + 2 && w.compare(w.size() - e.size(), e.size(), e) == 0;
        };
        if (ends("s"))
            if (const char* t = of(w.substr(0, w.size() - 1))) return t;
        if (ends("es"))
            if (const char* t = of(w.substr(0, w.size() - 2))) return t;
        if (ends("ed") || ends("eth") || ends("est")) return "V";
        if (ends("ly")) return "ADV";
        return "N";
    }

    std::string tag(const std::string& word, bool initial) const {
        std::string lower;
        for (char c : word) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        auto c = closed.find(lower);
        if (c != closed.end()) return c->second;
        if (std::isupper(static_cast<unsigned char>(word[0])) && !initial) return "NNP";
        return open_class(lower);
    }
};

struct corpus {
    std::vector<std::string> sentences;    // "word/TAG word/TAG ..."
    std::vector<std::string> tag_strings;  // "<TAG><TAG>..."
    size_t words = 0, bytes = 0;
    bool wordnet = false;
};

const corpus& Corpus() {
    static const corpus c = [] {
        corpus out;
        const std::string& book = bench_texts::Bible();
        word_list tags;
        out.wordnet = tags.wordnet;
        std::istringstream lines(book);
        std::string sentence, tag_string;
        bool initial = true;
        auto end_sentence = [&] {
            if (!sentence.empty()) {
                out.sentences.push_back(sentence);
                out.tag_strings.push_back(tag_string);
                out.bytes += sentence.size();
            }
            sentence.clear();
            tag_string.clear();
            initial = true;
        };
        auto add = [&](const std::string& word, const std::string& tag) {
            if (!sentence.empty()) sentence += ' ';
            sentence += word + "/" + tag;
            tag_string += "<" + tag + ">";
            ++out.words;
        };
        for (std::string line; std::getline(lines, line);) {
            size_t at = line.find(' ');  // past the verse reference
            if (at == std::string::npos) continue;
            std::string word;
            for (size_t i = at + 1; i <= line.size(); ++i) {
                char ch = i < line.size() ? line[i] : ' ';
                if (std::isalpha(static_cast<unsigned char>(ch)) || ch == '\'') {
                    word += ch;
                    continue;
                }
                if (!word.empty()) {
                    add(word, tags.tag(word, initial));
                    initial = false;
                    word.clear();
                }
                if (std::ispunct(static_cast<unsigned char>(ch))) {
                    add(std::string(1, ch), "PUNCT");
                    if (std::string(".?!;:").find(ch) != std::string::npos) end_sentence();
                }
            }
        }
        end_sentence();
        return out;
    }();
    return c;
}

// The grammar as a grouper machine: the NP lists after DET, NUM, ADJ and
// a noun, and a copy of them after P that ends in PP.
std::string Grammar() {
    ostrale_test::grouper_grammar g(true);
    g.f.extra_tags.insert(g.f.extra_tags.end(),
                          {{"NNP", 0xD800}, {"PRON", 0xDC00}, {"CONJ", 0xE000}, {"ADV", 0xE400}, {"NUM", 0xE800}});
    auto first = [&g](const char* tag) { return g.f.tag(tag)[0]; };
    auto noun_phrase = [&](fsm_node& from, const std::string& prefix, const char* type) {
        fsm_node& det = from.child(first("DET"));
        det.list_name = prefix + "det";
        det.child(first("NUM")).list_of = prefix + "num";
        det.child(first("ADJ")).list_of = prefix + "adj";
        det.child(first("N")).list_of = prefix + "noun";
        det.child(first("NNP")).list_of = prefix + "noun";
        fsm_node& num = from.child(first("NUM"));
        num.list_name = prefix + "num";
        num.child(first("ADJ")).list_of = prefix + "adj";
        num.child(first("N")).list_of = prefix + "noun";
        num.child(first("NNP")).list_of = prefix + "noun";
        fsm_node& adj = from.child(first("ADJ"));
        adj.list_name = prefix + "adj";
        adj.child(first("ADJ")).list_of = prefix + "adj";
        adj.child(first("N")).list_of = prefix + "noun";
        adj.child(first("NNP")).list_of = prefix + "noun";
        fsm_node& noun = from.child(first("N"));
        noun.list_name = prefix + "noun";
        spell(noun.child(gc::type), g.f.tag(type)).final = true;
        noun.child(first("N")).list_of = prefix + "noun";
        noun.child(first("NNP")).list_of = prefix + "noun";
        from.child(first("NNP")).list_of = prefix + "noun";
        spell(from.child(first("PRON")).child(gc::type), g.f.tag(type)).final = true;
    };
    noun_phrase(g.arcs(), "", "NP");
    noun_phrase(g.arcs().child(first("P")), "p-", "PP");
    // Child lists out of line, reached by reference, as a compiler that
    // shares subtrees lays them out: passing a sibling skips a few bytes.
    std::vector<fsm_node*> nodes{&g.f.machines[12]};
    while (!nodes.empty()) {
        fsm_node* n = nodes.back();
        nodes.pop_back();
        if (!n->children.empty() && n->list_of.empty()) n->reference = fsm_node::inline_address;
        for (fsm_node& c : n->children) nodes.push_back(&c);
    }
    return g.f.build();
}

const char* const kNounPhrase = "(?:<DET>)?(?:<NUM>)?(?:<ADJ>)*(?:<N>|<NNP>)+|<PRON>";

struct regex_grouper {
    std::regex np{kNounPhrase}, pp{std::string("<P>(?:") + kNounPhrase + ")"};

    // Groups as (first tag, end tag) pairs, NP's then PP's.
    template <class Sink>
    void groups(const std::string& tags, Sink sink) const {
        for (const std::regex* r : {&np, &pp}) {
            size_t counted = 0, before = 0;
            for (std::sregex_iterator m(tags.begin(), tags.end(), *r), end; m != end; ++m) {
                size_t from = static_cast<size_t>(m->position()), to = from + static_cast<size_t>(m->length());
                for (; counted < from; ++counted) before += tags[counted] == '<';
                size_t inside = 0;
                for (size_t i = from; i < to; ++i) inside += tags[i] == '<';
                sink(before, before + inside);
            }
        }
    }
};

#ifdef OSTRALE_BENCH_PCRE2
// The same patterns, JIT-compiled by PCRE2.
struct pcre2_grouper {
    pcre2_grouper() {
        const std::string patterns[] = {kNounPhrase, std::string("<P>(?:") + kNounPhrase + ")"};
        for (int i = 0; i < 2; ++i) {
            int error = 0;
            PCRE2_SIZE at = 0;
            code[i] = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(patterns[i].c_str()), PCRE2_ZERO_TERMINATED, 0,
                                    &error, &at, nullptr);
            if (code[i] == nullptr || pcre2_jit_compile(code[i], PCRE2_JIT_COMPLETE) != 0) {
                std::fprintf(stderr, "PCRE2 cannot compile or JIT-compile %s\n", patterns[i].c_str());
                std::abort();
            }
        }
        match = pcre2_match_data_create_from_pattern(code[0], nullptr);
    }
    ~pcre2_grouper() {
        pcre2_match_data_free(match);
        for (pcre2_code* c : code) pcre2_code_free(c);
    }
    pcre2_grouper(const pcre2_grouper&) = delete;
    pcre2_grouper& operator=(const pcre2_grouper&) = delete;

    // Groups as (first tag, end tag) pairs, NP's then PP's.
    template <class Sink>
    void groups(const std::string& tags, Sink sink) const {
        const PCRE2_SPTR subject = reinterpret_cast<PCRE2_SPTR>(tags.data());
        for (pcre2_code* c : code) {
            size_t counted = 0, before = 0;
            PCRE2_SIZE offset = 0;
            while (offset < tags.size() && pcre2_jit_match(c, subject, tags.size(), offset, 0, match, nullptr) > 0) {
                const PCRE2_SIZE* found = pcre2_get_ovector_pointer(match);
                const size_t from = found[0], to = found[1];
                for (; counted < from; ++counted) before += tags[counted] == '<';
                size_t inside = 0;
                for (size_t i = from; i < to; ++i) inside += tags[i] == '<';
                sink(before, before + inside);
                offset = to > from ? to : to + 1;
            }
        }
    }

    pcre2_code* code[2] = {nullptr, nullptr};
    pcre2_match_data* match = nullptr;
};
#endif

// A platform holding the grammar, and the whole corpus as one analysis.
struct grouping_setup {
    grouping_setup() : document(data.platform) {
        data.put("mem/english-std.grouper", Grammar());
        document.add_setting("english", Corpus().sentences);
    }
    ostrale_test::analysis_data data;
    ostrale_test::tagged_analysis document;
};

grouping_setup& Setup() {
    static grouping_setup s;
    return s;
}

bool Ready(benchmark::State& state) {
    if (Corpus().sentences.size() < 1000) {
        state.SkipWithError("text not available (install bible-kjv or set ZOZ_BENCH_BOOK)");
        return false;
    }
    return true;
}

void Report(benchmark::State& state, size_t groups) {
    const corpus& c = Corpus();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * c.sentences.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.bytes));
    state.counters["sentences"] = static_cast<double>(c.sentences.size());
    state.counters["groups"] = static_cast<double>(groups);
    state.counters["wordnet"] = c.wordnet ? 1 : 0;
}

void BM_TermGrouping(benchmark::State& state) {
    if (!Ready(state)) return;
    grouping_setup& s = Setup();
    size_t groups = 0;
    for (auto _ : state) {
        ostrale::term_grouping grouping(s.data.configuration, s.document, s.document, nullptr, false);
        groups = grouping.group_number_limit();
        benchmark::DoNotOptimize(groups);
    }
    Report(state, groups);
}
BENCHMARK(BM_TermGrouping)->Unit(benchmark::kMillisecond);

void BM_GrouperWalk(benchmark::State& state) {
    if (!Ready(state)) return;
    const corpus& c = Corpus();
    std::vector<std::vector<ostrale::character>> strings;
    for (const std::string& t : c.tag_strings) strings.push_back(ostrale_test::fsm_chars(t));
    ostrale::new_delete_memory_allocator heap;
    std::unique_ptr<ostrale::fsmindex> index = ostrale_test::load_fsm(Grammar(), "mem/english-std.grouper");
    ostrale::fsm_lexicon lexicon(heap, *index, 1024, 1024, 100);
    std::unique_ptr<ostrale::suballocator> arena;
    std::unique_ptr<ostrale::sequence<ostrale::group_struct>> found;
    size_t groups = 0;
    for (auto _ : state) {
        groups = 0;
        for (const std::vector<ostrale::character>& t : strings) {
            // A fresh arena now and then (a cleared one keeps its grown block
            // size), and one list of results in it, as term grouping keeps.
            if (!arena || arena->total_allocated() > 65536) {
                found.reset();
                arena.reset(new ostrale::suballocator(1024, 2.0f));
                found.reset(new ostrale::sequence<ostrale::group_struct>(*arena));
            }
            found->clear();
            lexicon.grouper_lookup(ostrale::text(t.data(), static_cast<ostrale::uint>(t.size())), 12, false,
                                   found->end(), *arena);
            for (auto g = found->begin(); g != found->end(); ++g) ++groups;
        }
        benchmark::DoNotOptimize(groups);
    }
    Report(state, groups);
}
BENCHMARK(BM_GrouperWalk)->Unit(benchmark::kMillisecond);

void BM_StdRegex(benchmark::State& state) {
    if (!Ready(state)) return;
    const corpus& c = Corpus();
    regex_grouper r;
    size_t groups = 0;
    for (auto _ : state) {
        groups = 0;
        for (const std::string& t : c.tag_strings) r.groups(t, [&groups](size_t, size_t) { ++groups; });
        benchmark::DoNotOptimize(groups);
    }
    Report(state, groups);
}
BENCHMARK(BM_StdRegex)->Unit(benchmark::kMillisecond);

#ifdef OSTRALE_BENCH_PCRE2
void BM_Pcre2Jit(benchmark::State& state) {
    if (!Ready(state)) return;
    const corpus& c = Corpus();
    pcre2_grouper r;
    size_t groups = 0;
    for (auto _ : state) {
        groups = 0;
        for (const std::string& t : c.tag_strings) r.groups(t, [&groups](size_t, size_t) { ++groups; });
        benchmark::DoNotOptimize(groups);
    }
    Report(state, groups);
}
BENCHMARK(BM_Pcre2Jit)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

// Before timing anything: both ways must find the same groups.
int main(int argc, char** argv) {
    const corpus& c = Corpus();
    if (c.sentences.size() >= 1000) {
        ostrale::new_delete_memory_allocator heap;
        std::unique_ptr<ostrale::fsmindex> index = ostrale_test::load_fsm(Grammar(), "mem/english-std.grouper");
        ostrale::fsm_lexicon lexicon(heap, *index, 1024, 1024, 100);
        regex_grouper r;
#ifdef OSTRALE_BENCH_PCRE2
        pcre2_grouper pcre;
#endif
        size_t differ = 0;
        for (const std::string& t : c.tag_strings) {
            ostrale::suballocator arena(1024, 2.0f);
            ostrale::sequence<ostrale::group_struct> found(arena);
            std::vector<ostrale::character> chars = ostrale_test::fsm_chars(t);
            lexicon.grouper_lookup(ostrale::text(chars.data(), static_cast<ostrale::uint>(chars.size())), 12, false,
                                   found.end(), arena);
            std::multiset<std::pair<size_t, size_t>> walk, regex;
            for (auto g = found.begin(); g != found.end(); ++g) walk.insert({g->start, g->end});
            r.groups(t, [&regex](size_t from, size_t to) { regex.insert({from, to}); });
            if (walk != regex) ++differ;
#ifdef OSTRALE_BENCH_PCRE2
            std::multiset<std::pair<size_t, size_t>> jit;
            pcre.groups(t, [&jit](size_t from, size_t to) { jit.insert({from, to}); });
            if (walk != jit) ++differ;
#endif
        }
        std::fprintf(stderr, "%zu sentences, %zu words, %zu bytes tagged%s; %zu sentences group differently\n",
                     c.sentences.size(), c.words, c.bytes, c.wordnet ? " (WordNet)" : " (no WordNet: endings only)",
                     differ);
        if (differ) return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
