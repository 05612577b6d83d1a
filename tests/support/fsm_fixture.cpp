/*
 * Assembles a complete index file in memory from trees of nodes, and turns texts and lookup
 * results into strings for tests. build writes the FSM block first, since the start addresses and
 * pointer tables depend on it, then the table block, and fills the header last, when the locations
 * are known. class_first, with_eos and with_end must be set before the first word is added, as
 * they shape its path as well as the file.
 */
#include "fsm_fixture.h"

#include <algorithm>
#include <stdexcept>

#include "ostrale-byte-stream.h"

namespace ostrale_test {

using ostrale::uchar;
using ostrale::uint;
using ostrale::ushort;

namespace {

const uint location_base = 4;
// The first byte of an item in the FSM block falls in one of these ranges: 0x04 to 0x07 is a
// one-byte reference, 0x08 to 0x0B a two-byte one, 0x0C to 0x1F an inline address, 0x20 upward a
// label. That gives room for 4 one-byte slots and 1024 two-byte ones.
const uchar t1 = 0x04, t2 = 0x08, ta = 0x0C, tl = 0x20;
const uint columns = 56;  // class bytes 0x20..0xFC
const uint max_index = 3;

uint column(uchar cls) { return (cls - tl) >> 2; }

struct tag_def {
    const char* name;
    ushort code;
};
const tag_def tags[] = {{"N", 0xC000}, {"PL", 0xC001}, {"V", 0xC002}, {"ADJ", 0xC400}, {"OTHERSYMBOL", 0xC401}};

void put16(bytes& b, uint at, uint v) {
    b[at] = static_cast<uchar>(v >> 8);
    b[at + 1] = static_cast<uchar>(v);
}
void put32(bytes& b, uint at, uint v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uchar>(v >> (24 - 8 * i));
}
void append16(bytes& b, uint v) {
    b.push_back(static_cast<uchar>(v >> 8));
    b.push_back(static_cast<uchar>(v));
}
void align(bytes& b, uint n) {
    while ((b.size() + location_base) % n) b.push_back(0);
}

// Lays the node trees out in the FSM block; child lists written elsewhere
// are queued and patched once their addresses are known.
class assembler {
public:
    explicit assembler(bool long_form) : long_form(long_form), width(long_form ? 4 : 3) {}

    bytes fsm;
    std::vector<uint> table1, table2;

    uint write_machine(const fsm_node& root) {
        uint start = static_cast<uint>(fsm.size());
        write_node(root, false);
        flush();
        return start;
    }

    // References to named lists, once every machine is written.
    void patch_shared() {
        // Waiting for the last machine lets a node refer to a list that encloses it or stands in a
        // later machine. A name that was never recorded throws.
        for (const auto& r : shared) {
            auto target = named.find(r.second);
            if (target == named.end()) throw std::invalid_argument("no list named " + r.second);
            patch_inline(r.first, target->second);
        }
    }

private:
    struct pending {
        uint at;
        fsm_node::reference_kind kind;
        // Points into the fixture's own nodes, so these must not change while the assembler works.
        const std::vector<fsm_node>* list;
        bool table;
        uint slot;
        std::string name;
    };

    void write_label(const fsm_node& n, bool sibling) {
        // Classes go up in steps of 4, which leaves the two low bits free: a final 'a' with a
        // sibling is 0x44 | 2 | 1 = 0x47.
        fsm.push_back(static_cast<uchar>(n.cls | (sibling ? 2 : 0) | (n.final ? 1 : 0)));
    }

    // list_of wins over the node's own children. A TABLELABEL node is dealt with before the test
    // for no children, so it needs at least one. Written in place, an 'a' whose child is a final
    // 'b' gives 44 49 00.
    void write_node(const fsm_node& n, bool sibling) {
        write_label(n, sibling);
        if (!n.list_of.empty()) {
            shared.push_back({static_cast<uint>(fsm.size()), n.list_of});
            fsm.insert(fsm.end(), width, 0);
        } else if (n.cls == fsm_class::tablelabel) {
            defer(fsm_node::inline_address, &n.children, true);
        } else if (n.children.empty()) {
            fsm.push_back(0);
        } else if (n.reference != fsm_node::in_place) {
            defer(n.reference, &n.children, false);
            queue.back().name = n.list_name;
        } else {
            // Recorded before the list is written, so that the address is that of its first label.
            // An empty list never gets here and its name stays unknown.
            if (!n.list_name.empty()) named[n.list_name] = static_cast<uint>(fsm.size());
            write_list(n.children);
        }
    }

    void write_list(const std::vector<fsm_node>& list) {
        for (size_t i = 0; i < list.size(); ++i) write_node(list[i], i + 1 < list.size());
    }

    // A reference through table1 or table2 is complete at once, because it holds a slot number;
    // the address in the slot comes later. Two-byte slot 300 is written as 09 2C. An inline
    // reference reserves width zero bytes for patch_inline.
    void defer(fsm_node::reference_kind kind, const std::vector<fsm_node>* list, bool table) {
        pending p{static_cast<uint>(fsm.size()), kind, list, table, 0, std::string()};
        if (kind == fsm_node::one_byte) {
            p.slot = static_cast<uint>(table1.size());
            table1.push_back(0);
            fsm.push_back(static_cast<uchar>(t1 + p.slot));
        } else if (kind == fsm_node::two_byte) {
            p.slot = static_cast<uint>(table2.size());
            table2.push_back(0);
            fsm.push_back(static_cast<uchar>(t2 + (p.slot >> 8)));
            fsm.push_back(static_cast<uchar>(p.slot));
        } else {
            fsm.insert(fsm.end(), width, 0);
        }
        queue.push_back(p);
    }

    // The top byte of the address is added to ta: in the short form 0x012345 becomes 0D 23 45.
    void patch_inline(uint at, uint address) {
        if (long_form) {
            fsm[at] = static_cast<uchar>(ta + (address >> 24));
            for (int i = 1; i < 4; ++i) fsm[at + i] = static_cast<uchar>(address >> (24 - 8 * i));
        } else {
            fsm[at] = static_cast<uchar>(ta + (address >> 16));
            fsm[at + 1] = static_cast<uchar>(address >> 8);
            fsm[at + 2] = static_cast<uchar>(address);
        }
    }

    // A table: direct-indexed entries from the lowest class to the highest,
    // placeholders in the gaps; with the offset flag, compact entries behind
    // a list of offsets.
    uint write_table(const std::vector<fsm_node>& entries, uchar walk_flags) {
        // The entries must be present and in ascending class order, as the first and last give the
        // range: 'a' and 'c' make k_max 2, with slot 1 empty. An entry's children are written from
        // here, so its own reference kind and list names have no effect.
        uchar f = entries.front().cls, last = entries.back().cls;
        uint k_max = uint(last - f) >> 2;
        std::vector<const fsm_node*> slots(k_max + 1, nullptr);
        for (const fsm_node& e : entries) slots[uint(e.cls - f) >> 2] = &e;
        bool offsets = (walk_flags & 0x20) != 0;
        // The offsets run from the highest slot down, which puts the one for slot k exactly k + 1
        // bytes before the first entry. For 'a' and 'c' in the short form they are 4, then 0 for
        // the missing 'b'; slot 0 needs none.
        if (offsets)
            for (uint k = k_max; k >= 1; --k) {
                uint j = 0;
                for (const fsm_node& e : entries) {
                    if (&e == slots[k]) break;
                    ++j;
                }
                fsm.push_back(slots[k] ? static_cast<uchar>(j * (1 + width)) : 0);
            }
        fsm.push_back(static_cast<uchar>(last - f));  // the range byte
        uint first = static_cast<uint>(fsm.size());
        std::vector<std::pair<uint, const fsm_node*>> links;
        // Each entry takes 1 + width bytes, so in the direct form a slot is found by
        // multiplication. Child lists vary in length and therefore go behind the last entry, with
        // the links patched afterwards.
        auto entry = [&](const fsm_node* e, uchar cls, bool more) {
            fsm.push_back(static_cast<uchar>(cls | (more ? 2 : 0) | (e && e->final ? 1 : 0)));
            links.push_back({static_cast<uint>(fsm.size()), e});
            fsm.insert(fsm.end(), width, 0);
        };
        if (offsets) {
            for (size_t i = 0; i < entries.size(); ++i) entry(&entries[i], entries[i].cls, i + 1 < entries.size());
        } else {
            // A gap is filled with a TABLELABEL entry, not final, whose list is empty, so that
            // later slots keep their place.
            for (uint k = 0; k <= k_max; ++k)
                entry(slots[k], slots[k] ? slots[k]->cls : fsm_class::tablelabel, k < k_max);
        }
        for (auto& link : links) {
            uint list = static_cast<uint>(fsm.size());
            if (!link.second || link.second->children.empty())
                fsm.push_back(0);
            else
                write_list(link.second->children);
            patch_inline(link.first, list);
        }
        return first;
    }

    void flush() {
        while (!queue.empty()) {
            // Copied out and removed before anything is written, because writing a list can queue
            // more and move the queue's elements.
            pending p = queue.front();
            queue.erase(queue.begin());
            uint address;
            if (p.table) {
                address = write_table(*p.list, walk_flags);
            } else {
                address = static_cast<uint>(fsm.size());
                if (!p.name.empty()) named[p.name] = address;
                write_list(*p.list);
            }
            if (p.kind == fsm_node::one_byte)
                table1[p.slot] = address;
            else if (p.kind == fsm_node::two_byte)
                table2[p.slot] = address;
            else
                patch_inline(p.at, address);
        }
    }

public:
    uchar walk_flags = 0;

private:
    bool long_form;
    uint width;
    std::vector<pending> queue;
    std::map<std::string, uint> named;
    std::vector<std::pair<uint, std::string>> shared;
};

}  // namespace

fsm_node& fsm_node::child(uchar c) {
    // The search stops at the place that keeps the class order, whether or not c is there. An
    // insertion can move the siblings, so a reference to one of them must not be used after it.
    auto at = std::find_if(children.begin(), children.end(), [c](const fsm_node& n) { return n.cls >= c; });
    if (at != children.end() && at->cls == c) return *at;
    fsm_node n;
    n.cls = c;
    return *children.insert(at, n);
}

fsm_node& fsm_node::add(uchar c, bool is_final) {
    fsm_node n;
    n.cls = c;
    n.final = is_final;
    children.push_back(n);
    return children.back();
}

uchar fsm_fixture::symbol(char c) const {
    // The extra classes skip 0xC0 to 0xC8, taken by the tags and *TYPE*: position 4 is 0xBC,
    // position 5 is 0xCC and position 17 is 0xFC, the last column.
    size_t k = extra_symbols.find(c);
    if (k == std::string::npos) return fsm_class::letter(c);
    if (k >= 18) throw std::invalid_argument("at most 18 extra fixture symbols");
    return static_cast<uchar>(k < 5 ? 0xAC + 4 * k : 0xCC + 4 * (k - 5));
}

bytes fsm_fixture::word(const std::string& letters) const {
    bytes out;
    for (char c : letters) out.push_back(symbol(c));
    return out;
}

bytes fsm_fixture::tag(const std::string& name) const {
    // A code holds the class in its high byte and the number of fillers in its low ten bits. PL,
    // 0xC001, is C0 40 with class_first and 40 C0 without; N is C0 either way.
    auto spell = [this](uint code) {
        bytes out;
        uint k = code & 0x3FF;
        if (class_first) out.push_back(static_cast<uchar>(code >> 8));
        out.insert(out.end(), k, fsm_class::filler);
        if (!class_first) out.push_back(static_cast<uchar>(code >> 8));
        return out;
    };
    for (const tag_def& t : tags)
        if (name == t.name) return spell(t.code);
    for (const auto& t : extra_tags)
        if (name == t.first) return spell(t.second);
    throw std::invalid_argument("no such fixture tag: " + name);
}

// Upper 'ab' against lower 'a' goes through 'a', then 'b', NID and the empty symbol; a longer
// lower side goes through the empty symbol and the byte, without NID. child reuses nodes, so paths
// with the same beginning share them. Two empty strings make the root final.
void fsm_fixture::add_pair_path(unsigned code, const bytes& upper, const bytes& lower) {
    fsm_node* cur = &machines[code];
    cur->cls = fsm_class::filler;
    for (size_t i = 0; i < std::max(upper.size(), lower.size()); ++i) {
        int a = i < upper.size() ? upper[i] : -1, b = i < lower.size() ? lower[i] : -1;
        if (a == b) {
            cur = &cur->child(static_cast<uchar>(a));
        } else if (a >= 0) {
            fsm_node& nid = cur->child(static_cast<uchar>(a)).child(fsm_class::nid);
            cur = &nid.child(b >= 0 ? static_cast<uchar>(b) : fsm_class::empty);
        } else {
            cur = &cur->child(fsm_class::empty).child(static_cast<uchar>(b));
        }
    }
    cur->final = true;
}

void fsm_fixture::add_tagged_word(unsigned code, const std::string& letters, const std::vector<std::string>& tag_names) {
    fsm_node* cur = &machines[code];
    cur->cls = fsm_class::filler;
    for (char c : letters) cur = &cur->child(fsm_class::letter(c));
    if (with_eos) cur = &cur->child(fsm_class::eos);
    if (with_end) cur = &cur->child(fsm_class::end);
    // The tags branch off this one node: with class_first, N ends at C0 and PL at a filler below
    // it, so the C0 node is final and has a child.
    fsm_node& tagsep = cur->child(fsm_class::tagsep);
    for (const std::string& name : tag_names) {
        bytes b = tag(name);
        fsm_node* t = &tagsep.child(b.front());
        for (size_t i = 1; i < b.size(); ++i) t = &t->child(fsm_class::filler);
        t->final = true;
    }
}

std::string fsm_fixture::build() const {
    assembler fsm(long_form);
    fsm.walk_flags = walk_flags_low;
    std::map<unsigned, uint> starts;
    for (const auto& m : machines) starts[m.first] = fsm.write_machine(m.second);
    fsm.patch_shared();

    bytes table;
    // Gives the place of the next byte to be added, so it is taken before the item it points to is
    // written. Locations are stored in 16 bits, so the table block must stay below 64 KB.
    auto location = [&table] { return static_cast<uint>(table.size()) + location_base; };

    // Start-state blocks at locations that are multiples of 4.
    std::vector<uint> block_locations;
    for (const auto& m : machines) {
        align(table, 4);
        uint at = static_cast<uint>(table.size());
        block_locations.push_back(location());
        table.resize(at + 36, 0);
        put32(table, at + 8, starts[m.first]);
        table[at + 21] = threshold;
        table[at + 32] = fsm_class::instr;
        put16(table, at + 34, initial_flags);
    }
    align(table, 2);
    uint vector_loc = location();
    for (uint l : block_locations) append16(table, l);
    uint function_loc = location();
    unsigned highest = machines.empty() ? 0 : machines.rbegin()->first;
    // First the highest code, then for each code from 1 the position of its machine in the map, or
    // 255 for none: machines 1 and 3 give 3, 0, 255, 1. The blocks above stand in the same order.
    table.push_back(static_cast<uchar>(highest));
    for (unsigned c = 1; c <= highest; ++c) {
        uchar slot = 255, i = 0;
        for (const auto& m : machines) {
            if (m.first == c) slot = i;
            ++i;
        }
        table.push_back(slot);
    }

    // Characters of the dictionary columns.
    align(table, 2);
    // One row of 56 columns for each index. 'e' with index 1 is entry 13 + 56 = 69; row 2 stays
    // zero.
    std::vector<ushort> dict(columns * max_index, 0);
    for (char c = 'a'; c <= 'z'; ++c) dict[column(fsm_class::letter(c))] = static_cast<ushort>(c);
    for (char c : extra_symbols) dict[column(symbol(c))] = static_cast<uchar>(c);
    dict[column(fsm_class::letter('e')) + columns] = 0xE9;
    if (!tagsep_immune) dict[column(fsm_class::tagsep) + columns] = 'x';
    append16(table, static_cast<uint>(dict.size()));
    uint dict_loc = location();
    for (ushort d : dict) append16(table, d);

    // String space: mode names and symbol names.
    struct mode {
        std::string name;
        std::vector<std::pair<std::string, ushort>> symbols;
    };
    std::vector<mode> modes(1);
    modes[0].name = "*DIACRITICS*";
    modes[0].symbols.push_back({"*TAGSEP*", 0x3000});
    if (with_eos) modes[0].symbols.push_back({"EOS", 0x3400});
    if (with_tb) modes[0].symbols.push_back({"TB", 0x3800});
    if (with_end) modes[0].symbols.push_back({"*END*", 0x3C00});
    if (with_type) modes[0].symbols.push_back({"*TYPE*", 0xC800});
    for (const auto& d : extra_diacritics) modes[0].symbols.push_back(d);
    if (with_tagmode) {
        modes.push_back({"TAGMODE", {}});
        for (const tag_def& t : tags)
            if (with_othersymbol_tag || std::string(t.name) != "OTHERSYMBOL") modes.back().symbols.push_back({t.name, t.code});
        for (const auto& t : extra_tags) modes.back().symbols.push_back(t);
    }
    bytes strings(2, 0);
    std::map<std::string, uint> ids;
    auto intern = [&](const std::string& s) {
        // Ids count 16-bit units from the start of the string space, where unit 0 holds its size.
        // *DIACRITICS* is 1 and takes 13 units with its length, so *TAGSEP* is 14.
        ids[s] = static_cast<uint>(strings.size()) / 2;
        append16(strings, static_cast<uint>(s.size()));
        for (char c : s) append16(strings, static_cast<uchar>(c));
    };
    for (const mode& m : modes) {
        intern(m.name);
        for (const auto& s : m.symbols) intern(s.first);
    }
    put16(strings, 0, static_cast<uint>(strings.size()));
    uint string_loc = location();
    table.insert(table.end(), strings.begin(), strings.end());

    // Mode table, blocks and their symbol tables.
    append16(table, static_cast<uint>(modes.size()));
    uint mode_loc = location();
    uint mode_table_at = static_cast<uint>(table.size());
    // The pointers get their room first and their values as each block is reached. Positions are
    // kept as offsets, because growing the table can move its bytes.
    table.resize(table.size() + 2 * modes.size(), 0);
    for (size_t i = 0; i < modes.size(); ++i) {
        const mode& m = modes[i];
        uint block_at = static_cast<uint>(table.size());
        put16(table, mode_table_at + 2 * static_cast<uint>(i), location());
        table.resize(block_at + 10, 0);
        put16(table, block_at, ids[m.name]);
        put16(table, block_at + 4, location());
        for (const auto& s : m.symbols) append16(table, ids[s.first]);
        put16(table, block_at + 6, static_cast<uint>(m.symbols.size()));
        put16(table, block_at + 8, location());
        for (const auto& s : m.symbols) append16(table, s.second);
    }

    // One charset block, 'a' (or the lowest extra symbol) to U+00E9.
    uint charset_loc = location();
    uint charset_at = static_cast<uint>(table.size());
    table.resize(charset_at + 16, 0);
    uint first = 'a';
    for (char c : extra_symbols) first = std::min<uint>(first, static_cast<uchar>(c));
    const uint last = 0xE9;
    table[charset_at + 1] = last;
    table[charset_at + 5] = first;
    // The range includes both ends: 'a' to U+00E9 is 137 codes, and 202 with a blank among the
    // extra symbols. Characters outside the alphabet get code 0.
    put16(table, charset_at + 6, last - first + 1);
    put16(table, charset_at + 8, location());
    for (uint c = first; c <= last; ++c) {
        uint code = 0;
        if (c >= 'a' && c <= 'z') code = uint(fsm_class::letter(static_cast<char>(c))) << 8;
        if (c < 0x80 && extra_symbols.find(static_cast<char>(c)) != std::string::npos)
            code = uint(symbol(static_cast<char>(c))) << 8;
        if (c == 0xE9) code = (uint(fsm_class::letter('e')) << 8) | 1;
        // The code of 'a', 0x4400, is written as 44 00 or as 00 44; header byte 34 tells which.
        if (word_wide_alphatables) {
            append16(table, code);
        } else {  // host order (this host is little-endian)
            table.push_back(static_cast<uchar>(code));
            table.push_back(static_cast<uchar>(code >> 8));
        }
    }

    // Pointer tables.
    uint width = long_form ? 4 : 3;
    auto pointer_table = [&](const std::vector<uint>& entries) {
        uint loc = location();
        for (uint a : entries) {
            if (width == 4) table.push_back(static_cast<uchar>(a >> 24));
            table.push_back(static_cast<uchar>(a >> 16));
            table.push_back(static_cast<uchar>(a >> 8));
            table.push_back(static_cast<uchar>(a));
        }
        return loc;
    };
    uint table1_loc = pointer_table(fsm.table1);
    uint table2_loc = pointer_table(fsm.table2);

    bytes header(92, 0);
    header[3] = header[7] = location_base;
    header[4] = 1;
    header[5] = long_form ? 1 : 0;
    put16(header, 12, table1_loc);
    put16(header, 14, table2_loc);
    // The tables are complete here, so this is where the table block ends and the FSM block
    // begins.
    put16(header, 18, location());
    put16(header, 20, charset_loc);
    header[23] = fsm_class::filler;
    header[24] = t1;
    header[25] = t2;
    header[26] = ta;
    header[27] = tl;
    put16(header, 30, mode_loc);
    header[34] = word_wide_alphatables ? 2 : 0;
    header[35] = fsm_class::tablelabel;
    put16(header, 42, vector_loc);
    header[46] = columns;
    header[47] = static_cast<uchar>(machines.size());
    header[51] = static_cast<uchar>((class_first ? 0x80 : 0) | walk_flags_low);
    header[52] = 1;
    header[54] = 0;
    put16(header, 56, dict_loc);
    header[58] = static_cast<uchar>(width);
    header[59] = static_cast<uchar>(fsm.table1.size());
    put16(header, 60, static_cast<uint>(fsm.table2.size()));
    put16(header, 62, function_loc);
    put32(header, 68, static_cast<uint>(fsm.fsm.size()));
    header[82] = 1;
    header[86] = transducer ? fsm_class::nid : 1;
    put16(header, 90, string_loc);

    std::string out(header.begin(), header.end());
    out.append(table.begin(), table.end());
    out.append(fsm.fsm.begin(), fsm.fsm.end());
    return out;
}

unsigned fsm_block_length(const std::string& file) {
    unsigned n = 0;
    // The cast keeps bytes from 0x80 up from being sign-extended; at() throws for a file shorter
    // than 72 bytes.
    for (int i = 0; i < 4; ++i) n = (n << 8) | static_cast<unsigned char>(file.at(68 + i));
    return n;
}

std::unique_ptr<ostrale::fsmindex> load_fsm(const std::string& file, const char* name) {
    // Static, so that it is still there while the caller uses the index. The stream ends with this
    // call, so the index has to take in what it needs during construction.
    static ostrale::new_delete_memory_allocator heap;
    ostrale::byte_array_byte_stream stream(reinterpret_cast<const uchar*>(file.data()), static_cast<uint>(file.size()));
    return std::unique_ptr<ostrale::fsmindex>(new ostrale::fsmindex(heap, stream, name, ostrale::character::tag_open,
                                                                    ostrale::character::tag_close));
}

std::vector<ostrale::character> fsm_chars(const std::string& s) {
    std::vector<ostrale::character> out;
    for (char c : s) {
        if (c == '<')
            out.push_back(ostrale::character::tag_open);
        else if (c == '>')
            out.push_back(ostrale::character::tag_close);
        else
            out.push_back(static_cast<uchar>(c));
    }
    return out;
}

std::string fsm_show(const ostrale::text& t) {
    // Codes from 0x80 up appear as a number, U+00E9 as #233, which fsm_chars does not read back.
    std::string out;
    for (uint i = 0; i < t.length(); ++i) {
        uint c = t.characters()[i].code();
        if (c == ostrale::character::tag_open)
            out += '<';
        else if (c == ostrale::character::tag_close)
            out += '>';
        else if (c < 0x80)
            out += static_cast<char>(c);
        else
            out += "#" + std::to_string(c);
    }
    return out;
}

std::string show_groups(const ostrale::sequence<ostrale::group_struct>& groups) {
    std::string out;
    for (ostrale::sequence<ostrale::group_struct>::const_iterator i = groups.begin(); i != groups.end(); ++i) {
        std::string name = fsm_show(i->name);
        // The size test comes first because front() needs a character. A name with one mark
        // missing stays as it is.
        if (name.size() >= 2 && name.front() == '<' && name.back() == '>') name = name.substr(1, name.size() - 2);
        out += (out.empty() ? "" : " ") + name + "(" + std::to_string(i->start) + "," + std::to_string(i->end) + ")";
    }
    return out;
}

}  // namespace ostrale_test
