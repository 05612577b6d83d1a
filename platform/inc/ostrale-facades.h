// Owning facades through which the host holds the kit's objects: each makes
// one object in its constructor, forwards every operation of its interface
// to it and destroys it with the matching delete_ function. Facades are
// neither copied nor assigned and take no lock.
#ifndef OSTRALE_FACADES_H
#define OSTRALE_FACADES_H

#include "ostrale-array.h"
#include "ostrale-converter.h"
#include "ostrale-generator.h"
#include "ostrale-platform-interface.h"
#include "ostrale-segment.h"
#include "ostrale-stemmer.h"
#include "ostrale-suballocator.h"
#include "ostrale-text.h"

namespace ostrale {

// The shared resource platform over its own heap allocator.
class platform : public platform_interface {
public:
    platform(resource_accessor_interface& accessor, platform_threading_option option);
    platform(const platform&) = delete;
    platform& operator=(const platform&) = delete;
    ~platform() override;

    const char* software_version() const override { return s_platform->software_version(); }
    // Asks the owned platform instead of returning s_allocator, so a caller gets whichever
    // allocator that platform reports.
    memory_allocator_interface& get_memory_allocator() const override { return s_platform->get_memory_allocator(); }
    // The owned platform itself, so that kit code given the facade reaches
    // the real resource manager.
    platform_interface& get_implementation() override { return s_platform->get_implementation(); }

private:
    // Declared before s_platform because members are constructed in declaration order: the
    // allocator exists by the time the platform is made. It also outlives the destructor's body,
    // since members are destroyed only after that body has run.
    new_delete_memory_allocator s_allocator;
    // Every forwarding method dereferences this pointer without a null test, so it must be set
    // before the constructor returns.
    platform_interface* s_platform;
};

// One segment, filled from the generator's next segment at construction.
class segment : public fillable_segment_with_offset_interface {
public:
    // Construction takes a segment from the generator and so moves it on; ask the generator's
    // more() first.
    explicit segment(generator_interface& generator);
    segment(const segment&) = delete;
    segment& operator=(const segment&) = delete;
    ~segment() override;

    sequence<language_setting>::const_iterator first_language_setting() const override {
        // In a const method s_segment is a const pointer to a segment that is itself not const, so
        // a plain call would pick the non-const overload. The cast selects the one returning a
        // const_iterator.
        return static_cast<const fillable_segment_with_offset_interface*>(s_segment)->first_language_setting();
    }
    sequence<language_setting>::iterator first_language_setting() override {
        return s_segment->first_language_setting();
    }
    sequence<language_setting>::const_iterator end_language_setting() const override {
        return static_cast<const fillable_segment_with_offset_interface*>(s_segment)->end_language_setting();
    }
    sequence<language_setting>::iterator end_language_setting() override { return s_segment->end_language_setting(); }
    // The position must come from this facade's own non-const first or end call, since the
    // insertion happens in the owned segment's sequence. An iterator from another segment belongs
    // to a different sequence.
    sequence<language_setting>::iterator insert_language_setting_before(sequence<language_setting>::iterator position,
                                                                        const language_setting& setting) override {
        return s_segment->insert_language_setting_before(position, setting);
    }
    sequence<text_unit>::const_iterator first_text_unit() const override { return constant().first_text_unit(); }
    sequence<text_unit>::const_iterator end_text_unit() const override { return constant().end_text_unit(); }
    sequence<markup>::const_iterator first_markup() const override { return constant().first_markup(); }
    sequence<markup>::const_iterator end_markup() const override { return constant().end_markup(); }
    platform_interface& get_platform() const override { return s_segment->get_platform(); }
    // The iterators of this pair belong to the owned segment, so changes made through them show in
    // later const calls too, and none may be used once the facade is gone.
    sequence<text_unit>::iterator first_text_unit() override { return s_segment->first_text_unit(); }
    sequence<text_unit>::iterator end_text_unit() override { return s_segment->end_text_unit(); }
    sequence<text_unit>::iterator insert_text_unit_before(sequence<text_unit>::iterator position,
                                                          const text_unit& unit) override {
        return s_segment->insert_text_unit_before(position, unit);
    }
    sequence<markup>::iterator first_markup() override { return s_segment->first_markup(); }
    sequence<markup>::iterator end_markup() override { return s_segment->end_markup(); }
    sequence<markup>::iterator insert_markup_before(sequence<markup>::iterator position, const markup& m) override {
        return s_segment->insert_markup_before(position, m);
    }
    void set_character_encoding(const char* encoding) override { s_segment->set_character_encoding(encoding); }
    const char* get_character_encoding() const override { return s_segment->get_character_encoding(); }
    void set_document_format(const char* format) override { s_segment->set_document_format(format); }
    const char* get_document_format() const override { return s_segment->get_document_format(); }
    suballocator& get_suballocator() override { return s_segment->get_suballocator(); }
    void set_start_unicode_offset(uint offset) override { s_segment->set_start_unicode_offset(offset); }
    uint get_start_unicode_offset() const override { return s_segment->get_start_unicode_offset(); }
    void set_offset_list_size(uint n) override { s_segment->set_offset_list_size(n); }
    const resizable_array<uint>& get_offset_list() const override { return constant().get_offset_list(); }
    resizable_array<uint>& get_offset_list() override { return s_segment->get_offset_list(); }
    // Calls through s_segment directly, as there is no const and non-const pair to choose between
    // here; constant() matters only for methods that have both.
    uint get_byte_offset(uint u) const override { return s_segment->get_byte_offset(u); }

private:
    // Binding the owned segment to a const reference makes overload resolution choose the const
    // version of a paired method. The const getters above that go through it would otherwise reach
    // the mutable one.
    const fillable_segment_with_offset_interface& constant() const { return *s_segment; }

    // Owned by this facade alone. Copying is deleted because two facades with the same pointer
    // would destroy one segment twice.
    fillable_segment_with_offset_interface* s_segment;
};

// A locale's plain-text generator over the kit's list-item lexicon and
// plain-text configuration.
class plain_text_generator : public generator_interface {
public:
    // The type of the stream selects the byte-stream maker rather than the Unicode one.
    // Configuration, platform and stream are only borrowed and must outlive the facade. If the
    // maker throws, the destructor does not run, so no unset pointer is ever deleted.
    plain_text_generator(const resource_configuration_interface& configuration, platform_interface& platform,
                         byte_stream_interface& stream, bool flag)
        : s_generator(make_plain_text_generator(configuration, platform, stream, flag)) {}
    plain_text_generator(const plain_text_generator&) = delete;
    plain_text_generator& operator=(const plain_text_generator&) = delete;
    ~plain_text_generator() override { delete_plain_text_generator(s_generator); }

    bool more() override { return s_generator->more(); }
    // The parameter is the interface, so a segment facade can be passed as well; the generator
    // then fills the owned segment through the facade's forwarding methods.
    void generate_segment(fillable_segment_with_offset_interface& segment) override {
        s_generator->generate_segment(segment);
    }
    // For a further document, call this first, then set_language and set_encoding, and only then
    // generate, because reset requires both names to be given again.
    void reset() override { s_generator->reset(); }
    void set_language(const char* name) override { s_generator->set_language(name); }
    void set_encoding(const char* name) override { s_generator->set_encoding(name); }
    platform_interface& get_platform() const override { return s_generator->get_platform(); }

private:
    generator_interface* s_generator;
};

// The stems of one word, computed at construction. The resource and the
// word's characters must outlive it.
class stem_word : public stem_word_interface {
public:
    stem_word(const text& word, input_case variants, word_stemmer_resource& resource)
        : s_stems(make_stem_word(word, variants, resource)) {}
    stem_word(const stem_word&) = delete;
    stem_word& operator=(const stem_word&) = delete;
    ~stem_word() override { delete_stem_word(s_stems); }

    // Walk from here to end_stem() while the facade lives: the iterators come from the owned
    // object, which the destructor deletes.
    sequence<text>::const_iterator first_stem() const override { return s_stems->first_stem(); }
    sequence<text>::const_iterator end_stem() const override { return s_stems->end_stem(); }
    uint count() const override { return s_stems->count(); }
    bool found() const override { return s_stems->found(); }

private:
    stem_word_interface* s_stems;
};

// One decoded text: the characters the decoder gives for the bytes. The
// string's size is the decoder's upper bound; the first count() characters
// are the text.
class conversion_to_unicode_string {
public:
    conversion_to_unicode_string(x_to_unicode_converter& decoder, const unsigned char* bytes, uint length, bool flag);
    conversion_to_unicode_string(const conversion_to_unicode_string&) = delete;
    conversion_to_unicode_string& operator=(const conversion_to_unicode_string&) = delete;

    uint count() const { return s_count; }
    const character* characters() const { return s_string.ptr(); }
    // Passes s_count rather than the string's size, which keeps unused room at the end of the
    // buffer out of the text.
    text get_text() const { return text(s_string.ptr(), s_count); }
    // The whole buffer, possibly longer than the text. If the bound was 2 and the decoder wrote 1
    // character, the string has size 2, count() is 1 and only the first element is meaningful.
    const resizable_string<character>& get_string() const { return s_string; }

private:
    resizable_string<character> s_string;
    uint s_count;
};

// One encoded byte string, always followed by a NUL.
class conversion_to_byte_string {
public:
    conversion_to_byte_string(unicode_to_x_converter& encoder, const text& t, bool byte_order_mark, bool flag);
    conversion_to_byte_string(const conversion_to_byte_string&) = delete;
    conversion_to_byte_string& operator=(const conversion_to_byte_string&) = delete;

    uint length() const { return s_length; }
    // Taking the address of element 0 is valid even for an empty text, because the closing NUL
    // means the storage is never empty.
    const unsigned char* bytes() const { return &s_storage[0]; }
    // Suits only encodings without zero bytes inside the text. In UTF-16 the letter A is the bytes
    // 41 and 00 in one order or the other, so strlen would stop early; use bytes() with length()
    // there.
    const char* c_str() const { return reinterpret_cast<const char*>(&s_storage[0]); }
    const array<unsigned char>& get_storage() const { return s_storage; }

private:
    // Holds the NUL besides the encoded bytes, so its size is not the length of the result;
    // length() is.
    array<unsigned char> s_storage;
    uint s_length;
};

}  // namespace ostrale

#endif
