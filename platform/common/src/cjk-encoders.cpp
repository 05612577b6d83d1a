// The Chinese, Korean and Japanese encoders: ASCII and a few ranges by
// arithmetic, the ideographs (and Hangul syllables) through direct arrays,
// everything else through the code-point map each encoder fills when it is
// built.
#include "cjk-converter.h"

namespace ostrale {

namespace {

// Buckets asked for when a map is set up: the table rounds this up to 193.
const uint initial_buckets = 100;

inline uint map_value(const code_point_map& map, uint c)
{
    code_point_map::const_iterator found = map.find(c);
    return found != map.end() ? (*found).second : 0;
}

// A code above 0xFF as two bytes (bits 15-8, 7-0), else one.
inline uint put_code(uint code, uchar* out)
{
    if (code > 0xFF) {
        out[0] = static_cast<uchar>(code >> 8);
        out[1] = static_cast<uchar>(code);
        return 2;
    }
    out[0] = static_cast<uchar>(code);
    return 1;
}

// Every encoder here writes ASCII as it is.
template <class encoder>
uint convert_each(const encoder& e, const text& t, uchar* out)
{
    const character* s = t.characters();
    uint written = 0;
    for (uint i = 0, n = t.length(); i < n; ++i) {
        if (s[i].code() < 0x80)
            out[written++] = static_cast<uchar>(s[i].code());
        else
            written += e.convert_char(s[i], out + written);
    }
    return written;
}

inline uint direct_entry(const ushort* table, uint lower, uint upper, uint c)
{
    return c >= lower && c <= upper ? table[c - lower] : 0;
}

}  // namespace

// The text loops take the per-character code in line.
#define OSTRALE_TEXT_LOOP __attribute__((flatten))

// --- GBK --------------------------------------------------------------------

unicode_to_euc_cn::unicode_to_euc_cn(bool traditional_forms)
    : map(initial_buckets), traditional(traditional_forms)
{
    initialize_non_cjk_map();
}

uint unicode_to_euc_cn::byte_string_size(const text& t)
{
    return 2 * t.length();
}

OSTRALE_TEXT_LOOP uint
unicode_to_euc_cn::convert_unicode_string(const text& t, uchar* out, bool, bool)
{
    return convert_each(*this, t, out);
}

uint unicode_to_euc_cn::convert_char(character ch, uchar* out) const
{
    const uint c = ch.code();
    uint code;
    if (c >= lower_cjk_limit && c <= upper_cjk_limit) {
        code = gb_mapping_table[c - lower_cjk_limit];
        if (code == 0)
            code = c <= upper_low_gbk_limit
                ? direct_entry(low_gbk_mapping_table, lower_low_gbk_limit,
                               upper_low_gbk_limit, c)
                : c <= upper_middle_gbk_limit
                ? middle_gbk_mapping_table[c - lower_middle_gbk_limit]
                : high_gbk_mapping_table[c - lower_high_gbk_limit];
    } else if (c < 0x80) {
        code = c;
    } else if (c == 0x00A5) {
        code = 0x24;
    } else if (c == 0x203E) {
        code = 0x7E;
    } else {
        code = map_value(map, c);
    }
    return put_code(code ? code : c, out);
}

// --- Big5 -------------------------------------------------------------------

unicode_to_big5::unicode_to_big5() : map(initial_buckets)
{
    initialize_non_cjk_map();
}

uint unicode_to_big5::byte_string_size(const text& t)
{
    return 2 * t.length();
}

OSTRALE_TEXT_LOOP uint
unicode_to_big5::convert_unicode_string(const text& t, uchar* out, bool, bool)
{
    return convert_each(*this, t, out);
}

uint unicode_to_big5::convert_char(character ch, uchar* out) const
{
    const uint c = ch.code();
    uint code;
    if (c >= lower_cjk_limit && c <= upper_cjk_limit)
        code = big5_mapping_table[c - lower_cjk_limit];
    else if (c < 0x80)
        code = c;
    else
        code = map_value(map, c);
    return put_code(code ? code : c, out);
}

// --- UHC --------------------------------------------------------------------

unicode_to_uhc::unicode_to_uhc() : map(initial_buckets)
{
    initialize_uhc_map();
}

uint unicode_to_uhc::byte_string_size(const text& t)
{
    return 2 * t.length();
}

namespace {

// The code page 949 code of c, or c itself when it has none.
inline uint uhc_code(const code_point_map& map, uint c)
{
    uint code = 0;
    if (c < 0x80)
        code = c;
    else if (c - 0xAC00 < 11172)
        code = unicode_to_uhc::hangul_mapping_table[c - 0xAC00];
    else if (c - 0x4E00 < 20902)
        code = unicode_to_uhc::uhc_mapping_table[c - 0x4E00];
    else if (c - 0x3131 <= 0x318E - 0x3131)
        code = c + 0x7370;
    else if (c - 0x3041 <= 0x3093 - 0x3041)
        code = c + 0x7A60;
    else if (c - 0x30A1 <= 0x30F6 - 0x30A1)
        code = c + 0x7B00;
    else if (c == 0x20A9)
        code = 0x5C;
    else if (c == 0x203E)
        code = 0x7E;
    else if (c - 0xFF01 <= 0xFF5D - 0xFF01 && c != 0xFF3C)
        code = c - 0x5B60;
    if (code == 0)
        code = map_value(map, c);
    return code ? code : c;
}

}  // namespace

uint unicode_to_uhc::convert_char(character ch, uchar* out) const
{
    return put_code(uhc_code(map, ch.code()), out);
}

OSTRALE_TEXT_LOOP uint
unicode_to_uhc::get_hangul_string(const text& t, uchar* out)
{
    return convert_each(*this, t, out);
}

OSTRALE_TEXT_LOOP uint
unicode_to_uhc::convert_unicode_string(const text& t, uchar* out, bool, bool)
{
    const uint n = t.length();
    if (n == 0)
        return 0;
    // Jamo back into syllables: a leading consonant and a vowel, then a
    // trailing consonant on a syllable that has none. Only the last
    // character can still change, so each one is written once the next
    // cannot join it.
    const character* s = t.characters();
    uint last = s[0].code();
    uint written = 0;
    for (uint i = 1; i < n; ++i) {
        const uint next = s[i].code();
        if (last - 0x1100 < 19 && next - 0x1161 < 21) {
            last = 0xAC00 + ((last - 0x1100) * 21 + (next - 0x1161)) * 28;
        } else if (last - 0xAC00 < 11172 && (last - 0xAC00) % 28 == 0 &&
                   next - 0x11A8 <= 0x11C2 - 0x11A8) {
            last += next - 0x11A7;
        } else {
            written += put_code(uhc_code(map, last), out + written);
            last = next;
        }
    }
    return written + put_code(uhc_code(map, last), out + written);
}

// --- JIS X 0208 and JIS X 0212 ----------------------------------------------

unicode_to_jis::unicode_to_jis()
    : map0208(initial_buckets), map0212(initial_buckets)
{
    initialize_jis0208_map();
    initialize_jis0212_map();
}

unicode_to_jis::~unicode_to_jis()
{
    map0212.clear();
    map0208.clear();
}

// The ideographs and kana are looked up before the map: the map holds no
// kana, and its one ideograph (U+4EDD) has the same code in the array.
uint unicode_to_jis::get_jis0208_char(character ch) const
{
    const uint c = ch.code();
    if (c - 0x4E00 < 20902) {
        uint code = jis0208_mapping_table[c - 0x4E00];
        return code ? code : 0xFFFD;
    }
    if (c - 0x3041 <= 0x3093 - 0x3041)
        return c - 0xC20;
    if (c - 0x30A1 <= 0x30F6 - 0x30A1)
        return c - 0xB80;
    if (uint code = map_value(map0208, c))
        return code;
    if (c - 0xFF10 <= 0xFF5A - 0xFF10 && c != 0xFF3C)
        return c - 0xDBE0;
    if (c - 0x0391 <= 0x03A1 - 0x0391 || c - 0x03B1 <= 0x03C1 - 0x03B1)
        return c + 0x2290;
    if (c - 0x03A3 <= 0x03A9 - 0x03A3 || c - 0x03C3 <= 0x03C9 - 0x03C3)
        return c + 0x228F;
    if (c - 0x0410 <= 0x0415 - 0x0410)
        return c + 0x2311;
    if (c - 0x0416 <= 0x042F - 0x0416)
        return c + 0x2312;
    if (c == 0x0401)
        return 0x2727;
    if (c - 0x0430 <= 0x0435 - 0x0430)
        return c + 0x2321;
    if (c - 0x0436 <= 0x044F - 0x0436)
        return c + 0x2322;
    if (c == 0x0451)
        return 0x2757;
    return 0xFFFD;
}

// JIS X 0212 has no kana, and its map no ideographs.
uint unicode_to_jis::get_jis0212_char(character ch) const
{
    const uint c = ch.code();
    if (c - 0x4E00 < 20902) {
        uint code = jis0212_mapping_table[c - 0x4E00];
        return code ? code : 0xFFFD;
    }
    if (c - 0x3041 <= 0x30F6 - 0x3041)
        return 0xFFFD;
    if (uint code = map_value(map0212, c))
        return code;
    if (c - 0x0402 <= 0x040C - 0x0402)
        return c + 0x2340;
    if (c == 0x040E || c == 0x040F)
        return c + 0x233F;
    if (c - 0x0452 <= 0x045C - 0x0452)
        return c + 0x2320;
    if (c == 0x045E || c == 0x045F)
        return c + 0x231F;
    return 0xFFFD;
}

namespace {

// ASCII and the two single bytes both Japanese encodings write for the
// characters their decoders read there; 0 for any other character.
inline uint jis_roman_byte(uint c)
{
    if (c < 0x80)
        return c;
    return c == 0x00A5 ? 0x5C : c == 0x203E ? 0x7E : 0;
}

inline bool is_halfwidth_katakana(uint c) { return c - 0xFF61 < 0x3F; }

inline uint no_code(uchar* out)
{
    out[0] = 0xFF;
    out[1] = 0xFD;
    return 2;
}

}  // namespace

// --- EUC-JP -----------------------------------------------------------------

uint unicode_to_euc_jp::byte_string_size(const text& t)
{
    return 3 * t.length();
}

OSTRALE_TEXT_LOOP uint
unicode_to_euc_jp::convert_unicode_string(const text& t, uchar* out, bool, bool)
{
    return convert_each(*this, t, out);
}

uint unicode_to_euc_jp::convert_char(character ch, uchar* out) const
{
    const uint c = ch.code();
    if (uint b = jis_roman_byte(c); b || c == 0) {
        out[0] = static_cast<uchar>(b);
        return 1;
    }
    if (is_halfwidth_katakana(c)) {
        out[0] = 0x8E;
        out[1] = static_cast<uchar>(c - 0xFEC0);
        return 2;
    }
    uint j = get_jis0212_char(ch);
    if (j != 0xFFFD) {
        out[0] = 0x8F;
        out[1] = static_cast<uchar>((j >> 8) + 0x80);
        out[2] = static_cast<uchar>((j & 0xFF) + 0x80);
        return 3;
    }
    j = get_jis0208_char(ch);
    if (j == 0xFFFD)
        return no_code(out);
    out[0] = static_cast<uchar>((j >> 8) + 0x80);
    out[1] = static_cast<uchar>((j & 0xFF) + 0x80);
    return 2;
}

// --- Shift_JIS --------------------------------------------------------------

uint unicode_to_shift_jis::byte_string_size(const text& t)
{
    return 2 * t.length();
}

OSTRALE_TEXT_LOOP uint
unicode_to_shift_jis::convert_unicode_string(const text& t, uchar* out, bool,
                                             bool)
{
    return convert_each(*this, t, out);
}

uint unicode_to_shift_jis::convert_char(character ch, uchar* out) const
{
    const uint c = ch.code();
    if (uint b = jis_roman_byte(c); b || c == 0) {
        out[0] = static_cast<uchar>(b);
        return 1;
    }
    if (is_halfwidth_katakana(c)) {
        out[0] = static_cast<uchar>(c - 0xFEC0);
        return 1;
    }
    uint j = get_jis0208_char(ch);
    if (j == 0xFFFD)
        return no_code(out);
    const uint r = j >> 8, k = j & 0xFF;
    out[0] = static_cast<uchar>(((r + 1) >> 1) + (r < 0x5F ? 0x70 : 0xB0));
    out[1] = static_cast<uchar>(r % 2 == 0 ? k + 0x7E
                                : k > 0x5F  ? k + 0x20
                                            : k + 0x1F);
    return 2;
}

}  // namespace ostrale
