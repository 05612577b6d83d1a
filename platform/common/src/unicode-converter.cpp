#include "unicode-converter.h"

#include <algorithm>
#include <memory>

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

// Whether c can never join the character before it: not a mark of the
// map, not a Hangul vowel or trailing consonant.
inline bool starts_afresh(uint c)
{
    return !may_be_mark(c) && c - VBase >= VCount && c - (TBase + 1) >= 27;
}

// Composes t and hands the result to put(uint code), character by
// character. A character that starts afresh cannot join what precedes it,
// so the text falls into pieces that compose independently: a piece of one
// character composes to itself and is handed over straight from t; only
// the pieces around marks and jamo go through the composer.
template <class writer>
void for_each_composed(const unicode_normalization& composer, const text& t,
                       writer put)
{
    const uint small = 64;
    character buffer[small];
    const character* s = t.characters();
    const uint n = t.length();
    uint at = 0;
    while (at < n) {
        if (at + 1 == n || starts_afresh(s[at + 1].code())) {
            put(s[at].code());
            ++at;
            continue;
        }
        uint end = at + 2;
        while (end < n && !starts_afresh(s[end].code()))
            ++end;
        // The pieces the decoders make most: a Hangul syllable's jamo, and
        // a letter with its mark.
        uint first = s[at].code(), second = s[at + 1].code();
        uint l_index = first - LBase, v_index = second - VBase;
        if (l_index < LCount && v_index < VCount && end - at <= 3) {
            uint syllable = (l_index * VCount + v_index) * TCount + SBase;
            if (end - at == 3) {
                uint t_index = s[at + 2].code() - TBase;
                if (t_index - 1 < 27) {
                    put(syllable + t_index);
                } else {
                    put(syllable);
                    put(s[at + 2].code());
                }
            } else {
                put(syllable);
            }
            at = end;
            continue;
        }
        if (end - at == 2 && is_base_letter(first)) {
            if (uint joined = composer.join(first, second)) {
                put(joined);
                at = end;
                continue;
            }
        }
        text piece(s + at, end - at);
        std::unique_ptr<character[]> room;
        character* target = buffer;
        if (piece.length() > small) {
            room.reset(new character[piece.length()]);
            target = room.get();
        }
        uint m = composer.normalize(piece, target);
        for (uint k = 0; k < m; ++k)
            put(target[k].code());
        at = end;
    }
}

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
    uint c = ch.code();
    if (c < 0x80) {
        out[0] = static_cast<uchar>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<uchar>(0xC0 | (c >> 6));
        out[1] = static_cast<uchar>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<uchar>(0xE0 | (c >> 12));
        out[1] = static_cast<uchar>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<uchar>(0x80 | (c & 0x3F));
        return 3;
    }
    if (c < 0x110000) {
        out[0] = static_cast<uchar>(0xF0 | (c >> 18));
        out[1] = static_cast<uchar>(0x80 | ((c >> 12) & 0x3F));
        out[2] = static_cast<uchar>(0x80 | ((c >> 6) & 0x3F));
        out[3] = static_cast<uchar>(0x80 | (c & 0x3F));
        return 4;
    }
    throw_unencodable(ch, "UTF-8", "utf_8");
}

uint unicode_to_utf8::convert_unicode_string(const text& t, uchar* out,
                                             bool byte_order_mark, bool)
{
    uint written = 0;
    if (byte_order_mark)
        written += convert_character(character(0xFEFF), out);
    // A local cursor: stores through uchar* would otherwise make the
    // compiler reload a captured count on every character.
    uchar* p = out + written;
    for_each_composed(composer, t, [&p, this](uint code) {
        if (code < 0x80) {
            *p++ = static_cast<uchar>(code);
        } else if (code < 0x800) {
            p[0] = static_cast<uchar>(0xC0 | (code >> 6));
            p[1] = static_cast<uchar>(0x80 | (code & 0x3F));
            p += 2;
        } else if (code < 0x10000) {
            p[0] = static_cast<uchar>(0xE0 | (code >> 12));
            p[1] = static_cast<uchar>(0x80 | ((code >> 6) & 0x3F));
            p[2] = static_cast<uchar>(0x80 | (code & 0x3F));
            p += 3;
        } else {
            p += convert_character(character(code), p);
        }
    });
    written = static_cast<uint>(p - out);
    return written;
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
    for (uint k = 0; k < 32; ++k)
        if (cp1252_high[k] == c)
            return 0x80 + k;
    return c;
}

uint unicode_to_latin1::convert_unicode_string(const text& t, uchar* out,
                                               bool, bool)
{
    uchar* p = out;
    for_each_composed(composer, t, [&p](uint v) {
        if (v >= 0x100)
            v = convert_to_cp1252(v);
        if (v < 0x100) {
            *p++ = static_cast<uchar>(v);
            return;
        }
        uint size = v < 0x10000 ? 2 : v < 0x1000000 ? 3 : 4;
        for (uint b = size; b-- > 0;)
            *p++ = static_cast<uchar>(v >> (8 * b));
    });
    return static_cast<uint>(p - out);
}

}  // namespace ostrale
