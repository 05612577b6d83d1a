/*
 * Runs the word segmentation engine over small CJK data sets and compares its whole result with
 * strings. The table cases go through show, which prints each term with its offsets and number and
 * looks up its tag and stem by that number. Further tests take single pieces: the attribute of a
 * run of characters, found and guessed tags, the factory's choice of engine, the lexicon loans
 * after success and failure, very long or malformed text, and the two settings for blanks and line
 * breaks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cha-wseg.h"
#include "analysis_fixture.h"
#include "cjk_engine_fixture.h"
#include "codec_generator_support.h"
#include "ostrale-analysis.h"

namespace ostrale {
namespace {

using namespace ostrale_test;

std::string utf8_of(const text& t) { return ostrale_test::utf8(t); }

// Each token as "name@start-end#number", with "/tag" and "=stem" when made.
std::vector<std::string> show(const cha_wseg_implementation& e) {
    std::vector<std::string> out;
    for (const term* t = e.first_term(); t; t = t->next) {
        std::string s = utf8_of(t->name()) + "@" + std::to_string(t->start) + "-" + std::to_string(t->end) + "#" +
                        std::to_string(t->number());
        // The vectors are indexed by term number, not by position, since dropped blanks leave
        // holes in the numbering. The size is tested first because the tag vector is empty when
        // tagging is off.
        if (t->number() < e.tags_by_term().size() && e.tags_by_term()[t->number()]) {
            const tag_assignment* a = e.tags_by_term()[t->number()];
            s += "/" + utf8_of(a->tag) + (e.found(*a) ? "" : "?");
        }
        if (t->number() < e.stems_by_term().size() && e.stems_by_term()[t->number()])
            s += "=" + utf8_of(e.stems_by_term()[t->number()]->name());
        out.push_back(s);
    }
    return out;
}

struct engine_case {
    const char* name;
    const char* language;
    cjk_machines machines;
    // Each unit is its text and the offset of its first character, so units may leave a gap
    // between them.
    std::vector<std::pair<std::string, unsigned>> units;
    // In the order the engine's constructor takes them; basic asks for one term per morpheme,
    // without joining them into words.
    bool tagging, stemming, basic;
    std::vector<std::string> tokens;
};

class ChaWsegTest : public ::testing::TestWithParam<engine_case> {};

TEST_P(ChaWsegTest, TokensTagsStemsAndOffsets) {
    const engine_case& c = GetParam();
    cjk_engine_data data(c.language, c.machines);
    auto s = data.segment(c.units);
    cha_wseg_implementation engine(data.configuration, *s, c.language, nullptr, c.tagging, c.stemming, c.basic);
    EXPECT_EQ(show(engine), c.tokens);
    // Every lent lexicon is back: lending again builds nothing new.
    const uint before = data.platform.pool_size_fsm_lexicon();
    fsm_lexicon& again = data.platform.get_fsm_lexicon(data.configuration.cj_bunsetu_spec(), c.language, nullptr);
    EXPECT_EQ(data.platform.pool_size_fsm_lexicon(), before);
    data.platform.release_fsm_lexicon(again, data.configuration.cj_bunsetu_spec(), c.language, nullptr);
}

// The first list cuts a morpheme sequence into words at the bars. The second and third repeat a
// word's classes and put a star after the one that heads it, the numeral or the verb. With no
// machines at all, a sentence comes out as one word, which some cases below rely on.
const cjk_machines words_and_heads = {
    {{"<^Nn+U><^Case+G><^Nn+G><^EOS>", "<^Nn+U><^Case+G>|<^Nn+G>|<^EOS>"},
     {"<^Verb+G><^Case+G><^Nn+G><^EOS>", "<^Verb+G><^Case+G>|<^Nn+G>|<^EOS>"},
     {"<^Num+G><^Case+G><^Case+G><^EOS>", "<^Num+G><^Case+G><^Case+G>|<^EOS>"},
     {"<^Num+G><^Cl><^Nn+G><^EOS>", "<^Num+G><^Cl>|<^Nn+G>|<^EOS>"}},
    {{"<^Num+G><^Case+G>", "<^Num+G>*<^Case+G>"}, {"<^Num+G><^Case+G><^Case+G>", "<^Num+G>*<^Case+G><^Case+G>"}},
    {{"<^Verb+G><^Case+G>", "<^Verb+G>*<^Case+G>"}},
    {},
};

// Offsets count characters, not UTF-8 bytes: 東京都に takes 12 bytes but ends at 4, and an emoji
// advances the offset by one. Numbers start at 1, and a dropped blank still uses one up, so in "東
// a" the a is number 3. The two line breaks between sentences shift offsets only: 住 starts at 3 +
// 3 + 2 = 8 and is number 3. Chinese text with 三个 is joined by the grammar, while 我们学生 gives one
// term per morpheme even with basic off.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChaWsegTest,
    ::testing::Values(
        engine_case{"WordsFromTheGrammarTaggedByTheirFirstMorpheme",
                    "japanese",
                    words_and_heads,
                    {{"東京都に住", 0}},
                    true,
                    false,
                    false,
                    {"東京都に@0-4#1/Nn", "住@4-5#2/Nn"}},
        engine_case{"NumeralHeadTakesTheFirstLaterCase",
                    "japanese",
                    words_and_heads,
                    {{"三つつ", 0}},
                    true,
                    false,
                    false,
                    {"三つつ@0-3#1/Num_Case"}},
        engine_case{"NoGrammarOutputMakesOneWordHeadedByItsFirstMorpheme",
                    "japanese",
                    {},
                    {{"三つ", 0}},
                    true,
                    false,
                    false,
                    {"三つ@0-2#1/Num_Case"}},
        engine_case{"GuessedHeadIsNotFound", "japanese", {}, {{"abc", 0}}, true, false, false, {"abc@0-3#1/Nn-Ascii?"}},
        engine_case{"StemsFromBaseFormsAndBasicEndings",
                    "japanese",
                    words_and_heads,
                    {{"行かに住", 0}},
                    false,
                    true,
                    false,
                    {"行かに@0-3#1=行く", "住@3-4#2=住"}},
        engine_case{"OneTermPerMorphemeWithStems",
                    "japanese",
                    {},
                    {{"都行かabc", 0}},
                    true,
                    true,
                    true,
                    {"都@0-1#1/Nn=みやこ", "行か@1-3#2/Verb=行く", "abc@3-6#3/Nn-Ascii?=abc"}},
        engine_case{"OffsetsOfOneToFourByteCharactersAcrossUnitsAndGaps",
                    "japanese",
                    {},
                    {{"aé\U0001F600東京", 10}, {"京都", 40}},
                    false,
                    false,
                    true,
                    {"a@10-11#1", "é@11-12#2", "\U0001F600@12-13#3", "東京@13-15#4", "京都@40-42#5"}},
        engine_case{"BlankTokensAreDroppedAndTheirNumbersSkipped",
                    "japanese",
                    {},
                    {{"東 a", 0}},
                    false,
                    false,
                    true,
                    {"東@0-1#1", "a@2-3#3"}},
        engine_case{
            "BlankWordsAreDroppedAndTheirNumbersSkipped",
            "japanese",
            {{{"<^Nn+U><^Punct+Space><^Nn-Ascii><^EOS>", "<^Nn+U>|<^Punct+Space>|<^Nn-Ascii>|<^EOS>"}}, {}, {}, {}},
            {{"東 a", 0}},
            false,
            false,
            false,
            {"東@0-1#1", "a@2-3#3"}},
        engine_case{"SeveralSentences",
                    "japanese",
                    {},
                    {{"東京。京都。\n\n住", 0}},
                    true,
                    false,
                    false,
                    {"東京。@0-3#1/Nn", "京都。@3-6#2/Nn", "住@8-9#3/Nn"}},
        engine_case{"NoWordCrossesAUnitEnd",
                    "japanese",
                    {},
                    {{"東京", 0}, {"都", 2}},
                    false,
                    false,
                    true,
                    {"東京@0-2#1", "都@2-3#2"}},
        engine_case{"ChineseWithoutProperWordsIsOneTermPerMorpheme",
                    "simplified-chinese",
                    words_and_heads,
                    {{"我们学生", 0}},
                    true,
                    false,
                    false,
                    {"我们@0-2#1/Nn", "学生@2-4#2/Nn"}},
        engine_case{"ChineseWithAProperWordGoesThroughTheGrammar",
                    "simplified-chinese",
                    words_and_heads,
                    {{"三个学生", 0}},
                    true,
                    false,
                    false,
                    {"三个@0-2#1/Num", "学生@2-4#2/Nn"}},
        engine_case{"EmptySegment", "japanese", {}, {}, true, false, false, {}}),
    [](const ::testing::TestParamInfo<engine_case>& i) { return std::string(i.param.name); });

TEST(ChaWsegAttributeTest, ClassesOfTermCharacters) {
    // A run of ideographs, katakana or letters is a word and one of punctuation marks is
    // punctuation, while a mixture such as 東1 is other, as are full-width digits. An empty run
    // counts as punctuation, and U+20000, though an ideograph, as other.
    struct row {
        std::u32string chars;
        term::attribute_type attribute;
    } rows[] = {
        {U"１２", term::other_attribute},       {U"東京", term::word_attribute},        {U"abcé", term::word_attribute},
        {U"。、", term::punctuation_attribute}, {U"東、", term::other_attribute},       {U"東1", term::other_attribute},
        {U"", term::punctuation_attribute},     {U"\U00020000", term::other_attribute}, {U"ア", term::word_attribute},
        {U"㍿", term::word_attribute},
    };
    for (const row& r : rows) {
        std::vector<character> c;
        for (char32_t x : r.chars) c.push_back(character(static_cast<uint>(x)));
        EXPECT_EQ(cha_attribute(c.data(), static_cast<uint>(c.size())), r.attribute) << codec_test::utf8(r.chars);
    }
}

TEST(ChaWsegFoundTest, FlagsBelongToTheEngineThatMadeThem) {
    cjk_engine_data data;
    // 東 is in the dictionary and abc is guessed, so the engine makes tag 1 as found and tag 2 as
    // not found.
    auto s = data.segment({{"東abc", 0}});
    cha_wseg_implementation engine(data.configuration, *s, "japanese", nullptr, true, false, true);
    ASSERT_NE(engine.first_tag(), nullptr);
    EXPECT_EQ(engine.first_tag()->number, 1u);
    EXPECT_TRUE(engine.found(*engine.first_tag()));
    EXPECT_FALSE(engine.found(*engine.first_tag()->next));
    // Numbers that the engine never gave out must answer false: 99 lies beyond the last tag, and 0
    // before the first, which is 1.
    tag_assignment foreign{nullptr, nullptr, text(), nullptr, 99};
    EXPECT_FALSE(engine.found(foreign));
    foreign.number = 0;
    EXPECT_FALSE(engine.found(foreign));
    EXPECT_EQ(engine.next_tag_number(), 3u);
    // With tagging off the vector has no slots at all, so readers must test its size before
    // indexing by term number.
    cha_wseg_implementation untagged(data.configuration, *s, "japanese", nullptr, false, false, true);
    EXPECT_TRUE(untagged.tags_by_term().empty());
    EXPECT_EQ(untagged.first_tag(), nullptr);
}

TEST(ChaWsegFactoryTest, WordSegmentationOfTheThreeLanguagesIsTheEngine) {
    for (const char* language : {"japanese", "simplified-chinese", "traditional-chinese"}) {
        cjk_engine_data data(language);
        auto s = data.segment({{"abc 東", 0}});
        term_segmentation_interface* w = nullptr;
        try {
            w = make_word_segmentation(data.configuration, *s, nullptr, false, false);
        } catch (const failure& f) {
            ADD_FAILURE() << language << ": " << f.what();
            continue;
        }
        ASSERT_NE(w, nullptr);
        EXPECT_NE(dynamic_cast<cha_wseg_implementation*>(w), nullptr) << language;
        EXPECT_NE(w->first_term(), nullptr);
        // The engine borrows from data's platform, so it has to go before data leaves scope at the
        // end of the round.
        delete_word_segmentation(w);
    }
}

TEST(ChaWsegFailureTest, MissingDataFailsAndGivesEveryLoanBack) {
    cjk_engine_data data;
    // Lending and returning once puts one lexicon in the pool, so the count after the failure can
    // be compared with a known size.
    data.platform.release_fsm_lexicon(
        data.platform.get_fsm_lexicon(data.configuration.cj_bunsetu_spec(), "japanese", nullptr),
        data.configuration.cj_bunsetu_spec(), "japanese", nullptr);
    // Without this file the connection table cannot be built, and the constructor throws. The
    // engine's destructor does not run then, so whatever was borrowed has to be returned before
    // the exception leaves the constructor.
    data.dir.remove("japanese-std.matrix-table");
    auto s = data.segment({{"東京", 0}});
    EXPECT_THROW(cha_wseg_implementation(data.configuration, *s, "japanese", nullptr, true, true, false), failure);
    const uint before = data.platform.pool_size_fsm_lexicon();
    EXPECT_EQ(before, 1u);
    fsm_lexicon& again = data.platform.get_fsm_lexicon(data.configuration.cj_bunsetu_spec(), "japanese", nullptr);
    EXPECT_EQ(data.platform.pool_size_fsm_lexicon(), before);
    data.platform.release_fsm_lexicon(again, data.configuration.cj_bunsetu_spec(), "japanese", nullptr);
}

// A sentence of 100 000 characters without an end, one character repeated,
// text no dictionary knows and replacement characters from a decoder: each
// is segmented whole, every character in some token.
TEST(ChaWsegBadInputTest, LongRepeatedUnknownAndMalformedTextIsSegmentedWhole) {
    cjk_engine_data data;
    std::string repeated, unknown, malformed;
    for (int i = 0; i < 100000; ++i) repeated += "東";
    for (int i = 0; i < 30000; ++i) unknown += "漢字x ";
    // A replacement character followed by the bytes of a lone surrogate, which is not valid UTF-8.
    for (int i = 0; i < 20000; ++i) malformed += "\xEF\xBF\xBD\xED\xA0\x80";
    for (const std::string* t : {&repeated, &unknown, &malformed})
        for (bool basic : {true, false}) {
            auto s = data.segment({{*t, 0}});
            cha_wseg_implementation engine(data.configuration, *s, "japanese", nullptr, true, true, basic);
            uint covered = 0;
            for (const term* x = engine.first_term(); x; x = x->next) covered += x->end - x->start;
            const uint characters = s->first_text_unit()->get_text().length();
            // Tokens that overlapped could push the sum above the text's length.
            EXPECT_LE(covered, characters);
            // Dropped blanks leave part of the text uncovered: of the four characters in "漢字x "
            // one is a blank, so 90 000 of 120 000 may remain, well above half.
            EXPECT_GE(covered, characters / 2);
        }
}

}  // namespace
}  // namespace ostrale

namespace ostrale {
namespace {

// The word segmentation configuration's two flags reach the text map: a
// blank between katakana is dropped unless white space segments, a line
// break after hiragana unless both white space and such breaks segment.
TEST(ChaWsegConfigTest, WhitespaceAndHiraganaLineBreakSettings) {
    // When a blank is joined away, the span still counts it: アイウ has three characters but runs
    // from 0 to 4. When it separates, it takes a number, here 2, so ウ is number 3. For the line
    // break the two flags work together: the last に is number 3 if either is off and 4 if both are
    // on, because the break then uses up a number of its own.
    struct row {
        bool segment_whitespace, hiragana_on_newline;
        std::string text;
        std::vector<std::string> tokens;
    } rows[] = {
        {false, false, "アイ ウ", {"アイウ@0-4#1"}},
        {true, false, "アイ ウ", {"アイ@0-2#1", "ウ@3-4#3"}},
        {false, true, "にに\nに", {"に@0-1#1", "に@1-2#2", "に@3-4#3"}},  // a joined blank anyway
        {true, false, "にに\nに", {"に@0-1#1", "に@1-2#2", "に@3-4#3"}},
        {true, true, "にに\nに", {"に@0-1#1", "に@1-2#2", "に@3-4#4"}},
    };
    for (const row& r : rows) {
        cjk_engine_data data("japanese", {}, nullptr, r.segment_whitespace, r.hiragana_on_newline);
        auto s = data.segment({{r.text, 0}});
        cha_wseg_implementation engine(data.configuration, *s, "japanese", nullptr, false, false, true);
        EXPECT_EQ(show(engine), r.tokens) << r.text << " " << r.segment_whitespace << r.hiragana_on_newline;
    }
}

}  // namespace
}  // namespace ostrale
