// The kit's own encoders (the Unicode forms and Windows-1252) and the
// composition they run before encoding.
#ifndef OSTRALE_UNICODE_CONVERTER_H
#define OSTRALE_UNICODE_CONVERTER_H

#include <map>
#include <utility>

#include "ostrale-converter.h"

namespace ostrale {

// One row of the encoder factory: a codec family adds its rows to the
// table in unicode-converter.cpp.
struct encoder_maker {
    const char* name;
    unicode_to_x_converter_interface* (*make)(const char* name);
};

typedef std::pair<uint, uint> u_pair;

struct u_pair_less {
    bool operator()(const u_pair& a, const u_pair& b) const
    {
        return a.first < b.first || (a.first == b.first && a.second < b.second);
    }
};

// Undoes the decoders' splitting: a base letter and the mark right behind
// it become the precomposed letter (the 58 letters Windows-1252 splits),
// Hangul jamo become syllables.
class unicode_normalization {
public:
    unicode_normalization();

    // Writes the composed source into target (room for source.length()
    // characters always suffices); returns the count written.
    uint normalize(const text& source, character* target) const;

    // The precomposed letter of a base letter (one of A C E I N O S U Y Z
    // a c e i n o s u y z) and the mark behind it, or 0.
    uint join(uint base, uint mark) const
    {
        return mark - 0x300 < 0x28 ? compose(base, mark) : 0;
    }

private:
    void initialize_map();
    uint compose(uint base, uint mark) const
    {
        return joined[mark - 0x300][base - 64];
    }

    std::map<u_pair, uint, u_pair_less> composition;
    // The map spread over (mark - U+0300, base - 64) for lookups in one
    // read; callers test that the pair can be in the map first.
    unsigned short joined[0x28][64];
};

class unicode_to_utf8 : public unicode_to_x_converter_interface {
public:
    uint byte_string_size(const text& t) override;
    uint convert_unicode_string(const text& t, uchar* out,
                                bool byte_order_mark,
                                bool machine_order) override;
    // Writes the UTF-8 bytes of c (1 to 4); throws
    // encoding_conversion_failure from U+110000 up.
    uint convert_character(character c, uchar* out) const;

private:
    unicode_normalization composer;
};

class unicode_to_utf16 : public unicode_to_x_converter_interface {
public:
    unicode_to_utf16();
    uint byte_string_size(const text& t) override;
    uint convert_unicode_string(const text& t, uchar* out,
                                bool byte_order_mark,
                                bool machine_order) override;
    uint convert_character(character c, uchar* out, bool machine_order) const;

private:
    unicode_normalization composer;
    bool machine_little_endian;
};

class unicode_to_ucs2 : public unicode_to_x_converter_interface {
public:
    unicode_to_ucs2();
    uint byte_string_size(const text& t) override;
    uint convert_unicode_string(const text& t, uchar* out,
                                bool byte_order_mark,
                                bool machine_order) override;
    uint convert_character(character c, uchar* out, bool machine_order) const;

private:
    unicode_normalization composer;
    bool machine_little_endian;
};

class unicode_to_ucs4 : public unicode_to_x_converter_interface {
public:
    unicode_to_ucs4();
    uint byte_string_size(const text& t) override;
    uint convert_unicode_string(const text& t, uchar* out,
                                bool byte_order_mark,
                                bool machine_order) override;

private:
    unicode_normalization composer;
    bool machine_little_endian;
};

// Windows-1252; a character the code page lacks is written as the
// significant bytes of its code, most significant first.
class unicode_to_latin1 : public unicode_to_x_converter_interface {
public:
    uint byte_string_size(const text& t) override;
    uint convert_unicode_string(const text& t, uchar* out,
                                bool byte_order_mark,
                                bool machine_order) override;
    static uint convert_to_cp1252(uint c);

private:
    unicode_normalization composer;
};

}  // namespace ostrale

#endif
