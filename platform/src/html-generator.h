// The HTML/XML generator's implementation and its working records.
#ifndef OSTRALE_HTML_GENERATOR_H
#define OSTRALE_HTML_GENERATOR_H

#include <vector>

#include "ostrale-html-generator.h"
#include "html-reference-map.h"
#include "bstream-unicode-buffer.h"
#include "encoding-converter.h"
#include "ostrale-byte-stream.h"
#include "ostrale-extend.h"
#include "ostrale-language-encoding.h"
#include "ostrale-message.h"
#include "ostrale-platform-implementation.h"
#include "ostrale-resource-configuration.h"
#include "ostrale-resource-spec.h"
#include "ostrale-segment.h"
#include "unicode-converter.h"

namespace ostrale {

class html_config;
class language_encoding_map;

// A language or encoding text as a byte string: characters below U+00FF
// become one byte each, the others are left out.
class char_string_from_text {
public:
    explicit char_string_from_text(const text& t);
    ~char_string_from_text();
    const char* ptr() const { return bytes; }
    uint size;
    char* bytes;

private:
    char_string_from_text(const char_string_from_text&);
    char_string_from_text& operator=(const char_string_from_text&);
};

// Character and byte-string helpers of the markup readers.
void normalize_to_lowercase(extensible_array<character>& buffer, uint from, uint to);
bool is_case_equal(const text& t, const char* s);
bool text_case_insensitive_equal(const text& a, const text& b);
int compare(const char* s1, const char* s2, uint n);
uint find_substring(const char* haystack, const char* needle, uint start);
void copy_characters(const extensible_array<character>& source,
                     extensible_array<character>& destination);

// What the generator asks of a markup configuration; element names compare
// exactly.
class html_markup_rules {
public:
    virtual ~html_markup_rules() {}
    virtual bool is_embedded(const text& name) const = 0;
    virtual bool is_empty(const text& name) const = 0;
    virtual bool is_multimedia(const text& name) const = 0;
    virtual bool is_removed(const text& name) const = 0;
    virtual bool is_region_removed(const text& name) const = 0;
    // 0 when name is no segment markup.
    virtual uint segment_priority(const text& name) const = 0;
    // Whether a start tag named start_name ends an open element named open_name.
    virtual bool ends_optionally(const text& start_name, const text& open_name) const = 0;
    // Whether a start tag named start_name ends any element at all.
    virtual bool ends_any(const text& start_name) const { return start_name.length() > 0; }
};

// The settings one generator runs with; the public constructors fill them
// from their arguments and the platform.
struct html_generator_settings {
    html_generator_settings();
    bool strict;
    bool fixed_language;
    bool ignore_encoding_settings;
    const language_encoding_map* language_map;  // required
    const html_markup_rules* rules;  // null: no markup configuration
    bool favor_cp1252_numeric_references;
    uint maximum_segment_size;
    uint maximum_markup_depth;
    uint segment_boundary_threshold;
    const char* file_name;  // may be null
    // Strict mode: the encoding of a document with neither a signature nor
    // an encoding declaration ("cp_1252" unless a caller knows better);
    // mapped through the language map, and kept as the given pointer.
    const char* undeclared_encoding;
};

// The lists and values of a markup configuration (html-generator-config.cpp).
class html_configured_rules : public html_markup_rules {
public:
    // Fetches the configuration again from the platform's cache and gives
    // its numbers; reset does this for every new document.
    virtual const html_config* refetch(platform_implementation& platform,
                                       const resource_spec_interface& spec,
                                       html_generator_settings& settings) = 0;
};

// What the document holds next when a segment ends.
struct meta_data_type {
    enum { meta_literal = 1, meta_skip_tag = 2, meta_tag = 3, meta_text = 4 };
    explicit meta_data_type(suballocator& arena);
    ~meta_data_type() {}
    void copy_buffer(const extensible_array<character>& source, uint from, uint to);
    uint kind;
    extensible_array<character> buffer;
    uint offset;
    uint line;
};

// Elements still open when a segment ended, carried into the next one.
struct cross_segment_info_type {
    struct cont_markup {
        cont_markup(suballocator& carrier, const text& name, bool continued, bool removed,
                    bool region_removed, const markup* m, const char* language, uint offset);
        cont_markup(const cont_markup& other);
        ~cont_markup();
        suballocator* arena;
        text name;
        bool continued;
        bool region_removed;
        bool not_recorded;
        uint start_offset;
        uint after_start_1;
        uint after_start_2;
        sequence<markup::attribute_value_pair> attributes;
        char_ptr language;
        uint offset;
    private:
        cont_markup& operator=(const cont_markup&);
    };
    cross_segment_info_type();
    ~cross_segment_info_type();
    suballocator arena;
    sequence<cont_markup> markups;
};

class html_generator_implementation : public html_generator_interface {
public:
    enum encoding_type {
        no_signature = 0,
        utf16_big_endian_mark = 1,
        utf16_little_endian_mark = 2,
        ucs4_order_1234 = 3,
        ucs4_order_4321 = 4,
        ucs4_order_2143 = 5,
        ucs4_order_3412 = 6,
        xml_declaration_start = 7,
        not_examined = 8
    };
    enum tag_type { tag_inline = 0, tag_ends_text_unit = 1, tag_ends_segment = 2 };

    // A resource spec that names nothing: the configuration-free form's spec.
    class empty_spec : public resource_spec_interface {
    public:
        resource_type get_type() const;
        resource_spec_interface* make_copy(memory_allocator_interface& allocator) const;
        bool operator==(const resource_spec_interface& other) const;
        ~empty_spec() {}
    };

    // Configuration-free strict form.
    html_generator_implementation(platform_interface& platform, byte_stream_interface& stream,
                                  uint buffer_size, const char* file_name);
    html_generator_implementation(const resource_configuration_interface& configuration,
                                  platform_interface& platform, byte_stream_interface& stream,
                                  uint buffer_size, bool strict, bool fixed_language);
    html_generator_implementation(const resource_configuration_interface& configuration,
                                  platform_interface& platform,
                                  unicode_character_stream_with_offset_interface& stream,
                                  uint buffer_size, bool flag);
    // Explicit settings, for callers that hold their own rules and map.
    html_generator_implementation(platform_interface& platform, byte_stream_interface& stream,
                                  uint buffer_size, const html_generator_settings& settings);
    ~html_generator_implementation();

    bool more();
    void generate_segment(fillable_segment_with_offset_interface& segment);
    void reset();
    void set_language(const char* language);
    void set_encoding(const char* encoding);
    platform_interface& get_platform() const;
    void set_default_language(const char* language);
    void set_default_encoding(const char* encoding);

    // Encoding the document is read in; null until set or detected.
    const char* final_encoding() const { return s_final_encoding; }

    // The byte-order mark or XML signature the first n bytes begin with.
    static encoding_type find_potential_encoding(const uchar* bytes, uint n);

private:
    html_generator_implementation(const html_generator_implementation&);
    html_generator_implementation& operator=(const html_generator_implementation&);

    struct segment_info_type;
    struct markup_info;

    void construct_configured(const resource_configuration_interface& configuration,
                              platform_interface& platform, byte_stream_interface* stream,
                              uint buffer_size, bool strict, bool fixed_language);
    void construct_common(platform_interface& platform, byte_stream_interface* stream,
                          uint buffer_size, const html_generator_settings& settings);
    void detect_and_open(byte_stream_interface& stream);
    void release_all();

    // Encoding detection.
    bool read_xml_encoding_declaration(const uchar* bytes, uint n);
    void match_xml_encoding_declaration();
    bool find_html_encoding_declaration(const text& content);
    text find_properties(segment_info_type& s_info, markup& tag,
                         extensible_array<character>& tag_buf, uint& position, uint& line,
                         bool& empty);

    // Lexical reading.
    character read_character();
    // Consumes c, the decoder's next character: offset, line and the last two characters.
    void take(character c) {
        ++m_unicode_buffer->read_position;
        m_previous_character = m_character;
        m_character = c;
        ++m_offset;
        uint code = c.code();
        if (code == 0x0D || (code == 0x0A && m_previous_character.code() != 0x0D)) ++m_line;
    }
    bool input_left();
    void read_text(segment_info_type& s_info, extensible_array<character>& text_buffer,
                   bool reference_pending, uint reference_offset);
    void read_tag(extensible_array<character>& tag_buffer, uint start_offset,
                  uint start_line);
    void skip_to_end_of_tag(character current);
    void read_comment(extensible_array<character>& tag_buffer, uint start_offset,
                      uint start_line);
    void read_literals(extensible_array<character>& text_buffer, uint offset,
                       const text& element_name);
    void stop_tag_at_limit(extensible_array<character>& tag_buffer, uint start_offset,
                           uint start_line);
    void set_pending(uint kind, uint offset, uint line);
    [[noreturn]] void syntax_error(const char* what, uint line);

    // References.
    bool read_reference(extensible_array<character>& text_buffer, bool limited);
    uint find_reference_end_in_tag(const extensible_array<character>& tag_buf, uint start,
                                   uint end);
    uint map_reference(extensible_array<character>& buf, uint ref_start_index,
                       uint ref_end_index, uint replace_offset);

    // Tag names and attributes.
    uint find_tag_name(extensible_array<character>& tag_buf, bool start_tag,
                       bool& empty_element);
    void skip_buffered_spaces(const extensible_array<character>& tag_buf, uint& position,
                              uint& line);
    void find_attribute(markup& m, extensible_array<character>& tag_buf, uint& position,
                        uint& line, text& language_out, bool& meta_tag);

    // Segment building.
    void reading_pass(segment_info_type& s_info, bool& segment_ends);
    void add_text_unit_to_segment(segment_info_type& s_info,
                                  extensible_array<character>& text_buffer, uint start,
                                  uint end);
    void end_segment_at_eof(segment_info_type& s_info,
                            extensible_array<character>& text_buffer, uint text_start);
    void end_segment_in_panic_mode(segment_info_type& s_info,
                                   extensible_array<character>& text_buffer,
                                   uint text_start, uint end);
    void update_segment_offset(fillable_segment_with_offset_interface& segment, uint start,
                               uint end);
    void finish_segment(segment_info_type& s_info);

    // Tags.
    tag_type process_start_markup(segment_info_type& s_info,
                                  extensible_array<character>& text_buffer, uint text_start,
                                  extensible_array<character>& tag_buffer, uint tag_start,
                                  uint tag_end, uint tag_line);
    tag_type process_end_markup(segment_info_type& s_info,
                                extensible_array<character>& text_buffer, uint text_start,
                                extensible_array<character>& tag_buffer, uint tag_start);
    tag_type close_off_tags_on_stack(segment_info_type& s_info, uint from,
                                     extensible_array<character>& text_buffer,
                                     uint text_start, uint tag_start, bool pop_top);

    // Open-markup stack and language settings.
    void add_tag_to_stack(segment_info_type& s_info, uint parent, markup& m, bool removed,
                          bool region_removed, const char* language);
    uint first_non_remove_markup(segment_info_type& s_info, uint n) const;
    uint first_language_change(segment_info_type& s_info, uint n) const;
    uint corresponding_start_tag(segment_info_type& s_info, const text& name) const;
    uint first_tag_optionally_ended(segment_info_type& s_info, const text& name) const;
    void record_language_setting(segment_info_type& s_info, uint i, uint end);
    void update_lang_start_offset(segment_info_type& s_info, uint i, uint start);
    void add_language_to_segment(segment_info_type& s_info);
    void backup_stack(segment_info_type& s_info);
    void restore_stack(segment_info_type& s_info);
    void close_entries(segment_info_type& s_info, uint from, uint text_length, uint end);
    void start_document();

    platform_interface* m_platform = nullptr;
    platform_implementation* m_platform_implementation = nullptr;
    byte_stream_interface* m_byte_stream = nullptr;
    uint m_buffer_size = 0;
    suballocator m_suballocator;
    bstream_unicode_buffer* m_unicode_buffer = nullptr;
    empty_spec m_empty_spec;
    const resource_spec_interface* m_html_config_spec = nullptr;
    bool m_strict;
    bool m_fixed_language;
    bool m_ignore_encoding_settings;
    const char* m_undeclared_encoding = "cp_1252";
    html_reference_map m_reference_map;
    utf8_to_unicode m_utf8_decoder;
    unicode_to_utf8 m_utf8_encoder;
    const language_encoding_map* m_language_encoding_map = nullptr;
    const html_config* m_html_config = nullptr;
    const html_markup_rules* m_rules = nullptr;  // the configuration's lists; null without one
    html_configured_rules* m_own_rules = nullptr;  // owned; the lists of m_html_config
    bool m_favor_cp1252_numeric_references;
    uint m_maximum_segment_size;
    uint m_maximum_markup_depth;
    uint m_segment_boundary_threshold;
    uint m_segment_boundary_offset;
    uint m_segment_limit_offset;
    uint m_segment_start_offset;
    uint m_offset;
    uint m_line;
    character m_previous_character;
    character m_character;
    char_ptr m_language;
    uint m_language_start_offset;
    bool m_document_language_allowed;
    const char* s_default_encoding = nullptr;
    const char* s_final_encoding = nullptr;
    encoding_type m_potential_encoding;
    char* m_declared_encoding = nullptr;
    uchar* previewed_buffer = nullptr;
    cross_segment_info_type* m_cross_segment_info = nullptr;
    bool m_segment_full;
    meta_data_type m_meta_data;
    char_ptr m_file_name;
    resizable_string<char> m_message_prefix;
};

// One open element on the stack of the segment being filled.
struct html_generator_implementation::markup_info {
    markup_info(const text& n, bool removed, bool region, markup* m, const char* lang,
                uint lang_start, uint number)
        : name(n),
          region_removed(region),
          not_recorded(removed || region),
          recorded(m),
          markup_number(number),
          text_start(0),
          text_end(0),
          language(lang),
          language_start(lang_start),
          priority(0),
          embedded(false) {}
    const text& type_name() const { return name; }
    text name;
    bool region_removed;
    bool not_recorded;
    markup* recorded;  // the element's markup in the segment; null when not recorded
    uint markup_number;
    uint text_start;  // stretch of the current text buffer inside the element
    uint text_end;
    const char* language;  // "" when the element has none; lives in the record's arena
    uint language_start;
    uint priority;  // the configuration's word on the name, asked once per element
    bool embedded;
};

// Per-call bookkeeping of generate_segment; dropped when the call ends.
struct html_generator_implementation::segment_info_type {
    struct recorded_language {
        const char* language;
        uint start;
        uint end;
    };
    explicit segment_info_type(fillable_segment_with_offset_interface& s);
    const char* keep(const char* language);  // a copy in the record's arena

    fillable_segment_with_offset_interface& segment;
    suballocator arena;
    std::vector<markup_info> tag_stack;  // bottom first
    std::vector<markup_info> closed_markups;
    std::vector<recorded_language> language_settings;
    std::vector<text_unit::text_gap> text_gaps;
    uint markup_count;
    uint language_setting_count;
};

}  // namespace ostrale

#endif
