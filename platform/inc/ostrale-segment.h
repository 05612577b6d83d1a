// The segment model: the unit of document content that generators fill with
// text units, markups and language settings and every analysis reads.
#ifndef OSTRALE_SEGMENT_H
#define OSTRALE_SEGMENT_H

#include "ostrale-array.h"
#include "ostrale-charptr.h"
#include "ostrale-list.h"
#include "ostrale-suballocator.h"
#include "ostrale-text.h"

namespace ostrale {

class platform_interface;

// A run of document text. The characters are a view into an arena; the
// positions are document character offsets as the generators fill them.
class text_unit {
public:
    // A place in the unit's text where document characters are missing:
    // position is an index in the text, length the number of characters
    // missing there, flag set for a character reference, clear for markup.
    struct text_gap {
        text_gap() : position(0), length(0), flag(false) {}
        text_gap(uint p, uint l, bool f) : position(p), length(l), flag(f) {}
        uint position;
        uint length;
        bool flag;
    };

    text_unit(suballocator& arena, const text& t, uint start, uint end, bool flag)
        : s_suballocator(&arena), s_text(t), s_start(start), s_end(end), s_flag(flag), s_gaps(arena) {}
    // A copy whose gap list lives on the given arena (a plain copy keeps the
    // arena of the unit it copies, which may die first).
    text_unit(suballocator& arena, const text_unit& other)
        : s_suballocator(&arena),
          s_text(other.s_text),
          s_start(other.s_start),
          s_end(other.s_end),
          s_flag(other.s_flag),
          s_gaps(arena) {
        s_gaps.insert(s_gaps.end(), other.s_gaps.begin(), other.s_gaps.end());
    }

    const text& get_text() const { return s_text; }
    uint start() const { return s_start; }
    uint end() const { return s_end; }
    bool flag() const { return s_flag; }
    sequence<text_gap>::const_iterator first_gap() const { return s_gaps.begin(); }
    sequence<text_gap>::const_iterator end_gap() const { return s_gaps.end(); }
    sequence<text_gap>::iterator first_gap() { return s_gaps.begin(); }
    sequence<text_gap>::iterator end_gap() { return s_gaps.end(); }

    suballocator* s_suballocator;
    text s_text;
    uint s_start;
    uint s_end;
    bool s_flag;
    sequence<text_gap> s_gaps;  // in text order, on the same arena
};

// One element of a segment's markup tree. The name and the texts are views
// into an arena; a copy deep-copies the three lists.
class markup {
public:
    class attribute_value_pair {
    public:
        attribute_value_pair() {}
        attribute_value_pair(const text& attribute, const text& value) : s_attribute(attribute), s_value(value) {}
        const text& attribute() const { return s_attribute; }
        const text& value() const { return s_value; }

        text s_attribute;
        text s_value;
    };

    markup(suballocator& arena, const text& name, bool begins_earlier, uint start, uint number)
        : s_suballocator(&arena),
          s_name(name),
          s_attributes(arena),
          s_texts(arena),
          s_markups(arena),
          s_start(start),
          s_first_position(0),
          s_second_position(0),
          s_end(0),
          s_begins_earlier(begins_earlier),
          s_continues_later(false),
          s_number(number) {}
    // A copy whose three lists, nested markups' lists included, live on the
    // given arena (a plain copy keeps the arena of the markup it copies).
    markup(suballocator& arena, const markup& other)
        : s_suballocator(&arena),
          s_name(other.s_name),
          s_attributes(arena),
          s_texts(arena),
          s_markups(arena),
          s_start(other.s_start),
          s_first_position(other.s_first_position),
          s_second_position(other.s_second_position),
          s_end(other.s_end),
          s_begins_earlier(other.s_begins_earlier),
          s_continues_later(other.s_continues_later),
          s_number(other.s_number) {
        s_attributes.insert(s_attributes.end(), other.s_attributes.begin(), other.s_attributes.end());
        s_texts.insert(s_texts.end(), other.s_texts.begin(), other.s_texts.end());
        for (sequence<markup>::const_iterator m = other.s_markups.begin(); m != other.s_markups.end(); ++m)
            s_markups.emplace(s_markups.end(), arena, *m);
    }

    const text& type_name() const { return s_name; }
    uint start() const { return s_start; }
    uint end() const { return s_end; }
    bool begins_earlier() const { return s_begins_earlier; }
    bool continues_later() const { return s_continues_later; }
    uint number() const { return s_number; }

    sequence<attribute_value_pair>::const_iterator first_attribute() const { return s_attributes.begin(); }
    sequence<attribute_value_pair>::const_iterator end_attribute() const { return s_attributes.end(); }
    sequence<attribute_value_pair>::iterator first_attribute() { return s_attributes.begin(); }
    sequence<attribute_value_pair>::iterator end_attribute() { return s_attributes.end(); }
    sequence<text>::const_iterator first_text() const { return s_texts.begin(); }
    sequence<text>::const_iterator end_text() const { return s_texts.end(); }
    sequence<text>::iterator first_text() { return s_texts.begin(); }
    sequence<text>::iterator end_text() { return s_texts.end(); }
    sequence<markup>::const_iterator first_markup() const { return s_markups.begin(); }
    sequence<markup>::const_iterator end_markup() const { return s_markups.end(); }
    sequence<markup>::iterator first_markup() { return s_markups.begin(); }
    sequence<markup>::iterator end_markup() { return s_markups.end(); }

    suballocator* s_suballocator;
    text s_name;
    sequence<attribute_value_pair> s_attributes;  // in document order
    sequence<text> s_texts;
    sequence<markup> s_markups;  // nested markups, in document order
    uint s_start;                // given at construction
    uint s_first_position;       // the three words the generators fill
    uint s_second_position;
    uint s_end;
    bool s_begins_earlier;   // began in an earlier segment
    bool s_continues_later;  // continues past this segment
    uint s_number;           // running number within the segment
};

// The language of a stretch of a segment: an owned name and three words
// (the stretch's start and end document offsets and a running number).
class language_setting {
public:
    language_setting(const char* language, uint start, uint end, uint number)
        : s_language(language), s_start(start), s_end(end), s_number(number) {}

    const char* language() const { return s_language.ptr(); }
    uint start() const { return s_start; }
    uint end() const { return s_end; }
    uint number() const { return s_number; }

    char_ptr s_language;
    uint s_start;
    uint s_end;
    uint s_number;
};

// Reading languages: the base of segments and of document analyses.
class language_interface {
public:
    virtual ~language_interface() {}
    virtual sequence<language_setting>::const_iterator first_language_setting() const = 0;
    virtual sequence<language_setting>::iterator first_language_setting() = 0;
    virtual sequence<language_setting>::const_iterator end_language_setting() const = 0;
    virtual sequence<language_setting>::iterator end_language_setting() = 0;
    virtual sequence<language_setting>::iterator insert_language_setting_before(sequence<language_setting>::iterator position,
                                                                                const language_setting& setting) = 0;
};

// Reading a segment.
class segment_interface : public language_interface {
public:
    virtual sequence<text_unit>::const_iterator first_text_unit() const = 0;
    virtual sequence<text_unit>::const_iterator end_text_unit() const = 0;
    virtual sequence<markup>::const_iterator first_markup() const = 0;
    virtual sequence<markup>::const_iterator end_markup() const = 0;
    virtual platform_interface& get_platform() const = 0;
};

// Filling a segment. The encoding and format names are kept as the given
// pointers: the caller keeps those texts alive as long as the segment.
class fillable_segment_interface : public segment_interface {
public:
    using segment_interface::first_text_unit;
    using segment_interface::end_text_unit;
    using segment_interface::first_markup;
    using segment_interface::end_markup;

    virtual sequence<text_unit>::iterator first_text_unit() = 0;
    virtual sequence<text_unit>::iterator end_text_unit() = 0;
    virtual sequence<text_unit>::iterator insert_text_unit_before(sequence<text_unit>::iterator position, const text_unit& unit) = 0;
    virtual sequence<markup>::iterator first_markup() = 0;
    virtual sequence<markup>::iterator end_markup() = 0;
    virtual sequence<markup>::iterator insert_markup_before(sequence<markup>::iterator position, const markup& m) = 0;
    virtual void set_character_encoding(const char* encoding) = 0;
    virtual const char* get_character_encoding() const = 0;
    virtual void set_document_format(const char* format) = 0;
    virtual const char* get_document_format() const = 0;
    virtual suballocator& get_suballocator() = 0;
};

// Filling a segment together with the byte offset of each of its characters.
class fillable_segment_with_offset_interface : public fillable_segment_interface {
public:
    virtual void set_start_unicode_offset(uint offset) = 0;
    virtual uint get_start_unicode_offset() const = 0;
    virtual void set_offset_list_size(uint n) = 0;
    virtual const resizable_array<uint>& get_offset_list() const = 0;
    virtual resizable_array<uint>& get_offset_list() = 0;
    // The byte offset of document character u; a character outside the
    // segment throws assertion_failure.
    virtual uint get_byte_offset(uint u) const = 0;
};

fillable_segment_with_offset_interface* make_segment(platform_interface& platform);
void delete_segment(fillable_segment_with_offset_interface* segment);

}  // namespace ostrale

#endif
