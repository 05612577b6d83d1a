// Segment building of the markup generator: reading passes, text units and
// their gaps, start and end tags, the stack of open elements, language
// settings and the carrying of open elements into the next segment.
#include <cstring>

#include "html-generator.h"

namespace ostrale {

namespace {

// Turns a stream of markup characters into segments holding text units, a tree of elements and
// language settings. generate_segment rebuilds the elements left open by the previous segment,
// then runs reading passes until one ends the segment. A pass gathers text in one buffer and acts
// on the pending kind of input in m_meta_data, so whatever handles a tag must leave the next kind
// pending. The record s_info is shared by the methods and lives for one segment; its stack of open
// elements decides nesting, language and whether a tag ends a text unit or the segment.
// finish_segment fixes the segment's end first and then moves the still open elements into
// m_cross_segment_info for the next call.
const uint greater_than = '>';
const uint forward_slash = '/';
const uint exclamation = '!';

// The result points into the buffer instead of owning characters, so it must not be used after the
// buffer has gone or moved. An empty or reversed range gives an empty text without indexing the
// buffer, which matters when from equals the buffer's length.
inline text view_of(extensible_array<character>& buffer, uint from, uint to) {
    return from < to ? text(&buffer[from], to - from) : text();
}

// Names match by character code alone, so upper and lower case differ here. Comparing the lengths
// first keeps the loop inside both texts.
inline bool same_name(const text& a, const text& b) {
    uint n = a.length();
    if (n != b.length()) return false;
    const character* x = a.characters();
    const character* y = b.characters();
    for (uint i = 0; i < n; ++i)
        if (x[i].code() != y[i].code()) return false;
    return true;
}

// Texts copied into another arena, so they outlive the segment they came from.
text copy_text(suballocator& arena, const text& t) {
    // An empty text takes nothing from the arena and never reaches memcpy.
    if (t.length() == 0) return text();
    character* c = static_cast<character*>(arena.allocate(t.length() * sizeof(character)));
    std::memcpy(static_cast<void*>(c), t.characters(), t.length() * sizeof(character));
    return text(c, t.length());
}

char* copy_string(suballocator& arena, const char* s) {
    uint n = char_ptr_utils::char_ptr_length(s);
    char* copy = static_cast<char*>(arena.allocate(n + 1));
    // One more than the length is copied, which brings the terminating zero along.
    std::memcpy(copy, s, n + 1);
    return copy;
}

}  // namespace

// Working records --------------------------------------------------------

html_generator_implementation::segment_info_type::segment_info_type(
    fillable_segment_with_offset_interface& s)
    : segment(s), arena(1024, 2.0f), markup_count(0), language_setting_count(0) {}

// Null and empty both become a constant empty string, so users of the result can test its first
// character without a null check. Other strings are copied into this record's arena and stay valid
// as long as the record does.
const char* html_generator_implementation::segment_info_type::keep(const char* language) {
    if (!language || !*language) return "";
    return copy_string(arena, language);
}

// Holds what is needed to rebuild one element in the next segment. The name is copied into the
// carrier arena because the segment that owned it may be gone by then. The markup may be null, as
// it is for elements that were not recorded, and the offsets are then zero. A removed region
// implies that the element is not recorded.
cross_segment_info_type::cont_markup::cont_markup(suballocator& carrier, const text& n,
                                                   bool is_continued, bool removed,
                                                   bool region, const markup* m,
                                                   const char* lang, uint at)
    : arena(&carrier),
      name(copy_text(carrier, n)),
      continued(is_continued),
      region_removed(region),
      not_recorded(removed || region),
      start_offset(m ? m->s_start : 0),
      after_start_1(m ? m->s_first_position : 0),
      after_start_2(m ? m->s_second_position : 0),
      attributes(carrier),
      language(lang ? lang : ""),
      offset(at) {
    // Attributes are carried for recorded elements only, since restore_stack has no markup to
    // attach them to otherwise.
    if (m && !not_recorded)
        for (sequence<markup::attribute_value_pair>::const_iterator a = m->first_attribute();
             a != m->end_attribute(); ++a)
            attributes.push_back(markup::attribute_value_pair(copy_text(carrier, a->attribute()),
                                                              copy_text(carrier, a->value())));
}

cross_segment_info_type::cont_markup::cont_markup(const cont_markup& o)
    : arena(o.arena),
      name(o.name),
      continued(o.continued),
      region_removed(o.region_removed),
      not_recorded(o.not_recorded),
      start_offset(o.start_offset),
      after_start_1(o.after_start_1),
      after_start_2(o.after_start_2),
      attributes(o.attributes),
      language(o.language),
      offset(o.offset) {}

cross_segment_info_type::cont_markup::~cont_markup() {}

cross_segment_info_type::cross_segment_info_type() : arena(1024, 2.0f), markups(arena) {}

// The list is emptied while the arena it was built on still exists.
cross_segment_info_type::~cross_segment_info_type() { markups.clear(); }

// generate_segment ---------------------------------------------------------

void html_generator_implementation::generate_segment(fillable_segment_with_offset_interface& segment) {
    // The segment must arrive empty. This and the checks after it come before any reading, so a
    // failed precondition leaves the reading position where it was.
    if (segment.first_language_setting() != segment.end_language_setting() ||
        segment.first_text_unit() != segment.end_text_unit() ||
        segment.first_markup() != segment.end_markup())
        throw html_wrong_syntax("Segment already contains data", 0);
    if (m_language.ptr()[0] == 0) {
        message text(256);
        text << "Generating segment: default language need to be set. "
             << "This can be done by calling html_generator::set_language(...)";
        throw assertion_failure(static_cast<char*>(text));
    }
    // Either encoding is enough; finish_segment prefers the final one and falls back to the
    // default.
    if (!s_final_encoding && !s_default_encoding) {
        message text(256);
        text << "Generating segment: encoding need to be set. "
             << "This can be done by calling the html_generato's "
             << "set_encoding(...) or set_default_encoding(...)";
        throw assertion_failure(static_cast<char*>(text));
    }
    if (!m_unicode_buffer) throw assertion_failure("Generating segment: the generator has no input");

    segment_info_type s_info(segment);
    // With no input left the segment receives a single language setting and no text. The stack is
    // empty at this point, so index 0 equals its size and selects the document's default language.
    if (!input_left()) {
        record_language_setting(s_info, first_language_change(s_info, 0), m_offset);
        add_language_to_segment(s_info);
        return;
    }
    // Two thresholds, both counted from the segment's start. With a start of 1000, a maximum size
    // of 500 and a boundary threshold of 100, the limit is 1500 and the boundary 1400;
    // reading_pass may then end the segment at a suitable tag that finishes at 1400 or later.
    m_segment_limit_offset = m_segment_start_offset + m_maximum_segment_size;
    m_segment_boundary_offset = m_segment_limit_offset - m_segment_boundary_threshold;
    m_language_start_offset = m_offset;
    restore_stack(s_info);
    uint n = first_language_change(s_info, static_cast<uint>(s_info.tag_stack.size()));
    // The innermost language restarts at the segment's start, which can lie before m_offset. If a
    // start tag at 200 to 205 ended the previous segment, this one starts at 200 while reading
    // goes on at 205. The call must follow restore_stack, because a carried element may be the one
    // that sets the language.
    update_lang_start_offset(s_info, n, m_segment_start_offset);

    bool segment_ends = false;
    while (!segment_ends) reading_pass(s_info, segment_ends);
    finish_segment(s_info);
}

// Reads up to the end of one text unit or of the segment. Inline tags keep the loop and the text
// buffer going, so a single unit can span them. Running out of input arrives as an end_of_file
// exception and is handled as a normal ending.
void html_generator_implementation::reading_pass(segment_info_type& s_info, bool& segment_ends) {
    suballocator& arena = s_info.segment.get_suballocator();
    extensible_array<character> text_buffer(arena, 256);
    uint text_start = m_offset;
    try {
        for (bool pass_ends = false; !pass_ends;) {
            switch (m_meta_data.kind) {
            case meta_data_type::meta_skip_tag:
                if (text_buffer.length() != 0)
                    throw internal_assertion_failure(
                        "assertion failed (text_buffer.length() == 0) in html-generator");
                skip_to_end_of_tag(m_character);
                text_start = m_offset;
                // m_segment_full is tested after each kind of reading, because the limit can be
                // reached in the middle of text or of a tag. The segment then ends where the
                // pending input begins.
                if (m_segment_full) {
                    end_segment_in_panic_mode(s_info, text_buffer, text_start, m_meta_data.offset);
                    pass_ends = segment_ends = true;
                }
                break;
            case meta_data_type::meta_literal: {
                if (m_meta_data.buffer.length() > 0) {
                    copy_characters(m_meta_data.buffer, text_buffer);
                    text_start = m_meta_data.offset;
                }
                // Literal content belongs to the innermost open element, whose name is handed to
                // the reader; with an empty stack the name is empty.
                text name = s_info.tag_stack.empty() ? text() : s_info.tag_stack.back().name;
                read_literals(text_buffer, text_start, name);
                if (m_segment_full) {
                    end_segment_in_panic_mode(s_info, text_buffer, text_start, m_meta_data.offset);
                    pass_ends = segment_ends = true;
                }
                break;
            }
            case meta_data_type::meta_tag: {
                if (m_meta_data.buffer.length() == 0)
                    throw internal_assertion_failure(
                        "assertion failed (m_meta_data.buffer.length() > 0) in html-generator");
                uint tag_start = m_meta_data.offset;
                uint tag_line = m_meta_data.line;
                // With no text and no earlier inline tag in this pass, the unit begins at this
                // tag. Once a gap exists, the start must stay at the first tag.
                if (text_buffer.length() == 0 && s_info.text_gaps.empty()) text_start = tag_start;
                // The second character tells end tags and comments from start tags. It may not be
                // buffered yet, so it is peeked without being consumed. If the input is exhausted
                // it stays 0 and the tag is read as a start tag.
                uint second = 0;
                if (m_meta_data.buffer.length() >= 2)
                    second = m_meta_data.buffer[1].code();
                else if (input_left())
                    second = m_unicode_buffer->peek_character().code();
                extensible_array<character> tag_buffer(arena, 16);
                copy_characters(m_meta_data.buffer, tag_buffer);
                if (second == forward_slash) {
                    // An end tag that is already complete in the buffer must not be read further,
                    // or the text after it would be swallowed.
                    if (tag_buffer[tag_buffer.length() - 1].code() != greater_than)
                        read_tag(tag_buffer, tag_start, tag_line);
                } else if (second == exclamation) {
                    read_comment(tag_buffer, tag_start, tag_line);
                } else {
                    read_tag(tag_buffer, tag_start, tag_line);
                }
                if (m_segment_full) {
                    end_segment_in_panic_mode(s_info, text_buffer, text_start, m_meta_data.offset);
                    pass_ends = segment_ends = true;
                    break;
                }
                tag_type result =
                    second == forward_slash
                        ? process_end_markup(s_info, text_buffer, text_start, tag_buffer, tag_start)
                        : process_start_markup(s_info, text_buffer, text_start, tag_buffer,
                                               tag_start, m_offset, tag_line);
                if (result == tag_inline) {
                    // An inline tag leaves no characters in the text, only a gap that keeps
                    // offsets traceable. After two characters of text, a tag from offset 10 to 13
                    // gives a gap at position 2 with length 3.
                    s_info.text_gaps.push_back(
                        text_unit::text_gap(text_buffer.length(), m_offset - tag_start, false));
                    break;
                }
                // Inline tags have left the switch by now, so a segment is cut by size only where
                // a text unit ends. A tag at the very start of the segment is exempt, since ending
                // there would leave the segment without content.
                if (m_rules && m_offset >= m_segment_boundary_offset &&
                    tag_start != m_segment_start_offset) {
                    record_language_setting(
                        s_info,
                        first_language_change(s_info, static_cast<uint>(s_info.tag_stack.size())),
                        m_offset);
                    result = tag_ends_segment;
                }
                pass_ends = true;
                segment_ends = result == tag_ends_segment;
                break;
            }
            default:  // meta_text
                if (m_meta_data.buffer.length() > 0) {
                    text_start = m_meta_data.offset;
                    copy_characters(m_meta_data.buffer, text_buffer);
                    read_text(s_info, text_buffer, true, m_meta_data.offset);
                } else {
                    read_text(s_info, text_buffer, false, m_offset);
                }
                if (m_segment_full) {
                    end_segment_in_panic_mode(s_info, text_buffer, text_start, m_meta_data.offset);
                    pass_ends = segment_ends = true;
                }
                break;
            }
        }
    } catch (end_of_file&) {
        // In strict mode an element still open at the end of input is an error; otherwise
        // end_segment_at_eof closes what is left.
        if (m_strict && !s_info.tag_stack.empty()) {
            message text(256);
            text << m_message_prefix.ptr() << "EOF detected, but some tags are still open at line "
                 << m_line << ".";
            throw html_wrong_syntax(static_cast<char*>(text), m_line);
        }
        end_segment_at_eof(s_info, text_buffer, text_start);
        // finish_segment takes the segment's end from the pending offset, so this must be the
        // position reached.
        set_pending(meta_data_type::meta_text, m_offset, m_line);
        segment_ends = true;
    }
    // Gaps and closed elements hold positions in this pass's text buffer. They must not survive
    // into the next pass, whose buffer starts at 0 again, even when the text was dropped and no
    // unit was added.
    s_info.text_gaps.clear();
    s_info.closed_markups.clear();
    text_buffer.rightsize();
}

void html_generator_implementation::finish_segment(segment_info_type& s_info) {
    fillable_segment_with_offset_interface& segment = s_info.segment;
    uint end = m_meta_data.offset;
    // At this point the list holds nothing but a start tag that ended the segment, since
    // restore_stack has deleted the older one. The segment stops before that tag, which then
    // belongs wholly to the next segment.
    if (m_cross_segment_info && !m_cross_segment_info->markups.empty())
        end = m_cross_segment_info->markups.begin()->start_offset;
    update_segment_offset(segment, m_segment_start_offset, end);
    add_language_to_segment(s_info);
    suballocator& arena = segment.get_suballocator();
    segment.set_character_encoding(
        copy_string(arena, s_final_encoding ? s_final_encoding : s_default_encoding));
    segment.set_document_format(copy_string(arena, "html"));
    // Must come after the end has been worked out: it puts the outer open elements at the front of
    // the same list, and their start offsets may lie far back in earlier text.
    backup_stack(s_info);
    m_segment_full = false;
}

// The end becomes the next segment's start, so neighbouring segments adjoin. A segment from 200 to
// 450 asks the buffer for the offsets of 250 characters.
void html_generator_implementation::update_segment_offset(
    fillable_segment_with_offset_interface& segment, uint start, uint end) {
    segment.set_start_unicode_offset(start);
    m_unicode_buffer->get_offsets(segment.get_offset_list(), end - start);
    m_segment_start_offset = end;
}

// Text units ---------------------------------------------------------------

void html_generator_implementation::add_text_unit_to_segment(
    segment_info_type& s_info, extensible_array<character>& text_buffer, uint start, uint end) {
    std::vector<markup_info>& stack = s_info.tag_stack;
    // Without text no unit is made, but the positions are still reset, because the next unit
    // counts from 0.
    if (text_buffer.length() == 0) {
        s_info.text_gaps.clear();
        s_info.closed_markups.clear();
        for (markup_info& e : stack) e.text_start = e.text_end = 0;
        return;
    }
    uint length = text_buffer.length();
    const character* chars = text_buffer.rightsize();
    fillable_segment_with_offset_interface& segment = s_info.segment;
    sequence<text_unit>::iterator unit = segment.insert_text_unit_before(
        segment.end_text_unit(),
        text_unit(segment.get_suballocator(), text(chars, length), start, end, false));

    // Neighbouring gaps at one place and of one kind become one.
    std::vector<text_unit::text_gap>& gaps = s_info.text_gaps;
    // Gaps at positions 5, 5 and 9 with lengths 3, 4 and 4 and equal flags come out as one at 5
    // with length 7 and one at 9 with length 4.
    for (size_t i = 0; i < gaps.size();) {
        text_unit::text_gap merged = gaps[i];
        for (++i; i < gaps.size() && gaps[i].position == merged.position &&
                  gaps[i].flag == merged.flag;
             ++i)
            merged.length += gaps[i].length;
        unit->s_gaps.push_back(merged);
    }
    gaps.clear();

    // Elements still open own the text from their start to the end of the unit. An element opened
    // after 6 characters of an 11 character unit gets the last 5; one opened at the very end gets
    // no piece.
    for (markup_info& e : stack) {
        if (!e.not_recorded) {
            e.text_end = length;
            if (e.text_end != e.text_start)
                e.recorded->s_texts.push_back(text(chars + e.text_start, e.text_end - e.text_start));
        }
    }
    // Elements that stay open take part in the next unit from its first character.
    for (markup_info& e : stack) e.text_start = e.text_end = 0;
    // Elements closed within the unit had their end fixed by close_entries, so they get just that
    // stretch. The bounds are checked against this unit's length before the characters are used.
    for (markup_info& e : s_info.closed_markups)
        if (e.text_end != e.text_start && e.recorded && e.text_end <= length && e.text_start < e.text_end)
            e.recorded->s_texts.push_back(text(chars + e.text_start, e.text_end - e.text_start));
    s_info.closed_markups.clear();
}

void html_generator_implementation::end_segment_at_eof(segment_info_type& s_info,
                                                       extensible_array<character>& text_buffer,
                                                       uint text_start) {
    std::vector<markup_info>& stack = s_info.tag_stack;
    // The language and the dropped flag are read from the stack, so both must be taken before
    // close_entries empties it. The text unit comes last, because the closed elements receive
    // their pieces while it is added.
    record_language_setting(s_info, first_language_change(s_info, static_cast<uint>(stack.size())),
                            m_offset);
    bool dropped = !stack.empty() && stack.back().region_removed;
    close_entries(s_info, 0, text_buffer.length(), m_offset);
    if (!dropped) add_text_unit_to_segment(s_info, text_buffer, text_start, m_offset);
}

// Ends the segment at the size limit without closing elements: they stay on the stack for
// backup_stack to carry over. The current language is recorded up to the end and starts anew
// there. Text inside a removed region is dropped.
void html_generator_implementation::end_segment_in_panic_mode(
    segment_info_type& s_info, extensible_array<character>& text_buffer, uint text_start,
    uint end) {
    uint n = first_language_change(s_info, static_cast<uint>(s_info.tag_stack.size()));
    record_language_setting(s_info, n, end);
    update_lang_start_offset(s_info, n, end);
    if (!(!s_info.tag_stack.empty() && s_info.tag_stack.back().region_removed))
        add_text_unit_to_segment(s_info, text_buffer, text_start, end);
}

// Tags ---------------------------------------------------------------------

html_generator_implementation::tag_type html_generator_implementation::process_start_markup(
    segment_info_type& s_info, extensible_array<character>& text_buffer, uint text_start,
    extensible_array<character>& tag_buffer, uint tag_start, uint tag_end, uint tag_line) {
    bool empty = false;
    uint name_end = find_tag_name(tag_buffer, true, empty);
    if (tag_buffer.length() < 2)
        throw internal_assertion_failure("assertion failed (n < s_length) in ../common/inc/ostrale-extend");
    text name = view_of(tag_buffer, 1, name_end);
    fillable_segment_with_offset_interface& segment = s_info.segment;
    markup m(segment.get_suballocator(), name, false, tag_start, s_info.markup_count++);

    bool removed = false, literal = false, embedded = false, region_removed = false;
    if (m_rules) {
        if (m_rules->is_empty(name)) empty = true;
        removed = m_rules->is_removed(name);
        literal = m_rules->is_multimedia(name);
        embedded = m_rules->is_embedded(name);
        // A removed region hides the content as well as the tag, so the tag itself counts as
        // removed too.
        if (m_rules->is_region_removed(name)) region_removed = removed = true;
    }

    const char* language = "";
    if (name_end < tag_buffer.length()) {
        skip_buffered_spaces(tag_buffer, name_end, tag_line);
        text lang_text = find_properties(s_info, m, tag_buffer, name_end, tag_line, empty);
        // A language on literal content or in a removed region is ignored. One the map does not
        // support leaves the string empty, and the element then takes the language around it.
        if (lang_text.length() > 0 && !literal && !region_removed) {
            char_string_from_text bytes(lang_text);
            if (bytes.ptr()[0]) {
                try {
                    language = s_info.keep(m_language_encoding_map->map_document_language(bytes.ptr()));
                } catch (language_not_supported&) {
                    language = "";
                }
            }
        }
    }
    m.s_first_position = m.s_second_position = tag_end;
    // Set before the returns below, so whichever way the tag is handled the next step knows
    // whether literal content or text follows.
    set_pending(literal ? meta_data_type::meta_literal : meta_data_type::meta_text, m_offset, m_line);

    std::vector<markup_info>& stack = s_info.tag_stack;
    uint ended = first_tag_optionally_ended(s_info, name);
    // The new element's parent will be the entry just below those being ended. With three entries
    // and ended at 2, that is entry 1; if it lies in a removed region, the new element does too.
    bool inherited = ended > 0 && ended <= stack.size() ? stack[ended - 1].region_removed : false;

    if (empty) {
        // An empty element goes on the stack for a moment so that its priority and embedded flag
        // count in close_off_tags_on_stack, which pops it again. Its end must be set before
        // add_tag_to_stack records the markup. As the push makes the stack larger than ended, that
        // call does take place.
        m.s_end = tag_end;
        add_tag_to_stack(s_info, first_non_remove_markup(s_info, ended), m, removed || inherited,
                         false, "");
        stack.back().text_start = text_buffer.length();
    }
    tag_type result = tag_inline;
    if (ended < stack.size())
        result = close_off_tags_on_stack(s_info, ended, text_buffer, text_start, tag_start, empty);
    if (empty) return result;

    if (result == tag_ends_segment) {
        // The elements this tag ends close the segment: the tag opens the next one.
        if (!m_cross_segment_info) m_cross_segment_info = new cross_segment_info_type;
        // The tag is not pushed here but carried as an element that has not begun yet. Its start
        // offset becomes the end of this segment in finish_segment, and restore_stack opens it in
        // the next one.
        m_cross_segment_info->markups.push_back(cross_segment_info_type::cont_markup(
            m_cross_segment_info->arena, name, false, removed, region_removed || inherited, &m,
            language, m_offset));
        return tag_ends_segment;
    }
    // A start tag that is not embedded breaks the text even when it ends no other element. If
    // closing has already ended the unit, the text has been added and must not be added twice.
    if (result == tag_inline && !embedded) {
        result = tag_ends_text_unit;
        if (!inherited) add_text_unit_to_segment(s_info, text_buffer, text_start, tag_start);
    }
    // The surrounding language ends where the tag begins. This must happen before the push, or the
    // search would find the new element itself. A stretch that starts at the current offset, as
    // when closing has just restarted it, has nothing to record.
    if (*language) {
        uint n = first_language_change(s_info, static_cast<uint>(stack.size()));
        uint start = n < stack.size() ? stack[n].language_start : m_language_start_offset;
        if (start != m_offset) record_language_setting(s_info, n, tag_start);
    }
    add_tag_to_stack(s_info, first_non_remove_markup(s_info, static_cast<uint>(stack.size())), m,
                     removed, region_removed || inherited, language);
    // While text runs on, the element starts at the buffer's present length; after a break it
    // starts at 0 in the next buffer.
    stack.back().text_start = result == tag_inline ? text_buffer.length() : 0;
    return result;
}

html_generator_implementation::tag_type html_generator_implementation::process_end_markup(
    segment_info_type& s_info, extensible_array<character>& text_buffer, uint text_start,
    extensible_array<character>& tag_buffer, uint tag_start) {
    if (tag_buffer.length() < 2)
        throw internal_assertion_failure("assertion failed (n < s_length) in ../common/inc/ostrale-extend");
    if (tag_buffer[1].code() != forward_slash)
        throw internal_assertion_failure("assertion failed (tag_buf[1] == '/') in html-generator");
    bool flag = false;
    uint name_end = find_tag_name(tag_buffer, false, flag);
    // An end tag without a name closes nothing and becomes a plain gap in the text.
    if (name_end <= 2) {
        set_pending(meta_data_type::meta_text, m_offset, m_line);
        return tag_inline;
    }
    text name = view_of(tag_buffer, 2, name_end);
    std::vector<markup_info>& stack = s_info.tag_stack;
    uint size = static_cast<uint>(stack.size());
    uint i = corresponding_start_tag(s_info, name);
    // In strict mode the match must be the innermost entry. With three entries, index 2 passes,
    // index 1 means inner elements lack end tags, and index 3, the stack size, means there is no
    // matching start tag.
    if (m_strict && i + 1 != size) {
        message text(256);
        if (i < size)
            text << m_message_prefix.ptr() << "\"" << stack.back().name
                 << "\" missing end tag in the block at line " << m_line << ".";
        else
            text << m_message_prefix.ptr() << "\"" << name << "\" missing matching start tag at line "
                 << m_line << ".";
        throw html_wrong_syntax(static_cast<char*>(text), m_line);
    }
    tag_type result = tag_inline;
    if (i < size) {
        // Outside strict mode the entries above the match are closed along with it.
        result = close_off_tags_on_stack(s_info, i, text_buffer, text_start, tag_start, false);
    } else if (m_rules && !m_rules->is_embedded(name)) {
        // An end tag without a partner still separates text when its name is not an embedded one.
        add_text_unit_to_segment(s_info, text_buffer, text_start, tag_start);
        result = tag_ends_text_unit;
    }
    set_pending(meta_data_type::meta_text, m_offset, m_line);
    return result;
}

// Decides from the rules what closing these entries ends, then records language, closes them and
// adds the text. Without rules the result stays inline.
html_generator_implementation::tag_type html_generator_implementation::close_off_tags_on_stack(
    segment_info_type& s_info, uint from, extensible_array<character>& text_buffer,
    uint text_start, uint tag_start, bool pop_top) {
    std::vector<markup_info>& stack = s_info.tag_stack;
    if (from >= stack.size())
        throw internal_assertion_failure(
            "assertion failed (from < s_info.tag_stack.size()) in html-generator");
    tag_type result = tag_inline;
    if (m_rules) {
        // Closing an entry with a priority ends the segment unless an entry that stays open ranks
        // higher. Closing priority 2 under an open 3 does not end it; under an open 2 it does.
        uint highest = 0;
        for (size_t i = from; i < stack.size(); ++i) {
            uint p = stack[i].priority;
            if (p > 0 && p >= highest) {
                result = tag_ends_segment;
                highest = p;
            }
        }
        for (uint i = 0; i < from; ++i) {
            uint p = stack[i].priority;
            if (p > 0 && p > highest) {
                result = tag_inline;
                break;
            }
        }
        // Failing that, one entry that is not embedded is enough to end the text unit.
        if (result != tag_ends_segment)
            for (size_t i = from; i < stack.size(); ++i)
                if (!stack[i].embedded) {
                    result = tag_ends_text_unit;
                    break;
                }
    }
    uint size = static_cast<uint>(stack.size());
    uint n = first_language_change(s_info, size);
    // If the innermost language belongs to an entry being closed, its stretch ends at the tag and
    // the next outer language resumes after it. This has to run while the entries are still on the
    // stack.
    if (from <= n && n < size) {
        record_language_setting(s_info, n, tag_start);
        update_lang_start_offset(s_info, first_language_change(s_info, from), m_offset);
    } else if (result == tag_ends_segment) {
        record_language_setting(s_info, n, tag_start);
        update_lang_start_offset(s_info, n, m_offset);
    }
    if (pop_top) {
        if (stack.empty())
            throw internal_assertion_failure("assertion failed (!s_info.tag_stack.empty()) in html-generator");
        // Takes off the temporary entry of an empty element, so it does not pass through
        // close_entries and keeps the end already set.
        stack.pop_back();
    }
    bool dropped = !stack.empty() && stack.back().region_removed;
    // Closing first puts the elements in closed_markups, from which the text unit below hands out
    // their pieces.
    close_entries(s_info, from, text_buffer.length(), tag_start);
    if (result != tag_inline && !dropped)
        add_text_unit_to_segment(s_info, text_buffer, text_start, tag_start);
    return result;
}

// The stack of open elements ----------------------------------------------

// Closes every entry above index from: its text ends at the text buffer's
// length, its markup at end; recorded ones wait for their text pieces.
void html_generator_implementation::close_entries(segment_info_type& s_info, uint from, uint text_length,
                                                  uint end) {
    std::vector<markup_info>& stack = s_info.tag_stack;
    while (stack.size() > from) {
        markup_info& top = stack.back();
        top.text_end = text_length;
        if (!top.not_recorded) {
            top.recorded->s_end = end;
            // The copy must be taken before pop_back, since top refers into the stack.
            s_info.closed_markups.push_back(top);
        }
        stack.pop_back();
    }
}

void html_generator_implementation::add_tag_to_stack(segment_info_type& s_info, uint parent,
                                                     markup& m, bool removed, bool region_removed,
                                                     const char* language) {
    std::vector<markup_info>& stack = s_info.tag_stack;
    // Tested before anything is recorded, so the exception leaves the segment's element tree as it
    // was. With a limit of 100, the hundredth nested element is accepted and the next one throws.
    if (stack.size() >= m_maximum_markup_depth) {
        message text(256);
        text << "HTML: the number of nested tags in the document exceeds the "
             << "maximum-markup-depth value, " << m_maximum_markup_depth << ".";
        throw unbalanced_markup(static_cast<char*>(text), m_maximum_markup_depth);
    }
    markup* recorded = nullptr;
    if (!removed && !region_removed) {
        // A parent index equal to the stack size means there is no recorded ancestor, and the
        // element goes to the segment's top level. The entry keeps a pointer to the stored markup,
        // because end, texts and attributes set later must reach that one and not m.
        if (parent < stack.size() && stack[parent].recorded) {
            sequence<markup>& children = stack[parent].recorded->s_markups;
            recorded = &*children.insert(children.end(), m);
        } else {
            fillable_segment_with_offset_interface& segment = s_info.segment;
            recorded = &*segment.insert_markup_before(segment.end_markup(), m);
        }
    }
    stack.push_back(markup_info(m.s_name, removed, region_removed, recorded,
                                language ? language : "", m_offset, m.s_number));
    if (m_rules) {
        stack.back().priority = m_rules->segment_priority(m.s_name);
        stack.back().embedded = m_rules->is_embedded(m.s_name);
    }
}

// Searches downwards from the entry below n, so n itself is excluded. With n at 3, entry 2 removed
// and entry 1 recorded, it returns 1. If none is found it returns the stack size.
uint html_generator_implementation::first_non_remove_markup(segment_info_type& s_info, uint n) const {
    const std::vector<markup_info>& stack = s_info.tag_stack;
    for (uint i = n < stack.size() ? n : static_cast<uint>(stack.size()); i > 0; --i)
        if (!stack[i - 1].not_recorded) return i - 1;
    return static_cast<uint>(stack.size());
}

// Finds the innermost entry below n that sets a language. The stack size as result stands for the
// document's default language, and the two language methods further down read it that way.
uint html_generator_implementation::first_language_change(segment_info_type& s_info, uint n) const {
    const std::vector<markup_info>& stack = s_info.tag_stack;
    for (uint i = n < stack.size() ? n : static_cast<uint>(stack.size()); i > 0; --i)
        if (*stack[i - 1].language) return i - 1;
    return static_cast<uint>(stack.size());
}

uint html_generator_implementation::corresponding_start_tag(segment_info_type& s_info,
                                                            const text& name) const {
    const std::vector<markup_info>& stack = s_info.tag_stack;
    // Searching from the top matches the innermost of several open elements with the same name.
    for (size_t i = stack.size(); i > 0; --i)
        if (same_name(stack[i - 1].name, name)) return static_cast<uint>(i - 1);
    return static_cast<uint>(stack.size());
}

uint html_generator_implementation::first_tag_optionally_ended(segment_info_type& s_info,
                                                               const text& name) const {
    const std::vector<markup_info>& stack = s_info.tag_stack;
    if (!m_rules || stack.empty() || !m_rules->ends_any(name)) return static_cast<uint>(stack.size());
    // The innermost entry that the new tag may end is chosen, and the caller closes what lies
    // above it as well. If a rule lets li end li, the stack ul, li, b gives 1, so both b and li
    // close.
    for (size_t i = stack.size(); i > 0; --i)
        if (m_rules->ends_optionally(name, stack[i - 1].name)) return static_cast<uint>(i - 1);
    return static_cast<uint>(stack.size());
}

// Stretches are only collected here; add_language_to_segment writes them once the segment's end is
// known. The start comes from the same place that update_lang_start_offset changes, so a caller
// that goes on in the same language must update it afterwards.
void html_generator_implementation::record_language_setting(segment_info_type& s_info, uint i,
                                                            uint end) {
    segment_info_type::recorded_language r;
    if (i < s_info.tag_stack.size()) {
        r.language = s_info.tag_stack[i].language;
        r.start = s_info.tag_stack[i].language_start;
    } else {
        r.language = s_info.keep(m_language.ptr());
        r.start = m_language_start_offset;
    }
    r.end = end;
    s_info.language_settings.push_back(r);
}

void html_generator_implementation::update_lang_start_offset(segment_info_type& s_info, uint i,
                                                             uint start) {
    if (i < s_info.tag_stack.size())
        s_info.tag_stack[i].language_start = start;
    else
        m_language_start_offset = start;
}

// Neighbouring stretches in one language become one setting, including the tag between them.
// Stretches en 0 to 40, en 44 to 90 and de 95 to 120 give en 0 to 90 and de 95 to 120.
void html_generator_implementation::add_language_to_segment(segment_info_type& s_info) {
    std::vector<segment_info_type::recorded_language>& all = s_info.language_settings;
    fillable_segment_with_offset_interface& segment = s_info.segment;
    for (size_t i = 0; i < all.size();) {
        size_t j = i + 1;
        while (j < all.size() && char_ptr_utils::char_ptr_equal(all[j].language, all[i].language)) ++j;
        segment.insert_language_setting_before(
            segment.end_language_setting(),
            language_setting(all[i].language, all[i].start, all[j - 1].end,
                             s_info.language_setting_count++));
        i = j;
    }
    all.clear();
}

void html_generator_implementation::backup_stack(segment_info_type& s_info) {
    std::vector<markup_info>& stack = s_info.tag_stack;
    if (stack.empty()) return;
    if (!m_cross_segment_info) m_cross_segment_info = new cross_segment_info_type;
    sequence<cross_segment_info_type::cont_markup>& carried = m_cross_segment_info->markups;
    // The insertion point stays fixed, so the open elements land in stack order, outermost first,
    // ahead of a start tag that is already waiting. Open html and body with a waiting p give html,
    // body, p.
    sequence<cross_segment_info_type::cont_markup>::iterator before = carried.begin();
    for (markup_info& e : stack) {
        before.insert_before(cross_segment_info_type::cont_markup(
            m_cross_segment_info->arena, e.name, true, e.not_recorded, e.region_removed,
            e.recorded, e.language, m_offset));
        if (e.recorded) e.recorded->s_continues_later = true;
    }
    // The entries point at markups of the segment now being finished and must not be used for the
    // next one.
    stack.clear();
}

// Rebuilds the carried elements in list order, so that a parent is on the stack before its
// children look for it. Names, attributes and languages are copied, because the arena holding them
// is deleted at the end.
void html_generator_implementation::restore_stack(segment_info_type& s_info) {
    if (!s_info.tag_stack.empty())
        throw internal_assertion_failure("assertion failed (s_info.tag_stack.empty()) in html-generator");
    if (!m_cross_segment_info) return;
    suballocator& arena = s_info.segment.get_suballocator();
    for (sequence<cross_segment_info_type::cont_markup>::iterator c = m_cross_segment_info->markups.begin();
         c != m_cross_segment_info->markups.end(); ++c) {
        markup m(arena, copy_text(arena, c->name), c->continued, c->start_offset, s_info.markup_count++);
        m.s_first_position = c->after_start_1;
        m.s_second_position = c->after_start_2;
        add_tag_to_stack(s_info, first_non_remove_markup(s_info, static_cast<uint>(s_info.tag_stack.size())),
                         m, c->not_recorded, c->region_removed, s_info.keep(c->language.ptr()));
        markup_info& top = s_info.tag_stack.back();
        if (top.recorded)
            for (sequence<markup::attribute_value_pair>::iterator a = c->attributes.begin();
                 a != c->attributes.end(); ++a)
                top.recorded->s_attributes.push_back(markup::attribute_value_pair(
                    copy_text(arena, a->attribute()), copy_text(arena, a->value())));
        top.text_start = 0;
    }
    delete m_cross_segment_info;
    // Must be null again, or finish_segment would take an old element's start for the end of this
    // segment.
    m_cross_segment_info = nullptr;
}

}  // namespace ostrale
