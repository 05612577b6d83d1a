// What every document generator offers: segments taken one after another
// from one document at a time.
#ifndef OSTRALE_GENERATOR_H
#define OSTRALE_GENERATOR_H

#include "ostrale-segment.h"

namespace ostrale {

class platform_interface;

class generator_interface {
public:
    // Whether another segment can be generated.
    virtual bool more() = 0;
    // Fills an empty segment with the next part of the document.
    virtual void generate_segment(
        fillable_segment_with_offset_interface& segment) = 0;
    // Prepares for a new document on whatever the stream delivers next;
    // language and encoding must be set again.
    virtual void reset() = 0;
    virtual void set_language(const char* name) = 0;
    virtual void set_encoding(const char* name) = 0;
    virtual platform_interface& get_platform() const = 0;
    virtual ~generator_interface() {}
};

// Destroys a plain-text generator; a null pointer is ignored. The makers
// are in ostrale-plain-text-generator.h.
void delete_plain_text_generator(generator_interface* generator);

}  // namespace ostrale

#endif
