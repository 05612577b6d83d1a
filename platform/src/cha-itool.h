// The small tools every reader of the CJK data files shares: opening and
// mapping files with the kit's failures, the S-expression reader of the
// grammar and conjugation files, and the morpheme record the CJK
// dictionaries hand to the lattice.
#ifndef OSTRALE_CHA_ITOOL_H
#define OSTRALE_CHA_ITOOL_H

#include <cstddef>
#include <cstdio>
#include <string>

#include "ostrale-charptr.h"
#include "ostrale-failure.h"
#include "ostrale-suballocator.h"
#include "ostrale-types.h"
#include "ostrale-vector.h"

namespace ostrale {

// fopen; a file that cannot be opened is a resource_load_failure naming it.
FILE* cha_fopen(const char* path, const char* mode);
// Maps the whole file read-only and returns its size; *address receives the
// mapping. An empty file cannot be mapped and fails like an unmappable one.
long cha_mmap_file(const char* path, void** address);
void cha_munmap_file(void* address, long length);
// malloc that throws std::bad_alloc instead of returning null.
void* cha_malloc(size_t size);

// One node of a parsed expression. The empty list and the atom NIL are both
// the null pointer.
struct _cell {
    enum kind_t { list = 0, atom = 1 };
    int kind;
    void* first;  // list: the element (_cell*), null for (); atom: its bytes
    _cell* rest;  // list: the rest of the chain, null at its end; atom: null
};

// Reads the S-expressions of one file. Cells and atom texts live in the
// reader's arena until the reader goes, so tables copy what they keep.
class lisp_parser {
public:
    static const uint print_buffer_size = 8192;
    // Nesting deeper than this is refused as a syntax failure, so a file
    // of opening parentheses cannot exhaust the stack.
    static const uint max_depth = 512;

    explicit lisp_parser(const char* file_name);
    lisp_parser(const lisp_parser&) = delete;
    lisp_parser& operator=(const lisp_parser&) = delete;

    // One expression; "NIL" and "()" give null.
    _cell* s_read_main(FILE* stream);
    // True when only blanks and comments remain; otherwise the stream is
    // left at the next character of substance.
    bool cha_s_feof(FILE* stream);

    _cell* cha_car(_cell* cell);
    _cell* cha_cdr(_cell* cell);
    char* cha_s_atom(_cell* cell);

    // Appends the printed expression to the print buffer (cut at the last
    // whole piece that fits) and returns the buffer.
    char* s_tostr_main(_cell* cell);
    void reset_print_buffer() {
        s_print_length = 0;
        s_print_buffer[0] = '\0';
    }

    char* lisp_strdup(const char* s);

    const char* file_name() const { return s_file_name; }

    // Throws resource_wrong_syntax with the message and this file.
    [[noreturn]] void fail(const char* message) const;

private:
    enum look { hit, miss, end };

    _cell* read_main(FILE* stream, uint depth);
    _cell* s_read_car(FILE* stream, uint depth);
    _cell* s_read_atom(FILE* stream);
    // One token into s_token; false when no token can be read.
    bool myscanf(FILE* stream);
    look skip_comment(FILE* stream);
    look ifnextchar2(FILE* stream, int wanted, int second);
    static bool dividing_code_p(int c);
    void s_tostr_cdr(_cell* cell, uint depth);
    void print_cell(_cell* cell, uint depth);
    void append(const char* piece);
    [[noreturn]] void premature_end() const;
    [[noreturn]] void fail_with_cell(_cell* cell, const char* suffix);

    suballocator s_arena;
    char s_print_buffer[print_buffer_size + 1];
    uint s_print_length;
    char_ptr s_file_name;
    std::string s_token;
};

// One morpheme candidate that may start at a byte position of a UTF-8
// sentence. Made in an arena, all zero when new.
struct morph {
    const char* base_form;  // dictionary form, or null
    int stem_length;        // surface bytes before any conjugation ending
    int tag;                // index in the tag table
    uchar conjugation_type;
    uchar conjugation_form;
    uchar unknown_word;
    uchar white_space;
    uchar in_dictionary;
    int cost;
    int length;             // surface bytes
    short connection;       // index of the connection entry

    morph()
        : base_form(nullptr), stem_length(0), tag(0), conjugation_type(0), conjugation_form(0), unknown_word(0),
          white_space(0), in_dictionary(0), cost(0), length(0), connection(0) {}
};

// A zeroed morph in the arena.
inline morph* allocate_morpheme(suballocator& arena) { return new (arena.allocate(sizeof(morph))) morph(); }

// The morphs of one lookup; its storage comes from the caller's arena.
typedef vector<morph*> morph_list;

}  // namespace ostrale

#endif
