// What every document generator offers: segments taken one after another
// from one document at a time.
#ifndef OSTRALE_GENERATOR_H
#define OSTRALE_GENERATOR_H

#include "ostrale-segment.h"

namespace ostrale {

class byte_stream_interface;
class platform_interface;
class resource_configuration_interface;
class unicode_character_stream_with_offset_interface;

class generator_interface {
public:
    // Whether another segment can be generated.
    virtual bool more() = 0;
    // Fills an empty segment with the next part of the document.
    virtual void generate_segment(fillable_segment_with_offset_interface& segment) = 0;
    // Prepares for a new document on whatever the stream delivers next;
    // language and encoding must be set again.
    virtual void reset() = 0;
    virtual void set_language(const char* name) = 0;
    virtual void set_encoding(const char* name) = 0;
    virtual platform_interface& get_platform() const = 0;
    virtual ~generator_interface() {}
};

// What the plain-text rules consult besides the text: the segment limits,
// the name map, the language's analysis sets and the list-item lexicon.
// The platform-backed form is in ostrale-plain-text-generator.h.
class plain_text_resources {
public:
    virtual ~plain_text_resources() {}
    virtual uint maximum_segment_size() const = 0;
    virtual uint paragraphs_in_segment() const = 0;
    virtual const char* map_language(const char* name) const = 0;
    virtual const char* map_encoding(const char* name) const = 0;
    // Fetches the analysis configuration of the language for the segment
    // about to be generated.
    virtual void fetch_analysis_configuration(const char* language) = 0;
    virtual bool has_analysis_configuration() const = 0;
    virtual bool is_sentence_ending_punct(const text& t) const = 0;
    virtual bool is_uncapitalized_title_word(const text& t) const = 0;
    // Inserts every analysis of the word before where, in arena texts.
    virtual void list_item_lookup(sequence<text>::iterator where, suballocator& arena, const text& word) = 0;
};

typedef plain_text_resources* (*plain_text_resources_maker)(const resource_configuration_interface& configuration,
                                                            platform_interface& platform);

// A new plain-text generator reading the byte stream (or, in the second
// form, the Unicode stream), its resources made by make; the configuration,
// the platform and the stream must outlive it. flag true: the analysis
// configuration is never fetched.
generator_interface* make_plain_text_generator(const resource_configuration_interface& configuration,
                                               platform_interface& platform, byte_stream_interface& stream, bool flag,
                                               plain_text_resources_maker make);
generator_interface* make_plain_text_generator(const resource_configuration_interface& configuration,
                                               platform_interface& platform,
                                               unicode_character_stream_with_offset_interface& stream, bool flag,
                                               plain_text_resources_maker make);

// The same over the platform's own resources: the kit's list-item lexicon
// and plain-text configuration. The makers over other classes are in
// ostrale-plain-text-generator.h.
generator_interface* make_plain_text_generator(const resource_configuration_interface& configuration,
                                               platform_interface& platform, byte_stream_interface& stream, bool flag);
generator_interface* make_plain_text_generator(const resource_configuration_interface& configuration,
                                               platform_interface& platform,
                                               unicode_character_stream_with_offset_interface& stream, bool flag);

// Destroys a plain-text generator; a null pointer is ignored.
void delete_plain_text_generator(generator_interface* generator);

}  // namespace ostrale

#endif
