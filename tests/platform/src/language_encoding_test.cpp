/*
 * Checks how names of languages and encodings turn into canonical names, first through the
 * built-in tables and then through maps read from configuration markup. The configuration tests
 * build a language_encoding_config on the fixture's platform, feed it trees of markup nodes in
 * place of a file, then query it or expect a syntax error. An unknown language comes back
 * unchanged from map_language, whereas an unknown encoding throws, and several expectations rest
 * on that difference. The string ordering of char_string_less is tested at the end without the
 * fixture.
 */
#include "ostrale-language-encoding.h"

#include <gtest/gtest.h>

#include <string>

#include "ostrale-platform-implementation.h"
#include "platform_markup.h"

namespace ostrale {
namespace {

using namespace ostrale_test;

class LanguageEncodingTest : public ::testing::Test {
protected:
    // Configuration contents reach these tests as markup nodes, so the accessor's directory need
    // hold nothing.
    LanguageEncodingTest() : accessor("/nonexistent"), platform(heap, accessor, platform_threading_disabled) {}

    const language_encoding_map& builtin() { return *platform.get_language_encoding_map(); }

    // A configuration map read from one segment of the given lists.
    void read(language_encoding_config& config, const std::vector<markup_node>& top) {
        read_markup(config, platform, top);
    }

    // Builds a new config per call, so entries accepted before one case's error cannot turn up as
    // duplicates in the next. The path stands both in the constructor and in the expectation;
    // change the two together.
    void expect_syntax_error(const std::vector<markup_node>& top, const std::string& text) {
        language_encoding_config config("/d/std.language-encoding-config", platform);
        expect_wrong_syntax(config, platform, top, text, "/d/std.language-encoding-config");
    }

    // The order of declaration matters: platform is constructed from heap and accessor, so both
    // must come before it, and it is destroyed before them.
    new_delete_memory_allocator heap;
    file_accessor accessor;
    platform_implementation platform;
};

// The three counts are pinned, so a row added to a table fails here until its number is raised.
TEST_F(LanguageEncodingTest, BuiltInMapKnowsEveryAlias) {
    EXPECT_EQ(number_languages, 53u);
    EXPECT_EQ(number_encodings, 49u);
    EXPECT_EQ(number_internal_encodings, 21u);
    // Column 0 of a row is the alias, column 1 its canonical name. If two rows gave one alias
    // different canonical names, at least one of them would fail here.
    for (unsigned int i = 0; i < number_languages; ++i)
        EXPECT_STREQ(builtin().map_language(language_array[i][0]), language_array[i][1]);
    for (unsigned int i = 0; i < number_encodings; ++i)
        EXPECT_STREQ(builtin().map_encoding(encoding_array[i][0]), encoding_array[i][1]);
    // An internal name maps to itself, so a result of map_encoding that is an internal name can be
    // mapped again.
    for (unsigned int i = 0; i < number_internal_encodings; ++i)
        EXPECT_STREQ(builtin().map_encoding(internal_encoding_name_array[i]), internal_encoding_name_array[i]);
}

TEST_F(LanguageEncodingTest, MapLanguageSpellings) {
    struct {
        const char* name;
        const char* canonical;
    } cases[] = {{"en", "english"}, {"no", "bokmal"}, {"norwegian", "norwegian"}, {"farsi", "persian"},
                 {"simplified_chinese", "simplified-chinese"}, {"zh", "simplified-chinese"}};
    for (const auto& c : cases) EXPECT_STREQ(builtin().map_language(c.name), c.canonical) << c.name;
    const char* unknown[] = {"English", "no_language", "klingon"};
    // EXPECT_EQ on two char pointers compares addresses, not letters. An unknown name is handed
    // back as the caller's own pointer, so the result lives no longer than the argument. "English"
    // counts as unknown because the lookup heeds case.
    for (const char* name : unknown) EXPECT_EQ(builtin().map_language(name), name) << "the very pointer given";
}

TEST_F(LanguageEncodingTest, EmptyOrNullLanguageIsNotSupported) {
    // A null name is reported by the four letters NULL, in the message as well as by language(),
    // so language() is not null even then.
    struct {
        const char* name;
        const char* text;
        const char* reported;
    } cases[] = {{"", "Language code \"\" is not supported.", ""},
                 {nullptr, "Language code \"NULL\" is not supported.", "NULL"}};
    for (const auto& c : cases) {
        try {
            builtin().map_language(c.name);
            ADD_FAILURE();
        } catch (const language_not_supported& f) {
            EXPECT_STREQ(f.what(), c.text);
            EXPECT_STREQ(f.language(), c.reported);
            EXPECT_EQ(f.error_number(), language_not_supported_error);
        }
    }
}

// The whole name is tried first, then the letters before the first other character. "no_language"
// is unknown as a whole, its leading letters are "no", and so it ends as bokmal.
TEST_F(LanguageEncodingTest, DocumentLanguageFallsBackToItsLeadingLetters) {
    struct {
        const char* name;
        const char* canonical;
    } cases[] = {{"en-US", "english"}, {"de_CH", "german"}, {"zh-TW", "simplified-chinese"},
                 {"no_language", "bokmal"}, {"french", "french"}};
    for (const auto& c : cases) EXPECT_STREQ(builtin().map_document_language(c.name), c.canonical) << c.name;
    // Unlike map_language, this lookup throws when nothing matches. "EN" has the wrong case, "xx"
    // is unknown, "-en" has no leading letters, and the last name begins with a byte that is not
    // counted as a letter.
    for (const char* name : {"EN-us", "xx-yy", "-en", "klingon", "", "\xC3\xA9n-x"}) {
        try {
            builtin().map_document_language(name);
            ADD_FAILURE() << name;
        } catch (const language_not_supported& f) {
            // The message quotes the full name given, not the leading letters that were tried
            // last.
            EXPECT_EQ(std::string(f.what()), std::string("Language code \"") + name + "\" is not supported.");
        }
    }
}

TEST_F(LanguageEncodingTest, MapEncodingIsExactAndCaseSensitive) {
    EXPECT_STREQ(builtin().map_encoding("utf8"), "utf_8");
    EXPECT_STREQ(builtin().map_encoding("iso-8859-1"), "cp_1252");
    EXPECT_STREQ(builtin().map_encoding("gbk"), "euc_cn");
    try {
        builtin().map_encoding("UTF-8");
        FAIL();
    } catch (const encoding_not_supported& f) {
        EXPECT_STREQ(f.what(), "Character encoding \"UTF-8\" is not supported.");
        EXPECT_STREQ(f.encoding(), "UTF-8");
        EXPECT_EQ(f.error_number(), encoding_not_supported_error);
    }
}

// A key on <encoding-list> itself is disregarded, and comments and "?xml" are passed over, at the
// top as well as inside a list. "koi8_r" is not in the markup and is still found, as an internal
// name; "utf-8" is neither listed nor internal, so it throws.
TEST_F(LanguageEncodingTest, ConfigurationMapKnowsItsFileAndTheInternalNames) {
    language_encoding_config config("id", platform);
    read(config, {keyed("encoding-list", "ignored", {keyed("list", "utf_8", {item("unicode-1-1-utf-8")})}),
                  comment(),
                  element("?xml"),
                  element("language-list", {keyed("list", "german", {item("deutsch"), item("de"), comment()})})});
    EXPECT_STREQ(config.map_encoding("unicode-1-1-utf-8"), "utf_8");
    EXPECT_STREQ(config.map_encoding("utf_8"), "utf_8");
    EXPECT_STREQ(config.map_encoding("koi8_r"), "koi8_r");
    EXPECT_THROW(config.map_encoding("utf-8"), encoding_not_supported);
    EXPECT_STREQ(config.map_language("deutsch"), "german");
    EXPECT_STREQ(config.map_language("de"), "german");
    EXPECT_STREQ(config.map_language("german"), "german");
    // Pointer equality again shows an unknown name: "en" is an alias in the built-in map but was
    // not listed here.
    const char* en = "en";
    EXPECT_EQ(config.map_language(en), en) << "the file's map does not extend the built-in one";
}

TEST_F(LanguageEncodingTest, ListsMayRepeatAcrossSegmentsAndSameListMayRepeatAnAlias) {
    language_encoding_config config("id", platform);
    // An alias may be repeated if it leads to the same key. Giving "de" to two different lists is
    // an error, as the next test shows. The second read adds to the first and does not replace it.
    read(config, {element("language-list", {keyed("list", "german", {item("de"), item("de")})})});
    read(config, {element("language-list", {keyed("list", "dutch", {item("nl")})})});
    EXPECT_STREQ(config.map_language("de"), "german");
    EXPECT_STREQ(config.map_language("nl"), "dutch");
}

TEST_F(LanguageEncodingTest, EverySyntaxErrorNamesTheFile) {
    // Errors found inside <language-list> share this prefix; those inside a keyed list add
    // "::<list key = ...>" to it. The texts are compared with their odd spacing, such as the two
    // blanks before "see two lists".
    const std::string in = "Reading language-encoding-config, in <language-list>";
    // These nodes have no attribute, or one whose name is not "key"; keyed() and item() are used
    // for the well-formed ones.
    markup_node no_attribute_list = element("list");
    markup_node wrong_attribute_list{"list", {{"name", "german"}}, {}};
    markup_node wrong_attribute_item{"item", {{"value", "x"}}, {}};
    struct {
        std::vector<markup_node> top;
        std::string text;
    } cases[] = {
        {{element("language-lists")}, "Reading language-encoding-config file, unexpected list: language-lists"},
        {{item("x")}, "Reading language-encoding-config file, unexpected list: item"},
        {{element("language-list", {keyed("list", "german"), keyed("list", "german")})},
         in + ":  see two lists for \"german\""},
        {{element("language-list", {keyed("list", "german", {item("de")}), keyed("list", "dutch", {item("de")})})},
         in + "::<list key = \"dutch\">: \"de\" is already mapped to \"german\""},
        {{element("language-list", {keyed("list", "german", {item("de")}), keyed("list", "de")})},
         in + ": \"de\" is a list key, cannot map it to another list key \"german\""},
        {{element("language-list", {item("german")})}, in + ": expected <list> instead of <item>"},
        {{element("language-list", {no_attribute_list})}, in + ": expecting a \"key\" attribute in each list"},
        {{element("language-list", {wrong_attribute_list})},
         in + ": expecting a \"key\" attribute instead of \"name\" in list"},
        {{element("language-list", {keyed("list", "german", {element("entry")})})},
         in + "::<list key = \"german\">: expected <item> instead of <entry>"},
        {{element("language-list", {keyed("list", "german", {element("item")})})},
         in + "::<list key = \"german\">: expecting a \"key\" attribute in each item"},
        {{element("language-list", {keyed("list", "german", {wrong_attribute_item})})},
         in + "::<list key = \"german\">: expecting a \"key\" attribute instead of \"value\" in item"},
    };
    for (const auto& c : cases) expect_syntax_error(c.top, c.text);
}

// Bytes C5 A4 decode to 0x164. The literal is split before "e" because a hex escape takes in every
// hex digit that follows, and \xA4e would be read as one number. The stored alias is therefore
// "de".
TEST_F(LanguageEncodingTest, NamesAreStoredOneBytePerCharacter) {
    language_encoding_config config("id", platform);
    // U+0164 keeps only its low byte 0x64 ('d').
    read(config, {element("language-list", {keyed("list", "german", {item("\xC5\xA4" "e")})})});
    EXPECT_STREQ(config.map_language("de"), "german");
}

// Length decides first, so "zz" precedes "aaa" (2 < 3). For equal lengths the bytes compare as
// signed values: 0xE9 is -23 and comes before 'a', which is 97. Equal strings must give false, as
// an ordered container requires. Data sorted by another rule cannot be searched with this one.
TEST(CharStringLessTest, ShorterFirstThenSignedBytes) {
    char_string_less less;
    EXPECT_TRUE(less("zz", "aaa"));
    EXPECT_FALSE(less("aaa", "zz"));
    EXPECT_TRUE(less("\xE9", "a"));
    EXPECT_FALSE(less("ab", "ab"));
}

}  // namespace
}  // namespace ostrale
