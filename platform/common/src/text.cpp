/*
 * Compares character sequences and keeps owned copies of them; an empty text_allocation holds a
 * null pointer, which delete[] accepts.
 */
#include "ostrale-text.h"

#include <new>

#include "ostrale-charptr.h"

namespace ostrale {

bool text::operator==(const text& other) const {
    if (character_count != other.character_count) return false;
    for (uint i = 0; i < character_count; ++i)
        if (s_characters[i].code() != other.s_characters[i].code()) return false;
    return true;
}

// Shorter texts sort first and codes decide only between equal lengths, so b comes before aa.
bool text::operator<(const text& other) const {
    if (character_count != other.character_count) return character_count < other.character_count;
    for (uint i = 0; i < character_count; ++i) {
        const uint a = s_characters[i].code(), b = other.s_characters[i].code();
        if (a != b) return a < b;
    }
    return false;
}

// Does not free an earlier s_storage, so it suits constructors only.
void text_allocation::take_copy(const character* source, uint length) {
    s_storage = length ? new character[length] : nullptr;
    s_length = length;
    for (uint i = 0; i < length; ++i) s_storage[i] = source[i];
}

text_allocation::text_allocation(const text& source) { take_copy(source.characters(), source.length()); }

text_allocation::text_allocation(const text_allocation& other) {
    take_copy(other.s_storage, other.s_length);
}

text_allocation::text_allocation(const char* bytes) {
    const uint length = char_ptr_utils::char_ptr_length(bytes);
    s_storage = length ? new character[length] : nullptr;
    s_length = length;
    // Through uchar, byte 0xE9 becomes code 0xE9 even where char is signed.
    for (uint i = 0; i < length; ++i) s_storage[i] = character(static_cast<uchar>(bytes[i]));
}

text_allocation& text_allocation::operator=(const text_allocation& other) {
    if (this != &other) {
        // Copied first: if new throws, the old contents are still in place.
        text_allocation copy(other);
        delete[] s_storage;
        s_storage = copy.s_storage;
        s_length = copy.s_length;
        // Keeps the destructor of copy from freeing the array that now belongs to this object.
        copy.s_storage = nullptr;
    }
    return *this;
}

text_allocation::~text_allocation() { delete[] s_storage; }

}  // namespace ostrale
