// The Chinese and Japanese morphology works on UTF-8 bytes. These maps turn
// the characters of a segment (or of one word) into one NUL-terminated
// UTF-8 buffer cut into sentences, and carry byte positions back to
// character indices and document offsets. White space between CJK
// characters (and, if asked, line breaks after hiragana) is dropped so that
// words split across lines or by blanks are found whole.
#ifndef OSTRALE_CHA_TEXT_MAP_H
#define OSTRALE_CHA_TEXT_MAP_H

#include <memory>
#include <vector>

#include "ostrale-array.h"
#include "ostrale-segment.h"
#include "ostrale-text.h"
#include "ostrale-types.h"

namespace ostrale {

// A sentence of the buffer: bytes [start, end).
struct sentence_info {
    uint start;
    uint end;
};

// Character classes of the white-space rule.
enum text_language { ascii_text = 0, katakana_text = 1, hiragana_text = 2, other_text = 3 };

text_language character_class(uint c);
bool is_map_blank(uint c);
bool is_map_line_break(uint c);
// The class of the first non-blank character at or after index; other_text
// when there is none before count.
text_language next_language(uint index, const character* characters, uint count);

// Standard UTF-8 of one character.
class cha_unicode_to_utf8 {
public:
    // Writes 1 to 4 bytes; a value beyond U+10FFFF is an
    // encoding_conversion_failure.
    uint convert_character(character c, uchar* out) const;
};

// A UTF-8 decoder that completes a sequence cut off by the end of one
// input with the next input. Continuation bytes are taken as they come.
class cha_utf8_to_unicode {
public:
    cha_utf8_to_unicode() : c_pending_count(0), c_total(0), c_first(true) {}
    // Needs room for length + 3 characters.
    uint convert_byte_string(const uchar* bytes, uint length, character* out);
    uint total() const { return c_total; }

private:
    uchar c_pending[4];
    uint c_pending_count;
    uint c_total;
    bool c_first;
};

// Where the sentences of a text end: at an ideographic full stop, and at a
// line break when only white space separates it from the previous one.
class sentence_detector {
public:
    sentence_detector(const character* characters, uint count) : c_chars(characters), c_count(count) {}
    bool end_sentence(uint i) const;

private:
    const character* c_chars;
    uint c_count;
};

class unicode_to_utf8_map {
public:
    unicode_to_utf8_map(bool join_whitespace, bool segment_hiragana_on_newline);
    unicode_to_utf8_map(const unicode_to_utf8_map&) = delete;
    unicode_to_utf8_map& operator=(const unicode_to_utf8_map&) = delete;
    virtual ~unicode_to_utf8_map() {}

    // Appends the UTF-8 of t at output + position (room for 4 bytes per
    // character), extends byte_to_char and appends the sentences that end
    // inside t. Returns the bytes written.
    uint convert(const text& t, uint first_index, uchar* output, uint position, std::vector<sentence_info>& sentences);
    // The NUL-terminated UTF-8 of one text in the map's own buffer, with
    // byte_to_char from index 0.
    const uchar* convert(const text& t);

    // For every byte written, the index of the character it came from.
    std::vector<uint> byte_to_char;

protected:
    cha_unicode_to_utf8 c_encoder;
    bool c_join_whitespace;
    bool c_segment_hiragana_on_newline;

private:
    std::unique_ptr<uchar[]> c_own_buffer;
    size_t c_own_capacity;
};

// The whole text of a segment, unit after unit.
class utf8_text_to_doc_map : public unicode_to_utf8_map {
public:
    utf8_text_to_doc_map(const segment_interface& segment, bool join_whitespace, bool segment_hiragana_on_newline);

    // The NUL-terminated buffer; sentences, unit_ends and byte_to_char then
    // describe it. The last sentence runs to the end, even when empty.
    const uchar* convert(const segment_interface& segment);

    // The document offset of the start of the character with that index.
    uint unicode_to_doc_offset(uint index) const;
    // The document offset just after the character whose last byte lies
    // just before end_byte (from 1 to the number of bytes).
    uint end_doc_offset(uint end_byte) const;
    static uint unicode_to_doc_offset(uint index, const text_unit& unit);

    uint byte_count() const { return static_cast<uint>(byte_to_char.size()); }
    const uchar* buffer() const { return c_buffer.get(); }

    std::vector<uint> unit_ends;
    std::vector<sentence_info> sentences;

private:
    const segment_interface* c_segment;
    std::unique_ptr<uchar[]> c_buffer;
    size_t c_capacity;
    sequence<text_unit>::const_iterator c_first;
    sequence<text_unit>::const_iterator c_end;
    // Where the last offset lookup found its unit, and the characters
    // before it: terms are mapped in text order, so a lookup starts there
    // rather than at the first unit.
    mutable sequence<text_unit>::const_iterator c_at;
    mutable uint c_at_before = 0;
};

}  // namespace ostrale

#endif
