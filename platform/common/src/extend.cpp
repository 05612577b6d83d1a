/*
 * Copies a text or a byte string into characters built in a suballocator's arena, then makes
 * s_text from that storage. The storage initializer reads s_length, so the class has to declare
 * s_length before s_storage.
 */
#include "ostrale-extend.h"

namespace ostrale {

// Arena room for n characters; a count whose bytes would not fit in 32 bits
// is an exhausted memory.
static character* arena_characters(suballocator& arena, uint n) {
    // Unchecked, the product below could wrap and reserve too small a block.
    if (n > 0xFFFFFFFFu / sizeof(character)) throw std::bad_alloc();
    return static_cast<character*>(arena.allocate(n * static_cast<uint>(sizeof(character))));
}

text_suballocation::text_suballocation(suballocator& arena, const text& source)
    : s_arena(&arena), s_length(source.length()), s_storage(arena_characters(arena, s_length)) {
    const character* from = source.characters();
    for (uint i = 0; i < s_length; ++i) ::new (static_cast<void*>(s_storage + i)) character(from[i]);
    s_text = text(s_storage, s_length);
}

text_suballocation::text_suballocation(suballocator& arena, const char* bytes)
    : s_arena(&arena),
      s_length(char_ptr_utils::char_ptr_length(bytes)),
      s_storage(arena_characters(arena, s_length)) {
    // Through uchar, byte 0xE9 becomes code 233 even where char is signed.
    for (uint i = 0; i < s_length; ++i)
        ::new (static_cast<void*>(s_storage + i)) character(static_cast<uchar>(bytes[i]));
    s_text = text(s_storage, s_length);
}

}  // namespace ostrale
