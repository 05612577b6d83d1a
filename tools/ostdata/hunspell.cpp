/*
 * Expands a Hunspell affix file and dictionary into pairs of a word form and its stem, and packs
 * such pairs into a transducer. read_aff has to run first, because its encoding, flag type and
 * aliases decide how the .dic is decoded; read_dic then hands over one entry at a time, forms_of
 * builds the entry's forms and reachable drops those the stemmer would not look up.
 * expand_hunspell and held_out_hunspell number the entries alike and apply opposite tests of held,
 * so the same options split a dictionary into two parts that share no entry.
 */
#include "hunspell.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <map>
#include <set>

#include "fsm_writer.h"

namespace ostrale_data {
namespace {

// Wide enough for a long flag, two code points of 21 bits side by side. The value 0 means that no
// flag is set.
typedef std::uint64_t flag;
typedef std::vector<flag> flag_set;  // sorted

// The set must be sorted for the binary search. A keyword the .aff does not give stays 0, and the
// first test keeps it from matching.
bool has(const flag_set& s, flag f) { return f && std::binary_search(s.begin(), s.end(), f); }

unsigned line_at(const std::string& text, size_t offset) {
    return 1 + static_cast<unsigned>(std::count(text.begin(), text.begin() + std::min(offset, text.size()), '\n'));
}

// The text of a source in UTF-8, from the encoding its SET names.
std::string to_utf8(const source& s, const std::string& encoding) {
    // The rewriting turns Hunspell's names into ones iconv knows: ISO8859-2 becomes ISO-8859-2 and
    // microsoft-cp1251 becomes CP1251. A UTF-8 source is returned unchecked; bad bytes are
    // rejected later, where words and flags are decoded.
    std::string e = encoding;
    for (char& c : e) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (e == "UTF-8" || e == "UTF8") return s.text;
    if (e.compare(0, 8, "ISO8859-") == 0) e = "ISO-8859-" + e.substr(8);
    if (e.compare(0, 10, "MICROSOFT-") == 0) e = e.substr(10);
    iconv_t cd = iconv_open("UTF-8", e.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) throw source_error(s.name, 0, "unknown encoding \"" + encoding + "\"");
    // A character takes at most four bytes in UTF-8, so even one input byte for each character
    // fits and a single iconv call is enough.
    std::string out(s.text.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(s.text.data());
    size_t in_left = s.text.size(), out_left = out.size();
    char* o = &out[0];
    size_t r = iconv(cd, &in, &in_left, &o, &out_left);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1))
        throw source_error(s.name, line_at(s.text, static_cast<size_t>(in - s.text.data())),
                           "not " + encoding + " text");
    out.resize(out.size() - out_left);
    return out;
}

std::u32string decode_utf8(const std::string& s, const std::string& file, unsigned line) {
    std::u32string out;
    // Qualified because an unqualified name would find this overload first and hide the
    // two-argument one outside the unnamed namespace.
    if (!ostrale_data::decode_utf8(s, out)) throw source_error(file, line, "not UTF-8 text");
    return out;
}

std::string encode_utf8(const std::u32string& s) { return utf8_of(s); }


std::vector<std::string> fields_of(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

bool all_digits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A count or an index: digits, at most nine of them (no dictionary comes
// near), so the number always fits.
size_t count_of(const std::string& s, const std::string& file, unsigned line) {
    if (!all_digits(s) || s.size() > 9) throw source_error(file, line, "not a count: \"" + s + "\"");
    return std::stoul(s);
}

// One position of a condition: any character, or one of (or none of) a set.
struct condition_char {
    // A plain letter is held as a set of one. The set is a list of characters with no ranges:
    // [a-c] takes a, the hyphen and c.
    bool any = false, negated = false;
    std::u32string set;
    bool matches(char32_t c) const {
        if (any) return true;
        bool in = set.find(c) != std::u32string::npos;
        return negated ? !in : in;
    }
};

// strip comes off the word, add goes on in its place, and condition is tested on the word before
// either. Strip y, add ies and condition [^aeiou]y turn pony into ponies. continuation holds the
// flags after the affix's slash: further classes, or marks such as need_affix.
struct rule {
    std::u32string strip, add;
    std::vector<condition_char> condition;
    flag_set continuation;
};

// cross tells whether the class combines with affixes of the other kind; expected and line come
// from the header and serve to check the number of rules.
struct affix_class {
    bool cross = false;
    size_t expected = 0;
    unsigned line = 0;
    std::vector<rule> rules;
};

enum class flag_type { single, long_pairs, numbers, utf8 };

struct affix_file {
    std::string name;
    flag_type type = flag_type::single;
    bool full_strip = false;
    std::vector<flag_set> aliases;
    std::map<flag, affix_class> prefixes, suffixes;
    flag need_affix = 0, circumfix = 0, only_in_compound = 0, forbidden = 0;
    std::string encoding = "ISO8859-1";

    flag_set parse_flags(const std::u32string& text, const std::string& file, unsigned line) const {
        flag_set out;
        if (text.empty()) return out;
        // With an alias table, a text of digits is a number into it, counted from 1, whatever the
        // flag type. Callers that need the literal flag use a copy with the aliases cleared.
        if (!aliases.empty() && all_digits(encode_utf8(text))) {
            size_t n = count_of(encode_utf8(text), file, line);
            if (n < 1 || n > aliases.size())
                throw source_error(
                    file, line,
                    "no flag alias " + encode_utf8(text) + " (AF has " + std::to_string(aliases.size()) + ")");
            return aliases[n - 1];
        }
        switch (type) {
            case flag_type::single:
            case flag_type::utf8:
                for (char32_t c : text) out.push_back(c);
                break;
            case flag_type::long_pairs:
                if (text.size() % 2)
                    throw source_error(file, line,
                                       "long flags come in pairs of characters: \"" + encode_utf8(text) + "\"");
                // The first character goes above the low 21 bits, which hold any code point, so ab
                // and ba give different flags and no two pairs collide.
                for (size_t i = 0; i < text.size(); i += 2)
                    out.push_back((static_cast<flag>(text[i]) << 21) | static_cast<flag>(text[i + 1]));
                break;
            case flag_type::numbers: {
                std::string s = encode_utf8(text);
                size_t at = 0;
                // The bound includes the end so that a trailing comma is caught: for "12," the
                // second round starts at 3, finds an empty piece and throws.
                while (at <= s.size()) {
                    size_t comma = s.find(',', at);
                    if (comma == std::string::npos) comma = s.size();
                    std::string n = s.substr(at, comma - at);
                    if (!all_digits(n) || n.size() > 5 || std::stoul(n) == 0 || std::stoul(n) > 65535)
                        throw source_error(file, line, "a number flag is 1 to 65535: \"" + s + "\"");
                    out.push_back(std::stoul(n));
                    at = comma + 1;
                }
                break;
            }
        }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }
};

std::vector<condition_char> parse_condition(const std::u32string& c, const std::string& file, unsigned line) {
    std::vector<condition_char> out;
    // A lone dot sets no condition. Read as one position it would demand at least one character,
    // and the empty list fits an empty word too.
    if (c == U".") return out;
    for (size_t i = 0; i < c.size(); ++i) {
        condition_char p;
        if (c[i] == '.') {
            p.any = true;
        } else if (c[i] == '[') {
            size_t end = c.find(']', i);
            if (end == std::u32string::npos) throw source_error(file, line, "a condition's [ is not closed");
            size_t from = i + 1;
            if (from < end && c[from] == '^') p.negated = true, ++from;
            p.set = c.substr(from, end - from);
            i = end;
        } else if (c[i] == ']') {
            throw source_error(file, line, "a condition's ] has no [");
        } else {
            p.set = c.substr(i, 1);
        }
        out.push_back(p);
    }
    return out;
}

// Reads the text in passes, since each depends on the one before: the encoding from the raw bytes,
// the flag type from the converted text, then aliases and classes, and last the single-flag
// keywords.
affix_file read_aff(const source& raw) {
    affix_file a;
    a.name = raw.name;
    for_each_line(raw.text, [&](unsigned, const std::string& line) {
        std::vector<std::string> f = fields_of(line);
        if (f.size() >= 2 && f[0] == "SET" && a.encoding == "ISO8859-1") a.encoding = f[1];
    });
    bool set_seen = false;
    for_each_line(raw.text, [&](unsigned, const std::string& line) {
        if (line.compare(0, 4, "SET ") == 0 || line.compare(0, 4, "SET\t") == 0) set_seen = true;
    });
    if (!set_seen) a.encoding = "ISO8859-1";
    std::string text = to_utf8(raw, a.encoding);
    size_t alias_expected = 0;
    bool aliases_open = false;
    std::vector<std::pair<std::string, unsigned>> flag_lines;  // flag keywords, read once FLAG is known
    // FLAG comes first in practice, but need not: read it before anything else.
    for_each_line(text, [&](unsigned number, const std::string& line) {
        std::vector<std::string> f = fields_of(line);
        if (f.size() >= 2 && f[0] == "FLAG") {
            if (f[1] == "long")
                a.type = flag_type::long_pairs;
            else if (f[1] == "num")
                a.type = flag_type::numbers;
            else if (f[1] == "UTF-8")
                a.type = flag_type::utf8;
            else
                throw source_error(a.name, number, "unknown flag type \"" + f[1] + "\"");
        }
    });
    for_each_line(text, [&](unsigned number, const std::string& line) {
        std::vector<std::string> f = fields_of(line);
        if (f.empty() || f[0][0] == '#') return;
        const std::string& key = f[0];
        if (key == "AF") {
            // The first AF line with a number is the table's size and later ones are its rows.
            // With single-character flags, the lines AF 2, AF AB and AF C make alias 1 the flags A
            // and B and alias 2 the flag C.
            if (!aliases_open && a.aliases.empty() && f.size() >= 2 && all_digits(f[1]) && alias_expected == 0) {
                alias_expected = count_of(f[1], a.name, number);
                aliases_open = true;
                return;
            }
            if (f.size() < 2) throw source_error(a.name, number, "AF needs flags");
            if (a.aliases.size() >= alias_expected) throw source_error(a.name, number, "more AF lines than announced");
            // Rows are literal flags. With the aliases already read left in place, a row such as
            // 12 would be taken for the number of an earlier row.
            affix_file plain = a;
            plain.aliases.clear();
            a.aliases.push_back(plain.parse_flags(decode_utf8(f[1], a.name, number), a.name, number));
            return;
        }
        if (key == "FULLSTRIP") a.full_strip = true;
        if (key == "NEEDAFFIX" || key == "CIRCUMFIX" || key == "ONLYINCOMPOUND" || key == "FORBIDDENWORD") {
            if (f.size() < 2) throw source_error(a.name, number, key + " needs a flag");
            flag_lines.push_back({line, number});
            return;
        }
        if (key != "PFX" && key != "SFX") return;
        auto& classes = key == "PFX" ? a.prefixes : a.suffixes;
        if (f.size() < 4)
            throw source_error(a.name, number,
                               key + " lines are " + key + " FLAG Y|N COUNT or " + key + " FLAG STRIP AFFIX CONDITION");
        affix_file plain = a;
        plain.aliases.clear();
        flag_set fs = plain.parse_flags(decode_utf8(f[1], a.name, number), a.name, number);
        if (fs.size() != 1) throw source_error(a.name, number, "one flag expected: \"" + f[1] + "\"");
        flag id = fs[0];
        auto found = classes.find(id);
        // Headers and rules share their keyword, so the count tells them apart: the first line for
        // a flag is its header and the next expected lines are its rules. A line beyond these is
        // an error.
        if (found == classes.end() || found->second.rules.size() >= found->second.expected) {
            // The header of a class.
            if (found != classes.end())
                throw source_error(a.name, number,
                                   "the " + key + " class " + f[1] + " has more rules than its header announced");
            if ((f[2] != "Y" && f[2] != "N") || !all_digits(f[3]))
                throw source_error(a.name, number, key + " header is " + key + " FLAG Y|N COUNT");
            affix_class c;
            c.cross = f[2] == "Y";
            c.expected = count_of(f[3], a.name, number);
            c.line = number;
            classes[id] = c;
            return;
        }
        if (f.size() < 4) throw source_error(a.name, number, key + " rule is " + key + " FLAG STRIP AFFIX CONDITION");
        if (f.size() == 4) f.push_back(".");
        rule r;
        if (f[2] != "0") r.strip = decode_utf8(f[2], a.name, number);
        std::string add = f[3];
        size_t slash = add.find('/');
        if (slash != std::string::npos) {
            // Parsed with a itself, so aliases work here: ness/2 takes the flags of the second AF
            // row. The AF table therefore has to come before the rules that use it.
            r.continuation = a.parse_flags(decode_utf8(add.substr(slash + 1), a.name, number), a.name, number);
            add = add.substr(0, slash);
        }
        if (add != "0" && !add.empty()) r.add = decode_utf8(add, a.name, number);
        r.condition = parse_condition(decode_utf8(f[4], a.name, number), a.name, number);
        found->second.rules.push_back(r);
    });
    for (auto& c : a.prefixes)
        if (c.second.rules.size() != c.second.expected)
            throw source_error(a.name, c.second.line, "the PFX class has fewer rules than its header announced");
    for (auto& c : a.suffixes)
        if (c.second.rules.size() != c.second.expected)
            throw source_error(a.name, c.second.line, "the SFX class has fewer rules than its header announced");
    for (const auto& l : flag_lines) {
        std::vector<std::string> f = fields_of(l.first);
        affix_file plain = a;
        plain.aliases.clear();
        flag_set fs = plain.parse_flags(decode_utf8(f[1], a.name, l.second), a.name, l.second);
        if (fs.size() != 1) throw source_error(a.name, l.second, "one flag expected: \"" + f[1] + "\"");
        (f[0] == "NEEDAFFIX"        ? a.need_affix
         : f[0] == "CIRCUMFIX"      ? a.circumfix
         : f[0] == "ONLYINCOMPOUND" ? a.only_in_compound
                                    : a.forbidden) = fs[0];
    }
    return a;
}

bool suffix_applies(const rule& r, const std::u32string& w, bool full_strip) {
    // A rule may take the whole word away only under FULLSTRIP. The length test also has to come
    // before the subtraction below, which would wrap round for a short word.
    if (w.size() < r.strip.size() || (w.size() == r.strip.size() && !full_strip)) return false;
    if (w.compare(w.size() - r.strip.size(), r.strip.size(), r.strip) != 0) return false;
    if (r.condition.size() > w.size()) return false;
    // The condition is set against the end of the unstripped word. For [^aeiou]y, pony compares n
    // and y and passes, while boy fails at o.
    size_t at = w.size() - r.condition.size();
    for (size_t i = 0; i < r.condition.size(); ++i)
        if (!r.condition[i].matches(w[at + i])) return false;
    return true;
}

bool prefix_applies(const rule& r, const std::u32string& w, bool full_strip) {
    if (w.size() < r.strip.size() || (w.size() == r.strip.size() && !full_strip)) return false;
    if (w.compare(0, r.strip.size(), r.strip) != 0) return false;
    if (r.condition.size() > w.size()) return false;
    for (size_t i = 0; i < r.condition.size(); ++i)
        if (!r.condition[i].matches(w[i])) return false;
    return true;
}

std::u32string with_suffix(const rule& r, const std::u32string& w) {
    return w.substr(0, w.size() - r.strip.size()) + r.add;
}
std::u32string with_prefix(const rule& r, const std::u32string& w) { return r.add + w.substr(r.strip.size()); }

std::u32string decomposed(const std::u32string& s) {
    // Both tables are indexed by the low five bits of a Latin-1 letter, capitals and small letters
    // sharing a slot. 0xE9 has slot 9, base E and mark 0x301, so it becomes e (32 above E) and
    // U+0301. A mark of 0 leaves the character whole.
    static const char bases[] = "AAAAAA?CEEEEIIII?NOOOOO??UUUUY??";
    static const char32_t marks[32] = {0x300, 0x301, 0x302, 0x303, 0x308, 0x30A, 0,     0x327, 0x300, 0x301, 0x302,
                                       0x308, 0x300, 0x301, 0x302, 0x308, 0,     0x303, 0x300, 0x301, 0x302, 0x303,
                                       0x308, 0,     0,     0x300, 0x301, 0x302, 0x308, 0x301, 0,     0};
    std::u32string out;
    for (char32_t c : s) {
        // Its slot, 31, is shared with 0xDF, which has no mark, so this letter is handled apart.
        if (c == 0xFF) {
            out += U'y';
            out += char32_t(0x308);
        } else if (c >= 0xC0 && c <= 0xFF && marks[c & 0x1F] && c != 0xD7 && c != 0xF7) {
            out += char32_t(bases[c & 0x1F] + (c >= 0xE0 ? 32 : 0));
            out += marks[c & 0x1F];
        } else {
            out += c;
        }
    }
    return out;
}

// Whether the stemmer's lookup can ever ask for the form: it looks up the
// word's lower-case form, that with a capital first letter and the form in
// capitals, all by ASCII case alone (so in the decomposed form). A form
// such as "All'Amacela" is never asked; a form opening or closing with a
// hyphen is a compound part the tokenizer never hands over.
bool reachable(const std::u32string& form) {
    if (form.empty() || form.front() == '-' || form.back() == '-') return false;
    // Working on the decomposed form leaves an accented capital as an ASCII letter plus a mark, so
    // École passes as a capitalised word. iPhone fails: it is none of iphone, Iphone and IPHONE.
    std::u32string d = decomposed(form), lower = d, initial, upper;
    for (char32_t& c : lower)
        if (c >= 'A' && c <= 'Z') c += 32;
    initial = lower;
    if (initial[0] >= 'a' && initial[0] <= 'z') initial[0] -= 32;
    upper = lower;
    for (char32_t& c : upper)
        if (c >= 'a' && c <= 'z') c -= 32;
    return d == lower || d == initial || d == upper;
}

struct entry {
    std::u32string word;
    flag_set flags;
};

// The entries of a .dic, with the running number of each (for holding out).
template <typename F>
void read_dic(const affix_file& a, const source& raw, F f, const progress_fn& progress,
              const std::function<void(const std::string&)>& skipped) {
    std::string text = to_utf8(raw, a.encoding);
    bool counted = false;
    size_t total = 0, done = 0;
    for_each_line(text, [&](unsigned number, const std::string& line) {
        std::vector<std::string> fl = fields_of(line);
        if (fl.empty()) return;
        if (!counted) {
            if (!all_digits(fl[0])) throw source_error(raw.name, number, "a .dic file opens with its count of entries");
            total = count_of(fl[0], raw.name, number);
            counted = true;
            return;
        }
        if (line[0] == '#' || line[0] == '\t' || line[0] == ' ') return;
        // The word runs to the first unescaped slash (then the flags) or blank.
        std::string word, flags;
        size_t i = 0;
        for (; i < line.size() && line[i] != '\t' && line[i] != ' ' && line[i] != '/'; ++i) {
            // An escaped slash belongs to the word: km\/h/S is the word km/h with the flags S. A
            // backslash before another character is kept.
            if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '/') ++i;
            word += line[i];
        }
        if (i < line.size() && line[i] == '/') {
            size_t start = ++i;
            while (i < line.size() && line[i] != '\t' && line[i] != ' ') ++i;
            flags = line.substr(start, i - start);
        }
        entry e;
        e.word = decode_utf8(word, raw.name, number);
        try {
            e.flags = a.parse_flags(decode_utf8(flags, raw.name, number), raw.name, number);
        } catch (const source_error& bad) {
            // Without a callback, bad flags end the run. With one, the entry is reported and takes
            // no number, so the entries after it move down by one.
            if (!skipped) throw;
            skipped(bad.what());
            return;
        }
        f(e, done);
        ++done;
        if (progress && done % 4096 == 0) progress(done, std::max(total, done));
    });
    if (!counted) throw source_error(raw.name, 0, "an empty .dic file");
    if (progress) progress(done, done);
}

bool held(const hunspell_options& o, size_t n) {
    // With hold_out_every 10 and hold_out_index 3, entries 3, 13, 23 and so on are held. A
    // hold_out_every of 0 holds none and avoids the division.
    return o.hold_out_every && n % o.hold_out_every == o.hold_out_index % o.hold_out_every;
}

// Every form of one entry.
bool elision(const rule& r) { return !r.add.empty() && (r.add.back() == '\'' || r.add.back() == 0x2019); }

// Collects forms into a set, so one reached by several routes is kept once. The routes are the
// bare word, one or two suffixes, a prefix with or without those, and a suffix that the prefix's
// own flags allow. Affixes go no deeper than this.
void forms_of(const affix_file& a, const entry& e, std::set<std::u32string>& out, bool bare_elision) {
    const flag_set& F = e.flags;
    if (has(F, a.only_in_compound) || has(F, a.forbidden)) return;
    auto bad = [&](const flag_set& c) { return has(c, a.only_in_compound); };
    auto circ = [&](const flag_set& c) { return has(c, a.circumfix); };
    auto needs = [&](const flag_set& c) { return has(c, a.need_affix); };
    // need_affix on the entry withholds the bare word; its affixed forms are still built.
    if (!has(F, a.need_affix)) out.insert(e.word);
    // Prefixes whose rule allows the word w, each form with its rule.
    auto prefixed = [&](const flag_set& classes, const std::u32string& w, bool only_cross,
                        const std::function<void(const rule&, const std::u32string&)>& each) {
        // only_cross limits this to classes marked Y, for words that already have a suffix. With
        // bare_elision set, such words also get no prefix ending in an apostrophe, so l' joins the
        // plain word alone.
        for (flag f : classes) {
            auto c = a.prefixes.find(f);
            if (c == a.prefixes.end() || (only_cross && !c->second.cross)) continue;
            for (const rule& r : c->second.rules)
                if (!(only_cross && bare_elision && elision(r)) && prefix_applies(r, w, a.full_strip))
                    each(r, with_prefix(r, w));
        }
    };
    for (flag f : F) {
        auto c = a.suffixes.find(f);
        if (c == a.suffixes.end()) continue;
        for (const rule& r : c->second.rules) {
            if (!suffix_applies(r, e.word, a.full_strip) || bad(r.continuation)) continue;
            std::u32string w1 = with_suffix(r, e.word);
            // Held back if the suffix still needs another affix or its circumfix partner, but w1
            // goes on to be extended below.
            if (!needs(r.continuation) && !circ(r.continuation)) out.insert(w1);
            // A second suffix from the first one's continuation classes.
            for (flag f2 : r.continuation) {
                auto c2 = a.suffixes.find(f2);
                if (c2 == a.suffixes.end()) continue;
                for (const rule& r2 : c2->second.rules) {
                    // The second rule is tested on w1, the word as the first left it, and its own
                    // continuation classes are not followed.
                    if (!suffix_applies(r2, w1, a.full_strip) || bad(r2.continuation)) continue;
                    std::u32string w2 = with_suffix(r2, w1);
                    if (!needs(r2.continuation) && !circ(r2.continuation) && !circ(r.continuation)) out.insert(w2);
                    if (c->second.cross)
                        prefixed(F, w2, true, [&](const rule& p, const std::u32string& w) {
                            // Circumfix halves must meet: a prefix with the mark needs it on one
                            // of the two suffixes, and a prefix without it needs both to be
                            // without.
                            if (!bad(p.continuation) &&
                                circ(p.continuation) == (circ(r.continuation) || circ(r2.continuation)))
                                out.insert(w);
                        });
                }
            }
            // The cross product with the entry's prefixes, and prefixes the
            // suffix allows.
            if (c->second.cross) {
                // Merged and made unique, so a prefix class named by both the entry and the suffix
                // is tried once.
                flag_set classes = F;
                classes.insert(classes.end(), r.continuation.begin(), r.continuation.end());
                std::sort(classes.begin(), classes.end());
                classes.erase(std::unique(classes.begin(), classes.end()), classes.end());
                prefixed(classes, w1, true, [&](const rule& p, const std::u32string& w) {
                    if (!bad(p.continuation) && circ(p.continuation) == circ(r.continuation)) out.insert(w);
                });
            }
        }
    }
    prefixed(F, e.word, false, [&](const rule& p, const std::u32string& w) {
        if (bad(p.continuation)) return;
        if (!needs(p.continuation) && !circ(p.continuation)) out.insert(w);
        // Suffixes the prefix's continuation classes allow.
        if (bare_elision && elision(p)) return;
        for (flag f : p.continuation) {
            auto c = a.suffixes.find(f);
            if (c == a.suffixes.end()) continue;
            for (const rule& r : c->second.rules) {
                if (!suffix_applies(r, e.word, a.full_strip) || bad(r.continuation)) continue;
                std::u32string s = with_suffix(r, e.word);
                // Tested again on s, since the suffix may have changed the part of a short word
                // the prefix rule looks at.
                if (!prefix_applies(p, s, a.full_strip)) continue;
                if (circ(p.continuation) == circ(r.continuation)) out.insert(with_prefix(p, s));
            }
        }
    });
}

}  // namespace

std::vector<stem_pair> expand_hunspell(const source& aff, const source& dic, const hunspell_options& options,
                                       const progress_fn& progress) {
    affix_file a = read_aff(aff);
    std::vector<stem_pair> pairs;
    std::set<std::u32string> forbidden;
    read_dic(
        a, dic,
        [&](const entry& e, size_t n) {
            // Noted before the hold-out test, so a held entry still bans its word. The ban is
            // applied after the whole .dic is read, as the forbidden entry may follow the one that
            // builds the form.
            if (has(e.flags, a.forbidden)) forbidden.insert(e.word);
            if (held(options, n)) return;
            std::set<std::u32string> forms;
            forms_of(a, e, forms, options.bare_elision);
            std::string stem = encode_utf8(e.word);
            for (const std::u32string& f : forms)
                if (reachable(f)) pairs.push_back({encode_utf8(f), stem});
        },
        progress, options.skipped_entry);
    std::set<std::string> banned;
    for (const std::u32string& f : forbidden) banned.insert(encode_utf8(f));
    pairs.erase(
        std::remove_if(pairs.begin(), pairs.end(), [&](const stem_pair& p) { return banned.count(p.first) != 0; }),
        pairs.end());
    // Two entries with the same word can give the same pair, and sorting puts those side by side
    // for unique to drop.
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    return pairs;
}

// Gives one list of forms for each held entry, in the set's code point order; an entry with no
// reachable form gives no list.
std::vector<std::vector<std::string>> held_out_hunspell(const source& aff, const source& dic,
                                                        const hunspell_options& options) {
    affix_file a = read_aff(aff);
    std::vector<std::vector<std::string>> out;
    read_dic(
        a, dic,
        [&](const entry& e, size_t n) {
            if (!held(options, n)) return;
            std::set<std::u32string> forms;
            forms_of(a, e, forms, options.bare_elision);
            std::vector<std::string> v;
            for (const std::u32string& f : forms)
                if (reachable(f)) v.push_back(encode_utf8(f));
            if (!v.empty()) out.push_back(v);
        },
        nullptr, options.skipped_entry);
    return out;
}

std::string kit_decomposed(const std::string& utf8) { return encode_utf8(decomposed(decode_utf8(utf8, "", 0))); }

std::string compile_hunspell_stemmer(const std::vector<stem_pair>& pairs, const progress_fn& progress) {
    ostrale_fsm::fsm_writer w(ostrale_fsm::fsm_kind::transducer);
    size_t done = 0;
    for (const stem_pair& p : pairs) {
        // Both sides are decomposed, matching the form in which reachable compares them.
        w.add_pair(12, decomposed(decode_utf8(p.first, "", 0)), decomposed(decode_utf8(p.second, "", 0)),
                   static_cast<unsigned>(done + 1));
        if (progress && ++done % 65536 == 0) progress(done, pairs.size());
    }
    std::string bytes = w.build();
    if (progress) progress(pairs.size(), pairs.size());
    return bytes;
}

}  // namespace ostrale_data
