// Conversion between bytes and the kit's characters: the decoder and
// encoder interfaces every codec implements, and the wrappers that pick the
// codec by encoding name.
#ifndef OSTRALE_CONVERTER_H
#define OSTRALE_CONVERTER_H

#include <exception>

#include "ostrale-charptr.h"
#include "ostrale-text.h"
#include "ostrale-types.h"

namespace ostrale {

// Bytes in some encoding to characters.
class x_to_unicode_converter_interface {
public:
    // Upper bound of the characters the next convert_byte_string over n
    // bytes can write, bytes held from the previous call included.
    virtual uint unicode_string_size(uint n) = 0;
    // Decodes the bytes, together with any held from the previous call;
    // returns the number of characters written.
    virtual uint convert_byte_string(const uchar* bytes, uint length,
                                     character* out, bool machine_order) = 0;
    // The same; offsets[k] receives the byte offset, counted from the first
    // byte given since construction or reset, of the character out[k].
    virtual uint convert_byte_string(const uchar* bytes, uint length,
                                     character* out, uint* offsets,
                                     bool machine_order) = 0;
    // Drops held bytes, restarts the byte count, rearms byte-order marks.
    virtual void reset() = 0;
    virtual ~x_to_unicode_converter_interface() {}
};

// Characters to bytes in some encoding.
class unicode_to_x_converter_interface {
public:
    // Upper bound of the bytes convert_unicode_string writes for t.
    virtual uint byte_string_size(const text& t) = 0;
    // Encodes the whole text; returns the number of bytes written (no NUL).
    virtual uint convert_unicode_string(const text& t, uchar* out,
                                        bool byte_order_mark,
                                        bool machine_order) = 0;
    virtual ~unicode_to_x_converter_interface() {}
};

// A decoder chosen by encoding name ("utf_8", "cp_1252", ...).
class x_to_unicode_converter : public x_to_unicode_converter_interface {
public:
    // A null name is the empty name; an unknown name throws
    // encoding_not_supported.
    explicit x_to_unicode_converter(const char* encoding_name);
    ~x_to_unicode_converter() override;

    uint unicode_string_size(uint n) override;
    uint convert_byte_string(const uchar* bytes, uint length, character* out,
                             bool machine_order) override;
    uint convert_byte_string(const uchar* bytes, uint length, character* out,
                             uint* offsets, bool machine_order) override;
    void reset() override;

    // Builds a fresh decoder for the name, even when it spells the current
    // encoding; the wrapper's own name buffer changes nothing.
    virtual void set_encoding(const char* encoding_name);

    const char* encoding() const { return name.ptr(); }

    // Replaces the decoder by one for the wrapper's name.
    void make_transcoder();

private:
    x_to_unicode_converter_interface& current();

    char_ptr name;
    x_to_unicode_converter_interface* converter;

    x_to_unicode_converter(const x_to_unicode_converter&);
    x_to_unicode_converter& operator=(const x_to_unicode_converter&);
};

// An encoder chosen by encoding name.
class unicode_to_x_converter : public unicode_to_x_converter_interface {
public:
    explicit unicode_to_x_converter(const char* encoding_name);
    ~unicode_to_x_converter() override;

    uint byte_string_size(const text& t) override;
    uint convert_unicode_string(const text& t, uchar* out,
                                bool byte_order_mark,
                                bool machine_order) override;

    virtual void set_encoding(const char* encoding_name);

    const char* encoding() const { return name.ptr(); }

    void make_transcoder();

private:
    unicode_to_x_converter_interface& current();

    char_ptr name;
    unicode_to_x_converter_interface* converter;

    unicode_to_x_converter(const unicode_to_x_converter&);
    unicode_to_x_converter& operator=(const unicode_to_x_converter&);
};

// How a table-driven decoder's character reader ends a buffer; caught
// inside the decoder, never seen by its callers.
class end_of_string : public std::exception {
public:
    ~end_of_string() override {}
    const char* what() const noexcept override;
};

}  // namespace ostrale

#endif
