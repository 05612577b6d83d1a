// A compiled finite-state index held in memory: the header, the table block
// (alphabet, tag names, start states) and the FSM block the walks read. It
// is loaded once, swapped to host order, and read-only afterwards, so any
// number of lookups may share one.
#ifndef OSTRALE_FSMREAD_H
#define OSTRALE_FSMREAD_H

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "ostrale-extend.h"
#include "ostrale-failure.h"
#include "ostrale-list.h"
#include "ostrale-resource-spec.h"
#include "ostrale-suballocator.h"
#include "ostrale-text.h"

namespace ostrale {

class byte_stream_interface;
struct stack_record;
class fsm_decoded_form;

// Offsets of the index header's fields that the reader uses.
namespace fsm_header {
const uint location_base_short = 3;    // byte: location of the table block's first byte (short form)
const uint file_type = 4;              // byte: must be 1
const uint form = 5;                   // byte: 1 = long form, else short form
const uint location_base_long = 7;     // byte: location of the table block's first byte (long form)
const uint pointer_table_1 = 12;       // u16: location of pointer table 1
const uint pointer_table_2 = 14;       // u16: location of pointer table 2
const uint table_end = 18;             // u16: location one past the end of the table block
const uint charsets = 20;              // u16: location of the charset blocks
const uint filler = 23;                // byte: the filler byte of symbol indices
const uint table_one_base = 24;        // byte: first value of a one-byte reference
const uint table_two_base = 25;        // byte: first value of a two-byte reference
const uint address_base = 26;          // byte: first value of an inline address
const uint label_base = 27;            // byte: first value of a label; class of code column 0
const uint mode_table = 30;            // u16: location of the mode table
const uint index_flags = 34;           // byte: bit 1 = charset code arrays are 16-bit words
const uint tablelabel = 35;            // byte: class of TABLELABEL
const uint start_vector = 42;          // u16: location of the start-state vector
const uint dictionary_count = 46;      // byte: row width of the code table
const uint start_blocks = 47;          // byte: number of start-state blocks
const uint walk_flags = 51;            // byte: 0x80 class first, 0x40 table range byte, 0x20 table offsets
const uint eps = 52;                   // byte: class of EPS; 1 = none
const uint othersymbol_index = 54;     // byte: OTHERSYMBOL fallback index minus one
const uint code_table = 56;            // u16: location of the code table (dict_code_to_ns)
const uint address_width = 58;         // byte: 4 = four-byte addresses, else three
const uint pointer_table_1_count = 59;  // byte: entries of pointer table 1
const uint pointer_table_2_count = 60;  // u16: entries of pointer table 2
const uint start_functions = 62;       // u16: location of the start-state function table
const uint fsm_length = 68;            // u32: length of the FSM block
const uint charset_count = 82;         // byte: number of charset blocks
const uint nid = 86;                   // byte: class of NID; 1 = none
const uint string_space = 90;          // u16: location of the string space
}  // namespace fsm_header

// Offsets inside a mode block (five u16 words).
namespace fsm_mode_block {
const uint name = 0;     // string id of the mode's name
const uint symbols = 4;  // location of the symbol table (string ids)
const uint count = 6;    // number of symbols
const uint codes = 8;    // location of the symbol-to-code table
const uint size = 10;
}  // namespace fsm_mode_block

// Offsets inside a charset block (16 bytes, one per 256 characters).
namespace fsm_charset_block {
const uint last = 1;   // byte: last low byte covered
const uint first = 5;  // byte: first low byte covered
const uint count = 6;  // u16: number of codes
const uint codes = 8;  // u16: location of the code array
const uint size = 16;
}  // namespace fsm_charset_block

// Offsets inside a start-state block (36 bytes).
namespace fsm_start_block {
const uint address = 8;      // u32: FSM-block address of the machine's start
const uint threshold = 21;   // byte: classes below it are diacritics
const uint instr = 32;       // byte: class of INSTR
const uint flags = 34;       // u16: initial value of the flag registers
const uint size = 36;
}  // namespace fsm_start_block

// What every walk of the FSM block reads from the header, taken once at
// loading so that a lookup starts without gathering it again.
struct fsm_walk_layout {
    const uchar* fsm;
    uint fsm_length;
    uchar t1, t2, ta, tl;  // the bases of references, inline addresses and labels
    uchar width;           // bytes of a pointer-table entry and of an inline address
    bool long_form;
    uchar walk_flags, nid, tablelabel;
    const uchar* sizes;   // the index's table of byte kinds
    uint64_t skip_limit;  // bytes that sibling skips may pass over in one walk
};

class group_type_table;
class loc_to_type_list_map;
class grouper_workspace;

typedef uint start_state_code;
const start_state_code nonexistent_start_state = 255;

// Failures of the finite-state engine; each keeps error number 1.
class buffer_overflow : public failure {
public:
    explicit buffer_overflow(const char* description) : failure(description) {}
};

class unknown_code : public failure {
public:
    explicit unknown_code(const char* description) : failure(description) {}
};

class wrong_tag_syntax : public failure {
public:
    wrong_tag_syntax(const char* description, const text& offending) : failure(description), s_text(offending) {}
    text offending_text() const { return s_text.get_text(); }

private:
    text_allocation s_text;
};

class hashtable_vector_overflow : public failure {
public:
    explicit hashtable_vector_overflow(const char* description) : failure(description) {}
};

class stack_overflow : public failure {
public:
    explicit stack_overflow(const char* description) : failure(description) {}
};

// The tag map: tag names to symbol codes and back, open addressing over a
// prime number of slots, about ten per tag.
class bidirectional_hashtable {
public:
    struct entry {
        bool used;
        text name;
        uint code;
    };

    bidirectional_hashtable();
    bidirectional_hashtable(const bidirectional_hashtable&) = delete;
    bidirectional_hashtable& operator=(const bidirectional_hashtable&) = delete;

    void initialize(uint n);
    void insert(uint code, const text& name);
    // The slot of the key, or the empty slot where it would go.
    const entry& find_code(uint code) const;
    const entry& find_symbol(const text& name) const;
    // The same, for a name whose hash_text the caller has computed.
    const entry& find_symbol(const text& name, uint hash) const;
    uint size() const { return s_size; }

    static uint nearest_prime(uint n);
    static uint hash_text(const text& name);

private:
    uint probe_code(uint code) const;
    uint probe_symbol(const text& name) const { return probe_symbol(name, hash_text(name)); }
    uint probe_symbol(const text& name, uint hash) const;
    // h mod size without a division: the encoders take one slot per tag.
    uint slot_of(uint h) const {
        return static_cast<uint>((static_cast<unsigned __int128>(s_magic * h) * s_size) >> 64);
    }

    suballocator s_arena;
    uint s_size;
    unsigned long long s_magic;  // 2^64 / size, rounded up
    entry* s_codes;
    entry* s_symbols;
};

// A group the grouper walk found: its type's name as a tag (tag_open, name,
// tag_close), the number of tags before its first tag, and the number of
// tags before the tag after its last one.
struct group_struct {
    text name;
    uint start;
    uint end;
};

// One entry machine's block in the table block; read in place.
struct index_start_state_block {
    uchar bytes[fsm_start_block::size];

    uint fsm_address() const;
    uchar diacritic_threshold() const { return bytes[fsm_start_block::threshold]; }
    uchar instr_class() const { return bytes[fsm_start_block::instr]; }
    ushort initial_flags() const;
};

class fsmindex : public cache_element_interface {
public:
    static constexpr uint header_size = 92;
    // The class byte stored for a special symbol the index does not define.
    static constexpr uchar absent = 1;

    fsmindex(memory_allocator_interface& allocator, byte_stream_interface& stream, const char* name,
             character tag_open, character tag_close);
    fsmindex(const fsmindex&) = delete;
    fsmindex& operator=(const fsmindex&) = delete;
    ~fsmindex() override;

    static start_state_code name_to_code(const char* name);
    bool start_state_code_valid(start_state_code code) const;
    const index_start_state_block& start_state(start_state_code code) const;

    uint string_to_codes(const text& word, uchar* output, uint size, bool add_eos, bool add_tagsep) const;
    uint tag_string_to_codes(const text& tags, uchar* output, uint size, bool, bool) const;
    text codes_to_string(const uchar* codes, suballocator& arena) const;
    // The same for a code string whose length n (before its 0) is known.
    text codes_to_string(const uchar* codes, uint n, suballocator& arena) const;
    void tagcode_to_string(uchar class_byte, uint index, extensible_array<character>& out) const;
    text convert_tagcode(uchar class_byte, uint index, suballocator& arena) const;

    bool symbol_immune(uchar class_byte) const;
    uint number_of_tags_in_sigma() const { return mode_block_symbol_count("TAGMODE"); }
    uchar find_diacritic_dictcode(const char* name) const;
    uint mode_block_symbol_count(const char* mode) const;
    // The table-block location of the named mode block, or no_mode_block.
    static constexpr uint no_mode_block = 0xFFFFFFFFu;
    uint find_mode_block(const char* mode) const;

    // Table block access by location; every access is checked to lie
    // inside the block, so a corrupt location is a resource failure.
    const uchar* loc_to_pointer(uint location, uint extent = 1) const;
    const uchar* stringid_to_pointer(uint string_id) const;
    ushort word_at(uint location) const;

    // --- the walks (fsmalg) -------------------------------------------------------
    sequence<text>::iterator fsm_lookup(const uchar* input, const index_start_state_block& block, stack_record* stack,
                                        uint stack_length, suballocator& arena,
                                        const sequence<text>::iterator& where) const;
    // The forward walk runs over the decoded form of the machine when it
    // has one (fsmdecoded.h), else over the bytes; both give the same.
    sequence<text>::iterator fst_lookup_forward(const uchar* input, uchar* output, uint output_size,
                                                const index_start_state_block& block, stack_record* stack,
                                                uint stack_length, suballocator& arena,
                                                const sequence<text>::iterator& where, bool first_only) const;
    sequence<text>::iterator fst_lookup_forward_bytes(const uchar* input, uchar* output, uint output_size,
                                                      const index_start_state_block& block, stack_record* stack,
                                                      uint stack_length, suballocator& arena,
                                                      const sequence<text>::iterator& where, bool first_only) const;
    // The machines decoded at loading; null when none qualified.
    const fsm_decoded_form* decoded_form() const { return s_decoded.get(); }
    sequence<text>::iterator fst_lookup_inverse(const uchar* input, uchar* output, uint output_size,
                                                const index_start_state_block& block, stack_record* stack,
                                                uint stack_length, suballocator& arena,
                                                const sequence<text>::iterator& where, bool first_only) const;
    // The grouper walk over a tag string (tag_string_to_codes, length
    // counting its final 0): every group of the machine, inserted before
    // where in the order found. The stack is not used; a workspace kept by
    // the caller saves the walk its scans and buffers.
    sequence<group_struct>::iterator grouper_fsm_lookup(const uchar* codes, uint length,
                                                        const index_start_state_block& block, stack_record* stack,
                                                        uint stack_length, suballocator& arena,
                                                        sequence<group_struct>::iterator where,
                                                        group_type_table& types, loc_to_type_list_map& locations,
                                                        grouper_workspace* workspace = nullptr) const;
    // The tag string with its tags in reverse order, each tag's own bytes
    // unchanged; output holds length bytes.
    void reverse_tagcode_string(const uchar* codes, uchar* output, uint length) const;
    // The tags before byte from, and those before byte to, of a tag string.
    void create_group(const text& name, uint from, uint to, const uchar* codes, uint& start, uint& end) const;

    // --- header fields, in host order ---------------------------------------------
    uchar header_byte(uint offset) const { return s_header[offset]; }
    ushort header_u16(uint offset) const;
    uint header_u32(uint offset) const;
    bool long_form() const { return s_header[fsm_header::form] == 1; }
    bool class_first() const { return (s_header[fsm_header::walk_flags] & 0x80) != 0; }
    bool word_wide_alphatables() const { return (s_header[fsm_header::index_flags] & 0x02) != 0; }
    uchar filler() const { return s_header[fsm_header::filler]; }
    uchar label_base() const { return s_header[fsm_header::label_base]; }
    uchar address_width() const { return s_header[fsm_header::address_width] == 4 ? 4 : 3; }

    // The character a byte decodes to alone, as a class byte without
    // fillers, or no_plain_character.
    uint plain_character(uchar code) const { return s_plain_characters[code]; }
    static constexpr uint no_plain_character = 0xFFFFFFFFu;

    uchar tagsep_class() const { return s_tagsep; }
    uchar eos_class() const { return s_eos; }
    uchar tb_class() const { return s_tb; }
    uchar type_class() const { return s_type; }
    uchar left_class() const { return s_left; }
    uchar right_class() const { return s_right; }
    uchar left_not_class() const { return s_left_not; }
    uchar right_not_class() const { return s_right_not; }
    uchar end_class() const { return s_end; }
    uchar nid_class() const { return s_header[fsm_header::nid]; }
    uchar eps_class() const { return s_header[fsm_header::eps]; }
    uchar tablelabel_class() const { return s_header[fsm_header::tablelabel]; }
    uchar othersymbol_class() const { return s_othersymbol_class; }
    uint othersymbol_index() const { return s_othersymbol_index; }
    // No NID, no EPS, and *TAGSEP*: the words of the machine are followed by
    // their tags and are read with the strict walk.
    bool strict_with_tags() const { return nid_class() == absent && eps_class() == absent && s_tagsep != absent; }

    const bidirectional_hashtable& tag_map() const { return s_tags; }
    const char* name() const { return s_name; }
    character tag_open() const { return s_tag_open; }
    character tag_close() const { return s_tag_close; }

    // The FSM block, for the walks.
    const uchar* fsm_block() const { return s_fsm; }
    uint fsm_length() const { return s_fsm_length; }
    // A FSM-block address held in a pointer table (1 or 2).
    uint pointer_table_entry(int table, uint i) const {
        int t = table == 1 ? 0 : 1;
        if (i >= s_pointer_count[t]) corrupt("A reference names a pointer-table entry the index does not have");
        const uchar* p = s_pointer_table[t] + s_address_width * i;
        if (s_address_width == 4) {  // swapped to host order at loading
            uint v;
            std::memcpy(&v, p, 4);
            return v;
        }
        return (uint(p[0]) << 16) | (uint(p[1]) << 8) | p[2];
    }
    // What each byte value is in the FSM block, for the walks' skips: a
    // label (fsm_byte_label), a byte of no kind (fsm_byte_invalid), else the
    // size of an empty list or a reference.
    static constexpr uchar fsm_byte_label = 0, fsm_byte_invalid = 0xFF;
    const uchar* fsm_byte_sizes() const { return s_byte_sizes; }
    const fsm_walk_layout& walk_layout() const { return s_layout; }

    // A resource_mangled failure naming this index.
    [[noreturn]] void corrupt(const char* what) const;

private:
    void read_index(byte_stream_interface& stream);
    void swap_table_block();
    void build_tag_map();
    void set_othersymbol();

    uchar* read_block(byte_stream_interface& stream, uint length, const char* short_description);
    uchar* table_pointer(uint location, uint extent);
    void swap16_at(uint location);
    void swap32_at(uint location);
    void swap16_run(uint location, uint count);

    uint dict_entry_count() const;
    ushort dict_entry(uint i) const;
    uint mode_block(uint i) const;
    uint mode_count() const;
    bool string_equals(uint string_id, const char* name) const;
    bool codes_immune(uint mode_location, uchar class_byte) const;
    void write_symbol(uchar* output, uint& p, uint size, uint code) const;
    text characters_to_string(const uchar* codes, uint n, suballocator& arena) const;
    // The characters of the class bytes that stand alone at the start of
    // codes, one per byte, written to out; returns how many.
    uint plain_prefix(const uchar* codes, uint n, character* out) const;
    // The characters of codes from byte i on, after the i already in out;
    // returns the number in out.
    uint decode_characters(const uchar* codes, uint n, uint i, character* out) const;
    uint find_tag_close(const text& word, uint from) const;
    [[noreturn]] void tag_syntax(const text& word) const;

    memory_allocator_interface& s_allocator;
    uchar s_header[header_size];
    uchar* s_table;
    uint s_table_length;
    uchar* s_fsm;
    uint s_fsm_length;
    uchar s_tagsep, s_eos, s_tb, s_type, s_left, s_right, s_left_not, s_right_not, s_end;
    uchar s_othersymbol_class;
    uint s_othersymbol_index;
    bidirectional_hashtable s_tags;
    // The names of up to eight characters from 1 to 255 again, packed into
    // one word each (key 0 marks a free slot), so that the encoder of tag
    // strings finds a tag with one multiplication and mostly one probe; a
    // power of two in size, at most half full. Each holds the bytes its
    // code writes when they are at most 7 (the encoder copies all 8 at once).
    struct short_tag {
        uint64_t key;
        uint code;
        uint size;  // 0 when the bytes are more
        uint64_t bytes;
    };
    std::vector<short_tag> s_short_tags;
    uint s_short_tag_shift;
    character s_tag_open, s_tag_close;
    char_ptr s_name;
    // The code table and the charset blocks, checked to lie in the table
    // block once at loading, for the coding of every word.
    const uchar* s_dict;
    uint s_dict_count;
    const uchar* s_charsets;
    // The two pointer tables and their entry counts, checked likewise.
    const uchar* s_pointer_table[2];
    uint s_pointer_count[2];
    uint s_address_width;
    uchar s_byte_sizes[256];
    fsm_walk_layout s_layout;
    // The symbol codes of the characters 0 to 255 (0: not in the alphabet),
    // taken from the first charset block once, for the coding of every word.
    ushort s_latin_codes[256];
    // The character each byte stands for when it is a symbol's class byte
    // without fillers, or no_plain_character for a byte that is not one
    // (a special symbol, the filler, a byte below the labels), so that the
    // decoder of results reads most characters with one table read.
    uint s_plain_characters[256];
    // The terminators string_to_codes writes after a word, for each of
    // add_eos (1) and add_tagsep (2), and their number.
    uchar s_tails[4][4];
    uchar s_tail_length[4];
    void check_coding_tables();
    std::unique_ptr<const fsm_decoded_form> s_decoded;
};

}  // namespace ostrale

#endif
