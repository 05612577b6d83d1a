#include "tagging.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>

#include "fsm_writer.h"

namespace ostrale_data {

namespace {


// "#" alone or before a blank starts a comment; "#<TAB>TAG" lists the
// character #.
bool comment(const std::string& line) { return line == "#" || line.rfind("# ", 0) == 0; }

// Runs of separators count as one and empty fields vanish: a and b with two tabs between them give
// two fields, and a text of separators alone gives none. An empty column therefore cannot be told
// from a missing one.
std::vector<std::string> fields(const std::string& text, const char* separators) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t start = text.find_first_not_of(separators, at);
        if (start == std::string::npos) break;
        size_t end = text.find_first_of(separators, start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        at = end;
    }
    return out;
}

// Gives no sign of malformed input. Words are tested earlier, by unescape or plain_word, when the
// readers here put them into a lexicon.
std::u32string characters(const std::string& utf8) {
    std::u32string out;
    decode_utf8(utf8, out);
    return out;
}

// A word with \uXXXX escapes as UTF-8.
std::string unescape(const source& s, unsigned line, const std::string& word) {
    std::string out;
    for (size_t i = 0; i < word.size(); ++i) {
        if (word[i] == '\\' && i + 1 < word.size() && word[i + 1] == 'u') {
            // An escape takes six characters, i to i + 5, so it may end exactly at the end of the
            // word. A backslash without a u after it is copied as it stands.
            if (i + 6 > word.size()) throw source_error(s.name, line, "\\u needs four hexadecimal digits");
            std::string hex = word.substr(i + 2, 4);
            if (hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                throw source_error(s.name, line, "\\u needs four hexadecimal digits");
            char32_t c = static_cast<char32_t>(std::stoul(hex, nullptr, 16));
            // Surrogates are refused even in pairs, so a character past U+FFFF cannot be written
            // with escapes and has to stand in the source as UTF-8.
            if (c == 0 || (c >= 0xD800 && c <= 0xDFFF))
                throw source_error(s.name, line, "\\u" + hex + " is no character");
            put_utf8(out, c);
            // Five here and one from the loop step over the whole escape.
            i += 5;
        } else {
            out += word[i];
        }
    }
    // The check runs on the finished word because bytes outside the escapes were copied without a
    // look.
    std::u32string check;
    if (!decode_utf8(out, check)) throw source_error(s.name, line, "the word is not UTF-8");
    return out;
}

bool ascii_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool ascii_lower(char c) { return c >= 'a' && c <= 'z'; }
bool vowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }
bool ends_with(const std::string& w, const char* e) {
    size_t n = std::char_traits<char>::length(e);
    return w.size() >= n && w.compare(w.size() - n, n, e) == 0;
}

std::string lower_ascii(std::string w) {
    for (char& c : w)
        if (ascii_upper(c)) c = static_cast<char>(c - 'A' + 'a');
    return w;
}

// -s of nouns and verbs.
std::string add_s(const std::string& w) {
    if (ends_with(w, "s") || ends_with(w, "x") || ends_with(w, "z") || ends_with(w, "ch") || ends_with(w, "sh"))
        return w + "es";
    // city gives cities, but day gives days, since a vowel stands before the y. The size test
    // comes first so that a lone y has no letter before it looked at.
    if (w.size() > 1 && w.back() == 'y' && !vowel(w[w.size() - 2])) return w.substr(0, w.size() - 1) + "ies";
    return w + "s";
}

// A stem for -ed, -er, -est, -ing: final e and y handled; the doubling of
// a final consonant (stop, stopped) is offered as a second choice.
std::vector<std::string> with_ending(const std::string& w, const std::string& ending) {
    // The results are guesses by spelling and may be no words at all; build_english_lexicon keeps
    // those that a word list has.
    std::vector<std::string> out;
    if (w.empty()) return out;
    char last = w.back();
    if (ending == "ing") {
        // make gives making, while see, dye and hoe keep their e. The size test keeps be from
        // losing its vowel: being.
        if (last == 'e' && w.size() > 2 && !ends_with(w, "ee") && !ends_with(w, "ye") && !ends_with(w, "oe"))
            out.push_back(w.substr(0, w.size() - 1) + "ing");
        else
            out.push_back(w + "ing");
    } else {
        // Here the ending begins with e, so a final e is not doubled: bake with "ed" takes just
        // the d, and happy with "er" becomes happier.
        if (last == 'e')
            out.push_back(w + ending.substr(1));
        else if (last == 'y' && w.size() > 1 && !vowel(w[w.size() - 2]))
            out.push_back(w.substr(0, w.size() - 1) + "i" + ending);
        else
            out.push_back(w + ending);
    }
    // Doubling needs a consonant, a vowel and a consonant at the end: stop also offers stopped,
    // but need does not offer needded. Since stress is not known, visit offers visitted as well,
    // which the caller's word list has to turn away.
    if (w.size() >= 3 && ascii_lower(last) && !vowel(last) && last != 'w' && last != 'x' && last != 'y' &&
        vowel(w[w.size() - 2]) && !vowel(w[w.size() - 3]))
        out.push_back(w + last + ending);
    return out;
}

// An empty word must stay out: it holds no character that is not a digit, so the digits test in
// build_english_lexicon would take it for a number.
void add_tag(tag_lexicon& lexicon, const std::string& word, const std::string& tag) {
    if (!word.empty()) lexicon[word].insert(tag);
}

// WordNet joins the words of a phrase with "_", so this test keeps phrases out of a lexicon of
// single words. Malformed UTF-8 is passed over silently rather than refused.
bool plain_word(const std::string& w) {
    if (w.empty() || w.find('_') != std::string::npos || w.find(' ') != std::string::npos) return false;
    std::u32string c;
    return decode_utf8(w, c);
}

// The words of one synset line of a WordNet data file, with their case.
std::vector<std::string> synset_words(const std::string& line) {
    std::vector<std::string> out;
    // The gloss after the bar is cut off first. The fourth field is the number of words, in
    // hexadecimal, and the words follow from the fifth, each with a number after it: hence the
    // places 4, 6, 8 and so on.
    std::vector<std::string> f = fields(line.substr(0, line.find('|')), " ");
    if (f.size() < 4) return out;
    unsigned long count = std::strtoul(f[3].c_str(), nullptr, 16);
    // The second test ends the walk when a line has fewer fields than its count promises.
    for (unsigned long i = 0; i < count && 4 + 2 * i < f.size(); ++i) {
        std::string w = f[4 + 2 * i];
        size_t paren = w.find('(');  // adjective markers (a) (p) (ip)
        if (paren != std::string::npos && paren > 0) w = w.substr(0, paren);
        out.push_back(w);
    }
    return out;
}

// An optional file that cannot be opened reads as empty text, so the caller's line loop simply has
// nothing to do.
std::string read_file(const std::string& path, bool required) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (required) throw source_error(path, 0, "cannot read the file");
        return "";
    }
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// A tag name stands in the machines' tag syntax (<TAG>, groups, +), in the
// model's class names ([TAG][TAG]) and as a NUL-terminated string there.
void check_tag_name(const source& s, unsigned line, const std::string& tag) {
    if (tag.find_first_of(" <>()+[]") != std::string::npos)
        throw source_error(s.name, line, "the tag " + tag + " holds a blank, < > ( ) [ ] or +");
    // Bytes are taken as unsigned so that those of UTF-8 letters, 0x80 and above, are not mistaken
    // for control characters.
    for (unsigned char c : tag)
        if (c < 0x20 || c == 0x7F) throw source_error(s.name, line, "a tag holds a control character");
}

}  // namespace

// Maps each tag to its coarse tag. Fields after the second are ignored, and a line that begins
// with # is a comment here whatever follows.
std::map<std::string, std::string> read_tag_set(const source& s) {
    std::map<std::string, std::string> tags;
    for_each_line(s.text, [&](unsigned n, const std::string& line) {
        if (line.empty() || line[0] == '#') return;
        std::vector<std::string> f = fields(line, "\t");
        if (f.size() < 2) throw source_error(s.name, n, "a tag needs TAG<TAB>COARSE");
        check_tag_name(s, n, f[0]);
        // A second listing is refused even when its coarse tag is the same.
        if (!tags.insert({f[0], f[1]}).second) throw source_error(s.name, n, "the tag " + f[0] + " is listed twice");
    });
    if (tags.empty()) throw source_error(s.name, 0, "the tag set is empty");
    return tags;
}

// An empty tag set turns the check of the tags off. A word listed on several lines gathers the
// tags of them all.
tag_lexicon read_tagged_words(const source& s, const std::map<std::string, std::string>& tags) {
    tag_lexicon out;
    for_each_line(s.text, [&](unsigned n, const std::string& line) {
        if (line.empty() || comment(line)) return;
        // The word ends at the first tab, so it may hold blanks; the tags after it may be parted
        // by blanks or tabs.
        size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0) throw source_error(s.name, n, "a line needs WORD<TAB>TAG [TAG...]");
        std::string word = unescape(s, n, line.substr(0, tab));
        std::vector<std::string> t = fields(line.substr(tab + 1), " \t");
        if (t.empty()) throw source_error(s.name, n, "the word " + word + " has no tag");
        for (const std::string& tag : t) {
            if (!tags.empty() && !tags.count(tag))
                throw source_error(s.name, n, "the tag " + tag + " is not in the tag set");
            out[word].insert(tag);
        }
    });
    return out;
}

// The order of the steps matters: WordNet's words first, then names among the leftover words, then
// possessives of both, and at the end the closed-class words, which overrule everything gathered
// before.
tag_lexicon build_english_lexicon(const lexicon_sources& sources, const std::map<std::string, std::string>& tags,
                                  const progress_fn& progress) {
    tag_lexicon closed = read_tagged_words(sources.closed, tags);
    tag_lexicon open;
    std::set<std::string> listed;  // the word lists' words
    for (const source& s : sources.word_lists) {
        for_each_line(s.text, [&](unsigned, const std::string& line) {
            // A word list may carry further columns after a tab; they are dropped. The list proves
            // that a guessed form exists, and without lists no regular plural, past form or
            // comparative is added.
            std::string w = line.substr(0, line.find('\t'));
            if (plain_word(w)) listed.insert(w);
        });
    }
    auto known = [&](const std::string& w) { return listed.count(w) > 0; };
    if (!sources.wordnet.empty()) {
        const std::string dir = sources.wordnet + "/";
        struct part {
            const char* name;
            const char* lemma_tag;
        };
        const part parts[] = {{"noun", "Nn"}, {"verb", "Vb"}, {"adj", "Adj"}, {"adv", "Adv"}};
        size_t done = 0;
        for (const part& p : parts) {
            std::string data = read_file(dir + "data." + p.name, true);
            std::set<std::string> lemmas;
            for_each_line(data, [&](unsigned, const std::string& line) {
                // The licence text at the head of a WordNet data file is indented, so a leading
                // blank marks a line that is no synset.
                if (line.empty() || line[0] == ' ') return;
                for (const std::string& w : synset_words(line)) {
                    if (!plain_word(w)) continue;
                    // A capital makes a noun a name but leaves the other parts their usual tag:
                    // French as an adjective stays Adj.
                    bool capital = ascii_upper(w[0]);
                    if (std::string(p.name) == "noun" && capital)
                        add_tag(open, w, "Nn-Prop");
                    else
                        add_tag(open, w, p.lemma_tag);
                    // Capitalised words stay out of the lemmas, so no plurals or comparatives are
                    // derived from them.
                    if (!capital) lemmas.insert(w);
                }
            });
            // Irregular forms: WordNet lists "form lemma [lemma...]".
            std::string exc = read_file(dir + p.name + ".exc", false);
            std::set<std::string> irregular_lemmas;
            for_each_line(exc, [&](unsigned, const std::string& line) {
                std::vector<std::string> f = fields(line, " ");
                if (f.size() < 2 || !plain_word(f[0])) return;
                const std::string& form = f[0];
                for (size_t i = 1; i < f.size(); ++i) irregular_lemmas.insert(f[i]);
                std::string part_name = p.name;
                if (part_name == "noun") {
                    add_tag(open, form, "Nn-Pl");
                } else if (part_name == "verb") {
                    // The exception list does not say which form it gives, so the ending decides:
                    // has is taken for the third person, and went gets both the past and the
                    // participle tag. The test for ss keeps a form ending so out of the third
                    // person.
                    if (ends_with(form, "ing"))
                        add_tag(open, form, "Vb-Ger");
                    else if (ends_with(form, "s") && !ends_with(form, "ss"))
                        add_tag(open, form, "Vb-Pres3");
                    else
                        add_tag(open, form, "Vb-Past"), add_tag(open, form, "Vb-PastPart");
                } else {
                    const char* cmp = part_name == "adj" ? "Adj-Cmp" : "Adv-Cmp";
                    const char* sup = part_name == "adj" ? "Adj-Sup" : "Adv-Sup";
                    // best ends in st and is a superlative; better does not and is a comparative.
                    if (ends_with(form, "st"))
                        add_tag(open, form, sup);
                    else
                        add_tag(open, form, cmp);
                }
            });
            // Regular forms, when a word list has them.
            for (const std::string& w : lemmas) {
                std::string part_name = p.name;
                if (part_name == "noun") {
                    // The rule is applied to every noun, and the word list then drops what is not
                    // in use: a form such as sheeps is added just when a list holds it.
                    std::string pl = add_s(w);
                    if (known(pl)) add_tag(open, pl, "Nn-Pl");
                    // WordNet's own rule, which its exception list leaves
                    // out: woman, women.
                    if (ends_with(w, "man") && known(w.substr(0, w.size() - 3) + "men"))
                        add_tag(open, w.substr(0, w.size() - 3) + "men", "Nn-Pl");
                } else if (part_name == "verb") {
                    // The base form needs no proof from a word list; it is the lemma itself.
                    add_tag(open, w, "Vb-Pres");
                    std::string s3 = add_s(w);
                    if (known(s3)) add_tag(open, s3, "Vb-Pres3");
                    for (const std::string& f : with_ending(w, "ed"))
                        if (known(f)) add_tag(open, f, "Vb-Past"), add_tag(open, f, "Vb-PastPart");
                    for (const std::string& f : with_ending(w, "ing"))
                        if (known(f)) add_tag(open, f, "Vb-Ger");
                } else if (part_name == "adj" && w.find('-') == std::string::npos) {
                    // Adverbs have no branch here, so their comparatives come from the exception
                    // list alone. Adjectives with a hyphen are left out.
                    for (const std::string& f : with_ending(w, "er"))
                        if (known(f)) add_tag(open, f, "Adj-Cmp");
                    for (const std::string& f : with_ending(w, "est"))
                        if (known(f)) add_tag(open, f, "Adj-Sup");
                }
            }
            if (progress) progress(++done, 4);
        }
    }
    // Capitalised words of the word lists that are nothing else: names.
    for (const std::string& w : listed) {
        // This runs after WordNet so that a capitalised word already known there keeps its tags,
        // and before the possessives so that the names found here can have theirs.
        if (w.find('\'') != std::string::npos || !ascii_upper(w[0])) continue;
        if (open.count(w) || closed.count(w)) continue;
        add_tag(open, w, "Nn-Prop");
    }
    // The possessives a word list has of the nouns and names: dog's,
    // Atlanta's (word segmentation keeps them whole).
    for (const std::string& w : listed) {
        if (w.size() < 3 || !ends_with(w, "'s")) continue;
        // dog's is looked up as dog, and of its tags just Nn and Nn-Prop are passed on; a
        // possessive whose base has neither gets no entry from this step.
        auto base = open.find(w.substr(0, w.size() - 2));
        if (base == open.end()) continue;
        for (const char* t : {"Nn", "Nn-Prop"})
            if (base->second.count(t)) add_tag(open, w, t);
    }
    // A closed-class word keeps its tags also with a capital (He, At, In
    // are not the chemical elements); numbers in digits are numbers.
    for (auto i = open.begin(); i != open.end();) {
        const std::string& w = i->first;
        // Assigning the tag below, rather than inserting it, throws away whatever else a number
        // was given: 10 ends with Nn-Num alone.
        bool digits = w.find_first_not_of("0123456789") == std::string::npos;
        // With He erased, candidate_tags finds only the tags of he. Left in, the entry would add
        // its own, because the lookup joins both spellings. Both flags are worked out before the
        // erase, which ends the life of w.
        bool closed_capital = w != lower_ascii(w) && closed.count(lower_ascii(w));
        if (digits) i->second = {"Nn-Num"};
        if (closed_capital)
            i = open.erase(i);
        else
            ++i;
    }
    // The closed entry replaces the open one instead of joining it, so a word such as can has
    // exactly the tags its source lists. A capitalised word listed as closed also comes back here
    // after the erasing above.
    for (const auto& c : closed) open[c.first] = c.second;
    // The tag names written into this method have not been held against the tag set until now.
    for (const auto& entry : open)
        for (const std::string& t : entry.second)
            if (!tags.empty() && !tags.count(t))
                throw source_error(sources.closed.name, 0,
                                   "the tag " + t + " made for " + entry.first + " is not in the tag set");
    return open;
}

// Each word becomes one entry of an acceptor, its tags handed over together as the analyses of
// that entry.
std::string compile_tag_lexicon(const tag_lexicon& lexicon, const progress_fn& progress) {
    ostrale_fsm::fsm_writer writer(ostrale_fsm::fsm_kind::acceptor);
    unsigned start = ostrale_fsm::start_code_of("analyzer");
    size_t done = 0;
    for (const auto& entry : lexicon) {
        std::vector<std::u32string> t;
        for (const std::string& tag : entry.second) t.push_back(characters(tag));
        writer.add_word(start, characters(entry.first), t, static_cast<unsigned>(done + 1));
        if (progress && ++done % 20000 == 0) progress(done, lexicon.size());
    }
    return writer.build();
}

// Lists numbers in digits from 0 to 9999 and ordinals from 1st to 100th; the extra lexicons add
// words, or add tags to words already there.
tag_lexicon english_guesser_words(const std::vector<tag_lexicon>& extra) {
    tag_lexicon out;
    for (unsigned n = 0; n <= 9999; ++n) out[std::to_string(n)].insert("Nn-Num");
    for (unsigned n = 1; n <= 100; ++n) {
        // The last two digits are tried before the last one, since 11, 12 and 13 take th: 12th,
        // but 22nd.
        unsigned t = n % 100, u = n % 10;
        const char* suffix = (t >= 11 && t <= 13) ? "th" : u == 1 ? "st" : u == 2 ? "nd" : u == 3 ? "rd" : "th";
        out[std::to_string(n) + suffix].insert("Adj-Ord");
    }
    for (const tag_lexicon& e : extra)
        for (const auto& entry : e) out[entry.first].insert(entry.second.begin(), entry.second.end());
    return out;
}

std::string wordnet_gloss_text(const std::string& dir) {
    std::string out;
    for (const char* part : {"noun", "verb", "adj", "adv"}) {
        std::string data = read_file(dir + "/data." + part, true);
        for_each_line(data, [&](unsigned, const std::string& line) {
            // The bar is looked for with its blanks; a line without one has no gloss and gives no
            // text.
            size_t bar = line.find(" | ");
            if (line.empty() || line[0] == ' ' || bar == std::string::npos) return;
            // A gloss is a definition and examples parted by "; ", the
            // examples in double quotes.
            std::string gloss = line.substr(bar + 3);
            for (std::string piece : fields(gloss, ";")) {
                size_t a = piece.find_first_not_of(' '), b = piece.find_last_not_of(' ');
                if (a == std::string::npos) continue;
                piece = piece.substr(a, b - a + 1);
                if (piece.size() > 1 && piece.front() == '"') {
                    // The text up to the next quote is kept, so anything after the closing quote,
                    // such as the name of a source, falls away. A pair of quotes with nothing
                    // between leaves an empty piece, skipped below.
                    piece = piece.substr(1);
                    size_t q = piece.find('"');
                    if (q != std::string::npos) piece = piece.substr(0, q);
                }
                if (piece.empty()) continue;
                // split_sentences takes a line feed for an ordinary blank, so a piece without its
                // own stop must be given one, or it would run into the next.
                char last = piece.back();
                out += piece;
                out += (last == '.' || last == '!' || last == '?') ? "\n" : " .\n";
            }
        });
    }
    return out;
}

// --- the model ---------------------------------------------------------------

std::vector<tagged_sentence> read_tagged_corpus(const source& s) {
    std::vector<tagged_sentence> out;
    for_each_line(s.text, [&](unsigned n, const std::string& line) {
        if (line.empty() || line[0] == '#') return;
        tagged_sentence sentence;
        for (const std::string& pair : fields(line, " \t")) {
            // The last slash parts word and tag, so 1/2/Nn-Num reads as the word 1/2 with the tag
            // Nn-Num. Neither side may be empty.
            size_t slash = pair.rfind('/');
            if (slash == std::string::npos || slash == 0 || slash + 1 == pair.size())
                throw source_error(s.name, n, "\"" + pair + "\" is not WORD/TAG");
            std::string tag = pair.substr(slash + 1);
            check_tag_name(s, n, tag);
            sentence.push_back({pair.substr(0, slash), tag});
        }
        if (!sentence.empty()) out.push_back(sentence);
    });
    return out;
}

namespace {

// Does no sorting of its own: the vector takes the order in which the tag_list is walked. Class
// lookups depend on equal sets giving equal vectors.
std::vector<std::string> sorted(const tag_list& t) { return std::vector<std::string>(t.begin(), t.end()); }

// Compares classes tag by tag with the order used for single tags, so that maps of classes and
// maps of tags agree on which names are equal.
struct class_less {
    bool operator()(const std::vector<std::string>& a, const std::vector<std::string>& b) const {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), tag_less());
    }
};

}  // namespace

// Words are counted as spelled, without lowering. The tag set of the result comes from the corpus
// and from the lexicon entries of its words, not from the whole lexicon.
hmm_counts count_tagged(const std::vector<tagged_sentence>& corpus, const tag_lexicon& lexicon) {
    hmm_counts c;
    tag_list all;
    std::map<std::string, tag_list> word_tags;
    std::map<std::string, unsigned> word_count;
    for (const tagged_sentence& s : corpus)
        for (const auto& p : s) {
            all.insert(p.second);
            word_tags[p.first].insert(p.second);
            ++word_count[p.first];
        }
    for (auto& w : word_tags) {
        auto known = lexicon.find(w.first);
        // The lexicon widens the class of a word beyond what the corpus shows: a word tagged just
        // Nn there but listed with Nn and Vb belongs to [Nn][Vb].
        if (known != lexicon.end()) w.second.insert(known->second.begin(), known->second.end());
        for (const std::string& t : w.second) all.insert(t);
    }
    c.tags = sorted(all);
    std::map<std::string, unsigned, tag_less> index;
    for (unsigned i = 0; i < c.tags.size(); ++i) index[c.tags[i]] = i;
    tag_list unknown;
    // Words met once stand in for words never met: if they were tagged Nn and Adj, the class of
    // unknown words holds these two. Should no word occur just once, it holds every tag.
    for (const tagged_sentence& s : corpus)
        for (const auto& p : s)
            if (word_count[p.first] == 1) unknown.insert(p.second);
    if (unknown.empty()) unknown = all;
    c.classes.push_back(sorted(unknown));
    std::set<std::vector<std::string>, class_less> rest;
    for (const auto& w : word_tags) rest.insert(sorted(w.second));
    // A set equal to class 0 must not get a second number, or class_index would point to the later
    // one.
    rest.erase(c.classes[0]);
    for (const auto& r : rest) c.classes.push_back(r);
    std::map<std::vector<std::string>, unsigned, class_less> class_index;
    for (unsigned i = 0; i < c.classes.size(); ++i) class_index[c.classes[i]] = i;

    const size_t T = c.tags.size();
    c.initial.assign(T, 0);
    c.transition.assign(T, std::vector<double>(T, 0));
    c.emission.assign(c.classes.size(), {});
    for (const tagged_sentence& s : corpus) {
        for (size_t i = 0; i < s.size(); ++i) {
            unsigned t = index[s[i].second];
            if (i == 0)
                c.initial[t] += 1;
            else
                c.transition[index[s[i - 1].second]][t] += 1;
            c.emission[class_index[sorted(word_tags[s[i].first])]][t] += 1;
            // A word met once also counts for class 0, which otherwise would have counts only from
            // words whose own tag set equals it.
            if (word_count[s[i].first] == 1) c.emission[0][t] += 1;
        }
    }
    return c;
}

// Cuts raw text into the tokens train_em reads. Blanks part the chunks, and punctuation and one
// clitic are then taken off each chunk.
std::vector<std::vector<std::string>> split_sentences(const std::string& text) {
    std::vector<std::vector<std::string>> out;
    std::vector<std::string> sentence;
    auto flush = [&]() {
        if (!sentence.empty()) out.push_back(sentence);
        sentence.clear();
    };
    static const char* const kClitics[] = {"n't", "'s", "'re", "'ve", "'ll", "'d", "'m"};
    for (const std::string& chunk : fields(text, " \t\r\n")) {
        std::string w = chunk;
        std::vector<std::string> before, after;
        while (!w.empty() && std::string("([{\"'`").find(w[0]) != std::string::npos) {
            before.push_back(w.substr(0, 1));
            w.erase(0, 1);
        }
        while (!w.empty() && std::string(".,;:!?)]}\"'").find(w.back()) != std::string::npos) {
            // Three dots stay one token. They are tested before the single stop and do not end the
            // sentence, as the test on after below asks for a lone stop.
            if (w.size() >= 3 && ends_with(w, "...")) {
                after.insert(after.begin(), "...");
                w.resize(w.size() - 3);
                continue;
            }
            // Peeling goes from the end inwards, so each mark is put in front of those already
            // taken: "end.)" leaves the stop and then the bracket, in reading order.
            after.insert(after.begin(), w.substr(w.size() - 1));
            w.pop_back();
        }
        std::string clitic;
        std::string lower = lower_ascii(w);
        for (const char* c : kClitics) {
            // Don't gives Do and n't. The comparison uses the lowered copy, which has the same
            // length, so the cut fits the original, and the clitic keeps its case. A chunk that is
            // no longer than the clitic stays whole, and at most one is split off.
            if (ends_with(lower, c) && lower.size() > std::char_traits<char>::length(c)) {
                size_t n = std::char_traits<char>::length(c);
                clitic = w.substr(w.size() - n);
                w.resize(w.size() - n);
                break;
            }
        }
        for (const std::string& b : before) sentence.push_back(b);
        if (!w.empty()) sentence.push_back(w);
        if (!clitic.empty()) sentence.push_back(clitic);
        // A closing bracket or quote after the stop still belongs to the
        // sentence it ends.
        bool ends = false;
        for (const std::string& a : after) {
            sentence.push_back(a);
            if (a == "." || a == "!" || a == "?") ends = true;
        }
        if (ends) flush();
    }
    // Text that ends without a stop still makes a last sentence.
    flush();
    return out;
}

tag_list candidate_tags(const std::string& word, const tag_lexicon& lexicon, const tag_lexicon& guesser) {
    tag_list out;
    auto add = [&](const tag_lexicon& l, const std::string& w) {
        auto f = l.find(w);
        if (f != l.end()) out.insert(f->second.begin(), f->second.end());
    };
    add(lexicon, word);
    std::string lower = lower_ascii(word);
    // A capitalised word has the tags of both spellings, since it may be a name or just the first
    // word of a sentence.
    if (lower != word) add(lexicon, lower);
    // The guesser is asked only when the lexicon knows neither spelling. An empty result is left
    // for the caller to treat as unknown.
    if (out.empty()) {
        add(guesser, word);
        if (lower != word) add(guesser, lower);
    }
    return out;
}

// Trains on untagged text by expectation and maximisation (Baum-Welch): each round works out how
// likely every candidate tag is at every token and re-estimates the model from these fractional
// counts. Tokens are seen as classes of tags, not as words.
hmm_counts train_em(const std::vector<std::vector<std::string>>& sentences, const tag_lexicon& lexicon,
                    const tag_lexicon& guesser, const tag_list& open_tags, const std::vector<std::string>& all_tags,
                    unsigned iterations, const progress_fn& progress,
                    const std::map<std::string, std::string>& families) {
    hmm_counts c;
    tag_list all(all_tags.begin(), all_tags.end());
    c.tags = sorted(all);
    std::map<std::string, unsigned, tag_less> index;
    for (unsigned i = 0; i < c.tags.size(); ++i) index[c.tags[i]] = i;
    // Later lookups use index[t], which would quietly create an unknown tag with number 0; these
    // checks make sure that every tag is known by then.
    for (const tag_lexicon* l : {&lexicon, &guesser})
        for (const auto& entry : *l)
            for (const std::string& t : entry.second)
                if (!index.count(t))
                    throw source_error("training", 0, "the tag " + t + " of " + entry.first + " is not in the tag set");
    for (const std::string& t : open_tags)
        if (!index.count(t)) throw source_error("training", 0, "the open tag " + t + " is not in the tag set");
    c.classes.push_back(sorted(open_tags));
    std::map<std::vector<std::string>, unsigned, class_less> class_index;
    class_index[c.classes[0]] = 0;
    std::vector<double> class_types(1, 0);
    for (const tag_lexicon* l : {&lexicon, &guesser})
        for (const auto& entry : *l) {
            std::vector<std::string> key = sorted(entry.second);
            // Words with the same set of tags share one class, numbered in the order the sets are
            // first met. Class 0 is already entered, so an entry with exactly the open tags falls
            // into it.
            auto f = class_index.find(key);
            if (f == class_index.end()) {
                f = class_index.insert({key, static_cast<unsigned>(c.classes.size())}).first;
                c.classes.push_back(key);
                class_types.push_back(0);
            }
            class_types[f->second] += 1;
        }
    // Every sentence as classes.
    std::vector<std::vector<unsigned>> coded;
    coded.reserve(sentences.size());
    for (const auto& s : sentences) {
        std::vector<unsigned> cs;
        for (const std::string& w : s) {
            tag_list t = candidate_tags(w, lexicon, guesser);
            if (t.empty()) {
                cs.push_back(0);
                continue;
            }
            std::vector<std::string> key = sorted(t);
            auto f = class_index.find(key);
            // The joined tags of a capitalised word and its lower-case form may make a set that no
            // single entry has; such a token is treated as class 0.
            cs.push_back(f == class_index.end() ? 0 : f->second);
        }
        coded.push_back(cs);
    }
    // members[k][j] is the number of the tag classes[k][j]. The arrays share, e, b and n_b are
    // laid out in the same way, so j always means a place within the class, not a tag.
    std::vector<std::vector<unsigned>> members(c.classes.size());
    for (size_t k = 0; k < c.classes.size(); ++k)
        for (const std::string& t : c.classes[k]) members[k].push_back(index[t]);

    const size_t T = c.tags.size(), K = c.classes.size();
    // Start: a token's weight shared by families, then by tags.
    std::vector<std::vector<double>> share(K);
    for (size_t k = 0; k < K; ++k) {
        std::map<std::string, unsigned> family_size;
        // A tag without a family forms one of its own. If Vb-Past and Vb-PastPart share a family,
        // the class Nn, Vb-Past, Vb-PastPart starts with 1/2 for Nn and 1/4 for each verb tag,
        // where an even split would give the verbs 2/3.
        auto family = [&](const std::string& t) {
            auto f = families.find(t);
            return f == families.end() ? t : f->second;
        };
        for (const std::string& t : c.classes[k]) ++family_size[family(t)];
        for (const std::string& t : c.classes[k])
            share[k].push_back(1.0 / family_size.size() / family_size[family(t)]);
    }
    std::vector<double> pi(T, 1.0 / T);
    std::vector<std::vector<double>> a(T, std::vector<double>(T, 0));
    std::vector<std::vector<double>> b(K);  // per class, per member: P(class | tag)
    {
        std::vector<std::vector<double>> e(K);
        std::vector<double> per_tag(T, 0);
        for (size_t k = 0; k < K; ++k) e[k].assign(members[k].size(), 0);
        std::vector<std::vector<double>> pairs(T, std::vector<double>(T, 0));
        for (const auto& cs : coded) {
            for (size_t i = 0; i < cs.size(); ++i) {
                unsigned k = cs[i];
                for (size_t j = 0; j < members[k].size(); ++j) {
                    e[k][j] += share[k][j];
                    per_tag[members[k][j]] += share[k][j];
                }
                // The first transitions come from neighbours that have one possible tag each,
                // since there the pair is certain.
                if (i > 0 && members[k].size() == 1 && members[cs[i - 1]].size() == 1)
                    pairs[members[cs[i - 1]][0]][members[k][0]] += 1;
            }
        }
        for (size_t k = 0; k < K; ++k) {
            b[k].resize(members[k].size());
            // The small addend keeps a class that the text never shows above zero, so that no
            // candidate is ruled out before training.
            for (size_t j = 0; j < members[k].size(); ++j)
                b[k][j] = (e[k][j] + 0.01) / (per_tag[members[k][j]] + 0.01 * K);
        }
        for (size_t u = 0; u < T; ++u) {
            double from = 0;
            for (size_t t = 0; t < T; ++t) from += pairs[u][t];
            // Adding one to each of T pairs and T to the total keeps the row's sum at 1: with 4
            // tags and no pair seen after u, each gets 1/4.
            for (size_t t = 0; t < T; ++t) a[u][t] = (pairs[u][t] + 1.0) / (from + 1.0 * T);
        }
    }
    for (unsigned it = 0; it < iterations; ++it) {
        std::vector<double> n_pi(T, 0), n_from(T, 0), n_tag(T, 0);
        std::vector<std::vector<double>> n_a(T, std::vector<double>(T, 0));
        std::vector<std::vector<double>> n_b(K);
        for (size_t k = 0; k < K; ++k) n_b[k].assign(members[k].size(), 0);
        std::vector<std::vector<double>> alpha, beta;
        for (const auto& cs : coded) {
            const size_t n = cs.size();
            alpha.assign(n, {});
            beta.assign(n, {});
            std::vector<double> scale(n, 0);
            // Forward pass: alpha[i][j] is the probability of tag j given the classes up to token
            // i. Each step is divided by its sum, kept in scale, since the plain products would
            // underflow in long sentences.
            for (size_t i = 0; i < n; ++i) {
                const auto& m = members[cs[i]];
                alpha[i].assign(m.size(), 0);
                for (size_t j = 0; j < m.size(); ++j) {
                    double s;
                    if (i == 0) {
                        s = pi[m[j]];
                    } else {
                        s = 0;
                        const auto& pm = members[cs[i - 1]];
                        for (size_t q = 0; q < pm.size(); ++q) s += alpha[i - 1][q] * a[pm[q]][m[j]];
                    }
                    alpha[i][j] = s * b[cs[i]][j];
                    scale[i] += alpha[i][j];
                }
                // Keeps the divisions by scale, here and in the backward pass, defined when no tag
                // has any weight.
                if (scale[i] <= 0) scale[i] = 1e-300;
                for (double& v : alpha[i]) v /= scale[i];
            }
            // Backward pass: beta is divided by the scale factors of the forward pass, which makes
            // alpha times beta a probability without further division.
            for (size_t i = n; i-- > 0;) {
                const auto& m = members[cs[i]];
                beta[i].assign(m.size(), 0);
                for (size_t j = 0; j < m.size(); ++j) {
                    if (i + 1 == n) {
                        beta[i][j] = 1;
                    } else {
                        const auto& nm = members[cs[i + 1]];
                        double s = 0;
                        for (size_t q = 0; q < nm.size(); ++q) s += a[m[j]][nm[q]] * b[cs[i + 1]][q] * beta[i + 1][q];
                        beta[i][j] = s / scale[i + 1];
                    }
                }
            }
            for (size_t i = 0; i < n; ++i) {
                const auto& m = members[cs[i]];
                for (size_t j = 0; j < m.size(); ++j) {
                    // The share of this token that falls to tag j; over the candidates of one
                    // token the shares add up to 1.
                    double g = alpha[i][j] * beta[i][j];
                    if (i == 0) n_pi[m[j]] += g;
                    n_b[cs[i]][j] += g;
                    n_tag[m[j]] += g;
                }
                if (i + 1 < n) {
                    const auto& nm = members[cs[i + 1]];
                    for (size_t j = 0; j < m.size(); ++j)
                        for (size_t q = 0; q < nm.size(); ++q) {
                            // The share of the pair of tags j and q at tokens i and i + 1. n_from
                            // sums these by the first tag, so the last token of a sentence does
                            // not count in it.
                            double x = alpha[i][j] * a[m[j]][nm[q]] * b[cs[i + 1]][q] * beta[i + 1][q] / scale[i + 1];
                            n_a[m[j]][nm[q]] += x;
                            n_from[m[j]] += x;
                        }
                }
            }
        }
        double total_pi = 0;
        for (double v : n_pi) total_pi += v;
        // All three tables are smoothed as they are re-estimated, so a probability cannot fall to
        // zero and stay there for the remaining rounds.
        for (size_t t = 0; t < T; ++t) pi[t] = (n_pi[t] + 0.1) / (total_pi + 0.1 * T);
        for (size_t u = 0; u < T; ++u)
            for (size_t t = 0; t < T; ++t) a[u][t] = (n_a[u][t] + 0.1) / (n_from[u] + 0.1 * T);
        for (size_t k = 0; k < K; ++k)
            for (size_t j = 0; j < members[k].size(); ++j)
                b[k][j] = (n_b[k][j] + 0.01) / (n_tag[members[k][j]] + 0.01 * K);
        // The raw counts are kept, not the smoothed probabilities, because write_hmm smooths by
        // itself. Each round overwrites them, so the result holds the counts of the last one.
        c.initial = n_pi;
        c.transition = n_a;
        c.emission.assign(K, {});
        for (size_t k = 0; k < K; ++k)
            for (size_t j = 0; j < members[k].size(); ++j) c.emission[k][members[k][j]] = n_b[k][j];
        if (progress) progress(it + 1, iterations);
    }
    // Without a round the tables would have no size, and write_hmm indexes them by tag and class.
    if (iterations == 0) {
        c.initial.assign(T, 0);
        c.transition.assign(T, std::vector<double>(T, 0));
        c.emission.assign(K, {});
    }
    (void)class_types;
    return c;
}

namespace {

// Writes the low byte first whatever the machine's own byte order. A negative number arrives as
// its two's complement.
void put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Hundredths of the natural logarithm: 0.5 gives -69. The result lies between -100000 and -1, so a
// probability of 1 is written as -1, not 0. The negated test also catches a value that is not a
// number.
int32_t log_prob(double p) {
    if (!(p > 0)) return -100000;
    double v = std::log(p) * 100.0;
    long r = std::lround(v);
    if (r > -1) r = -1;
    if (r < -100000) r = -100000;
    return static_cast<int32_t>(r);
}

}  // namespace

// Turns counts into the model's bytes, smoothing as it goes. The order of the writes is the file
// format, so nothing may be moved, added or left out here without the reader following.
std::string write_hmm(const hmm_counts& c, double smoothing, const std::string& description) {
    const size_t T = c.tags.size(), K = c.classes.size();
    std::map<std::string, unsigned, tag_less> index;
    for (unsigned i = 0; i < T; ++i) index[c.tags[i]] = i;
    size_t largest = 0;
    for (const auto& k : c.classes) largest = std::max(largest, k.size());
    if (largest > 255) throw source_error("model", 0, "a class holds more than 255 tags");
    std::string out;
    // Header: byte 4 is the file type (14).
    out += std::string("OSTH", 4);
    out += static_cast<char>(14);
    out += std::string(7, '\0');
    // The description has to stay one line without a NUL, since the line feed and the NUL written
    // after it mark where it ends.
    std::string line = description;
    std::replace(line.begin(), line.end(), '\n', ' ');
    line.erase(std::remove(line.begin(), line.end(), '\0'), line.end());
    out += line + "\n";
    out += std::string("\0", 1);  // the filler, ended by its NUL
    put32(out, 0);
    put32(out, static_cast<uint32_t>(largest));
    put32(out, static_cast<uint32_t>(T));
    put32(out, static_cast<uint32_t>(K));
    // Each name ends with a NUL and an empty name ends the list, which is why a tag may not hold
    // one.
    for (const std::string& t : c.tags) out += t + std::string("\0", 1);
    out += std::string("\0", 1);
    for (const auto& k : c.classes) {
        std::string name;
        for (const std::string& t : k) name += "[" + t + "]";
        out += name + std::string("\0", 1);
    }
    out += std::string("\0", 1);
    put32(out, static_cast<uint32_t>(T));
    // With 4 tags and a smoothing of 1, a tag that opens 6 of 10 sentences gets (6 + 1) / (10 + 4)
    // = 0.5, written as -69.
    double total_initial = 0;
    for (double v : c.initial) total_initial += v;
    for (size_t t = 0; t < T; ++t)
        put32(out, static_cast<uint32_t>(log_prob((c.initial[t] + smoothing) / (total_initial + smoothing * T))));
    // Row t: t after each previous tag u.
    std::vector<double> from(T, 0);
    for (size_t u = 0; u < T; ++u)
        for (size_t t = 0; t < T; ++t) from[u] += c.transition[u][t];
    for (size_t t = 0; t < T; ++t) {
        put32(out, static_cast<uint32_t>(T));
        // The counts are stored by the earlier tag and written by the later one, so the indices
        // swap; the total still belongs to the earlier tag u, over whose followers the
        // probabilities add up to 1.
        for (size_t u = 0; u < T; ++u)
            put32(out, static_cast<uint32_t>(log_prob((c.transition[u][t] + smoothing) / (from[u] + smoothing * T))));
    }
    // Emissions: P(class | tag), the smoothing shared out over the classes
    // that hold the tag.
    std::vector<double> tag_total(T, 0), tag_classes(T, 0);
    // The totals must be complete before the first emission is written. Every tag met in the
    // second loop was counted here, so tag_classes is at least 1 where it divides.
    for (size_t k = 0; k < K; ++k) {
        for (const std::string& t : c.classes[k]) {
            unsigned i = index.at(t);
            tag_classes[i] += 1;
            auto f = c.emission[k].find(i);
            if (f != c.emission[k].end()) tag_total[i] += f->second;
        }
    }
    for (size_t k = 0; k < K; ++k) {
        put32(out, static_cast<uint32_t>(c.classes[k].size()));
        for (const std::string& t : c.classes[k]) {
            unsigned i = index.at(t);
            auto f = c.emission[k].find(i);
            double n = f == c.emission[k].end() ? 0 : f->second;
            // A tag held by 4 classes and seen 9 times, 4 of them in this class, gets (4 + 0.25) /
            // (9 + 1) = 0.425 with a smoothing of 1, written as -86. Over its 4 classes the
            // probabilities add up to 1.
            double p = (n + smoothing / tag_classes[i]) / (tag_total[i] + smoothing);
            put32(out, i);
            put32(out, static_cast<uint32_t>(log_prob(p)));
        }
    }
    return out;
}

// --- the grouper -----------------------------------------------------------------

namespace {

// One place of a grammar line: any of the choices, repeated from least to most times, with a fresh
// choice at each repetition.
struct grammar_item {
    std::vector<std::string> choices;
    unsigned least = 1, most = 1;
};

// Walks every way to fill the items from place at onwards and puts each finished sequence into
// out. path is shared by all levels, so whoever adds a tag takes it off again.
void expand(const std::vector<grammar_item>& items, size_t at, std::vector<std::string>& path,
            std::vector<std::vector<std::string>>& out, size_t limit, const source& s, unsigned line) {
    if (at == items.size()) {
        // The empty sequence, possible when every item is optional, is dropped: "A?" alone spells
        // just A.
        if (!path.empty()) out.push_back(path);
        if (out.size() > limit)
            throw source_error(s.name, line, "the line spells more than " + std::to_string(limit) + " patterns");
        return;
    }
    const grammar_item& item = items[at];
    // Every count from least to most, every choice at every place.
    std::function<void(unsigned)> take = [&](unsigned taken) {
        // Going on before taking another gives shorter sequences first: (A|B){1,2} spells A, A A,
        // A B, B, B A and B B.
        if (taken >= item.least) expand(items, at + 1, path, out, limit, s, line);
        if (taken == item.most) return;
        for (const std::string& c : item.choices) {
            path.push_back(c);
            take(taken + 1);
            path.pop_back();
        }
    };
    take(0);
}

// Reads the repetition at the end of a word first, then what is repeated. Each item returned has
// at least one choice and a most of at least 1, so expand always finds something to spell.
std::vector<grammar_item> parse_items(const std::vector<std::string>& words,
                                      const std::map<std::string, std::vector<std::string>>& sets,
                                      const std::map<std::string, std::string>& tags, const source& s, unsigned line) {
    std::vector<grammar_item> items;
    for (std::string w : words) {
        grammar_item item;
        size_t brace = w.find('{');
        if (!w.empty() && w.back() == '?') {
            item.least = 0;
            w.pop_back();
        } else if (brace != std::string::npos && w.back() == '}') {
            std::string range = w.substr(brace + 1, w.size() - brace - 2);
            size_t comma = range.find(',');
            try {
                // {2} means exactly two and {0,2} up to two. A missing or unreadable number makes
                // stoul throw, which is reported as a bad count.
                item.least = static_cast<unsigned>(std::stoul(range.substr(0, comma)));
                item.most = comma == std::string::npos ? item.least
                                                       : static_cast<unsigned>(std::stoul(range.substr(comma + 1)));
            } catch (const std::exception&) {
                throw source_error(s.name, line, "\"" + w + "\" has a bad count");
            }
            // {0} is refused, since an item that never occurs could leave a pattern with no
            // spelling; the upper bound of 8 limits how fast the spellings multiply.
            if (item.most < item.least || item.most == 0 || item.most > 8)
                throw source_error(s.name, line, "\"" + w + "\" has a bad count");
            w = w.substr(0, brace);
        }
        if (w.size() > 2 && w.front() == '(' && w.back() == ')') {
            for (const std::string& c : fields(w.substr(1, w.size() - 2), "|")) item.choices.push_back(c);
        } else if (!w.empty() && w[0] == '@') {
            // Sets are entered as the grammar is read, so a set has to be defined on a line above
            // its first use.
            auto f = sets.find(w);
            if (f == sets.end()) throw source_error(s.name, line, "the set " + w + " is not defined");
            item.choices = f->second;
        } else {
            item.choices.push_back(w);
        }
        for (const std::string& c : item.choices)
            if (!tags.empty() && !tags.count(c))
                throw source_error(s.name, line, "the tag " + c + " is not in the tag set");
        if (item.choices.empty()) throw source_error(s.name, line, "\"" + w + "\" names no tag");
        items.push_back(item);
    }
    return items;
}

}  // namespace

// Works line by line: each line is cut into a pattern and its conditions, each part is spelled
// out, and every combination goes to the writer with the line's number. pattern_count may be null.
std::string compile_grouper(const source& grammar, const std::map<std::string, std::string>& tags,
                            size_t* pattern_count) {
    ostrale_fsm::fsm_writer writer(ostrale_fsm::fsm_kind::grouper);
    const unsigned start = ostrale_fsm::start_code_of("analyzer");
    std::map<std::string, std::vector<std::string>> sets;
    size_t count = 0;
    for_each_line(grammar.text, [&](unsigned n, const std::string& line) {
        if (line.empty() || line[0] == '#') return;
        std::vector<std::string> words = fields(line, " \t");
        if (words.size() >= 3 && words[0][0] == '@' && words[1] == "=") {
            std::vector<std::string> members(words.begin() + 2, words.end());
            for (const std::string& m : members)
                if (!tags.empty() && !tags.count(m))
                    throw source_error(grammar.name, n, "the tag " + m + " is not in the tag set");
            // A second definition replaces the first for the lines that follow; patterns already
            // written keep the old members.
            sets[words[0]] = members;
            return;
        }
        if (words.size() < 2 || words[0].size() < 2 || words[0].back() != ':')
            throw source_error(grammar.name, n, "a line needs TYPE: ITEM ... or @SET = TAG ...");
        std::string type = words[0].substr(0, words[0].size() - 1);
        // The pattern, then its conditions.
        std::vector<std::vector<std::string>> parts(1);
        // sides[k - 1] belongs to parts[k], because parts[0] is the pattern itself and has no
        // side. Both grow together at each keyword.
        std::vector<ostrale_fsm::context_side> sides;
        for (size_t i = 1; i < words.size(); ++i) {
            const std::string& w = words[i];
            if (w == "LEFT" || w == "RIGHT" || w == "LEFT-NOT" || w == "RIGHT-NOT") {
                sides.push_back(w == "LEFT"       ? ostrale_fsm::context_side::left
                                : w == "RIGHT"    ? ostrale_fsm::context_side::right
                                : w == "LEFT-NOT" ? ostrale_fsm::context_side::left_not
                                                  : ostrale_fsm::context_side::right_not);
                parts.emplace_back();
            } else {
                parts.back().push_back(w);
            }
        }
        std::vector<std::vector<std::vector<std::string>>> spelled;
        for (const auto& p : parts) {
            if (p.empty()) throw source_error(grammar.name, n, "a pattern or condition without items");
            std::vector<std::vector<std::string>> out;
            std::vector<std::string> path;
            // The limit of 200000 holds for each part alone, not for the combinations made below.
            expand(parse_items(p, sets, tags, grammar, n), 0, path, out, 200000, grammar, n);
            spelled.push_back(out);
        }
        // Every pattern with every spelling of each condition.
        std::vector<size_t> at(spelled.size(), 0);
        for (;;) {
            std::vector<std::u32string> pattern;
            for (const std::string& t : spelled[0][at[0]]) pattern.push_back(characters(t));
            std::vector<ostrale_fsm::grouper_context> contexts;
            for (size_t k = 1; k < spelled.size(); ++k) {
                ostrale_fsm::grouper_context c;
                c.side = sides[k - 1];
                for (const std::string& t : spelled[k][at[k]]) c.tags.push_back(characters(t));
                contexts.push_back(c);
            }
            writer.add_pattern(start, pattern, characters(type), contexts, n);
            ++count;
            // Counts like an odometer with the pattern as the fastest wheel: a wheel that reaches
            // its end goes back to 0 and moves the next. Three patterns and one condition with two
            // spellings give six entries. Running past the last wheel ends the loop.
            size_t k = 0;
            while (k < at.size() && ++at[k] == spelled[k].size()) at[k++] = 0;
            if (k == at.size()) break;
        }
    });
    // A grammar of nothing but comments and sets is refused rather than compiled into an empty
    // machine.
    if (count == 0) throw source_error(grammar.name, 0, "the grammar has no pattern");
    if (pattern_count) *pattern_count = count;
    return writer.build();
}

}  // namespace ostrale_data
