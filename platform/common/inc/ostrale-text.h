// Characters and texts: the kit's smallest values. A text is a view; its
// characters live elsewhere (an arena, a resource, the caller's buffer) and
// must outlive every copy of it.
#ifndef OSTRALE_TEXT_H
#define OSTRALE_TEXT_H

#include "ostrale-assertion.h"
#include "ostrale-types.h"

namespace ostrale {

// One character as a 32-bit code. Finite-state lexicon texts also carry
// tag_open and tag_close around the name of an embedded tag.
class character {
public:
    character() : s_code(0) {}
    character(uint code) : s_code(code) {}  // implicit: codes and characters mix freely

    uint code() const { return s_code; }
    bool operator==(character other) const { return s_code == other.s_code; }

    static const uint tag_open = 0xFFFFFFFEu;
    static const uint tag_close = 0xFFFFFFFFu;

private:
    uint s_code;
};

class text {
public:
    text() : s_characters(nullptr), character_count(0) {}
    text(const character* characters, uint length) : s_characters(characters), character_count(length) {}

    const character* characters() const { return s_characters; }
    uint length() const { return character_count; }

    const character& operator[](uint n) const {
        OSTRALE_CHECK(n < character_count, "../common/inc/ostrale-text");
        return s_characters[n];
    }

    bool operator==(const text& other) const;
    // Shorter texts first; equal lengths by the first differing code,
    // unsigned. This is the order of the kit's sorted sets of texts.
    bool operator<(const text& other) const;

private:
    const character* s_characters;
    uint character_count;
};

// A heap copy of characters that frees itself; for texts that must outlive
// their source outside any arena.
class text_allocation {
public:
    explicit text_allocation(const text& source);
    // One character per byte, each byte taken as 0-255 (no decoding).
    explicit text_allocation(const char* bytes);
    text_allocation(const text_allocation& other);
    text_allocation& operator=(const text_allocation& other);
    ~text_allocation();

    text get_text() const { return text(s_storage, s_length); }

private:
    void take_copy(const character* source, uint length);

    uint s_length;
    character* s_storage;
};

}  // namespace ostrale

#endif
