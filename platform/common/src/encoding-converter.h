// The kit's own decoders: the Unicode forms and Windows-1252.
#ifndef OSTRALE_ENCODING_CONVERTER_H
#define OSTRALE_ENCODING_CONVERTER_H

#include "normalize.h"
#include "ostrale-converter.h"

namespace ostrale {

// One row of the decoder factory: a codec family adds its rows to the
// table in encoding-converter.cpp.
struct decoder_maker {
    const char* name;
    x_to_unicode_converter_interface* (*make)(const char* name);
};

// The failure of both factories for a name no codec serves.
[[noreturn]] void throw_encoding_not_supported(const char* name);

class utf8_to_unicode : public x_to_unicode_converter_interface {
public:
    utf8_to_unicode();
    uint unicode_string_size(uint n) override;
    uint convert_byte_string(const uchar* bytes, uint length, character* out,
                             bool machine_order) override;
    uint convert_byte_string(const uchar* bytes, uint length, character* out,
                             uint* offsets, bool machine_order) override;
    void reset() override;

private:
    struct index_pair {
        long index;    // next byte; below 0 designates a held byte
        uint written;  // characters written so far
    };
    index_pair convert_character(const uchar* bytes, character* out,
                                 long index, uint written, long length);
    template <bool with_offsets>
    uint convert(const uchar* bytes, uint length, character* out,
                 uint* offsets);
    uchar byte_at(const uchar* bytes, long index) const
    {
        return index < 0 ? held[held_count + index] : bytes[index];
    }

    char_normalization decomposer;
    uchar held[4];
    int held_count;
    uint byte_count;
    bool at_start;
};

class utf16_to_unicode : public x_to_unicode_converter_interface {
public:
    utf16_to_unicode();
    uint unicode_string_size(uint n) override;
    uint convert_byte_string(const uchar* bytes, uint length, character* out,
                             bool machine_order) override;
    uint convert_byte_string(const uchar* bytes, uint length, character* out,
                             uint* offsets, bool machine_order) override;
    void reset() override;

private:
    struct index_pair {
        long index;
        uint written;
    };
    index_pair convert_character(const uchar* bytes, character* out,
                                 bool little_endian, long index,
                                 uint written, long length);
    uint convert(const uchar* bytes, uint length, character* out,
                 uint* offsets, bool machine_order);
    uchar byte_at(const uchar* bytes, long index) const
    {
        return index < 0 ? held[held_count + index] : bytes[index];
    }
    bool little_endian_units(bool machine_order) const
    {
        return little_endian_mark_seen ||
               (machine_order && machine_little_endian &&
                !big_endian_mark_seen);
    }

    char_normalization decomposer;
    uint byte_count;
    bool machine_little_endian;
    bool at_start;
    bool big_endian_mark_seen;
    bool little_endian_mark_seen;
    uchar held[4];
    int held_count;
};

// The fixed-width forms share everything but the unit size.
template <uint unit_size>
class fixed_width_to_unicode : public x_to_unicode_converter_interface {
public:
    fixed_width_to_unicode();
    uint unicode_string_size(uint n) override;
    uint convert_byte_string(const uchar* bytes, uint length, character* out,
                             bool machine_order) override;
    uint convert_byte_string(const uchar* bytes, uint length, character* out,
                             uint* offsets, bool machine_order) override;
    void reset() override;

private:
    char_normalization decomposer;
    uint byte_count;
    bool machine_little_endian;
    bool at_start;
    bool big_endian_mark_seen;
    bool little_endian_mark_seen;
};

class ucs2_to_unicode : public fixed_width_to_unicode<2> {};
class ucs4_to_unicode : public fixed_width_to_unicode<4> {};

// Windows-1252, letters split into base and combining mark.
class latin1_to_unicode : public x_to_unicode_converter_interface {
public:
    latin1_to_unicode();
    uint unicode_string_size(uint n) override;
    uint convert_byte_string(const uchar* bytes, uint length, character* out,
                             bool machine_order) override;
    uint convert_byte_string(const uchar* bytes, uint length, character* out,
                             uint* offsets, bool machine_order) override;
    void reset() override;

    // The character reader: the next character and the bytes it consumed
    // (0 for a mark split from the letter before it); throws end_of_string
    // when the buffer is used up.
    uint get_char(character& c);

private:
    template <bool with_offsets>
    uint convert(const uchar* bytes, uint length, character* out,
                 uint* offsets);

    const uchar* source;
    uint length;
    uint position;
    character pending;
    uint byte_offset;
};

}  // namespace ostrale

#endif
