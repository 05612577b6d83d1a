#include "wordnet.h"

#include <map>
#include <set>

namespace ostrale_data {

namespace {

using text = std::u32string;


std::vector<std::string> fields_of(const std::string& line) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
        if (end > at) out.push_back(line.substr(at, end - at));
        at = end;
    }
    return out;
}

bool hex_number(const std::string& s, unsigned& v) {
    if (s.empty() || s.size() > 4) return false;
    v = 0;
    for (char c : s) {
        unsigned d;
        if (c >= '0' && c <= '9')
            d = unsigned(c - '0');
        else if (c >= 'a' && c <= 'f')
            d = unsigned(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            d = unsigned(c - 'A' + 10);
        else
            return false;
        v = v * 16 + d;
    }
    return true;
}

bool decimal_number(const std::string& s, unsigned& v) {
    if (s.empty() || s.size() > 8) return false;
    v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + unsigned(c - '0');
    }
    return true;
}

// A WordNet word: '_' joins the words of a multiword lemma; an adjective
// may carry its syntactic marker, "(a)", "(p)" or "(ip)".
text word_of(const source& s, unsigned line, std::string w) {
    size_t paren = w.find('(');
    if (paren != std::string::npos && paren > 0 && w.back() == ')') w.erase(paren);
    return stemmer_form(decode_utf8(s, line, w));
}

bool one_word(const text& w) { return !w.empty() && w.find('_') == text::npos && w.find(' ') == text::npos; }

bool is_vowel(char32_t c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }
bool is_consonant(char32_t c) { return c >= 'a' && c <= 'z' && !is_vowel(c); }
bool ends(const text& w, const char* suffix) {
    text s(suffix, suffix + std::char_traits<char>::length(suffix));
    return w.size() >= s.size() && w.compare(w.size() - s.size(), s.size(), s) == 0;
}
text plus(const text& w, const char* suffix) {
    return w + text(suffix, suffix + std::char_traits<char>::length(suffix));
}
text cut(const text& w, size_t n, const char* suffix) { return plus(w.substr(0, w.size() - n), suffix); }

unsigned syllables(const text& w) {
    unsigned n = 0;
    bool in = false;
    for (char32_t c : w) {
        bool v = is_vowel(c) || c == 'y';
        if (v && !in) ++n;
        in = v;
    }
    return n;
}

// Ends consonant, single vowel, consonant (not w, x, y): stop, refer.
bool doubles(const text& w) {
    size_t n = w.size();
    return n >= 3 && is_consonant(w[n - 1]) && w[n - 1] != 'w' && w[n - 1] != 'x' && w[n - 1] != 'y' &&
           is_vowel(w[n - 2]) && (is_consonant(w[n - 3]) || (n >= 4 && w[n - 3] == 'u' && w[n - 4] == 'q'));
}

struct candidate {
    text form;
    bool preferred;  // the rule's default when no word list decides
};
using candidates = std::vector<candidate>;

// -s of nouns and verbs.
candidates s_forms(const text& w, bool verb) {
    if (ends(w, "s") || ends(w, "x") || ends(w, "z") || ends(w, "ch") || ends(w, "sh")) return {{plus(w, "es"), true}};
    size_t n = w.size();
    if (n >= 2 && w[n - 1] == 'y' && is_consonant(w[n - 2])) return {{cut(w, 1, "ies"), true}};
    if (n >= 2 && w[n - 1] == 'o' && is_consonant(w[n - 2])) return {{plus(w, "s"), !verb}, {plus(w, "es"), verb}};
    if (!verb && ends(w, "fe")) return {{plus(w, "s"), true}, {cut(w, 2, "ves"), false}};
    if (!verb && ends(w, "f")) return {{plus(w, "s"), true}, {cut(w, 1, "ves"), false}};
    return {{plus(w, "s"), true}};
}

// A vowel ending: -ing, -ed, -eth, -est, -er (of verbs and adjectives).
candidates vowel_forms(const text& w, const char* ending, bool adjective) {
    size_t n = w.size();
    const char* rest = ending + 1;  // the ending without its e
    if (n >= 2 && w[n - 1] == 'y' && is_consonant(w[n - 2]) && ending[0] != 'i')
        return {{cut(w, 1, "i") + plus({}, ending), true}};
    if (ending[0] == 'i' && ends(w, "ie")) return {{cut(w, 2, "y") + plus({}, ending), true}};
    if (w[n - 1] == 'e' && ending[0] == 'e') return {{plus(w, rest), true}};
    if (w[n - 1] == 'e' && n >= 3 && !ends(w, "ee") && !ends(w, "oe") && !ends(w, "ye"))
        return {{cut(w, 1, ending), true}, {plus(w, ending), false}};
    if (doubles(w)) {
        bool one = syllables(w) == 1;
        return {{w + w.back() + plus({}, ending), one}, {plus(w, ending), !one}};
    }
    if (!adjective && w[n - 1] == 'c') return {{plus(w, ending), true}, {plus(w, "k") + plus({}, ending), false}};
    return {{plus(w, ending), true}};
}

class builder {
public:
    builder(const wordnet_sources& sources, const progress_fn& progress, wordnet_stats* stats)
        : in(sources), progress(progress), stats(stats) {}

    stem_table run() {
        for (const source& s : in.word_lists) read_word_list(s);
        for (const auto& s : in.index) read_index(s.first, s.second);
        if (in.derivation)
            for (const auto& s : in.data) read_data(s.first, s.second);
        link_derivations();
        for (const auto& s : in.exceptions) read_exceptions(s.first, s.second, false);
        for (const source& s : in.extra_exceptions) read_exceptions(0, s, true);
        size_t done = 0, total = lemmas.size() + listed.size();
        for (const auto& l : lemmas) {
            add_lemma(l.first, l.second);
            if (progress && ++done % 8192 == 0) progress(done, total);
        }
        for (const auto& e : exception_forms) add_stems(e.first, e.second);
        for (const text& w : listed) {
            add_listed(w);
            if (progress && ++done % 8192 == 0) progress(done, total);
        }
        if (stats) {
            stats->lemmas = lemmas.size();
            stats->list_words = listed.size();
        }
        return std::move(table);
    }

private:
    const wordnet_sources& in;
    const progress_fn& progress;
    wordnet_stats* stats;
    stem_table table;
    std::map<text, std::set<char>> lemmas;  // lemma -> parts of speech
    std::map<text, std::set<text>> bases;   // lemma -> words it derives from
    std::map<std::pair<char, unsigned>, std::vector<text>> synsets;
    std::vector<std::pair<text, std::pair<char, std::pair<unsigned, unsigned>>>> links;  // word, target
    std::map<text, std::set<text>> exception_forms;                                      // form -> bases
    std::set<std::pair<text, char>> irregular;  // lemma, kind ('n', 'v' past, 'i' -ing, 'a')
    std::map<text, std::set<text>> irregular_pasts;  // verb -> its irregular past forms
    std::set<text> listed;                      // in sorted order, so a word comes before its possessive
    std::map<text, unsigned> tagged_senses;     // of a noun or verb lemma: how common it is
    std::map<text, unsigned> tagged_all;        // of a lemma in every part of speech

    static char pos_of(char c) { return c == 's' ? 'a' : c; }

    void read_word_list(const source& s) {
        for_each_line(s, [&](unsigned number, const std::string& line) {
            if (line.empty()) return;
            if (line.find(' ') != std::string::npos || line.find('\t') != std::string::npos)
                throw source_error(s.name, number, "a word list holds one word a line");
            text w = stemmer_form(decode_utf8(s, number, line));
            listed.insert(w);
        });
    }

    void read_index(char pos, const source& s) {
        for_each_line(s, [&](unsigned number, const std::string& line) {
            if (line.empty() || line[0] == ' ') return;  // the licence
            std::vector<std::string> f = fields_of(line);
            unsigned senses = 0, tagged = 0;
            if (f.size() < 4 || f[1].size() != 1 || f[1][0] != pos || !decimal_number(f[2], senses) ||
                f.size() < 6 + size_t(senses) || !decimal_number(f[f.size() - senses - 1], tagged))
                throw source_error(s.name, number,
                                   std::string("an index line is LEMMA ") + pos +
                                       " SENSES POINTERS [SYMBOL...] SENSES TAGGED OFFSET... (in the file's part of "
                                       "speech)");
            text w = word_of(s, number, f[0]);
            if (!one_word(w)) return;
            lemmas[w].insert(pos);
            if (pos == 'n' || pos == 'v') tagged_senses[w] += tagged;
            tagged_all[w] += tagged;
        });
    }

    void read_data(char pos, const source& s) {
        for_each_line(s, [&](unsigned number, const std::string& line) {
            if (line.empty() || line[0] == ' ') return;
            std::vector<std::string> f = fields_of(line);
            unsigned offset, count, pointers;
            auto bad = [&](const char* what) { throw source_error(s.name, number, what); };
            if (f.size() < 4 || !decimal_number(f[0], offset) || f[2].size() != 1 || pos_of(f[2][0]) != pos ||
                !hex_number(f[3], count) || count == 0)
                bad("a synset line is OFFSET LEXFILE TYPE WORDS WORD LEXID ... (the file's part of speech)");
            size_t at = 4 + 2 * size_t(count);
            if (f.size() <= at || !decimal_number(f[at], pointers))
                bad("the synset's words or its pointer count are missing");
            std::vector<text>& words = synsets[{pos, offset}];
            for (unsigned i = 0; i < count; ++i) words.push_back(word_of(s, number, f[4 + 2 * i]));
            if (f.size() < at + 1 + 4 * size_t(pointers)) bad("the synset has fewer pointers than it counts");
            for (unsigned p = 0; p < pointers; ++p) {
                const std::string* ptr = &f[at + 1 + 4 * p];
                unsigned target, where;
                if (!decimal_number(ptr[1], target) || ptr[2].size() != 1 || !hex_number(ptr[3], where) ||
                    ptr[3].size() != 4)
                    bad("a pointer is SYMBOL OFFSET POS SOURCE/TARGET");
                // "+" derivationally related, "\\" an adverb's adjective or an
                // adjective's noun (loudly -> loud, musical -> music)
                if ((ptr[0] != "+" && ptr[0] != "\\") || where == 0) continue;
                unsigned from = where >> 8, to = where & 0xFF;
                if (from == 0 || from > count) bad("a pointer's source word is not in the synset");
                links.push_back({words[from - 1], {pos_of(ptr[2][0]), {target, to}}});
            }
        });
    }

    // The shorter word of a link is a base when the longer begins like it
    // (all but its last two letters): a suffix derivation.
    void link_derivations() {
        for (const auto& l : links) {
            auto t = synsets.find({l.second.first, l.second.second.first});
            if (t == synsets.end() || l.second.second.second == 0 || l.second.second.second > t->second.size())
                continue;
            const text& a = l.first;
            const text& b = t->second[l.second.second.second - 1];
            if (!one_word(a) || !one_word(b) || b.size() < 3 || b.size() >= a.size()) continue;
            size_t common = 0;
            while (common < b.size() && a[common] == b[common]) ++common;
            if (common >= 3 && common + 2 >= b.size() && bases[a].insert(b).second && stats) ++stats->derived;
        }
        synsets.clear();
        links.clear();
    }

    void read_exceptions(char pos, const source& s, bool extra) {
        for_each_line(s, [&](unsigned number, const std::string& line) {
            if (line.empty() || (extra && line[0] == '#')) return;
            std::vector<std::string> f = fields_of(line);
            if (f.size() < 2) throw source_error(s.name, number, "an exception line is FORM BASE [BASE...]");
            text form = word_of(s, number, f[0]);
            if (!one_word(form)) return;
            for (size_t i = 1; i < f.size(); ++i) {
                text base = word_of(s, number, f[i]);
                if (!one_word(base)) continue;
                exception_forms[form].insert(base);
                // A participle in -n alone (shewn, proven) leaves the
                // regular past (shewed, proved); a past tense does not.
                if (pos == 'v') {
                    if (ends(form, "ing")) {
                        irregular.insert({base, 'i'});
                    } else if (!ends(form, "n")) {
                        irregular.insert({base, 'v'});
                        irregular_pasts[base].insert(form);
                    }
                } else if (pos) {
                    irregular.insert({base, pos});
                }
            }
        });
    }

    std::set<text> stems_of_lemma(const text& l) const {
        std::set<text> out{l};
        auto b = bases.find(l);
        if (b != bases.end()) out.insert(b->second.begin(), b->second.end());
        return out;
    }

    void add_stems(const text& form, const std::set<text>& lemmas_of_form) {
        for (const text& l : lemmas_of_form)
            for (const text& stem : stems_of_lemma(l)) table.add(form, stem);
    }

    // The forms a word list confirms, else the rule's defaults; with
    // attested_only, nothing unless a word list confirms it.
    void add_chosen(const text& lemma, const candidates& c, bool attested_only) {
        std::vector<text> chosen;
        for (const candidate& k : c)
            if (listed.count(k.form)) chosen.push_back(k.form);
        if (chosen.empty() && !attested_only)
            for (const candidate& k : c)
                if (k.preferred) chosen.push_back(k.form);
        for (const text& f : chosen) add_stems(f, {lemma});
    }

    // A comparative that is a common noun or verb of its own (number, offer)
    // is not taken for the adjective's (numb, off); a rare one is (longer,
    // stranger).
    void add_comparatives(const text& lemma, const candidates& c) {
        candidates kept;
        for (const candidate& k : c) {
            auto t = tagged_senses.find(k.form);
            if (t == tagged_senses.end() || t->second < 2) kept.push_back(k);
        }
        add_chosen(lemma, kept, true);
    }

    bool known_word(const text& w) const { return lemmas.count(w) || listed.count(w) || exception_forms.count(w); }

    void add_lemma(const text& l, const std::set<char>& pos) {
        // A rare lemma that is an irregular form of another (sang, felt,
        // men) stands for that other only: the stemmer gives its shortest
        // stem first.
        auto irregular_form = exception_forms.find(l);
        if (irregular_form == exception_forms.end() || irregular_form->second.count(l) || tagged_all[l] >= 3)
            add_stems(l, {l});
        char32_t last = l.back();
        if ((last < 'a' || last > 'z') && !(last >= 0x300 && last <= 0x36F)) return;
        if (pos.count('n') && l.size() >= 3 && !irregular.count({l, 'n'})) add_chosen(l, s_forms(l, false), false);
        if (pos.count('v') && l.size() >= 2) {
            add_chosen(l, s_forms(l, true), false);
            if (!irregular.count({l, 'i'})) add_chosen(l, vowel_forms(l, "ing", false), false);
            if (!irregular.count({l, 'v'})) add_chosen(l, vowel_forms(l, "ed", false), false);
            // Early Modern English (the King James Version): loveth, lovest;
            // never where the spelling is a word of its own (honest).
            for (const char* ending : {"eth", "est"})
                for (const candidate& k : vowel_forms(l, ending, false))
                    if (k.preferred && !known_word(k.form)) add_stems(k.form, {l});
            // and the past's second person: lovedst, gavest, madest
            std::vector<text> pasts;
            auto irregular_past = irregular_pasts.find(l);
            if (irregular_past != irregular_pasts.end()) {
                for (const text& p : irregular_past->second) pasts.push_back(ends(p, "e") ? plus(p, "st") : plus(p, "est"));
            } else {
                for (const candidate& k : vowel_forms(l, "ed", false))
                    if (k.preferred) pasts.push_back(plus(k.form, "st"));
            }
            for (const text& f : pasts)
                if (!known_word(f)) add_stems(f, {l});
        }
        if ((pos.count('a') || pos.count('r')) && l.size() >= 2 && !irregular.count({l, 'a'}) &&
            !irregular.count({l, 'r'})) {
            add_comparatives(l, vowel_forms(l, "er", true));
            add_comparatives(l, vowel_forms(l, "est", true));
        }
    }

    // The WordNet lemmas a word is a regular form of, by its ending.
    std::set<text> regular_bases(const text& w) const {
        static const std::pair<const char*, const char*> rules[] = {
            {"s", ""},   {"es", ""},   {"ies", "y"},  {"ves", "f"}, {"ves", "fe"}, {"men", "man"},
            {"ed", ""},  {"ed", "e"},  {"ied", "y"},  {"ing", ""},  {"ing", "e"},  {"ying", "ie"},
            {"er", ""},  {"er", "e"},  {"ier", "y"},  {"est", ""},  {"est", "e"},  {"iest", "y"},
            {"eth", ""}, {"eth", "e"}, {"ieth", "y"}, {"edst", ""}, {"edst", "e"},
        };
        std::set<text> out;
        for (const auto& r : rules) {
            if (!ends(w, r.first)) continue;
            text stem = w.substr(0, w.size() - std::char_traits<char>::length(r.first));
            std::vector<text> tries{plus(stem, r.second)};
            // stopped, bigger: the doubled consonant of the base's end
            if (!*r.second && stem.size() >= 2 && stem.back() == stem[stem.size() - 2])
                tries.push_back(stem.substr(0, stem.size() - 1));
            for (const text& base : tries)
                if (base.size() >= 3 && lemmas.count(base)) out.insert(base);
        }
        return out;
    }

    // Possessives (king's) are left out: they are a seventh of the forms,
    // and with them the kit's lookup table for the machine, built when
    // the file loads, would outgrow its bound, leaving every lookup the
    // slower walk.
    void add_listed(const text& w) {
        if (table.has(w) || ends(w, "'s")) return;
        std::set<text> b = regular_bases(w);
        if (b.empty())
            table.add(w, w);
        else
            add_stems(w, b);
        if (stats) ++stats->list_added;
    }
};

}  // namespace

stem_table wordnet_stems(const wordnet_sources& sources, const progress_fn& progress, wordnet_stats* stats) {
    return builder(sources, progress, stats).run();
}

std::string compile_wordnet_stemmer(const wordnet_sources& sources, const progress_fn& progress, wordnet_stats* stats) {
    return wordnet_stems(sources, progress, stats).build(progress);
}

}  // namespace ostrale_data
