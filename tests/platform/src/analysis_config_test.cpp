/*
 * Tests how the markup and language analysis configurations read their lists from markup trees
 * built in memory. A test describes the top-level nodes, the fixture feeds them to a configuration
 * through the shared platform object, and the test then queries the settings or expects a syntax
 * error. Reading is cumulative: later segments add to what earlier ones left. Unknown names at the
 * top are passed over with their contents, while wrong nodes inside a known list are errors.
 */
#include "ostrale-analysis-config.h"

#include <gtest/gtest.h>

#include <string>

#include "platform_markup.h"

namespace ostrale {
namespace {

using namespace ostrale_test;

class AnalysisConfigTest : public ::testing::Test {
protected:
    template <class Config>
    void read(Config& config, const std::vector<markup_node>& top) {
        read_markup(config, platform, top);
    }

    template <class Config>
    void expect_syntax_error(const std::vector<markup_node>& top, const char* text) {
        // The configuration is built with the same path that the error is expected to carry, so
        // the two strings must be changed together.
        Config config("/d/std.analysis-markup-config");
        expect_wrong_syntax(config, platform, top, text, "/d/std.analysis-markup-config");
    }

    ostrale_test::bare_platform platform;
};

TEST_F(AnalysisConfigTest, EmptyOrCommentOnlyFileGivesTheDefaults) {
    analysis_markup_config config("id");
    read(config, {});
    read(config, {element("?xml"), comment()});
    EXPECT_EQ(config.sentence_ambiguity_limit(), 15u);
    EXPECT_EQ(config.sentence_token_limit(), 1000u);
    EXPECT_FALSE(config.strip_unbalanced_quotes());
    EXPECT_TRUE(config.paragraph_breaking_markup().empty());
    EXPECT_TRUE(config.document_enclosing_markup().empty());
}

TEST_F(AnalysisConfigTest, WrappedOrUnknownListsAreSkippedWithAllTheyHold) {
    analysis_markup_config config("id");
    // A known list counts only at the top level, so the limit of 5 wrapped in "config" has no
    // effect. The misspelled list is skipped whole: its "anything" child raises no error, though a
    // foreign element inside a known list would.
    read(config, {element("config", {element("sentence-token-limit", {item("5")})}),
                  element("sentence-token-limt", {item("6"), element("anything")})});
    EXPECT_EQ(config.sentence_token_limit(), 1000u);
}

TEST_F(AnalysisConfigTest, DecimalRuleCountsEveryCharacter) {
    struct {
        std::vector<std::string> values;
        uint limit;
    } cases[] = {
        {{"500", "700"}, 700}, {{"12a"}, 169}, {{""}, 0}, {{"4294967296"}, 0}, {{"-1"}, 4294967267u},
    };
    for (const auto& c : cases) {
        analysis_markup_config config("id");
        std::vector<markup_node> items;
        for (const std::string& v : c.values) items.push_back(item(v));
        read(config, {element("sentence-token-limit", items)});
        EXPECT_EQ(config.sentence_token_limit(), c.limit) << c.values.back();
    }
}

TEST_F(AnalysisConfigTest, FlagIsSetOnlyByTrue) {
    struct {
        std::vector<std::string> values;
        bool set;
    } cases[] = {{{"true"}, true}, {{"TRUE"}, false}, {{"yes"}, false}, {{"1"}, false}, {{"true", "false"}, true}};
    // Only the exact lower-case text sets the flag, and nothing clears it: "true" followed by
    // "false" leaves it set.
    for (const auto& c : cases) {
        analysis_markup_config config("id");
        std::vector<markup_node> items;
        for (const std::string& v : c.values) items.push_back(item(v));
        read(config, {element("strip-unbalanced-quotes", items)});
        EXPECT_EQ(config.strip_unbalanced_quotes(), c.set) << c.values.front();
    }
}

TEST_F(AnalysisConfigTest, SetsKeepUniqueCaseSensitiveTextsAcrossSegments) {
    analysis_markup_config config("id");
    {
        // The inner block destroys this segment before the next read, so the lookups below work
        // only if the configuration holds its own copies of the texts.
        markup_segment first(platform, {element("paragraph-breaking-markup", {item("p"), item("p"), item("P")})});
        config.read_config_file(first);
    }
    // The first segment is gone: its texts were copied.
    read(config, {element("paragraph-breaking-markup", {comment(), item("div")}),
                  element("title-enclosing-markup", {item("title")})});
    // The three entries are "p", "P" and "div": the repeated "p" is stored once, and the comment
    // node adds nothing.
    EXPECT_EQ(config.paragraph_breaking_markup().size(), 3u);
    EXPECT_TRUE(config.is_paragraph_breaking_markup(owned_text("p")));
    EXPECT_TRUE(config.is_paragraph_breaking_markup(owned_text("P")));
    EXPECT_TRUE(config.is_paragraph_breaking_markup(owned_text("div")));
    EXPECT_FALSE(config.is_paragraph_breaking_markup(owned_text("title")));
    EXPECT_TRUE(config.is_title_enclosing_markup(owned_text("title")));
}

TEST_F(AnalysisConfigTest, ExtraAttributesAfterKeyAreIgnored) {
    analysis_language_config config("id");
    // The key must come first, but what follows it is not examined: "Dr." is stored, and the value
    // of "note" is not.
    markup_node with_extra{"item", {{"key", "Dr."}, {"note", "x"}}, {}};
    read(config, {element("non-sentence-ending-abbrev", {with_extra}), element("sentence-ending-punct", {item("!")}),
                  element("uncapitalized-title-words", {item("of"), item("\xC3\xA9t\xC3\xA9")})});
    EXPECT_TRUE(config.is_non_sentence_ending_abbrev(owned_text("Dr.")));
    EXPECT_FALSE(config.is_non_sentence_ending_abbrev(owned_text("x")));
    EXPECT_TRUE(config.is_sentence_ending_punct(owned_text("!")));
    EXPECT_TRUE(config.is_uncapitalized_title_word(owned_text("\xC3\xA9t\xC3\xA9")));
    // Each list fills its own set, so a word from the title list must not turn up among the
    // sentence starts.
    EXPECT_FALSE(config.is_sentence_start(owned_text("of")));
}

TEST_F(AnalysisConfigTest, EverySyntaxErrorNamesTheFile) {
    markup_node value_only{"item", {{"value", "x"}}, {}};
    markup_node upper_key{"item", {{"KEY", "x"}}, {}};
    struct {
        markup_node inside;  // nested in a list, or at the top when empty-named
        const char* text;
    } cases[] = {
        {keyed("list", "x"), "Document analysis configuration does not expect a nested \"list\" markup"},
        {element("entry"), "Only \"item\" or \"list\" markup or comments can be nested"},
        {element("item"), "No first attribute found within the \"item\" markup"},
        {value_only, "The first attribute in the \"item\" markup must be \"key\""},
        {upper_key, "The first attribute in the \"item\" markup must be \"key\""},
    };
    // Both configuration classes must refuse the same nodes with the same texts, whether the list
    // around them holds a number or a set of words.
    for (const auto& c : cases) {
        expect_syntax_error<analysis_markup_config>({element("sentence-token-limit", {c.inside})}, c.text);
        expect_syntax_error<analysis_language_config>({element("sentence-starts", {c.inside})}, c.text);
    }
    // An item or list is refused at the top level too, unlike other unknown names there, which are
    // skipped.
    for (const markup_node& top : {item("x"), element("list")}) {
        expect_syntax_error<analysis_markup_config>({top}, "An \"item\" or \"list\" markup must be nested");
        expect_syntax_error<analysis_language_config>({top}, "An \"item\" or \"list\" markup must be nested");
    }
    // The item checks come first whatever the list.
    expect_syntax_error<analysis_language_config>({element("sentence-starts", {value_only})},
                                                  "The first attribute in the \"item\" markup must be \"key\"");
}

}  // namespace
}  // namespace ostrale
