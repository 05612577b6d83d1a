/*
 * Brings characters into a decomposed form, by arithmetic for Hangul and by table for Latin-1
 * letters, fullwidth signs and halfwidth katakana. char_normalization::normalize picks the route
 * by code range and writes one to three characters. It passes halfwidth katakana through
 * unchanged, because joining a kana with its mark needs the following character; process_katakana
 * does that in a pass over a whole array. unicode_normalization inverts the Windows-1252 rows that
 * have a mark to compose text again, so a changed row affects both directions.
 */
#include "normalize.h"

#include "ostrale-failure.h"

namespace ostrale {

// NCount is computed from VCount and TCount, which works only because the class declares it after
// both. It comes to 21 * 28 = 588, the syllables of one leading consonant.
hangul_syllable_decomposition::hangul_syllable_decomposition()
    : SBase(0xAC00), LBase(0x1100), VBase(0x1161), TBase(0x11A7),
      SCount(11172), LCount(19), VCount(21), TCount(28),
      NCount(VCount * TCount)
{
}

// Splits the syllable's index into leading consonant, vowel and trailing consonant. U+D55C has
// index 10588: 10588 / 588 = 18 gives U+1112, the remainder 4 / 28 = 0 gives U+1161, and 10588 %
// 28 = 4 gives U+11AB.
uint hangul_syllable_decomposition::decompose(character syllable,
                                              character* out) const
{
    uint s = syllable.code();
    // The subtraction is unsigned, so a code below SBase wraps to a huge value and fails this one
    // test too.
    if (s - SBase >= SCount)
        throw internal_assertion_failure(
            "assertion failed (is_hangul_syllable(syllable)) in "
            "../common/src/normalize");
    uint index = s - SBase;
    uint trailing = index % TCount;
    out[0] = character(LBase + index / NCount);
    out[1] = character(VBase + (index % NCount) / TCount);
    // 0 means no trailing consonant; TBase lies one below the first trailing jamo and is never
    // written itself.
    if (trailing == 0)
        return 2;
    out[2] = character(TBase + trailing);
    return 3;
}

uint char_normalization::normalize(character c, character* out) const
{
    uint code = c.code();
    if (code >= 0x100) {
        if ((code >= 0xFF01 && code <= 0xFF5E) ||
            (code >= 0xFFE0 && code <= 0xFFE6))
            return normalize_fullwidth_ascii(c, out);
        if (code - hangul.SBase < hangul.SCount)
            return hangul.decompose(c, out);
        out[0] = c;
        return 1;
    }
    // The table is indexed by Windows-1252 byte, which differs from the Unicode code in
    // 0x80..0x9F, so these codes must not reach it. Those in 0xA0..0xBF have no mark there and
    // need no lookup.
    if (code < 0xC0) {
        out[0] = c;
        return 1;
    }
    // Row 0 stands for 0x80: U+00C9 reads row 0x49 and yields U+0045, U+0301.
    const trans_cp1252_to_unicode::entry& e =
        trans_cp1252_to_unicode::normalization_table[code - 0x80];
    out[0] = character(e.base);
    if (e.mark == 0)
        return 1;
    out[1] = character(e.mark);
    return 2;
}

// A character outside both ranges is copied as it stands, so the count is 1 for every input.
// U+FF21 becomes U+0041 by a constant distance; the signs have none and go through the table.
uint char_normalization::normalize_fullwidth_ascii(character c,
                                                   character* out) const
{
    // The wide mappings of U+FFE0..U+FFE6, in order.
    static const uint signs[7] = {0x00A2, 0x00A3, 0x00AC, 0x00AF,
                                  0x00A6, 0x00A5, 0x20A9};
    uint code = c.code();
    if (code >= 0xFF01 && code <= 0xFF5E)
        out[0] = character(code - 0xFEE0);
    else if (code >= 0xFFE0 && code <= 0xFFE6)
        out[0] = character(signs[code - 0xFFE0]);
    else
        out[0] = c;
    return 1;
}

// Each step reads one or two characters and writes one, so j never passes i and unread text stays
// intact.
uint process_katakana::normalize_halfwidth_katakana(character* text, uint n,
                                                    uint* offsets)
{
    uint j = 0;
    for (uint i = 0; i < n; ++j) {
        uint c = text[i].code();
        uint from = i;
        if (c < 0xFF61 || c > 0xFF9F) {
            text[j] = text[i];
            ++i;
        } else {
            uint k = c - 0xFF61;
            // Behind the last character, 0 is used, which matches neither mark.
            uint next = i + 1 < n ? text[i + 1].code() : 0;
            // U+FF76 with U+FF9E gives k = 21 and the single kana U+30AC. A zero entry means the
            // pair has no joined form; the mark is then widened by itself on the next round.
            if (next == 0xFF9E && katakana_composition_table_one[k] != 0) {
                text[j] = character(katakana_composition_table_one[k]);
                i += 2;
            } else if (next == 0xFF9F &&
                       katakana_composition_table_two[k] != 0) {
                text[j] = character(katakana_composition_table_two[k]);
                i += 2;
            } else {
                text[j] = character(halfwidth_to_fullwidth[k]);
                ++i;
            }
        }
        // A joined kana keeps the offset of its first character. from is needed because i has
        // already moved on.
        if (offsets)
            offsets[j] = offsets[from];
    }
    return j;
}

// The narrow mappings of U+FF61..U+FF9F.
const uint process_katakana::halfwidth_to_fullwidth[63] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3,
    0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5, 0x30E7, 0x30C3, 0x30FC,
    0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF,
    0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF,
    0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC, 0x30CD,
    0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF,
    0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9, 0x30EA,
    0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x3099, 0x309A,
};

// Canonical compositions of the entries above with U+3099 (voiced mark).
const uint process_katakana::katakana_composition_table_one[63] = {
    0, 0, 0, 0, 0, 0x30FA, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0x30F4, 0, 0, 0x30AC, 0x30AE, 0x30B0,
    0x30B2, 0x30B4, 0x30B6, 0x30B8, 0x30BA, 0x30BC, 0x30BE, 0x30C0,
    0x30C2, 0x30C5, 0x30C7, 0x30C9, 0, 0, 0, 0,
    0, 0x30D0, 0x30D3, 0x30D6, 0x30D9, 0x30DC, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0x30F7, 0, 0, 0,
};

// Canonical compositions with U+309A (semi-voiced mark).
const uint process_katakana::katakana_composition_table_two[63] = {
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0x30D1, 0x30D4, 0x30D7, 0x30DA, 0x30DD, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0,
};

// Windows-1252 as published (the five unassigned bytes stand for the C1
// controls of the same value), each character canonically decomposed.
const trans_cp1252_to_unicode::entry
    trans_cp1252_to_unicode::normalization_table[128] = {
    // 0x80
    {0x20AC, 0}, {0x0081, 0}, {0x201A, 0}, {0x0192, 0},
    {0x201E, 0}, {0x2026, 0}, {0x2020, 0}, {0x2021, 0},
    {0x02C6, 0}, {0x2030, 0}, {0x0053, 0x030C}, {0x2039, 0},
    {0x0152, 0}, {0x008D, 0}, {0x005A, 0x030C}, {0x008F, 0},
    // 0x90
    {0x0090, 0}, {0x2018, 0}, {0x2019, 0}, {0x201C, 0},
    {0x201D, 0}, {0x2022, 0}, {0x2013, 0}, {0x2014, 0},
    {0x02DC, 0}, {0x2122, 0}, {0x0073, 0x030C}, {0x203A, 0},
    {0x0153, 0}, {0x009D, 0}, {0x007A, 0x030C}, {0x0059, 0x0308},
    // 0xA0
    {0x00A0, 0}, {0x00A1, 0}, {0x00A2, 0}, {0x00A3, 0},
    {0x00A4, 0}, {0x00A5, 0}, {0x00A6, 0}, {0x00A7, 0},
    {0x00A8, 0}, {0x00A9, 0}, {0x00AA, 0}, {0x00AB, 0},
    {0x00AC, 0}, {0x00AD, 0}, {0x00AE, 0}, {0x00AF, 0},
    // 0xB0
    {0x00B0, 0}, {0x00B1, 0}, {0x00B2, 0}, {0x00B3, 0},
    {0x00B4, 0}, {0x00B5, 0}, {0x00B6, 0}, {0x00B7, 0},
    {0x00B8, 0}, {0x00B9, 0}, {0x00BA, 0}, {0x00BB, 0},
    {0x00BC, 0}, {0x00BD, 0}, {0x00BE, 0}, {0x00BF, 0},
    // 0xC0
    {0x0041, 0x0300}, {0x0041, 0x0301}, {0x0041, 0x0302}, {0x0041, 0x0303},
    {0x0041, 0x0308}, {0x0041, 0x030A}, {0x00C6, 0}, {0x0043, 0x0327},
    {0x0045, 0x0300}, {0x0045, 0x0301}, {0x0045, 0x0302}, {0x0045, 0x0308},
    {0x0049, 0x0300}, {0x0049, 0x0301}, {0x0049, 0x0302}, {0x0049, 0x0308},
    // 0xD0
    {0x00D0, 0}, {0x004E, 0x0303}, {0x004F, 0x0300}, {0x004F, 0x0301},
    {0x004F, 0x0302}, {0x004F, 0x0303}, {0x004F, 0x0308}, {0x00D7, 0},
    {0x00D8, 0}, {0x0055, 0x0300}, {0x0055, 0x0301}, {0x0055, 0x0302},
    {0x0055, 0x0308}, {0x0059, 0x0301}, {0x00DE, 0}, {0x00DF, 0},
    // 0xE0
    {0x0061, 0x0300}, {0x0061, 0x0301}, {0x0061, 0x0302}, {0x0061, 0x0303},
    {0x0061, 0x0308}, {0x0061, 0x030A}, {0x00E6, 0}, {0x0063, 0x0327},
    {0x0065, 0x0300}, {0x0065, 0x0301}, {0x0065, 0x0302}, {0x0065, 0x0308},
    {0x0069, 0x0300}, {0x0069, 0x0301}, {0x0069, 0x0302}, {0x0069, 0x0308},
    // 0xF0
    {0x00F0, 0}, {0x006E, 0x0303}, {0x006F, 0x0300}, {0x006F, 0x0301},
    {0x006F, 0x0302}, {0x006F, 0x0303}, {0x006F, 0x0308}, {0x00F7, 0},
    {0x00F8, 0}, {0x0075, 0x0300}, {0x0075, 0x0301}, {0x0075, 0x0302},
    {0x0075, 0x0308}, {0x0079, 0x0301}, {0x00FE, 0}, {0x0079, 0x0308},
};

}  // namespace ostrale
