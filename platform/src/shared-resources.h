// The read-only tables of the Chinese and Japanese morphology that the
// platform builds once from the language's data files and shares: the
// part-of-speech tag tree with its head-marking flags, the conjugation
// forms, and the connection entries and matrix.
#ifndef OSTRALE_SHARED_RESOURCES_H
#define OSTRALE_SHARED_RESOURCES_H

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "cha-itool.h"
#include "ostrale-array.h"
#include "ostrale-charptr.h"
#include "ostrale-converter.h"
#include "ostrale-resource-spec.h"
#include "ostrale-suballocator.h"
#include "ostrale-text.h"

// Converts the bytes of a data file from its encoding to another.
class encoding_converter {
public:
    encoding_converter(const char* input_encoding, const char* output_encoding);
    encoding_converter(const encoding_converter&) = delete;
    encoding_converter& operator=(const encoding_converter&) = delete;

    // The converted bytes, NUL-terminated, in the converter's own buffer:
    // valid until the next call.
    const char* convert(const char* bytes, ostrale::uint length);

private:
    ostrale::char_ptr c_input_name;
    ostrale::char_ptr c_output_name;
    ostrale::x_to_unicode_converter c_decoder;
    ostrale::unicode_to_x_converter c_encoder;
    ostrale::resizable_string<ostrale::uchar> c_bytes;
    ostrale::resizable_string<ostrale::character> c_characters;
};

namespace ostrale {

// Three lists of tag names per language: tags whose words need no head
// search before tagging (tagger list) or stemming (stemmer list), and the
// proper-word tags (grouper list).
class head_marking_table : public cache_element_interface {
public:
    explicit head_marking_table(const char* language);
    ~head_marking_table() override;

    void add_tagger_tag_table(const char* name) { c_tagger.insert(name); }
    void add_stemmer_tag_table(const char* name) { c_stemmer.insert(name); }
    void add_grouper_tag_table(const char* name) { c_grouper.insert(name); }
    bool is_tagger_head_marking_tag(const char* name) const { return c_tagger.count(name) != 0; }
    bool is_stemmer_head_marking_tag(const char* name) const { return c_stemmer.count(name) != 0; }
    bool is_proper_word(const char* name) const { return c_grouper.count(name) != 0; }

private:
    std::unordered_set<std::string> c_tagger;
    std::unordered_set<std::string> c_stemmer;
    std::unordered_set<std::string> c_grouper;
};

// One tag of the tree.
struct pos_entry {
    const ushort* path;       // ancestors below the root, then the tag; ends in 0
    const ushort* daughters;  // children in file order; ends in 0
    const char* name;         // null only in the end entry
    const char* composite;    // text after '/' in the written name, or the parent's
    signed char depth;
    uchar conjugating;
    uchar numeric;
    uchar tagger_head_search;
    uchar stemmer_head_search;
    uchar proper_word;
    text lookup_text;  // the tag as an embedded analysis tag: open, '^', name, close
};

// The part-of-speech tag set of one language, read from its grammar file
// and numbered in pre-order from the root "BOS/EOS" (index 0).
class tag_table : public cache_element_interface {
public:
    static const uint max_tags = 4096;

    tag_table(const char* path, const char* language);
    ~tag_table() override;

    // The first tag, in index order, that the name matches (match_tag);
    // assertion_failure when none does.
    uint get_pos_index(const char* name) const;
    uint get_pos_index(const text& name) const;
    // The name equals the tag's name, or the part of it before its first '+'.
    static bool match_tag(const char* name, const char* tag_name);
    static bool match_tag(const text& name, const char* tag_name);

    // Tags plus the root plus the end entry.
    uint size() const { return c_count; }
    const pos_entry& operator[](uint index) const;
    const head_marking_table& head_marking() const { return c_head_marking; }

    // The tags the lattice's guesser gives to unknown words (0 when the
    // grammar has no such tag).
    uint noun_index() const { return c_nn_g; }
    uint space_index() const { return c_punct_space; }
    uint katakana_index() const { return c_nn_kata; }
    uint ascii_index() const { return c_nn_ascii; }

    const char* path() const { return c_path; }

    // Reads the grammar file at path in place of the tags held, as the
    // constructor reads its own; path() then names that file. A failure
    // leaves the table without tags (size() 0).
    void cha_read_grammar(const char* path);

private:
    text make_lookup_name(const char* name);
    // Builds one tag and its subtree; siblings lists the parent's children
    // so far, this tag last. Returns the next free index.
    uint make_hinsi(_cell* cell, uint parent, uint index, lisp_parser& reader, const std::vector<ushort>& siblings);
    const char* copy_text(const char* s);
    void cha_read_class(FILE* file, lisp_parser& reader);
    const ushort* store_list(const std::vector<ushort>& list);
    [[noreturn]] void fail(const std::string& message) const;

    suballocator c_arena;
    head_marking_table c_head_marking;
    ushort c_empty_list;
    uint c_nn_g;
    uint c_punct_space;
    uint c_nn_kata;
    uint c_nn_ascii;
    pos_entry* c_entries;
    uint c_count;
    char_ptr c_path;
};

struct ktype_t {
    const char* name;
    short basic;  // the form named "STEMFORM"; 0 when none
};

struct kform_t {
    const char* name;  // null ends the type's forms
    const char* ending;
    uint ending_length;
    const char* second_ending;
    const char* third_ending;
};

// The conjugation types of a language and the forms of each, with their
// endings in UTF-8. Types and forms are numbered from 1.
class conjugation_table : public cache_element_interface {
public:
    static const uint max_types = 256;
    static const uint max_forms = 128;

    conjugation_table(const char* path, const char* language);
    ~conjugation_table() override;

    const ktype_t& type(uint t) const { return c_types[t < max_types ? t : 0]; }
    // Form f of type t; past either limit, the empty record that ends a list.
    const kform_t& form(uint t, uint f) const {
        return (t < max_types && f < max_forms) ? c_forms[t * max_forms + f] : c_no_form;
    }
    // Number of types read.
    uint type_count() const { return c_type_count; }

    char* copy_chars(const char* bytes);

private:
    void cha_read_conjugation_table(FILE* file, lisp_parser& reader);
    void read_type_form(_cell* forms, uint type, lisp_parser& reader);
    const char* converted(lisp_parser& reader, _cell* atom);

    std::unique_ptr<ktype_t[]> c_types;
    std::unique_ptr<kform_t[]> c_forms;
    kform_t c_no_form;
    uint c_type_count;
    suballocator c_arena;
    std::unique_ptr<encoding_converter> c_converter;
    char_ptr c_path;
};

struct connection_entry {
    short row;     // the state a path reaches with this entry
    short column;  // the matrix column used when a morpheme with it follows
    ushort pos;    // part-of-speech index; 255 when the record names none
    uchar ctype;
    uchar cform;
    const char* word;  // null for "*"
};

struct connection_cell {
    ushort next;  // added to the following morpheme's connection index
    ushort cost;  // 0: no cost given; else the cost plus 1
};

// The connection entries and the connection matrix.
class matrix_table : public cache_element_interface {
public:
    // A cell with no cost given costs this much.
    static const int no_connection_cost = 10000;
    // Cells beyond this many are refused as an absurd matrix.
    static const uint max_cells = 1u << 26;

    matrix_table(const char* matrix_path, const char* table_path);
    ~matrix_table() override;

    // The first entry, among the searchable ones, of the part of speech
    // and without a word; assertion_failure when there is none.
    uint check_table_for_undef(uint pos) const;

    // Joining a morpheme whose connection index is entry to a path in
    // state: the cost and the state reached. Indices outside the tables are
    // resource_mangled, naming the table file.
    struct connection {
        int cost;
        int state;
    };
    connection connect(int state, int entry) const;

    uint rows() const { return c_rows; }
    uint columns() const { return c_columns; }
    uint entry_count() const { return static_cast<uint>(c_entries.size()); }
    uint searchable_count() const { return c_searchable_count; }
    const connection_entry& entry(uint i) const { return c_entries.at(i); }
    const connection_cell& cell(uint row, uint column) const;

    // One number of a matrix or table line: spaces, an optional '-', at
    // least one digit, spaces. Returns the position after it; *out gets the
    // value (kept within int).
    static const char* numtok(const char* text, int* out, const char* path);

private:
    void read_matrix(const char* path);
    void read_table(const char* path);

    uint c_searchable_count;
    uint c_rows;
    uint c_columns;
    suballocator c_arena;
    std::vector<connection_cell> c_cells;
    std::vector<connection_entry> c_entries;
    char_ptr c_matrix_path;
    char_ptr c_table_path;
};

// Reads one whole line, line feed included, whatever its length; false at
// end of file with nothing read.
bool read_whole_line(FILE* file, std::string& line);

}  // namespace ostrale

#endif
