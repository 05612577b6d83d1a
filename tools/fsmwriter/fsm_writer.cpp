// Builds an index file in three steps: every entry becomes a path of node
// labels in a trie per machine; the tries are folded into shared lists
// (a list is a node followed by the list of its later siblings, so equal
// subtrees and equal sibling tails are stored once); the lists are laid out
// depth first, each written in place once and reached by references
// elsewhere. The table block (alphabet, tag names, start states, pointer
// tables) is written last.
#include "fsm_writer.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <sstream>

namespace ostrale_fsm {

namespace {

typedef std::vector<uint8_t> bytes;

const uint32_t nil = 0x0FFFFFFFu;

// Symbols of an entry before the alphabet is coded: a character, a tag (by
// its number) or one of the writer's special symbols.
const uint32_t kind_mask = 3u << 30, kind_char = 0, kind_tag = 1u << 30, kind_special = 2u << 30;
enum special : uint32_t { sp_tagsep, sp_type, sp_left, sp_right, sp_left_not, sp_right_not, sp_count };
const char* const special_names[sp_count] = {"*TAGSEP*", "*TYPE*", "*LEFT*", "*RIGHT*", "*LEFT-NOT*", "*RIGHT-NOT*"};

// Characters the coding can hold: the charset blocks are counted by a byte,
// and 0 and 0xFFFE mean "no character" in the code table.
const char32_t last_character = 0xFEFF;
const unsigned max_index = 1023;           // the low 10 bits of a symbol code
const unsigned table_block_limit = 65535;  // locations are 16 bits
const unsigned table_base = 0;             // location of the table block's first byte
// Bytes of a subtree written in place before a sibling: a lone leaf. A
// larger one is referenced, so that a walk passes over it with one
// reference instead of reading it byte by byte (a few per cent larger a
// file, a few per cent faster a lookup).
const unsigned skip_limit = 2;
const unsigned table_min = 5;              // arcs of a state written as a direct-indexed table
const unsigned start_block_size = 36;

struct start_name {
    const char* name;
    unsigned code;
};
const start_name start_names[] = {
    {"main", 1},           {"analyzer", 12},      {"text-normalizer", 26}, {"text_normalizer", 26},
    {"stemmer", 27},       {"tokenizer", 28},     {"class-lexicon", 60},   {"class_lexicon", 60},
    {"class-guesser", 61}, {"class_guesser", 61}, {"grouper", 62},         {"max-grouper", 62},
    {"max_grouper", 62},   {"subgrouper", 63},    {"generator", 23},
};

std::string hex_code(char32_t c) {
    std::ostringstream s;
    s << "U+" << std::uppercase << std::hex;
    s.width(4);
    s.fill('0');
    s << static_cast<uint32_t>(c);
    return s.str();
}

std::string utf8(const std::u32string& t) {
    std::string out;
    for (char32_t c : t) {
        if (c == tag_open) {
            out += '<';
        } else if (c == tag_close) {
            out += '>';
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x110000) {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += "?";
        }
    }
    return out;
}

void put16(bytes& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v >> 8);
    b[at + 1] = static_cast<uint8_t>(v);
}
void put32(bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
void append16(bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}

// One folded list: a node's label (class and final bit), the list of its
// children and the list of its later siblings.
struct cell {
    uint8_t label;
    uint32_t child, rest;
};

// Interns cells: equal cells get one number. Open addressing over a power
// of two of slots, grown at half full.
class cell_table {
public:
    explicit cell_table(std::vector<cell>& cells) : cells(cells), slots(1 << 16, nil) {}

    uint32_t intern(const cell& c) {
        if (2 * (cells.size() + 1) > slots.size()) grow();
        size_t mask = slots.size() - 1;
        for (size_t i = hash(c) & mask;; i = (i + 1) & mask) {
            uint32_t id = slots[i];
            if (id == nil) {
                id = static_cast<uint32_t>(cells.size());
                if (id >= nil) throw fsm_write_error(0, "the machine has too many nodes");
                cells.push_back(c);
                slots[i] = id;
                return id;
            }
            const cell& o = cells[id];
            if (o.label == c.label && o.child == c.child && o.rest == c.rest) return id;
        }
    }

private:
    static size_t hash(const cell& c) {
        uint64_t h = (uint64_t(c.label) << 56) ^ (uint64_t(c.child) << 28) ^ c.rest;
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        h *= 0xC4CEB9FE1A85EC53ull;
        h ^= h >> 33;
        return static_cast<size_t>(h);
    }

    void grow() {
        std::vector<uint32_t> bigger(2 * slots.size(), nil);
        size_t mask = bigger.size() - 1;
        for (uint32_t id : slots) {
            if (id == nil) continue;
            size_t i = hash(cells[id]) & mask;
            while (bigger[i] != nil) i = (i + 1) & mask;
            bigger[i] = id;
        }
        slots.swap(bigger);
    }

    std::vector<cell>& cells;
    std::vector<uint32_t> slots;
};

// The classes and bases of one coding.
struct coding {
    uint8_t tl = 0;  // label base: class of column 0
    uint8_t threshold = 0, filler = 0, nid = 1, eps = 1, tagsep = 1, tablelabel = 1;
    uint8_t specials[sp_count] = {1, 1, 1, 1, 1, 1};
    uint8_t symbol_start = 0;  // class of the first column that holds characters and tags
    unsigned columns = 0;      // dictionary count: columns from tl to the last class
    std::map<char32_t, uint32_t> char_code;
    std::vector<uint32_t> tag_code;  // by tag number

    void symbol(bytes& out, uint32_t code) const {
        out.push_back(static_cast<uint8_t>((code >> 8) & 0xFC));
        out.insert(out.end(), code & 0x3FF, filler);
    }
};

// The reference kinds of one layout.
struct addressing {
    unsigned width = 3;  // 3 short form, 4 long form
    uint8_t t1 = 1, t2 = 1, ta = 1, tl = 0;
    uint8_t tablelabel = 1;       // 1: no tables
    std::vector<bool> tabled;     // lists written as a table of arcs
    std::vector<int32_t> slot1, slot2;  // pointer-table slot of each list, -1 for none
};

// Writes the lists depth first. A list is written in place where it is
// first met, unless it hangs under a node that has later siblings and is
// larger than a short skip: then it is queued and written after, and
// referenced. Every later meeting is a reference. A wide list of arcs
// becomes a TABLELABEL node whose table (a range byte, then one entry of
// label and inline address per class, placeholders in the gaps) is written
// after; the block's first byte is the empty child list of entries that
// have none.
class layout {
public:
    layout(const std::vector<cell>& cells, const std::vector<uint32_t>& estimate, const addressing& a)
        : placed(cells.size(), nil), queued(cells.size(), false), references(cells.size(), 0), cells(cells),
          estimate(estimate), a(a) {
        if (a.tablelabel != 1) {
            fsm.push_back(0);
            table_placed.assign(cells.size(), nil);
            table_queued.assign(cells.size(), false);
        }
    }

    bytes fsm;
    std::vector<uint32_t> placed;
    std::vector<bool> queued;
    std::vector<uint32_t> references;
    struct patch {
        size_t at;
        uint32_t list;
        bool table;  // the address of the list's table, not of the list
    };
    std::vector<patch> patches;

    void place(uint32_t list) {
        if (placed[list] != nil || queued[list]) return;
        write(list);
        drain();
    }

    // False when an inline address does not fit its lead bytes.
    bool patch_addresses() {
        unsigned shift = a.width == 4 ? 24 : 16;
        for (const patch& p : patches) {
            uint32_t address = p.list == nil ? 0 : p.table ? table_placed[p.list] : placed[p.list];
            uint32_t lead = a.ta + (uint64_t(address) >> shift);
            if (lead >= a.tl) return false;
            fsm[p.at] = static_cast<uint8_t>(lead);
            for (unsigned i = 1; i < a.width; ++i)
                fsm[p.at + i] = static_cast<uint8_t>(address >> (8 * (a.width - 1 - i)));
        }
        return true;
    }

private:
    void reference(uint32_t list) {
        ++references[list];
        if (placed[list] == nil && !queued[list]) {
            queued[list] = true;
            queue.push_back(list);
        }
        if (!a.slot1.empty() && a.slot1[list] >= 0) {
            fsm.push_back(static_cast<uint8_t>(a.t1 + a.slot1[list]));
        } else if (!a.slot2.empty() && a.slot2[list] >= 0) {
            fsm.push_back(static_cast<uint8_t>(a.t2 + (a.slot2[list] >> 8)));
            fsm.push_back(static_cast<uint8_t>(a.slot2[list]));
        } else {
            inline_address(list, false);
        }
    }

    void inline_address(uint32_t list, bool table) {
        patches.push_back({fsm.size(), list, table});
        fsm.insert(fsm.end(), a.width, 0);
    }

    // An inline address of a list that is not counted as a reference: of a
    // table entry's children, or of a table.
    void address_of(uint32_t list) {
        if (list != nil && placed[list] == nil && !queued[list]) {
            queued[list] = true;
            queue.push_back(list);
        }
        inline_address(list, false);
    }

    void write_table(uint32_t list) {
        std::vector<uint32_t> arcs;
        for (uint32_t c = list; c != nil; c = cells[c].rest) arcs.push_back(c);
        uint8_t first = cells[arcs.front()].label & 0xFC, last = cells[arcs.back()].label & 0xFC;
        fsm.push_back(static_cast<uint8_t>(last - first));  // the range byte
        table_placed[list] = static_cast<uint32_t>(fsm.size());
        size_t next_arc = 0;
        for (unsigned k = 0, kmax = unsigned(last - first) / 4; k <= kmax; ++k) {
            uint8_t more = k < kmax ? 2 : 0;
            if ((cells[arcs[next_arc]].label & 0xFC) == first + 4 * k) {
                const cell& c = cells[arcs[next_arc++]];
                fsm.push_back(static_cast<uint8_t>(c.label | more));
                address_of(c.child);
            } else {
                fsm.push_back(static_cast<uint8_t>(a.tablelabel | more));
                address_of(nil);
            }
        }
    }

    // In place, without recursion: a task writes a list, or the rest of a
    // list whose head's children are written.
    void write(uint32_t list) {
        tasks.push_back({list, false});
        while (!tasks.empty()) {
            task t = tasks.back();
            tasks.pop_back();
            const cell& c = cells[t.list];
            if (t.rest) {
                if (c.rest == nil) continue;
                if (placed[c.rest] != nil || queued[c.rest])
                    reference(c.rest);
                else
                    tasks.push_back({c.rest, false});
                continue;
            }
            placed[t.list] = static_cast<uint32_t>(fsm.size());
            if (!a.tabled.empty() && a.tabled[t.list]) {
                fsm.push_back(a.tablelabel);
                if (!table_queued[t.list]) {
                    table_queued[t.list] = true;
                    queue.push_back(t.list | table_bit);
                }
                inline_address(t.list, true);
                continue;
            }
            fsm.push_back(static_cast<uint8_t>(c.label | (c.rest != nil ? 2 : 0)));
            tasks.push_back({t.list, true});
            if (c.child == nil) {
                fsm.push_back(0);
            } else if (placed[c.child] != nil || queued[c.child] ||
                       (c.rest != nil && estimate[c.child] > skip_limit)) {
                reference(c.child);
            } else {
                tasks.push_back({c.child, false});
            }
        }
    }

    // The most recently queued list first: a list's deferred children
    // follow it closely, so a word's path stays in few parts of the block.
    void drain() {
        while (!queue.empty()) {
            uint32_t list = queue.back();
            queue.pop_back();
            if (list & table_bit) {
                write_table(list & ~table_bit);
                continue;
            }
            queued[list] = false;
            write(list);
        }
    }

    struct task {
        uint32_t list;
        bool rest;
    };
    static const uint32_t table_bit = 0x80000000u;
    const std::vector<cell>& cells;
    const std::vector<uint32_t>& estimate;
    const addressing& a;
    std::vector<uint32_t> table_placed;
    std::vector<bool> table_queued;
    std::vector<task> tasks;
    std::vector<uint32_t> queue;
};

// A trie of node labels for one machine; children in the order the walks
// need: NID first, then by class.
class trie {
public:
    explicit trie(uint8_t nid) : nid(nid) { nodes.push_back({0, false, nil, nil}); }

    struct node {
        uint8_t cls;
        bool final;
        uint32_t child, next;
    };
    std::vector<node> nodes;

    void add(const bytes& path) {
        uint32_t cur = 0;
        for (uint8_t c : path) cur = child(cur, c);
        nodes[cur].final = true;
    }

    // Folds the trie into cells; returns the start node's list.
    uint32_t fold(cell_table& cells, uint8_t start_class) {
        std::vector<uint32_t> order, stack{0};
        order.reserve(nodes.size());
        while (!stack.empty()) {
            uint32_t t = stack.back();
            stack.pop_back();
            order.push_back(t);
            if (nodes[t].next != nil) stack.push_back(nodes[t].next);
            if (nodes[t].child != nil) stack.push_back(nodes[t].child);
        }
        std::vector<uint32_t> id(nodes.size(), nil);
        for (size_t i = order.size(); i-- > 0;) {
            const node& n = nodes[order[i]];
            uint8_t label = static_cast<uint8_t>((order[i] == 0 ? start_class : n.cls) | (n.final ? 1 : 0));
            id[order[i]] = cells.intern({label, n.child == nil ? nil : id[n.child], n.next == nil ? nil : id[n.next]});
        }
        return id[0];
    }

private:
    unsigned key(uint8_t c) const { return c == nid ? 0 : c; }

    uint32_t child(uint32_t parent, uint8_t c) {
        uint32_t before = nil, at = nodes[parent].child;
        while (at != nil && key(nodes[at].cls) < key(c)) before = at, at = nodes[at].next;
        if (at != nil && nodes[at].cls == c) return at;
        uint32_t fresh = static_cast<uint32_t>(nodes.size());
        nodes.push_back({c, false, nil, at});
        (before == nil ? nodes[parent].child : nodes[before].next) = fresh;
        return fresh;
    }

    uint8_t nid;
};

}  // namespace

fsm_write_error::fsm_write_error(unsigned line, const std::string& message)
    : std::runtime_error(line ? "line " + std::to_string(line) + ": " + message : message), s_line(line) {}

unsigned start_code_of(const std::string& name) {
    for (const start_name& s : start_names)
        if (name == s.name) return s.code;
    if (name.empty() || name.size() > 3 || name.find_first_not_of("0123456789") != std::string::npos) return 255;
    unsigned code = static_cast<unsigned>(std::stoul(name));
    return code >= 1 && code <= 254 ? code : 255;
}

struct fsm_writer::impl {
    struct entry {
        unsigned start, line;
        std::vector<uint32_t> upper;               // word, upper side, or the whole grouper path
        std::vector<std::vector<uint32_t>> lower;  // tags of a word, or the lower side
    };

    fsm_kind kind;
    std::vector<entry> entries;
    std::map<std::u32string, uint32_t> tag_numbers;
    std::vector<std::u32string> tag_names;
    std::vector<unsigned> tag_lines;  // line that first used each tag
    std::map<char32_t, unsigned> char_lines;
    bool specials_used[sp_count] = {};
    unsigned count = 0;

    unsigned line_of(unsigned line) {
        ++count;
        return line ? line : count;
    }

    void check_start(unsigned start, unsigned line) const {
        if (start < 1 || start > 254)
            throw fsm_write_error(line, "the start-state code " + std::to_string(start) + " is not between 1 and 254");
    }

    uint32_t tag(const std::u32string& name, unsigned line) {
        if (name.empty()) throw fsm_write_error(line, "a tag has an empty name");
        for (char32_t c : name)
            if (c == 0 || c > 0xFFFF || c == tag_open || c == tag_close)
                throw fsm_write_error(line, "the tag name \"" + utf8(name) + "\" holds the character " + hex_code(c) +
                                                ", which tag names cannot hold");
        auto found = tag_numbers.find(name);
        if (found != tag_numbers.end()) return kind_tag | found->second;
        uint32_t n = static_cast<uint32_t>(tag_names.size());
        tag_numbers.emplace(name, n);
        tag_names.push_back(name);
        tag_lines.push_back(line);
        return kind_tag | n;
    }

    uint32_t character(char32_t c, unsigned line) {
        if (c == 0 || c > last_character)
            throw fsm_write_error(line, "the character " + hex_code(c) +
                                            " cannot be coded: an index holds characters from U+0001 to U+FEFF");
        char_lines.emplace(c, line);
        return kind_char | c;
    }

    uint32_t special_symbol(special s) {
        specials_used[s] = true;
        return kind_special | s;
    }

    // Characters and tags of a text; a run of tags opens with *TAGSEP* and
    // a character after it is preceded by another, as the lookups code it.
    std::vector<uint32_t> symbols(const std::u32string& t, unsigned line) {
        std::vector<uint32_t> out;
        bool in_tags = false;
        for (size_t i = 0; i < t.size(); ++i) {
            if (t[i] == tag_open) {
                size_t close = t.find(tag_close, i + 1);
                if (close == std::u32string::npos)
                    throw fsm_write_error(line, "a tag in \"" + utf8(t) + "\" is not closed");
                if (!in_tags) out.push_back(special_symbol(sp_tagsep));
                in_tags = true;
                out.push_back(tag(t.substr(i + 1, close - i - 1), line));
                i = close;
            } else if (t[i] == tag_close) {
                throw fsm_write_error(line, "a tag in \"" + utf8(t) + "\" closes without opening");
            } else {
                if (in_tags) out.push_back(special_symbol(sp_tagsep));
                in_tags = false;
                out.push_back(character(t[i], line));
            }
        }
        return out;
    }

    std::string build(fsm_build_info* info, bool long_form) const;
};

fsm_writer::fsm_writer(fsm_kind kind) : s(new impl) { s->kind = kind; }
fsm_writer::~fsm_writer() = default;
fsm_kind fsm_writer::kind() const { return s->kind; }

void fsm_writer::add_word(unsigned start, const std::u32string& word, const std::vector<std::u32string>& tags,
                          unsigned line) {
    line = s->line_of(line);
    if (s->kind != fsm_kind::acceptor) throw fsm_write_error(line, "a tagged word belongs to an acceptor");
    s->check_start(start, line);
    if (tags.empty()) throw fsm_write_error(line, "the word \"" + utf8(word) + "\" has no tags");
    impl::entry e{start, line, {}, {}};
    for (char32_t c : word) {
        if (c == tag_open || c == tag_close)
            throw fsm_write_error(line, "the word \"" + utf8(word) + "\" holds a tag; an acceptor's words hold none");
        e.upper.push_back(s->character(c, line));
    }
    s->special_symbol(sp_tagsep);
    for (const std::u32string& t : tags) e.lower.push_back({s->tag(t, line)});
    s->entries.push_back(std::move(e));
}

void fsm_writer::add_pair(unsigned start, const std::u32string& upper, const std::u32string& lower, unsigned line) {
    line = s->line_of(line);
    if (s->kind != fsm_kind::transducer) throw fsm_write_error(line, "a pair belongs to a transducer");
    s->check_start(start, line);
    impl::entry e{start, line, s->symbols(upper, line), {s->symbols(lower, line)}};
    s->entries.push_back(std::move(e));
}

void fsm_writer::add_pattern(unsigned start, const std::vector<std::u32string>& tags, const std::u32string& type,
                             const std::vector<grouper_context>& contexts, unsigned line) {
    line = s->line_of(line);
    if (s->kind != fsm_kind::grouper) throw fsm_write_error(line, "a pattern belongs to a grouper");
    s->check_start(start, line);
    if (tags.empty()) throw fsm_write_error(line, "the pattern has no tags");
    if (contexts.size() > 2) throw fsm_write_error(line, "a pattern has at most two context conditions");
    if (contexts.size() == 2 &&
        (contexts[0].side == context_side::left_not || contexts[0].side == context_side::right_not))
        throw fsm_write_error(line, "a negative context condition must be the pattern's last");
    impl::entry e{start, line, {}, {}};
    e.upper.push_back(s->special_symbol(sp_tagsep));
    for (const std::u32string& t : tags) e.upper.push_back(s->tag(t, line));
    e.upper.push_back(s->special_symbol(sp_type));
    e.upper.push_back(s->tag(type, line));
    for (const grouper_context& c : contexts) {
        if (c.tags.empty()) throw fsm_write_error(line, "a context condition has no tags");
        special marker = c.side == context_side::left        ? sp_left
                         : c.side == context_side::right     ? sp_right
                         : c.side == context_side::left_not  ? sp_left_not
                                                             : sp_right_not;
        e.upper.push_back(s->special_symbol(marker));
        bool left = c.side == context_side::left || c.side == context_side::left_not;
        // A left context is read from the group's start leftwards.
        std::vector<std::u32string> order(c.tags);
        if (left) std::reverse(order.begin(), order.end());
        for (const std::u32string& t : order) e.upper.push_back(s->tag(t, line));
    }
    s->tag(U"OTHERSYMBOL", line);
    s->entries.push_back(std::move(e));
}

std::string fsm_writer::build(fsm_build_info* info) const { return s->build(info, s_long_form); }

std::string fsm_writer::impl::build(fsm_build_info* info, bool force_long_form) const {
    const bool transducer = kind == fsm_kind::transducer;
    unsigned last_line = count;

    // --- alphabet -------------------------------------------------------------------
    std::map<char32_t, uint64_t> char_count;
    std::vector<uint64_t> tag_count(tag_names.size(), 0);
    auto count_symbols = [&](const std::vector<uint32_t>& syms) {
        for (uint32_t sym : syms) {
            if ((sym & kind_mask) == kind_char)
                ++char_count[sym];
            else if ((sym & kind_mask) == kind_tag)
                ++tag_count[sym & ~kind_mask];
        }
    };
    for (const entry& e : entries) {
        count_symbols(e.upper);
        for (const std::vector<uint32_t>& l : e.lower) count_symbols(l);
    }

    coding k;
    // Classes below the threshold (epsilons and markers), then NID,
    // *TAGSEP* and the filler, then the columns of characters and tags.
    std::vector<uint8_t*> below, above;
    if (transducer) below.push_back(&k.eps);
    for (unsigned sp = sp_type; sp < sp_count; ++sp)
        if (specials_used[sp]) below.push_back(&k.specials[sp]);
    if (transducer) above.push_back(&k.nid);
    if (specials_used[sp_tagsep]) above.push_back(&k.specials[sp_tagsep]);
    above.push_back(&k.filler);
    if (kind != fsm_kind::grouper) above.push_back(&k.tablelabel);
    unsigned specials = static_cast<unsigned>(below.size() + above.size());
    size_t symbols_wanted = std::max<size_t>({char_count.size(), tag_names.size(), 1});
    unsigned columns_wanted = static_cast<unsigned>(std::min<size_t>(specials + symbols_wanted, 56));
    k.tl = static_cast<uint8_t>(0x100 - 4 * columns_wanted);
    uint8_t next_class = k.tl;
    for (uint8_t* c : below) *c = next_class, next_class = static_cast<uint8_t>(next_class + 4);
    k.threshold = next_class;
    for (uint8_t* c : above) *c = next_class, next_class = static_cast<uint8_t>(next_class + 4);
    k.tagsep = k.specials[sp_tagsep];
    k.symbol_start = next_class;
    unsigned available = (0x100 - k.symbol_start) / 4;
    k.columns = columns_wanted;

    // The most frequent symbols get index 0, the next ones index 1 and so
    // on: a symbol of index i is i filler bytes longer.
    auto ranked = [](std::vector<std::pair<uint64_t, uint32_t>>& v) {
        std::sort(v.begin(), v.end(), [](const std::pair<uint64_t, uint32_t>& a, const std::pair<uint64_t, uint32_t>& b) {
            return a.first != b.first ? a.first > b.first : a.second < b.second;
        });
    };
    auto code_at = [&](size_t rank) {
        return (uint32_t(k.symbol_start + 4 * (rank % available)) << 8) | uint32_t(rank / available);
    };
    std::vector<std::pair<uint64_t, uint32_t>> chars;
    for (const auto& c : char_count) chars.push_back({c.second, static_cast<uint32_t>(c.first)});
    ranked(chars);
    unsigned max_char_index = 0;
    for (size_t r = 0; r < chars.size(); ++r) {
        if (r / available > max_index)
            throw fsm_write_error(char_lines.at(chars[r].second),
                                  "the character " + hex_code(chars[r].second) + " is beyond the coding's room (" +
                                      std::to_string(available * (max_index + 1)) + " characters)");
        k.char_code[chars[r].second] = code_at(r);
        max_char_index = static_cast<unsigned>(r / available);
    }
    std::vector<std::pair<uint64_t, uint32_t>> tags;
    for (size_t t = 0; t < tag_names.size(); ++t) tags.push_back({tag_count[t], static_cast<uint32_t>(t)});
    ranked(tags);
    k.tag_code.assign(tag_names.size(), 0);
    for (size_t r = 0; r < tags.size(); ++r) {
        if (r / available > max_index)
            throw fsm_write_error(tag_lines[tags[r].second], "the tag \"" + utf8(tag_names[tags[r].second]) +
                                                                  "\" is beyond the coding's room (" +
                                                                  std::to_string(available * (max_index + 1)) +
                                                                  " tags)");
        k.tag_code[tags[r].second] = code_at(r);
    }

    auto encode = [&](const std::vector<uint32_t>& syms) {
        bytes out;
        for (uint32_t sym : syms) {
            uint32_t v = sym & ~kind_mask;
            switch (sym & kind_mask) {
            case kind_char:
                k.symbol(out, k.char_code.at(v));
                break;
            case kind_tag:
                k.symbol(out, k.tag_code[v]);
                break;
            default:
                out.push_back(k.specials[v]);
            }
        }
        return out;
    };

    // --- machines ---------------------------------------------------------------------
    std::map<unsigned, std::vector<const entry*>> by_machine;
    for (const entry& e : entries) by_machine[e.start].push_back(&e);
    if (by_machine.empty()) by_machine[12];  // an empty index still has its analyzer, which finds nothing
    if (by_machine.size() > 255) throw fsm_write_error(last_line, "an index holds at most 255 machines");

    std::vector<cell> cells;
    cell_table known(cells);
    std::map<unsigned, uint32_t> start_lists;
    bool eps_used = false, nid_used = false;
    for (const auto& m : by_machine) {
        trie t(k.nid);
        for (const entry* e : m.second) {
            if (kind == fsm_kind::acceptor) {
                bytes word = encode(e->upper);
                word.push_back(k.tagsep);
                for (const std::vector<uint32_t>& tag_sym : e->lower) {
                    bytes path = word, tag_bytes = encode(tag_sym);
                    path.insert(path.end(), tag_bytes.begin(), tag_bytes.end());
                    t.add(path);
                }
            } else if (kind == fsm_kind::grouper) {
                t.add(encode(e->upper));
            } else {
                // Paired byte by byte; the longer side meets empty symbols.
                bytes upper = encode(e->upper), lower = encode(e->lower[0]), path;
                for (size_t i = 0; i < std::max(upper.size(), lower.size()); ++i) {
                    bool has_a = i < upper.size(), has_b = i < lower.size();
                    if (has_a && has_b && upper[i] == lower[i]) {
                        path.push_back(upper[i]);
                    } else if (has_a) {
                        path.push_back(upper[i]);
                        path.push_back(k.nid);
                        path.push_back(has_b ? lower[i] : k.eps);
                        nid_used = true;
                        eps_used = eps_used || !has_b;
                    } else {
                        path.push_back(k.eps);
                        path.push_back(lower[i]);
                        eps_used = true;
                    }
                }
                t.add(path);
            }
        }
        start_lists[m.first] = t.fold(known, k.filler);
    }
    (void)nid_used;  // a transducer declares NID even when all its pairs are identities

    // --- layout -------------------------------------------------------------------------
    std::vector<uint32_t> indegree(cells.size(), 0), estimate(cells.size(), 0);
    for (const cell& c : cells) {
        if (c.child != nil) ++indegree[c.child];
        if (c.rest != nil) ++indegree[c.rest];
    }
    // Cells are made children first, so one pass in order sizes them.
    for (size_t i = 0; i < cells.size(); ++i) {
        const cell& c = cells[i];
        uint64_t size = 1;
        if (c.child == nil)
            size += 1;
        else if (indegree[c.child] > 1 || (c.rest != nil && estimate[c.child] > skip_limit))
            size += 3;
        else
            size += estimate[c.child];
        if (c.rest != nil) size += indegree[c.rest] > 1 ? 3 : estimate[c.rest];
        estimate[i] = static_cast<uint32_t>(std::min<uint64_t>(size, 0x7FFFFFFF));
    }

    // Lists of enough arcs that consume input, in class order and not too
    // sparse, are written as tables.
    std::vector<bool> tabled(cells.size(), false);
    if (k.tablelabel != 1) {
        std::vector<uint32_t> arcs(cells.size(), 0);
        std::vector<uint8_t> last(cells.size(), 0);
        for (size_t i = 0; i < cells.size(); ++i) {
            const cell& c = cells[i];
            uint8_t cls = c.label & 0xFC;
            bool consuming = cls >= k.threshold && cls != k.nid && cls != k.tablelabel;
            if (!consuming) continue;
            if (c.rest == nil) {
                arcs[i] = 1, last[i] = cls;
            } else if (arcs[c.rest] && (cells[c.rest].label & 0xFC) > cls) {
                arcs[i] = arcs[c.rest] + 1, last[i] = last[c.rest];
            } else {
                continue;
            }
            unsigned slots = unsigned(last[i] - cls) / 4 + 1;
            tabled[i] = arcs[i] >= table_min && slots <= 3 * arcs[i];
        }
        // The strict walk reads a table only at the head of a word's tags:
        // the tail of a tag list stays plain nodes.
        if (kind == fsm_kind::acceptor)
            for (const cell& c : cells)
                if ((c.label & 0xFC) == k.tagsep && c.child != nil)
                    for (uint32_t r = cells[c.child].rest; r != nil; r = cells[r].rest) tabled[r] = false;
    }

    auto lay = [&](const addressing& a) {
        std::unique_ptr<layout> l(new layout(cells, estimate, a));
        for (const auto& s : start_lists) l->place(s.second);
        return l;
    };

    // Room of the table block besides the pointer tables.
    size_t strings_room = 0;
    for (const std::u32string& n : tag_names) strings_room += 2 + 2 * n.size();
    for (unsigned sp = 0; sp < sp_count; ++sp) strings_room += 2 + 2 * std::char_traits<char>::length(special_names[sp]);
    size_t blocks = k.char_code.empty() ? 1 : (k.char_code.rbegin()->first >> 8) + 1;
    size_t charset_room = 16 * blocks;
    for (auto c = k.char_code.begin(); c != k.char_code.end();) {
        auto last = std::prev(k.char_code.lower_bound(((c->first >> 8) + 1) << 8));
        charset_room += 2 * ((last->first & 0xFF) - (c->first & 0xFF) + 1);
        c = std::next(last);
    }
    unsigned newest_line = 0;  // the last line to bring a new symbol
    for (const auto& c : char_lines) newest_line = std::max(newest_line, c.second);
    for (unsigned l : tag_lines) newest_line = std::max(newest_line, l);
    size_t fixed_room = 4 + by_machine.size() * (start_block_size + 2 + 4) + 256 + 2 +
                        2 * k.columns * (max_char_index + 1) + 2 + strings_room + 40 + 4 * 2 * tag_names.size() +
                        4 * 2 * sp_count + charset_room + 16;
    if (fixed_room > table_block_limit)
        throw fsm_write_error(newest_line, "the alphabet and tags (" + std::to_string(chars.size()) + " characters, " +
                                             std::to_string(tag_names.size()) +
                                             " tags) do not fit the index's table block");

    // Count the references with every reference inline, then give the most
    // used lists pointer-table slots where that saves bytes.
    addressing a;
    a.tl = k.tl;
    a.tablelabel = k.tablelabel;
    a.tabled = tabled;
    a.width = 3;
    a.ta = 1;
    std::unique_ptr<layout> trial = lay(a);
    unsigned lead_bytes = k.tl - 1u;
    auto leads_for = [](size_t size, unsigned shift) { return static_cast<unsigned>(((size ? size - 1 : 0) >> shift) + 1); };
    unsigned inline_leads = leads_for(trial->fsm.size(), 16);
    if (inline_leads > lead_bytes || force_long_form) {
        a.width = 4;
        trial = lay(a);
        inline_leads = leads_for(trial->fsm.size(), 24);
        if (inline_leads > lead_bytes || trial->fsm.size() > 0xFFFFFFFFull)
            throw fsm_write_error(last_line, "the machine of lines 1 to " + std::to_string(last_line) + " (" +
                                                 std::to_string(trial->fsm.size()) +
                                                 " bytes) is too large even for the long address form");
    }
    unsigned spare = lead_bytes - inline_leads;
    size_t room = (table_block_limit - fixed_room) / a.width;
    std::vector<std::pair<uint32_t, uint32_t>> used;  // (references, list)
    for (size_t i = 0; i < cells.size(); ++i)
        if (trial->references[i] >= 2) used.push_back({trial->references[i], static_cast<uint32_t>(i)});
    std::sort(used.begin(), used.end(), [](const std::pair<uint32_t, uint32_t>& x, const std::pair<uint32_t, uint32_t>& y) {
        return x.first != y.first ? x.first > y.first : x.second < y.second;
    });
    long best_saving = 0;
    size_t best_one = 0, best_two = 0;
    for (unsigned two_leads = 0; two_leads <= spare; ++two_leads) {
        size_t one = std::min<size_t>({spare - two_leads, 255, used.size(), room});
        size_t two = std::min<size_t>({size_t(two_leads) * 256, used.size() - one, room - one, 65535});
        long saving = 0;
        size_t n1 = 0, n2 = 0;
        for (size_t i = 0; i < one; ++i) {
            long s = long(a.width - 1) * used[i].first - long(a.width);
            if (s <= 0) break;
            saving += s;
            ++n1;
        }
        for (size_t i = n1; i < n1 + two; ++i) {
            long s = long(a.width - 2) * used[i].first - long(a.width);
            if (s <= 0) break;
            saving += s;
            ++n2;
        }
        if (saving > best_saving) best_saving = saving, best_one = n1, best_two = n2;
    }
    a.slot1.assign(cells.size(), -1);
    a.slot2.assign(cells.size(), -1);
    for (size_t i = 0; i < best_one; ++i) a.slot1[used[i].second] = static_cast<int32_t>(i);
    for (size_t i = 0; i < best_two; ++i) a.slot2[used[best_one + i].second] = static_cast<int32_t>(i);
    a.t1 = 1;
    a.t2 = static_cast<uint8_t>(a.t1 + best_one);
    a.ta = static_cast<uint8_t>(a.t2 + (best_two + 255) / 256);
    std::unique_ptr<layout> fsm = lay(a);
    if (!fsm->patch_addresses())
        throw fsm_write_error(last_line, "the machine's addresses do not fit their reference bytes");

    // --- table block ------------------------------------------------------------------------
    bytes tb;
    auto loc = [&tb] { return static_cast<uint32_t>(tb.size() + table_base); };
    auto align = [&tb](unsigned n) {
        while ((tb.size() + table_base) % n) tb.push_back(0);
    };

    std::vector<uint32_t> block_locs;
    for (const auto& s : start_lists) {
        align(4);
        size_t at = tb.size();
        block_locs.push_back(loc());
        tb.resize(at + start_block_size, 0);
        put32(tb, at + 8, fsm->placed[s.second]);
        tb[at + 21] = k.threshold;
        tb[at + 32] = 1;  // no flag instructions
    }
    align(2);
    uint32_t vector_loc = loc();
    for (uint32_t l : block_locs) append16(tb, l);
    uint32_t function_loc = loc();
    unsigned highest = start_lists.rbegin()->first;
    tb.push_back(static_cast<uint8_t>(highest));
    for (unsigned c = 1; c <= highest; ++c) {
        uint8_t slot = 255, i = 0;
        for (const auto& s : start_lists) {
            if (s.first == c) slot = i;
            ++i;
        }
        tb.push_back(slot);
    }

    align(2);
    std::vector<uint32_t> dict(size_t(k.columns) * (max_char_index + 1), 0);
    for (const auto& c : k.char_code) {
        uint32_t column = (((c.second >> 8) & 0xFC) - k.tl) >> 2;
        dict[column + (c.second & 0x3FF) * k.columns] = c.first;
    }
    append16(tb, static_cast<uint32_t>(dict.size()));
    uint32_t dict_loc = loc();
    for (uint32_t d : dict) append16(tb, d);

    // The string space: mode names, special symbols and tags.
    struct mode {
        std::u32string name;
        std::vector<std::pair<std::u32string, uint32_t>> symbols;
    };
    std::vector<mode> modes(1);
    modes[0].name = U"*DIACRITICS*";
    for (unsigned sp = 0; sp < sp_count; ++sp)
        if (specials_used[sp]) {
            std::string n = special_names[sp];
            modes[0].symbols.push_back({std::u32string(n.begin(), n.end()), uint32_t(k.specials[sp]) << 8});
        }
    if (!tag_names.empty()) {
        modes.push_back({U"TAGMODE", {}});
        for (size_t t = 0; t < tag_names.size(); ++t) modes.back().symbols.push_back({tag_names[t], k.tag_code[t]});
    }
    bytes strings(2, 0);
    auto intern = [&strings](const std::u32string& s) {
        uint32_t id = static_cast<uint32_t>(strings.size() / 2);
        append16(strings, static_cast<uint32_t>(s.size()));
        for (char32_t c : s) append16(strings, c);
        return id;
    };
    std::vector<uint32_t> mode_ids;
    std::vector<std::vector<uint32_t>> symbol_ids;
    for (const mode& m : modes) {
        mode_ids.push_back(intern(m.name));
        symbol_ids.emplace_back();
        for (const auto& sym : m.symbols) symbol_ids.back().push_back(intern(sym.first));
    }
    if (strings.size() > table_block_limit)
        throw fsm_write_error(last_line, "the tag names do not fit the index's string space");
    put16(strings, 0, static_cast<uint32_t>(strings.size()));
    uint32_t string_loc = loc();
    tb.insert(tb.end(), strings.begin(), strings.end());

    append16(tb, static_cast<uint32_t>(modes.size()));
    uint32_t mode_loc = loc();
    size_t mode_table_at = tb.size();
    tb.resize(tb.size() + 2 * modes.size(), 0);
    for (size_t i = 0; i < modes.size(); ++i) {
        put16(tb, mode_table_at + 2 * i, loc());
        size_t block_at = tb.size();
        tb.resize(block_at + 10, 0);
        put16(tb, block_at, mode_ids[i]);
        put16(tb, block_at + 4, loc());
        for (uint32_t id : symbol_ids[i]) append16(tb, id);
        put16(tb, block_at + 6, static_cast<uint32_t>(modes[i].symbols.size()));
        put16(tb, block_at + 8, loc());
        for (const auto& sym : modes[i].symbols) append16(tb, sym.second);
    }

    // Charset blocks, one per 256 characters up to the last one used.
    uint32_t charset_loc = loc();
    size_t charsets_at = tb.size();
    tb.resize(tb.size() + 16 * blocks, 0);
    for (size_t b = 0; b < blocks; ++b) {
        auto lo = k.char_code.lower_bound(static_cast<char32_t>(b << 8));
        auto hi = k.char_code.lower_bound(static_cast<char32_t>((b + 1) << 8));
        size_t at = charsets_at + 16 * b;
        if (lo == hi) {  // an empty block: its range is empty
            tb[at + 1] = 0;
            tb[at + 5] = 1;
            put16(tb, at + 8, charset_loc);
            continue;
        }
        uint32_t first = lo->first & 0xFF, last = std::prev(hi)->first & 0xFF;
        tb[at + 1] = static_cast<uint8_t>(last);
        tb[at + 5] = static_cast<uint8_t>(first);
        put16(tb, at + 6, last - first + 1);
        put16(tb, at + 8, loc());
        for (uint32_t c = first; c <= last; ++c) {
            auto f = k.char_code.find(static_cast<char32_t>((b << 8) | c));
            append16(tb, f == k.char_code.end() ? 0 : f->second);
        }
    }

    auto pointer_table = [&](size_t n, const std::vector<int32_t>& slots) {
        uint32_t at = loc();
        std::vector<uint32_t> entries(n, 0);
        for (size_t i = 0; i < slots.size(); ++i)
            if (slots[i] >= 0) entries[slots[i]] = fsm->placed[i];
        for (uint32_t e : entries) {
            if (a.width == 4) tb.push_back(static_cast<uint8_t>(e >> 24));
            tb.push_back(static_cast<uint8_t>(e >> 16));
            tb.push_back(static_cast<uint8_t>(e >> 8));
            tb.push_back(static_cast<uint8_t>(e));
        }
        return at;
    };
    uint32_t table1_loc = pointer_table(best_one, a.slot1);
    uint32_t table2_loc = pointer_table(best_two, a.slot2);
    if (tb.size() + table_base > table_block_limit)
        throw fsm_write_error(last_line, "the index's tables (" + std::to_string(tb.size()) +
                                             " bytes) do not fit the 16-bit locations of its table block");

    // --- header ---------------------------------------------------------------------------------
    bytes header(92, 0);
    bool long_form = a.width == 4;
    header[3] = header[7] = table_base;
    header[4] = 1;
    header[5] = long_form ? 1 : 0;
    put16(header, 12, table1_loc);
    put16(header, 14, table2_loc);
    put16(header, 18, loc());
    put16(header, 20, charset_loc);
    header[23] = k.filler;
    header[24] = a.t1;
    header[25] = a.t2;
    header[26] = a.ta;
    header[27] = k.tl;
    put16(header, 30, mode_loc);
    header[34] = 2;  // code arrays are big-endian words
    header[35] = k.tablelabel;
    put16(header, 42, vector_loc);
    header[46] = static_cast<uint8_t>(k.columns);
    header[47] = static_cast<uint8_t>(start_lists.size());
    header[51] = k.tablelabel != 1 ? 0xC0 : 0x80;  // class byte first; tables have a range byte
    header[52] = eps_used ? k.eps : 1;
    put16(header, 56, dict_loc);
    header[58] = static_cast<uint8_t>(a.width);
    header[59] = static_cast<uint8_t>(best_one);
    put16(header, 60, static_cast<uint32_t>(best_two));
    put16(header, 62, function_loc);
    put32(header, 68, static_cast<uint32_t>(fsm->fsm.size()));
    header[82] = static_cast<uint8_t>(blocks);
    header[86] = transducer ? k.nid : 1;
    put16(header, 90, string_loc);

    std::string out(header.begin(), header.end());
    out.append(tb.begin(), tb.end());
    out.append(fsm->fsm.begin(), fsm->fsm.end());
    if (info) {
        info->file_bytes = out.size();
        info->table_bytes = tb.size();
        info->fsm_bytes = fsm->fsm.size();
        info->long_form = long_form;
        info->characters = static_cast<unsigned>(chars.size());
        info->tags = static_cast<unsigned>(tag_names.size());
        info->references = 0;
        info->shared_lists = static_cast<unsigned>(best_one + best_two);
        for (uint32_t r : fsm->references) info->references += r;
    }
    return out;
}

}  // namespace ostrale_fsm
