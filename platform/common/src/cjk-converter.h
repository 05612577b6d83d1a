// The Chinese, Korean and Japanese codecs: table-driven decoders that fold
// into the decoding normal form, and encoders that write the code which
// those decoders read back. The static tables live in the generated files
// gb-unicode, big5-unicode, uhc-unicode, jis-unicode (decoding) and
// unicode-gb, unicode-big5, unicode-uhc, unicode-jis (encoding).
#ifndef OSTRALE_CJK_CONVERTER_H
#define OSTRALE_CJK_CONVERTER_H

#include <functional>

#include "normalize.h"
#include "ostrale-converter.h"
#include "ostrale-hash.h"

namespace ostrale {

// Where a table-driven decoder stands in the current buffer, and the
// document offset of the next character's first byte.
struct byte_input {
    const uchar* bytes;
    uint length;
    uint position;
    uint offset;

    byte_input() : bytes(nullptr), length(0), position(0), offset(0) {}
    void clear() { *this = byte_input(); }
};

// A byte of a character cut by the end of a buffer, kept for the next call.
struct held_byte {
    uchar value;
    bool held;

    held_byte() : value(0), held(false) {}
    void keep(uchar b)
    {
        value = b;
        held = true;
    }
};

struct cjk_decoding;

// GBK, the two-byte part of code page 936.
class euc_cn_to_unicode : public x_to_unicode_converter_interface {
public:
    // The traditional-forms table the flag would select is not built: both
    // states read GBK.
    explicit euc_cn_to_unicode(bool traditional);
    bool traditional_forms() const { return traditional; }
    uint unicode_string_size(uint n) override;
    uint convert_byte_string(const uchar* bytes, uint length, character* out,
                             bool machine_order) override;
    uint convert_byte_string(const uchar* bytes, uint length, character* out,
                             uint* offsets, bool machine_order) override;
    void reset() override;

    static const uint lower_non_cjk_limit = 0x8140;
    static const uint upper_non_cjk_limit = 0xB0A0;
    static const uint lower_gbk_limit = 0xB0A1;
    static const uint upper_gbk_limit = 0xFD9B;
    static const ushort non_cjk_mapping_table[12129];
    static const ushort gbk_mapping_table[19707];

private:
    friend struct cjk_decoding;
    // The character of a byte 0x00..0x7F.
    static character single_byte(uchar b)
    {
        return character(b == 0x24 ? 0x00A5 : b == 0x7E ? 0x203E : b);
    }
    // A lead and trail byte read whole; false for shapes only the reader
    // knows.
    static bool double_byte(uchar lead, uchar trail, character& c);
    bool holding() const { return pending.held; }
    // The next character of the input and the bytes it spans, held bytes
    // included; throws end_of_string when the input is used up.
    uint get_char(byte_input& input, character& c);

    byte_input input;
    char_normalization normalizer;
    bool traditional;
    held_byte pending;
};

// Big5: code page 950 with a few symbols of its own and the kana, Cyrillic
// and numeral block 0xC6A1..0xC7FC.
class big5_to_unicode : public x_to_unicode_converter_interface {
public:
    big5_to_unicode();
    uint unicode_string_size(uint n) override;
    uint convert_byte_string(const uchar* bytes, uint length, character* out,
                             bool machine_order) override;
    uint convert_byte_string(const uchar* bytes, uint length, character* out,
                             uint* offsets, bool machine_order) override;
    void reset() override;

    static const uint lower_big5_limit = 0xA140;
    static const uint upper_big5_limit = 0xF9D5;
    static const ushort big5_mapping_table[22678];

private:
    friend struct cjk_decoding;
    // The character of a byte 0x00..0x7F.
    static character single_byte(uchar b)
    {
        return character(b);
    }
    // A lead and trail byte read whole; false for shapes only the reader
    // knows.
    static bool double_byte(uchar lead, uchar trail, character& c);
    bool holding() const { return pending.held; }
    // The next character of the input and the bytes it spans, held bytes
    // included; throws end_of_string when the input is used up.
    uint get_char(byte_input& input, character& c);

    byte_input input;
    char_normalization normalizer;
    held_byte pending;
};

// The Unified Hangul Code (code page 949); syllables come out as jamo.
class uhc_to_unicode : public x_to_unicode_converter_interface {
public:
    uhc_to_unicode();
    uint unicode_string_size(uint n) override;
    uint convert_byte_string(const uchar* bytes, uint length, character* out,
                             bool machine_order) override;
    uint convert_byte_string(const uchar* bytes, uint length, character* out,
                             uint* offsets, bool machine_order) override;
    void reset() override;

    static const uint lower_uhc_limit = 0x8141;
    static const uint upper_uhc_limit = 0xFDFE;
    static const ushort uhc_mapping_table[31934];

private:
    friend struct cjk_decoding;
    // The character of a byte 0x00..0x7F.
    static character single_byte(uchar b)
    {
        return character(b == 0x5C ? 0x20A9 : b == 0x7E ? 0x203E : b);
    }
    // A lead and trail byte read whole; false for shapes only the reader
    // knows.
    static bool double_byte(uchar lead, uchar trail, character& c);
    bool holding() const { return pending.held; }
    // The next character of the input and the bytes it spans, held bytes
    // included; throws end_of_string when the input is used up.
    uint get_char(byte_input& input, character& c);

    byte_input input;
    char_normalization normalizer;
    held_byte pending;
};

enum japanese_encodings { euc_jp_encoding, shift_jis_encoding };

// What the EUC-JP and Shift_JIS decoders share: JIS X 0208 and JIS X 0212
// rows and cells to characters, and halfwidth katakana widened.
class jis_to_unicode : public x_to_unicode_converter_interface {
public:
    // Row and cell as JIS bytes 0x21..0x7E; U+FFFD for no character.
    character map_jis0208_to_unicode(uchar row, uchar cell) const;
    character map_non_indexed_jis0208_characters(uchar row, uchar cell) const;
    character map_jis0212_to_unicode(uchar row, uchar cell) const;
    character map_non_indexed_jis0212_characters(uchar row, uchar cell) const;
    // Widens the katakana byte (0xA1..0xDF), joining a sound mark that
    // follows at position in bytes; returns the bytes of the whole
    // character, EUC-JP's 0x8E prefix included.
    uint map_halfwidth_katakana(character& c, uint& position, uchar byte,
                                japanese_encodings encoding,
                                const uchar* bytes, uint length) const;

    // Rows 1-2, row 8 cells 1-32 and rows 16-84, packed without gaps.
    static const uint jis0208_mapping_table[6575];
    // Rows 2, 6, 9, 10, 11 (listed cells) and rows 16-77, packed.
    static const uint jis0212_mapping_table[6056];
    // The katakana tables of the decoding normal form, by byte - 0xA1.
    static const uint (&halfwidth_to_fullwidth)[63];
    static const uint (&katakana_composition_table_one)[63];
    static const uint (&katakana_composition_table_two)[63];
};

class euc_jp_to_unicode : public jis_to_unicode {
public:
    euc_jp_to_unicode();
    uint unicode_string_size(uint n) override;
    uint convert_byte_string(const uchar* bytes, uint length, character* out,
                             bool machine_order) override;
    uint convert_byte_string(const uchar* bytes, uint length, character* out,
                             uint* offsets, bool machine_order) override;
    void reset() override;

private:
    friend struct cjk_decoding;
    // The character of a byte 0x00..0x7F.
    static character single_byte(uchar b)
    {
        return character(b == 0x5C ? 0x00A5 : b == 0x7E ? 0x203E : b);
    }
    // A lead and trail byte read whole; false for shapes only the reader
    // knows.
    static bool double_byte(uchar lead, uchar trail, character& c);
    bool holding() const { return first.held || second.held; }
    // The next character of the input and the bytes it spans, held bytes
    // included; throws end_of_string when the input is used up.
    uint get_char(byte_input& input, character& c);

    byte_input input;
    char_normalization normalizer;
    held_byte first;   // a cut character's first byte, or the second after 0x8F
    held_byte second;  // the 0x8F of a cut three-byte sequence
};

class shift_jis_to_unicode : public jis_to_unicode {
public:
    shift_jis_to_unicode();
    uint unicode_string_size(uint n) override;
    uint convert_byte_string(const uchar* bytes, uint length, character* out,
                             bool machine_order) override;
    uint convert_byte_string(const uchar* bytes, uint length, character* out,
                             uint* offsets, bool machine_order) override;
    void reset() override;

private:
    friend struct cjk_decoding;
    // The character of a byte 0x00..0x7F.
    static character single_byte(uchar b)
    {
        return character(b == 0x5C ? 0x00A5 : b == 0x7E ? 0x203E : b);
    }
    // A lead and trail byte read whole; false for shapes only the reader
    // knows.
    static bool double_byte(uchar lead, uchar trail, character& c);
    bool holding() const { return pending.held; }
    // The next character of the input and the bytes it spans, held bytes
    // included; throws end_of_string when the input is used up.
    uint get_char(byte_input& input, character& c);

    byte_input input;
    char_normalization normalizer;
    held_byte pending;
};

// Code point to code, for the characters the encoders neither compute nor
// find in a direct table.
typedef HashMap<uint, uint, hash<uint>, std::equal_to<uint>> code_point_map;

// Characters with no code are written as their own value: one byte up to
// 0xFF, else bits 15-8 and 7-0.
class unicode_to_euc_cn : public unicode_to_x_converter_interface {
public:
    // As for the decoder, the traditional-forms table is not built.
    explicit unicode_to_euc_cn(bool traditional);
    bool traditional_forms() const { return traditional; }
    uint byte_string_size(const text& t) override;
    uint convert_unicode_string(const text& t, uchar* out,
                                bool byte_order_mark,
                                bool machine_order) override;
    uint convert_char(character c, uchar* out) const;

    const code_point_map& code_map() const { return map; }

    static const uint lower_cjk_limit = 0x4E00;
    static const uint upper_cjk_limit = 0x9FA5;
    static const uint lower_low_gbk_limit = 0x4E02;
    static const uint upper_low_gbk_limit = 0x76C3;
    static const uint lower_middle_gbk_limit = 0x76C4;
    static const uint upper_middle_gbk_limit = 0x9CE2;
    static const uint lower_high_gbk_limit = 0x9CE3;
    static const uint upper_high_gbk_limit = 0x9FA5;
    static const ushort gb_mapping_table[20902];
    static const ushort low_gbk_mapping_table[10434];
    // The GBK hanzi of U+76C4..U+9CE2 that GB 2312 lacks (codes
    // 0xB140..0xF7A0 with trail bytes below 0xA1).
    static const ushort middle_gbk_mapping_table[9759];
    static const ushort high_gbk_mapping_table[707];

private:
    void initialize_non_cjk_map();

    code_point_map map;
    bool traditional;
};

class unicode_to_big5 : public unicode_to_x_converter_interface {
public:
    unicode_to_big5();
    uint byte_string_size(const text& t) override;
    uint convert_unicode_string(const text& t, uchar* out,
                                bool byte_order_mark,
                                bool machine_order) override;
    uint convert_char(character c, uchar* out) const;

    const code_point_map& code_map() const { return map; }

    static const uint lower_cjk_limit = 0x4E00;
    static const uint upper_cjk_limit = 0x9FA5;
    static const ushort big5_mapping_table[20902];

private:
    void initialize_non_cjk_map();

    code_point_map map;
};

// Conjoining jamo are composed into syllables before encoding.
class unicode_to_uhc : public unicode_to_x_converter_interface {
public:
    unicode_to_uhc();
    uint byte_string_size(const text& t) override;
    uint convert_unicode_string(const text& t, uchar* out,
                                bool byte_order_mark,
                                bool machine_order) override;
    // The codes of t as it stands, without composition.
    virtual uint get_hangul_string(const text& t, uchar* out);
    uint convert_char(character c, uchar* out) const;

    const code_point_map& code_map() const { return map; }

    static const ushort uhc_mapping_table[20902];      // U+4E00..U+9FA5
    static const ushort hangul_mapping_table[11172];   // U+AC00..U+D7A3

private:
    void initialize_uhc_map();

    code_point_map map;
};

// Finds the JIS X 0208 or JIS X 0212 row and cell (row byte x 256 + cell
// byte) of a character; the encoders write them in their own byte form.
class unicode_to_jis : public unicode_to_x_converter_interface {
public:
    unicode_to_jis();
    ~unicode_to_jis() override;
    // 0x2121..0x7E7E, or 0xFFFD when the set has no code for c.
    uint get_jis0208_char(character c) const;
    uint get_jis0212_char(character c) const;

    const code_point_map& jis0208_map() const { return map0208; }
    const code_point_map& jis0212_map() const { return map0212; }

    static const ushort jis0208_mapping_table[20902];  // U+4E00..U+9FA5
    static const ushort jis0212_mapping_table[20902];

private:
    void initialize_jis0208_map();
    void initialize_jis0212_map();

    code_point_map map0208;
    code_point_map map0212;
};

// Characters with no code are written as 0xFF 0xFD, read back as U+FFFD.
class unicode_to_euc_jp : public unicode_to_jis {
public:
    uint byte_string_size(const text& t) override;
    uint convert_unicode_string(const text& t, uchar* out,
                                bool byte_order_mark,
                                bool machine_order) override;
    uint convert_char(character c, uchar* out) const;
};

class unicode_to_shift_jis : public unicode_to_jis {
public:
    uint byte_string_size(const text& t) override;
    uint convert_unicode_string(const text& t, uchar* out,
                                bool byte_order_mark,
                                bool machine_order) override;
    uint convert_char(character c, uchar* out) const;
};

}  // namespace ostrale

#endif
