/*
 * Compiles the text sources of a morphological dictionary into the grammar, conjugation, matrix,
 * connection table, index and tree files of a Japanese tagger. run_japanese reads the sources and
 * hands them to compile_japanese, which parses them in dependency order, since the matrix sizes
 * bound the context numbers of the word lists and the tag map names their parts of speech. The
 * words then get conjugation numbers, reweight turns signed costs into non-negative ones without
 * changing which path is cheapest, and the writers number tags, connections and record offsets
 * consistently across the outputs. Bad input throws source_error, and writing starts only when all
 * six texts are complete.
 */
#include "japanese.h"

#include <dirent.h>
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <tuple>

namespace ostrale_data {

namespace {

// The limits of the kit's formats.
const long long max_cell_cost = 65534;            // stored plus one in 16 bits
// The limit follows from code2, which writes two digits of base 245, each plus 11: 244 * 245 + 244
// = 60024 gives the bytes 255 and 255, and one more would overflow the first byte.
const long long max_code = 60024;                 // a two-byte number of a key record
// In bytes, not characters. 4000 bytes are 32000 bits, so the largest number write_tree stores for
// an inner node is 32000, which leaves the top bit of its two bytes clear; leaves are recognised
// by that bit being set.
const unsigned max_key_bytes = 4000;              // check bits run up to 32766
// code1 adds 11 to a number, so 244 becomes 255, the largest value a byte holds. The forms of a
// type include STEMFORM, which leaves 126 for the dictionary's own.
const unsigned max_types = 244, max_forms = 127;  // a type is one code byte
// Far more than a dictionary has (IPAdic: 1316 x 1316), far less than
// would exhaust a build machine.
const long long max_cells = 16000000;
// The costs the guesser gives its morphemes (a single unknown character
// counts thirty-fold).
const long long guess_cost = 3000, unknown_char_cost = 3000 * 30;
// The shift is per character, and a guessed katakana word's cost cannot
// depend on its length: it is charged as a word of this many characters.
const long long guess_katakana_length = 12;

// Counts the bytes that do not continue a character, so the text must already be checked UTF-8:
// the six bytes of two kanji give 2. Text that is not empty gives at least 1, which reweight
// relies on when it divides by a word's length.
unsigned characters(const std::string& utf8) {
    unsigned n = 0;
    for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// Text of one encoding in another, through iconv.
class converter {
public:
    // If the pair of encodings is unknown the constructor throws, and since the object was then
    // never built, the destructor does not run and iconv_close never sees the invalid handle.
    converter(const std::string& to, const std::string& from) : c_cd(iconv_open(to.c_str(), from.c_str())) {
        if (c_cd == reinterpret_cast<iconv_t>(-1))
            throw source_error(from, 0, "iconv cannot convert from " + from + " to " + to);
    }
    ~converter() { iconv_close(c_cd); }
    // The object owns its iconv handle; a copy would close the same handle a second time.
    converter(const converter&) = delete;
    converter& operator=(const converter&) = delete;

    // False for bytes that are not text of the source encoding.
    bool convert(const std::string& in, std::string& out) {
        out.clear();
        // Returns the descriptor to its initial state. The converter is used for many texts, and
        // an earlier one may have stopped in the middle of a shift sequence.
        iconv(c_cd, nullptr, nullptr, nullptr, nullptr);
        // Four output bytes for each input byte, and 16 more so that shift sequences and empty
        // input have room too. Should it ever be too small, iconv reports an error and the caller
        // gets false, not a cut text.
        std::string buffer(in.size() * 4 + 16, '\0');
        char* from = const_cast<char*>(in.data());
        size_t left = in.size();
        char* to = &buffer[0];
        size_t room = buffer.size();
        if (iconv(c_cd, &from, &left, &to, &room) == static_cast<size_t>(-1)) return false;
        // A call without input writes the sequence that brings a stateful encoding back to its
        // initial state; without it the end of such a text could be missing.
        if (iconv(c_cd, nullptr, nullptr, &to, &room) == static_cast<size_t>(-1)) return false;
        out.assign(buffer.data(), buffer.size() - room);
        return true;
    }

private:
    iconv_t c_cd;
};

// Only the verdict of decode_utf8 is wanted; the decoded characters are thrown away.
bool is_utf8(const std::string& s) {
    std::u32string ignored;
    return decode_utf8(s, ignored);
}

// The lines of a source in UTF-8, with their numbers; comments ("#" at
// the line's start in the definition files) are left to the caller.
std::vector<std::pair<unsigned, std::string>> utf8_lines(const source& s, const std::string& encoding) {
    std::vector<std::pair<unsigned, std::string>> lines;
    const bool identity = encoding == "UTF-8" || encoding == "utf-8" || encoding == "utf8";
    std::unique_ptr<converter> conv;
    // One converter serves all lines of the source; it is opened before the first line, so an
    // unknown encoding is reported even for an empty source.
    if (!identity) conv.reset(new converter("UTF-8", encoding));
    for_each_line(s, [&](unsigned number, const std::string& line) {
        std::string text;
        if (identity)
            text = line;
        else if (!conv->convert(line, text))
            throw source_error(s.name, number, "the line is not " + encoding + " text");
        // Converted lines are checked as well as those taken as they are, so characters and
        // common_prefix may rely on well-formed UTF-8 later on.
        if (!is_utf8(text)) throw source_error(s.name, number, "the line is not UTF-8");
        lines.push_back({number, text});
    });
    return lines;
}

// Fields of a CSV line; a field may be quoted ("" for a quote inside).
std::vector<std::string> csv_fields(const source& s, unsigned number, const std::string& line) {
    // Returns at least one field, even for an empty line. The line a,"b,""c", gives three fields:
    // a, then b,"c, then an empty one, because a comma at the end still opens a field. A quote is
    // special only as the first character of a field.
    std::vector<std::string> fields;
    size_t i = 0;
    while (true) {
        std::string field;
        if (i < line.size() && line[i] == '"') {
            ++i;
            while (true) {
                if (i >= line.size()) throw source_error(s.name, number, "a quoted field is not closed");
                if (line[i] == '"') {
                    // Two quotes stand for one quote inside the field; a single one closes it.
                    // Testing for the pair first is what keeps a doubled quote from ending the
                    // field early.
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
            if (i < line.size() && line[i] != ',')
                throw source_error(s.name, number, "a quoted field is followed by more than a comma");
        } else {
            size_t end = line.find(',', i);
            if (end == std::string::npos) end = line.size();
            field = line.substr(i, end - i);
            i = end;
        }
        fields.push_back(field);
        // Tested before the comma is stepped over: at the end of the line there is no comma and
        // the list is complete, while after a final comma the loop runs once more and adds the
        // empty last field.
        if (i >= line.size()) break;
        ++i;  // the comma
    }
    return fields;
}

// Accepts an optional minus and decimal digits, nothing else: no plus sign, no blanks. The limit
// of 12 characters keeps the sum far from overflowing, and value is left alone when the result is
// false.
bool parse_int(const std::string& text, long long& value) {
    if (text.empty() || text.size() > 12) return false;
    size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    value = text[0] == '-' ? -v : v;
    return true;
}

// Both limits are inclusive. Callers pass the text of a field and its name, so that the message
// tells what was expected along with the file and line.
long long number_field(const source& s, unsigned line, const std::string& text, const char* what, long long lo,
                       long long hi) {
    long long v;
    if (!parse_int(text, v)) throw source_error(s.name, line, std::string(what) + " is not a number: " + text);
    if (v < lo || v > hi)
        throw source_error(
            s.name, line,
            std::string(what) + " " + text + " is out of range " + std::to_string(lo) + " to " + std::to_string(hi));
    return v;
}

// Blank-separated words of a definition line, up to a "#" comment.
std::vector<std::string> words_of(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        // Tested only where a word begins, so a "#" inside a word belongs to it: "a#b #c" gives
        // the one word "a#b".
        if (i >= line.size() || line[i] == '#') break;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
        words.push_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

// --- the tag map -------------------------------------------------------------

struct tag_node {
    std::string name;
    // Parent and children are indices into tag_map::nodes, not pointers, because the vector moves
    // its elements while add_tag lets it grow. -1 marks a tag with no parent tag.
    int parent = -1;
    std::vector<int> children;
    // Set while the word lists are read, as soon as one word of this tag has a conjugation type;
    // the grammar must therefore be written after them.
    bool conjugating = false;
    unsigned index = 0;  // in the grammar, pre-order from the root (0)
    std::string pos;     // the dictionary's 4-tuple, for the grammar's notes
};

// A line that points into unk.def: category and pos joined by a comma are the key of the
// definition whose contexts and cost are used. The line number is kept because that lookup can
// fail only later, when unk.def has been read. For the ASCII symbols the tag stays empty.
struct guess_target {
    std::string tag, category, pos;
    unsigned line;
};

// The nodes in order of creation, with the ways to find them by name and by part of speech. The
// order of roots and of each node's children decides the tag numbers, so the order of lines in the
// tag file matters to the output.
struct tag_map {
    std::vector<tag_node> nodes;
    std::map<std::string, int> by_name;
    std::map<std::string, int> by_pos;  // 4-tuple "a,b,c,d" -> node
    std::vector<int> roots;
    std::vector<guess_target> guesses;
    guess_target symbols;  // category empty: none
};

// The name a tag's parent has: the name up to its last '+' or '-'.
std::string parent_name(const std::string& name) {
    // "Nn+Kata" gives "Nn", and "Nn" gives the empty string, which add_tag takes as having no
    // parent. A sign in first place does not count as a separator, since the parent's name would
    // be empty.
    size_t cut = name.find_last_of("+-");
    if (cut == std::string::npos || cut == 0) return "";
    return name.substr(0, cut);
}

// write_tag puts names into the grammar without quoting, so characters with a meaning in an
// S-expression are kept out here. NIL and the names of the sentence boundary are refused because
// they would be read as something else than a tag.
bool valid_tag_name(const std::string& name) {
    if (name.empty() || name == "NIL" || name == "EOS" || name == "BOS/EOS") return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
              c == '_'))
            return false;
    return name.back() != '+' && name.back() != '-';
}

// Finds the tag or creates it together with its missing ancestors, and returns its index. A parent
// created this way has no part of speech yet; a later line of the file may still give it one.
int add_tag(tag_map& map, const std::string& name) {
    auto found = map.by_name.find(name);
    if (found != map.by_name.end()) return found->second;
    std::string up = parent_name(name);
    int parent = up.empty() ? -1 : add_tag(map, up);
    tag_node node;
    node.name = name;
    node.parent = parent;
    // Taken after the recursive call, which may itself have added nodes; taken earlier, the index
    // would belong to an ancestor.
    const int index = static_cast<int>(map.nodes.size());
    map.nodes.push_back(node);
    map.by_name[name] = index;
    if (parent < 0)
        map.roots.push_back(index);
    else
        map.nodes[static_cast<size_t>(parent)].children.push_back(index);
    return index;
}

// Lines "TAG<TAB>POS1,POS2,POS3,POS4" (a dictionary tag), "TAG" (a tag of
// its own), and "%guess<TAB>TAG<TAB>CATEGORY,POS1,POS2,POS3,POS4" (the
// unknown-word definition whose costs the guesser's tag takes).
tag_map read_tag_map(const source& s, const std::vector<std::string>& guessed) {
    // Runs in three steps: the lines build the tree, then the guesser's needs are checked against
    // the whole file, and last the tags are numbered. The checks wait until the end so that a
    // %guess line may stand before the line of its tag.
    tag_map map;
    for_each_line(s, [&](unsigned number, const std::string& line) {
        if (line.empty() || line[0] == '#') return;
        if (!is_utf8(line)) throw source_error(s.name, number, "the line is not UTF-8");
        std::vector<std::string> parts;
        size_t at = 0;
        while (true) {
            size_t tab = line.find('\t', at);
            parts.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
            if (tab == std::string::npos) break;
            at = tab + 1;
        }
        if (parts[0] == "%ascii-symbols") {
            // Four commas mean a category and four fields. SYMBOL,a,b,c,d is split at the first
            // comma into the category SYMBOL and the part of speech a,b,c,d. A second line of this
            // kind replaces the first.
            if (parts.size() != 2 || std::count(parts[1].begin(), parts[1].end(), ',') != 4)
                throw source_error(s.name, number, "%ascii-symbols takes CATEGORY and a 4-field part of speech");
            const size_t comma = parts[1].find(',');
            map.symbols = {"", parts[1].substr(0, comma), parts[1].substr(comma + 1), number};
            return;
        }
        if (parts[0] == "%guess") {
            if (parts.size() != 3) throw source_error(s.name, number, "%guess takes a tag and CATEGORY,POS");
            size_t comma = parts[2].find(',');
            if (comma == std::string::npos || comma == 0 || std::count(parts[2].begin(), parts[2].end(), ',') != 4)
                throw source_error(s.name, number, "%guess takes CATEGORY and a 4-field part of speech");
            map.guesses.push_back({parts[1], parts[2].substr(0, comma), parts[2].substr(comma + 1), number});
            return;
        }
        if (parts.size() > 2) throw source_error(s.name, number, "a tag line is TAG or TAG<TAB>POS");
        if (!valid_tag_name(parts[0]))
            throw source_error(s.name, number, "not a tag name (letters, digits, '+', '-', '_'): " + parts[0]);
        // Only a tag that already has a part of speech counts as mapped. A line for "Nn+G" creates
        // "Nn" on the way, and a later line for "Nn" must still be able to fill it in.
        if (map.by_name.count(parts[0]) && map.nodes[static_cast<size_t>(map.by_name[parts[0]])].pos.size())
            throw source_error(s.name, number, "the tag " + parts[0] + " is mapped twice");
        int node = add_tag(map, parts[0]);
        if (parts.size() == 2) {
            if (std::count(parts[1].begin(), parts[1].end(), ',') != 3)
                throw source_error(s.name, number, "a part of speech has 4 fields: " + parts[1]);
            // Each part of speech leads to one tag, as a word line carries nothing else to choose
            // between two.
            if (map.by_pos.count(parts[1]))
                throw source_error(s.name, number, "the part of speech " + parts[1] + " is mapped twice");
            map.by_pos[parts[1]] = node;
            map.nodes[static_cast<size_t>(node)].pos = parts[1];
        }
    });
    for (const guess_target& g : map.guesses)
        if (!map.by_name.count(g.tag)) throw source_error(s.name, g.line, "the guessed tag " + g.tag + " is not a tag");
    // compile_japanese takes the %guess entry of each of these names without checking again, so a
    // missing one has to be reported here.
    for (const std::string& needed : guessed) {
        if (!map.by_name.count(needed))
            throw source_error(s.name, 0, std::string("the guesser's tag ") + needed + " is missing");
        bool has_guess = false;
        for (const guess_target& g : map.guesses) has_guess = has_guess || g.tag == needed;
        if (!has_guess) throw source_error(s.name, 0, std::string("no %guess line for the guesser's tag ") + needed);
    }
    // Pre-order numbering from 1 (0 is the root, BOS/EOS).
    unsigned next = 1;
    // The stack is filled in reverse so that the first root comes off first. With the roots A and
    // B and the children A+x and A+y the numbers are A 1, A+x 2, A+y 3, B 4: a parent's number is
    // lower than those of its descendants.
    std::vector<int> stack(map.roots.rbegin(), map.roots.rend());
    while (!stack.empty()) {
        int n = stack.back();
        stack.pop_back();
        map.nodes[static_cast<size_t>(n)].index = next++;
        const auto& ch = map.nodes[static_cast<size_t>(n)].children;
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(*it);
    }
    // next is one past the last number given, so 4095 tags leave it at 4096, which still passes.
    if (next > 4096) throw source_error(s.name, 0, "more than 4095 tags");
    return map;
}

// An atom of the S-expression files that reads back as the text.
std::string atom(const std::string& s) {
    // The empty text and NIL need quotes although they hold no special character: unquoted, one
    // would vanish and the other would read as the empty list.
    bool plain = !s.empty() && s != "NIL";
    for (char c : s)
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '(' || c == ')' || c == ';' || c == '"' ||
            c == '\'' || c == '\\')
            plain = false;
    if (plain) return s;
    std::string quoted = "\"";
    for (char c : s) {
        // Within the quotes only the quote and the backslash need a backslash before them: a"b is
        // written "a\"b". Going byte by byte is fine for UTF-8, whose multi-byte characters hold
        // no ASCII bytes.
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// Writes the tag and its descendants, parent first and children in their stored order, which is
// the order in which read_tag_map numbered them. The grammar itself holds no numbers, so the two
// orders must stay the same. The caller adds the final newline.
void write_tag(const tag_map& map, int n, int depth, std::string& out) {
    const tag_node& node = map.nodes[static_cast<size_t>(n)];
    const std::string indent(static_cast<size_t>(depth) * 2, ' ');
    if (!node.pos.empty()) out += indent + "; " + node.pos + "\n";
    out += indent + "(" + node.name + (node.conjugating ? "%" : "");
    for (int c : node.children) {
        out += "\n";
        write_tag(map, c, depth + 1, out);
    }
    out += ")";
}

// Must run after the word lists are read, because the "%" marks depend on what they contain.
std::string write_grammar(const tag_map& map) {
    std::string out =
        ";; Japanese part-of-speech tags, made by ostdata from IPAdic's parts of speech\n"
        ";; (tools/ostdata/sources/japanese-std.tags.txt maps each 4-tuple to a name).\n"
        ";; A tag's parent is its name up to the last '+' or '-'; '%' marks a tag\n"
        ";; whose words conjugate. The comment before a tag is its part of speech.\n";
    for (int r : map.roots) {
        write_tag(map, r, 0, out);
        out += "\n";
    }
    return out;
}

// --- the dictionary ------------------------------------------------------------

struct entry {
    // In UTF-8. The base is empty where the dictionary has "*", and for the ASCII symbols that are
    // added later.
    std::string surface, base;
    // The left context is a column of the matrix and the right context a row: a connection is
    // looked up with the right context of the earlier word and the left context of the later one.
    unsigned left, right, tag;  // tag: node of the map
    int cost;
    // Both empty for a word that does not conjugate; make_conjugations then leaves type and form
    // at 0.
    std::string ctype, cform;
    unsigned type = 0, form = 0;  // numbers in the conjugation file
};

struct definition_line {
    unsigned left, right;
    int cost;
    std::string pos;
};

// The conjugation types and forms: each type's forms numbered from 1,
// STEMFORM first (the form the stemmer appends), then the dictionary's
// forms in byte order; types in byte order from 1.
struct conjugations {
    // Type number t stands at types[t - 1], and its form number f at forms[t - 1][f - 1], since 0
    // means no conjugation in the records.
    std::vector<std::string> types;
    std::vector<std::vector<std::pair<std::string, std::string>>> forms;  // name, ending
};

// Compares bytes, then steps back to the start of a character. か (E3 81 8B) and き (E3 81 8D) share
// two bytes but no character, so their common prefix is empty, while 書か and 書き give 書. Without the
// step back a stem could end inside a character.
std::string common_prefix(const std::string& a, const std::string& b) {
    size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
    while (n > 0 && n < a.size() && (static_cast<unsigned char>(a[n]) & 0xC0) == 0x80) --n;
    return a.substr(0, n);
}

// Numbers the types and forms, writes the numbers into the entries, and works out the endings. The
// entries must be complete by then, as one more form would shift the numbers of those after it.
conjugations make_conjugations(std::vector<entry>& entries, const std::string& where) {
    // The sorted containers make the numbers depend on the names alone, not on the order of the
    // word lists.
    std::map<std::string, std::set<std::string>> form_names;
    for (const entry& e : entries)
        if (!e.ctype.empty()) form_names[e.ctype].insert(e.cform);
    if (form_names.size() > max_types) throw source_error(where, 0, "more than 244 conjugation types");
    conjugations c;
    std::map<std::string, unsigned> type_number;
    std::map<std::pair<std::string, std::string>, unsigned> form_number;
    for (const auto& t : form_names) {
        if (t.second.size() + 1 > max_forms)
            throw source_error(where, 0, "more than 126 forms in the conjugation type " + t.first);
        type_number[t.first] = static_cast<unsigned>(c.types.size() + 1);
        c.types.push_back(t.first);
        c.forms.push_back({{"STEMFORM", ""}});
        // Number 1 is taken by STEMFORM, added just before with an ending that is filled in at the
        // end.
        unsigned f = 2;
        for (const std::string& name : t.second) {
            form_number[{t.first, name}] = f++;
            c.forms.back().push_back({name, ""});
        }
    }
    // Endings: a lemma's stem is what all its forms share; a form's ending
    // is what its surfaces most often add to the stem.
    std::map<std::pair<std::string, std::string>, std::string> stems;  // (type, base) -> stem
    for (entry& e : entries) {
        if (e.ctype.empty()) continue;
        e.type = type_number[e.ctype];
        e.form = form_number[{e.ctype, e.cform}];
        auto key = std::make_pair(e.ctype, e.base);
        auto it = stems.find(key);
        // The first surface is compared with the base form and each further one with what is left,
        // so the stem is a prefix of the base and of every surface of the lemma. The substr calls
        // below depend on that.
        if (it == stems.end())
            stems[key] = common_prefix(e.surface, e.base);
        else
            it->second = common_prefix(it->second, e.surface);
    }
    std::map<std::pair<unsigned, unsigned>, std::map<std::string, size_t>> endings;
    std::map<unsigned, std::map<std::string, size_t>> basic;
    // Needs a second pass, because a stem may still shrink until the last form of its lemma has
    // been seen. For 書か, 書き and 書く the stem is 書, the endings are か, き and く, and the basic ending
    // is く.
    for (const entry& e : entries) {
        if (!e.type) continue;
        const std::string& stem = stems[{e.ctype, e.base}];
        ++endings[{e.type, e.form}][e.surface.substr(stem.size())];
        ++basic[e.type][e.base.substr(stem.size())];
    }
    auto most = [](const std::map<std::string, size_t>& counts) {
        std::string best;
        size_t n = 0;
        // Visits the endings in byte order and replaces the best only for a strictly higher count,
        // so a tie goes to the first in byte order and the result is the same on every run. No
        // counts at all give the empty ending.
        for (const auto& c : counts)
            if (c.second > n) best = c.first, n = c.second;
        return best;
    };
    for (unsigned t = 1; t <= c.types.size(); ++t) {
        auto& forms = c.forms[t - 1];
        forms[0].second = most(basic[t]);
        for (unsigned f = 2; f <= forms.size(); ++f) forms[f - 1].second = most(endings[{t, f}]);
    }
    return c;
}

std::string write_cforms(const conjugations& c) {
    std::string out = ";; Japanese conjugation types and forms, made by ostdata from IPAdic.\n";
    for (size_t t = 0; t < c.types.size(); ++t) {
        out += "(" + atom(c.types[t]) + "\n  (";
        for (const auto& f : c.forms[t])
            out += "\n    (" + atom(f.first) + " " + (f.second.empty() ? std::string("*") : atom(f.second)) + ")";
        out += "))\n";
    }
    // The text is built in UTF-8 and converted as a whole. The output is EUC-JP whatever encoding
    // the sources have, so a name with a character outside EUC-JP cannot be written and is an
    // error.
    converter to_euc("EUC-JP", "UTF-8");
    std::string bytes;
    if (!to_euc.convert(out, bytes)) throw source_error("cforms", 0, "a conjugation name has no EUC-JP form");
    return bytes;
}

// --- numbers of the key records ------------------------------------------------

std::string code2(long long v) { return std::string{static_cast<char>(v / 245 + 11), static_cast<char>(v % 245 + 11)}; }
// The offset of 11 keeps code bytes in the range 11 to 255, so no number, not even 0, produces the
// NUL that separates the strings of a record.
std::string code1(unsigned v) { return std::string(1, static_cast<char>(v + 11)); }

// Bit 0 is the highest bit of the first byte, so comparing bit by bit gives the same order as
// comparing unsigned bytes. In "a" (0x61) bit 0 is 0 and bit 1 is 1.
int bit_of(const std::string& key, unsigned bit) {
    const size_t byte = bit / 8;
    if (byte >= key.size()) return 0;
    return (static_cast<unsigned char>(key[byte]) >> (7 - bit % 8)) & 1;
}

// Highest byte first, whatever the machine's byte order, so that the flag bits of a leaf stand in
// its first byte.
void put32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// The tree over sorted, distinct keys in pre-order: the keys [lo, hi)
// share every bit before `from`; the first bit at which the first and the
// last differ splits them (bits past a key's end are 0, which is the
// keys' byte order).
void write_tree(const std::vector<const std::string*>& keys, const std::vector<std::vector<uint32_t>>& records,
                size_t lo, size_t hi, unsigned from, std::string& tree) {
    // Pending key ranges are kept on a stack of their own rather than in recursion, as the tree
    // can get as deep as the number of keys that extend one another.
    struct task {
        size_t lo, hi;
        unsigned from;
    };
    std::vector<task> stack{{lo, hi, from}};
    while (!stack.empty()) {
        task t = stack.back();
        stack.pop_back();
        // One key is left: a leaf, one 32-bit number for each of its records. The top bit marks a
        // leaf, the next one the last record, and 30 bits remain for the offset. Records at 8 and
        // 40 give 0x80000008 and 0xC0000028.
        if (t.hi - t.lo == 1) {
            const std::vector<uint32_t>& offsets = records[t.lo];
            for (size_t i = 0; i < offsets.size(); ++i)
                put32(tree, 0x80000000u | (i + 1 == offsets.size() ? 0x40000000u : 0u) | offsets[i]);
            continue;
        }
        // Looking at the first and last key is enough, because the keys are sorted. The search
        // ends only if the two differ in some bit, hence the need for distinct keys without NUL
        // bytes. For "a" and "b" it stops at bit 6.
        unsigned bit = t.from;
        while (bit_of(*keys[t.lo], bit) == bit_of(*keys[t.hi - 1], bit)) ++bit;
        // The last key of the range has a 1 at this bit and the first has a 0, so the scan ends
        // inside the range and both halves hold at least one key.
        size_t split = t.lo;
        while (bit_of(*keys[split], bit) == 0) ++split;
        const unsigned value = bit + 1;
        tree += static_cast<char>(value >> 8);
        tree += static_cast<char>(value & 0xFF);
        // The right half goes on the stack first, so the left half is written directly after its
        // node and the right half after the whole left subtree. No links are stored; the position
        // alone tells the halves apart.
        stack.push_back({split, t.hi, bit + 1});
        stack.push_back({t.lo, split, bit + 1});
    }
}

}  // namespace

// --- the reweighting -------------------------------------------------------------

reweighting reweight(const std::vector<int>& costs, unsigned rows, unsigned columns,
                     const std::vector<word_context>& words) {
    // Potentials are shortest distances from a source joined to every
    // context: an arc row r -> column l weighing C(r,l), and for each word
    // an arc column l -> row r weighing w + K. They exist for a K exactly
    // when no cycle is negative; Bellman-Ford finds them or runs on.
    std::vector<long long> by_column(static_cast<size_t>(rows) * columns);
    // The same costs turned round, so that the inner loop of solve, which runs over the rows of
    // one column, reads consecutive memory.
    for (unsigned r = 0; r < rows; ++r)
        for (unsigned l = 0; l < columns; ++l)
            by_column[static_cast<size_t>(l) * rows + r] = costs[static_cast<size_t>(r) * columns + l];
    // The rounds a probe may take before it counts as infeasible: enough
    // for every small source, and a bound on the build's time for a large
    // one (a K that only just works then counts as too small).
    const unsigned round_limit = std::min(rows + columns + 2, 400u);
    // True when it found potentials for shift k that make both cost kinds non-negative: C(r,l) +
    // row[r] - column[l], and w + k * length - row[right] + column[left]. Along a path the
    // potentials cancel between neighbours, and the shift adds k for each character whatever the
    // segmentation, so the cheapest path stays the cheapest. If false, out holds an unfinished
    // state.
    auto solve = [&](long long k, reweighting& out) {
        // Starting from 0 stands for the source that reaches every context at no cost. Values are
        // only ever lowered from there, so no potential ends above 0.
        out.row.assign(rows, 0);
        out.column.assign(columns, 0);
        for (unsigned round = 0; round < round_limit; ++round) {
            bool changed = false;
            for (unsigned l = 0; l < columns; ++l) {
                const long long* c = &by_column[static_cast<size_t>(l) * rows];
                long long best = out.column[l];
                for (unsigned r = 0; r < rows; ++r) best = std::min(best, out.row[r] + c[r]);
                if (best < out.column[l]) out.column[l] = best, changed = true;
            }
            for (const word_context& w : words) {
                const long long v = out.column[w.left] + w.cost + k * w.length;
                if (v < out.row[w.right]) out.row[w.right] = v, changed = true;
            }
            // A round without a change means that every inequality holds, so the potentials are
            // final.
            if (!changed) return true;
        }
        return false;
    };
    // A shift that always works: no potential on the rows, each column's
    // least cost on the columns.
    long long high = 0;
    {
        std::vector<long long> least(columns, 0);
        for (unsigned r = 0; r < rows; ++r)
            for (unsigned l = 0; l < columns; ++l)
                least[l] = std::min(least[l], static_cast<long long>(costs[static_cast<size_t>(r) * columns + l]));
        // Rounds up to the smallest shift that covers the word. With a least connection of -200, a
        // word cost of 100 and length 2 it is (200 - 100 + 1) / 2 = 50, and 100 - 200 + 2 * 50 is
        // exactly 0. The length must be at least 1.
        for (const word_context& w : words) high = std::max(high, (-least[w.left] - w.cost + w.length - 1) / w.length);
    }
    reweighting result;
    long long low = 0;
    // Binary search for the smallest workable shift. It relies on a larger shift only making the
    // word arcs heavier, so that what works for one value works for those above it.
    while (low < high) {
        const long long mid = low + (high - low) / 2;
        if (solve(mid, result))
            high = mid;
        else
            low = mid + 1;
    }
    // Solved once more because the last probe may have been a failed one and left its state in
    // result. This can fail only if high is still the starting bound, and for that bound the plain
    // solution below is valid.
    if (!solve(high, result)) {
        // Only the plain solution is left: rows 0, columns their least cost.
        result.row.assign(rows, 0);
        result.column.assign(columns, 0);
        for (unsigned r = 0; r < rows; ++r)
            for (unsigned l = 0; l < columns; ++l)
                result.column[l] =
                    std::min(result.column[l], static_cast<long long>(costs[static_cast<size_t>(r) * columns + l]));
    }
    result.shift = high;
    return result;
}

// The sources are read in the order they need one another: tags, matrix sizes, categories, unknown
// words, word lists. Everything after that works on the complete list of entries, and any error
// leaves through source_error before a result exists.
japanese_files compile_japanese(const japanese_sources& src, const progress_fn& progress) {
    tag_map map = read_tag_map(src.tag_map, src.guessed);

    // matrix.def: "RIGHTS LEFTS", then "RIGHT LEFT COST" lines; cells not
    // given cost 0, as in MeCab.
    unsigned rows = 0, columns = 0;
    // Stored row by row: the cost between right context r and left context l is at r * columns +
    // l.
    std::vector<int> costs;
    {
        const std::string& text = src.matrix.text;
        const char* p = text.data();
        const char* end = p + text.size();
        unsigned number = 0;
        while (p < end) {
            const char* eol = static_cast<const char*>(memchr(p, '\n', static_cast<size_t>(end - p)));
            if (!eol) eol = end;
            ++number;
            long long v[3];
            int n = 0;
            const char* q = p;
            // Goes on to a fourth number although v holds three, so that a line with too many is
            // refused by the n == 3 test below instead of having its tail ignored.
            while (q < eol && n < 4) {
                while (q < eol && (*q == ' ' || *q == '\t' || *q == '\r')) ++q;
                if (q == eol) break;
                bool neg = *q == '-';
                if (neg) ++q;
                if (q == eol || *q < '0' || *q > '9' || n == 3)
                    throw source_error(src.matrix.name, number, "a line holds numbers only (two, then three)");
                long long x = 0;
                int digits = 0;
                while (q < eol && *q >= '0' && *q <= '9') {
                    // Nine digits stay below 10^9, so neither x nor the later product of the two
                    // sizes, each at most 32000 by then, can overflow.
                    if (++digits > 9) throw source_error(src.matrix.name, number, "a number is too long");
                    x = x * 10 + (*q++ - '0');
                }
                v[n++] = neg ? -x : x;
            }
            p = eol + 1;
            if (n == 0) continue;
            // Zero rows mean that the sizes line is still to come; sizes below 1 are refused, so
            // this is true for one line only.
            if (rows == 0) {
                if (n != 2 || v[0] < 1 || v[1] < 1 || v[0] > 32000 || v[1] > 32000)
                    throw source_error(src.matrix.name, number, "the first line holds the two sizes (1 to 32000)");
                // Checked before the table is allocated, as each size alone may be acceptable
                // while the product is not: 32000 x 32000 would be over a thousand million cells.
                if (v[0] * v[1] > max_cells)
                    throw source_error(src.matrix.name, number,
                                       "more than " + std::to_string(max_cells) + " connections");
                rows = static_cast<unsigned>(v[0]);
                columns = static_cast<unsigned>(v[1]);
                costs.assign(static_cast<size_t>(rows) * columns, 0);
                continue;
            }
            if (n != 3) throw source_error(src.matrix.name, number, "a cost line is RIGHT LEFT COST");
            if (v[0] < 0 || v[0] >= rows || v[1] < 0 || v[1] >= columns)
                throw source_error(src.matrix.name, number, "a context number is outside the sizes");
            if (v[2] < -32768 || v[2] > 32767) throw source_error(src.matrix.name, number, "a cost is out of range");
            // If a pair is listed twice, the later line counts.
            costs[static_cast<size_t>(v[0]) * columns + static_cast<size_t>(v[1])] = static_cast<int>(v[2]);
        }
        if (rows == 0) throw source_error(src.matrix.name, 0, "no sizes line");
    }

    // char.def: categories "NAME INVOKE GROUP LENGTH" and code ranges
    // "0xXXXX[..0xYYYY] NAME...". Only the category names are used here
    // (the kit's guesser has its own character classes).
    std::set<std::string> categories;
    struct code_range {
        long long low, high;
        std::string category;  // the first one named
    };
    std::vector<code_range> code_ranges;
    {
        // Keeps all the categories a range names, with the line number, because a range may stand
        // before the lines that define its categories; the names are checked when the whole file
        // is read.
        std::vector<std::pair<unsigned, std::vector<std::string>>> ranges;
        for (const auto& l : utf8_lines(src.char_def, src.encoding)) {
            std::vector<std::string> w = words_of(l.second);
            if (w.empty()) continue;
            if (w[0].compare(0, 2, "0x") == 0) {
                if (w.size() < 2) throw source_error(src.char_def.name, l.first, "a code range names no category");
                const size_t dots = w[0].find("..");
                char* end = nullptr;
                const long long low = std::strtoll(w[0].c_str() + 2, &end, 16);
                long long high = low;
                if (dots != std::string::npos) high = std::strtoll(w[0].c_str() + dots + 4, &end, 16);
                if (w[0].size() < 3 || *end != '\0' || high < low ||
                    (dots != std::string::npos && w[0].compare(dots + 2, 2, "0x")))
                    throw source_error(src.char_def.name, l.first, "a code range is 0xXXXX or 0xXXXX..0xYYYY");
                // The line "0x0030..0x0039 NUMERIC" is kept as 48 to 57 with the category NUMERIC;
                // a single code has both limits equal.
                code_ranges.push_back({low, high, w[1]});
                ranges.push_back({l.first, std::vector<std::string>(w.begin() + 1, w.end())});
                continue;
            }
            long long x;
            // The three numbers only have to be numbers; x is overwritten each time and its value
            // is not used.
            if (w.size() != 4 || !parse_int(w[1], x) || !parse_int(w[2], x) || !parse_int(w[3], x))
                throw source_error(src.char_def.name, l.first, "a category line is NAME INVOKE GROUP LENGTH");
            categories.insert(w[0]);
        }
        for (const auto& r : ranges)
            for (const std::string& c : r.second)
                if (!categories.count(c))
                    throw source_error(src.char_def.name, r.first, "the category " + c + " is not defined");
        if (!categories.count("DEFAULT")) throw source_error(src.char_def.name, 0, "no DEFAULT category");
    }

    // unk.def: "CATEGORY,LEFT,RIGHT,COST,POS1,...,POS4,..."
    std::map<std::string, definition_line> unknown;  // "CATEGORY,POS" -> line
    for (const auto& l : utf8_lines(src.unk_def, src.encoding)) {
        if (l.second.empty()) continue;
        std::vector<std::string> f = csv_fields(src.unk_def, l.first, l.second);
        if (f.size() < 8) throw source_error(src.unk_def.name, l.first, "a line has at least 8 fields");
        if (!categories.count(f[0]))
            throw source_error(src.unk_def.name, l.first, "the category " + f[0] + " is not in char.def");
        definition_line d;
        // The matrix has been read by now, so rows and columns are at least 1 and the upper limit
        // cannot wrap around.
        d.left = static_cast<unsigned>(number_field(src.unk_def, l.first, f[1], "the left context", 0, columns - 1));
        d.right = static_cast<unsigned>(number_field(src.unk_def, l.first, f[2], "the right context", 0, rows - 1));
        d.cost = static_cast<int>(number_field(src.unk_def, l.first, f[3], "the cost", -32768, 32767));
        d.pos = f[4] + "," + f[5] + "," + f[6] + "," + f[7];
        // emplace leaves an existing key alone: of several lines with the same category and part
        // of speech the first counts.
        unknown.emplace(f[0] + "," + d.pos, d);
    }

    // The word lists.
    std::vector<entry> entries;
    size_t total_lines = 0;
    // Counts newlines, empty lines included, so the total is a measure for the progress display
    // and not the exact number of words.
    for (const source& s : src.csv) total_lines += static_cast<size_t>(std::count(s.text.begin(), s.text.end(), '\n'));
    for (const source& s : src.csv) {
        for (const auto& l : utf8_lines(s, src.encoding)) {
            if (l.second.empty()) continue;
            std::vector<std::string> f = csv_fields(s, l.first, l.second);
            if (f.size() < 11) throw source_error(s.name, l.first, "a word line has at least 11 fields");
            entry e;
            e.surface = f[0];
            if (e.surface.empty()) throw source_error(s.name, l.first, "the surface is empty");
            if (e.surface.size() > max_key_bytes) throw source_error(s.name, l.first, "the surface is too long");
            e.left = static_cast<unsigned>(number_field(s, l.first, f[1], "the left context", 0, columns - 1));
            e.right = static_cast<unsigned>(number_field(s, l.first, f[2], "the right context", 0, rows - 1));
            e.cost = static_cast<int>(number_field(s, l.first, f[3], "the cost", -32768, 32767));
            const std::string pos = f[4] + "," + f[5] + "," + f[6] + "," + f[7];
            auto tag = map.by_pos.find(pos);
            if (tag == map.by_pos.end())
                throw source_error(s.name, l.first, "the part of speech " + pos + " has no tag in " + src.tag_map.name);
            e.tag = static_cast<unsigned>(tag->second);
            if (f[8] != "*") {
                if (f[9] == "*") throw source_error(s.name, l.first, "a conjugating word has no form");
                e.ctype = f[8];
                e.cform = f[9];
                map.nodes[tag->second].conjugating = true;
            }
            // Fields 8, 9 and 10 are the conjugation type, its form and the base form; "*" stands
            // for none.
            e.base = f[10] == "*" ? "" : f[10];
            if (e.base.size() > max_key_bytes) throw source_error(s.name, l.first, "the base form is too long");
            entries.push_back(std::move(e));
            if (progress && entries.size() % 50000 == 0) progress(entries.size(), total_lines);
        }
    }
    // ASCII symbols: MeCab makes them unknown words of their character
    // category; here they are words, so that the guesser does not run one
    // into the letters around it.
    if (!map.symbols.category.empty()) {
        auto d = unknown.find(map.symbols.category + "," + map.symbols.pos);
        auto tag = map.by_pos.find(map.symbols.pos);
        if (d == unknown.end() || tag == map.by_pos.end())
            throw source_error(
                src.tag_map.name, map.symbols.line,
                "%ascii-symbols needs an unk.def line and a tag for " + map.symbols.category + "," + map.symbols.pos);
        // A symbol that the word lists already hold keeps its own entry, cost and tag.
        std::set<std::string> known;
        for (const entry& e : entries)
            if (e.surface.size() == 1) known.insert(e.surface);
        // The printable ASCII characters without the space, 0x21 to 0x7E.
        for (int c = 0x21; c < 0x7F; ++c) {
            std::string category;
            for (const code_range& r : code_ranges)
                if (c >= r.low && c <= r.high) category = r.category;  // the last line wins, as in MeCab
            const std::string surface(1, static_cast<char>(c));
            // A character that no code range covers has an empty category and is skipped too,
            // since the symbols' category is known not to be empty here.
            if (category != map.symbols.category || known.count(surface)) continue;
            entry e;
            e.surface = surface;
            e.left = d->second.left;
            e.right = d->second.right;
            e.cost = d->second.cost;
            e.tag = static_cast<unsigned>(tag->second);
            entries.push_back(e);
        }
    }
    const conjugations conj = make_conjugations(entries, src.csv.empty() ? "csv" : src.csv[0].name);

    // The reweighting over the contexts the words use.
    std::map<std::tuple<unsigned, unsigned, unsigned>, int> least;  // (left, right, length)
    for (const entry& e : entries) {
        // One word for each pair of contexts and length is enough, the cheapest: once its cost is
        // non-negative, dearer words with the same key are as well. This keeps the rounds of
        // reweight short.
        auto key = std::make_tuple(e.left, e.right, characters(e.surface));
        auto it = least.find(key);
        if (it == least.end() || e.cost < it->second) least[key] = e.cost;
    }
    std::vector<word_context> contexts;
    for (const auto& x : least)
        contexts.push_back({std::get<0>(x.first), std::get<1>(x.first), std::get<2>(x.first), x.second});
    const reweighting rw = reweight(costs, rows, columns, contexts);
    const long long K = rw.shift;

    japanese_files files;
    japanese_stats& st = files.stats;
    st.shift = K;
    // Forces a cost into 0 to hi and counts each cut; the count appears in the closing message. A
    // cut cost no longer matches its source exactly, so a high count means that the choice between
    // paths may differ.
    auto clamp = [&](long long v, long long hi) {
        if (v < 0) return ++st.clamped, 0LL;
        if (v > hi) return ++st.clamped, hi;
        return v;
    };

    // Connection entries: 0 the sentence boundary, then one per guesser
    // tag (the first entry of a tag is its default), then the words'
    // (context, tag, conjugation) combinations in order, then a default
    // for each tag that has none yet (a parent tag: its first child's).
    struct connection {
        // Row and column are the matrix positions for the right and left side of a morpheme; pos
        // is the grammar number of its tag, and type and form its conjugation, 0 for none.
        unsigned row, column, pos, type, form;
    };
    std::vector<connection> connections{{0, 0, 0, 0, 0}};
    std::vector<std::vector<long long>> guess_columns;  // extra matrix columns
    std::map<unsigned, size_t> first_of_tag;            // grammar index -> entry
    for (const std::string& name : src.guessed) {
        const guess_target* g = nullptr;
        // Finds the %guess line of this name, the last one if there are several. read_tag_map has
        // made sure that there is one.
        for (const guess_target& x : map.guesses)
            if (x.tag == name) g = &x;
        auto d = unknown.find(g->category + "," + g->pos);
        if (d == unknown.end())
            throw source_error(src.tag_map.name, g->line,
                               "unk.def has no line " + g->category + "," + g->pos + " for " + g->tag);
        // The guessed morpheme costs as MeCab's unknown word would:
        // connection plus word cost, reweighted, less what the guesser adds.
        const long long own = name == "Nn+G" ? unknown_char_cost : guess_cost;
        const long long length = name == "Nn+Kata" ? guess_katakana_length : 1;
        std::vector<long long> column(rows);
        // The column potential is absent because it would cancel: the word cost adds it and the
        // connection subtracts it. With a connection of 200, a word cost of 5000, a shift of 100
        // and potentials of 0, the cell is 200 + 5000 + 100 - 3000 = 2300 for a tag of length 1.
        for (unsigned r = 0; r < rows; ++r)
            column[r] = clamp(costs[static_cast<size_t>(r) * columns + d->second.left] + rw.row[r] + d->second.cost -
                                  rw.row[d->second.right] + K * length - own,
                              max_cell_cost);
        const unsigned index = map.nodes[static_cast<size_t>(map.by_name[name])].index;
        first_of_tag[index] = connections.size();
        // Each guessed tag gets a column of its own behind the dictionary's, because the word cost
        // is folded into it. With 1316 dictionary columns the first one is 1316 and the next 1317.
        connections.push_back({d->second.right, columns + static_cast<unsigned>(guess_columns.size()), index, 0, 0});
        guess_columns.push_back(column);
    }
    // Collects the distinct combinations first and numbers them afterwards in key order, so the
    // numbers do not depend on the order of the words. The 0 is a placeholder until the loop
    // below.
    std::map<std::tuple<unsigned, unsigned, unsigned, unsigned, unsigned>, size_t> word_connection;
    for (const entry& e : entries)
        word_connection.emplace(std::make_tuple(map.nodes[e.tag].index, e.type, e.form, e.left, e.right), 0);
    for (auto& w : word_connection) {
        const unsigned tag = std::get<0>(w.first);
        w.second = connections.size();
        // Keeps an entry that is already there: the guessed tags have theirs from above, and
        // otherwise the lowest combination of the tag becomes its default.
        if (!first_of_tag.count(tag)) first_of_tag[tag] = connections.size();
        connections.push_back(
            {std::get<4>(w.first), std::get<3>(w.first), tag, std::get<1>(w.first), std::get<2>(w.first)});
    }
    // Parent tags, deepest first so that a grandparent finds its child's.
    std::vector<int> order;
    for (size_t n = 0; n < map.nodes.size(); ++n) order.push_back(static_cast<int>(n));
    // Descending numbers put every child before its parent, as the numbering is pre-order; when a
    // tag's turn comes, its children already have their defaults.
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return map.nodes[static_cast<size_t>(a)].index > map.nodes[static_cast<size_t>(b)].index;
    });
    for (int n : order) {
        const tag_node& node = map.nodes[static_cast<size_t>(n)];
        if (first_of_tag.count(node.index)) continue;
        for (int c : node.children) {
            auto it = first_of_tag.find(map.nodes[static_cast<size_t>(c)].index);
            if (it == first_of_tag.end()) continue;
            // A copy, not a reference, because push_back may move the elements of connections. It
            // keeps the child's contexts but drops its conjugation, which does not apply to the
            // parent.
            connection copy = connections[it->second];
            copy.pos = node.index;
            copy.type = copy.form = 0;
            first_of_tag[node.index] = connections.size();
            connections.push_back(copy);
            break;
        }
    }
    // The number of a connection is written into each key record with code2, which can hold no
    // larger value.
    if (connections.size() > static_cast<size_t>(max_code))
        throw source_error(src.csv.empty() ? "csv" : src.csv[0].name, 0, "more than 60024 connection entries");
    st.connections = connections.size();

    // The grammar and the conjugations.
    files.grammar = write_grammar(map);
    files.cforms = write_cforms(conj);
    st.tags = map.nodes.size();
    st.types = conj.types.size();

    // The matrix: the cells in runs, every cell with its cost plus one.
    {
        const unsigned all = columns + static_cast<unsigned>(guess_columns.size());
        std::string& out = files.matrix;
        out = std::to_string(rows) + " " + std::to_string(all) + "\n";
        std::vector<long long> row(all);
        for (unsigned r = 0; r < rows; ++r) {
            for (unsigned l = 0; l < columns; ++l)
                row[l] = clamp(costs[static_cast<size_t>(r) * columns + l] + rw.row[r] - rw.column[l], max_cell_cost);
            for (size_t g = 0; g < guess_columns.size(); ++g) row[columns + g] = guess_columns[g][r];
            // Equal neighbours become one run. The costs 4 4 4 7 are written as "0,5x3 0,8"; a run
            // of one has no count.
            for (unsigned i = 0; i < all;) {
                unsigned j = i;
                while (j < all && row[j] == row[i]) ++j;
                if (i) out += ' ';
                out += "0," + std::to_string(row[i] + 1);
                if (j - i > 1) out += "x" + std::to_string(j - i);
                i = j;
            }
            out += '\n';
        }
    }
    // The connection table.
    {
        // Looked up by grammar number, not by position in nodes, and one longer than nodes because
        // number 0 is the sentence boundary.
        std::vector<std::string> names(map.nodes.size() + 1);
        names[0] = "BOS/EOS";
        for (const tag_node& n : map.nodes) names[n.index] = n.name;
        std::string& out = files.matrix_table;
        out = std::to_string(connections.size()) + "\n";
        for (size_t i = 0; i < connections.size(); ++i) {
            const connection& c = connections[i];
            out += "; " + std::to_string(i) + " " + names[c.pos] + "\n" + std::to_string(c.row) + " " +
                   std::to_string(c.column) + " " + std::to_string(c.pos) + " " + std::to_string(c.type) + " " +
                   std::to_string(c.form) + " *\n";
        }
    }
    // The key text and the tree. Records of one surface stay in source
    // order; the same record twice is written once.
    {
        // The map sorts the surfaces by unsigned bytes and holds each one once, which is exactly
        // what write_tree demands of its keys.
        std::map<std::string, std::vector<uint32_t>> by_key;
        std::set<std::string> seen;
        std::string& text = files.index;
        text = "#ipadic\n";  // no record starts at offset 0
        for (const entry& e : entries) {
            const unsigned tag = map.nodes[e.tag].index;
            // The word's share of the reweighting. With a cost of 100, length 2, a shift of 50, a
            // column potential of -200 and a row potential of 0 it is 100 - 200 + 100 = 0.
            const long long own =
                clamp(e.cost - rw.row[e.right] + rw.column[e.left] + K * characters(e.surface), max_code);
            const size_t connection = word_connection.at(std::make_tuple(tag, e.type, e.form, e.left, e.right));
            // The index keeps its strings NUL-terminated, and the tree
            // cannot part two keys that differ only in trailing NULs.
            if (e.surface.find('\0') != std::string::npos || e.base.find('\0') != std::string::npos)
                throw source_error("index", 0, "a word or its base form holds a NUL byte");
            // An empty base stands for one that equals the surface. Conjugating words keep theirs
            // even when it is equal, so the base is written out wherever a type is given.
            const std::string base = e.base == e.surface && !e.type ? std::string() : e.base;
            // The record is five NUL-terminated strings, the surface first and the base fourth
            // with the others empty, followed by eight code bytes: tag, type, form, cost and
            // connection.
            std::string record = e.surface;
            record += '\0';
            record += '\0';  // strings 1 and 2 are not read
            record += '\0';
            record += base;
            record += '\0';
            record += '\0';
            // The tag, cost and connection take two bytes each, the type and form one. A tag
            // number of 300 is 1 * 245 + 55 and becomes the bytes 12 and 66.
            record +=
                code2(tag) + code1(e.type) + code1(e.form) + code2(own) + code2(static_cast<long long>(connection));
            if (!seen.insert(record).second) continue;
            // An offset shares its 32 bits with the two flags of a leaf, so it has to fit into the
            // lower 30.
            if (text.size() >= 0x3FFFFFFF) throw source_error("index", 0, "the key text is too long");
            // The offset is the length of the text before the record is added; the two statements
            // cannot change places.
            by_key[e.surface].push_back(static_cast<uint32_t>(text.size()));
            text += record;
            ++st.entries;
        }
        st.surfaces = by_key.size();
        // Pointers to the keys inside by_key, which must stay alive and unchanged until the tree
        // is written. keys and records run in parallel.
        std::vector<const std::string*> keys;
        std::vector<std::vector<uint32_t>> records;
        for (const auto& k : by_key) {
            keys.push_back(&k.first);
            records.push_back(k.second);
        }
        if (keys.empty())
            put32(files.pat, 0xFFFFFFFFu);
        else
            write_tree(keys, records, 0, keys.size(), 0, files.pat);
    }
    return files;
}

// --- the command -------------------------------------------------------------------

namespace {

const char kJapaneseUsage[] =
    "usage: ostdata japanese --dic DIR --tags FILE -o DIR [--encoding ENC] [--prefix NAME]\n"
    "Compiles the Japanese morphology files from a MeCab-style dictionary source\n"
    "(IPAdic's *.csv, matrix.def, char.def and unk.def in DIR):\n"
    "  NAME.grammar NAME.cforms NAME.matrix NAME.matrix-table NAME.index NAME.pat\n"
    "\n"
    "  --dic DIR       the dictionary source directory\n"
    "  --tags FILE     the map from parts of speech to tags, lines\n"
    "                  TAG<TAB>POS1,POS2,POS3,POS4, TAG, and\n"
    "                  %guess<TAB>TAG<TAB>CATEGORY,POS1,POS2,POS3,POS4\n"
    "  --encoding ENC  the encoding of the dictionary source (default EUC-JP)\n"
    "  --prefix NAME   the files' names (default japanese-std)\n"
    "  -o DIR          the directory to write into\n"
    "  --help          show this text\n"
    "\n"
    "A bad source line is reported as FILE:LINE: what is wrong; nothing is\n"
    "written then. The same sources always give the same bytes.\n";

}  // namespace

// Returns 0 when done or after --help, 1 for a source or write error, and 2 for a wrong command
// line. Arguments are read from index 2, behind the program and the command name.
int run_japanese(int argc, char** argv) {
    std::string dic, tags, out, prefix = "japanese-std", encoding = "EUC-JP";
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument as the value and moves i past it, so the loop does not see it as
        // an option. False if the option was the last argument.
        auto value = [&](std::string& v) {
            if (i + 1 >= argc) return false;
            v = argv[++i];
            return true;
        };
        bool ok = true;
        if (a == "--help" || a == "-h") {
            std::cout << kJapaneseUsage;
            return 0;
        } else if (a == "--dic") {
            ok = value(dic);
        } else if (a == "--tags") {
            ok = value(tags);
        } else if (a == "-o") {
            ok = value(out);
        } else if (a == "--prefix") {
            ok = value(prefix);
        } else if (a == "--encoding") {
            ok = value(encoding);
        } else {
            std::cerr << "ostdata: unknown argument " << a << " for japanese\n" << kJapaneseUsage;
            return 2;
        }
        if (!ok) {
            std::cerr << "ostdata: " << a << " needs a value\n" << kJapaneseUsage;
            return 2;
        }
    }
    if (dic.empty() || tags.empty() || out.empty()) {
        std::cerr << "ostdata: japanese needs --dic, --tags and -o\n" << kJapaneseUsage;
        return 2;
    }
    try {
        japanese_sources src;
        src.encoding = encoding;
        std::vector<std::string> csv;
        if (DIR* d = opendir(dic.c_str())) {
            while (dirent* e = readdir(d)) {
                std::string n = e->d_name;
                if (n.size() > 4 && n.compare(n.size() - 4, 4, ".csv") == 0) csv.push_back(dic + "/" + n);
            }
            closedir(d);
        } else {
            throw source_error(dic, 0, "cannot read the directory");
        }
        if (csv.empty()) throw source_error(dic, 0, "holds no .csv word list");
        // readdir gives the names in no particular order. Sorting them fixes the order of the
        // records of one surface, and with it the bytes of the index.
        std::sort(csv.begin(), csv.end());
        for (const std::string& c : csv) src.csv.push_back(read_source(c));
        src.matrix = read_source(dic + "/matrix.def");
        src.char_def = read_source(dic + "/char.def");
        src.unk_def = read_source(dic + "/unk.def");
        src.tag_map = read_source(tags);
        progress_fn progress = [](size_t done, size_t total) {
            std::cerr << "ostdata: japanese: " << done << " of " << total << " words read\n";
        };
        // All six texts are built in memory before the first is written, so a bad source line
        // leaves existing files as they were.
        japanese_files files = compile_japanese(src, progress);
        const std::pair<const char*, const std::string*> outputs[] = {
            {".grammar", &files.grammar},           {".cforms", &files.cforms}, {".matrix", &files.matrix},
            {".matrix-table", &files.matrix_table}, {".index", &files.index},   {".pat", &files.pat}};
        for (const auto& o : outputs) {
            const std::string path = out + "/" + prefix + o.first;
            // Each file is replaced as a whole, but the six are written one after another: a
            // failure stops here and leaves those before it in place.
            if (!write_file_atomically(path, *o.second)) {
                std::cerr << "ostdata: cannot write " << path << "\n";
                return 1;
            }
        }
        // Goes to the error stream like the progress lines, so standard output carries nothing but
        // the help text.
        std::cerr << "ostdata: japanese: " << files.stats.entries << " entries, " << files.stats.surfaces
                  << " surfaces, " << files.stats.tags << " tags, " << files.stats.types << " conjugation types, "
                  << files.stats.connections << " connections, shift " << files.stats.shift << " per character, "
                  << files.stats.clamped << " costs cut to range\n";
    } catch (const source_error& e) {
        std::cerr << "ostdata: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace ostrale_data
