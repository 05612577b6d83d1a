// Loading a compiled finite-state index, its tag map and start states, and
// the coding between texts and the byte strings the machines read.
#include "fsmread.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "file-failure.h"
#include "fsmalg.h"
#include "fsmdecoded.h"
#include "ostrale-byte-stream.h"
#include "ostrale-message.h"

namespace ostrale {

namespace {

// A tag name of one to eight characters from 1 to 255 as one word, first
// character highest; 0 for any other name. No two names share a key.
uint64_t short_tag_key(const character* name, uint length) {
    // The subtraction wraps for a length of 0, so this one comparison turns away both the empty
    // name and names longer than eight characters.
    if (length - 1u >= 8u) return 0;
    uint64_t key = 0;
    for (uint i = 0; i < length; ++i) {
        const uint c = name[i].code();
        // A character 0 is refused as well as those above 255: it would add nothing at the front
        // of a key, and a name with a leading 0 would then share the key of the name without it.
        if (c - 1u >= 255u) return 0;
        // The characters are shifted in from the right, so "NP" (0x4E, 0x50) gives the key 0x4E50.
        // Since every character takes a nonzero byte, the key also tells the length.
        key = key << 8 | c;
    }
    return key;
}

// Multiplicative hashing: the product's highest bits choose the slot. For a table of 2^b slots
// shift must be 64 - b, and b must not be 0, since a shift by the full width of the word is
// undefined.
uint short_tag_slot(uint64_t key, uint shift) {
    return static_cast<uint>((key * 0x9E3779B97F4A7C15ull) >> shift);
}

// Copied with memcpy because the fields of an index may lie at odd addresses, where reading
// through a ushort pointer would be undefined. The value comes out in the machine's own byte
// order, so the tables must have been swapped before.
ushort load16(const uchar* p) {
    ushort v;
    std::memcpy(&v, p, 2);
    return v;
}

uint load32(const uchar* p) {
    uint v;
    std::memcpy(&v, p, 4);
    return v;
}

void swap16(uchar* p) {
    uchar t = p[0];
    p[0] = p[1];
    p[1] = t;
}

void swap32(uchar* p) {
    uchar t = p[0];
    p[0] = p[3];
    p[3] = t;
    t = p[1];
    p[1] = p[2];
    p[2] = t;
}

// A symbol code is a 16-bit word: its upper six bits, kept in place as a byte whose low two bits
// are clear, are the class byte, and its lower ten bits are the index, the number of fillers. The
// code 0x8402 has class byte 0x84 and index 2.
uchar class_of(uint code) { return static_cast<uchar>((code >> 8) & 0xFC); }

// A name of plain ASCII as characters, for the tag map.
std::vector<character> characters_of(const char* name) {
    std::vector<character> out;
    for (; *name; ++name) out.push_back(character(static_cast<uchar>(*name)));
    return out;
}

struct start_state_name {
    const char* name;
    start_state_code code;
};

// Several spellings may share a code. The row with the null name ends the scan in name_to_code and
// must stay last; its code is not returned from there.
const start_state_name name_to_code_table[16] = {
    {"main", 1},           {"analyzer", 12},      {"text-normalizer", 26}, {"text_normalizer", 26},
    {"stemmer", 27},       {"tokenizer", 28},     {"class-lexicon", 60},   {"class_lexicon", 60},
    {"class-guesser", 61}, {"class_guesser", 61}, {"grouper", 62},         {"max-grouper", 62},
    {"max_grouper", 62},   {"subgrouper", 63},    {"generator", 23},       {nullptr, 255},
};

// Ascending, each roughly twice the one before; nearest_prime takes the first that is large enough
// and so depends on this order.
const uint primes[] = {53,       97,       193,      389,       769,       1543,      3079,      6151,      12289,
                       24593,    49157,    98317,    196613,    393241,    786433,    1572869,   3145739,   6291469,
                       12582917, 25165843, 50331653, 100663319, 201326611, 402653189, 805306457, 1610612741};

const char* const overflow_text = "string_to_codes: output buffer overflow";

}  // namespace

// --- tag map ---------------------------------------------------------------------------

bidirectional_hashtable::bidirectional_hashtable()
    : s_arena(1024, 2.0f), s_size(0), s_magic(0), s_codes(nullptr), s_symbols(nullptr) {}

// For n = 0 this gives 53, so a table that holds nothing still has slots to probe. A request above
// the last prime gets the last prime, which is then smaller than n.
uint bidirectional_hashtable::nearest_prime(uint n) {
    for (uint p : primes)
        if (p >= n) return p;
    return primes[sizeof(primes) / sizeof(primes[0]) - 1];
}

// A shift-and-add hash that folds the top four bits back into the low byte after each character,
// so the result stays below 2^28. For "NN" it goes from 0x4E to 0x4E0 + 0x4E = 0x52E.
uint bidirectional_hashtable::hash_text(const text& name) {
    uint h = 0;
    for (uint i = 0; i < name.length(); ++i) {
        h = (h << 4) + name.characters()[i].code();
        uint g = h & 0xF0000000u;
        if (g != 0) h = h ^ (g >> 24) ^ g;
    }
    return h;
}

// Sizes both directions alike for n entries; the tables do not grow later, so n must leave enough
// free slots for all that will be inserted.
void bidirectional_hashtable::initialize(uint n) {
    s_size = nearest_prime(n);
    // The reciprocal of s_size as a 64-bit fraction, 2^64 / s_size rounded up. It belongs to
    // s_size and must be set again whenever that changes.
    s_magic = ~0ull / s_size + 1;
    s_codes = static_cast<entry*>(s_arena.allocate(s_size * static_cast<uint>(sizeof(entry))));
    s_symbols = static_cast<entry*>(s_arena.allocate(s_size * static_cast<uint>(sizeof(entry))));
    // Arena memory comes without constructed entries, and the probes stop at slots marked unused,
    // so every slot has to be written before the first probe.
    for (uint i = 0; i < s_size; ++i) s_codes[i] = s_symbols[i] = entry{false, text(), 0};
}

// Linear probing from the home slot. It returns either the slot holding this code or the first
// unused one, and the caller must look at used to tell them apart. Coming back to the home slot
// means that the table is full and lacks the code, which is thrown rather than looped on.
uint bidirectional_hashtable::probe_code(uint code) const {
    uint home = slot_of(code), i = home;
    while (s_codes[i].used && s_codes[i].code != code) {
        i = (i + 1) % s_size;
        if (i == home) throw hashtable_vector_overflow("Hashtable vector overflow");
    }
    return i;
}

namespace {

// Text equality, inlined: the encoder of tag strings compares one name per tag.
inline bool same_name(const text& a, const text& b) {
    const uint n = a.length();
    if (n != b.length()) return false;
    const character *x = a.characters(), *y = b.characters();
    for (uint i = 0; i < n; ++i)
        if (x[i].code() != y[i].code()) return false;
    return true;
}

}  // namespace

// The hash must be the one hash_text gives for this name, or the probe starts at the wrong slot
// and misses an entry that is there. As with codes, an unused slot means not found.
uint bidirectional_hashtable::probe_symbol(const text& name, uint hash) const {
    uint home = slot_of(hash), i = home;
    while (s_symbols[i].used && !same_name(s_symbols[i].name, name)) {
        i = (i + 1) % s_size;
        if (i == home) throw hashtable_vector_overflow("Hashtable vector overflow");
    }
    return i;
}

// The first entry wins in each direction separately. After (5, "A") and (5, "B") both names are
// found and give 5, but code 5 reads back as "A". Neither table ever has an entry replaced.
void bidirectional_hashtable::insert(uint code, const text& name) {
    // The name is copied into the arena first, since the entries keep it and build_tag_map reuses
    // its own buffer for the next name.
    text stored = text_suballocation(s_arena, name).get_text();
    entry e{true, stored, code};
    uint s = probe_symbol(stored);
    if (!s_symbols[s].used) s_symbols[s] = e;
    uint c = probe_code(code);
    if (!s_codes[c].used) s_codes[c] = e;
}

// Before initialize there are no slots to probe, so a shared entry with used false is returned.
// Callers test used in either case and need not know which reason applied.
const bidirectional_hashtable::entry& bidirectional_hashtable::find_code(uint code) const {
    static const entry none{false, text(), 0};
    return s_size == 0 ? none : s_codes[probe_code(code)];
}

const bidirectional_hashtable::entry& bidirectional_hashtable::find_symbol(const text& name) const {
    return find_symbol(name, hash_text(name));
}

const bidirectional_hashtable::entry& bidirectional_hashtable::find_symbol(const text& name, uint hash) const {
    static const entry none{false, text(), 0};
    return s_size == 0 ? none : s_symbols[probe_symbol(name, hash)];
}

// --- start states ----------------------------------------------------------------------

uint index_start_state_block::fsm_address() const { return load32(bytes + fsm_start_block::address); }
ushort index_start_state_block::initial_flags() const { return load16(bytes + fsm_start_block::flags); }

start_state_code fsmindex::name_to_code(const char* name) {
    if (!name) return nonexistent_start_state;
    for (const start_state_name* row = name_to_code_table; row->name; ++row)
        if (char_ptr_utils::char_ptr_equal(row->name, name)) return row->code;
    return nonexistent_start_state;
}

// The table of start functions starts with its highest code, followed by one byte per code from 1
// up; a byte of 255 marks a code without a start state. Code 0 is refused because its byte is the
// count itself.
bool fsmindex::start_state_code_valid(start_state_code code) const {
    uint location = header_u16(fsm_header::start_functions);
    const uchar* table = loc_to_pointer(location);
    uint highest = table[0];
    if (code < 1 || code > highest) return false;
    return loc_to_pointer(location + code)[0] != 255;
}

// Goes from code to slot byte, from slot to a word of the start vector, and from that word to the
// block. The result is a view into the table block, not a copy, so it lives only as long as the
// index.
const index_start_state_block& fsmindex::start_state(start_state_code code) const {
    if (!start_state_code_valid(code))
        throw internal_assertion_failure("assertion failed (start_state_code_valid(code)) in fsmread");
    uint slot = loc_to_pointer(header_u16(fsm_header::start_functions) + code)[0];
    // The slot comes from the file, so it is held against the number of blocks before it indexes
    // the start vector.
    if (slot >= header_byte(fsm_header::start_blocks)) corrupt("A start state names a start-state block the index does not have");
    uint location = word_at(header_u16(fsm_header::start_vector) + 2 * slot);
    if (location % 4 != 0)
        corrupt("fsmindex start state block data are not aligned in memory.  This seems to be a bug in the "
                "Tallowscript compressor; please use qmill to compress this FSM, instead of the Tallowscript "
                "version.");
    return *reinterpret_cast<const index_start_state_block*>(loc_to_pointer(location, 36));
}

// --- loading ---------------------------------------------------------------------------

fsmindex::fsmindex(memory_allocator_interface& allocator, byte_stream_interface& stream, const char* name,
                   character tag_open, character tag_close)
    : s_allocator(allocator),
      s_table(nullptr),
      s_table_length(0),
      s_fsm(nullptr),
      s_fsm_length(0),
      s_tagsep(absent), s_eos(absent), s_tb(absent), s_type(absent), s_left(absent), s_right(absent),
      s_left_not(absent), s_right_not(absent), s_end(absent),
      s_othersymbol_class(absent),
      s_othersymbol_index(0),
      s_short_tag_shift(64),
      s_tag_open(tag_open),
      s_tag_close(tag_close),
      s_name(name),
      s_dict(nullptr),
      s_dict_count(0),
      s_charsets(nullptr),
      s_pointer_table{nullptr, nullptr},
      s_pointer_count{0, 0},
      s_address_width(3),
      s_byte_sizes{},
      s_layout{},

      s_latin_codes{},
      s_plain_characters{},
      s_tails{},
      s_tail_length{} {
    // The header is cleared before anything is read, so no field is ever indeterminate.
    std::memset(s_header, 0, sizeof s_header);
    // A constructor that throws gets no destructor call, so the two blocks must be given back
    // here. Either may still be null, depending on how far the reading came.
    try {
        read_index(stream);
    } catch (...) {
        if (s_table) s_allocator.deallocate(s_table);
        if (s_fsm) s_allocator.deallocate(s_fsm);
        throw;
    }
    s_decoded = fsm_decoded_form::decode(*this);
}

fsmindex::~fsmindex() {
    s_allocator.deallocate(s_table);
    s_allocator.deallocate(s_fsm);
}

void fsmindex::corrupt(const char* what) const { throw resource_mangled(what, s_name); }

ushort fsmindex::header_u16(uint offset) const { return load16(s_header + offset); }
uint fsmindex::header_u32(uint offset) const { return load32(s_header + offset); }

// Taken in growing pieces, so that a length the stream cannot back costs no
// more memory than the bytes actually there.
uchar* fsmindex::read_block(byte_stream_interface& stream, uint length, const char* short_description) {
    // Even a length of 0 allocates one byte, so the block returned is a real allocation that the
    // destructor can give back like any other.
    uint capacity = length < 65536 ? (length ? length : 1) : 65536;
    uchar* block = static_cast<uchar*>(s_allocator.allocate(capacity));
    uint filled = 0;
    while (filled < length) {
        if (filled == capacity) {
            // Comparing with half the length keeps the doubling from overflowing or passing the
            // end. A length of 200000 goes through capacities of 65536, 131072 and then exactly
            // 200000.
            uint grown = capacity > length / 2 ? length : 2 * capacity;
            uchar* bigger;
            try {
                bigger = static_cast<uchar*>(s_allocator.allocate(grown));
            } catch (...) {
                // The old block has no other owner yet, so it must be released before the
                // exception leaves.
                s_allocator.deallocate(block);
                throw;
            }
            std::memcpy(bigger, block, filled);
            s_allocator.deallocate(block);
            block = bigger;
            capacity = grown;
        }
        uint got = stream.read(block + filled, capacity - filled);
        // A count of 0 is the end of the stream; a count above what was asked for would push
        // filled past capacity. Both are handled alike, and the block goes back first because
        // corrupt throws.
        if (got == 0 || got > capacity - filled) {
            s_allocator.deallocate(block);
            corrupt(short_description);
        }
        filled += got;
    }
    return block;
}

// The order matters throughout: the header is swapped before its fields are used, the table block
// is swapped before it is searched, the diacritics are found before the coding tables built from
// them, and the tag map comes before the symbol looked up in it.
void fsmindex::read_index(byte_stream_interface& stream) {
    uint got = 0;
    while (got < header_size) {
        // A stream may return fewer bytes than asked for, so the header is gathered over as many
        // reads as it takes.
        uint n = stream.read(s_header + got, header_size - got);
        if (n == 0 || n > header_size - got) corrupt("Reached end-of-stream trying to read in the 92-byte index header");
        got += n;
    }
    // The file stores its numbers with the high byte first. The first field is four bytes wide in
    // the long form and two in the short one; all later header fields have the same width in both,
    // and the single-byte ones are left as they are.
    if (is_machine_little_endian()) {
        if (long_form())
            swap32(s_header);
        else
            swap16(s_header);
        for (uint offset : {8u, 36u, 64u, 68u}) swap32(s_header + offset);
        for (uint offset : {12u, 14u, 16u, 18u, 20u, 28u, 30u, 32u, 40u, 42u, 44u, 48u, 56u, 60u, 62u, 72u, 74u, 76u,
                            78u, 80u, 84u, 88u, 90u})
            swap16(s_header + offset);
    }
    if (s_header[fsm_header::file_type] != 1) {
        message m(64);
        m << "The file type byte (" << s_header[fsm_header::file_type] << ") is not correct";
        throw resource_mangled(m, s_name);
    }
    // The two forms pair with their address widths; a file that mixes them
    // cannot be read consistently.
    if (long_form() != (s_header[fsm_header::address_width] == 4)) corrupt("The index header's form and address width disagree");
    // Locations in an index count from this base rather than from 0, so the base is subtracted
    // from each one before it indexes the table block.
    uint base = long_form() ? s_header[fsm_header::location_base_long] : s_header[fsm_header::location_base_short];
    uint end = header_u16(fsm_header::table_end);
    // The lengths are unsigned, so without this test the subtraction below would wrap to a huge
    // length.
    if (end < base) corrupt("The index header places the end of the table block before its start");
    s_table_length = end - base;
    s_table = read_block(stream, s_table_length, "Reached end-of-stream reading index table block");
    if (is_machine_little_endian()) swap_table_block();
    s_fsm_length = header_u32(fsm_header::fsm_length);
    // The FSM block follows the table block directly in the stream, so the two must be read in
    // this order. Its bytes are kept in file order.
    s_fsm = read_block(stream, s_fsm_length, "Reached end-of-stream reading FSM block");

    uint diacritics = find_mode_block("*DIACRITICS*");
    if (diacritics == no_mode_block) corrupt("Failed to find mode block \"*DIACRITICS*\" in the index");
    s_tagsep = find_diacritic_dictcode("*TAGSEP*");
    s_tb = find_diacritic_dictcode("TB");
    s_eos = find_diacritic_dictcode("EOS");
    // An index without its own EOS uses the class byte of TB instead; when both are missing, s_eos
    // stays absent.
    if (s_eos == absent) s_eos = s_tb;
    s_type = find_diacritic_dictcode("*TYPE*");
    s_left = find_diacritic_dictcode("*LEFT*");
    s_right = find_diacritic_dictcode("*RIGHT*");
    s_left_not = find_diacritic_dictcode("*LEFT-NOT*");
    s_right_not = find_diacritic_dictcode("*RIGHT-NOT*");
    s_end = find_diacritic_dictcode("*END*");
    check_coding_tables();
    build_tag_map();
    set_othersymbol();
    // Tested only now because symbol_immune reads the character dictionary that
    // check_coding_tables has just located.
    if (s_type == absent && strict_with_tags() && !symbol_immune(s_tagsep))
        throw assertion_failure(
            naming_file("indexes made from strict FSMs with tags are used with a special lookup algorithm which "
                        "requires *TAGSEP* to be made immune.  Please use the -tagsep-immune option with Quarrymill "
                        "when building this index.",
                        s_name)
                .c_str());
}

uchar* fsmindex::table_pointer(uint location, uint extent) {
    // The one writable way into the table block, for swapping it while loading. It goes through
    // loc_to_pointer, so writes are held to the same bounds as reads.
    return const_cast<uchar*>(loc_to_pointer(location, extent));
}

const uchar* fsmindex::loc_to_pointer(uint location, uint extent) const {
    uint base = long_form() ? s_header[fsm_header::location_base_long] : s_header[fsm_header::location_base_short];
    // This may wrap when location lies below the base, but the test for that comes first and
    // throws before the offset is used. The extent is compared with what remains, not added to the
    // offset, so that a large extent cannot wrap round. With base 100 and a table of 1000 bytes,
    // location 1098 with extent 4 is refused, since only 2 bytes remain.
    uint offset = location - base;
    if (location < base || offset > s_table_length || extent > s_table_length - offset)
        corrupt("An index table lies outside the table block");
    return s_table + offset;
}

ushort fsmindex::word_at(uint location) const { return load16(loc_to_pointer(location, 2)); }

void fsmindex::swap16_at(uint location) { swap16(table_pointer(location, 2)); }
void fsmindex::swap32_at(uint location) { swap32(table_pointer(location, 4)); }

void fsmindex::swap16_run(uint location, uint count) {
    // An empty run returns before its location is checked, so the location given for an empty
    // table may be anything.
    if (count == 0) return;
    uchar* p = table_pointer(location, 2 * count);
    for (uint i = 0; i < count; ++i) swap16(p + 2 * i);
}

// Each count and location must be swapped before it is used to reach the next table, and no field
// may be swapped twice, since the second swap would put it back in file order. A new field has to
// be added here with both rules in mind.
void fsmindex::swap_table_block() {
    uint vector = header_u16(fsm_header::start_vector), blocks = header_byte(fsm_header::start_blocks);
    swap16_run(vector, blocks);
    for (uint i = 0; i < blocks; ++i) {
        uint block = word_at(vector + 2 * i);
        // Called for its bounds check alone: the whole block must lie in the table, not just the
        // fields swapped below.
        table_pointer(block, fsm_start_block::size);
        for (uint offset : {2u, 4u, 12u, 14u, 16u, 22u, 30u, 34u}) swap16_at(block + offset);
        for (uint offset : {8u, 24u}) swap32_at(block + offset);
    }
    uint dict = header_u16(fsm_header::code_table);
    // The number of entries is the word just before the table, and the run below takes its length
    // from it.
    swap16_at(dict - 2);
    swap16_run(dict, word_at(dict - 2));

    uint strings = header_u16(fsm_header::string_space);
    swap16_at(strings);
    // The first word of the string space is its length in bytes, that word included. A length of
    // 10 is five words, of which four remain to be swapped. The condition keeps a length of 0 or 1
    // from wrapping to a huge count.
    swap16_run(strings + 2, word_at(strings) / 2 ? word_at(strings) / 2 - 1 : 0);

    uint modes = header_u16(fsm_header::mode_table);
    swap16_at(modes - 2);
    uint mode_total = word_at(modes - 2);
    swap16_run(modes, mode_total);
    for (uint i = 0; i < mode_total; ++i) {
        uint block = word_at(modes + 2 * i);
        // The five words of the mode block come first because the count and the locations of its
        // two arrays are among them.
        swap16_run(block, 5);
        uint count = word_at(block + fsm_mode_block::count);
        swap16_run(word_at(block + fsm_mode_block::symbols), count);
        swap16_run(word_at(block + fsm_mode_block::codes), count);
    }

    uint charsets = header_u16(fsm_header::charsets);
    for (uint i = 0; i < header_byte(fsm_header::charset_count); ++i) {
        uint block = charsets + fsm_charset_block::size * i;
        // The location and count of the block's code array are among these fields, so they are
        // swapped before the array itself.
        for (uint offset : {6u, 8u, 10u, 14u}) swap16_at(block + offset);
        if (word_wide_alphatables())
            swap16_run(word_at(block + fsm_charset_block::codes), word_at(block + fsm_charset_block::count));
    }

    if (long_form()) {
        uint one = header_byte(fsm_header::pointer_table_1_count), two = header_u16(fsm_header::pointer_table_2_count);
        if (one) {
            // One bounds check covers the whole pointer table, after which its four-byte entries
            // are swapped in place. The short form has no four-byte entries, so it does not come
            // here.
            uchar* p = table_pointer(header_u16(fsm_header::pointer_table_1), 4 * one);
            for (uint i = 0; i < one; ++i) swap32(p + 4 * i);
        }
        if (two) {
            uchar* p = table_pointer(header_u16(fsm_header::pointer_table_2), 4 * two);
            for (uint i = 0; i < two; ++i) swap32(p + 4 * i);
        }
    }
}

// --- strings and mode blocks ------------------------------------------------------------

const uchar* fsmindex::stringid_to_pointer(uint string_id) const {
    uint space = header_u16(fsm_header::string_space);
    uint space_length = word_at(space);
    // Two steps: first the length word must be in the table so that it can be read, and then the
    // whole string. An id counts 16-bit words from the start of the string space, and a string is
    // its length followed by its characters. Id 5 with length 3 takes bytes 10 to 17, so the space
    // must be at least 18 bytes long.
    const uchar* p = loc_to_pointer(space + 2 * string_id, 2);
    uint n = load16(p);
    if (2 * string_id + 2 + 2 * n > space_length) corrupt("A string of the index lies outside its string space");
    loc_to_pointer(space + 2 * string_id, 2 + 2 * n);
    return p;
}

bool fsmindex::string_equals(uint string_id, const char* name) const {
    const uchar* p = stringid_to_pointer(string_id);
    uint n = load16(p);
    if (n != std::strlen(name)) return false;
    for (uint i = 0; i < n; ++i)
        if (load16(p + 2 + 2 * i) != static_cast<uchar>(name[i])) return false;
    return true;
}

uint fsmindex::mode_count() const { return word_at(header_u16(fsm_header::mode_table) - 2); }
uint fsmindex::mode_block(uint i) const { return word_at(header_u16(fsm_header::mode_table) + 2 * i); }

// Returns a location in the table block, not a pointer. When a name occurs twice, the first block
// is the one found.
uint fsmindex::find_mode_block(const char* mode) const {
    for (uint i = 0, n = mode_count(); i < n; ++i) {
        uint block = mode_block(i);
        if (string_equals(word_at(block + fsm_mode_block::name), mode)) return block;
    }
    return no_mode_block;
}

uint fsmindex::mode_block_symbol_count(const char* mode) const {
    uint block = find_mode_block(mode);
    return block == no_mode_block ? 0 : word_at(block + fsm_mode_block::count);
}

uchar fsmindex::find_diacritic_dictcode(const char* name) const {
    uint block = find_mode_block("*DIACRITICS*");
    if (block == no_mode_block) return absent;
    // Names and codes are parallel arrays of the same count. Only the class byte of the code is
    // returned, so the index part of a diacritic's code is dropped.
    uint names = word_at(block + fsm_mode_block::symbols), codes = word_at(block + fsm_mode_block::codes);
    for (uint i = 0, n = word_at(block + fsm_mode_block::count); i < n; ++i)
        if (string_equals(word_at(names + 2 * i), name)) return class_of(word_at(codes + 2 * i));
    return absent;
}

void fsmindex::build_tag_map() {
    uint block = find_mode_block("TAGMODE");
    uint n = block == no_mode_block ? 0 : word_at(block + fsm_mode_block::count);
    uint names = 0, codes = 0, distinct = 0;
    if (n != 0) {
        // The map is sized by the tags the file holds, not by the count it
        // declares: both tables must lie in the table block, and entries
        // that repeat a name or a code take no further slots.
        names = word_at(block + fsm_mode_block::symbols);
        codes = word_at(block + fsm_mode_block::codes);
        loc_to_pointer(names, 2 * n);
        loc_to_pointer(codes, 2 * n);
        std::vector<ushort> ids(n), values(n);
        for (uint i = 0; i < n; ++i) ids[i] = word_at(names + 2 * i), values[i] = word_at(codes + 2 * i);
        // The larger of the two numbers of distinct values is kept, since one table is filled by
        // name and the other by code. Six entries with four names and five codes count as 5. Two
        // string ids that spell the same name only make the count a little high.
        for (std::vector<ushort>* v : {&ids, &values}) {
            std::sort(v->begin(), v->end());
            distinct = std::max(distinct, uint(std::unique(v->begin(), v->end()) - v->begin()));
        }
    }
    // Ten slots for each distinct entry keep the probes short and leave unused slots to end them.
    // With no tags at all the map still gets its smallest size, so lookups find nothing instead of
    // failing.
    s_tags.initialize(10 * distinct);
    if (n == 0) return;
    // Short names go to the packed table too, each with the code the map
    // holds for it (that of its first entry).
    uint bits = 4;
    while ((1u << bits) < 2 * distinct) ++bits;
    // The table has at least 16 slots and at least twice as many as there are distinct names, so a
    // probe always reaches an empty slot and needs no wrap check. With 20 distinct names, bits is
    // 6: 64 slots and a shift of 58.
    s_short_tags.assign(size_t(1) << bits, short_tag{0, 0, 0, 0});
    s_short_tag_shift = 64 - bits;
    const uint mask = (1u << bits) - 1;
    std::vector<character> name;
    for (uint i = 0; i < n; ++i) {
        const uchar* p = stringid_to_pointer(word_at(names + 2 * i));
        uint length = load16(p);
        name.assign(length, character());
        for (uint j = 0; j < length; ++j) name[j] = load16(p + 2 + 2 * j);
        const text t(name.data(), length);
        s_tags.insert(word_at(codes + 2 * i), t);
        const uint64_t key = short_tag_key(name.data(), length);
        // Names too long for a key, or with characters beyond 255, live in s_tags alone, and
        // tag_string_to_codes looks them up there by the same test.
        if (key == 0) continue;
        uint slot = short_tag_slot(key, s_short_tag_shift);
        while (s_short_tags[slot].key != 0 && s_short_tags[slot].key != key) slot = (slot + 1) & mask;
        if (s_short_tags[slot].key != 0) continue;
        const uint code = s_tags.find_symbol(t).code;
        short_tag entry{key, code, 0, 0};
        // A symbol is its class byte plus one filler per index, so this admits symbols of up to
        // seven bytes, which fit the eight bytes of an entry. They are written once here and
        // copied from then on. For a longer symbol size stays 0, which tells the encoder to call
        // write_symbol.
        if ((code & 0x3FF) + 1 < 8) {
            uchar written[16];
            uint w = 0;
            write_symbol(written, w, sizeof written, code);
            std::memcpy(&entry.bytes, written, w);
            entry.size = w;
        }
        s_short_tags[slot] = entry;
    }
}

void fsmindex::set_othersymbol() {
    // Only an index with *TYPE* gets a substitute for unknown tags; in others s_othersymbol_class
    // stays absent, and tag_string_to_codes tests for that.
    if (s_type == absent) return;
    std::vector<character> name = characters_of("OTHERSYMBOL");
    const bidirectional_hashtable::entry& e = s_tags.find_symbol(text(name.data(), static_cast<uint>(name.size())));
    if (e.used) {
        s_othersymbol_class = class_of(e.code);
        s_othersymbol_index = e.code & 0x3FF;
        return;
    }
    // Without a tag of that name the substitute is put together from the block of start code 12,
    // the analyzer, and a header field. The check here turns a missing analyzer into an error
    // about the file rather than the assertion in start_state.
    if (!start_state_code_valid(12)) corrupt("A grouper index without the tag OTHERSYMBOL has no analyzer start state");
    s_othersymbol_class = start_state(12).diacritic_threshold();
    s_othersymbol_index = header_byte(fsm_header::othersymbol_index) + 1u;
}

// --- immunity ------------------------------------------------------------------------------

void fsmindex::check_coding_tables() {
    // Everything that the per-character coding reads is checked once here, so string_to_codes can
    // use the charset blocks and code arrays without a bounds check for every character.
    uint dict = header_u16(fsm_header::code_table);
    s_dict_count = word_at(dict - 2);
    s_dict = loc_to_pointer(dict, 2 * s_dict_count);
    uint blocks = header_byte(fsm_header::charset_count), charsets = header_u16(fsm_header::charsets);
    s_charsets = loc_to_pointer(charsets, fsm_charset_block::size * blocks);
    for (uint i = 0; i < blocks; ++i) {
        const uchar* b = s_charsets + fsm_charset_block::size * i;
        uint first = b[fsm_charset_block::first], last = b[fsm_charset_block::last];
        // A block whose first is above its last covers no characters, and its code array is not
        // looked at. string_to_codes agrees, since no character passes its range test for such a
        // block.
        if (first > last) continue;
        // The range holds last - first + 1 characters, so a range from 32 to 126 needs a count of
        // at least 95.
        if (last - first >= load16(b + fsm_charset_block::count))
            corrupt("A character code array is shorter than its range");
        // Called only for its check that the array lies inside the table block; the pointer is not
        // needed.
        loc_to_pointer(load16(b + fsm_charset_block::codes), 2 * (last - first + 1));
    }
    s_pointer_count[0] = header_byte(fsm_header::pointer_table_1_count);
    s_pointer_count[1] = header_u16(fsm_header::pointer_table_2_count);
    uint locations[2] = {header_u16(fsm_header::pointer_table_1), header_u16(fsm_header::pointer_table_2)};
    for (int t = 0; t < 2; ++t)
        if (s_pointer_count[t]) s_pointer_table[t] = loc_to_pointer(locations[t], address_width() * s_pointer_count[t]);
    s_address_width = address_width();
    // The codes of the first charset block, characters 0 to 255, are spread into a table indexed
    // by the character itself. Characters outside the block's range keep the 0 that stands for
    // having no code.
    if (blocks > 0) {
        uint base = long_form() ? s_header[fsm_header::location_base_long] : s_header[fsm_header::location_base_short];
        const uchar* b = s_charsets;
        uint first = b[fsm_charset_block::first], last = b[fsm_charset_block::last];
        for (uint low = first; low <= last && low < 256; ++low)
            s_latin_codes[low] = load16(s_table + (load16(b + fsm_charset_block::codes) - base) + 2 * (low - first));
    }
    const uint t1 = header_byte(fsm_header::table_one_base), t2 = header_byte(fsm_header::table_two_base),
               ta = header_byte(fsm_header::address_base), tl = label_base();
    // Sorts every byte value by the header's thresholds, labels first. With t1 = 10, t2 = 20, ta =
    // 30, tl = 40 and addresses of 3 bytes, 15 gets size 1, 25 gets 2, 35 gets 3, 45 is a label
    // and 5 is invalid. Byte 0 has size 1 whatever the thresholds are.
    for (uint b = 0; b < 256; ++b) {
        uchar size = fsm_byte_invalid;
        if (b != 0 && b >= tl)
            size = fsm_byte_label;
        else if (b == 0 || (b >= t1 && b < t2))
            size = 1;
        else if (b >= t2 && b < ta)
            size = 2;
        else if (b >= ta && b < tl)
            size = static_cast<uchar>(s_address_width);
        s_byte_sizes[b] = size;
    }
    const uchar fill = filler();
    for (uint x = 0; x < 256; ++x) {
        // For a byte below tl this wraps, but the test x >= tl keeps the result from being used.
        // With tl = 64, byte 72 is entry 2.
        uint entry = (x - tl) >> 2;
        // A byte is plain when it stands for one character by itself. The filler, the end of
        // string and the tag separator have a meaning of their own, so they are left to the slower
        // decoders.
        bool plain = x != 0 && x >= tl && x != fill && x != s_eos && x != s_tagsep && entry < s_dict_count;
        s_plain_characters[x] = plain ? load16(s_dict + 2 * entry) : no_plain_character;
    }
    // Bit 0 of k asks for the end-of-string symbol and bit 1 for a closing separator, matching the
    // k that string_to_codes builds. *END* goes into every tail if the index has it, and the 0
    // comes last, so a tail has at most four bytes.
    for (uint k = 0; k < 4; ++k) {
        uint n = 0;
        if ((k & 1) && s_eos != absent) s_tails[k][n++] = s_eos;
        if (s_end != absent) s_tails[k][n++] = s_end;
        if (k & 2) s_tails[k][n++] = s_tagsep;
        s_tails[k][n++] = 0;
        s_tail_length[k] = static_cast<uchar>(n);
    }
    s_layout.fsm = s_fsm;
    s_layout.fsm_length = s_fsm_length;
    s_layout.t1 = static_cast<uchar>(t1);
    s_layout.t2 = static_cast<uchar>(t2);
    s_layout.ta = static_cast<uchar>(ta);
    s_layout.tl = static_cast<uchar>(tl);
    s_layout.width = address_width();
    s_layout.long_form = long_form();
    s_layout.walk_flags = header_byte(fsm_header::walk_flags);
    s_layout.nid = nid_class();
    s_layout.tablelabel = tablelabel_class();
    s_layout.sizes = s_byte_sizes;
    // Computed in 64 bits, because the product with the length of the block could pass 32 bits.
    s_layout.skip_limit = uint64_t(fsm_walk_step_limit) + uint64_t(fsm_skip_bytes_per_block_byte) * s_fsm_length;
}

uint fsmindex::dict_entry_count() const { return s_dict_count; }

ushort fsmindex::dict_entry(uint i) const {
    if (i >= s_dict_count) corrupt("A symbol code lies outside the index's character table");
    return load16(s_dict + 2 * i);
}

// A class byte is immune here when no code of its class has a nonzero index, that is, when it is
// never followed or preceded by a filler. For class 0x84 the code 0x8400 is allowed and 0x8401 is
// not. Without the mode block there is nothing that could break the rule.
bool fsmindex::codes_immune(uint mode_location, uchar class_byte) const {
    if (mode_location == no_mode_block) return true;
    uint codes = word_at(mode_location + fsm_mode_block::codes);
    for (uint i = 0, n = word_at(mode_location + fsm_mode_block::count); i < n; ++i) {
        uint code = word_at(codes + 2 * i);
        if (class_of(code) == class_byte && (code & 0x3FF) != 0) return false;
    }
    return true;
}

// The dictionary is laid out in rows of width entries, where a class byte picks the column and its
// number of fillers the row. Every row after the first must be empty in this column. With label
// base 64, class byte 72 and width 48, entries 50, 98 and so on are examined.
bool fsmindex::symbol_immune(uchar class_byte) const {
    // Signed on purpose: a class byte below the label base gives a negative column, and the loop
    // then skips entries until i reaches 0.
    long d = (static_cast<long>(class_byte) - label_base()) >> 2;
    long width = header_byte(fsm_header::dictionary_count), count = dict_entry_count();
    for (long k = 1; d + k * width < count; ++k) {
        long i = d + k * width;
        if (i >= 0) {
            ushort c = dict_entry(static_cast<uint>(i));
            // Both 0 and 0xFFFE count as an empty entry.
            if (c != 0 && c != 0xFFFE) return false;
        }
        // With a width of 0 the index would stay the same for every k and the loop would not end.
        if (width == 0) break;
    }
    return codes_immune(find_mode_block("TAGMODE"), class_byte) &&
           codes_immune(find_mode_block("*DIACRITICS*"), class_byte);
}

// --- coding --------------------------------------------------------------------------------

void fsmindex::write_symbol(uchar* output, uint& p, uint size, uint code) const {
    uint index = code & 0x3FF;
    // Tested before anything is written, so p is unchanged when this throws. It asks for more than
    // the symbol's index + 1 bytes: at least three remain free afterwards, and tag_string_to_codes
    // counts on them for its ending.
    if (!(p + index + 3 < size)) throw buffer_overflow(overflow_text);
    uchar c = class_of(code);
    // The index decides on which side the fillers stand. The code 0x8402 becomes 0x84, filler,
    // filler when the class comes first, and filler, filler, 0x84 otherwise.
    if (class_first()) output[p++] = c;
    for (uint i = 0; i < index; ++i) output[p++] = filler();
    if (!class_first()) output[p++] = c;
}

uint fsmindex::find_tag_close(const text& word, uint from) const {
    for (uint j = from; j < word.length(); ++j)
        if (word.characters()[j] == s_tag_close) return j;
    // Reached only when no closing character follows; tag_syntax always throws, so there is no
    // value to return.
    tag_syntax(word);
}

void fsmindex::tag_syntax(const text& word) const {
    message m(64);
    m << "Wrong tag syntax in \"" << word << "\"";
    throw wrong_tag_syntax(m, word);
}

// Returns the number of bytes written, counting the final 0, or 0 when a character or tag has no
// code, which the lookup takes as no result. When the buffer is too small it throws, and the
// caller has to code the word again from its start with a larger one.
uint fsmindex::string_to_codes(const text& word, uchar* output, uint size, bool add_eos, bool add_tagsep) const {
    uint p = 0;
    bool in_tags = false;
    const character* w = word.characters();
    const uint charset_count = header_byte(fsm_header::charset_count);
    const uint base =
        long_form() ? s_header[fsm_header::location_base_long] : s_header[fsm_header::location_base_short];
    const uint length = word.length();
    uint i = 0;
    // Most words are characters below 256 before any tag: one table read
    // each, until a character that needs the general coding below.
    if (charset_count > 0 && class_first()) {
        const uint open = s_tag_open.code();
        const uchar fill = filler();
        for (; i < length; ++i) {
            const uint c = w[i].code();
            // Leaving the loop here loses nothing: the general loop goes on from the same i and p.
            if (c > 0xFF || c == open) break;
            const uint code = s_latin_codes[c];
            if (code == 0) return 0;
            const uint fillers = code & 0x3FF;
            // The same room that write_symbol asks for. Instead of throwing here, the character is
            // passed on to the general loop, which meets the same shortage and throws.
            if (!(p + fillers + 3 < size)) break;
            output[p++] = class_of(code);
            for (uint k = 0; k < fillers; ++k) output[p++] = fill;
        }
    }
    for (; i < length; ++i) {
        uint c = w[i].code(), code;
        if (c != s_tag_open.code()) {
            if (in_tags) {
                // One separator stands between the last tag of a run and the character after it,
                // and another before the first tag of a run, but none between adjacent tags. A
                // word of a, b, two tags and c becomes a, b, separator, tag, tag, separator, c.
                if (!(p + 3 < size)) throw buffer_overflow(overflow_text);
                output[p++] = s_tagsep;
                in_tags = false;
            }
            uint block = c >> 8;
            if (block == 0 && charset_count > 0) {
                code = s_latin_codes[c];
            } else {
                // The high byte of a character chooses its charset block; a character beyond the
                // last block cannot occur in the machine, so the whole word has no coding.
                if (block >= charset_count) return 0;
                // Blocks and code arrays were checked at loading.
                const uchar* b = s_charsets + fsm_charset_block::size * block;
                uint low = c & 0xFF, first = b[fsm_charset_block::first], last = b[fsm_charset_block::last];
                if (low < first || low > last) return 0;
                code = load16(s_table + (load16(b + fsm_charset_block::codes) - base) + 2 * (low - first));
            }
            if (code == 0) return 0;
        } else {
            if (!in_tags) {
                if (!(p + 4 < size)) throw buffer_overflow(overflow_text);
                output[p++] = s_tagsep;
                in_tags = true;
            }
            uint close = find_tag_close(word, i + 1);
            const bidirectional_hashtable::entry& e = s_tags.find_symbol(text(w + i + 1, close - i - 1));
            // An unknown tag ends the coding with no result, unlike in tag_string_to_codes, which
            // writes a substitute for it.
            if (!e.used) return 0;
            code = e.code;
            // Leaves i on the closing character, which the loop's own step then passes.
            i = close;
        }
        // Most symbols are a class byte alone.
        if ((code & 0x3FF) == 0 && p + 3 < size)
            output[p++] = class_of(code);
        else
            write_symbol(output, p, size, code);
    }
    // k selects one of the tails prepared in check_coding_tables, which already includes the final
    // 0.
    const uint k = (add_eos ? 1 : 0) | (add_tagsep ? 2 : 0), n = s_tail_length[k];
    if (n > size - p) throw buffer_overflow(overflow_text);
    std::memcpy(output + p, s_tails[k], size - p >= 4 ? 4 : n);  // the bytes after the 0 are no part of it
    return p + n;
}

// Codes a string made of tags only, with a single separator in front and none between the tags.
// Unknown tags become OTHERSYMBOL, so every well-formed string gets a coding and the result, which
// counts the final 0, is never 0. The two flags are not used.
uint fsmindex::tag_string_to_codes(const text& tags, uchar* output, uint size, bool, bool) const {
    // Leaves room for the separator, *END* and the 0 even when there are no tags, a case in which
    // no later check is made.
    if (size < 5) throw buffer_overflow(overflow_text);
    uint p = 0;
    output[p++] = s_tagsep;
    const character* w = tags.characters();
    const uint n = tags.length();
    // In locals: a byte written to output might be any member for all the
    // compiler knows, and would have each read again for every tag.
    const uint open_code = s_tag_open.code(), end_code = s_tag_close.code();
    const short_tag* const short_tags = s_short_tags.data();
    const uint short_mask = static_cast<uint>(s_short_tags.size()) - 1, short_shift = s_short_tag_shift;
    for (uint i = 0; i < n; ++i) {
        // Each tag must start right after the one before it; even a space between two tags ends up
        // here.
        if (w[i].code() != open_code) throw internal_assertion_failure("assertion failed (ch == tag_open) in fsmread");
        // The name's end and its packed key in one pass.
        uint close = i + 1;
        uint64_t key = 0;
        bool packs = true;
        for (; close < n; ++close) {
            const uint c = w[close].code();
            if (c == end_code) break;
            packs &= c - 1u < 255u;
            // For names longer than eight characters the first ones are shifted out and the key is
            // meaningless, but the length test below then keeps it from being used.
            key = key << 8 | c;
        }
        if (close == n) tag_syntax(tags);
        const uint length = close - i - 1;
        uint code = 0;
        bool known;
        if (packs && length - 1u < 8u) {
            const short_tag* t = nullptr;
            if (short_tags)  // else no slot: its shift would be the word's width
                for (uint slot = short_tag_slot(key, short_shift); short_tags[slot].key != 0;
                     slot = (slot + 1) & short_mask)
                    if (short_tags[slot].key == key) {
                        t = short_tags + slot;
                        break;
                    }
            // Room for all 8 bytes, and for what write_symbol asks beyond a
            // symbol: the same overflows as the path below.
            if (t && t->size && p + 8 + 3 <= size) {
                std::memcpy(output + p, &t->bytes, 8);  // the bytes after its own are written over later
                // Only the symbol's own bytes count. At p = 100 a three-byte symbol has bytes 100
                // to 107 written, and the next symbol starts at 103.
                p += t->size;
                i = close;
                continue;
            }
            // No second search in s_tags is needed: build_tag_map enters every name that packs
            // into both tables, so a short name missing here is missing there too.
            known = t;
            if (t) code = t->code;
        } else {
            const bidirectional_hashtable::entry& e = s_tags.find_symbol(text(w + i + 1, length));
            known = e.used;
            code = e.code;
        }
        if (known && (code & 0x3FF) == 0 && class_first() && p + 3 < size) {
            output[p++] = class_of(code);  // most tags: a class byte alone
        } else if (known) {
            write_symbol(output, p, size, code);
        } else if (s_othersymbol_class != absent) {
            // Puts the code together in the layout that class_of takes apart: class 0x84 and index
            // 2 give 0x8402.
            write_symbol(output, p, size, (uint(s_othersymbol_class) << 8) | (s_othersymbol_index & 0x3FF));
        } else {  // an index without OTHERSYMBOL: a byte no machine matches
            if (!(p + 3 < size)) throw buffer_overflow(overflow_text);
            output[p++] = absent;
        }
        i = close;
    }
    // Written without a check, since the size test at the start and the margin kept behind every
    // symbol leave room for these two bytes.
    if (s_end != absent) output[p++] = s_end;
    output[p++] = 0;
    return p;
}

text fsmindex::characters_to_string(const uchar* codes, uint n, suballocator& arena) const {
    // A character takes at least one byte of codes, so n characters always suffice. The surplus is
    // handed back once the real length is known.
    character* out = static_cast<character*>(arena.allocate(n * static_cast<uint>(sizeof(character))));
    uint length = decode_characters(codes, n, plain_prefix(codes, n, out), out);
    arena.resize(out, n * static_cast<uint>(sizeof(character)), length * static_cast<uint>(sizeof(character)));
    return text(out, length);
}

// Decodes bytes for as long as each one is a whole character by itself. The result is both the
// number of bytes read and the number of characters written, so decode_characters can go on from
// it with one index for the two.
uint fsmindex::plain_prefix(const uchar* codes, uint n, character* out) const {
    const uchar fill = filler();
    uint i = 0;
    for (; i < n; ++i) {
        const uint c = s_plain_characters[codes[i]];
        // A byte followed by a filler is left undecoded although it has a plain character, because
        // the filler turns it into a different one.
        if (c == no_plain_character || (i + 1 < n && codes[i + 1] == fill)) break;
        out[i] = character(c);
    }
    return i;
}

// Expects the class byte before its fillers, and the first i characters already in out. It returns
// the total length, with those i counted.
uint fsmindex::decode_characters(const uchar* codes, uint n, uint i, character* out) const {
    const uchar fill = filler(), tl = label_base();
    const uint row = header_byte(fsm_header::dictionary_count);
    uint length = i;
    while (i < n) {
        uchar x = codes[i++];
        uint k = 0;
        while (i < n && codes[i] == fill) ++k, ++i;
        // Only the bare byte ends the text; with fillers after it the same byte is an ordinary
        // character.
        if (x == s_eos && k == 0) break;
        if (x < tl) corrupt("A symbol code lies outside the index's character table");
        // Each filler moves one dictionary row down. With tl = 64 and rows of 48 entries, byte 72
        // alone is entry 2, and with one filler it is entry 50.
        uint entry = ((x - tl) >> 2) + k * row;
        if (entry >= s_dict_count) corrupt("A symbol code lies outside the index's character table");
        out[length++] = character(load16(s_dict + 2 * entry));
    }
    return length;
}

void fsmindex::tagcode_to_string(uchar class_byte, uint index, extensible_array<character>& out) const {
    // Masks both parts back into the code layout, so the key equals the one under which
    // build_tag_map stored the tag.
    uint code = (uint(class_byte & 0xFC) << 8) | (index & 0x3FF);
    const bidirectional_hashtable::entry& e = s_tags.find_code(code);
    if (!e.used) {
        message m(32);
        m << "Unknown index code (" << code << ")";
        throw unknown_code(m);
    }
    out.append(s_tag_open);
    for (uint i = 0; i < e.name.length(); ++i) out.append(e.name.characters()[i]);
    out.append(s_tag_close);
}

text fsmindex::convert_tagcode(uchar class_byte, uint index, suballocator& arena) const {
    extensible_array<character> out(arena, 16);
    tagcode_to_string(class_byte, index, out);
    uint n = out.length();
    return text(out.rightsize(), n);
}

text fsmindex::codes_to_string(const uchar* codes, uint n, suballocator& arena) const {
    // Characters without tags, each a class byte and its fillers: decoded
    // straight into the arena, at most one character per byte.
    if (!class_first() || n == 0 || n >= 0x10000) return codes_to_string(codes, arena);
    const uint bytes = n * static_cast<uint>(sizeof(character));
    character* out = static_cast<character*>(arena.allocate(bytes));
    // A plain prefix holds neither *TAGSEP* nor 0; most results are one.
    uint i = plain_prefix(codes, n, out);
    // When the prefix covers all the bytes, there is exactly one character per byte and the
    // allocation fits without being resized.
    if (i == n) return text(out, n);
    // The prefix is known to hold no separator and no 0, so the search can begin behind it.
    for (uint j = i; j < n; ++j)
        if (codes[j] == s_tagsep || codes[j] == 0) {
            arena.resize(out, bytes, 0);  // the general decoder takes its own
            return codes_to_string(codes, arena);
        }
    uint length = decode_characters(codes, n, i, out);
    arena.resize(out, bytes, length * static_cast<uint>(sizeof(character)));
    return text(out, length);
}

// Takes no length: it reads up to a 0 or a bare end-of-string byte. The overload with a length may
// hand its codes over to this one, so they too must be followed by a 0.
text fsmindex::codes_to_string(const uchar* codes, suballocator& arena) const {
    if (class_first()) {
        // Without a separator there can be no tags, and the text can then be decoded straight into
        // one allocation instead of a growing array.
        size_t n = std::strlen(reinterpret_cast<const char*>(codes));
        if (n > 0 && n < 0x10000 && !std::memchr(codes, s_tagsep, n))
            return characters_to_string(codes, static_cast<uint>(n), arena);
    }
    extensible_array<character> out(arena, 16);
    bool in_tag = false;
    const uchar fill = filler();
    const bool first = class_first();
    const uchar tl = label_base();
    const uint row = header_byte(fsm_header::dictionary_count);
    uint i = 0;
    uchar x;
    if (first) {
        // With the class byte first, x is always read one symbol ahead: here for the first symbol
        // and at the end of the loop for each later one. With the class byte last, it is read
        // inside the loop after its fillers have been counted.
        x = codes[i++];
    } else {
        x = 0;
    }
    while (true) {
        // The fillers are counted up to, but never past, the final 0, even if the filler byte
        // itself were 0.
        uint k = 0;
        if (first) {
            if (x == 0) break;
            while (codes[i] == fill && codes[i] != 0) ++k, ++i;
        } else {
            while (codes[i] == fill && codes[i] != 0) ++k, ++i;
            x = codes[i++];
            if (x == 0) break;
        }
        if (x == s_eos && k == 0) break;
        // A bare separator switches between characters and tags and writes nothing itself. With
        // fillers the same byte is an ordinary symbol, which is why k must be 0 here as for the
        // end of string above.
        if (x == s_tagsep && k == 0) {
            in_tag = !in_tag;
        } else if (!in_tag) {
            if (x < tl) corrupt("A symbol code lies outside the index's character table");
            uint entry = ((x - tl) >> 2) + k * row;
            if (entry >= s_dict_count) corrupt("A symbol code lies outside the index's character table");
            out.append(character(load16(s_dict + 2 * entry)));
        } else {
            // Inside a run of tags the class byte and its number of fillers are the two halves of
            // a tag code, looked up by name instead of in the character dictionary.
            tagcode_to_string(x, k, out);
        }
        if (first) x = codes[i++];
    }
    uint n = out.length();
    return text(out.rightsize(), n);
}

}  // namespace ostrale
