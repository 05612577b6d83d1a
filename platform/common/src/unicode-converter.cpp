#include "unicode-converter.h"

#include <algorithm>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "cjk-converter.h"
#include "encoding-converter.h"
#include "icu-converter.h"
#include "ostrale-failure.h"
#include "ostrale-message.h"

namespace ostrale {

namespace {

template <class encoder>
unicode_to_x_converter_interface* make(const char*)
{
    return new encoder;
}

// "euc_cn" always writes GBK.
unicode_to_x_converter_interface* make_euc_cn(const char*)
{
    return new unicode_to_euc_cn(false);
}

unicode_to_x_converter_interface* make_legacy(const char* name)
{
    return new unicode_to_legacy(name);
}

// Tested in order, names compared exactly.
const encoder_maker encoder_makers[] = {
    {"euc_jp", make<unicode_to_euc_jp>},
    {"shift_jis", make<unicode_to_shift_jis>},
    {"euc_kr", make<unicode_to_uhc>},
    {"euc_cn", make_euc_cn},
    {"big5", make<unicode_to_big5>},
    {"cp_1252", make<unicode_to_latin1>},
    {"utf_8", make<unicode_to_utf8>},
    {"utf_16", make<unicode_to_utf16>},
    {"ucs_2", make<unicode_to_ucs2>},
    {"ucs_4", make<unicode_to_ucs4>},
    {"iso_8859_2", make_legacy},
    {"iso_8859_5", make_legacy},
    {"iso_8859_6", make_legacy},
    {"iso_8859_7", make_legacy},
    {"iso_8859_9", make_legacy},
    {"cp_1250", make_legacy},
    {"cp_1251", make_legacy},
    {"cp_1253", make_legacy},
    {"cp_1256", make_legacy},
    {"koi8_r", make_legacy},
    {"gb_18030", make_legacy},
};

// The characters Windows-1252 places in 0x80..0x9F; 0 for the five bytes
// it leaves unassigned, which stand for the C1 controls of their value.
const uint cp1252_high[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

const uint SBase = 0xAC00, LBase = 0x1100, VBase = 0x1161, TBase = 0x11A7;
const uint LCount = 19, VCount = 21, TCount = 28, SCount = 11172;

// A C E I N O S U Y Z and their lower-case forms: the only letters the
// composition map has entries for.
inline bool is_base_letter(uint c)
{
    static const unsigned long long upper_bits =
        (1ULL << ('A' - 64)) | (1ULL << ('C' - 64)) | (1ULL << ('E' - 64)) |
        (1ULL << ('I' - 64)) | (1ULL << ('N' - 64)) | (1ULL << ('O' - 64)) |
        (1ULL << ('S' - 64)) | (1ULL << ('U' - 64)) | (1ULL << ('Y' - 64)) |
        (1ULL << ('Z' - 64));
    static const unsigned long long bits = upper_bits | (upper_bits << 32);
    return c - 64 < 64 && ((bits >> (c - 64)) & 1);
}

// The marks of the map all lie in U+0300..U+0327.
inline bool may_be_mark(uint c) { return c - 0x300 < 0x28; }

[[noreturn]] void throw_unencodable(character c, const char* form, const char* name)
{
    message m(0);
    m << "the Unicode scalar value " << c.code() << " cannot be encoded in "
      << form;
    throw encoding_conversion_failure(m, c, name);
}

// Whether c may join the character before it: a mark of the map, or a
// Hangul vowel or trailing consonant (U+1161..U+11C2, taken whole: a few
// jamo in between join nothing, which costs only a trip through the
// composer). Every other character leaves the one before it as it stands.
inline bool may_join(uint c)
{
    return may_be_mark(c) | (c - VBase < TBase + 28 - VBase);
}

// Whether c can never join the character before it: not a mark of the
// map, not a Hangul vowel or trailing consonant.
inline bool starts_afresh(uint c)
{
    return !may_be_mark(c) && c - VBase >= VCount && c - (TBase + 1) >= 27;
}

// Any other piece, through the composer itself.
template <class writer>
__attribute__((noinline)) void compose_by_composer(
    const unicode_normalization& composer, const text& piece, writer& put)
{
    const uint small = 64;
    character buffer[small];
    std::unique_ptr<character[]> room;
    character* target = buffer;
    if (piece.length() > small) {
        room.reset(new character[piece.length()]);
        target = room.get();
    }
    uint m = composer.normalize(piece, target);
    for (uint k = 0; k < m; ++k)
        put(target[k].code());
}

// Composes the piece that begins at s[at], where s[at + 1] may join it:
// s[at] and every character behind it that is not known to start afresh.
// Hands the composed characters to put(uint code) and returns the end of
// the piece. A character that starts afresh cannot join what precedes it,
// so the pieces compose independently of the text around them.
template <class writer>
uint compose_piece(const unicode_normalization& composer, const character* s,
                   uint at, uint n, writer& put)
{
    // The pieces the decoders make most, tried before the piece's end is
    // sought: a Hangul syllable's jamo, and a letter with its mark.
    auto ends_at = [s, n](uint k) {
        return k == n || starts_afresh(s[k].code());
    };
    uint first = s[at].code(), second = s[at + 1].code();
    uint l_index = first - LBase, v_index = second - VBase;
    if (l_index < LCount && v_index < VCount) {
        uint syllable = (l_index * VCount + v_index) * TCount + SBase;
        if (ends_at(at + 2)) {
            put(syllable);
            return at + 2;
        }
        uint t_index = s[at + 2].code() - TBase;
        if (t_index - 1 < 27 && ends_at(at + 3)) {
            put(syllable + t_index);
            return at + 3;
        }
    } else if (ends_at(at + 2) && is_base_letter(first)) {
        if (uint joined = composer.join(first, second)) {
            put(joined);
            return at + 2;
        }
    }
    uint end = at + 2;
    while (end < n && !starts_afresh(s[end].code()))
        ++end;
    compose_by_composer(composer, text(s + at, end - at), put);
    return end;
}

// Composes t and hands the result to put(uint code), character by
// character: a character goes over as it stands unless the one behind it
// may join it.
template <class writer>
void for_each_composed(const unicode_normalization& composer, const text& t,
                       writer put)
{
    const character* s = t.characters();
    const uint n = t.length();
    uint at = 0;
    while (at < n) {
        if (at + 1 == n || !may_join(s[at + 1].code())) {
            put(s[at].code());
            ++at;
        } else {
            at = compose_piece(composer, s, at, n, put);
        }
    }
}

// Eight characters at a time: which of s[0..7] lie below limit (at most
// U+8000), and which of s[1..8] may join the character before them (bit k
// for s[k], resp. s[k + 1]).
#if defined(__SSE2__)
inline __m128i load4(const character* s)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
}

// s[0..7] narrowed to 16 bits with saturation: codes from U+8000 up
// become 0x7FFF or 0x8000, which lie outside every range tested here
// just as the codes themselves.
inline __m128i narrow8(const character* s)
{
    return _mm_packs_epi32(load4(s), load4(s + 4));
}

// The lanes of eight 16-bit codes whose code - low is below count, both
// unsigned.
inline __m128i in_range8(__m128i v, int low, int count)
{
    const __m128i sign = _mm_set1_epi16(static_cast<short>(0x8000));
    __m128i shifted = _mm_xor_si128(
        _mm_sub_epi16(v, _mm_set1_epi16(static_cast<short>(low))), sign);
    return _mm_cmplt_epi16(
        shifted, _mm_set1_epi16(static_cast<short>(count ^ 0x8000)));
}

inline uint lane_mask8(__m128i lanes)
{
    return static_cast<uint>(
        _mm_movemask_epi8(_mm_packs_epi16(lanes, _mm_setzero_si128())));
}

inline uint below_mask8(const character* s, uint limit)
{
    return lane_mask8(in_range8(narrow8(s), 0, static_cast<int>(limit)));
}

inline uint join_mask8(const character* s)
{
    __m128i codes = narrow8(s + 1);
    return lane_mask8(
        _mm_or_si128(in_range8(codes, 0x300, 0x28),
                     in_range8(codes, VBase, TBase + 28 - VBase)));
}

// The codes of s[0..7] or-ed together.
inline uint or8(const character* s)
{
    __m128i v = _mm_or_si128(load4(s), load4(s + 4));
    v = _mm_or_si128(v, _mm_shuffle_epi32(v, 0x4E));
    v = _mm_or_si128(v, _mm_shuffle_epi32(v, 0xB1));
    return static_cast<uint>(_mm_cvtsi128_si32(v));
}

// The low bytes of s[0..7], each below 256, to out[0..7].
inline void pack8(const character* s, uchar* out)
{
    __m128i words = narrow8(s);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out),
                     _mm_packus_epi16(words, words));
}
#else
inline uint below_mask8(const character* s, uint limit)
{
    uint mask = 0;
    for (uint k = 0; k < 8; ++k)
        mask |= static_cast<uint>(s[k].code() < limit) << k;
    return mask;
}

inline uint join_mask8(const character* s)
{
    uint mask = 0;
    for (uint k = 0; k < 8; ++k)
        mask |= static_cast<uint>(may_join(s[k + 1].code())) << k;
    return mask;
}

inline uint or8(const character* s)
{
    uint all = 0;
    for (uint k = 0; k < 8; ++k)
        all |= s[k].code();
    return all;
}

inline void pack8(const character* s, uchar* out)
{
    for (uint k = 0; k < 8; ++k)
        out[k] = static_cast<uchar>(s[k].code());
}
#endif

// The margin of characters behind a block for a writer's surplus bytes.
// Whatever the composer makes of them, every two characters give at least
// one byte, so 16 characters overwrite the up to 7 bytes a block writes
// beyond its characters and nothing is left behind the output.
const uint block_margin = 16;

// Writes the composed t from p on and returns the end of the bytes. The
// writer w takes eight characters at a time while enough remain:
// w.stops(s) marks those of s[0..7] that it cannot write as they stand
// (bit k for s[k]), and w.block(s, count, p) writes the first count of
// them, possibly with up to 7 surplus bytes behind. A character another
// may join goes through the composer, every other one through
// w.put(code, p).
template <class writer>
uchar* write_composed(const unicode_normalization& composer, const text& t,
                      uchar* p, writer w)
{
    const character* s = t.characters();
    const uint n = t.length();
    uint at = 0;
    while (at < n) {
        if (n - at >= 8 + block_margin) {
            uint stops = join_mask8(s + at) | w.stops(s + at);
            if (stops == 0) {
                p = w.block(s + at, 8, p);
                at += 8;
                continue;
            }
            uint count = __builtin_ctz(stops);
            p = w.block(s + at, count, p);
            at += count;
        }
        if (at + 1 < n && may_join(s[at + 1].code())) {
            // A cursor of its own, so that p stays in a register.
            uchar* q = p;
            auto put_here = [&q, &w](uint code) { q = w.put(code, q); };
            at = compose_piece(composer, s, at, n, put_here);
            p = q;
        } else {
            p = w.put(s[at++].code(), p);
        }
    }
    return p;
}

// Writes the UTF-8 bytes of c at p and returns the end of them.
inline uchar* put_utf8(uint c, uchar* p)
{
    if (c < 0x80) {
        *p = static_cast<uchar>(c);
        return p + 1;
    }
    if (c < 0x800) {
        p[0] = static_cast<uchar>(0xC0 | (c >> 6));
        p[1] = static_cast<uchar>(0x80 | (c & 0x3F));
        return p + 2;
    }
    if (c < 0x10000) {
        p[0] = static_cast<uchar>(0xE0 | (c >> 12));
        p[1] = static_cast<uchar>(0x80 | ((c >> 6) & 0x3F));
        p[2] = static_cast<uchar>(0x80 | (c & 0x3F));
        return p + 3;
    }
    if (c < 0x110000) {
        p[0] = static_cast<uchar>(0xF0 | (c >> 18));
        p[1] = static_cast<uchar>(0x80 | ((c >> 12) & 0x3F));
        p[2] = static_cast<uchar>(0x80 | ((c >> 6) & 0x3F));
        p[3] = static_cast<uchar>(0x80 | (c & 0x3F));
        return p + 4;
    }
    throw_unencodable(character(c), "UTF-8", "utf_8");
}

// The UTF-8 encoder's writer for the composing loop: ASCII eight
// characters at a time.
struct utf8_writer {
    static uint stops(const character*) { return 0; }
    static uchar* block(const character* s, uint count, uchar* p)
    {
        // The bounds are powers of two: below one as a whole, all below.
        uint all = or8(s);
        if (all < 0x80) {
            pack8(s, p);
            return p + count;
        }
        if (all < 0x800) {
            // One or two bytes each: both stored, the second kept only
            // for a two-byte character.
            for (uint k = 0; k < count; ++k) {
                uint c = s[k].code();
                bool ascii = c < 0x80;
                p[0] = static_cast<uchar>(ascii ? c : 0xC0 | (c >> 6));
                p[1] = static_cast<uchar>(0x80 | (c & 0x3F));
                p += ascii ? 1 : 2;
            }
            return p;
        }
        if (all < 0x10000) {
            // Up to three bytes each: three stored, as many kept as the
            // character has.
            for (uint k = 0; k < count; ++k) {
                uint c = s[k].code();
                uint size = 1 + (c >= 0x80) + (c >= 0x800);
                uint lead = size == 1 ? c : size == 2 ? 0xC0 | (c >> 6)
                                                      : 0xE0 | (c >> 12);
                uint middle = size == 2 ? c : c >> 6;
                p[0] = static_cast<uchar>(lead);
                p[1] = static_cast<uchar>(0x80 | (middle & 0x3F));
                p[2] = static_cast<uchar>(0x80 | (c & 0x3F));
                p += size;
            }
            return p;
        }
        for (uint k = 0; k < count; ++k)
            p = put_utf8(s[k].code(), p);
        return p;
    }
    static uchar* put(uint code, uchar* p) { return put_utf8(code, p); }
};

// The 16-bit encoders: the mark, then every composed character as the
// encoder's own convert_character writes it.
template <class encoder>
uint write_units(const encoder& e, const unicode_normalization& composer,
                 const text& t, uchar* out, bool byte_order_mark,
                 bool machine_order)
{
    uint written = 0;
    if (byte_order_mark)
        written += e.convert_character(character(0xFEFF), out, machine_order);
    for_each_composed(composer, t, [&](uint code) {
        written += e.convert_character(character(code), out + written,
                                       machine_order);
    });
    return written;
}

inline void put16(uchar* out, uint unit, bool little_endian)
{
    uchar high = static_cast<uchar>(unit >> 8), low = static_cast<uchar>(unit);
    out[0] = little_endian ? low : high;
    out[1] = little_endian ? high : low;
}

}  // namespace

// --- the wrapper ------------------------------------------------------------

unicode_to_x_converter::unicode_to_x_converter(const char* encoding_name)
    : name(encoding_name ? encoding_name : ""), converter(nullptr)
{
    make_transcoder();
}

unicode_to_x_converter::~unicode_to_x_converter() { delete converter; }

void unicode_to_x_converter::make_transcoder()
{
    delete converter;
    converter = nullptr;
    for (const encoder_maker& row : encoder_makers) {
        if (char_ptr_utils::char_ptr_equal(row.name, name.ptr())) {
            converter = row.make(name.ptr());
            return;
        }
    }
    throw_encoding_not_supported(name.ptr());
}

void unicode_to_x_converter::set_encoding(const char* encoding_name)
{
    if (encoding_name == name.ptr())
        return;
    name = char_ptr(encoding_name ? encoding_name : "");
    make_transcoder();
}

unicode_to_x_converter_interface& unicode_to_x_converter::current()
{
    // Only a failed set_encoding leaves no encoder behind.
    if (!converter)
        throw_encoding_not_supported(name.ptr());
    return *converter;
}

uint unicode_to_x_converter::byte_string_size(const text& t)
{
    return current().byte_string_size(t);
}

uint unicode_to_x_converter::convert_unicode_string(const text& t,
                                                    uchar* out,
                                                    bool byte_order_mark,
                                                    bool machine_order)
{
    return current().convert_unicode_string(t, out, byte_order_mark,
                                            machine_order);
}

// --- composition --------------------------------------------------------------

unicode_normalization::unicode_normalization() : joined()
{
    initialize_map();
    for (const auto& entry : composition)
        joined[entry.first.second - 0x300][entry.first.first - 64] =
            static_cast<unsigned short>(entry.second);
}

void unicode_normalization::initialize_map()
{
    // The inverse of the Windows-1252 rows that split into base and mark.
    for (uint row = 0; row < 128; ++row) {
        const trans_cp1252_to_unicode::entry& e =
            trans_cp1252_to_unicode::normalization_table[row];
        if (e.mark == 0)
            continue;
        uint composed = row < 32 ? cp1252_high[row] : row + 0x80;
        composition[u_pair(e.base, e.mark)] = composed;
    }
}

uint unicode_normalization::normalize(const text& source,
                                      character* target) const
{
    uint n = source.length();
    if (n == 0)
        return 0;
    const character* s = source.characters();
    uint i = 1;
    uint last = s[0].code();
    if (n >= 2 && may_be_mark(s[1].code()) && is_base_letter(last)) {
        if (uint composed = compose(last, s[1].code())) {
            last = composed;
            i = 2;
        }
    }
    target[0] = character(last);
    uint j = 0;
    while (i < n) {
        // Most characters join nothing: copy such runs whole. The last of
        // a run may still take the mark right behind it.
        uint k = i;
        while (k < n && starts_afresh(s[k].code()))
            ++k;
        if (k > i) {
            std::copy(s + i, s + k, target + j + 1);
            j += k - i;
            last = s[k - 1].code();
            i = k;
            if (i == n)
                break;
            if (may_be_mark(s[i].code()) && is_base_letter(last)) {
                if (uint composed = compose(last, s[i].code())) {
                    target[j] = character(composed);
                    ++i;
                    continue;
                }
            }
        }
        uint ch = s[i++].code();
        uint l_index = last - LBase, v_index = ch - VBase;
        if (l_index < LCount && v_index < VCount) {
            last = (l_index * VCount + v_index) * TCount + SBase;
            target[j] = character(last);
            continue;
        }
        uint s_index = last - SBase, t_index = ch - TBase;
        if (s_index < SCount && s_index % TCount == 0 && t_index - 1 < 27) {
            last += t_index;
            target[j] = character(last);
            continue;
        }
        // A mark that joined nothing, or a jamo that starts a syllable
        // of its own; neither is a base letter.
        last = ch;
        target[++j] = character(ch);
    }
    return j + 1;
}

// --- UTF-8 ----------------------------------------------------------------------

uint unicode_to_utf8::byte_string_size(const text& t) { return 4 * t.length(); }

uint unicode_to_utf8::convert_character(character ch, uchar* out) const
{
    return static_cast<uint>(put_utf8(ch.code(), out) - out);
}

uint unicode_to_utf8::convert_unicode_string(const text& t, uchar* out,
                                             bool byte_order_mark, bool)
{
    // A local cursor: stores through uchar* would otherwise make the
    // compiler reload a captured count on every character.
    uchar* p = out;
    if (byte_order_mark)
        p += convert_character(character(0xFEFF), p);
    p = write_composed(composer, t, p, utf8_writer());
    return static_cast<uint>(p - out);
}

// --- UTF-16 ---------------------------------------------------------------------

unicode_to_utf16::unicode_to_utf16()
    : machine_little_endian(is_machine_little_endian())
{
}

uint unicode_to_utf16::byte_string_size(const text& t)
{
    return 4 * t.length() + 2;
}

uint unicode_to_utf16::convert_character(character ch, uchar* out,
                                         bool machine_order) const
{
    bool little_endian = machine_order && machine_little_endian;
    uint c = ch.code();
    if (c < 0x10000) {
        put16(out, c, little_endian);
        return 2;
    }
    if (c > 0x10FFFF)
        throw_unencodable(ch, "UTF-16", "utf-16");
    put16(out, 0xD800 + ((c - 0x10000) >> 10), little_endian);
    put16(out + 2, 0xDC00 + (c & 0x3FF), little_endian);
    return 4;
}

uint unicode_to_utf16::convert_unicode_string(const text& t, uchar* out,
                                              bool byte_order_mark,
                                              bool machine_order)
{
    return write_units(*this, composer, t, out, byte_order_mark,
                       machine_order);
}

// --- UCS-2 ----------------------------------------------------------------------

unicode_to_ucs2::unicode_to_ucs2()
    : machine_little_endian(is_machine_little_endian())
{
}

uint unicode_to_ucs2::byte_string_size(const text& t)
{
    return 4 * t.length() + 2;
}

uint unicode_to_ucs2::convert_character(character ch, uchar* out,
                                        bool machine_order) const
{
    if (ch.code() > 0xFFFF)
        throw_unencodable(ch, "UCS-2", "ucs-2");
    put16(out, ch.code(), machine_order && machine_little_endian);
    return 2;
}

uint unicode_to_ucs2::convert_unicode_string(const text& t, uchar* out,
                                             bool byte_order_mark,
                                             bool machine_order)
{
    return write_units(*this, composer, t, out, byte_order_mark,
                       machine_order);
}

// --- UCS-4 ----------------------------------------------------------------------

unicode_to_ucs4::unicode_to_ucs4()
    : machine_little_endian(is_machine_little_endian())
{
}

uint unicode_to_ucs4::byte_string_size(const text& t)
{
    return 4 * t.length() + 4;
}

uint unicode_to_ucs4::convert_unicode_string(const text& t, uchar* out,
                                             bool byte_order_mark,
                                             bool machine_order)
{
    bool little_endian = machine_order && machine_little_endian;
    uint written = 0;
    auto put = [&](uint c) {
        for (uint k = 0; k < 4; ++k) {
            uint shift = little_endian ? 8 * k : 8 * (3 - k);
            out[written++] = static_cast<uchar>(c >> shift);
        }
    };
    if (byte_order_mark)
        put(0xFEFF);
    for_each_composed(composer, t, put);
    return written;
}

// --- Windows-1252 ---------------------------------------------------------------

uint unicode_to_latin1::byte_string_size(const text& t)
{
    return 4 * t.length();
}

uint unicode_to_latin1::convert_to_cp1252(uint c)
{
    if (c < 0x100)
        return c;
    // The code page's characters above U+00FF by code, with their bytes.
    struct by_code {
        std::pair<uint, uint> rows[32];
        uint count;
        by_code() : rows(), count(0)
        {
            for (uint k = 0; k < 32; ++k)
                if (cp1252_high[k] != 0)
                    rows[count++] = std::make_pair(cp1252_high[k], 0x80 + k);
            std::sort(rows, rows + count);
        }
    };
    static const by_code table;
    const std::pair<uint, uint>* end = table.rows + table.count;
    const std::pair<uint, uint>* row = std::lower_bound(
        table.rows, end, std::make_pair(c, 0u));
    return row != end && row->first == c ? row->second : c;
}

namespace {

// Writes code as Windows-1252 at p and returns the end of the bytes.
inline uchar* put_cp1252(uint code, uchar* p)
{
    uint v = unicode_to_latin1::convert_to_cp1252(code);
    if (v < 0x100) {
        *p = static_cast<uchar>(v);
        return p + 1;
    }
    uint size = v < 0x10000 ? 2 : v < 0x1000000 ? 3 : 4;
    for (uint b = size; b-- > 0;)
        *p++ = static_cast<uchar>(v >> (8 * b));
    return p;
}

// The Windows-1252 encoder's writer for the composing loop: the
// characters below U+0100 eight at a time.
struct cp1252_writer {
    static uint stops(const character* s)
    {
        return ~below_mask8(s, 0x100) & 0xFF;
    }
    static uchar* block(const character* s, uint count, uchar* p)
    {
        pack8(s, p);
        return p + count;
    }
    static uchar* put(uint code, uchar* p) { return put_cp1252(code, p); }
};

}  // namespace

uint unicode_to_latin1::convert_unicode_string(const text& t, uchar* out,
                                               bool, bool)
{
    return static_cast<uint>(
        write_composed(composer, t, out, cp1252_writer()) - out);
}

}  // namespace ostrale
