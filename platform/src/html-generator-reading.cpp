// Lexical reading of the markup generator: characters and lines, text, tags,
// comments and literal content, character references, tag names and
// attributes, and the meta charset found in an attribute.
#include <cstring>

#include "html-generator.h"

namespace ostrale {

namespace {

// Line counting in tag buffers treats CR, LF and the pair CR LF as one line end: a CR counts, an
// LF counts unless a CR stands right before it.
const uint cr = 0x0D;
const uint lf = 0x0A;

// Blanks of markup: U+0020 and U+0009 to U+000D, nothing else.
inline bool is_blank(uint c) { return c == 0x20 || (c >= 0x09 && c <= 0x0D); }
// Setting bit 0x20 folds upper case onto lower case, so one range test serves both: 'A' (0x41)
// becomes 0x61, while '@' (0x40) becomes 0x60 and '[' (0x5B) becomes 0x7B, both outside the range.
inline bool is_ascii_letter(uint c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
inline bool is_ascii_digit(uint c) { return c >= '0' && c <= '9'; }

// The range is half open. An empty range gives an empty text without indexing the buffer, which
// matters when from equals the buffer's length.
inline text view_of(extensible_array<character>& buffer, uint from, uint to) {
    return from < to ? text(&buffer[from], to - from) : text();
}

}  // namespace

// Utilities ------------------------------------------------------------------

void normalize_to_lowercase(extensible_array<character>& buffer, uint from, uint to) {
    // Works on the half-open range from..to and changes A to Z alone, for example 0x41 to 0x61;
    // other characters, accented letters included, stay as they are.
    if (!(from <= to && to <= buffer.length()))
        throw internal_assertion_failure(
            "assertion failed (from <= to && to <= str.length()) in html-generator");
    for (uint i = from; i < to; ++i) {
        uint c = buffer[i].code();
        if (c >= 'A' && c <= 'Z') buffer[i] = character(c + 0x20);
    }
}

// The comparison is exact and folds no case. Callers that want "META" to match "meta" must
// lowercase the text beforehand, as find_tag_name() does. Bytes of s are sign-extended, so 0xE9
// becomes 0xFFFFFFE9; the names compared in this way are plain ASCII.
bool is_case_equal(const text& t, const char* s) {
    uint n = char_ptr_utils::char_ptr_length(s);
    if (t.length() != n) return false;
    const character* c = t.characters();
    for (uint i = 0; i < n; ++i)
        if (c[i].code() != static_cast<uint>(static_cast<int>(static_cast<signed char>(s[i])))) return false;
    return true;
}

// Folds ASCII letters on both sides and leaves its arguments unchanged; other characters must
// match exactly.
bool text_case_insensitive_equal(const text& a, const text& b) {
    uint n = a.length();
    if (n != b.length()) return false;
    for (uint i = 0; i < n; ++i) {
        uint x = a.characters()[i].code(), y = b.characters()[i].code();
        if (x >= 'A' && x <= 'Z') x += 0x20;
        if (y >= 'A' && y <= 'Z') y += 0x20;
        if (x != y) return false;
    }
    return true;
}

// Both strings must hold at least n bytes before their terminator, or the call throws. Bytes
// compare as signed, so 0xE9 sorts before 'a'.
int compare(const char* s1, const char* s2, uint n) {
    if (char_ptr_utils::char_ptr_length(s1) < n)
        throw internal_assertion_failure(
            "assertion failed (char_ptr_utils::char_ptr_length(s1) >= n) in html-generator");
    if (char_ptr_utils::char_ptr_length(s2) < n)
        throw internal_assertion_failure(
            "assertion failed (char_ptr_utils::char_ptr_length(s2) >= n) in html-generator");
    for (uint i = 0; i < n; ++i) {
        signed char a = static_cast<signed char>(s1[i]), b = static_cast<signed char>(s2[i]);
        if (a < b) return -1;
        if (a > b) return 1;
    }
    return 0;
}

// Returns the length of haystack when nothing matches, so callers compare the result with that
// length. The bound p + n <= h also keeps compare() within its precondition. For "abcabc", "bc"
// and start 2 the result is 4.
uint find_substring(const char* haystack, const char* needle, uint start) {
    uint h = char_ptr_utils::char_ptr_length(haystack);
    uint n = char_ptr_utils::char_ptr_length(needle);
    for (uint p = start; p + n <= h; ++p)
        if (compare(haystack + p, needle, n) == 0) return p;
    return h;
}

// Appends to whatever destination already holds. The cast gives access to the array's index
// operator; source is read and not changed.
void copy_characters(const extensible_array<character>& source, extensible_array<character>& destination) {
    extensible_array<character>& s = const_cast<extensible_array<character>&>(source);
    for (uint i = 0, n = s.length(); i < n; ++i) destination.append(s[i]);
}

// Characters with codes of 0xFF and above are dropped, so the string can be shorter than size - 1,
// and it is empty when nothing is left. The array has room for the full length plus the
// terminator, whatever is dropped.
char_string_from_text::char_string_from_text(const text& t) : size(t.length() + 1), bytes(new char[t.length() + 1]) {
    uint k = 0;
    for (uint i = 0, n = t.length(); i < n; ++i) {
        uint c = t.characters()[i].code();
        if (c < 0xFF) bytes[k++] = static_cast<char>(c);
    }
    bytes[k] = 0;
}

char_string_from_text::~char_string_from_text() { delete[] bytes; }

// Records what the next reading step starts with and where that begins. The buffer is emptied
// here, so carried characters have to be copied in after this call, not before.
void html_generator_implementation::set_pending(uint kind, uint offset, uint line) {
    m_meta_data.kind = kind;
    m_meta_data.offset = offset;
    m_meta_data.line = line;
    m_meta_data.buffer.resize(0);
}

// Does not return: it throws html_wrong_syntax with the line both in the message and as a separate
// value. Callers rely on this and have no return of their own after it.
void html_generator_implementation::syntax_error(const char* what, uint line) {
    message text(256);
    text << m_message_prefix.ptr() << what << line << ".";
    throw html_wrong_syntax(static_cast<char*>(text), line);
}

// Characters -----------------------------------------------------------------

bool html_generator_implementation::input_left() {
    // Tells whether another character can be had, decoding more input once the decoded characters
    // are used up. Asking this before peek_character() lets a reader handle the end of input as an
    // ordinary case rather than as an end_of_file exception.
    bstream_unicode_buffer& in = *m_unicode_buffer;
    if (in.read_position != in.character_count) return true;
    in.read_position = 0;
    return in.refill_more();
}

// Consumes one character. The fast loops of read_text() and read_tag() call take() directly, so
// anything that must happen for every consumed character belongs in take(), not here.
character html_generator_implementation::read_character() {
    bstream_unicode_buffer& in = *m_unicode_buffer;
    character c = in.read_position < in.character_count ? in.characters[in.read_position]
                                                         : in.peek_character();
    take(c);
    return c;
}

// Text -------------------------------------------------------------------------

void html_generator_implementation::read_text(segment_info_type& s_info,
                                              extensible_array<character>& text_buffer,
                                              bool reference_pending, uint reference_offset) {
    // When a reference was carried over from the previous segment, text_buffer must already hold
    // its beginning at index 0, because reading resumes there. An end_of_file is not caught in
    // this method; it reaches the caller with the text read so far still in text_buffer.
    uint reference_start = 0;
    bool pending = reference_pending;
    const bool configured = m_rules != nullptr;
    m_segment_full = false;
    for (;;) {
        if (pending) {
            pending = false;
            // A reference that opens its segment is read whole: carrying it
            // again would start the next segment at the same place.
            bool limited = configured && reference_offset != m_segment_start_offset;
            bool stopped = limited && m_offset >= m_segment_limit_offset;
            if (!stopped) stopped = read_reference(text_buffer, limited);
            uint length = text_buffer.length();
            // Only a reference closed by ';' is replaced; others stay in the text as written. With
            // "x&#65;" the buffer becomes "xA" and the gap is recorded at length 2 with 4
            // characters lost, which lets positions in the text be related to the input again.
            if (length > 0 && text_buffer[length - 1].code() == ';') {
                uint d = map_reference(text_buffer, reference_start, length, reference_start);
                if (d > 0) s_info.text_gaps.push_back(text_unit::text_gap(text_buffer.length(), d, true));
            } else if (stopped) {
                // The unfinished reference moves out of this segment into the pending data, with
                // its own start offset, so that the next segment can complete it.
                set_pending(meta_data_type::meta_text, reference_offset, m_line);
                m_meta_data.copy_buffer(text_buffer, reference_start, text_buffer.length());
                text_buffer.resize(reference_start);
                m_segment_full = true;
                return;
            }
        }
        // A run of ordinary characters already decoded and short of every
        // segment limit needs none of the checks below.
        bstream_unicode_buffer& in = *m_unicode_buffer;
        // The + 1 leaves the character that reaches the boundary to the checked path below: with a
        // boundary of 100 this loop stops at offset 99. '<' and '&' are left unconsumed for the
        // same path.
        while (in.read_position < in.character_count && (!configured || m_offset + 1 < m_segment_boundary_offset)) {
            character next = in.characters[in.read_position];
            uint code = next.code();
            if (code == '<' || code == '&') break;
            take(next);
            text_buffer.append(next);
        }
        character c = read_character();
        text_buffer.append(c);
        uint code = c.code();
        if (code == '<') {
            // A '<' that is the very last character cannot open a tag; tolerant reading keeps it
            // as text.
            if (!input_left()) {
                if (m_strict) syntax_error("Tag not ended properly at line ", m_line);
            } else {
                uint d = m_unicode_buffer->peek_character().code();
                // A '<' before a blank, '>' or another '<' is no tag either, so tolerant reading
                // keeps "a < b" whole.
                if (is_blank(d) || d == '>' || d == '<') {
                    if (m_strict) {
                        message what(64);
                        what << "'<' is a tag delimeter, " << "tag name cannot start with '"
                             << character(d) << "' at line ";
                        syntax_error(static_cast<char*>(what), m_line);
                    }
                } else {
                    // The '<' is already consumed, so the tag starts at m_offset - 1. The
                    // character moves from the text to the pending tag, and the rest of the tag is
                    // still to be read from the stream.
                    set_pending(meta_data_type::meta_tag, m_offset - 1, m_line);
                    m_meta_data.buffer.append(c);
                    text_buffer.resize(text_buffer.length() - 1);
                    if (configured && m_offset >= m_segment_limit_offset) m_segment_full = true;
                    return;
                }
            }
        } else if (code == '&') {
            // The reference is read at the top of the next round, which lets one piece of code
            // serve both new references and those carried over.
            pending = true;
            reference_offset = m_offset - 1;
            reference_start = text_buffer.length() - 1;
        }
        // The boundary is soft and waits for a blank, so that words stay whole; the limit is hard
        // and cuts anywhere. With 80 and 100, text with a blank at 85 ends there, while an
        // unbroken run goes on to 100.
        if (configured && ((m_offset >= m_segment_boundary_offset && is_blank(code)) ||
                           m_offset >= m_segment_limit_offset)) {
            m_segment_full = true;
            set_pending(meta_data_type::meta_text, m_offset, m_line);
            return;
        }
    }
}

// Tags, comments and literal content ---------------------------------------------

// A reader reached the segment's hard limit inside a tag: a tag that began
// the segment is skipped to its end, any other is read again next time.
void html_generator_implementation::stop_tag_at_limit(extensible_array<character>& tag_buffer,
                                                      uint start_offset, uint start_line) {
    m_segment_full = true;
    // Carrying over a tag that opened the segment would start the next segment at the same offset
    // with the same tag, and reading would never advance.
    if (start_offset == m_segment_start_offset) {
        set_pending(meta_data_type::meta_skip_tag, m_offset, m_line);
    } else {
        // The pending data takes over everything read so far, so these characters need not come
        // from the stream a second time.
        set_pending(meta_data_type::meta_tag, start_offset, start_line);
        m_meta_data.copy_buffer(tag_buffer, 0, tag_buffer.length());
    }
}

void html_generator_implementation::read_tag(extensible_array<character>& tag_buffer,
                                             uint start_offset, uint start_line) {
    // Stops at the first '>', even one inside a quoted value. On return the buffer ends in '>', or
    // m_segment_full is set, or the input ended during tolerant reading and the tag lacks its '>'.
    m_segment_full = false;
    bstream_unicode_buffer& in = *m_unicode_buffer;
    try {
        for (;;) {
            // The decoded rest of the tag, short of the segment limit.
            while (in.read_position < in.character_count && (!m_rules || m_offset + 1 < m_segment_limit_offset)) {
                character c = in.characters[in.read_position];
                take(c);
                tag_buffer.append(c);
                if (c.code() == '>') return;
            }
            character c = read_character();
            tag_buffer.append(c);
            // Testing for '>' before the limit lets a tag that ends exactly at the limit count as
            // complete.
            if (c.code() == '>') return;
            if (m_rules && m_offset >= m_segment_limit_offset) {
                stop_tag_at_limit(tag_buffer, start_offset, start_line);
                return;
            }
        }
    } catch (end_of_file&) {
        if (m_strict) syntax_error("EOF detected, tag does not ended with '>' at line ", m_line);
    }
}

// The caller passes the last character it consumed; if that is already '>', nothing more is read.
// A tag longer than a segment is skipped in several steps, with meta_skip_tag pending between
// them, and text follows once the end is found.
void html_generator_implementation::skip_to_end_of_tag(character current) {
    try {
        while (current.code() != '>') {
            current = read_character();
            if (m_rules && m_offset >= m_segment_limit_offset) {
                m_segment_full = true;
                set_pending(meta_data_type::meta_skip_tag, m_offset, m_line);
                return;
            }
        }
        set_pending(meta_data_type::meta_text, m_offset, m_line);
    } catch (end_of_file&) {
        if (m_strict) syntax_error("EOF detected, tag does not end with '>' at line ", m_line);
        // For tolerant reading the end of input closes the tag, so the state is the same as after
        // a '>'.
        set_pending(meta_data_type::meta_text, m_offset, m_line);
    }
}

void html_generator_implementation::read_comment(extensible_array<character>& tag_buffer,
                                                 uint start_offset, uint start_line) {
    try {
        for (;;) {
            character c = read_character();
            tag_buffer.append(c);
            if (c.code() != '>') {
                if (m_rules && m_offset >= m_segment_limit_offset) {
                    stop_tag_at_limit(tag_buffer, start_offset, start_line);
                    return;
                }
                continue;
            }
            uint length = tag_buffer.length();
            // A declaration such as "<!DOCTYPE html>" does not open with "<!--" and ends at its
            // first '>'. The length test covers "<!-->" and also guards the indexing below.
            if (length <= 5) return;
            if (tag_buffer[2].code() != '-' || tag_buffer[3].code() != '-') return;
            // One more hyphen right after "<!--" lets the first '>' end the comment, as in
            // "<!--->".
            if (tag_buffer[4].code() == '-') return;
            // A comment opened by "<!--" ends at "--", optional blanks, then '>'.
            uint j = length - 2;
            while (j > 4 && is_blank(tag_buffer[j].code())) --j;
            // Requiring j > 4 keeps the opening hyphens at 2 and 3 from serving as the closing
            // ones. In "<!--a-- >" j moves from the blank at 7 to 6, and the hyphens at 6 and 5
            // end the comment; "<!--a->" reads on.
            if (j > 4 && tag_buffer[j].code() == '-' && tag_buffer[j - 1].code() == '-') return;
        }
    } catch (end_of_file&) {
        if (m_strict) syntax_error("EOF detected while reading comment at line ", m_line);
    }
}

void html_generator_implementation::read_literals(extensible_array<character>& text_buffer,
                                                  uint offset, const text& element_name) {
    // Characters already in the buffer are a possible end tag carried over from the previous
    // segment; it starts at index 0 and at the given offset. An empty buffer means there is no
    // such candidate.
    bool candidate = text_buffer.length() > 0;
    uint candidate_start = 0;
    uint candidate_offset = offset;
    uint candidate_line = m_line;
    const uint wanted = element_name.length() + 3;  // "</", the name, a blank or '>'
    m_segment_full = false;
    for (;;) {
        character c = read_character();
        text_buffer.append(c);
        uint code = c.code();
        uint length = text_buffer.length();
        // A later "</" replaces an earlier candidate, so the content may contain such sequences
        // without hiding the real end tag.
        if (code == '<' && input_left() && m_unicode_buffer->peek_character().code() == '/') {
            candidate = true;
            candidate_start = length - 1;
            candidate_offset = m_offset - 1;
            candidate_line = m_line;
        }
        bool found = false;
        if (candidate) {
            // A candidate is judged when a blank or '>' arrives, or dropped once it is too long.
            // For "script" wanted is 9: "</script>" fits and "</SCRIPT " does too, while
            // "</scripts" is dropped at its ninth character.
            uint held = length - candidate_start;
            if (is_blank(code) || code == '>') {
                if (held == wanted && text_buffer[candidate_start].code() == '<' &&
                    text_buffer[candidate_start + 1].code() == '/' &&
                    text_case_insensitive_equal(view_of(text_buffer, candidate_start + 2, length - 1),
                                                element_name))
                    found = true;
                else
                    candidate = false;
            } else if (held >= wanted) {
                candidate = false;
            }
        }
        if (found) {
            // The end tag leaves the literal content and becomes the pending tag, together with
            // the blank or '>' that confirmed it.
            set_pending(meta_data_type::meta_tag, candidate_offset, candidate_line);
            m_meta_data.copy_buffer(text_buffer, candidate_start, length);
            text_buffer.resize(candidate_start);
            return;
        }
        if (m_rules && m_offset >= m_segment_limit_offset) {
            m_segment_full = true;
            // An undecided candidate such as "</scr" goes over to the next segment, so an end tag
            // is recognized even when the limit falls inside it. Without a candidate the pending
            // buffer stays empty.
            if (candidate) {
                set_pending(meta_data_type::meta_literal, candidate_offset, candidate_line);
                m_meta_data.copy_buffer(text_buffer, candidate_start, length);
                text_buffer.resize(candidate_start);
            } else {
                set_pending(meta_data_type::meta_literal, m_offset, m_line);
            }
            return;
        }
    }
}

// Character references ---------------------------------------------------------

bool html_generator_implementation::read_reference(extensible_array<character>& text_buffer, bool limited) {
    // Expects the '&' in text_buffer already. Characters are peeked at first, so one that cannot
    // belong to the reference stays in the stream; a ';' is consumed. The result is true when the
    // segment limit cut the reference short, and then the strict check for ';' is not made.
    uint last = 0;
    for (;;) {
        if (!input_left()) break;
        uint c = m_unicode_buffer->peek_character().code();
        last = c;
        if (is_ascii_letter(c) || is_ascii_digit(c) || c == '#') {
            text_buffer.append(read_character());
            if (limited && m_offset >= m_segment_limit_offset) return true;
        } else {
            if (c == ';') text_buffer.append(read_character());
            break;
        }
    }
    if (m_strict && last != ';')
        syntax_error("EOF detected, reference missing ';' as delimiter at line ", m_line);
    return false;
}

uint html_generator_implementation::find_reference_end_in_tag(
    const extensible_array<character>& tag_buf, uint start, uint end) {
    // Returns the index just past the reference, with its ';' if it has one. In tolerant reading
    // "&amp;x" gives 5 from start 0 and "&amp x" gives 4. A '#' is accepted right after the '&'
    // alone.
    extensible_array<character>& buf = const_cast<extensible_array<character>&>(tag_buf);
    for (uint i = start + 1; i < end; ++i) {
        uint c = buf[i].code();
        if (is_ascii_letter(c) || is_ascii_digit(c)) continue;
        if (c == '#' && i == start + 1) continue;
        if (c == ';') return i + 1;
        if (m_strict) syntax_error("Reference missing ';' as delimiter at line ", m_line);
        return i;
    }
    return end;
}

// Writes the character for the reference at replace_offset, which must not lie after its start,
// and returns how many characters were saved. An unresolved reference is moved there unchanged and
// the result is 0. In text the reference ends the buffer, which is then shortened; inside a tag
// the buffer keeps its length and the caller tracks the write position.
uint html_generator_implementation::map_reference(extensible_array<character>& buf,
                                                  uint ref_start_index, uint ref_end_index,
                                                  uint replace_offset) {
    if (ref_end_index > buf.length())
        throw internal_assertion_failure("assertion failed (ref_end_index <= buf.length()) in html-generator");
    const bool ends_buffer = ref_end_index == buf.length();
    if (!ends_buffer && replace_offset > ref_start_index)
        throw internal_assertion_failure("assertion failed (replace_offset <= ref_start_index) in html-generator");
    if (ref_start_index > ref_end_index || replace_offset > ref_start_index)
        throw internal_assertion_failure("assertion failed (replace_offset <= ref_start_index) in html-generator");
    const uint length = ref_end_index - ref_start_index;

    bool resolved = false;
    uint code = 0;
    // The shortest form worth looking up is '&', one character and ';'. The body excludes both
    // delimiters.
    if (length > 2 && buf[ref_end_index - 1].code() == ';') {
        text body(&buf[ref_start_index + 1], length - 2);
        if (body.length() > 1 && body.characters()[0].code() == '#') {
            uint second = body.characters()[1].code();
            // "&#65;" is read from index 1 in base 10 and "&#x41;" from index 2 in base 16; both
            // give 65. A body of two characters has nothing after an 'x', so it takes the decimal
            // path.
            if (body.length() == 2 || (second != 'x' && second != 'X'))
                resolved = m_reference_map.find_numeric(body, 1, 10, m_favor_cp1252_numeric_references, code);
            else
                resolved = m_reference_map.find_numeric(body, 2, 16, m_favor_cp1252_numeric_references, code);
            // Beyond Unicode: strict reading reports it through the encoder's failure;
            // tolerant reading keeps the reference as written.
            if (resolved && code > 0x10FFFF && !m_strict) resolved = false;
        } else {
            resolved = m_reference_map.find_entity(body, code);
        }
    }

    character replacement[4];
    uint k = 0;
    if (resolved) {
        uchar bytes[4];
        uint n = m_utf8_encoder.convert_character(character(code), bytes);
        m_utf8_decoder.reset();
        character decoded[12];
        k = m_utf8_decoder.convert_byte_string(bytes, n, decoded, true);
        // The replacement must not be longer than the reference: since it also starts no later,
        // the write cannot reach characters that have not been read yet.
        if (k > length || k > 4)
            throw internal_assertion_failure("assertion failed (sz <= ref_text_len) in html-generator");
        for (uint i = 0; i < k; ++i) replacement[i] = decoded[i];
        for (uint i = 0; i < k; ++i) buf[replace_offset + i] = replacement[i];
    } else {
        k = length;
        // Copying upwards is right for overlapping ranges because the target lies before the
        // source.
        if (replace_offset != ref_start_index)
            for (uint i = 0; i < k; ++i) buf[replace_offset + i] = buf[ref_start_index + i];
    }
    if (ends_buffer)
        buf.resize(replace_offset + k);
    else if (replace_offset + k > ref_end_index)
        throw internal_assertion_failure("assertion failed (replace_offset <= ref_end_index) in html-generator");
    return resolved ? length - k : 0;
}

// Tag names and attributes -------------------------------------------------------

uint html_generator_implementation::find_tag_name(extensible_array<character>& tag_buf, bool start_tag,
                                                  bool& empty_element) {
    // Returns the index just past the name and lowercases the buffer up to there. empty_element is
    // set to true but never cleared, so the caller has to initialize it.
    uint length = tag_buf.length();
    if (length == 0 || tag_buf[0].code() != '<')
        throw internal_assertion_failure("assertion failed (tag_buf[0] == less_than) in html-generator");
    if (m_strict && tag_buf[length - 1].code() != '>')
        throw internal_assertion_failure("assertion failed (tag_buf[len - 1] == greater_than) in html-generator");
    if (!start_tag && (length < 2 || tag_buf[1].code() != '/'))
        throw internal_assertion_failure("assertion failed (tag_buf[1] == forward_slash) in html-generator");
    uint end = length;
    for (uint i = 0; i < length; ++i) {
        uint c = tag_buf[i].code();
        if (is_blank(c)) {
            end = i;
            break;
        }
        if (c == '>') {
            end = i;
            // In "<br/>" the '>' is at 4 and the '/' at 3, so the name ends at 3 and reads "br".
            if (m_strict && start_tag && i > 0 && tag_buf[i - 1].code() == '/') {
                empty_element = true;
                end = i - 1;
            }
            break;
        }
        // Comments and declarations get the bare name "!"; find_properties() recognizes that name
        // and takes the rest as one piece.
        if (c == '!' && i == 1) {
            empty_element = true;
            end = 2;
            break;
        }
    }
    // The scan above stops at the first blank, so "<br />" or a tag with attributes shows that it
    // is empty only through its last two characters.
    if (m_strict && start_tag && length >= 2) {
        text name = view_of(tag_buf, 1, end);
        uint before_last = tag_buf[length - 2].code();
        if (is_case_equal(name, "?xml")) {
            if (before_last == '?')
                empty_element = true;
            else
                syntax_error("The tag \"?xml\" needs to be ended with \"?>\" at line ", m_line);
        } else if (before_last == '/') {
            empty_element = true;
        }
    }
    normalize_to_lowercase(tag_buf, 0, end);
    return end;
}

void html_generator_implementation::skip_buffered_spaces(const extensible_array<character>& tag_buf,
                                                         uint& position, uint& line) {
    extensible_array<character>& buf = const_cast<extensible_array<character>&>(tag_buf);
    uint length = buf.length();
    // Starting from the character before position keeps a CR LF pair at one line when an earlier
    // step consumed the CR.
    uint previous = position > 0 && position < length ? buf[position - 1].code() : 0;
    while (position < length) {
        uint c = buf[position].code();
        if (!is_blank(c)) break;
        if (c == cr || (c == lf && previous != cr)) ++line;
        previous = c;
        ++position;
    }
}

// Reads one attribute and compacts its value in place: position reads, w writes and never runs
// ahead. The name and value are taken from tag_buf itself, and line follows the line ends passed
// on the way.
void html_generator_implementation::find_attribute(markup& m, extensible_array<character>& tag_buf,
                                                   uint& position, uint& line, text& language_out,
                                                   bool& meta_tag) {
    if (position >= tag_buf.length())
        throw internal_assertion_failure("assertion failed (cur_pos < tag_buf.length()) in html-generator");
    const uint name_start = position;
    while (position < tag_buf.length()) {
        uint c = tag_buf[position].code();
        if (is_blank(c) || c == '=' || c == '>') break;
        ++position;
    }
    const uint name_end = position;
    if (position < tag_buf.length() && is_blank(tag_buf[position].code()))
        skip_buffered_spaces(tag_buf, position, line);

    // Without a value both indexes stay equal, so the value comes out as an empty text.
    uint value_start = name_start, w = name_start;
    uint quote = 0;
    bool closed_by_quote = false;
    if (position < tag_buf.length() && tag_buf[position].code() == '=') {
        ++position;
        skip_buffered_spaces(tag_buf, position, line);
        if (position < tag_buf.length()) {
            uint c = tag_buf[position].code();
            if (c == '"' || c == '\'') {
                quote = c;
                ++position;
            }
        }
        if (position < tag_buf.length()) {
            value_start = w = position;
            uint previous = 0;
            while (position < tag_buf.length()) {
                uint c = tag_buf[position].code();
                if (c == '&') {
                    uint e = find_reference_end_in_tag(tag_buf, position, tag_buf.length());
                    uint d = map_reference(tag_buf, position, e, w);
                    // For a value "a&#65;b" starting at 10, the reference covers 11 to 15: e is 16
                    // and d is 4, so w goes from 11 to 12 and the 'b' at 16 lands at 12. If the
                    // reference ends the buffer, map_reference() shortens it and position may lie
                    // beyond the end, which is why the loops test with '<'.
                    w += e - position - d;
                    position = e;
                    previous = c;
                    continue;
                }
                if (c == '>' || (quote && c == quote)) {
                    closed_by_quote = quote && c == quote;
                    ++position;
                    break;
                }
                // The blank is not consumed, so the caller's skipping of blanks counts its line
                // end.
                if (!quote && is_blank(c)) break;
                if (c == cr || (c == lf && previous != cr)) ++line;
                if (w != position) tag_buf[w] = tag_buf[position];
                previous = c;
                ++w;
                ++position;
            }
        }
    }
    // Strict reading keeps the case of attribute names, so "xml:lang" has to match as written.
    if (!m_strict) normalize_to_lowercase(tag_buf, name_start, name_end);
    text name = view_of(tag_buf, name_start, name_end);
    text value = view_of(tag_buf, value_start, w);

    if (m_document_language_allowed && is_case_equal(name, m_strict ? "xml:lang" : "lang")) {
        normalize_to_lowercase(tag_buf, value_start, w);
        language_out = value;
    } else if (meta_tag && is_case_equal(name, "content")) {
        normalize_to_lowercase(tag_buf, value_start, w);
        // Once a charset is found meta_tag goes false, and further content attributes of this tag
        // are not searched.
        if (find_html_encoding_declaration(value)) {
            if (s_final_encoding) m_unicode_buffer->set_encoding(s_final_encoding);
            meta_tag = false;
        }
    }
    if (m_strict) {
        message what(256);
        if (value.length() == 0)
            what << "Attribute \"" << name << "\" does not have a value assigned at line ";
        else if (!quote)
            what << "Unquoted attribute value \"" << value << "\" at line ";
        else if (!closed_by_quote)
            what << "Unbalanced quote for attribue value \"" << value << "\" at line ";
        // Uses line rather than m_line, because the whole tag has been read before its attributes
        // are examined.
        if (value.length() == 0 || !quote || !closed_by_quote) syntax_error(static_cast<char*>(what), line);
    }
    m.s_attributes.push_back(markup::attribute_value_pair(name, value));
}

// Cuts off the tag's closing characters, then reads attributes until the buffer is used up, and
// returns the language found or an empty text. The tag's name must not be empty.
text html_generator_implementation::find_properties(segment_info_type&, markup& tag,
                                                    extensible_array<character>& tag_buf, uint& position,
                                                    uint& line, bool& empty) {
    if (tag.s_name.length() == 0)
        throw internal_assertion_failure("assertion failed (n < character_count) in ../common/inc/ostrale-text");
    uint length = tag_buf.length();
    // "<!DOCTYPE html>" yields a single attribute named "DOCTYPE html" without a value. Its line
    // ends are not counted here, so line is taken from the reader.
    if (tag.s_name.characters()[0].code() == '!') {
        if (length > 0 && tag_buf[length - 1].code() == '>') tag_buf.resize(--length);
        if (length > 2)
            tag.s_attributes.push_back(markup::attribute_value_pair(view_of(tag_buf, 2, length), text()));
        line = m_line;
        position = length;
        empty = true;
        return text();
    }
    // Only a tag that really ends in "/>" or "?>" loses two characters; a tag
    // made empty by the configuration loses its '>' alone.
    if (empty && length >= 2 && tag_buf[length - 1].code() == '>' &&
        (tag_buf[length - 2].code() == '/' || tag_buf[length - 2].code() == '?'))
        tag_buf.resize(length - 2);
    else if (length > 0 && tag_buf[length - 1].code() == '>')
        tag_buf.resize(length - 1);
    // The search for a charset ends with the first one that settles s_final_encoding, so later
    // meta tags leave the encoding alone.
    bool meta_tag = !m_strict && !s_final_encoding && is_case_equal(tag.s_name, "meta");
    text language;
    while (position < tag_buf.length()) {
        skip_buffered_spaces(tag_buf, position, line);
        if (position >= tag_buf.length()) break;
        uint before = position;
        find_attribute(tag, tag_buf, position, line, language, meta_tag);
        if (position == before) ++position;  // a stray character: never loop on it
        skip_buffered_spaces(tag_buf, position, line);
    }
    return language;
}

// Expects content in lower case, as find_attribute() prepares it. "text/html; charset=utf-8"
// matches at 11, has its '=' at 18 and yields "utf-8". True means that a declaration was found,
// even if its name is not supported.
bool html_generator_implementation::find_html_encoding_declaration(const text& content) {
    const uint length = content.length();
    const character* c = content.characters();
    if (length <= 7) return false;
    static const char charset[] = "charset";
    for (uint i = 0; i + 7 < length;) {
        while (i + 7 < length && c[i].code() != 'c') ++i;
        if (i + 7 >= length) break;
        uint k = 0;
        while (k < 7 && c[i + k].code() == static_cast<uint>(charset[k])) ++k;
        if (k < 7) {
            ++i;
            continue;
        }
        uint j = i + 7;
        while (j < length && is_blank(c[j].code())) ++j;
        // Blanks may stand on both sides of the '='. When nothing follows the word there is no
        // value to find.
        if (j >= length) return false;
        if (c[j].code() != '=') {
            i = j + 1;
            continue;
        }
        ++j;
        while (j < length && is_blank(c[j].code())) ++j;
        uint start = j;
        while (j < length && !is_blank(c[j].code()) && c[j].code() != '\'' && c[j].code() != '"') ++j;
        // An empty value, for instance a quote right after the '=', is no declaration, and the
        // search goes on behind it.
        if (j == start) {
            i = start + 1;
            continue;
        }
        char_string_from_text name(text(c + start, j - start));
        // The name can be empty although the value was not, because the conversion drops
        // characters with high codes; the default encoding is used then, as for an unsupported
        // name.
        if (!name.ptr()[0]) {
            s_final_encoding = s_default_encoding;
        } else {
            try {
                s_final_encoding = m_language_encoding_map->map_encoding(name.ptr());
            } catch (encoding_not_supported&) {
                s_final_encoding = s_default_encoding;
            }
        }
        return true;
    }
    return false;
}

}  // namespace ostrale
