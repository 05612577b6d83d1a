/*
 * Turns bytes in a named encoding into normalized characters, optionally recording for each
 * character the byte offset it came from. The wrapper looks the name up in a table, owns the
 * decoder the row builds and forwards every later call to it. The decoders defined here work
 * buffer by buffer and carry state between calls until reset: a running byte count for the
 * offsets, and, depending on the encoding, the byte-order mark seen and the bytes of a sequence
 * cut by the end of a buffer. The conversion calls are not told how large the output is, so the
 * caller asks unicode_string_size first and provides that much room. The Unicode decoders
 * normalize each value as it is decoded, then run a second pass over the output if it holds
 * half-width katakana.
 */
#include "encoding-converter.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "cjk-converter.h"
#include "icu-converter.h"
#include "ostrale-failure.h"
#include "ostrale-message.h"

namespace ostrale {

namespace {

// Written in place of malformed input, so that bad bytes still produce a character and the
// conversion goes on.
const uint replacement = 0xFFFD;

// UTF-8 continuation bytes have 10 as their top two bits, that is 0x80 to 0xBF.
inline bool is_continuation(uchar b) { return (b & 0xC0) == 0x80; }

// One unsigned comparison tests both ends, 0xFF61 to 0xFF9F: a smaller c wraps round to a huge
// value and fails.
inline bool is_halfwidth_katakana(uint c) { return c - 0xFF61 < 0x3F; }

// Fits a decoder that needs no name to the signature the table rows share; the caller takes
// ownership of the object.
template <class decoder>
x_to_unicode_converter_interface* make(const char*)
{
    return new decoder;
}

// "euc_cn" always reads GBK.
x_to_unicode_converter_interface* make_euc_cn(const char*)
{
    return new euc_cn_to_unicode(false);
}

// One class serves many encodings here, so unlike the other makers this one passes the name on.
x_to_unicode_converter_interface* make_legacy(const char* name)
{
    return new legacy_to_unicode(name);
}

// Tested in order, names compared exactly.
const decoder_maker decoder_makers[] = {
    {"shift_jis", make<shift_jis_to_unicode>},
    {"euc_jp", make<euc_jp_to_unicode>},
    {"euc_kr", make<uhc_to_unicode>},
    {"euc_cn", make_euc_cn},
    {"big5", make<big5_to_unicode>},
    {"cp_1252", make<latin1_to_unicode>},
    {"utf_8", make<utf8_to_unicode>},
    {"utf_16", make<utf16_to_unicode>},
    {"ucs_2", make<ucs2_to_unicode>},
    {"ucs_4", make<ucs4_to_unicode>},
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

}  // namespace

// Does not return: callers rely on the throw and have no path of their own after it. The exception
// carries the bare name as well as the finished message.
void throw_encoding_not_supported(const char* name)
{
    message m(0);
    m << "\"" << name << "\"" << " is not supported by Platform.";
    throw encoding_not_supported(m, name);
}

const char* end_of_string::what() const noexcept
{
    return "ostrale::end_of_string";
}

// --- the wrapper ------------------------------------------------------------

x_to_unicode_converter::x_to_unicode_converter(const char* encoding_name)
    : name(encoding_name ? encoding_name : ""), converter(nullptr)
{
    make_transcoder();
}

x_to_unicode_converter::~x_to_unicode_converter() { delete converter; }

void x_to_unicode_converter::make_transcoder()
{
    // The pointer is cleared before the search because both the search and a decoder's constructor
    // may throw; a stale pointer would then be deleted a second time by the destructor or the next
    // set_encoding.
    delete converter;
    converter = nullptr;
    for (const decoder_maker& row : decoder_makers) {
        if (char_ptr_utils::char_ptr_equal(row.name, name.ptr())) {
            converter = row.make(name.ptr());
            return;
        }
    }
    throw_encoding_not_supported(name.ptr());
}

// The new name is stored before the search, so after a failure the wrapper has the unknown name
// and no decoder, and later calls throw with that name. A successful change starts with a fresh
// decoder, dropping whatever state the old one carried.
void x_to_unicode_converter::set_encoding(const char* encoding_name)
{
    // This compares addresses, not text: only the wrapper's own string counts as no change. An
    // equal name held elsewhere still builds a new decoder.
    if (encoding_name == name.ptr())
        return;
    name = char_ptr(encoding_name ? encoding_name : "");
    make_transcoder();
}

x_to_unicode_converter_interface& x_to_unicode_converter::current()
{
    // Only a failed set_encoding leaves no decoder behind.
    if (!converter)
        throw_encoding_not_supported(name.ptr());
    return *converter;
}

uint x_to_unicode_converter::unicode_string_size(uint n)
{
    return current().unicode_string_size(n);
}

uint x_to_unicode_converter::convert_byte_string(const uchar* bytes,
                                                 uint length, character* out,
                                                 bool machine_order)
{
    return current().convert_byte_string(bytes, length, out, machine_order);
}

uint x_to_unicode_converter::convert_byte_string(const uchar* bytes,
                                                 uint length, character* out,
                                                 uint* offsets,
                                                 bool machine_order)
{
    return current().convert_byte_string(bytes, length, out, offsets,
                                         machine_order);
}

void x_to_unicode_converter::reset() { current().reset(); }

// --- UTF-8 --------------------------------------------------------------------

utf8_to_unicode::utf8_to_unicode()
    : held{0, 0, 0, 0}, held_count(0), byte_count(0), at_start(true)
{
}

// Held bytes count too, because they are decoded in front of the next buffer. The answer therefore
// fits only the conversion that follows it directly.
uint utf8_to_unicode::unicode_string_size(uint n) { return n + held_count; }

void utf8_to_unicode::reset()
{
    held_count = 0;
    byte_count = 0;
    at_start = true;
}

uint utf8_to_unicode::convert_byte_string(const uchar* bytes, uint length,
                                          character* out, bool)
{
    return convert<false>(bytes, length, out, nullptr);
}

uint utf8_to_unicode::convert_byte_string(const uchar* bytes, uint length,
                                          character* out, uint* offsets,
                                          bool)
{
    if (!offsets)
        return convert<false>(bytes, length, out, nullptr);
    return convert<true>(bytes, length, out, offsets);
}

// One sequence at index; index stays put (and the bytes from it to the end
// become held) when the sequence is cut by the end of the buffer.
utf8_to_unicode::index_pair utf8_to_unicode::convert_character(
    const uchar* bytes, character* out, long index, uint written, long length)
{
    uchar b0 = byte_at(bytes, index);
    // The lead byte gives the length of the sequence. Zero marks bytes that cannot start one:
    // continuation bytes, 0xC0 and 0xC1, which could only begin overlong forms, and 0xF5 upwards,
    // which would lie beyond U+10FFFF.
    int need = b0 < 0x80 ? 1
             : b0 < 0xC2 ? 0
             : b0 < 0xE0 ? 2
             : b0 < 0xF0 ? 3
             : b0 < 0xF5 ? 4 : 0;
    if (need == 0) {
        out[written] = character(replacement);
        return {index + 1, written + 1};
    }
    if (length - index < need) {
        // The bytes go through a copy because some of them may come from held itself, which is
        // being rewritten. With E4 held and a new buffer of just B8, index is -1 and length 1;
        // rest becomes E4 B8 and held_count 2. At most three bytes are kept, since count is below
        // need.
        uchar rest[4];
        int count = 0;
        for (long i = index; i < length; ++i)
            rest[count++] = byte_at(bytes, i);
        for (int i = 0; i < count; ++i)
            held[i] = rest[i];
        held_count = count;
        // An unchanged written count is how the caller learns that the sequence was cut.
        return {length, written};
    }
    if (need == 1) {
        out[written] = character(b0);
        return {index + 1, written + 1};
    }
    // The shift leaves just the payload bits of the lead byte: mask 0x1F for two bytes, 0x0F for
    // three, 0x07 for four.
    uint value = b0 & (0x7F >> need);
    for (int k = 1; k < need; ++k) {
        uchar b = byte_at(bytes, index + k);
        // Only the lead byte is given up, so the bytes after it are examined again as possible
        // starts: E4 41 42 gives the replacement character, then A and B.
        if (!is_continuation(b)) {
            out[written] = character(replacement);
            return {index + 1, written + 1};
        }
        value = (value << 6) | (b & 0x3F);
    }
    return {index + need,
            written + decomposer.normalize(character(value), out + written)};
}

// The template parameter settles at compile time whether offsets are stored, so offsets may be
// null only in the false version.
template <bool with_offsets>
uint utf8_to_unicode::convert(const uchar* bytes, uint length,
                              character* out, uint* offsets)
{
    long n = length;
    // Negative indexes stand for the bytes held from the last call, zero and up for this buffer.
    // An empty buffer simply finds the held sequence still cut and keeps it.
    long i = -held_count;
    uint written = 0;
    // The byte-order mark is skipped only when all three bytes open the first buffer. Its bytes
    // still count, so the first character after it gets offset 3.
    if (at_start && held_count == 0 && n >= 3 && bytes[0] == 0xEF &&
        bytes[1] == 0xBB && bytes[2] == 0xBF)
        i = 3;
    at_start = false;
    bool cut = false;
    bool katakana = false;
    while (i < n) {
        uchar b0 = byte_at(bytes, i);
        if (b0 < 0x80) {
            // Plain ASCII needs neither normalization nor bounds tests.
            out[written] = character(b0);
            // byte_count covers all earlier buffers, held bytes included, so a negative i points
            // back into the previous one: after 5 bytes with the last one held, i is -1 and the
            // offset 4.
            if (with_offsets)
                offsets[written] = byte_count + i;
            ++written;
            ++i;
            continue;
        }
        // This path reads bytes directly, so it must not start in the held bytes, and three
        // remaining bytes cover both lengths it accepts. Everything else falls through to
        // convert_character.
        if (i >= 0 && n - i >= 3) {
            // Well-formed two- and three-byte sequences whose value the
            // normal form leaves alone, decoded in line.
            uchar b1 = bytes[i + 1];
            if (b0 >= 0xC2 && b0 < 0xE0 && is_continuation(b1)) {
                uint value = ((b0 & 0x1F) << 6) | (b1 & 0x3F);
                // Unsigned wrap-around lets 0x80 to 0xBF pass along with 0x100 and up; only 0xC0
                // to 0xFF are turned away, as accented letters may have to be split. C3 A9 gives
                // 0xE9, and 0xE9 - 0xC0 is 0x29, so it goes to convert_character.
                if (value - 0xC0 >= 0x40) {
                    out[written] = character(value);
                    if (with_offsets)
                        offsets[written] = byte_count + i;
                    ++written;
                    i += 2;
                    continue;
                }
            } else if (b0 >= 0xE0 && b0 < 0xF0 && is_continuation(b1) &&
                       is_continuation(bytes[i + 2])) {
                uint value = ((b0 & 0x0F) << 12) | ((b1 & 0x3F) << 6) |
                             (bytes[i + 2] & 0x3F);
                // 0x100 to 0xABFF: an overlong form (E0 80 80 to E0 9F BF)
                // may give a Latin-1 letter, which takes the slow path.
                if (value - 0x100 < 0xAC00 - 0x100) {
                    out[written] = character(value);
                    if (with_offsets)
                        offsets[written] = byte_count + i;
                    ++written;
                    i += 3;
                    continue;
                }
            }
        }
        index_pair next = convert_character(bytes, out, i, written, n);
        // The test depends on normalize writing at least one character for each value; if it wrote
        // none, a complete sequence would be taken for a cut one.
        if (next.written == written) {
            cut = true;
            break;
        }
        // Every character split from one sequence gets the offset of its first byte. Katakana
        // needs looking for only here, because the in-line paths never produce a value above
        // 0xABFF.
        for (uint k = written; k < next.written; ++k) {
            if (with_offsets)
                offsets[k] = byte_count + i;
            katakana |= is_halfwidth_katakana(out[k].code());
        }
        i = next.index;
        written = next.written;
    }
    // After a cut, convert_character has already stored the new held bytes and their count.
    // Otherwise the old ones are used up, and they can be forgotten only now that the loop no
    // longer reads them.
    if (!cut)
        held_count = 0;
    byte_count += length;
    // The pass works in place and returns the new count. It gets the offsets too, since they must
    // stay in step with the characters, and it sees only the output of this call.
    if (katakana)
        written = process_katakana::normalize_halfwidth_katakana(
            out, written, with_offsets ? offsets : nullptr);
    return written;
}

// --- UTF-16 -------------------------------------------------------------------

utf16_to_unicode::utf16_to_unicode()
    : byte_count(0), machine_little_endian(is_machine_little_endian()),
      at_start(true), big_endian_mark_seen(false),
      little_endian_mark_seen(false), held{0, 0, 0, 0}, held_count(0)
{
}

// Leaves room for three characters per two-byte unit, held bytes included: 5 new bytes and 1 held
// make 3 units, so 9. An odd last byte adds nothing, as it will only be held.
uint utf16_to_unicode::unicode_string_size(uint n)
{
    return ((n + held_count) / 2) * 3;
}

void utf16_to_unicode::reset()
{
    byte_count = 0;
    held_count = 0;
    at_start = true;
    big_endian_mark_seen = false;
    little_endian_mark_seen = false;
}

uint utf16_to_unicode::convert_byte_string(const uchar* bytes, uint length,
                                           character* out, bool machine_order)
{
    return convert(bytes, length, out, nullptr, machine_order);
}

uint utf16_to_unicode::convert_byte_string(const uchar* bytes, uint length,
                                           character* out, uint* offsets,
                                           bool machine_order)
{
    return convert(bytes, length, out, offsets, machine_order);
}

// Decodes one unit or one surrogate pair. If the buffer ends too early, the one to three bytes
// left over are held and written comes back unchanged, the same signal the UTF-8 decoder uses.
utf16_to_unicode::index_pair utf16_to_unicode::convert_character(
    const uchar* bytes, character* out, bool little_endian, long index,
    uint written, long length)
{
    long rest = length - index;
    long keep = 0;
    uint value = 0;
    if (rest < 2) {
        keep = rest;
    } else {
        uchar b0 = byte_at(bytes, index), b1 = byte_at(bytes, index + 1);
        uint u = little_endian ? b0 | (b1 << 8) : (b0 << 8) | b1;
        // Anything but a high surrogate is complete in one unit. A low surrogate with no high one
        // before it also goes this way, with its own value.
        if (u < 0xD800 || u >= 0xDC00) {
            return {index + 2,
                    written + decomposer.normalize(character(u),
                                                   out + written)};
        }
        if (rest < 4) {
            keep = rest;
        } else {
            uchar b2 = byte_at(bytes, index + 2);
            uchar b3 = byte_at(bytes, index + 3);
            // The subtraction below wraps for units under 0xDC00, so a single comparison accepts
            // just the low surrogates. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200, which is
            // 0x1F600.
            uint v = little_endian ? b2 | (b3 << 8) : (b2 << 8) | b3;
            // A high surrogate consumes the unit after it, paired or not.
            value = v - 0xDC00 < 0x400
                        ? 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00)
                        : replacement;
            return {index + 4,
                    written + decomposer.normalize(character(value),
                                                   out + written)};
        }
    }
    // Copied first because byte_at may be reading from held while held is overwritten; held_count
    // changes only after the last read.
    uchar kept[4];
    for (long k = 0; k < keep; ++k)
        kept[k] = byte_at(bytes, index + k);
    for (long k = 0; k < keep; ++k)
        held[k] = kept[k];
    held_count = static_cast<int>(keep);
    return {length, written};
}

uint utf16_to_unicode::convert(const uchar* bytes, uint length,
                               character* out, uint* offsets,
                               bool machine_order)
{
    long n = length;
    long i = -held_count;
    uint written = 0;
    // A mark counts only at the very start and with both bytes in the first buffer. What it says
    // about byte order is remembered for later buffers until reset.
    if (at_start && held_count == 0 && n >= 2) {
        if (bytes[0] == 0xFF && bytes[1] == 0xFE) {
            little_endian_mark_seen = true;
            i = 2;
        } else if (bytes[0] == 0xFE && bytes[1] == 0xFF) {
            big_endian_mark_seen = true;
            i = 2;
        }
    }
    at_start = false;
    // Worked out after the mark test, so that a mark opening this buffer can already decide how
    // its units are read.
    bool little_endian = little_endian_units(machine_order);
    bool cut = false;
    bool katakana = false;
    while (i < n) {
        index_pair next =
            convert_character(bytes, out, little_endian, i, written, n);
        if (next.written == written) {
            cut = true;
            break;
        }
        for (uint k = written; k < next.written; ++k) {
            if (offsets)
                offsets[k] = byte_count + i;
            katakana |= is_halfwidth_katakana(out[k].code());
        }
        i = next.index;
        written = next.written;
    }
    if (!cut)
        held_count = 0;
    byte_count += length;
    if (katakana)
        written = process_katakana::normalize_halfwidth_katakana(
            out, written, offsets);
    return written;
}

// --- UCS-2 and UCS-4 -------------------------------------------------------------

template <uint unit_size>
fixed_width_to_unicode<unit_size>::fixed_width_to_unicode()
    : byte_count(0), machine_little_endian(is_machine_little_endian()),
      at_start(true), big_endian_mark_seen(false),
      little_endian_mark_seen(false)
{
}

// Three characters of room per whole unit; leftover bytes need none because they produce nothing.
template <uint unit_size>
uint fixed_width_to_unicode<unit_size>::unicode_string_size(uint n)
{
    return (n / unit_size) * 3;
}

template <uint unit_size>
void fixed_width_to_unicode<unit_size>::reset()
{
    byte_count = 0;
    at_start = true;
    big_endian_mark_seen = false;
    little_endian_mark_seen = false;
}

template <uint unit_size>
uint fixed_width_to_unicode<unit_size>::convert_byte_string(
    const uchar* bytes, uint length, character* out, bool machine_order)
{
    return convert_byte_string(bytes, length, out, nullptr, machine_order);
}

template <uint unit_size>
uint fixed_width_to_unicode<unit_size>::convert_byte_string(
    const uchar* bytes, uint length, character* out, uint* offsets,
    bool machine_order)
{
    // The marks, big-endian and little-endian, of this unit size.
    static const uchar big[4] = {0x00, 0x00, 0xFE, 0xFF};
    static const uchar little[4] = {0xFF, 0xFE, 0x00, 0x00};
    // The two-byte big-endian mark is the tail of the four-byte one, while the little-endian mark
    // is its head, so each pair of marks shares one array. This arrangement fits unit sizes 2 and
    // 4 only.
    const uchar* big_mark = unit_size == 2 ? big + 2 : big;
    uint i = 0;
    if (at_start && length >= unit_size) {
        if (std::equal(little, little + unit_size, bytes)) {
            little_endian_mark_seen = true;
            i = unit_size;
        } else if (std::equal(big_mark, big_mark + unit_size, bytes)) {
            big_endian_mark_seen = true;
            i = unit_size;
        }
    }
    at_start = false;
    // A mark outweighs the caller's machine_order. Without one, units are big-endian unless
    // machine order is asked for on a little-endian machine.
    bool little_endian =
        little_endian_mark_seen ||
        (machine_order && machine_little_endian && !big_endian_mark_seen);
    uint written = 0;
    bool katakana = false;
    // A unit cut by the end of the buffer is dropped, not held.
    for (; length - i >= unit_size; i += unit_size) {
        uint value = 0;
        for (uint k = 0; k < unit_size; ++k) {
            // Bytes are taken from the most significant down, whichever end that is: 41 00 read as
            // little-endian takes 00 first, then 41, and gives 0x0041.
            uint b = bytes[i + (little_endian ? unit_size - 1 - k : k)];
            value = (value << 8) | b;
        }
        uint produced = decomposer.normalize(character(value), out + written);
        for (uint k = written; k < written + produced; ++k) {
            if (offsets)
                offsets[k] = byte_count + i;
            katakana |= is_halfwidth_katakana(out[k].code());
        }
        written += produced;
    }
    // The whole buffer is counted, a dropped tail too, so offsets in the next call still match
    // positions in the input.
    byte_count += length;
    if (katakana)
        written = process_katakana::normalize_halfwidth_katakana(
            out, written, offsets);
    return written;
}

// The member templates are defined in this source file, so other files can link only to the sizes
// instantiated here.
template class fixed_width_to_unicode<2>;
template class fixed_width_to_unicode<4>;

// --- Windows-1252 --------------------------------------------------------------

latin1_to_unicode::latin1_to_unicode()
    : source(nullptr), length(0), position(0), pending(0), byte_offset(0)
{
}

// A byte gives at most a letter and a mark. The 16-byte step in convert relies on this room as
// well.
uint latin1_to_unicode::unicode_string_size(uint n) { return 2 * n; }

void latin1_to_unicode::reset()
{
    source = nullptr;
    length = 0;
    position = 0;
    pending = character(0);
    byte_offset = 0;
}

// Returns how many bytes were consumed: 1 for a character read from the buffer, 0 for a mark left
// over from the previous one. The source is only pointed at, so the caller's buffer must outlive
// the reads.
uint latin1_to_unicode::get_char(character& c)
{
    // The waiting mark comes before the end test; otherwise the mark of the buffer's last letter
    // would be lost to end_of_string. Zero means that none is waiting.
    if (pending.code() != 0) {
        c = pending;
        pending = character(0);
        return 0;
    }
    if (position >= length)
        throw end_of_string();
    uchar b = source[position++];
    if (b < 0x80) {
        c = character(b);
    } else {
        const trans_cp1252_to_unicode::entry& e =
            trans_cp1252_to_unicode::normalization_table[b - 0x80];
        c = character(e.base);
        pending = character(e.mark);
    }
    return 1;
}

uint latin1_to_unicode::convert_byte_string(const uchar* bytes, uint n,
                                            character* out, bool)
{
    return convert<false>(bytes, n, out, nullptr);
}

uint latin1_to_unicode::convert_byte_string(const uchar* bytes, uint n,
                                            character* out, uint* offsets,
                                            bool)
{
    if (!offsets)
        return convert<false>(bytes, n, out, nullptr);
    return convert<true>(bytes, n, out, offsets);
}

// Reads the buffer as get_char would, character by character, without
// the per-buffer signal: a letter at byte offset p records p, the mark
// split from it p + 1. While 16 bytes remain, the ASCII before the next
// other byte goes over in one step: all 16 bytes are widened and the
// count moves past the ASCII only, the surplus being overwritten by the
// characters of the bytes that follow.
template <bool with_offsets>
uint latin1_to_unicode::convert(const uchar* bytes, uint n, character* out,
                                uint* offsets)
{
    source = bytes;
    length = n;
    uint written = 0;
    uint offset = byte_offset;
    position = 0;
    while (position < n) {
#if defined(__SSE2__)
        // Sixteen characters are stored even if fewer count. That stays within 2 * n: written is
        // at most 2 * position, and position + 16 is at most n. The offsets array needs the same
        // room.
        if (n - position >= 16) {
            __m128i chunk = _mm_loadu_si128(
                reinterpret_cast<const __m128i*>(bytes + position));
            // Bit k is set when byte k is 0x80 or above, so the lowest set bit gives the length of
            // the ASCII run: three letters and then E9 set bit 3, and ascii is 3. The builtin is
            // undefined for 0, hence the separate 16.
            uint others = static_cast<uint>(_mm_movemask_epi8(chunk));
            uint ascii = others ? __builtin_ctz(others) : 16;
            const __m128i zero = _mm_setzero_si128();
            // Interleaving with zeros widens bytes to 16 bits and then to 32, so the stores need a
            // character to be a plain four-byte code.
            __m128i low = _mm_unpacklo_epi8(chunk, zero);
            __m128i high = _mm_unpackhi_epi8(chunk, zero);
            __m128i* to = reinterpret_cast<__m128i*>(out + written);
            _mm_storeu_si128(to, _mm_unpacklo_epi16(low, zero));
            _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(low, zero));
            _mm_storeu_si128(to + 2, _mm_unpacklo_epi16(high, zero));
            _mm_storeu_si128(to + 3, _mm_unpackhi_epi16(high, zero));
            if (with_offsets) {
                // Consecutive offsets, four at a time: from offset 100 the first store writes 100
                // to 103 and the next 104 to 107.
                __m128i first = _mm_add_epi32(
                    _mm_set1_epi32(static_cast<int>(offset)),
                    _mm_setr_epi32(0, 1, 2, 3));
                const __m128i four = _mm_set1_epi32(4);
                __m128i* at = reinterpret_cast<__m128i*>(offsets + written);
                for (int k = 0; k < 4; ++k) {
                    _mm_storeu_si128(at + k, first);
                    first = _mm_add_epi32(first, four);
                }
            }
            written += ascii;
            offset += ascii;
            position += ascii;
            // With a shorter run, the byte now at position is known not to be ASCII and is handled
            // below at once, so the loop advances even when the run is empty.
            if (ascii == 16)
                continue;
        }
#endif
        uchar b = bytes[position++];
        if (with_offsets)
            offsets[written] = offset;
        ++offset;
        if (b < 0x80) {
            out[written++] = character(b);
            continue;
        }
        const trans_cp1252_to_unicode::entry& e =
            trans_cp1252_to_unicode::normalization_table[b - 0x80];
        out[written++] = character(e.base);
        // offset has already moved on, so the mark shares its offset with the next byte's
        // character: a split letter at 7 records 7 and 8, and the following byte records 8 again.
        if (e.mark != 0) {
            if (with_offsets)
                offsets[written] = offset;
            out[written++] = character(e.mark);
        }
    }
    // Kept for the next buffer, so offsets run on across calls until reset.
    byte_offset = offset;
    return written;
}

}  // namespace ostrale
