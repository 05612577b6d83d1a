// Writes tiny compiled finite-state index files for the tests and the fuzz
// target, in the on-disk format (big-endian, 92-byte header, table block,
// FSM block). The alphabet is fixed and small:
//   classes below the diacritic threshold 0x28: INSTR 0x20, the empty symbol 0x24
//   NID 0x28, TABLELABEL 0x2C, *TAGSEP* 0x30, EOS 0x34, TB 0x38, *END* 0x3C,
//   the filler byte 0x40, 'a'..'z' at 0x44 + 4i ('e' with index 1 is U+00E9),
//   tags N (0xC0, 0), PL (0xC0, 1), V (0xC0, 2), ADJ (0xC4, 0), OTHERSYMBOL (0xC4, 1).
#ifndef OSTRALE_TEST_FSM_FIXTURE_H
#define OSTRALE_TEST_FSM_FIXTURE_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fsmread.h"

namespace ostrale_test {

typedef std::vector<ostrale::uchar> bytes;

namespace fsm_class {
const ostrale::uchar instr = 0x20, empty = 0x24, nid = 0x28, tablelabel = 0x2C, tagsep = 0x30, eos = 0x34,
                     tb = 0x38, end = 0x3C, filler = 0x40, threshold = 0x28, tag = 0xC0, tag2 = 0xC4;
inline ostrale::uchar letter(char c) { return static_cast<ostrale::uchar>(0x44 + 4 * (c - 'a')); }
// A flag operand: register r, value x.
inline ostrale::uchar operand(unsigned r, unsigned x) { return static_cast<ostrale::uchar>(0x20 + (r << 4) + (x << 2)); }
}  // namespace fsm_class

// One node of a machine: a class byte, a final bit and its children in
// class order. A child list may instead be written elsewhere and reached by
// a reference of the chosen kind; a TABLELABEL node's children are written
// as a direct-indexed table.
struct fsm_node {
    enum reference_kind { in_place, one_byte, two_byte, inline_address };

    ostrale::uchar cls = 0;
    bool final = false;
    reference_kind reference = in_place;
    std::vector<fsm_node> children;
    // Shared lists, for cycles: a node's child list may be named, and
    // another node's child list may be a reference to a named list.
    std::string list_name, list_of;

    // The child of class c, made when absent; children stay in class order.
    fsm_node& child(ostrale::uchar c);
    // The child of class c appended as it is, for hand-built orders.
    fsm_node& add(ostrale::uchar c, bool is_final = false);
};

struct fsm_fixture {
    bool long_form = false;          // address width 4 and u32 pointer tables
    bool word_wide_alphatables = true;  // code arrays stored big-endian and swapped; else host order
    bool class_first = true;
    bool with_eos = false, with_tb = false, with_end = false, with_tagmode = true, with_type = false;
    bool transducer = false;  // declares NID
    bool with_othersymbol_tag = true;
    bool tagsep_immune = true;
    ostrale::uchar walk_flags_low = 0;  // table range and offset bits (0x40, 0x20)
    ostrale::ushort initial_flags = 0;
    // Further characters of the alphabet (ASCII, at most 18: blank,
    // punctuation, capitals), each given a class of its own, in order, from
    // 0xAC to 0xBC and from 0xCC to 0xFC; word() writes them too.
    std::string extra_symbols;
    ostrale::uchar threshold = fsm_class::threshold;  // of every start-state block
    // Further special symbols and tags, as (name, symbol code).
    std::vector<std::pair<std::string, ostrale::ushort>> extra_diacritics, extra_tags;
    // Entry machines by start-state code; each node tree's root is the start node.
    std::map<unsigned, fsm_node> machines;

    // The class of a letter or an extra symbol.
    ostrale::uchar symbol(char c) const;
    // The code bytes of a word in this alphabet and of a tag.
    bytes word(const std::string& letters) const;
    bytes tag(const std::string& name) const;

    // Adds a path to the machine of code: the upper and lower byte strings
    // are paired position by position (identity where equal, the longer
    // side against empty symbols); the last node is final.
    void add_pair_path(unsigned code, const bytes& upper, const bytes& lower);
    // Adds a word with its tags to a strict acceptor's machine of code.
    void add_tagged_word(unsigned code, const std::string& letters, const std::vector<std::string>& tags);

    // The whole file.
    std::string build() const;
};

// The FSM block's length as a built file's header gives it, and where the
// block starts (it ends the file).
unsigned fsm_block_length(const std::string& file);
inline size_t fsm_block_start(const std::string& file) { return file.size() - fsm_block_length(file); }

// Loads an index from the bytes of a file, under the given name.
std::unique_ptr<ostrale::fsmindex> load_fsm(const std::string& file, const char* name = "mem/english-std.segmenter");

// Characters of a text written with letters and tags as <NAME>, and back.
std::vector<ostrale::character> fsm_chars(const std::string& s);
std::string fsm_show(const ostrale::text& t);
// Groups a grouper lookup found, as "NP(0,3) AP(1,3)": each name without
// its tag marks (kept when it lacks them, so that such a name shows), its
// first term and the term after its last.
std::string show_groups(const ostrale::sequence<ostrale::group_struct>& groups);

}  // namespace ostrale_test

#endif
