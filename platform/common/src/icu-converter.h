// The eleven code pages the kit has no tables of its own for, converted
// through ICU. Text passes as ICU delivers or takes it: one character per
// UTF-16 unit, no folding on the way in, no composition on the way out.
#ifndef OSTRALE_ICU_CONVERTER_H
#define OSTRALE_ICU_CONVERTER_H

#include <unicode/ucnv.h>

#include "ostrale-converter.h"

namespace ostrale {

class legacy_to_unicode : public x_to_unicode_converter_interface {
public:
    // Throws encoding_not_supported when ICU cannot open the name.
    explicit legacy_to_unicode(const char* name);
    ~legacy_to_unicode() override;

    uint unicode_string_size(uint n) override;
    uint convert_byte_string(const uchar* bytes, uint length, character* out,
                             bool machine_order) override;
    uint convert_byte_string(const uchar* bytes, uint length, character* out,
                             uint* offsets, bool machine_order) override;
    void reset() override;

private:
    char_ptr name;
    UErrorCode status;
    UConverter* converter;
    uint byte_offset;

    legacy_to_unicode(const legacy_to_unicode&);
    legacy_to_unicode& operator=(const legacy_to_unicode&);
};

// Built whatever the name; when ICU could not open it, every conversion
// fails.
class unicode_to_legacy : public unicode_to_x_converter_interface {
public:
    explicit unicode_to_legacy(const char* name);
    ~unicode_to_legacy() override;

    uint byte_string_size(const text& t) override;
    uint convert_unicode_string(const text& t, uchar* out,
                                bool byte_order_mark,
                                bool machine_order) override;

private:
    char_ptr name;
    UErrorCode status;
    UConverter* converter;

    unicode_to_legacy(const unicode_to_legacy&);
    unicode_to_legacy& operator=(const unicode_to_legacy&);
};

}  // namespace ostrale

#endif
