#include "ostdata.h"

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <unistd.h>

#include "fsm_writer.h"

namespace ostrale_data {

source_error::source_error(const std::string& file, unsigned line, const std::string& message)
    : std::runtime_error(line ? file + ":" + std::to_string(line) + ": " + message : file + ": " + message),
      s_file(file),
      s_line(line) {}

// Binary mode keeps the bytes as they are, whatever their encoding; checking is left to the
// readers. An empty file gives an empty text and no error, although inserting an empty buffer sets
// the fail bit of the string stream, because only the opening is tested.
source read_source(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw source_error(path, 0, "cannot read the file");
    std::ostringstream all;
    all << in.rdbuf();
    return {path, all.str()};
}

// The temporary file stands beside the target, so the rename stays within one file system and
// replaces an existing file in one step. The process id in its name keeps two runs that write the
// same output from sharing it. On failure the temporary file is removed and the old target stays.
bool write_file_atomically(const std::string& path, const std::string& bytes) {
    std::string temporary = path + ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        // Tested only after close, because buffered bytes may not reach the file until then: a
        // full disk can show up as late as that. The same test also covers a file that could not
        // be opened.
        if (!out) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// The first byte gives n, the number of continuation bytes, and least, the smallest code that
// needs this length. For C3 A9, n is 1 and c starts as 3; the second byte makes it (3 << 6) | 0x29
// = 0xE9. On false, out holds the characters decoded before the bad one.
bool decode_utf8(const std::string& text, std::u32string& out) {
    out.clear();
    for (size_t i = 0; i < text.size();) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        unsigned n;
        char32_t c, least;
        if (b < 0x80)
            n = 0, c = b, least = 0;
        else if ((b & 0xE0) == 0xC0)
            n = 1, c = b & 0x1F, least = 0x80;
        else if ((b & 0xF0) == 0xE0)
            n = 2, c = b & 0x0F, least = 0x800;
        else if ((b & 0xF8) == 0xF0)
            n = 3, c = b & 0x07, least = 0x10000;
        else
            return false;
        for (unsigned j = 1; j <= n; ++j) {
            // The length test must come first: a sequence cut off by the end of the text is
            // refused without reading past it.
            if (i + j >= text.size() || (static_cast<unsigned char>(text[i + j]) & 0xC0) != 0x80) return false;
            c = (c << 6) | (static_cast<unsigned char>(text[i + j]) & 0x3F);
        }
        // Three refusals: a longer form than needed (C0 80 gives 0, below the 0x80 that two bytes
        // require), a code beyond Unicode's last, and the surrogates, which are not characters.
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        out += c;
        i += n + 1;
    }
    return true;
}

std::u32string decode_utf8(const source& s, unsigned line, const std::string& text, const char* message) {
    std::u32string out;
    if (!decode_utf8(text, out)) throw source_error(s.name, line, message);
    return out;
}

// The reverse of decode_utf8 for one character, by the same length limits: 0x20AC lies below
// 0x10000 and becomes E2 82 AC. The code is not checked, so the caller must pass a valid
// character.
void put_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string utf8_of(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) put_utf8(out, c);
    return out;
}

namespace {

// Callers that drop the result use it just to refuse a line that is not UTF-8, with the line
// number in the message.
std::u32string decode(const source& s, unsigned line, const std::string& text) { return decode_utf8(s, line, text); }

// Keeps empty fields, so the field count is the number of separators plus one: two tabs in a row
// give an empty middle field, and an empty text gives one empty field. The readers rely on this to
// tell an empty value from an absent one.
std::vector<std::string> split(const std::string& text, char by) {
    std::vector<std::string> out;
    size_t at = 0;
    for (;;) {
        size_t end = text.find(by, at);
        out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) return out;
        at = end + 1;
    }
}

// A '#' makes a comment only as the first character of the line; after a blank it is content. An
// entry that itself begins with '#' cannot be written at the start of a line.
bool skipped(const std::string& line) {
    return line.empty() || line[0] == '#' || line.find_first_not_of(" \t") == std::string::npos;
}

// The name becomes an element name in write_markup, hence the narrow alphabet. The names item and
// list are refused because write_markup uses them for the elements inside a list.
bool list_name(const std::string& name) {
    if (name.empty() || name == "item" || name == "list" || name[0] < 'a' || name[0] > 'z') return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}

// The kit reads its markup files as ISO-8859-1: every character beyond
// ASCII is written as a character reference, so the file is ASCII and
// means the same in any encoding. The value is UTF-8 (checked before).
std::string escape(const std::string& value) {
    std::string out;
    for (size_t i = 0; i < value.size();) {
        unsigned char b = static_cast<unsigned char>(value[i]);
        if (b >= 0x80) {
            // n counts the continuation bytes, and shifting the mask by n leaves the payload bits
            // of the first byte: for C3 A9, n is 1, the mask 0x1F and the result &#233;.
            unsigned n = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
            uint32_t c = b & (0x3F >> n);
            for (unsigned j = 1; j <= n && i + j < value.size(); ++j)
                c = (c << 6) | (static_cast<unsigned char>(value[i + j]) & 0x3F);
            out += "&#" + std::to_string(c) + ";";
            i += n + 1;
            continue;
        }
        switch (b) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += static_cast<char>(b);
        }
        ++i;
    }
    return out;
}

// The character references a CLDR file may use in a value.
std::string unescape(const source& s, unsigned line, const std::string& value) {
    static const std::pair<const char*, char> names[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    for (size_t i = 0; i < value.size();) {
        if (value[i] != '&') {
            out += value[i++];
            continue;
        }
        // An '&' must start one of the five names above. Numeric references and a bare '&' raise
        // an error rather than pass into the value unread. The text is scanned once, so "&amp;lt;"
        // becomes "&lt;" and is not resolved again.
        bool known = false;
        for (const auto& n : names) {
            size_t len = std::char_traits<char>::length(n.first);
            if (value.compare(i, len, n.first) == 0) {
                out += n.second, i += len, known = true;
                break;
            }
        }
        if (!known) throw source_error(s.name, line, "an unknown character reference in \"" + value + "\"");
    }
    return out;
}

}  // namespace

std::vector<markup_item> read_list_source(const source& s) {
    std::vector<markup_item> items;
    for_each_line(s, [&](unsigned number, const std::string& line) {
        if (skipped(line)) return;
        decode(s, number, line);
        std::vector<std::string> fields = split(line, '\t');
        if (fields.size() < 2 || fields.size() > 3)
            throw source_error(s.name, number, "a line is LIST<TAB>VALUE or LIST<TAB>VALUE<TAB>SECOND");
        markup_item item;
        // Only the first '/' divides: a/b/c is list a with sub-list b/c. Without a slash, substr
        // up to npos takes the whole field and the sub-list stays empty, which write_markup reads
        // as "directly in the list".
        size_t slash = fields[0].find('/');
        item.list = fields[0].substr(0, slash);
        if (slash != std::string::npos) {
            item.sublist = fields[0].substr(slash + 1);
            if (item.sublist.empty()) throw source_error(s.name, number, "the sub-list after \"/\" has no name");
        }
        if (!list_name(item.list))
            throw source_error(
                s.name, number,
                "\"" + item.list +
                    "\" is no list name (a lower-case letter, then letters, digits and '-'; not item or list)");
        item.value = fields[1];
        if (fields.size() == 3) item.second = fields[2], item.has_second = true;
        // The markup reader takes no empty attribute value.
        if (item.value.empty() || (item.has_second && item.second.empty()))
            throw source_error(s.name, number, "a value is empty");
        // Joins the two values only to check them in one pass. Tabs were used up by the split, so
        // what is caught here are other controls, such as a stray carriage return.
        for (char c : item.value + item.second)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                throw source_error(s.name, number, "a value holds a control character");
        items.push_back(item);
    });
    return items;
}

std::vector<std::string> read_cldr_suppressions(const source& s) {
    static const std::string open = "<suppression>", close = "</suppression>";
    std::vector<std::string> values;
    for_each_line(s, [&](unsigned number, const std::string& line) {
        decode(s, number, line);
        // A line may hold several elements; each round goes on behind the closing tag of the last.
        // An element must open and close on the same line, because lines are looked at one by one.
        for (size_t at = line.find(open); at != std::string::npos; at = line.find(open, at)) {
            size_t begin = at + open.size(), end = line.find(close, begin);
            if (end == std::string::npos)
                throw source_error(s.name, number, "a <suppression> element does not end on its line");
            std::string value = unescape(s, number, line.substr(begin, end - begin));
            bool control = false;
            for (char c : value) control = control || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
            // The test runs on the unescaped value, so "&lt;" is refused as well as nested markup
            // such as a CDATA section. Blanks are refused because read_word_source does not allow
            // them in a word either.
            if (value.empty() || control || value.find_first_of(" <") != std::string::npos)
                throw source_error(s.name, number,
                                   "a suppression is empty or holds a blank, a control character or '<'");
            values.push_back(value);
            at = end + close.size();
        }
    });
    return values;
}

std::string write_markup(const std::vector<markup_item>& items, const std::string& comment) {
    // Lists keep the order of their first items; so do sub-lists within
    // a list.
    std::vector<std::string> lists;
    std::map<std::string, std::vector<std::string>> sublists;
    // Holds pointers into items, which must stay unchanged until the output is written.
    std::map<std::pair<std::string, std::string>, std::vector<const markup_item*>> by_list;
    std::set<std::vector<std::string>> seen;
    for (const markup_item& i : items) {
        // The last part tells an item without a second value ("0") from one with it ("1" and the
        // value), so the two are not taken for duplicates. The sub-list is part of the key: the
        // same value may stand in two sub-lists.
        std::vector<std::string> key = {i.list, i.sublist, i.value, i.has_second ? "1" + i.second : "0"};
        if (!seen.insert(key).second) continue;
        // The bare sublists[i.list] creates the entry, so the next item of this list is no longer
        // taken for its first. Likewise the by_list count below must be asked before the push_back
        // that creates its entry.
        if (!sublists.count(i.list)) lists.push_back(i.list), sublists[i.list];
        auto& subs = sublists[i.list];
        if (!by_list.count({i.list, i.sublist})) subs.push_back(i.sublist);
        by_list[{i.list, i.sublist}].push_back(&i);
    }
    std::string out;
    if (!comment.empty()) {
        // A comment holds no "--" and does not end with '-'.
        std::string safe;
        for (char c : comment) safe += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
        // Searches from the start after each replacement, since the inserted text can form a new
        // pair with what follows: "---" becomes "- --" and then "- - -". Each step parts two
        // hyphens, so the loop ends.
        for (size_t at; (at = safe.find("--")) != std::string::npos;) safe.replace(at, 2, "- -");
        if (!safe.empty() && safe.back() == '-') safe += ' ';
        out += "<!-- " + safe + " -->\n";
    }
    auto item_line = [&](const markup_item& i, const char* indent) {
        out += indent;
        out += "<item key=\"" + escape(i.value) + "\"";
        if (i.has_second) out += " value=\"" + escape(i.second) + "\"";
        out += "/>\n";
    };
    for (const std::string& l : lists) {
        out += "<" + l + ">\n";
        for (const std::string& sub : sublists[l]) {
            const auto& list_items = by_list[{l, sub}];
            // The empty name stands for items directly in the list. They are written where the
            // first of them appeared, which may be between two sub-lists.
            if (sub.empty()) {
                for (const markup_item* i : list_items) item_line(*i, "  ");
            } else {
                out += "  <list key=\"" + escape(sub) + "\">\n";
                for (const markup_item* i : list_items) item_line(*i, "    ");
                out += "  </list>\n";
            }
        }
        out += "</" + l + ">\n";
    }
    return out;
}

std::vector<std::string> read_word_source(const source& s) {
    std::vector<std::string> words;
    for_each_line(s, [&](unsigned number, const std::string& line) {
        if (skipped(line)) return;
        // Only the text before the first tab counts; the rest of the line is neither used nor
        // checked, so it can carry notes.
        std::string word = line.substr(0, line.find('\t'));
        decode(s, number, word);
        if (word.empty() || word.find(' ') != std::string::npos)
            throw source_error(s.name, number, "a word is empty or holds a blank");
        words.push_back(word);
    });
    return words;
}

std::string compile_abbrev(std::vector<std::string> words, bool capitalize) {
    if (capitalize) {
        // The count is fixed before the loop because push_back makes the vector grow, and w is a
        // copy because growth may move the strings. Both spellings stay: "etc." also gives "Etc.".
        // Only a first letter from a to z is changed.
        size_t n = words.size();
        for (size_t i = 0; i < n; ++i)
            if (words[i][0] >= 'a' && words[i][0] <= 'z') {
                std::string w = words[i];
                w[0] = static_cast<char>(w[0] - 'a' + 'A');
                words.push_back(w);
            }
    }
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    ostrale_fsm::fsm_writer w(ostrale_fsm::fsm_kind::transducer);
    for (const std::string& word : words) {
        source none{"", ""};
        std::u32string t = decode(none, 0, word);
        // Each word is mapped to itself, so the transducer gives back the abbreviation it
        // recognizes.
        w.add_pair(12, t, t);
    }
    return w.build();
}

namespace {

std::string roman(unsigned n, bool upper) {
    static const std::pair<unsigned, const char*> digits[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
    std::string out;
    // Takes the largest value that still fits, and the subtractive pairs in the table keep four
    // equal digits from arising: 49 takes xl, then ix, giving xlix. For 0 the result is empty.
    for (const auto& d : digits)
        while (n >= d.first) out += d.second, n -= d.first;
    if (upper)
        for (char& c : out) c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The value of a roman numeral written in one case; 0 when it is none.
unsigned roman_value(const std::string& text) {
    if (text.empty()) return 0;
    bool upper = text[0] >= 'A' && text[0] <= 'Z';
    // Comparing with the generated spellings accepts just the regular ones: "iiii" and the mixed
    // "Iv" give 0. The limit is where the table would need a fourth m.
    for (unsigned n = 1; n < 4000; ++n)
        if (roman(n, upper) == text) return n;
    return 0;
}

unsigned number_value(const std::string& text) {
    // The limit of four digits keeps stoul within range. Since 0 also means "no number", a range
    // cannot begin at 0.
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
    return static_cast<unsigned>(std::stoul(text));
}

// Expands the range of a list-marker pattern. A range whose ends are both
// roman numerals is one of roman numerals ({i-l} runs from 1 to 50).
std::vector<std::string> expand_pattern(const source& s, unsigned line, const std::string& pattern) {
    size_t open = pattern.find('{');
    if (open == std::string::npos) {
        if (pattern.find('}') != std::string::npos) throw source_error(s.name, line, "a '}' without its '{'");
        return {pattern};
    }
    size_t close = pattern.find('}', open);
    if (close == std::string::npos) throw source_error(s.name, line, "a '{' without its '}'");
    if (pattern.find('{', close) != std::string::npos)
        throw source_error(s.name, line, "a pattern holds one range at most");
    std::string range = pattern.substr(open + 1, close - open - 1);
    size_t dash = range.find('-');
    if (dash == std::string::npos) throw source_error(s.name, line, "a range is {FIRST-LAST}");
    std::string first = range.substr(0, dash), last = range.substr(dash + 1);
    std::string before = pattern.substr(0, open), after = pattern.substr(close + 1);
    std::vector<std::string> out;
    auto letter = [](const std::string& t, char from, char to) { return t.size() == 1 && t[0] >= from && t[0] <= to; };
    // The order of the tests decides ambiguous ranges: numbers, then roman numerals, then letters.
    // {i-v} gives i, ii, iii, iv, v, whereas {a-c} gives letters because a is no numeral. {c-i}
    // falls through to letters too, since 100 is greater than 1. Ends of different case or in
    // falling order reach the error.
    if (number_value(first) && number_value(last) && number_value(first) <= number_value(last)) {
        for (unsigned n = number_value(first); n <= number_value(last); ++n)
            out.push_back(before + std::to_string(n) + after);
    } else if (roman_value(first) && roman_value(last) && roman_value(first) <= roman_value(last) &&
               (first[0] >= 'a') == (last[0] >= 'a')) {
        bool upper = first[0] < 'a';
        for (unsigned n = roman_value(first); n <= roman_value(last); ++n)
            out.push_back(before + roman(n, upper) + after);
    } else if ((letter(first, 'a', 'z') && letter(last, first[0], 'z')) ||
               (letter(first, 'A', 'Z') && letter(last, first[0], 'Z'))) {
        for (char c = first[0]; c <= last[0]; ++c) out.push_back(before + c + after);
    } else {
        throw source_error(s.name, line,
                           "the range {" + range + "} is none of {1-99}, {a-z}, {A-Z}, {i-xx}, {I-XX} (first to last)");
    }
    return out;
}

// Runs of whitespace count as one separator and the ends are ignored, so no empty word arises,
// unlike with split.
std::vector<std::string> split_blanks(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

}  // namespace

std::string compile_list_items(const std::vector<source>& sources) {
    std::map<std::string, std::set<std::string>> markers;
    for (const source& s : sources) {
        for_each_line(s, [&](unsigned number, const std::string& line) {
            if (skipped(line)) return;
            decode(s, number, line);
            size_t tab = line.find('\t');
            if (tab == std::string::npos || tab == 0)
                throw source_error(s.name, number, "a line is PATTERN<TAB>TAG [TAG...]");
            std::vector<std::string> tags = split_blanks(line.substr(tab + 1));
            if (tags.empty()) throw source_error(s.name, number, "a list marker needs a tag");
            for (const std::string& t : tags)
                if (t.find_first_of("<>") != std::string::npos)
                    throw source_error(s.name, number, "a tag is written without '<' and '>'");
            std::string pattern = line.substr(0, tab);
            if (pattern.find(' ') != std::string::npos)
                throw source_error(s.name, number,
                                   "a list marker holds no blank: the first word of a line is looked up");
            // Patterns may overlap, and a marker gathers the tags of all of them: with {i-iii}
            // tagged A and {a-z} tagged B, "i" gets both and "ii" only A. Each marker then enters
            // the machine once, with its tags sorted.
            for (const std::string& m : expand_pattern(s, number, pattern)) markers[m].insert(tags.begin(), tags.end());
        });
    }
    ostrale_fsm::fsm_writer w(ostrale_fsm::fsm_kind::acceptor);
    source none{"", ""};
    for (const auto& m : markers) {
        std::vector<std::u32string> tags;
        for (const std::string& t : m.second) tags.push_back(decode(none, 0, t));
        w.add_word(12, decode(none, 0, m.first), tags);
    }
    return w.build();
}

namespace {

const std::string kApostrophe = "'", kRightQuote = "\xE2\x80\x99";

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    // Continues behind the inserted text. compile_segmenter also replaces the apostrophe by
    // itself, and without this step that call would find the same place forever.
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// Raises the ASCII letters alone, either all of them or, without all, just the first byte if it is
// one. Other bytes stay, so UTF-8 text remains valid.
std::string ascii_upper(std::string text, bool all) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (!all) break;
    }
    return text;
}

}  // namespace

namespace {

// The characters of an affix as tokens of their own, blank-separated.
std::string affix_tokens(const std::string& affix) {
    std::string out;
    for (size_t i = 0; i < affix.size(); ++i) {
        if (i > 0 && (static_cast<unsigned char>(affix[i]) & 0xC0) != 0x80) out += ' ';
        out += affix[i];
    }
    return out;
}

}  // namespace

std::string compile_segmenter(const std::vector<source>& sources, const progress_fn& progress) {
    std::vector<std::pair<std::string, std::string>> entries;
    // The empty affix at the head of both lists gives each chunk its form without an affix. The
    // lists are applied after all sources are read, so a directive also works on entries that
    // stand before it.
    std::vector<std::string> leading{""}, trailing{""};
    for (const source& s : sources) {
        for_each_line(s, [&](unsigned number, const std::string& line) {
            if (skipped(line)) return;
            decode(s, number, line);
            if (line[0] == '%') {
                std::vector<std::string> words = split_blanks(line.substr(1));
                if (words.size() != 2 || (words[0] != "leading" && words[0] != "trailing"))
                    throw source_error(s.name, number, "a directive is \"%leading AFFIX\" or \"%trailing AFFIX\"");
                (words[0] == "leading" ? leading : trailing).push_back(words[1]);
                return;
            }
            std::vector<std::string> fields = split(line, '\t');
            if (fields.size() != 2) throw source_error(s.name, number, "a line is CHUNK<TAB>TOKEN TOKEN ...");
            const std::string& chunk = fields[0];
            std::vector<std::string> tokens = split_blanks(fields[1]);
            if (chunk.empty() || chunk.find(' ') != std::string::npos)
                throw source_error(s.name, number, "a chunk is not empty and holds no blank");
            std::string joined, output;
            for (const std::string& t : tokens) joined += t, output += (output.empty() ? "" : " ") + t;
            // The tokens put together must give the chunk again: "don't" may be cut into "do n't"
            // but not into "do not". An entry without tokens fails here too. The output is rebuilt
            // with single blanks, whatever the source used.
            if (joined != chunk)
                throw source_error(s.name, number, "the tokens do not spell the chunk \"" + chunk + "\"");
            entries.push_back({chunk, output});
        });
    }
    // The spellings of each entry, then the affixes around each spelling.
    std::vector<std::pair<std::string, std::string>> spelled;
    for (const auto& e : entries) {
        // Six spellings for each entry, three with either apostrophe: "don't" gives don't, Don't
        // and DON'T, and the output is changed alongside. A chunk without an apostrophe yields
        // equal pairs, which the map below drops.
        for (const std::string& quote : {kApostrophe, kRightQuote}) {
            std::string chunk = replace_all(e.first, kApostrophe, quote);
            std::string output = replace_all(e.second, kApostrophe, quote);
            spelled.push_back({chunk, output});
            spelled.push_back({ascii_upper(chunk, false), ascii_upper(output, false)});
            spelled.push_back({ascii_upper(chunk, true), ascii_upper(output, true)});
        }
    }
    std::map<std::string, std::string> pairs;
    size_t total = spelled.size(), done = 0;
    for (const auto& e : spelled) {
        for (const std::string& l : leading) {
            for (const std::string& t : trailing) {
                std::string output = e.second;
                if (!l.empty()) output = affix_tokens(l) + " " + output;
                if (!t.empty()) output += " " + affix_tokens(t);
                // emplace leaves an existing key alone, so where two combinations spell the same
                // chunk, the earlier entry decides the cut. Two leading and three trailing affixes
                // make 3 x 4 = 12 keys from each spelling; "(" before "don't" gives the output "(
                // do n't".
                pairs.emplace(l + e.first + t, output);
            }
        }
        if (progress && ++done % 1024 == 0) progress(done, total);
    }
    ostrale_fsm::fsm_writer w(ostrale_fsm::fsm_kind::transducer);
    source none{"", ""};
    for (const auto& p : pairs) w.add_pair(12, decode(none, 0, p.first), decode(none, 0, p.second));
    // The loop reports only every 1024 spellings, so the end is reported separately.
    if (progress) progress(total, total);
    return w.build();
}

std::string compile_empty(bool transducer) {
    // Nothing is added before build, so the machine is complete but has no entries.
    ostrale_fsm::fsm_writer w(transducer ? ostrale_fsm::fsm_kind::transducer : ostrale_fsm::fsm_kind::acceptor);
    return w.build();
}

}  // namespace ostrale_data
