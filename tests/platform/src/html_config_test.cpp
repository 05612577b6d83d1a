/*
 * Builds small markup trees in memory, feeds them to an HTML configuration and checks either the
 * resulting settings or the error text. The fixture supplies the platform and the two paths: a
 * plain read followed by queries, and a read that must fail with a given message. Settings
 * accumulate in a configuration over successive reads, so the error path starts from a new one
 * each time. The last test calls the number parser directly and needs no fixture.
 */
#include "ostrale-html-config.h"

#include <gtest/gtest.h>

#include <string>

#include "platform_markup.h"

namespace ostrale {
namespace {

using namespace ostrale_test;

class HtmlConfigTest : public ::testing::Test {
protected:
    // May be called repeatedly on one configuration; a later read adds to what earlier ones set.
    void read(html_config& config, const std::vector<markup_node>& top) { read_markup(config, platform, top); }
    void expect_syntax_error(const std::vector<markup_node>& top, const std::string& text) {
        // A new configuration for each call keeps tags listed by one case from clashing with those
        // of the next. Its path is passed again below as the file the error must name.
        html_config config("/d/std.html-config");
        expect_wrong_syntax(config, platform, top, text, "/d/std.html-config");
    }
    // The priority stays text so that cases can pass values such as "0" or "1x" that the reader
    // must reject. The key comes first because the reader expects the attributes in that order.
    static markup_node prioritized(const std::string& name, const std::string& priority) {
        return markup_node{"item", {{"key", name}, {"priority", priority}}, {}};
    }
    ostrale_test::bare_platform platform;
};

TEST_F(HtmlConfigTest, CommentsAndDeclarationGiveTheDefaults) {
    html_config config("id");
    // A declaration and a comment at the top level are skipped, so what follows are the built-in
    // defaults.
    read(config, {element("?xml"), comment()});
    EXPECT_TRUE(config.favor_cp1252_numeric_references());
    EXPECT_EQ(config.maximum_segment_size(), 131072u);
    EXPECT_EQ(config.maximum_markup_depth(), 200u);
    EXPECT_EQ(config.segment_boundary_threshold(), 1024u);
    // Zero stands for a tag without a priority, which fits the rule that listed priorities must be
    // above 0.
    EXPECT_EQ(config.segment_markup_priority(owned_text("p")), 0u);
    EXPECT_TRUE(config.optional_end_tags().empty());
}

TEST_F(HtmlConfigTest, ReadsEveryList) {
    html_config config("id");
    // Repeats within one list are accepted, as with p and b, unlike a tag shared by two
    // conflicting lists. The empty threshold reads as 0, and the junk element after a valid size
    // is no error. The optional-end-tag list carries its name in a "name" attribute, which is
    // accepted too.
    read(config, {keyed("favor-cp1252-numeric-references", "true"), keyed("segment-boundary-threshold", ""),
                  element("segment-markup", {prioritized("p", "5"), prioritized("p", "7"), prioritized("h1", "9")}),
                  element("maximum-segment-size", {item("4096"), element("junk")}),
                  element("maximum-markup-depth", {comment(), item("50")}),
                  element("embedded-markup", {item("b"), item("b")}), element("empty-markup", {item("br")}),
                  element("remove-region", {item("script")}),
                  element("optional-end-tag", {markup_node{"list", {{"name", "ul"}}, {item("li"), comment()}}})});
    // The second read holds a single option. The checks below show that it changes that option and
    // leaves the lists and sizes of the first read in place.
    read(config, {keyed("favor-cp1252-numeric-references", "false")});
    EXPECT_FALSE(config.favor_cp1252_numeric_references());
    EXPECT_EQ(config.segment_boundary_threshold(), 0u);
    EXPECT_EQ(config.segment_markup_priority(owned_text("p")), 7u);
    EXPECT_EQ(config.segment_markup_priority(owned_text("h1")), 9u);
    EXPECT_EQ(config.maximum_segment_size(), 4096u);
    EXPECT_EQ(config.maximum_markup_depth(), 50u);
    EXPECT_TRUE(config.is_embedded_markup(owned_text("b")));
    EXPECT_TRUE(config.is_empty_markup(owned_text("br")));
    EXPECT_TRUE(config.is_remove_region_markup(owned_text("script")));
    // Removing a region and removing a markup are separate lists, so being in one does not imply
    // the other.
    EXPECT_FALSE(config.is_remove_markup(owned_text("script")));
    EXPECT_TRUE(config.is_optional_end_tag(owned_text("li"), owned_text("ul")));
    // The pair is ordered: the item comes first and the list it was declared under second.
    EXPECT_FALSE(config.is_optional_end_tag(owned_text("ul"), owned_text("li")));
}

TEST_F(HtmlConfigTest, OptionChangesOnlyOnLowerCaseFalse) {
    html_config config("id");
    // Any other spelling is ignored without an error, so the default of true remains.
    read(config, {keyed("favor-cp1252-numeric-references", "FALSE")});
    EXPECT_TRUE(config.favor_cp1252_numeric_references());
}

TEST_F(HtmlConfigTest, EverySyntaxErrorNamesTheFile) {
    // Shared start of the optional-end-tag messages; its inner spaces and final line break belong
    // to the expected text.
    const std::string lead = "Reading HTML configuration file, in < optional-end-tag> list: \n";
    markup_node no_priority = item("p");
    // Has two attributes, so it passes the check on their number and fails on the name of the
    // second, while the item above fails on the number.
    markup_node wrong_second{"item", {{"key", "p"}, {"weight", "1"}}, {}};
    struct {
        // Order matters in the conflict cases: the error comes from the list read second and names
        // the one read first. With b in embedded-markup and then remove-markup, it names
        // embedded-markup; reversed, it names remove-markup. For sizes, "0" parses and then fails
        // the range check, whereas "-1" already fails as a number because of its sign.
        std::vector<markup_node> top;
        std::string text;
    } cases[] = {
        {{element("segment-markups")}, "Reading HTML configuration file, unexpected list: segment-markups"},
        {{element("remove-region", {element("item2")})},
         "Reading HTML configuration file, in remove-region list: tag name \"item2unrecognized."},
        {{element("empty-markup", {element("item")})}, "Expecting a \"key\" attribute in each item"},
        {{element("empty-markup", {markup_node{"item", {{"name", "x"}}, {}}})},
         "Expecting a \"key\" attribute instead of \"name\""},
        {{element("segment-markup", {no_priority})}, "Expecting attributes: \"key\" and \"priority\" in each item"},
        {{element("segment-markup", {wrong_second})}, "Expecting \"priority\" instead of \"weight\""},
        {{element("segment-markup", {prioritized("p", "0")})}, "The priority value of \"p\" must be > 0."},
        {{element("segment-markup", {prioritized("p", "1x")})}, "The priority value for \"p\" is not a valid decimal value"},
        {{element("maximum-segment-size", {item("0"), element("junk")})}, "The max segment size must be > 0"},
        {{element("maximum-segment-size", {item("-1")})}, "The max segment size '-1' is not a non-negative decimal value"},
        {{element("maximum-markup-depth", {item("0")})}, "The maximum markup depth must be > 0"},
        {{element("maximum-markup-depth", {item("x")})}, "The maximum markup depth must be a non-negative decimal value"},
        {{keyed("segment-boundary-threshold", "12a")},
         "The segment bound threshold window size '12a' is not a non-negative decimal value"},
        {{element("segment-boundary-threshold")}, "Expecting a \"key\" attribute"},
        {{markup_node{"favor-cp1252-numeric-references", {{"value", "false"}}, {}}},
         "Expecting a \"key\" attribute instead of \"value\""},
        {{element("embedded-markup", {item("b")}), element("remove-markup", {item("b")})},
         "\"b\" also appears in embedded-markup list"},
        {{element("remove-markup", {item("b")}), element("embedded-markup", {item("b")})},
         "\"b\" also appears in remove-markup list"},
        {{element("empty-markup", {item("img")}), element("multimedia-markup", {item("img")})},
         "\"img\" also appears in empty-markup list"},
        {{element("segment-markup", {prioritized("p", "1")}), element("remove-region", {item("p")})},
         "\"p\" also appears in segment-markup list"},
        {{element("remove-region", {item("p")}), element("segment-markup", {prioritized("p", "1")})},
         "\"p\" also appears in remove-region list"},
        {{element("optional-end-tag", {item("li")})}, lead + "Expecting <list> instead of <item>"},
        {{element("optional-end-tag", {element("list")})}, lead + "Expected a \"key\" attribute in the <list>"},
        {{element("optional-end-tag", {keyed("list", "ul", {element("entry")})})},
         lead + "Expected \"item\" or comments, not entry"},
    };
    for (const auto& c : cases) expect_syntax_error(c.top, c.text);
}

TEST(HtmlConfigTextTest, ConvertToIntAcceptsDigitsOnly) {
    // Starts at a value no case expects, so the first check proves that empty text succeeds and
    // also stores 0.
    uint value = 99;
    EXPECT_TRUE(html_config::convert_to_int(owned_text(""), value));
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(html_config::convert_to_int(owned_text("4294967297"), value));
    // 4294967297 is 2^32 + 1, so 1 remains. Overflow is not reported as a failure.
    EXPECT_EQ(value, 1u) << "wraps at 32 bits";
    EXPECT_FALSE(html_config::convert_to_int(owned_text("12a3"), value));
    // Parsing stops at the first non-digit and leaves the digits read so far in the output, so a
    // caller must check the result before using the value.
    EXPECT_EQ(value, 12u);
}

}  // namespace
}  // namespace ostrale
