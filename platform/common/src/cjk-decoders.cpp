// The Chinese, Korean and Japanese decoders. Each reads one character at a
// time through get_char, which throws end_of_string when the buffer is used
// up; bytes of a character cut by the end of a buffer stay held and are
// finished by the next call, which reports the character at the offset of
// its first byte.
#include "cjk-converter.h"

#include <cstring>

namespace ostrale {

namespace {

const uint replacement = 0xFFFD;

// The subtraction is unsigned, so a code below U+AC00 wraps to a huge number and one comparison
// tests both ends of U+AC00..U+D7A3.
inline bool is_syllable(uint c) { return c - 0xAC00 < 11172; }

// The fold of the decoding normal form the double-byte decoders apply;
// only characters from U+FF01 up change.
inline uint fold(const char_normalization& n, character c, character* out)
{
    if (c.code() > 0xFF00)
        return n.normalize_fullwidth_ascii(c, out);
    out[0] = c;
    return 1;
}

// The first byte of the next character: a held byte, else the next byte
// of the buffer; none left ends the buffer.
inline uchar take(held_byte& h, byte_input& in)
{
    // The flag is dropped as the byte is handed out, so a reader that runs out of input again has
    // to keep the byte anew.
    if (h.held) {
        h.held = false;
        return h.value;
    }
    if (in.position == in.length)
        throw end_of_string();
    return in.bytes[in.position++];
}

// A lead byte and its trail byte as one code; a lead byte with nothing
// after it stays held.
inline uint lead_and_trail(held_byte& pending, byte_input& in, uchar lead)
{
    if (in.position == in.length) {
        pending.keep(lead);
        throw end_of_string();
    }
    return (lead << 8) | in.bytes[in.position++];
}

// Both limits are inclusive. A code outside them gives 0, the same as an empty table entry, and
// entry_or_replacement turns either into U+FFFD.
inline uint table_entry(const ushort* table, uint lower, uint upper,
                        uint code)
{
    if (code < lower || code > upper)
        return 0;
    return table[code - lower];
}

inline bool is_shift_jis_lead(uchar b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF);
}

inline character entry_or_replacement(uint entry)
{
    return character(entry ? entry : replacement);
}

// The two single bytes a decoder reads as other characters (0 for none).
template <class decoder>
struct remapped_bytes {
    // These must list whatever bytes the decoder's single_byte changes; one left out would be
    // copied unchanged by the eight-byte path in run.
    static const uint first = 0x5C, second = 0x7E;  // JIS-Roman, UHC
};

template <>
struct remapped_bytes<euc_cn_to_unicode> {
    static const uint first = 0x24, second = 0x7E;
};

template <>
struct remapped_bytes<big5_to_unicode> {
    // A first value of 0 means nothing is remapped, and plain_single_bytes then skips the byte
    // search.
    static const uint first = 0, second = 0;
};

const unsigned long long low_bits = 0x0101010101010101ULL;
const unsigned long long high_bits = 0x8080808080808080ULL;

// The XOR turns a matching byte into zero, and zero is what the subtraction and mask detect.
// Looking for 0x5C, a byte 0x5C becomes 0x00, less 1 is 0xFF, and its top bit survives the mask; a
// byte 0x5D becomes 0x01, less 1 is 0x00, and leaves nothing.
inline bool has_byte(unsigned long long eight, uint value)
{
    unsigned long long x = eight ^ (low_bits * value);
    return ((x - low_bits) & ~x & high_bits) != 0;
}

// Whether eight bytes are all single bytes that read as themselves.
template <class decoder>
inline bool plain_single_bytes(const uchar* p)
{
    // The copy allows p to have any alignment. Byte order does not matter, since the tests ask
    // whether a byte occurs and not where.
    unsigned long long eight;
    std::memcpy(&eight, p, sizeof eight);
    if (eight & high_bits)
        return false;
    const uint first = remapped_bytes<decoder>::first;
    return first == 0 ||
           !(has_byte(eight, first) ||
             has_byte(eight, remapped_bytes<decoder>::second));
}

}  // namespace

// The vowel (bits 5 and up) and final (bits 0-4) indexes of the 588
// syllables that share a leading consonant, in syllable order.
struct vowel_final_table {
    ushort entry[588];
    constexpr vowel_final_table() : entry()
    {
        // A final index is at most 27 and so fits in five bits. For k = 59 the vowel is 2 and the
        // final 3, stored as 2 * 32 + 3 = 67.
        for (uint k = 0; k < 588; ++k)
            entry[k] = static_cast<ushort>((k / 28) << 5 | k % 28);
    }
    constexpr ushort operator[](uint k) const { return entry[k]; }
};

// The buffer loop every decoder here shares.
struct cjk_decoding {
    static constexpr vowel_final_table vowel_final{};

    template <class decoder>
    static uint write(decoder& d, character c, character* out)
    {
        return fold(d.normalizer, c, out);
    }

    // Overload resolution prefers this non-template form for UHC, so run needs no special case for
    // Hangul. U+D55C is syllable 10588, which is 18 * 588 + 4, giving leading consonant 18, vowel
    // 0 and final 4: U+1112 U+1161 U+11AB.
    static uint write(uhc_to_unicode& d, character c, character* out)
    {
        uint code = c.code();
        if (!is_syllable(code))
            return fold(d.normalizer, c, out);
        uint s = code - 0xAC00;
        uint l = s / 588;
        uint vt = vowel_final[s - l * 588];
        out[0] = character(0x1100 + l);
        out[1] = character(0x1161 + (vt >> 5));
        // Final index 0 means the syllable has no final consonant, so two characters are complete
        // and U+11A7 is not written.
        if ((vt & 31) == 0)
            return 2;
        out[2] = character(0x11A7 + (vt & 31));
        return 3;
    }

    // The reader works on a local copy of the input, which the compiler
    // keeps in registers rather than reloading it after every store to out.
    template <class decoder, bool with_offsets>
    static uint run(decoder& d, const uchar* bytes, uint length,
                    character* out, uint* offsets)
    {
        // The copy carries the document offset over from the previous buffer, while the position
        // starts again at 0 for the new one.
        byte_input in = d.input;
        in.bytes = bytes;
        in.length = length;
        in.position = 0;
        uint written = 0;
        // The loop has no exit of its own: end_of_string, thrown by get_char, is how it normally
        // finishes. The break further down leaves just the inner while.
        try {
            for (;;) {
                // With a byte held, the first byte of this buffer may belong to the cut character,
                // so the in-line path has to wait until get_char has used the held byte.
                if (!d.holding()) {
                    // Whole characters of one or two bytes, read in line;
                    // the reader takes anything else and the buffer's end.
                    uint at = in.position;
                    // Here `at` runs ahead while in.position and in.offset stay put, so a
                    // character's document offset is in.offset plus the distance between the two
                    // positions.
                    while (at < length) {
                        const uchar b = bytes[at];
                        if (b < 0x80) {
                            // Single bytes never fold; runs of plain ones
                            // go eight at a time.
                            while (at + 8 <= length &&
                                   plain_single_bytes<decoder>(bytes + at)) {
                                for (uint k = 0; k < 8; ++k) {
                                    out[written + k] =
                                        character(bytes[at + k]);
                                    if (with_offsets)
                                        offsets[written + k] =
                                            in.offset + (at + k - in.position);
                                }
                                written += 8;
                                at += 8;
                            }
                            // This takes the remapped bytes and the tails shorter than eight. Once
                            // it starts it finishes the whole run of single bytes, so the
                            // eight-byte path is next tried after a byte of 0x80 or above.
                            for (; at < length && bytes[at] < 0x80; ++at) {
                                out[written] =
                                    decoder::single_byte(bytes[at]);
                                if (with_offsets)
                                    offsets[written] =
                                        in.offset + (at - in.position);
                                ++written;
                            }
                            continue;
                        }
                        character c;
                        // The length test must come first, or bytes[at + 1] could lie past the
                        // buffer. Leaving before `at` moves lets get_char read the same character
                        // again from its first byte.
                        if (at + 1 >= length ||
                            !decoder::double_byte(b, bytes[at + 1], c))
                            break;
                        // One code can become several characters, as a Hangul syllable does; they
                        // all get the offset of its lead byte.
                        uint n = write(d, c, out + written);
                        if (with_offsets)
                            for (uint k = 0; k < n; ++k)
                                offsets[written + k] =
                                    in.offset + (at - in.position);
                        written += n;
                        at += 2;
                    }
                    // The offset has to be advanced before in.position is overwritten, because the
                    // distance is measured from the old position.
                    in.offset += at - in.position;
                    in.position = at;
                }
                character c;
                // When get_char throws, in.offset has not moved and still marks the cut
                // character's first byte. If a buffer ends with a lead byte at offset 9, the next
                // call reports the character at 9, and the 2 bytes used, held one included, move
                // the offset to 11.
                uint used = d.get_char(in, c);
                uint n = write(d, c, out + written);
                if (with_offsets)
                    for (uint k = 0; k < n; ++k)
                        offsets[written + k] = in.offset;
                written += n;
                in.offset += used;
            }
        } catch (const end_of_string&) {
        }
        // This stores the offset for the next buffer. The pointer into the caller's buffer is
        // stored too, but run replaces it before reading again.
        d.input = in;
        return written;
    }

    // The reader of GBK, Big5 and UHC: a byte below 0x80 alone, any other
    // byte with the one after it, whatever that is.
    template <class decoder>
    static uint read_double_byte(decoder&, held_byte& pending,
                                 byte_input& input, character& c)
    {
        // A held byte here is a lead byte of 0x80 or above, so it goes on to be paired with the
        // first byte of the new buffer.
        uchar b = take(pending, input);
        if (b < 0x80) {
            c = decoder::single_byte(b);
            return 1;
        }
        uint code = lead_and_trail(pending, input, b);
        // The cast leaves the trail byte. The result can be ignored because double_byte returns
        // true for GBK, Big5 and UHC whatever the pair, with U+FFFD in c when there is no
        // character.
        decoder::double_byte(b, static_cast<uchar>(code), c);
        return 2;
    }

    // The choice is made once per buffer, so the loop compiled without offsets carries no test for
    // them.
    template <class decoder>
    static uint convert(decoder& d, const uchar* bytes, uint length,
                        character* out, uint* offsets)
    {
        if (offsets)
            return run<decoder, true>(d, bytes, length, out, offsets);
        return run<decoder, false>(d, bytes, length, out, nullptr);
    }
};

// The two conversion forms, the same for every decoder here: the machine
// order flag means nothing to these encodings.
#define OSTRALE_CJK_CONVERSIONS(decoder)                                      \
    uint decoder::convert_byte_string(const uchar* bytes, uint length,       \
                                      character* out, bool)                  \
    {                                                                         \
        return cjk_decoding::convert(*this, bytes, length, out, nullptr);    \
    }                                                                         \
    uint decoder::convert_byte_string(const uchar* bytes, uint length,       \
                                      character* out, uint* offsets, bool)   \
    {                                                                         \
        return cjk_decoding::convert(*this, bytes, length, out, offsets);    \
    }

// --- GBK --------------------------------------------------------------------

euc_cn_to_unicode::euc_cn_to_unicode(bool traditional_forms)
    : traditional(traditional_forms)
{
}

uint euc_cn_to_unicode::unicode_string_size(uint n) { return n; }

// This must run between unrelated inputs: otherwise a lead byte left over from one would swallow
// the first byte of the next, and offsets would go on counting instead of starting at 0.
void euc_cn_to_unicode::reset()
{
    input.clear();
    pending = held_byte();
}

OSTRALE_CJK_CONVERSIONS(euc_cn_to_unicode)

inline uint euc_cn_to_unicode::get_char(byte_input& input, character& c)
{
    return cjk_decoding::read_double_byte(*this, pending, input, c);
}

// The two tables meet without a gap: 0xB0A0 is the last code of the first and 0xB0A1 entry 0 of
// the second. The trail byte is used up even when the pair means nothing, so 0x81 0x20 gives a
// single U+FFFD and no space.
__attribute__((always_inline)) inline bool
euc_cn_to_unicode::double_byte(uchar lead, uchar trail, character& c)
{
    const uint code = (lead << 8) | trail;
    uint entry = code >= lower_gbk_limit
        ? table_entry(gbk_mapping_table, lower_gbk_limit, upper_gbk_limit, code)
        : table_entry(non_cjk_mapping_table, lower_non_cjk_limit,
                      upper_non_cjk_limit, code);
    c = entry_or_replacement(entry);
    return true;
}

// --- Big5 -------------------------------------------------------------------

big5_to_unicode::big5_to_unicode() {}

uint big5_to_unicode::unicode_string_size(uint n) { return n; }

void big5_to_unicode::reset()
{
    input.clear();
    pending = held_byte();
}

OSTRALE_CJK_CONVERSIONS(big5_to_unicode)

inline uint big5_to_unicode::get_char(byte_input& input, character& c)
{
    return cjk_decoding::read_double_byte(*this, pending, input, c);
}

// One table covers 0xA140..0xF9D5 in code order, cells without a character included, so the index
// is the code less 0xA140. Pairs with a lead byte below 0xA1 fall outside it and read as U+FFFD.
__attribute__((always_inline)) inline bool
big5_to_unicode::double_byte(uchar lead, uchar trail, character& c)
{
    c = entry_or_replacement(table_entry(big5_mapping_table, lower_big5_limit,
                                         upper_big5_limit,
                                         (lead << 8) | trail));
    return true;
}

// --- UHC --------------------------------------------------------------------

uhc_to_unicode::uhc_to_unicode() {}

// Two bytes can yield three jamo, so n alone is too small. A held lead byte counts as well: with
// one new byte it can give three characters, and 2 * (1 + 1) leaves room for them.
uint uhc_to_unicode::unicode_string_size(uint n)
{
    return 2 * (n + (pending.held ? 1 : 0));
}

void uhc_to_unicode::reset()
{
    input.clear();
    pending = held_byte();
}

OSTRALE_CJK_CONVERSIONS(uhc_to_unicode)

inline uint uhc_to_unicode::get_char(byte_input& input, character& c)
{
    return cjk_decoding::read_double_byte(*this, pending, input, c);
}

// Syllables leave here as single characters; splitting them into jamo is left to the UHC overload
// of write.
__attribute__((always_inline)) inline bool
uhc_to_unicode::double_byte(uchar lead, uchar trail, character& c)
{
    c = entry_or_replacement(table_entry(uhc_mapping_table, lower_uhc_limit,
                                         upper_uhc_limit,
                                         (lead << 8) | trail));
    return true;
}

// --- JIS X 0208 and JIS X 0212 ----------------------------------------------

const uint (&jis_to_unicode::halfwidth_to_fullwidth)[63] =
    process_katakana::halfwidth_to_fullwidth;
const uint (&jis_to_unicode::katakana_composition_table_one)[63] =
    process_katakana::katakana_composition_table_one;
const uint (&jis_to_unicode::katakana_composition_table_two)[63] =
    process_katakana::katakana_composition_table_two;

namespace {

// These rows follow Unicode order closely enough to need no table, and a cell outside the listed
// ranges leaves v at 0, which becomes U+FFFD.
inline character jis0208_computed(uchar r, uchar c)
{
    uint v = 0;
    switch (r) {
    case 0x23:
        // The results lie above U+FF00, so write passes them on to the normalizer.
        if (c >= 0x30 && c <= 0x7A)
            v = 0xFF10 + (c - 0x30);
        break;
    case 0x24:
        if (c >= 0x21 && c <= 0x73)
            v = 0x3041 + (c - 0x21);
        break;
    case 0x25:
        if (c >= 0x21 && c <= 0x76)
            v = 0x30A1 + (c - 0x21);
        break;
    case 0x26:
        // Each alphabet is split in two because Unicode has a code between rho and sigma that this
        // row lacks: cell 0x31 gives U+03A1 and cell 0x32 gives U+03A3, and in lower case U+03C2
        // is skipped.
        if (c >= 0x21 && c <= 0x31)
            v = 0x0391 + (c - 0x21);
        else if (c >= 0x32 && c <= 0x38)
            v = 0x03A3 + (c - 0x32);
        else if (c >= 0x41 && c <= 0x51)
            v = 0x03B1 + (c - 0x41);
        else if (c >= 0x52 && c <= 0x58)
            v = 0x03C3 + (c - 0x52);
        break;
    case 0x27:
        // Io stands seventh in the row but outside the main run in Unicode, so cell 0x26 gives
        // U+0415, 0x27 gives U+0401 and 0x28 resumes at U+0416.
        if (c >= 0x21 && c <= 0x26)
            v = 0x0410 + (c - 0x21);
        else if (c == 0x27)
            v = 0x0401;
        else if (c >= 0x28 && c <= 0x41)
            v = 0x0416 + (c - 0x28);
        else if (c >= 0x51 && c <= 0x56)
            v = 0x0430 + (c - 0x51);
        else if (c == 0x57)
            v = 0x0451;
        else if (c >= 0x58 && c <= 0x71)
            v = 0x0436 + (c - 0x58);
        break;
    }
    return entry_or_replacement(v);
}

character jis0208_character(uchar r, uchar c)
{
    // Rows 0x4F and 0x74 end early, at cells 0x53 and 0x26. Without these tests a later cell of
    // row 0x4F would read entries of row 0x50, and one of row 0x74 would run off the table.
    if (r < 0x21 || r > 0x74 || c < 0x21 || c > 0x7E ||
        (r == 0x4F && c > 0x53) || (r == 0x74 && c > 0x26))
        return character(replacement);
    if (r >= 0x23 && r <= 0x27)
        return jis0208_computed(r, c);
    uint index;
    // The constants are running totals of the packed parts: rows 0x21 and 0x22 fill 0..187, the 32
    // cells of row 0x28 fill 188..219, and rows 0x30..0x4F fill 220..3184. The last cell, row 0x74
    // cell 0x26, is 36 * 94 + 5 + 3185 = 6574, the table's final entry.
    if (r <= 0x22)
        index = (r - 0x21) * 94 + (c - 0x21);
    else if (r == 0x28 && c <= 0x40)
        index = (c - 0x21) + 188;
    else if (r >= 0x30 && r <= 0x4F)
        index = (r - 0x30) * 94 + (c - 0x21) + 220;
    else if (r >= 0x50)
        index = (r - 0x50) * 94 + (c - 0x21) + 3185;
    else
        return character(replacement);
    return entry_or_replacement(jis_to_unicode::jis0208_mapping_table[index]);
}

// The kanji, kana and punctuation rows, most of a Japanese text, in line;
// the rest through the full lookup.
__attribute__((always_inline)) inline character jis0208_fast(uchar r,
                                                             uchar c)
{
    // A cell byte below 0x21 wraps to a large number, so one comparison rejects both ends, and the
    // full lookup then answers U+FFFD.
    const uint cell = c - 0x21u;
    if (cell < 94) {
        // These shortcuts must give the same answers as jis0208_character. Row 0x74 is left to it
        // because that row is cut short.
        if (r >= 0x30 && r <= 0x73 && (r != 0x4F || cell <= 0x53 - 0x21))
            return entry_or_replacement(
                jis_to_unicode::jis0208_mapping_table
                    [r < 0x50 ? (r - 0x30) * 94 + cell + 220
                              : (r - 0x50) * 94 + cell + 3185]);
        if (r == 0x21 || r == 0x22)
            return entry_or_replacement(
                jis_to_unicode::jis0208_mapping_table[(r - 0x21) * 94 + cell]);
        if (r == 0x24 && cell <= 0x73 - 0x21)
            return character(0x3041 + cell);
        if (r == 0x25 && cell <= 0x76 - 0x21)
            return character(0x30A1 + cell);
    }
    return jis0208_character(r, c);
}

// Where the listed cells of JIS X 0212 rows 2, 6, 9, 10 and 11 start in
// the packed table.
struct cell_run {
    // The index is the table position of the run's first cell; both cell limits are inclusive.
    uchar row, first, last;
    ushort index;
};

// Each index is the previous one plus the length of the previous run: 0x2F..0x39 is 11 cells, so
// the next run starts at 11. The last run has 87 cells from 168 on and ends just before 255, where
// row 0x30 begins.
const cell_run jis0212_runs[] = {
    {0x22, 0x2F, 0x39, 0},   {0x22, 0x42, 0x44, 11},  {0x22, 0x6B, 0x71, 14},
    {0x26, 0x61, 0x7C, 21},  {0x29, 0x21, 0x30, 49},  {0x29, 0x41, 0x50, 65},
    {0x2A, 0x21, 0x77, 81},  {0x2B, 0x21, 0x77, 168},
};

inline character jis0212_computed(uchar r, uchar c)
{
    uint v = 0;
    if (r == 0x27) {
        // Both cases are split to step over a code this row lacks: cell 0x4C gives U+040C and 0x4D
        // gives U+040E, and in lower case U+045D is skipped.
        if (c >= 0x42 && c <= 0x4C)
            v = 0x0402 + (c - 0x42);
        else if (c == 0x4D || c == 0x4E)
            v = 0x040E + (c - 0x4D);
        else if (c >= 0x72 && c <= 0x7C)
            v = 0x0452 + (c - 0x72);
        else if (c == 0x7D || c == 0x7E)
            v = 0x045E + (c - 0x7D);
    }
    return entry_or_replacement(v);
}

inline character jis0212_character(uchar r, uchar c)
{
    if (r < 0x22 || r > 0x6D || c < 0x21 || c > 0x7E ||
        (r == 0x6D && c > 0x63))
        return character(replacement);
    // Rows from 0x30 up are stored in full after the 255 listed cells. The highest cell, row 0x6D
    // cell 0x63, is 61 * 94 + 66 + 255 = 6055, the last entry.
    if (r >= 0x30)
        return entry_or_replacement(
            jis_to_unicode::jis0212_mapping_table[(r - 0x30) * 94 +
                                                  (c - 0x21) + 255]);
    if (r == 0x27)
        return jis0212_computed(r, c);
    for (const cell_run& run : jis0212_runs)
        if (run.row == r && c >= run.first && c <= run.last)
            return entry_or_replacement(
                jis_to_unicode::jis0212_mapping_table[run.index +
                                                      (c - run.first)]);
    return character(replacement);
}

}  // namespace

character jis_to_unicode::map_jis0208_to_unicode(uchar r, uchar c) const
{
    return jis0208_character(r, c);
}

// This answers just for rows 0x23..0x27. A row kept in the table, such as 0x21, gives U+FFFD here,
// so a general lookup goes through map_jis0208_to_unicode.
character jis_to_unicode::map_non_indexed_jis0208_characters(uchar r,
                                                             uchar c) const
{
    return jis0208_computed(r, c);
}

character jis_to_unicode::map_jis0212_to_unicode(uchar r, uchar c) const
{
    return jis0212_character(r, c);
}

character jis_to_unicode::map_non_indexed_jis0212_characters(uchar r,
                                                             uchar c) const
{
    return jis0212_computed(r, c);
}

// The byte b must be in 0xA1..0xDF, since it indexes 63-entry tables unchecked; both callers test
// that first. On entry position is just past b, and it moves again only when a sound mark is
// joined.
uint jis_to_unicode::map_halfwidth_katakana(character& c, uint& position,
                                            uchar b,
                                            japanese_encodings encoding,
                                            const uchar* bytes,
                                            uint length) const
{
    const bool euc = encoding == euc_jp_encoding;
    const uint k = b - 0xA1;
    const bool base = katakana_composition_table_one[k] != 0;
    // A mark is looked for in the current buffer only. When the base is the last byte it is
    // written at once, and a mark opening the next buffer becomes a character of its own.
    if (position < length && base) {
        uint mark = 0;
        if (euc) {
            // In EUC-JP the mark has its own 0x8E prefix, so two more bytes must be present. A
            // joined pair such as 0x8E 0xB6 0x8E 0xDE then counts 4 bytes, against 2 for 0xB6 0xDE
            // in Shift_JIS.
            if (position + 1 < length && bytes[position] == 0x8E)
                mark = bytes[position + 1];
        } else {
            mark = bytes[position];
        }
        // A base that takes the 0xDE mark may have no form for 0xDF; table two then gives 0 and
        // the mark stays in the input.
        uint joined = mark == 0xDE ? katakana_composition_table_one[k]
                    : mark == 0xDF ? katakana_composition_table_two[k] : 0;
        if (joined) {
            c = character(joined);
            position += euc ? 2 : 1;
            return euc ? 4 : 2;
        }
    }
    c = character(halfwidth_to_fullwidth[k]);
    return euc ? 2 : 1;
}

// --- EUC-JP -----------------------------------------------------------------

euc_jp_to_unicode::euc_jp_to_unicode() {}

uint euc_jp_to_unicode::unicode_string_size(uint n) { return n; }

void euc_jp_to_unicode::reset()
{
    input.clear();
    first = held_byte();
    second = held_byte();
}

OSTRALE_CJK_CONVERSIONS(euc_jp_to_unicode)

inline uint euc_jp_to_unicode::get_char(byte_input& input, character& c)
{
    // When two bytes are held, `second` has the 0x8F that came earlier in the text, so it is taken
    // first and `first` then supplies b2. When just one is held, taking it clears first.held, and
    // b2 comes from the buffer.
    uchar b1 = second.held ? take(second, input) : take(first, input);
    if (b1 < 0x80) {
        c = single_byte(b1);
        return 1;
    }
    uchar b2;
    if (first.held) {
        b2 = take(first, input);
    } else {
        if (input.position == input.length) {
            first.keep(b1);
            throw end_of_string();
        }
        b2 = input.bytes[input.position++];
    }
    if (b1 == 0x8E && b2 >= 0xA1 && b2 <= 0xDF)
        return map_halfwidth_katakana(c, input.position, b2, euc_jp_encoding,
                                      input.bytes, input.length);
    if (double_byte(b1, b2, c))
        return 2;
    // A JIS X 0212 character is 0x8F, row and cell, with 0x80 added to the last two: 0x8F 0xB0
    // 0xA1 is row 0x30 cell 0x21, table entry 255.
    if (b1 == 0x8F) {
        if (input.position == input.length) {
            second.keep(b1);
            first.keep(b2);
            throw end_of_string();
        }
        uchar b3 = input.bytes[input.position++];
        // A third byte below 0xA1 needs no test here: less 0x80 it wraps above 0x7E or falls below
        // 0x21, and the lookup gives U+FFFD. All three bytes are used up either way.
        c = b2 >= 0xA1 && b2 <= 0xED
            ? jis0212_character(static_cast<uchar>(b2 - 0x80),
                                     static_cast<uchar>(b3 - 0x80))
            : character(replacement);
        return 3;
    }
    c = character(replacement);
    return 2;
}

// False means the lead byte starts no JIS X 0208 pair, which leaves 0x8E and 0x8F to get_char. A
// bad trail byte still returns true: 0x41 less 0x80 wraps to 0xC1, no valid cell, and c becomes
// U+FFFD.
__attribute__((always_inline)) inline bool
euc_jp_to_unicode::double_byte(uchar lead, uchar trail, character& c)
{
    if (lead < 0xA1 || lead > 0xF4)
        return false;
    c = jis0208_fast(static_cast<uchar>(lead - 0x80),
                     static_cast<uchar>(trail - 0x80));
    return true;
}

// --- Shift_JIS --------------------------------------------------------------

shift_jis_to_unicode::shift_jis_to_unicode() {}

// A held lead byte whose trail turns out invalid gives two characters
// for one new byte (U+FFFD, then the trail read again), so it counts.
uint shift_jis_to_unicode::unicode_string_size(uint n)
{
    return n + (pending.held ? 1 : 0);
}

void shift_jis_to_unicode::reset()
{
    input.clear();
    pending = held_byte();
}

OSTRALE_CJK_CONVERSIONS(shift_jis_to_unicode)

inline uint shift_jis_to_unicode::get_char(byte_input& input, character& c)
{
    // Unlike in the other decoders, the byte taken may be below 0x80, because a rejected trail
    // byte is kept here too.
    uchar b1 = take(pending, input);
    if (b1 < 0x80) {
        c = single_byte(b1);
        return 1;
    }
    if (b1 >= 0xA1 && b1 <= 0xDF)
        return map_halfwidth_katakana(c, input.position, b1,
                                      shift_jis_encoding, input.bytes,
                                      input.length);
    uchar b2 = static_cast<uchar>(lead_and_trail(pending, input, b1));
    if (double_byte(b1, b2, c))
        return 2;
    c = character(replacement);
    // Returning 1 moves the offset past the lead byte alone, so the trail is reported at its own
    // place: 0x81 0x20 at offset 5 gives U+FFFD at 5 and a space at 6.
    if (is_shift_jis_lead(b1)) {
        // The trail byte is read again as the next character's first byte.
        pending.keep(b2);
        return 1;
    }
    // Other bytes that reach this point, 0x80, 0xA0 and 0xF0..0xFF, take the following byte with
    // them into one U+FFFD.
    return 2;
}

__attribute__((always_inline)) inline bool
shift_jis_to_unicode::double_byte(uchar lead, uchar trail, character& c)
{
    // Each lead byte covers two rows, and this finds the odd one: 0x81 gives 0x21, 0x9F gives
    // 0x5D, and 0xE0 carries on at 0x5F. Rows past 0x74 still return true, with U+FFFD from the
    // lookup.
    uint row;
    if (lead >= 0x81 && lead <= 0x9F)
        row = 2 * lead - 0xE1;
    else if (lead >= 0xE0 && lead <= 0xEF)
        row = 2 * lead - 0x161;
    else
        return false;
    if (trail < 0x40 || trail == 0x7F || trail > 0xFC)
        return false;
    // Trail bytes 0x40..0x9E give the odd row's cells, 0x9F..0xFC the even
    // row's; written without branches, since both halves are common.
    const uint even = trail >= 0x9F;
    // The extra 1 closes the gap left by the unused trail 0x7F: 0x7E gives cell 0x5F and 0x80
    // gives 0x60. For 0x82 0xA0 the row is 0x23 + 1 = 0x24 and the cell 0xA0 - 0x7E = 0x22, which
    // is U+3042.
    const uint cell = even ? trail - 0x7E : trail - 0x1F - (trail > 0x7F);
    row += even;
    c = jis0208_fast(static_cast<uchar>(row), static_cast<uchar>(cell));
    return true;
}

}  // namespace ostrale
