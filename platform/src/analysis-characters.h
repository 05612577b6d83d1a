// Character classes the analysis stages share, from the general category
// of each code point; a code point beyond the table has no category.
#ifndef OSTRALE_ANALYSIS_CHARACTERS_H
#define OSTRALE_ANALYSIS_CHARACTERS_H

#include "ostrale-character-utils.h"
#include "ostrale-types.h"

namespace ostrale {
namespace analysis_characters {

const uint no_category = 0xFF;

inline uint category(uint c) {
    return c < unicode_character_utils::CHAR_ATTR_ARRAY_SIZE ? unicode_character_utils::char_attribute_array[c]
                                                             : no_category;
}
// The five letter categories and Mn.
inline bool is_letter(uint c) {
    uint k = category(c);
    return k >= unicode_character_utils::Lu && k <= unicode_character_utils::Mn;
}
inline bool is_digit(uint c) { return category(c) == unicode_character_utils::Nd; }
inline bool is_punctuation(uint c) {
    uint k = category(c);
    return k >= unicode_character_utils::Pc && k <= unicode_character_utils::Po;
}
inline bool is_number(uint c) {
    uint k = category(c);
    return k >= unicode_character_utils::Nd && k <= unicode_character_utils::No;
}
inline bool is_separator_category(uint c) {
    uint k = category(c);
    return k == unicode_character_utils::Zs || k == unicode_character_utils::Zl || k == unicode_character_utils::Zp;
}
inline bool is_control_space(uint c) { return c >= 9 && c <= 13; }

// The word segmenter's white space: the controls and blanks up to U+0020,
// U+0080 to U+00A0, the wide spaces U+2000 to U+2006 and U+2009 to U+200B,
// and every separator.
inline bool is_white_space(uint c) {
    if (c <= 0x20 || (c >= 0x80 && c <= 0xA0) || (c >= 0x2000 && c <= 0x2006) || (c >= 0x2009 && c <= 0x200B))
        return true;
    return is_separator_category(c);
}

// Japanese, the two Chinese languages and Korean.
inline bool is_cjk_language(const char* language) {
    if (!language) return false;
    const char* names[] = {"japanese", "simplified-chinese", "traditional-chinese", "korean"};
    for (const char* n : names) {
        const char* a = language;
        const char* b = n;
        while (*a && *a == *b) ++a, ++b;
        if (*a == *b) return true;
    }
    return false;
}

}  // namespace analysis_characters
}  // namespace ostrale

#endif
