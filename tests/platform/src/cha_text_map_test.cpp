/*
 * Checks the conversion of Unicode text to UTF-8 together with the maps that lead from output
 * bytes back to input characters and on to document offsets. The first tests convert plain
 * character arrays and look at dropped blanks, sentence ranges and the byte map. Two more exercise
 * the encoder and decoder on their own. The ChaDocMapTest cases convert whole segments, whose text
 * units may start anywhere in the document, and then ask for start and end offsets. A conversion
 * has to come before those lookups, since it fills the maps they read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cha-text-map.h"
#include "cjk_engine_fixture.h"
#include "codec_generator_support.h"
#include "ostrale-failure.h"

namespace ostrale {
namespace {

using ostrale_test::from_utf8;

std::vector<character> chars_of(const std::u32string& s) {
    std::vector<character> out;
    for (char32_t c : s) out.push_back(character(static_cast<uint>(c)));
    return out;
}

// Holds copies of what one conversion produced, because the map is local to convert(). Sentence
// ranges are half-open byte ranges in bytes, and byte_to_char has one entry per byte.
struct converted {
    std::string bytes;
    std::vector<sentence_info> sentences;
    std::vector<uint> byte_to_char;
};

// first_index is the number given to the first input character; later ones count up from it,
// dropped blanks included.
converted convert(const std::u32string& s, bool join, bool hiragana, uint first_index = 0) {
    unicode_to_utf8_map map(join, hiragana);
    std::vector<character> c = chars_of(s);
    // Four bytes is the longest UTF-8 form of a character. The extra byte keeps the buffer from
    // being empty for empty input.
    std::vector<uchar> out(4 * c.size() + 1);
    converted r;
    uint n = map.convert(text(c.data(), static_cast<uint>(c.size())), first_index, out.data(), 0, r.sentences);
    r.bytes.assign(reinterpret_cast<const char*>(out.data()), n);
    r.byte_to_char = map.byte_to_char;
    return r;
}

TEST(ChaTextMapTest, BlanksAreDroppedOnlyBetweenTheRightNeighbours) {
    // A space between 日 and 本 goes with either setting, one between ア and イ only when join is set,
    // and one beside a Latin letter stays. The hiragana flag keeps the line break between あ and い.
    struct row {
        std::u32string in;
        bool join, hiragana;
        std::u32string out;
    } rows[] = {
        {U"日 本", false, false, U"日本"},     {U"日 本", true, false, U"日本"},
        {U"ア イ", false, false, U"ア イ"},    {U"ア イ", true, false, U"アイ"},
        {U"日 a", false, false, U"日 a"},      {U"日 a", true, false, U"日 a"},
        {U"日、 本", false, false, U"日、本"}, {U"日, 本", false, false, U"日,本"},
        {U"あ\nい", false, false, U"あい"},    {U"あ\nい", false, true, U"あ\nい"},
        {U"a\nb", false, false, U"a\nb"},      {U"日\t\t本", false, false, U"日本"},
    };
    for (const row& r : rows) {
        converted c = convert(r.in, r.join, r.hiragana);
        EXPECT_EQ(c.bytes, codec_test::utf8(r.out)) << codec_test::utf8(r.in) << " join " << r.join;
    }
}

TEST(ChaTextMapTest, SentencesEndAtFullStopsAndBlankLines) {
    // Ends are byte positions: 日。 takes six bytes, hence {0, 6}. In the fifth row the blank line
    // is a second \r\n, and a sentence ends after each of its two characters, at 4 and at 5. Text
    // after the last end, such as b, gets no entry here.
    struct row {
        std::u32string in;
        std::vector<std::pair<uint, uint>> sentences;
    } rows[] = {
        {U"日。", {{0, 6}}},
        {U"a\n \nb", {{0, 4}}},
        {U"a\r\nb", {}},
        {U"a\nb", {}},
        {U"a\r\n\r\nb", {{0, 4}, {4, 5}}},
        {U"\n", {}},
        {U"a\n\u3000\nb", {{0, 6}}},
    };
    for (const row& r : rows) {
        converted c = convert(r.in, false, true);
        std::vector<std::pair<uint, uint>> got;
        for (const sentence_info& s : c.sentences) got.push_back({s.start, s.end});
        EXPECT_EQ(got, r.sentences) << codec_test::utf8(r.in);
    }
}

TEST(ChaTextMapTest, EveryByteNamesItsCharacterAndDroppedOnesLeaveNoEntry) {
    // 日 is character 7, the dropped blank 8 and 本 9, so 8 is missing from the map while the
    // numbering after it stays true to the input.
    converted c = convert(U"日 本a", false, false, 7);
    EXPECT_EQ(c.byte_to_char, (std::vector<uint>{7, 7, 7, 9, 9, 9, 10}));
    converted four = convert(U"a\U0001F600é", false, false);
    EXPECT_EQ(four.byte_to_char, (std::vector<uint>{0, 1, 1, 1, 1, 2, 2}));
}

TEST(ChaTextMapTest, OneTextConversionIsTerminatedAndRestartsItsMap) {
    unicode_to_utf8_map map(false, false);
    std::vector<character> a = chars_of(U"日本語");
    std::vector<character> b = chars_of(U"ab");
    // The longer text goes first on purpose: its nine map entries would show up behind the two of
    // "ab" if the map were not restarted.
    map.convert(text(a.data(), 3));
    const uchar* out = map.convert(text(b.data(), 2));
    EXPECT_STREQ(reinterpret_cast<const char*>(out), "ab");
    EXPECT_EQ(map.byte_to_char, (std::vector<uint>{0, 1}));
}

TEST(ChaTextMapTest, ValuesBeyondUnicodeFailAsEncodingFailures) {
    cha_unicode_to_utf8 encoder;
    uchar out[4];
    // 0x10FFFF is the last Unicode code point and fills the four-byte buffer exactly. The next
    // value, 0x110000, is the 1114112 in the message.
    EXPECT_EQ(encoder.convert_character(character(0x10FFFF), out), 4u);
    try {
        encoder.convert_character(character(0x110000), out);
        FAIL();
    } catch (const encoding_conversion_failure& f) {
        EXPECT_STREQ(f.what(), "the Unicode scalar value 1114112 cannot be encoded in UTF-8");
    }
    unicode_to_utf8_map map(false, false);
    std::vector<character> c{character(0x41), character(0xFFFFFFFEu)};
    // The encoder's failure must leave the map's convert unchanged in type, even after a valid
    // first character.
    EXPECT_THROW(map.convert(text(c.data(), 2)), encoding_conversion_failure);
}

TEST(ChaTextMapTest, DecoderCompletesCutSequencesAndReplacesStrayBytes) {
    cha_utf8_to_unicode decoder;
    // The literal is split because a hex escape takes every hex digit that follows, so an a
    // straight after \xBF would become part of it.
    const std::string s =
        "\xEF\xBB\xBF"
        "a\xE6\x97";
    character out[16];
    uint n = decoder.convert_byte_string(reinterpret_cast<const uchar*>(s.data()), static_cast<uint>(s.size()), out);
    // Six bytes give one character: the byte order mark yields none, and the cut sequence E6 97
    // waits in the decoder for the next call.
    ASSERT_EQ(n, 1u);
    EXPECT_EQ(out[0].code(), 0x61u);
    // A5 completes the pending E6 97 to U+65E5. The 80 then has no lead byte and becomes U+FFFD.
    const std::string rest = "\xA5\x80z";
    n = decoder.convert_byte_string(reinterpret_cast<const uchar*>(rest.data()), static_cast<uint>(rest.size()), out);
    ASSERT_EQ(n, 3u);
    EXPECT_EQ(out[0].code(), 0x65E5u);
    EXPECT_EQ(out[1].code(), 0xFFFDu);
    EXPECT_EQ(out[2].code(), 0x7Au);
    // The total runs across both calls, six bytes and then three.
    EXPECT_EQ(decoder.total(), 9u);
}

// GoogleTest makes a new fixture for each test, so no engine data is shared between them.
class ChaDocMapTest : public ::testing::Test {
protected:
    ostrale_test::cjk_engine_data data;
};

TEST_F(ChaDocMapTest, SegmentBecomesOneBufferWithUnitEndsAndALastSentence) {
    auto s = data.segment({{"日本。東", 0}, {"a\U0001F600b", 10}});
    utf8_text_to_doc_map map(*s, true, false);
    const uchar* buffer = map.convert(*s);
    EXPECT_STREQ(reinterpret_cast<const char*>(buffer), "日本。東a\U0001F600b");
    // Unit ends are byte positions in the joined buffer: four characters of three bytes make 12,
    // and 1 + 4 + 1 more make 18.
    EXPECT_EQ(map.unit_ends, (std::vector<uint>{12, 18}));
    ASSERT_EQ(map.sentences.size(), 2u);
    EXPECT_EQ(map.sentences[0].end, 9u);
    EXPECT_EQ(map.sentences[1].start, 9u);
    // The second sentence has no full stop; it is closed at the end of the buffer.
    EXPECT_EQ(map.sentences[1].end, 18u);
    // Bytes of the four-byte character (buffer 13..16) span document 11..12.
    EXPECT_EQ(map.unicode_to_doc_offset(map.byte_to_char[13]), 11u);
    EXPECT_EQ(map.end_doc_offset(17), 12u);
    EXPECT_EQ(map.unicode_to_doc_offset(map.byte_to_char[0]), 0u);
    // Byte 12 is both the end of the first unit and the start of the second. Asked as an end it
    // gives 4, the end of the first unit, not 10.
    EXPECT_EQ(map.end_doc_offset(12), 4u);
    EXPECT_EQ(map.end_doc_offset(18), 13u);
}

TEST_F(ChaDocMapTest, GapsShiftOffsetsAndFlaggedOnesCountAtTheEnd) {
    for (bool flagged : {false, true}) {
        auto s = data.segment({{"日本語", 100}});
        // The gap lies before character 2 and is 5 long, so that character starts at 100 + 2 + 5 =
        // 107 while character 1 stays at 101.
        s->first_text_unit()->s_gaps.insert(s->first_text_unit()->s_gaps.end(), text_unit::text_gap(2, 5, flagged));
        utf8_text_to_doc_map map(*s, false, false);
        map.convert(*s);
        EXPECT_EQ(map.unicode_to_doc_offset(2), 107u);
        EXPECT_EQ(map.unicode_to_doc_offset(1), 101u);
        // Byte 6 ends the second character, right at the gap. The end is 102 without the flag and
        // 107 when the flag counts the gap in.
        EXPECT_EQ(map.end_doc_offset(6), flagged ? 107u : 102u) << flagged;
        EXPECT_EQ(map.end_doc_offset(9), 108u);
    }
}

// Lookups remember the unit they found; any order of lookups gives the
// offsets a fresh map gives, also an end at a unit's end asked after a
// lookup in the next unit, and across an empty unit.
TEST_F(ChaDocMapTest, OffsetsAreTheSameInAnyOrderOfLookups) {
    auto s = data.segment({{"ab", 0}, {"", 5}, {"cd", 10}, {"e", 20}});
    utf8_text_to_doc_map map(*s, false, false);
    map.convert(*s);
    const uint starts[] = {0, 1, 10, 11, 20};   // of characters 0..4
    const uint ends[] = {0, 1, 2, 11, 12, 21};  // after bytes 0..5
    // Starts are asked forwards and ends backwards, so the remembered unit has to move both ways,
    // and the second round begins with it wherever the first left it.
    for (int round = 0; round < 2; ++round) {
        for (uint i = 0; i < 5; ++i) EXPECT_EQ(map.unicode_to_doc_offset(i), starts[i]) << i;
        for (uint b = 5; b >= 1; --b) EXPECT_EQ(map.end_doc_offset(b), ends[b]) << b;
    }
    // Character 2 opens "cd" at 10, yet the end after byte 2 belongs to "ab" and is 2. The lookup
    // must step back over the empty unit at 5.
    EXPECT_EQ(map.unicode_to_doc_offset(2), 10u);
    EXPECT_EQ(map.end_doc_offset(2), 2u);
    EXPECT_EQ(map.unicode_to_doc_offset(4), 20u);
    EXPECT_EQ(map.end_doc_offset(4), 12u);
    EXPECT_EQ(map.unicode_to_doc_offset(0), 0u);
    // A second conversion starts again from its first unit.
    auto t = data.segment({{"xyz", 7}});
    // The same map now holds a single unit at 7, so a unit remembered from the first segment would
    // be wrong: character 1 is at 7 + 1 = 8.
    map.convert(*t);
    EXPECT_EQ(map.unicode_to_doc_offset(1), 8u);
    EXPECT_EQ(map.end_doc_offset(3), 10u);
}

TEST_F(ChaDocMapTest, EmptySegmentAndOffsetsOutOfRange) {
    auto s = data.segment({});
    utf8_text_to_doc_map map(*s, false, false);
    EXPECT_EQ(*map.convert(*s), 0);
    // Even an empty segment yields one sentence, with equal start and end, and a buffer holding
    // just the terminator.
    ASSERT_EQ(map.sentences.size(), 1u);
    EXPECT_EQ(map.sentences[0].start, map.sentences[0].end);
    auto t = data.segment({{"ab", 0}});
    map.convert(*t);
    try {
        // Two characters have the indexes 0 and 1, so 2 must throw instead of being moved to the
        // nearest valid offset.
        map.unicode_to_doc_offset(2);
        FAIL();
    } catch (const assertion_failure& f) {
        EXPECT_STREQ(f.what(), "Offset 2 is out of range");
    }
}

TEST_F(ChaDocMapTest, LongTextsOfBlanksAndBreaksConvert) {
    std::u32string big(100000, U' ');
    // Every third character is 日, which leaves runs of two spaces between 33,334 of them. With
    // those spaces dropped, the output is 100,002 bytes.
    for (size_t i = 0; i < big.size(); i += 3) big[i] = U'日';
    std::u32string breaks(100000, U'\n');
    for (const std::u32string* t : {&big, &breaks}) {
        std::vector<character> c = chars_of(*t);
        unicode_to_utf8_map map(true, false);
        map.convert(text(c.data(), static_cast<uint>(c.size())));
        // No character in either text needs more than three bytes, so this bound holds whichever
        // blanks are kept.
        EXPECT_LE(map.byte_to_char.size(), 3 * c.size());
    }
}

}  // namespace
}  // namespace ostrale
