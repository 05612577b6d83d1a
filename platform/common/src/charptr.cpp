#include "ostrale-charptr.h"

#include <new>

namespace ostrale {

uint char_ptr_utils::char_ptr_length(const char* s) {
    const size_t n = std::strlen(s);
    // Lengths are 32-bit throughout the kit; a longer string has no size.
    if (n >= 0xFFFFFFFFu) throw std::bad_alloc();
    return static_cast<uint>(n);
}

void char_ptr_utils::char_ptr_strncpy(char* destination, const char* source, uint n) {
    uint i = 0;
    for (; i < n && source[i]; ++i) destination[i] = source[i];
    for (; i < n; ++i) destination[i] = '\0';
}

// Copies s into a buffer of `size` bytes; a byte that would leave no room for
// the terminator fails the check named by `check`.
static void copy_into(char* buffer, uint size, const char* s, const char* check, const char* terminator_check) {
    uint i = 0;
    if (s) {
        for (; s[i]; ++i) {
            if (!(i + 1 < size)) throw_internal_assertion(check);
            buffer[i] = s[i];
        }
    }
    if (!(i < size)) throw_internal_assertion(terminator_check);
    buffer[i] = '\0';
}

char_ptr::char_ptr() : s_array_size(1), s_buffer(new char[1]) { s_buffer[0] = '\0'; }

char_ptr::char_ptr(const char* s)
    : s_array_size(s ? char_ptr_utils::char_ptr_length(s) + 1 : 1), s_buffer(new char[s_array_size]) {
    copy_chars(s);
}

char_ptr::char_ptr(const char_ptr& other) : s_array_size(other.s_array_size), s_buffer(new char[s_array_size]) {
    copy_chars(other.s_buffer);
}

char_ptr& char_ptr::operator=(const char_ptr& other) {
    if (this != &other) {
        // The new buffer is taken first, so a failed allocation leaves this
        // string as it was.
        char* buffer = new char[other.s_array_size];
        delete[] s_buffer;
        s_buffer = buffer;
        s_array_size = other.s_array_size;
        copy_chars(other.s_buffer);
    }
    return *this;
}

void char_ptr::copy_chars(const char* s) {
    copy_into(s_buffer, s_array_size, s, "assertion failed (i + 1 < s_array_size) in ../common/inc/ostrale-charptr",
              "assertion failed (i < s_array_size) in ../common/inc/ostrale-charptr");
}

bool char_ptr::operator<(const char_ptr& other) const {
    if (s_array_size != other.s_array_size) return s_array_size < other.s_array_size;
    for (uint i = 0; i < s_array_size; ++i) {
        const signed char a = static_cast<signed char>(s_buffer[i]);
        const signed char b = static_cast<signed char>(other.s_buffer[i]);
        if (a != b) return a < b;
    }
    return false;
}

void char_array::copy_chars(const char* s) {
    copy_into(s_data, array_size, s, "assertion failed (i + 1 < array_size) in resize",
              "assertion failed (i < array_size) in resize");
}

}  // namespace ostrale
