// The decoding normal form: every decoder brings text into one internal
// form, so lexicons and analysers see one spelling of each letter.
#ifndef OSTRALE_NORMALIZE_H
#define OSTRALE_NORMALIZE_H

#include "ostrale-text.h"

namespace ostrale {

// The conjoining-jamo arithmetic of the Unicode Standard.
class hangul_syllable_decomposition {
public:
    hangul_syllable_decomposition();

    // Writes the two or three jamo of a precomposed syllable.
    uint decompose(character syllable, character* out) const;

    uint SBase;
    uint LBase;
    uint VBase;
    uint TBase;
    uint SCount;
    uint LCount;
    uint VCount;
    uint TCount;
    uint NCount;
};

// Per-character folding: Latin-1 letters decomposed, fullwidth ASCII and
// signs folded, Hangul syllables split into jamo.
class char_normalization {
public:
    // out needs room for 3 characters; returns how many were written.
    uint normalize(character c, character* out) const;
    uint normalize_fullwidth_ascii(character c, character* out) const;

private:
    hangul_syllable_decomposition hangul;
};

// Halfwidth katakana widened; a kana and the sound mark right behind it
// join into one voiced or semi-voiced kana where Unicode has one.
class process_katakana {
public:
    // Rewrites text (and offsets, when not null) in place; returns the
    // new length.
    static uint normalize_halfwidth_katakana(character* text, uint n,
                                             uint* offsets);

    // Indexed by c - U+FF61 for the halfwidth forms U+FF61..U+FF9F.
    static const uint halfwidth_to_fullwidth[63];
    static const uint katakana_composition_table_one[63];  // + U+3099
    static const uint katakana_composition_table_two[63];  // + U+309A
};

// Windows-1252 bytes 0x80..0xFF as (base, mark) in the decoding normal
// form; mark 0 when the byte's character does not decompose.
struct trans_cp1252_to_unicode {
    struct entry {
        uint base;
        uint mark;
    };
    static const entry normalization_table[128];
};

}  // namespace ostrale

#endif
