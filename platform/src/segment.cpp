// The one implementation of the segment model: every record lives on the
// segment's own arena and goes with the segment.
#include "ostrale-segment.h"

#include "ostrale-failure.h"
#include "ostrale-message.h"

namespace ostrale {

namespace {

// Holds the text units, markups and language settings of one stretch of text, plus a list that
// maps its Unicode offsets to byte offsets. The object only stores what callers insert; it does
// not check that the records agree with each other or with the offset list.
class segment_implementation : public fillable_segment_with_offset_interface {
public:
    // The three sequences are handed the arena here, so it has to be constructed before them. The
    // encoding and the format stay null until they are set.
    explicit segment_implementation(platform_interface& platform)
        : s_platform(platform),
          s_suballocator(1024, 2.0f),
          s_start_unicode_offset(0),
          s_text_units(s_suballocator),
          s_markups(s_suballocator),
          s_language_settings(s_suballocator),
          s_character_encoding(nullptr),
          s_document_format(nullptr) {}

    // Members go in reverse order: language settings, markups and text units
    // first (their records' destructors run, the memory stays in the arena),
    // then the offset list, then the arena with all its blocks.
    ~segment_implementation() override {}

    sequence<language_setting>::const_iterator first_language_setting() const override { return s_language_settings.begin(); }
    sequence<language_setting>::iterator first_language_setting() override { return s_language_settings.begin(); }
    sequence<language_setting>::const_iterator end_language_setting() const override { return s_language_settings.end(); }
    sequence<language_setting>::iterator end_language_setting() override { return s_language_settings.end(); }
    sequence<language_setting>::iterator insert_language_setting_before(sequence<language_setting>::iterator position,
                                                                        const language_setting& setting) override {
        return s_language_settings.insert(position, setting);
    }

    sequence<text_unit>::const_iterator first_text_unit() const override { return s_text_units.begin(); }
    sequence<text_unit>::const_iterator end_text_unit() const override { return s_text_units.end(); }
    sequence<markup>::const_iterator first_markup() const override { return s_markups.begin(); }
    sequence<markup>::const_iterator end_markup() const override { return s_markups.end(); }
    platform_interface& get_platform() const override { return s_platform; }

    sequence<text_unit>::iterator first_text_unit() override { return s_text_units.begin(); }
    sequence<text_unit>::iterator end_text_unit() override { return s_text_units.end(); }
    sequence<text_unit>::iterator insert_text_unit_before(sequence<text_unit>::iterator position, const text_unit& unit) override {
        // The new record is built in place from this segment's arena and the given unit, so that
        // it does not depend on the arena of the segment the unit came from.
        return s_text_units.emplace(position, s_suballocator, unit);
    }
    sequence<markup>::iterator first_markup() override { return s_markups.begin(); }
    sequence<markup>::iterator end_markup() override { return s_markups.end(); }
    sequence<markup>::iterator insert_markup_before(sequence<markup>::iterator position, const markup& m) override {
        return s_markups.emplace(position, s_suballocator, m);
    }
    // Stores the pointer without copying the characters. The string must stay valid for as long as
    // anyone reads it from this segment; the same holds for the document format.
    void set_character_encoding(const char* encoding) override { s_character_encoding = encoding; }
    const char* get_character_encoding() const override { return s_character_encoding; }
    void set_document_format(const char* format) override { s_document_format = format; }
    const char* get_document_format() const override { return s_document_format; }
    suballocator& get_suballocator() override { return s_suballocator; }

    void set_start_unicode_offset(uint offset) override { s_start_unicode_offset = offset; }
    uint get_start_unicode_offset() const override { return s_start_unicode_offset; }
    // Sizes the list with 0 as the fill value; callers write the real byte offsets through the
    // non-const get_offset_list.
    void set_offset_list_size(uint n) override { s_offsets.resize(n, 0); }
    const resizable_array<uint>& get_offset_list() const override { return s_offsets; }
    resizable_array<uint>& get_offset_list() override { return s_offsets; }

    // An offset below the segment's start wraps and fails like one past it.
    uint get_byte_offset(uint u) const override {
        // With a start of 100 and 50 entries, offset 120 reads entry 20. Offset 150 gives 50 and
        // fails, so the position just past the text can be looked up only if the list holds an
        // entry for it. Offset 99 wraps to the largest uint and fails too.
        uint i = u - s_start_unicode_offset;
        if (i < s_offsets.size()) return s_offsets[i];
        message m(100);
        m << "The Unicode character offset " << u << " lies outside the range for this segment";
        throw assertion_failure(m);
    }

private:
    // Held by reference, so the platform must outlive the segment.
    platform_interface& s_platform;
    // Must stay declared above the sequences: members are constructed in declaration order, and
    // the sequences take the arena in their constructors.
    suballocator s_suballocator;
    // The Unicode offset that belongs to the first entry of the offset list.
    uint s_start_unicode_offset;
    // Byte offsets, indexed by Unicode offset less the segment's start.
    resizable_array<uint> s_offsets;
    sequence<text_unit> s_text_units;
    sequence<markup> s_markups;
    sequence<language_setting> s_language_settings;
    const char* s_character_encoding;
    const char* s_document_format;
};

}  // namespace

// The caller owns the result and hands it back to delete_segment.
fillable_segment_with_offset_interface* make_segment(platform_interface& platform) {
    return new segment_implementation(platform);
}

// Deleting through the interface reaches the implementation because the destructor is virtual; a
// null pointer is accepted and does nothing.
void delete_segment(fillable_segment_with_offset_interface* segment) { delete segment; }

}  // namespace ostrale
