// The part-of-speech model's path search against a plain reference written
// the obvious way (std::vector<double> log-probabilities, per-sentence
// tables, a std::map from tag sets to classes), in one run, over one model
// of realistic size: 40 tags and 500 ambiguity classes, written by the test
// writer and read by the kit's reader. Both tag the same sentences, each
// term given as its candidate tag names.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "hmm.h"
#include "hmm_fixture.h"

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

// The obvious implementation: the same model in doubles, classes found by
// their sorted tag names, one table of scores and back-pointers per
// sentence.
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
            for (const auto& member : m.classes[c].members) {
                key.push_back(m.tags[member.first]);
                tags.push_back(static_cast<int>(member.first));
                emissions.push_back(member.second);
            }
            std::sort(key.begin(), key.end());
            classes.emplace(key, static_cast<int>(c));
            members.push_back(tags);
            emission.push_back(emissions);
        }
    }

    std::vector<int> tag(const std::vector<std::vector<std::string>>& sentence) const {
        std::vector<int> cls;
        for (std::vector<std::string> key : sentence) {
            std::sort(key.begin(), key.end());
            key.erase(std::unique(key.begin(), key.end()), key.end());
            auto found = classes.find(key);
            cls.push_back(found == classes.end() ? 0 : found->second);
        }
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

private:
    std::map<std::string, int> tag_index;
    std::vector<double> initial;
    std::vector<std::vector<double>> transition;
    std::map<std::vector<std::string>, int> classes;
    std::vector<std::vector<int>> members;
    std::vector<std::vector<double>> emission;
};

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
        for (const auto& sentence : w.names) {
            std::vector<int> tags = reference.tag(sentence);
            benchmark::DoNotOptimize(tags.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(w.positions));
}

// Both choose the same tags wherever no score ties: the count of terms
// whose tags differ.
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
            std::vector<int> tags = reference.tag(w.names[s]);
            for (ostrale::uint i = 0; i < activation.sentence_size(); ++i)
                if (ostrale_test::as_string(activation.tag_assignment(i)) != w.model.tags[tags[i]]) ++differing;
        }
    }
    state.counters["differing_terms"] = static_cast<double>(differing);
}

BENCHMARK(BM_KitViterbi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceViterbi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceAgreement)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
