// The part-of-speech model against a plain reference (std::vector<double>
// log-probabilities, per-sentence tables), in one run, over one model of
// realistic size: 40 tags and 500 ambiguity classes, written by the test
// writer and read by the kit's reader. Both tag the same sentences, each
// term given as its candidate tag names, in the order the model lists them.
//
// The two halves are timed apart, since they cost unlike things:
// - class lookup, each term's candidates to its ambiguity class: the kit's
//   load() of every term against the reference's precomputed hash table
//   from the candidates' joined names (borrowed from one buffer, as the
//   kit's are) to the class, one hash and compare per term;
// - path search, the classes of a sentence to its best tags: the kit's
//   disambiguate() against the reference's Viterbi tables, each sentence's
//   search alone on the clock.
// The whole of both is timed too; and, for the record, the reference's
// first form, whose lookup copies and sorts each term's names into a
// std::map key (most of its time, so no fair peer).
//
// Then the whole general path, terms per second through make_tokenization,
// over the King James Bible (the Debian package bible-kjv, or the UTF-8 file
// named by $ZOZ_BENCH_BOOK): a tagger lexicon of WordNet's words
// (wordnet-base) and the closed classes, a model over the classes they
// make.
#include <benchmark/benchmark.h>

#include <stdio.h>

#include <algorithm>
#include <fstream>
#include <chrono>
#include <map>
#include <sstream>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "analysis_fixture.h"
#include "bench_texts.h"
#include "fsm_writer.h"
#include "hmm.h"
#include "hmm_fixture.h"
#include "ostrale-tokenization.h"

namespace {

using ostrale_test::hmm_model;

const char* const tag_names[40] = {
    "Nn",   "NnPl", "Np",  "Vb",   "VbPst", "VbPp", "VbIng", "Vb3s", "Md",  "Adj", "AdjCp", "AdjSp", "Adv", "AdvCp",
    "Dt",   "Pdt",  "Pr",  "PrPs", "Cj",    "Cs",   "Prep",  "To",   "Num", "Ord", "Int",   "Ex",    "Wdt", "Wp",
    "WpPs", "Wrb",  "Sym", "Punc", "Comma", "Colon", "Quote", "Lp",   "Rp",  "Pos", "Fw",  "Ls"};

typedef ostrale::vector<ostrale::text> candidate_list;

struct workload {
    hmm_model model;
    std::unique_ptr<ostrale::hmm_network> network;
    // The candidates' characters lie one after the other, in reading
    // order, as the lexicon outputs of a sentence do in the tagger's arena.
    std::vector<ostrale::character> characters;
    std::vector<std::vector<candidate_list>> sentences;
    // The same names as strings, the reference's natural form.
    std::vector<std::vector<std::vector<std::string>>> names;
    // The same again as one string per term, its names joined by blanks,
    // all in one buffer: the hashed reference's input.
    std::string joined_characters;
    std::vector<std::vector<std::string_view>> joined;
    size_t positions = 0;
};

// A model of 40 tags: every transition allowed, 40 one-tag classes and 460
// more of two to six tags (small ones commoner); sentences of 3 to 40 terms
// whose classes follow a Zipf-like frequency, as words do.
const workload& realistic() {
    static workload* w = [] {
        workload* made = new workload;
        hmm_model& m = made->model;
        std::mt19937 random(20261229);
        std::uniform_int_distribution<int> initial(-1200, -5), transition(-1500, -3), emission(-2500, -10);
        for (const char* t : tag_names) {
            m.tags.push_back(t);
            m.initial.push_back(initial(random));
        }
        for (size_t t = 0; t < m.tags.size(); ++t) {
            m.transitions.emplace_back();
            for (size_t u = 0; u < m.tags.size(); ++u) m.transitions.back().push_back(transition(random));
        }
        std::set<std::set<unsigned>> seen;
        std::uniform_int_distribution<unsigned> tag(0, 39);
        const unsigned sizes[] = {2, 2, 2, 2, 3, 3, 3, 4, 4, 5, 6};
        std::uniform_int_distribution<size_t> size_pick(0, sizeof sizes / sizeof sizes[0] - 1);
        for (unsigned t = 0; t < 40; ++t) seen.insert({t});
        for (unsigned t = 0; t < 40; ++t) m.add_class({{m.tags[t], emission(random)}});
        while (m.classes.size() < 500) {
            std::set<unsigned> members;
            const unsigned n = sizes[size_pick(random)];
            while (members.size() < n) members.insert(tag(random));
            if (!seen.insert(members).second) continue;
            std::vector<std::pair<std::string, int>> row;
            for (unsigned t : members) row.push_back({m.tags[t], emission(random)});
            std::shuffle(row.begin(), row.end(), random);
            m.add_class(row);
        }
        made->network = ostrale_test::load_hmm(m.build(), "bench.hmm");

        std::vector<double> weights;
        for (size_t c = 0; c < m.classes.size(); ++c) weights.push_back(1.0 / (1.0 + static_cast<double>((c * 7919) % 500)));
        std::discrete_distribution<size_t> class_pick(weights.begin(), weights.end());
        std::uniform_int_distribution<int> length(3, 40);
        std::vector<std::vector<std::pair<size_t, size_t>>> spans;
        while (made->positions < 200000) {
            made->names.emplace_back();
            for (int i = length(random); i > 0; --i) {
                const ostrale_test::hmm_class_row& row = m.classes[class_pick(random)];
                made->names.back().emplace_back();
                for (const auto& member : row.members) {
                    const std::string& name = m.tags[member.first];
                    made->names.back().back().push_back(name);
                    made->characters.insert(made->characters.end(), name.begin(), name.end());
                }
            }
            made->positions += made->names.back().size();
        }
        std::vector<std::vector<std::pair<size_t, size_t>>> joined_spans;
        for (const auto& sentence : made->names) {
            joined_spans.emplace_back();
            for (const auto& term : sentence) {
                const size_t from = made->joined_characters.size();
                for (const std::string& name : term) {
                    if (made->joined_characters.size() > from) made->joined_characters += ' ';
                    made->joined_characters += name;
                }
                joined_spans.back().push_back({from, made->joined_characters.size() - from});
            }
        }
        for (const auto& sentence : joined_spans) {
            made->joined.emplace_back();
            for (const auto& span : sentence)
                made->joined.back().push_back(std::string_view(made->joined_characters).substr(span.first, span.second));
        }
        size_t at = 0;
        for (const auto& sentence : made->names) {
            made->sentences.emplace_back();
            for (const auto& term : sentence) {
                made->sentences.back().emplace_back();
                for (const std::string& name : term) {
                    made->sentences.back().back().push_back(
                        ostrale::text(&made->characters[at], static_cast<ostrale::uint>(name.size())));
                    at += name.size();
                }
            }
        }
        return made;
    }();
    return *w;
}

// The reference: the same model in doubles, one table of scores and
// back-pointers per sentence. Its class lookup is a hash table made once
// from each class's joined names; its first form's, kept for the record,
// copies and sorts each term's names into a std::map key.
class reference_viterbi {
public:
    explicit reference_viterbi(const hmm_model& m) {
        for (size_t t = 0; t < m.tags.size(); ++t) {
            tag_index[m.tags[t]] = static_cast<int>(t);
            initial.push_back(m.initial[t]);
            transition.push_back(std::vector<double>(m.transitions[t].begin(), m.transitions[t].end()));
        }
        for (size_t c = 0; c < m.classes.size(); ++c) {
            std::vector<std::string> key;
            std::vector<int> tags;
            std::vector<double> emissions;
            std::string joined;
            for (const auto& member : m.classes[c].members) {
                key.push_back(m.tags[member.first]);
                tags.push_back(static_cast<int>(member.first));
                emissions.push_back(member.second);
                if (!joined.empty()) joined += ' ';
                joined += m.tags[member.first];
            }
            std::sort(key.begin(), key.end());
            classes.emplace(key, static_cast<int>(c));
            joined_names.push_back(joined);
            members.push_back(tags);
            emission.push_back(emissions);
        }
        for (size_t c = 0; c < joined_names.size(); ++c) hashed.emplace(joined_names[c], static_cast<int>(c));
    }

    // The hashed class lookup: one find per term.
    void classes_of(const std::vector<std::string_view>& sentence, std::vector<int>& cls) const {
        cls.clear();
        for (std::string_view key : sentence) {
            auto found = hashed.find(key);
            cls.push_back(found == hashed.end() ? 0 : found->second);
        }
    }

    // The first form's class lookup: a sorted copy of the names per term.
    void sorted_classes_of(const std::vector<std::vector<std::string>>& sentence, std::vector<int>& cls) const {
        cls.clear();
        for (std::vector<std::string> key : sentence) {
            std::sort(key.begin(), key.end());
            key.erase(std::unique(key.begin(), key.end()), key.end());
            auto found = classes.find(key);
            cls.push_back(found == classes.end() ? 0 : found->second);
        }
    }

    // The path search over the classes of one sentence.
    std::vector<int> search(const std::vector<int>& cls) const {
        const size_t n = cls.size();
        std::vector<std::vector<double>> score(n);
        std::vector<std::vector<int>> back(n);
        for (size_t j = 0; j < members[cls[0]].size(); ++j)
            score[0].push_back(initial[members[cls[0]][j]] + emission[cls[0]][j]);
        for (size_t i = 1; i < n; ++i) {
            const std::vector<int>& now = members[cls[i]];
            const std::vector<int>& before = members[cls[i - 1]];
            for (size_t j = 0; j < now.size(); ++j) {
                double best = -1e300;
                int from = 0;
                for (size_t q = 0; q < before.size(); ++q) {
                    double s = score[i - 1][q] + transition[now[j]][before[q]];
                    if (s > best) {
                        best = s;
                        from = static_cast<int>(q);
                    }
                }
                score[i].push_back(best + emission[cls[i]][j]);
                back[i].push_back(from);
            }
        }
        std::vector<int> tags(n);
        int current = static_cast<int>(std::max_element(score[n - 1].begin(), score[n - 1].end()) - score[n - 1].begin());
        for (size_t i = n; i-- > 0;) {
            tags[i] = members[cls[i]][current];
            if (i > 0) current = back[i][current];
        }
        return tags;
    }

    std::vector<int> tag(const std::vector<std::string_view>& sentence) const {
        std::vector<int> cls;
        classes_of(sentence, cls);
        return search(cls);
    }

    std::vector<int> tag_sorted(const std::vector<std::vector<std::string>>& sentence) const {
        std::vector<int> cls;
        sorted_classes_of(sentence, cls);
        return search(cls);
    }

private:
    std::map<std::string, int> tag_index;
    std::vector<double> initial;
    std::vector<std::vector<double>> transition;
    std::map<std::vector<std::string>, int> classes;
    std::vector<std::string> joined_names;
    std::unordered_map<std::string_view, int> hashed;
    std::vector<std::vector<int>> members;
    std::vector<std::vector<double>> emission;
};

using bench_clock = std::chrono::steady_clock;

double seconds(bench_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Class lookup: every term of every sentence loaded, no search.
void BM_KitClassLookup(benchmark::State& state) {
    const workload& w = realistic();
    ostrale::hmm_activation activation(*w.network);
    for (auto _ : state) {
        for (const std::vector<candidate_list>& sentence : w.sentences) {
            activation.reset();
            for (const candidate_list& term : sentence) activation.load(term);
            benchmark::DoNotOptimize(activation.sentence_size());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(w.positions));
}

void BM_ReferenceClassLookup(benchmark::State& state) {
    const workload& w = realistic();
    reference_viterbi reference(w.model);
    std::vector<int> cls;
    for (auto _ : state) {
        for (const auto& sentence : w.joined) {
            reference.classes_of(sentence, cls);
            benchmark::DoNotOptimize(cls.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(w.positions));
}

// Path search: each sentence's classes found off the clock, its search
// timed alone (both sides read the clock alike, twice a sentence).
void BM_KitPathSearch(benchmark::State& state) {
    const workload& w = realistic();
    ostrale::hmm_activation activation(*w.network);
    for (auto _ : state) {
        bench_clock::duration spent{};
        for (const std::vector<candidate_list>& sentence : w.sentences) {
            activation.reset();
            for (const candidate_list& term : sentence) activation.load(term);
            const auto start = bench_clock::now();
            activation.disambiguate();
            benchmark::DoNotOptimize(activation.tag_assignment(0).length());
            spent += bench_clock::now() - start;
        }
        state.SetIterationTime(seconds(spent));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(w.positions));
}

void BM_ReferencePathSearch(benchmark::State& state) {
    const workload& w = realistic();
    reference_viterbi reference(w.model);
    std::vector<std::vector<int>> classes(w.joined.size());
    for (size_t s = 0; s < w.joined.size(); ++s) reference.classes_of(w.joined[s], classes[s]);
    for (auto _ : state) {
        bench_clock::duration spent{};
        for (const std::vector<int>& cls : classes) {
            const auto start = bench_clock::now();
            std::vector<int> tags = reference.search(cls);
            benchmark::DoNotOptimize(tags.data());
            spent += bench_clock::now() - start;
        }
        state.SetIterationTime(seconds(spent));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(w.positions));
}

void BM_KitViterbi(benchmark::State& state) {
    const workload& w = realistic();
    ostrale::hmm_activation activation(*w.network);
    for (auto _ : state) {
        for (const std::vector<candidate_list>& sentence : w.sentences) {
            activation.reset();
            for (const candidate_list& term : sentence) activation.load(term);
            activation.disambiguate();
            for (ostrale::uint i = 0; i < activation.sentence_size(); ++i)
                benchmark::DoNotOptimize(activation.tag_assignment(i).length());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(w.positions));
}

void BM_ReferenceViterbi(benchmark::State& state) {
    const workload& w = realistic();
    reference_viterbi reference(w.model);
    for (auto _ : state) {
        for (const auto& sentence : w.joined) {
            std::vector<int> tags = reference.tag(sentence);
            benchmark::DoNotOptimize(tags.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(w.positions));
}

void BM_ReferenceViterbiSortedLookup(benchmark::State& state) {
    const workload& w = realistic();
    reference_viterbi reference(w.model);
    for (auto _ : state) {
        for (const auto& sentence : w.names) {
            std::vector<int> tags = reference.tag_sorted(sentence);
            benchmark::DoNotOptimize(tags.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(w.positions));
}

// Both choose the same tags wherever no score ties: the count of terms
// whose tags differ (and of sentences whose two reference lookups differ).
void BM_ReferenceAgreement(benchmark::State& state) {
    const workload& w = realistic();
    reference_viterbi reference(w.model);
    ostrale::hmm_activation activation(*w.network);
    int64_t differing = 0;
    for (auto _ : state) {
        differing = 0;
        for (size_t s = 0; s < w.sentences.size(); ++s) {
            activation.reset();
            for (const candidate_list& term : w.sentences[s]) activation.load(term);
            activation.disambiguate();
            std::vector<int> tags = reference.tag(w.joined[s]);
            if (tags != reference.tag_sorted(w.names[s])) ++differing;
            for (ostrale::uint i = 0; i < activation.sentence_size(); ++i)
                if (ostrale_test::as_string(activation.tag_assignment(i)) != w.model.tags[tags[i]]) ++differing;
        }
    }
    state.counters["differing_terms"] = static_cast<double>(differing);
}

// --- the general path --------------------------------------------------------------------

// The book's text without its verse references.
std::string book_text() {
    if (getenv("ZOZ_BENCH_BOOK")) return bench_texts::Bible();
    std::istringstream verses(bench_texts::Bible());
    std::string out, line;
    while (std::getline(verses, line)) {
        size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        out += line.substr(space + 1);
        out += '\n';
    }
    return out;
}

struct pipeline {
    ostrale_test::analysis_data data;
    std::vector<ostrale_test::segment_pointer> segments;
    bool ready = false;
};

const std::map<std::string, std::vector<std::string>> closed_classes = {
    {"Dt", {"the", "a", "an", "this", "that", "these", "those", "every", "all", "no", "some", "any", "each"}},
    {"Pr", {"i", "he", "she", "it", "we", "they", "him", "her", "them", "me", "us", "thee", "thou", "ye", "his",
            "my", "thy", "their", "our", "your", "mine", "thine", "who", "whom", "which", "what"}},
    {"Prep", {"of", "in", "to", "unto", "for", "with", "by", "from", "upon", "on", "at", "into", "out", "over",
              "against", "before", "after", "among", "through", "under", "about", "above"}},
    {"Cj", {"and", "but", "or", "nor", "for", "that", "if", "because", "when", "then", "so", "as", "than"}},
    {"Aux", {"is", "was", "be", "shall", "will", "hath", "had", "have", "are", "were", "did", "do", "not", "been",
             "art", "wilt", "shalt", "doth", "may", "might", "should", "would", "can", "could"}},
    {"Punc", {".", ",", ";", ":", "?", "!", "(", ")", "'"}},
};

// Every word of WordNet's four indexes with the tag of its index, and the
// closed classes: the lexicon, and a model whose classes are the tag sets
// the lexicon gives.
void write_tagger_files(ostrale_test::analysis_data& data) {
    std::map<std::string, std::set<std::string>> tags;
    const std::pair<const char*, const char*> indexes[] = {
        {"index.noun", "Nn"}, {"index.verb", "Vb"}, {"index.adj", "Adj"}, {"index.adv", "Adv"}};
    for (const auto& index : indexes) {
        std::istringstream in(bench_texts::ReadFile(std::string("/usr/share/wordnet/") + index.first));
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == ' ') continue;
            std::string word = line.substr(0, line.find(' '));
            if (word.find_first_not_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos) continue;
            tags[word].insert(index.second);
        }
    }
    for (const auto& c : closed_classes)
        for (const std::string& w : c.second) tags[w].insert(c.first);
    ostrale_fsm::fsm_writer lexicon(ostrale_fsm::fsm_kind::acceptor);
    std::set<std::set<std::string>> sets;
    for (const auto& w : tags) {
        std::vector<std::u32string> names;
        for (const std::string& t : w.second) names.push_back(std::u32string(t.begin(), t.end()));
        lexicon.add_word(12, std::u32string(w.first.begin(), w.first.end()), names);
        sets.insert(w.second);
    }
    ostrale_fsm::fsm_writer guesser(ostrale_fsm::fsm_kind::acceptor);
    guesser.add_word(12, U"zzzz", {U"Nn"});
    data.put("mem/english-std.tagger-lexicon", lexicon.build());
    data.put("mem/english-std.tagger-guesser", guesser.build());

    hmm_model m;
    const std::vector<std::string> tag_list = {"Nn", "Vb", "Adj", "Adv", "Dt", "Pr", "Prep", "Cj", "Aux", "Punc"};
    std::mt19937 random(7);
    std::uniform_int_distribution<int> logp(-1200, -20);
    m.tags = tag_list;
    for (size_t t = 0; t < tag_list.size(); ++t) {
        m.initial.push_back(logp(random));
        m.transitions.emplace_back();
        for (size_t u = 0; u < tag_list.size(); ++u) m.transitions.back().push_back(logp(random));
    }
    // Class 0 serves the words neither lexicon knows: nouns.
    m.add_class({{"Nn", -400}});
    for (const std::set<std::string>& set : sets) {
        if (set == std::set<std::string>{"Nn"}) continue;
        std::vector<std::pair<std::string, int>> row;
        for (const std::string& t : set) row.push_back({t, logp(random)});
        m.add_class(row);
    }
    data.put("mem/english-std.hmm", m.build());
}

pipeline& general_path() {
    static pipeline* p = [] {
        pipeline* made = new pipeline;
        std::string text = book_text();
        if (text.size() < 1000) return made;
        write_tagger_files(made->data);
        made->segments = made->data.segments(text);
        made->ready = true;
        return made;
    }();
    return *p;
}

void BM_TokenizationTerms(benchmark::State& state) {
    pipeline& p = general_path();
    if (!p.ready) {
        state.SkipWithError("text not available (install bible-kjv or set ZOZ_BENCH_BOOK)");
        return;
    }
    int64_t terms = 0, sentences = 0, nouns = 0;
    for (auto _ : state) {
        for (const ostrale_test::segment_pointer& segment : p.segments) {
            ostrale::tokenization t(p.data.configuration, *segment, nullptr, false, true, false);
            for (auto par = t.first_paragraph(); par != t.end_paragraph(); ++par)
                for (const ostrale::sentence* s = par->first_sentence; s && s != par->end_sentence; s = s->next) {
                    ++sentences;
                    for (const ostrale::tag_assignment* a = t.first_tag_assignment(s); a; a = a->next) {
                        ++terms;
                        if (a->tag.length() == 2 && a->tag[0].code() == 'N') ++nouns;
                    }
                }
        }
    }
    state.SetItemsProcessed(terms);
    state.counters["terms"] = benchmark::Counter(static_cast<double>(terms), benchmark::Counter::kAvgIterations);
    state.counters["sentences"] = benchmark::Counter(static_cast<double>(sentences), benchmark::Counter::kAvgIterations);
    state.counters["nouns"] = benchmark::Counter(static_cast<double>(nouns), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_KitClassLookup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceClassLookup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KitPathSearch)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ReferencePathSearch)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_KitViterbi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceViterbi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceViterbiSortedLookup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceAgreement)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TokenizationTerms)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
