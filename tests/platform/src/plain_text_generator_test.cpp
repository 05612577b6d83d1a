// The plain-text generator: line ends, paragraph kinds and breaks, segment
// limits, offsets, and the set-up operations with their failures.
#include "plain-text-generator.h"

#include <gtest/gtest.h>

#include "codec_generator_support.h"
#include "ostrale-failure.h"

using namespace codec_test;

namespace {

std::vector<std::string> names(const segment_record& s)
{
    std::vector<std::string> out;
    for (const paragraph& p : s.paragraphs)
        out.push_back(p.name);
    return out;
}

std::vector<std::string> texts(const segment_record& s)
{
    std::vector<std::string> out;
    for (const paragraph& p : s.paragraphs)
        out.push_back(utf8(p.chars));
    return out;
}

// Every character read ends up in exactly one paragraph, in order.
void expect_tiling(const std::vector<segment_record>& segments,
                   const std::u32string& document)
{
    // Positions count characters from the start of the document and run on across segments; ends
    // are exclusive. A gap, an overlap or a restart shows as a mismatch here, and the joined text
    // catches lost or changed characters.
    unsigned position = 0;
    std::u32string joined;
    for (const segment_record& s : segments) {
        EXPECT_EQ(position, s.start_offset);
        for (const paragraph& p : s.paragraphs) {
            EXPECT_EQ(position, p.start);
            EXPECT_EQ(p.start + p.chars.size(), p.end);
            position = p.end;
            joined += p.chars;
        }
        EXPECT_EQ(position, s.language_end);
    }
    EXPECT_EQ(document, joined);
}

struct layout_case {
    const char* label;
    const char* language;
    std::string input;
    std::vector<std::string> paragraphs;  // texts, in order
    std::vector<std::string> names;
};

// Makes a failing case print its label in place of its raw content.
void PrintTo(const layout_case& c, std::ostream* os) { *os << c.label; }

class Layout : public ::testing::TestWithParam<layout_case> {};

// A last line that opens a paragraph waits for a segment of its own, so
// the paragraphs are compared across segments.
TEST_P(Layout, Paragraphs)
{
    const layout_case& c = GetParam();
    generator_fixture f;
    f.start(c.input, c.language);
    // Only the paragraphs of this record are filled, so its other fields say nothing about the
    // run.
    segment_record all;
    for (const segment_record& s : f.run())
        all.paragraphs.insert(all.paragraphs.end(), s.paragraphs.begin(),
                              s.paragraphs.end());
    EXPECT_EQ(c.paragraphs, texts(all));
    EXPECT_EQ(c.names, names(all));
}

// A break depends on the lines on both sides of it. "One." and "two." part at a blank line because
// the first ends a sentence; "One" and "two." stay together, as there is no sentence end before
// the gap and no capital, digit or parenthesis after it. Small words such as "of" and "the" may be
// lower case in an English title, but "history" may not. Line ends and indentation stay in the
// paragraphs, so the texts of a row join up to its input.
const layout_case layouts[] = {
    {"no line end", "english", "just one line", {"just one line"}, {"p"}},
    {"equal indentation stays together", "french",
     "First line.\nSecond line.\n", {"First line.\nSecond line.\n"}, {"p"}},
    {"blank line and capital", "french", "One.\n\nTwo.\n",
     {"One.\n\n", "Two.\n"}, {"p", "p"}},
    {"CR ends a line", "french", "One.\r\rTwo.", {"One.\r\r", "Two."},
     {"p", "p"}},
    {"CR LF ends a line", "french", "One.\r\n\r\nTwo.",
     {"One.\r\n\r\n", "Two."}, {"p", "p"}},
    {"LF then CR are two line ends", "french", "One.\n\rTwo.",
     {"One.\n\r", "Two."}, {"p", "p"}},
    {"U+2028 and U+0085 end no line", "french",
     "One.\xE2\x80\xA8Two.\xC2\x85Three.", {"One.\xE2\x80\xA8Two.\xC2\x85Three."},
     {"p"}},
    {"leading blank lines join the first paragraph", "french",
     "\n  \nOne.\n\nTwo.", {"\n  \nOne.\n\n", "Two."}, {"p", "p"}},
    {"lower case after a sentence end", "french", "One.\n\ntwo.",
     {"One.\n\n", "two."}, {"p", "p"}},
    {"lower case after no sentence end", "french", "One\n\ntwo.",
     {"One\n\ntwo."}, {"p"}},
    {"deeper indentation breaks", "french", "One.\n   two.",
     {"One.\n", "   two."}, {"p", "p"}},
    {"digit and parenthesis start sentences", "french",
     "a\n\n1 b\n\n(c", {"a\n\n", "1 b\n\n", "(c"}, {"p", "p", "p"}},
    {"every line starts a sentence in japanese", "japanese",
     "a\n\nb", {"a\n\n", "b"}, {"p", "p"}},
    {"english title after a blank line", "english",
     "intro\n\nThe History of the Fox\n\nbody text.",
     {"intro\n\n", "The History of the Fox\n\nbody text."}, {"p", "h1"}},
    {"one lowercase word spoils a title", "english",
     "intro.\n\nThe history\n\nbody", {"intro.\n\n", "The history\n\nbody"},
     {"p", "p"}},
    {"no titles outside english", "german", "intro\n\nDie Geschichte",
     {"intro\n\n", "Die Geschichte"}, {"p", "p"}},
    {"title after a sentence end, the next one not", "english",
     "ends here.\nTitle One.\nTitle Two.\n",
     {"ends here.\n", "Title One.\nTitle Two.\n"}, {"p", "h1"}},
    {"list items after a colon", "french",
     "items:\n* one\n* two\nthree", {"items:\n", "* one\n", "* two\nthree"},
     {"p", "li", "li"}},
    {"list item after colon and dash", "french", "items:-\n- one",
     {"items:-\n", "- one"}, {"p", "li"}},
    {"no list item after plain text", "french", "items\n* one",
     {"items\n* one"}, {"p"}},
};

INSTANTIATE_TEST_SUITE_P(PlainText, Layout, ::testing::ValuesIn(layouts));

TEST(PlainTextSegments, ParagraphCountCutsSegments)
{
    std::string input;
    // Ten paragraphs at the default limit of three make segments of 3, 3, 3 and 1.
    for (int k = 0; k < 10; ++k)
        input += "Paragraph " + std::to_string(k) + ".\n\n";
    generator_fixture f;
    f.start(input, "french");
    std::vector<segment_record> segments = f.run();
    ASSERT_EQ(4u, segments.size());
    EXPECT_EQ(3u, segments[0].paragraphs.size());
    EXPECT_EQ(3u, segments[1].paragraphs.size());
    EXPECT_EQ(3u, segments[2].paragraphs.size());
    EXPECT_EQ(1u, segments[3].paragraphs.size());
    EXPECT_EQ("Paragraph 3.\n\n", utf8(segments[1].paragraphs[0].chars));
    // The input is ASCII, so widening each byte gives its character.
    expect_tiling(segments, std::u32string(input.begin(), input.end()));
}

TEST(PlainTextSegments, ZeroParagraphsInSegmentSetsNoLimit)
{
    resource_settings s;
    // At the default of three these five paragraphs would need two segments; zero turns the count
    // off.
    s.paragraphs_in_segment = 0;
    generator_fixture f(s);
    f.start("One.\n\nTwo.\n\nThree.\n\nFour.\n\nFive.\n", "french");
    std::vector<segment_record> segments = f.run();
    ASSERT_EQ(1u, segments.size());
    EXPECT_EQ(5u, segments[0].paragraphs.size());
}

// Where a segment that reaches its size limit is cut: after the last break
// character before the limit, so that no word straddles two segments. The
// line that reaches the limit goes whole to the next segment when it holds
// no break character and follows a line end; text with no break character
// at all before the limit is cut at the limit.
struct size_limit_case {
    const char* label;
    std::string input;
    std::vector<std::string> segments;  // each segment's text
};

void PrintTo(const size_limit_case& c, std::ostream* os) { *os << c.label; }

class SizeLimit : public ::testing::TestWithParam<size_limit_case> {};

TEST_P(SizeLimit, CutsAfterTheLastBreakBeforeTheLimit) {
    resource_settings s;
    // Counted in characters, line ends included: 299 letters and their line end just fit.
    s.maximum_segment_size = 300;
    generator_fixture f(s);
    const size_limit_case& c = GetParam();
    f.start(c.input, "french");
    std::vector<segment_record> segments = f.run();
    std::vector<std::string> got;
    for (const segment_record& r : segments) {
        std::string joined;
        // Only the borders between segments matter here, so the paragraphs inside one are joined.
        for (const std::string& t : texts(r)) joined += t;
        got.push_back(joined);
    }
    EXPECT_EQ(c.segments, got);
    expect_tiling(segments, std::u32string(c.input.begin(), c.input.end()));
}

// A line of n characters with one blank at index i, which must be less than n. Its first i + 1
// characters run up to and include the blank.
std::string with_blank_at(unsigned i, unsigned n = 300) {
    std::string line(n, 'x');
    line[i] = ' ';
    return line;
}

// With the blank at 250 the first segment takes 251 characters, and the 300 - 251 = 49 letters
// left move on with "yyy". With the blank at 0 the first segment is the blank alone; the 301
// characters left hold no break, so they are cut at 300, which leaves a single "y" for a third
// segment.
const size_limit_case size_limit_cases[] = {
    {"BreakNearTheLimit",
     with_blank_at(250) + "yyy",
     {with_blank_at(250).substr(0, 251), std::string(49, 'x') + "yyy"}},
    {"BreakFarBeforeTheLimit",
     with_blank_at(100) + "yy",
     {with_blank_at(100).substr(0, 101), std::string(199, 'x') + "yy"}},
    {"BreakAtTheLinesStart", with_blank_at(0) + "yy", {" ", std::string(299, 'x') + "y", "y"}},
    {"NoBreakBeforeTheLimit", std::string(300, 'x') + "yy", {std::string(300, 'x'), "yy"}},
    {"LineWithoutABreakAfterAnother", "A.\n" + std::string(300, 'x') + "yy", {"A.\n", std::string(300, 'x'), "yy"}},
    {"LineEndingAtTheLimit", std::string(299, 'x') + "\nyy", {std::string(299, 'x') + "\n", "yy"}},
};

INSTANTIATE_TEST_SUITE_P(PlainText, SizeLimit, ::testing::ValuesIn(size_limit_cases));

TEST(PlainTextSegments, BlankRunsAreNotSplit)
{
    resource_settings s;
    // The first paragraph has 3 + 40 = 43 characters, far over this limit, and still stays whole.
    s.maximum_segment_size = 10;
    generator_fixture f(s);
    std::string input = "A.\n" + std::string(40, '\n') + "B.";
    f.start(input, "french");
    std::vector<segment_record> segments = f.run();
    ASSERT_FALSE(segments.empty());
    // The blank lines go in whole; the line after them meets the limit,
    // and goes whole to the next segment.
    EXPECT_EQ("A.\n" + std::string(40, '\n'), utf8(segments[0].paragraphs[0].chars));
    expect_tiling(segments, std::u32string(input.begin(), input.end()));
}

TEST(PlainTextSegments, LongMultiByteTextAcrossBufferRefills)
{
    // Two-byte letters straddle every 4096-byte refill; offsets must count
    // bytes, characters must count characters.
    std::string input = "X";
    std::u32string expected = U"X";
    // Letter k starts at byte 1 + 3k, so letter 2730 has its first byte at 8191 and its second at
    // 8192, on either side of a multiple of 4096.
    for (int k = 0; k < 5000; ++k) {
        input += "\xC3\xA9 ";          // e-acute, decomposed on the way in
        expected += U"e\u0301 ";
    }
    resource_settings s;
    // The expected text has 15001 characters, so this limit forces several segments and gives
    // borders to check.
    s.maximum_segment_size = 4000;
    generator_fixture f(s);
    f.start(input, "french");
    std::vector<segment_record> segments = f.run();
    ASSERT_GT(segments.size(), 1u);
    expect_tiling(segments, expected);
    unsigned characters = 0;
    for (size_t k = 0; k < segments.size(); ++k) {
        const segment_record& seg = segments[k];
        unsigned n = seg.language_end - seg.start_offset;
        characters += n;
        // One entry for each character and a last one for the segment's end. The loop below reads
        // entries 0 to n - 1, so a wrong size must stop the test here.
        ASSERT_EQ(n + 1, seg.byte_offsets.size());
        if (k + 1 < segments.size()) {
            // The end offset of one segment is the first offset of the next, so no byte is skipped
            // or counted twice.
            EXPECT_EQ(seg.byte_offsets.back(),
                      segments[k + 1].byte_offsets.front());
        }
        // Every character's offset points at the first byte of its letter.
        for (unsigned i = 0; i < n; ++i) {
            unsigned b = seg.byte_offsets[i];
            ASSERT_LT(b, input.size());
            // The second byte of a two-byte UTF-8 letter has 10 as its top bits: A9 & C0 is 80,
            // while C3 & C0 is C0. So the combining accent must point at C3, like the e before it,
            // and not at A9.
            EXPECT_NE(0x80, static_cast<unsigned char>(input[b]) & 0xC0);
        }
    }
    EXPECT_EQ(expected.size(), characters);
    // The last end offset equals the input's size, so the whole input is accounted for.
    EXPECT_EQ(input.size(), segments.back().byte_offsets.back());
}

TEST(PlainTextSegments, PendingLineMakesOneMoreSegment)
{
    generator_fixture f;
    // "Four." opens a fourth paragraph when the limit of three is reached, so it is held for a
    // segment of its own although no text follows it. more() may turn false only once that line
    // has been given out.
    f.start("One.\n\nTwo.\n\nThree.\n\nFour.", "french");
    std::vector<segment_record> segments = f.run();
    ASSERT_EQ(2u, segments.size());
    EXPECT_EQ(std::vector<std::string>{"Four."}, texts(segments[1]));
    EXPECT_FALSE(f.generator->more());
}

TEST(PlainTextSegments, SegmentRecords)
{
    generator_fixture f;
    f.start("Caf\xC3\xA9 ok", "en", "utf-8");
    std::vector<segment_record> segments = f.run();
    ASSERT_EQ(1u, segments.size());
    const segment_record& s = segments[0];
    EXPECT_EQ("plaintext", s.format);
    EXPECT_EQ("utf_8", s.encoding);
    EXPECT_EQ("english", s.language);
    EXPECT_EQ(0u, s.language_start);
    EXPECT_EQ(8u, s.language_end);
    // The accented letter is bytes 3 and 4 and becomes two characters, e and a combining accent,
    // which both carry offset 3; the blank follows at 5. The last entry, 8, is the end of the
    // text.
    EXPECT_EQ((std::vector<unsigned>{0, 1, 2, 3, 3, 5, 6, 7, 8}),
              s.byte_offsets);
    // The short name "en" was resolved before the request, and the configuration was asked for
    // just once.
    EXPECT_EQ(std::vector<std::string>{"english"}, f.settings.analysis_requests);
}

// The segment keeps what it was given when the generator is gone: its
// markup names live on the segment's own arena.
TEST(PlainTextSegments, SegmentOutlivesItsGenerator)
{
    generator_fixture f;
    f.start("First line\n\n- item one\n", "en", "utf-8");
    // Made on the fixture's platform, which stays alive when the generator goes. Declared after
    // the fixture, the segment is also destroyed before that platform.
    std::unique_ptr<ostrale::fillable_segment_with_offset_interface,
                    void (*)(ostrale::fillable_segment_with_offset_interface*)>
        segment(ostrale::make_segment(f.platform), &ostrale::delete_segment);
    f.generator->generate_segment(*segment);
    f.generator.reset();
    std::vector<std::string> got;
    for (auto m = segment->first_markup(); m != segment->end_markup(); ++m) {
        std::string name;
        for (unsigned k = 0; k < m->type_name().length(); ++k)
            name += static_cast<char>(m->type_name()[k].code());
        got.push_back(name);
    }
    // An empty list would pass the loop below without a single check.
    ASSERT_FALSE(got.empty());
    for (const std::string& name : got)
        EXPECT_TRUE(name == "p" || name == "li" || name == "h1") << name;
}

TEST(PlainTextSegments, EmptyText)
{
    generator_fixture f;
    f.start("", "english");
    EXPECT_FALSE(f.generator->more());
    // Asked anyway, it places one empty paragraph.
    segment_record s = f.next_segment();
    ASSERT_EQ(1u, s.paragraphs.size());
    EXPECT_TRUE(s.paragraphs[0].chars.empty());
    // With no characters, only the end offset is left.
    EXPECT_EQ(std::vector<unsigned>{0}, s.byte_offsets);
}

TEST(PlainTextSegments, SkippingTheAnalysisConfiguration)
{
    generator_fixture f(resource_settings(), true);
    f.start("One.\n\ntwo words\n", "english");
    std::vector<segment_record> segments = f.run();
    ASSERT_EQ(1u, segments.size());
    // Without the sets every line with text after a blank line is a title,
    // and no line ends a sentence.
    EXPECT_EQ((std::vector<std::string>{"h1", "h1"}), names(segments[0]));
    EXPECT_TRUE(f.settings.analysis_requests.empty());
}

TEST(PlainTextSegments, ResetStartsANewDocument)
{
    generator_fixture f;
    f.start("First.", "french");
    // Runs the first text to its end, so positions and offsets have moved off zero before the
    // second one starts.
    f.run();
    f.start("Again.", "french");
    std::vector<segment_record> segments = f.run();
    ASSERT_EQ(1u, segments.size());
    EXPECT_EQ(0u, segments[0].start_offset);
    EXPECT_EQ((std::vector<unsigned>{0, 1, 2, 3, 4, 5, 6}),
              segments[0].byte_offsets);
}

TEST(PlainTextSetup, GenerateNeedsLanguageAndEncoding)
{
    generator_fixture f;
    std::unique_ptr<ostrale::fillable_segment_with_offset_interface,
                    void (*)(ostrale::fillable_segment_with_offset_interface*)>
        segment(ostrale::make_segment(f.platform), &ostrale::delete_segment);
    // Caught by hand because both the error number and the exact text are checked.
    try {
        f.generator->generate_segment(*segment);
        ADD_FAILURE();
    } catch (const ostrale::assertion_failure& e) {
        EXPECT_EQ(2, static_cast<int>(e.error_number()));
        EXPECT_STREQ(
            "the plain-text generator needs to know both the language and "
            "character encoding of the input text.  Please use "
            "generator_interface::set_language to set the input language, "
            "and use generator_interface::set_encoding to set the input "
            "character encoding.",
            e.what());
    }
    // With only the language set generation still fails, so one setting does not make up for the
    // other.
    f.generator->set_language("english");
    EXPECT_THROW(f.generator->generate_segment(*segment),
                 ostrale::assertion_failure);
}

// A null name is reported as an assertion failure, while an empty one counts as a language that is
// not supported.
TEST(PlainTextSetup, NullNames)
{
    generator_fixture f;
    try {
        f.generator->set_language(nullptr);
        ADD_FAILURE();
    } catch (const ostrale::assertion_failure& e) {
        EXPECT_STREQ("Passing NULL pointer to set_language()", e.what());
    }
    try {
        f.generator->set_encoding(nullptr);
        ADD_FAILURE();
    } catch (const ostrale::assertion_failure& e) {
        EXPECT_STREQ("Passing NULL pointer to set_encoding()", e.what());
    }
    EXPECT_THROW(f.generator->set_language(""),
                 ostrale::language_not_supported);
}

TEST(PlainTextSetup, EncodingIsSetOncePerDocument)
{
    generator_fixture f;
    // Setting the same encoding again is allowed, in another spelling too, so "utf_8" and "utf-8"
    // must count as one name.
    f.generator->set_encoding("utf_8");
    f.generator->set_encoding("utf_8");
    f.generator->set_encoding("utf-8");
    try {
        f.generator->set_encoding("windows-1252");
        ADD_FAILURE();
    } catch (const ostrale::inconsistent_encoding_setting& e) {
        EXPECT_STREQ("It is an error to set inconsistent character encodings."
                     "Please set one unique encoding for a document.",
                     e.what());
    }
    // An unknown name is reported as unsupported although utf_8 is already set, so support is
    // checked ahead of consistency.
    EXPECT_THROW(f.generator->set_encoding("ebcdic"),
                 ostrale::encoding_not_supported);
    // Clears the encoding; without this the next call would be refused as inconsistent.
    f.generator->reset();
    f.generator->set_encoding("windows-1252");
}

TEST(PlainTextSetup, EncodingTheDecoderRefusesIsNotTaken)
{
    generator_fixture f;
    // Had the refused name been stored, setting cp_1252 next would fail as inconsistent.
    EXPECT_THROW(f.generator->set_encoding("x-unknown"),
                 ostrale::encoding_not_supported);
    f.generator->set_encoding("cp_1252");
    f.generator->set_language("french");
    // In windows-1252 the byte E9 is an accented e, which comes out as e and U+0301: four bytes
    // give five characters.
    std::string text = "Caf\xE9";
    // The fixture's member keeps the bytes alive, since the stream holds just a pointer and a
    // size.
    f.document = text;
    f.stream.s_data = reinterpret_cast<const unsigned char*>(f.document.data());
    f.stream.s_size = 4;
    EXPECT_EQ(U"Cafe\u0301", f.run()[0].paragraphs[0].chars);
}

TEST(PlainTextSetup, LastLanguageHolds)
{
    generator_fixture f;
    f.generator->reset();
    // Unlike the encoding, the language may be changed within one document: the later call
    // replaces this one, and the segment reports "en" by its full name.
    f.generator->set_language("german");
    f.generator->set_language("en");
    f.generator->set_encoding("utf_8");
    f.document = "x";
    f.stream.s_data = reinterpret_cast<const unsigned char*>(f.document.data());
    f.stream.s_size = 1;
    EXPECT_EQ("english", f.run()[0].language);
}

}  // namespace
