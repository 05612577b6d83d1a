// The plain-text generator: lines, paragraphs (titles, list items, ordinary
// paragraphs) and segments cut by paragraph count or size.
#ifndef OSTRALE_PLAIN_TEXT_GENERATOR_H
#define OSTRALE_PLAIN_TEXT_GENERATOR_H

#include <memory>

#include "bstream-unicode-buffer.h"
#include "ostrale-array.h"
#include "ostrale-charptr.h"
#include "ostrale-extend.h"
#include "ostrale-generator.h"
#include "ostrale-list.h"
#include "ostrale-resource-configuration.h"
#include "ostrale-suballocator.h"

namespace ostrale {

class platform_interface;

// plain_text_resources and its maker are declared in ostrale-generator.h.
class plain_text_generator_implementation : public generator_interface {
public:
    plain_text_generator_implementation(
        const resource_configuration_interface& configuration,
        platform_interface& platform, byte_stream_interface& stream,
        bool skip_analysis_configuration, plain_text_resources_maker make);
    plain_text_generator_implementation(
        const resource_configuration_interface& configuration,
        platform_interface& platform,
        unicode_character_stream_with_offset_interface& stream,
        bool skip_analysis_configuration, plain_text_resources_maker make);
    ~plain_text_generator_implementation() override;

    bool more() override;
    void generate_segment(
        fillable_segment_with_offset_interface& segment) override;
    void reset() override;
    void set_language(const char* name) override;
    void set_encoding(const char* name) override;
    platform_interface& get_platform() const override { return platform; }

    struct line {
        line() { clear(); chars.reserve(128); }
        void clear();
        uint length() const { return chars.size(); }

        uint first_nonblank;
        // Signed, because find_segment_break stores -1 when nothing is left over.
        int last_nonblank;
        bool blank;
        bool list_item;
        // Also set on a title-like line that is refused because it follows another.
        bool title;
        // The blank_width units summed up to the first character that is not blank.
        uint indentation;
        resizable_array<character> chars;
    };

    struct para_info {
        explicit para_info(suballocator& arena)
            : start(0), end(0), chars(arena, 16) {}
        ~para_info() { chars.rightsize(); }
        void append(const resizable_array<character>& from, uint n);

        text name;
        uint start;
        // One past the last character, counted like start from the beginning of the document.
        uint end;
        // Lies in the arena given to the constructor; read_byte_stream passes the segment's, so
        // the characters can outlast this record.
        extensible_array<character> chars;
    };

private:
    void finish_construction(plain_text_resources_maker make);

    // Line reading.
    void read_byte_stream(fillable_segment_with_offset_interface& segment);
    void read_a_line(line& l);
    void process_whitespace(line& l);
    character take_character();
    bool segment_has_room() const
    {
        // Includes the pending line. With a limit of 100 and segment_start 300, room ends when
        // characters_read is 400. generate_segment starts from characters_placed, which is not
        // above characters_read, so the unsigned difference does not wrap.
        return characters_read - segment_start < maximum_segment_size;
    }

    // Paragraph and segment breaks.
    bool is_paragraph_break(line& current, const line& previous,
                            const line& before_blanks);
    bool is_title_heading(line& current, const line& before_blanks,
                          bool previous_blank);
    bool is_list_item(line& current, const line& before_blanks,
                      bool previous_blank);
    bool is_sent_start(const line& l) const;
    static bool is_open_paren(character c);
    bool is_sent_ending_punct(const line& l) const;
    // How many leading characters of l stay in the segment; the rest becomes
    // the pending line. after_break: what the segment holds before l ends
    // with a break character.
    uint find_segment_break(const line& l, bool after_break);
    void fill_segment(fillable_segment_with_offset_interface& segment,
                      para_info& p);
    void count_break();

    platform_interface& platform;
    // Declared before the arrays below that allocate from it, so it is built before them and
    // destroyed after them.
    suballocator arena;
    const resource_configuration_interface& configuration;
    bstream_unicode_buffer input;
    std::unique_ptr<plain_text_resources> resources;
    bool skip_analysis_configuration;
    char_ptr language;
    // The pointer from map_encoding as it came, so its string has to stay valid; null until
    // set_encoding succeeds and again after reset.
    const char* encoding;
    uint characters_read;
    uint characters_placed;
    uint maximum_segment_size;
    uint segment_start;
    // Ends the paragraph loop; set by count_break at the paragraph limit, or by read_byte_stream
    // at the size limit or the end of input.
    bool segment_full;
    bool end_of_input;
    // Runs on across segments until reset, which is why count_break tests it by remainder.
    uint paragraph_count;
    uint paragraphs_in_segment;
    uint markup_index;
    // Outlives the segment, so that a paragraph cut by size goes on under the same name.
    text paragraph_name;
    line pending_line;
    extensible_array<character> list_item_name;
    extensible_array<character> title_name;
    extensible_array<character> paragraph_name_p;
    extensible_array<character> list_item_tag;
};

}  // namespace ostrale

#endif
