// Owned NUL-terminated byte strings for names of languages, encodings, files
// and resources, and the byte-string helpers they are built on.
#ifndef OSTRALE_CHARPTR_H
#define OSTRALE_CHARPTR_H

#include <cstring>

#include "ostrale-assertion.h"
#include "ostrale-types.h"

namespace ostrale {

class suballocator;

class char_ptr_utils {
public:
    static uint char_ptr_length(const char* s);
    static bool char_ptr_equal(const char* a, const char* b) { return std::strcmp(a, b) == 0; }
    // Writes exactly n bytes: the source while it lasts, then NULs; a source
    // of n bytes or more leaves the destination unterminated.
    static void char_ptr_strncpy(char* destination, const char* source, uint n);
};

class char_ptr {
public:
    char_ptr();
    // A null s is taken as the empty string: names are optional in many
    // places (a failure about a missing language name, say).
    char_ptr(const char* s);
    char_ptr(const char_ptr& other);
    char_ptr& operator=(const char_ptr& other);
    ~char_ptr() { delete[] s_buffer; }

    // Copies s with its NUL into the buffer; throws once a byte would not
    // leave room for the terminator (the bytes before it are written).
    void copy_chars(const char* s);

    operator const char*() const { return s_buffer; }
    const char* ptr() const { return s_buffer; }
    // The buffer size, counting the NUL.
    uint size() const { return s_array_size; }

    // Shorter buffers first, then the first differing byte as a signed
    // value: the key order of the kit's sorted sets of names.
    bool operator<(const char_ptr& other) const;

private:
    uint s_array_size;
    char* s_buffer;
};

// A NUL-terminated copy of a byte string in an arena: segments keep their
// encoding and format names this way. Nothing is freed; the arena keeps it.
class char_array {
public:
    // Takes size bytes (the string's length + 1) from the arena.
    char_array(suballocator& arena, uint size);

    void copy_chars(const char* s);

    operator const char*() const { return s_data; }
    const char* ptr() const { return s_data; }
    uint size() const { return array_size; }

private:
    suballocator* s_suballocator;
    uint array_size;
    char* s_data;
};

}  // namespace ostrale

#endif
