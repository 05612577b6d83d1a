// Character properties over the Basic Multilingual Plane: general category
// and other-case partner of every code point, as compiled-in tables.
#ifndef OSTRALE_CHARACTER_UTILS_H
#define OSTRALE_CHARACTER_UTILS_H

namespace ostrale {

class unicode_character_utils {
public:
    // Lookups must test the code point against these sizes first: a code
    // point at or above the size has no entry.
    static const unsigned int CHAR_ATTR_ARRAY_SIZE;
    static const unsigned int CASE_ARRAY_SIZE;

    // General category numbers, 0 for unassigned; see the values below.
    static const unsigned char char_attribute_array[65536];
    // Simple lowercase mapping, else simple uppercase mapping, else 0.
    static const unsigned short case_array[65536];

    enum category {
        Cn = 0, Lu, Ll, Lt, Lm, Lo, Mn, Mc, Me, Nd, Nl, No, Pc, Pd, Ps, Pe,
        Pi, Pf, Po, Sm, Sc, Sk, So, Zs, Zl, Zp, Cc, Cf, Cs, Co
    };

    // True for categories Lu and Lt; false for every code point from
    // U+10000 upwards.
    static bool is_uppercase(unsigned int c);

    // True when opening and closing are one of the bracket and quotation
    // pairs of the scripts (parentheses, guillemets, CJK corner brackets,
    // their fullwidth and vertical forms).
    static bool is_punctuation_pair(unsigned int opening, unsigned int closing);
};

}  // namespace ostrale

#endif
