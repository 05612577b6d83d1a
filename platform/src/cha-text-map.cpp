/*
 * Converts between Unicode characters and UTF-8 and records for each output byte the index of the
 * character it came from. On the way to UTF-8 it drops certain blanks and marks sentences as byte
 * ranges. utf8_text_to_doc_map does this for all text units of a segment in one buffer with a
 * running character index, then turns indexes and end bytes into document offsets. Those queries
 * move a cursor even though they are const, so ascending queries do not rescan earlier units, and
 * concurrent ones on the same object would interfere.
 */
#include "cha-text-map.h"

#include <cstring>
#include <string>

#include "ostrale-character-utils.h"
#include "ostrale-failure.h"

namespace ostrale {

// Whatever is neither ASCII nor in the two kana ranges is other_text, so 0x4E00 and 0xE9 fall into
// the same class.
text_language character_class(uint c) {
    if (c < 128) return ascii_text;
    if (c >= 0x30A1 && c <= 0x30FE) return katakana_text;
    if (c >= 0x3041 && c <= 0x309E) return hiragana_text;
    return other_text;
}

bool is_map_blank(uint c) { return (c >= 9 && c <= 13) || c == 32 || c == 0x85 || c == 0x2028; }

// This set and the blanks above overlap but differ: tab, space and 0x85 are blank without being
// line breaks, and 0x2029 is a line break without being blank.
bool is_map_line_break(uint c) { return c == 10 || c == 12 || c == 13 || c == 0x2028 || c == 0x2029; }

namespace {

// Characters listed here leave the previous class unchanged in convert. The ASCII symbols 36, 43,
// 60 to 62, 94, 96, 124 and 126 are not listed, so they set it to ascii_text as a letter does.
bool listed_ascii_punctuation(uint c) {
    return (c >= 33 && c <= 35) || (c >= 37 && c <= 42) || (c >= 44 && c <= 47) || c == 58 || c == 59 || c == 63 ||
           c == 64 || (c >= 91 && c <= 93) || c == 95 || c == 123 || c == 125;
}

bool sentence_white_space(uint c) {
    // Codes 9 to 13 are control characters, not separators by category, so they are tested apart.
    if (c >= 9 && c <= 13) return true;
    // Keeps the table access below in range; characters beyond the table count as no white space.
    if (c >= unicode_character_utils::CHAR_ATTR_ARRAY_SIZE) return false;
    const uint category = unicode_character_utils::char_attribute_array[c];
    return category == unicode_character_utils::Zs || category == unicode_character_utils::Zl ||
           category == unicode_character_utils::Zp;
}

// Being noreturn lets the offset lookups end with this call instead of a return value.
[[noreturn]] void out_of_range(uint offset) {
    std::string message = "Offset " + std::to_string(offset) + " is out of range";
    throw assertion_failure(message.c_str());
}

}  // namespace

text_language next_language(uint index, const character* characters, uint count) {
    for (uint i = index; i < count; ++i)
        if (!is_map_blank(characters[i].code())) return character_class(characters[i].code());
    // Reached when only blanks, or nothing, remain from index on.
    return other_text;
}

// Writes one to four bytes, without a terminator, and returns their number, so out needs room for
// four. 0x3042 becomes E3 81 82.
uint cha_unicode_to_utf8::convert_character(character value, uchar* out) const {
    const uint c = value.code();
    if (c < 0x80) {
        out[0] = static_cast<uchar>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<uchar>(0xC0 | (c >> 6));
        out[1] = static_cast<uchar>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<uchar>(0xE0 | (c >> 12));
        out[1] = static_cast<uchar>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<uchar>(0x80 | (c & 0x3F));
        return 3;
    }
    if (c < 0x110000) {
        out[0] = static_cast<uchar>(0xF0 | (c >> 18));
        out[1] = static_cast<uchar>(0x80 | ((c >> 12) & 0x3F));
        out[2] = static_cast<uchar>(0x80 | ((c >> 6) & 0x3F));
        out[3] = static_cast<uchar>(0x80 | (c & 0x3F));
        return 4;
    }
    std::string message = "the Unicode scalar value " + std::to_string(c) + " cannot be encoded in UTF-8";
    throw encoding_conversion_failure(message.c_str(), value, "utf_8");
}

// Decodes a stream handed over in pieces and returns the number of characters written. Each
// character uses at least one byte, so out needs room for length plus the bytes held from the call
// before.
uint cha_utf8_to_unicode::convert_byte_string(const uchar* bytes, uint length, character* out) {
    uint offset = 0;
    // The byte order mark is skipped only when all three of its bytes open the first call.
    if (c_first && c_pending_count == 0 && length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        offset = 3;
    c_first = false;
    c_total += length;
    // The pending bytes come first, then the new ones.
    const uint held = c_pending_count;
    const uint total = held + (length - offset);
    auto at = [&](uint i) { return i < held ? c_pending[i] : bytes[offset + i - held]; };
    uint written = 0;
    uint i = 0;
    while (i < total) {
        const uchar b = at(i);
        uint follow;
        uint c;
        if (b < 0x80) {
            out[written++] = b;
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            follow = 1;
            c = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            follow = 2;
            c = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            follow = 3;
            c = b & 0x07;
        } else {
            // A byte that cannot start a sequence gives one replacement character, and decoding
            // resumes at the next byte.
            out[written++] = 0xFFFD;
            ++i;
            continue;
        }
        // If a piece ends in E3 81, follow is 2 and only one more byte is there, so both are kept;
        // a next piece starting with 82 then completes 0x3042. At most three bytes can be left, so
        // keep is large enough.
        if (i + follow >= total) {
            // Cut off: kept for the next call.
            uchar keep[4];
            uint n = 0;
            for (uint j = i; j < total; ++j) keep[n++] = at(j);
            std::memcpy(c_pending, keep, n);
            c_pending_count = n;
            return written;
        }
        for (uint j = 1; j <= follow; ++j) c = (c << 6) | (at(i + j) & 0x3F);
        out[written++] = c;
        i += follow + 1;
    }
    c_pending_count = 0;
    return written;
}

// The full stop 0x3002 always ends a sentence. A line break does so only if nothing but white
// space separates it from an earlier break, that is, after a blank line. In a, LF, LF, b the first
// LF meets the letter and gives false, while the second meets the first LF and gives true.
bool sentence_detector::end_sentence(uint i) const {
    const uint c = c_chars[i].code();
    if (c == 0x3002) return true;
    if (!is_map_line_break(c)) return false;
    for (uint j = i; j-- > 0;) {
        const uint p = c_chars[j].code();
        if (is_map_line_break(p)) {
            // CR LF is one line break.
            if (p == 13 && j + 1 < c_count && c_chars[j + 1].code() == 10) continue;
            return true;
        }
        if (!sentence_white_space(p)) return false;
    }
    // The start of the text does not count as a line break. Each text has its own detector, so the
    // search does not reach back into the text before.
    return false;
}

unicode_to_utf8_map::unicode_to_utf8_map(bool join_whitespace, bool segment_hiragana_on_newline)
    : c_join_whitespace(join_whitespace),
      c_segment_hiragana_on_newline(segment_hiragana_on_newline),
      c_own_capacity(0) {
    byte_to_char.reserve(1024);
}

// Appends to output from position on and returns the number of bytes written. The caller must
// provide four bytes per character; first_index is the index recorded for the first character of
// t.
uint unicode_to_utf8_map::convert(const text& t, uint first_index, uchar* output, uint position,
                                  std::vector<sentence_info>& sentences) {
    const character* chars = t.characters();
    const uint count = t.length();
    // Sized for the worst case once, so the loop never reallocates.
    const size_t bytes_before = byte_to_char.size();
    byte_to_char.resize(bytes_before + static_cast<size_t>(count) * 4, 0);
    size_t filled = bytes_before;
    // A sentence begins where the last one ended, even if that was in an earlier text.
    uint previous_end = sentences.empty() ? 0 : sentences.back().end;
    int previous_class = other_text;
    uint write = position;
    sentence_detector detector(chars, count);
    // The first non-blank character at or after i, found once per run of
    // blanks so that long runs cost no more than their length.
    uint next_solid = 0;
    for (uint i = 0; i < count; ++i) {
        const uint c = chars[i].code();
        if (next_solid < i) next_solid = i;
        while (next_solid < count && is_map_blank(chars[next_solid].code())) ++next_solid;
        int next_class = next_solid < count ? character_class(chars[next_solid].code()) : other_text;
        // When whitespace is joined, kana counts as other_text on both sides, so blanks between
        // any non-ASCII characters are dropped.
        if (c_join_whitespace && next_class != ascii_text) next_class = other_text;
        bool drop = false;
        // A blank between two other_text characters goes, while one next to an ASCII letter stays.
        // The class before the text and after its last solid character is other_text too, so
        // blanks ahead of a leading ideograph are dropped.
        if (is_map_blank(c) && previous_class == other_text && next_class == other_text)
            drop = true;
        else if (previous_class == hiragana_text && !c_segment_hiragana_on_newline && is_map_line_break(c))
            drop = true;
        // A dropped character leaves no byte, so indexes may jump: ideograph, LF, ideograph from
        // index 0 gives 0, 0, 0, 2, 2, 2.
        if (!drop) {
            const uint n = c_encoder.convert_character(c, output + write);
            for (uint k = 0; k < n; ++k) byte_to_char[filled++] = first_index + i;
            write += n;
        }
        // Asked for dropped characters as well, since a removed line break can still end a
        // sentence.
        if (detector.end_sentence(i)) {
            sentences.push_back(sentence_info{previous_end, write});
            previous_end = write;
        }
        // Blanks and listed punctuation are passed over, so the class is that of the last
        // character that was neither.
        if (!is_map_blank(c) && !listed_ascii_punctuation(c)) {
            previous_class = character_class(c);
            if (c_join_whitespace && previous_class != ascii_text) previous_class = other_text;
        }
    }
    byte_to_char.resize(filled);
    return write - position;
}

// The result is NUL-terminated and belongs to this object; the next call overwrites or replaces
// it.
const uchar* unicode_to_utf8_map::convert(const text& t) {
    byte_to_char.clear();
    const size_t needed = static_cast<size_t>(t.length()) * 4 + 1;
    if (needed > c_own_capacity) {
        c_own_buffer.reset(new uchar[needed]);
        c_own_capacity = needed;
    }
    std::vector<sentence_info> scratch;
    const uint n = convert(t, 0, c_own_buffer.get(), 0, scratch);
    c_own_buffer[n] = 0;
    return c_own_buffer.get();
}

utf8_text_to_doc_map::utf8_text_to_doc_map(const segment_interface& segment, bool join_whitespace,
                                           bool segment_hiragana_on_newline)
    : unicode_to_utf8_map(join_whitespace, segment_hiragana_on_newline),
      c_segment(&segment),
      c_capacity(0),
      c_first(segment.first_text_unit()),
      c_end(segment.end_text_unit()),
      c_at(c_first) {}

const uchar* utf8_text_to_doc_map::convert(const segment_interface& segment) {
    byte_to_char.clear();
    unit_ends.clear();
    sentences.clear();
    c_segment = &segment;
    c_first = segment.first_text_unit();
    c_end = segment.end_text_unit();
    c_at = c_first;
    c_at_before = 0;
    size_t characters = 0;
    // All units are measured first because they share one buffer, which must not move while it is
    // being filled.
    for (auto u = c_first; u != c_end; ++u) characters += u->get_text().length();
    const size_t needed = 1 + 4 * characters;
    if (needed > c_capacity) {
        c_buffer.reset(new uchar[needed]);
        c_capacity = needed;
    }
    uint bytes = 0;
    uint index = 0;
    for (auto u = c_first; u != c_end; ++u) {
        bytes += unicode_to_utf8_map::convert(u->get_text(), index, c_buffer.get(), bytes, sentences);
        index += u->get_text().length();
        unit_ends.push_back(bytes);
    }
    const uint previous_end = sentences.empty() ? 0 : sentences.back().end;
    // Closes the last sentence at the end of the text, so there is always at least one. It is
    // empty if a sentence ended exactly there, for instance 6 to 6.
    sentences.push_back(sentence_info{previous_end, bytes});
    c_buffer[bytes] = 0;
    return c_buffer.get();
}

// Here index counts from the start of the unit. With start 100 and a gap of length 2 at position
// 3, index 2 gives 102 and index 3 gives 105. Stopping at the first later gap relies on gaps
// ordered by position.
uint utf8_text_to_doc_map::unicode_to_doc_offset(uint index, const text_unit& unit) {
    uint offset = unit.start() + index;
    for (auto g = unit.first_gap(); g != unit.end_gap(); ++g) {
        if (g->position > index) break;
        offset += g->length;
    }
    return offset;
}

uint utf8_text_to_doc_map::unicode_to_doc_offset(uint index) const {
    // Every unit before the cursor ends at or before index.
    const bool from_cursor = c_at_before <= index;
    uint before = from_cursor ? c_at_before : 0;
    for (auto u = from_cursor ? c_at : c_first; u != c_end; ++u) {
        const uint length = u->get_text().length();
        // An index equal to a unit's end belongs to the next unit, and empty units are passed
        // over.
        if (before + length > index) {
            c_at = u;
            c_at_before = before;
            return unicode_to_doc_offset(index - before, *u);
        }
        before += length;
    }
    out_of_range(index);
}

// Maps an exclusive end, so it looks up the last byte covered and adds one to its character. With
// the map 0, 0, 0, 2, 2, 2 an end byte of 6 gives e = 3.
uint utf8_text_to_doc_map::end_doc_offset(uint end_byte) const {
    // Zero has no byte before it, and the subtraction below would wrap around.
    if (end_byte == 0 || end_byte > byte_to_char.size()) out_of_range(end_byte);
    const uint e = byte_to_char[end_byte - 1] + 1;
    // Every unit before the cursor ends before e.
    const bool from_cursor = c_at_before < e;
    uint before = from_cursor ? c_at_before : 0;
    for (auto u = from_cursor ? c_at : c_first; u != c_end; ++u) {
        const uint length = u->get_text().length();
        // Unlike a start index, an end on a unit's boundary stays with the unit it closes.
        if (before + length >= e) {
            c_at = u;
            c_at_before = before;
            const uint k = e - before;
            uint offset = u->start() + k;
            for (auto g = u->first_gap(); g != u->end_gap(); ++g) {
                if (g->position > k) break;
                // A gap exactly at the end counts only if flagged: with start 100, k = 3 and a gap
                // of length 2 at 3, the result is 103, or 105 with the flag.
                if (g->position < k || g->flag) offset += g->length;
            }
            return offset;
        }
        before += length;
    }
    out_of_range(e);
}

}  // namespace ostrale
