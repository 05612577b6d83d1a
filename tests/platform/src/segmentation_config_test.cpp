/*
 * Feeds hand-built markup trees to five configuration readers, then checks the values they answer
 * with and the wrong-syntax text they raise on bad markup. The fixture owns the heap, the file
 * accessor and the platform object; a test builds a reader, passes it a tree through read or
 * expect_failure, and queries it. Where defaults matter, an empty tree is read first and the same
 * reader then takes a second tree. The failure tables build a new reader for each case, so one
 * that stopped part-way is not used again.
 */
#include <gtest/gtest.h>

#include <string>

#include "ostrale-langid-config.h"
#include "ostrale-language-encoding.h"
#include "ostrale-plaintext-config.h"
#include "ostrale-platform-implementation.h"
#include "platform_markup.h"
#include "platform_memory_accessor.h"

namespace ostrale {
namespace {

using namespace ostrale_test;

// Readers of the plain-text, word-segmentation, language-identification,
// frequency and unsupported-language files over hand-made segments.
class ConfigReaderTest : public ::testing::Test {
protected:
    // Members are constructed in declaration order, whatever an initializer list says, so heap and
    // files have to stay declared above platform, which receives both here. Destruction runs the
    // other way, so platform goes first.
    ConfigReaderTest() : platform(heap, files, platform_threading_disabled) {}

    template <class Config>
    void read(Config& config, const std::vector<markup_node>& top) {
        read_markup(config, platform, top);
    }

    // The default identification is the "id" that the tests give to their readers. A case whose
    // failure carries another identification has to pass it explicitly.
    template <class Config>
    void expect_failure(Config& config, const std::vector<markup_node>& top, const std::string& text,
                        const char* identification = "id") {
        expect_wrong_syntax(config, platform, top, text, identification);
    }

    // The key goes first because the order of attributes counts: readers check the name of the
    // first one and take their data from the second.
    static markup_node pair_item(const std::string& key, const std::string& second) {
        return markup_node{"item", {{"key", key}, {"value", second}}, {}};
    }

    new_delete_memory_allocator heap;
    ostrale_test::memory_accessor files;  // holds no language-encoding file: the built-in map serves
    platform_implementation platform;
    // Needed by the langid_config constructor alone; the other readers here are built without it.
    file_configuration configuration{"std"};
};

// Numeric settings are lists in which the last item counts, so 100 followed by 200 leaves 200.
// Words form a set: "of" given twice has size 1. A comment below an unknown element passes, while
// the next test shows one refused inside a known list.
TEST_F(ConfigReaderTest, PlaintextDefaultsAndLists) {
    plaintext_config config(heap, "id");
    read(config, {});
    EXPECT_EQ(config.get_maximum_segment_size(), 131072u);
    EXPECT_EQ(config.get_paragraphs_in_segment(), 3u);
    read(config, {element("maximum-segment-size", {item("100"), item("200")}),
                  element("paragraphs-in-segment", {item("7")}),
                  element("uncapitalized-title-words", {item("of"), item("of")}), element("unknown", {comment()})});
    EXPECT_EQ(config.get_maximum_segment_size(), 200u);
    EXPECT_EQ(config.get_paragraphs_in_segment(), 7u);
    EXPECT_TRUE(config.is_uncapitalized_title_word(owned_text("of")));
    EXPECT_EQ(config.uncapitalized_title_words().size(), 1u);
}

// The four cases are a comment in a list, a list in a list, an item outside any list, and an item
// without attributes. This reader has no per-language lists, so a nested "list" gets its own
// message.
TEST_F(ConfigReaderTest, PlaintextRefusesCommentsInsideLists) {
    struct {
        std::vector<markup_node> top;
        const char* text;
    } cases[] = {
        {{element("paragraphs-in-segment", {comment()})}, "Only \"item\" or \"list\" markup can be nested"},
        {{element("paragraphs-in-segment", {keyed("list", "x")})},
         "Plaintext configuration does not expect a nested \"list\" markup"},
        {{item("x")}, "An \"item\" or \"list\" markup must be nested"},
        {{element("paragraphs-in-segment", {element("item")})}, "No first attribute found within the \"item\" markup"},
    };
    for (const auto& c : cases) {
        plaintext_config config(heap, "id");
        expect_failure(config, c.top, c.text);
    }
}

// Morphemes belong to the language named by the enclosing "list". An item placed directly under
// "prefix-morphemes" is accepted but reaches no language list, as the "ignored" query shows, and
// matching is case-sensitive: "un" is found where "Un" is not.
TEST_F(ConfigReaderTest, WordsegMorphemesPerLanguage) {
    wordseg_config config("id");
    read(config, {});
    EXPECT_FALSE(config.segment_whitespace());
    EXPECT_FALSE(config.segment_hiragana_on_newline());
    // Comments are skipped both beside the language lists and among flag items, and an unknown
    // element inside a language list does no harm. Directly under "prefix-morphemes" an unknown
    // element fails; see the "entry" case in WordsegFailures.
    read(config, {element("prefix-morphemes", {item("ignored"), comment(),
                                               keyed("list", "german", {item("un"), item("un"), element("stray")})}),
                  element("suffix-morphemes", {keyed("list", "english", {item("ness")})}),
                  element("segment-whitespace", {item("true"), item("false")}),
                  element("segment-hiragana-on-newline", {comment(), item("true")})});
    EXPECT_TRUE(config.is_prefix_morpheme("german", owned_text("un")));
    EXPECT_FALSE(config.is_prefix_morpheme("german", owned_text("Un")));
    EXPECT_FALSE(config.is_prefix_morpheme("english", owned_text("un")));
    EXPECT_FALSE(config.is_prefix_morpheme("german", owned_text("ignored")));
    EXPECT_TRUE(config.is_suffix_morpheme("english", owned_text("ness")));
    // The last flag item counts here: true and then false gives false. In unsupported_config the
    // first item counts instead, so the two rules should not be merged.
    EXPECT_FALSE(config.segment_whitespace());
    EXPECT_TRUE(config.segment_hiragana_on_newline());
}

TEST_F(ConfigReaderTest, WordsegFailures) {
    // Has an attribute, but under the wrong name. This reaches the check for "key", whereas a list
    // with no attributes stops earlier with the "No first attribute" message.
    markup_node lang_list{"list", {{"lang", "german"}}, {}};
    // The same mistake on a flag item. The flag path words its message without naming the markup,
    // so the two cases need separate texts.
    markup_node bad_flag_key{"item", {{"value", "true"}}, {}};
    struct {
        std::vector<markup_node> top;
        const char* text;
        // Morpheme failures and flag failures do not carry the same identification, so each case
        // states its own.
        const char* identification;
    } cases[] = {
        {{element("prefix-morphemes", {lang_list})}, "The first attribute in the \"list\" markup must be \"key\"", "id"},
        {{element("prefix-morphemes", {element("list")})}, "No first attribute found within the \"list\" markup", "id"},
        {{element("prefix-morphemes", {element("entry")})}, "Only \"item\" or \"list\" markup or comments can be nested",
         "id"},
        {{element("segment-whitespace", {item("yes")})}, "The allowed values are either \"true\" or \"false\" ", ""},
        {{element("segment-whitespace", {keyed("list", "x")})}, "Only \"item\" markup or comments can be nested", ""},
        {{element("segment-whitespace", {bad_flag_key})}, "The first attribute in the markup must be \"key\"", ""},
    };
    for (const auto& c : cases) {
        wordseg_config config("id");
        expect_failure(config, c.top, c.text, c.identification);
    }
}

TEST_F(ConfigReaderTest, LangidDefaultsAndLists) {
    langid_config config(platform, configuration, "id");
    // Compares addresses, not contents: with no encoding file to read, the reader hands out the
    // platform's own map.
    EXPECT_EQ(&config.get_language_encoding_map(), platform.get_language_encoding_map());
    read(config, {});
    EXPECT_FALSE(config.automatic_encoding_detection());
    EXPECT_EQ(config.highest_ngram_order(), 3u);
    EXPECT_EQ(config.markup_threshold(), 0u);
    EXPECT_EQ(config.langid_buffer_size(), 4096u);
    EXPECT_EQ(config.detection_buffer_size(), 256u);
    EXPECT_EQ(config.encoding_buffer_size(), 256u);
    EXPECT_EQ(config.encodings().size(), 0u);
    // The second attribute is called "x" on purpose: the flag is taken from its position, not its
    // name. An item without a second attribute, such as item("language") below, leaves its flag
    // false.
    markup_node html_true{"item", {{"key", "html"}, {"x", "true"}}, {}};
    markup_node upper_html{"item", {{"key", "HTML"}, {"x", "true"}}, {}};
    // The two "utf-8" lists fill one entry, giving en, german and french, hence the count of 3
    // with the comment skipped. The bare "fr" is not among them; encodings() reports two entries,
    // and "utf-8" is the second although its list comes first.
    read(config, {element("first-time-only", {html_true, upper_html, item("language")}),
                  element("automatic-encoding-detection", {item("true")}),
                  element("highest-ngram-order", {item("5")}),
                  element("encodings-languages-covered",
                          {keyed("list", "utf-8", {item("en"), item("german")}), item("fr"),
                           keyed("list", "utf-8", {item("french"), comment()})}),
                  element("markup-elements", {item("p")})});
    EXPECT_TRUE(config.first_time_only_html());
    EXPECT_FALSE(config.first_time_only_language());
    EXPECT_TRUE(config.automatic_encoding_detection());
    EXPECT_EQ(config.highest_ngram_order(), 5u);
    ASSERT_EQ(config.encodings().size(), 2u);
    EXPECT_STREQ(config.encodings()[1], "utf-8");
    const resizable_array<char_ptr>* covered = config.languages_covered("utf-8");
    // ASSERT rather than EXPECT, because the lines below dereference the pointer and index up to
    // 2.
    ASSERT_NE(covered, nullptr);
    ASSERT_EQ(covered->size(), 3u);
    EXPECT_STREQ((*covered)[0], "en") << "stored as written";
    EXPECT_STREQ((*covered)[2], "french");
    EXPECT_TRUE(config.is_markup_element(owned_text("p")));
}

// Encodings and languages are checked while reading, and the message quotes the name as written.
// The "klingon" case gets past its "utf_8" list, so that spelling is accepted as well as "utf-8".
// A nested list is refused under "markup-elements" even when its key is a known encoding.
TEST_F(ConfigReaderTest, LangidFailures) {
    struct {
        std::vector<markup_node> top;
        const char* text;
    } cases[] = {
        {{element("encodings-languages-covered", {keyed("list", "ebcdic")})},
         "Language ID configuration: unknown encoding: ebcdic."},
        {{element("encodings-languages-covered", {keyed("list", "utf_8", {item("klingon")})})},
         "Language ID configuration: unknown language: klingon."},
        {{element("encodings-languages-covered", {item("")})}, "Language ID configuration: unknown language: ."},
        {{element("markup-elements", {keyed("list", "utf_8")})},
         "LID configuration does not expect a nested \"list\" markup except for encodings-languages-covered"},
        {{element("markup-elements", {element("entry")})}, "Only \"item\" or \"list\" markup or comments can be nested"},
    };
    for (const auto& c : cases) {
        langid_config config(platform, configuration, "id");
        expect_failure(config, c.top, c.text);
    }
}

TEST_F(ConfigReaderTest, FrequencyNumbersAndScores) {
    frequency_file config("id");
    // A space or a tab ends a number, so a doubled space yields an extra zero: "0.5  0.25" becomes
    // 0.5, 0.0, 0.25. A trailing blank adds nothing: "1\t2 " gives 1.0 and 2.0. Values of
    // successive items are appended to one flat list, without a mark of which item they came from.
    read(config, {element("alpha-values", {pair_item("a", "0.5 0.25"), pair_item("b", "0.5  0.25"), pair_item("c", ""),
                                           pair_item("d", "1\t2 ")}),
                  element("lambda-values", {pair_item("x", "-0.25")}),
                  element("frequency-scores", {item("the"), pair_item("the", "3"), pair_item("of", "-1.5")})});
    std::vector<double> alphas(config.alpha_values().begin(), config.alpha_values().end());
    EXPECT_EQ(alphas, (std::vector<double>{0.5, 0.25, 0.5, 0.0, 0.25, 1.0, 2.0}));
    ASSERT_EQ(config.lambda_values().size(), 1u);
    EXPECT_DOUBLE_EQ(config.lambda_values()[0], -0.25);
    double score = 0;
    // The first "the" item has no score attribute and receives -20; the later pair offering 3 for
    // the same word does not replace it.
    ASSERT_TRUE(config.score(owned_text("the"), score));
    EXPECT_DOUBLE_EQ(score, -20.0) << "the first score stays";
    ASSERT_TRUE(config.score(owned_text("of"), score));
    EXPECT_DOUBLE_EQ(score, -1.5);
    EXPECT_FALSE(config.score(owned_text("a"), score));
}

TEST_F(ConfigReaderTest, ConvertToDouble) {
    // Characters are not checked for being digits. In "1e3" the letter counts as 'e' - '0' = 101 -
    // 48 = 53, so the value runs 1, then 1 * 10 + 53 = 63, then 63 * 10 + 3 = 633. Exponents are
    // therefore not understood.
    struct {
        const char* text;
        double value;
    } cases[] = {{"-0.25", -0.25}, {"2.5", 2.5}, {"7", 7.0}, {"", 0.0}, {"1e3", 633.0}, {"-", 0.0}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(frequency_file::convert_to_double(owned_text(c.text)), c.value) << c.text;
}

// A missing score is an error for lambda and alpha values, though frequency scores have a default
// for it. Comments inside lists are refused, as in the plain-text reader and unlike the
// word-segmentation and language-identification readers.
TEST_F(ConfigReaderTest, FrequencyFailures) {
    struct {
        std::vector<markup_node> top;
        const char* text;
    } cases[] = {
        {{element("lambda-values", {item("x")})}, "There must be a score associated with lambda or alpha values."},
        {{element("frequency-scores", {comment()})}, "Only \"item\" or \"list\" markup can be nested"},
        {{element("frequency-scores", {keyed("list", "x")})},
         "Language ID configuration does not expect a nested \"list\" markup"},
    };
    for (const auto& c : cases) {
        frequency_file config("id");
        expect_failure(config, c.top, c.text);
    }
}

TEST_F(ConfigReaderTest, UnsupportedLanguageSettings) {
    unsupported_config config("id");
    read(config, {});
    EXPECT_FALSE(config.perform_whitespace_tokenization("thai"));
    EXPECT_EQ(config.perform_ngram_tokenization("thai"), 0u);
    read(config, {element("tokenize-whitespace", {keyed("list", "other", {item("true")})}),
                  element("tokenize-punctuation", {keyed("list", "thai", {item("false"), item("true")})}),
                  element("tokenize-ngram-order", {keyed("list", "thai", {item("12")}), keyed("list", "lao", {item("")})}),
                  element("filter-word-list", {keyed("list", "thai", {item("x"), item("x")})})});
    // "thai" has no "tokenize-whitespace" list, so the answer comes from "other". The fallback
    // works setting by setting: the punctuation answer below still comes from thai's own list. It
    // does not run backwards, since a filter word of "thai" is not one of "other".
    EXPECT_TRUE(config.perform_whitespace_tokenization("thai"));
    EXPECT_FALSE(config.perform_punctuation_tokenization("thai")) << "the first item wins";
    EXPECT_EQ(config.perform_ngram_tokenization("thai"), 12u);
    EXPECT_EQ(config.perform_ngram_tokenization("lao"), 0u);
    EXPECT_TRUE(config.is_filter_word("thai", owned_text("x")));
    EXPECT_FALSE(config.is_filter_word("other", owned_text("x")));
    // A separate reader keeps the failing read away from the settings checked above.
    unsupported_config bad("id");
    expect_failure(bad, {element("tokenize-ngram-order", {keyed("list", "thai", {item("7")})})},
                   "The n-gram order must be a positive integer between 0 and 5.");
}

}  // namespace
}  // namespace ostrale
