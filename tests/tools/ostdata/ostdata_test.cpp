// The data compilers: each on a tiny source of its own, the output read
// back by the kit's readers; refusals of bad source lines with their file
// and line; the same bytes from the same sources.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fsm_written.h"
#include "ostdata.h"
#include "ostrale-analysis-config.h"
#include "ostrale-plaintext-config.h"
#include "ostrale-platform-implementation.h"
#include "platform_markup.h"
#include "platform_memory_accessor.h"
#include "ostdata_run.h"
#include "zoz_tempdir.h"

namespace {

using namespace ostrale_data;
using ostrale_test::owned_text;
using ostrale_test::readable;
using ostrale_test::written_fsm;

// The sources written inline in these tests all go by the name list.txt, which would head the
// message if one were refused.
std::vector<markup_item> items_of(const std::string& text) { return read_list_source({"list.txt", text}); }

// Opens the compiled bytes as a file of the given name and returns the results for one word as
// readable strings, in the order the reader gives them; a word that is not found gives an empty
// list. The segmenter tests set first_only.
std::vector<std::string> lookup(const std::string& file, const std::u32string& word, const char* name,
                                bool first_only = false) {
    written_fsm fsm(file, name);
    std::vector<std::string> out;
    for (const std::u32string& r : fsm.lookup(word, 12, false, first_only)) out.push_back(readable(r));
    return out;
}

// The configuration files through the platform's getters, as the kit
// reads them when a locale opens.
class MarkupCompiler : public ::testing::Test {
protected:
    MarkupCompiler() : platform(heap, files, ostrale::platform_threading_disabled) {}

    // heap and files must stay declared before platform: members are built in the order of
    // declaration, whatever the constructor's list says, and platform is built from both.
    ostrale::new_delete_memory_allocator heap;
    ostrale_test::memory_accessor files;
    ostrale::platform_implementation platform;
    ostrale::file_configuration configuration{"std"};
};

TEST_F(MarkupCompiler, ListsSubListsAndCldrSuppressionsReadBack) {
    // The note holds "--" and ends with "-", neither of which XML allows in a comment, and the
    // getters below must still be able to read the file. The line that starts with # is a comment
    // of the source and gives no item.
    files.put("mem/std.plaintext-config",
              write_markup(items_of("# the generator\nmaximum-segment-size\t500\nparagraphs-in-segment\t7\n"),
                           "made from list.txt -- a comment ending with -"));
    // A slash in the list name makes a sub-list, here one for each language, which is why "re" is
    // a prefix for english and not for german further down.
    files.put("mem/std.wordseg-config",
              write_markup(items_of("suffix-morphemes/english\ts\nprefix-morphemes/english\tre\n"
                                    "segment-whitespace\ttrue\n")));
    // The first line ends in CR LF, and the CR must not become part of the value, or the lookup of
    // "." would fail. The ampersand and the quotes need escaping in the markup.
    std::vector<markup_item> language = items_of(
        "sentence-ending-punct\t.\r\nsentence-ending-punct\t\u2026\n"
        "uncapitalized-title-words\tof\nuncapitalized-title-words\ts\u00f8n\n"
        "non-sentence-ending-abbrev\tA&B.\nnon-sentence-ending-abbrev\t\"q\".\n");
    // Two suppressions share a line and one holds a character reference, so the reader can rely
    // neither on line breaks nor on plain text.
    source cldr{"en.xml",
                "<segmentation>\n<suppressions type=\"standard\">\n\t<suppression>Mr.</suppression>"
                "<suppression>AT&amp;T.</suppression>\n</suppressions>\n"};
    // The values come back with their references resolved, AT&T. and not AT&amp;T., so
    // write_markup can escape them once like any other value. They join the two abbreviations
    // already in the list.
    for (const std::string& v : read_cldr_suppressions(cldr)) {
        markup_item i;
        i.list = "non-sentence-ending-abbrev";
        i.value = v;
        language.push_back(i);
    }
    files.put("mem/english-std.analysis-language-config", write_markup(language));

    const auto& plain = platform.get_plaintext_config(configuration.plain_text_config(), "no_language", nullptr);
    EXPECT_EQ(plain.get_maximum_segment_size(), 500u);
    EXPECT_EQ(plain.get_paragraphs_in_segment(), 7u);
    const auto& wordseg = platform.get_wordseg_config(configuration.word_seg_config(), "", nullptr);
    EXPECT_TRUE(wordseg.is_suffix_morpheme("english", owned_text("s")));
    EXPECT_TRUE(wordseg.is_prefix_morpheme("english", owned_text("re")));
    EXPECT_FALSE(wordseg.is_prefix_morpheme("german", owned_text("re")));
    EXPECT_TRUE(wordseg.segment_whitespace());
    const auto& english =
        platform.get_analysis_language_config(configuration.analysis_language_config(), "english", nullptr);
    EXPECT_TRUE(english.is_sentence_ending_punct(owned_text(".")));
    // Read as ISO-8859-1: characters beyond ASCII come as references.
    EXPECT_TRUE(english.is_sentence_ending_punct(owned_text("\u2026")));
    EXPECT_TRUE(english.is_uncapitalized_title_word(owned_text("of")));
    EXPECT_TRUE(english.is_uncapitalized_title_word(owned_text("s\u00f8n")));
    for (const char* abbrev : {"A&B.", "\"q\".", "Mr.", "AT&T."})
        EXPECT_TRUE(english.is_non_sentence_ending_abbrev(owned_text(abbrev))) << abbrev;
    // Two from the list and two from the CLDR source, with nothing besides.
    EXPECT_EQ(english.non_sentence_ending_abbrev_set().size(), 4u);
}

TEST(MarkupWriter, RepeatedItemsOnceListsInTheOrderOfTheirFirstItem) {
    // b comes before a because its first item does, and the second "b 1" is dropped. Item 4 is
    // written before the sub-list x although its source line comes later: a list's own items
    // precede its sub-lists.
    EXPECT_EQ(write_markup(items_of("b\t1\na\t2\nb\t1\nb/x\t3\nb\t4\n")),
              "<b>\n  <item key=\"1\"/>\n  <item key=\"4\"/>\n  <list key=\"x\">\n    <item key=\"3\"/>\n"
              "  </list>\n</b>\n<a>\n  <item key=\"2\"/>\n</a>\n");
    // A third field becomes the item's value attribute; with two fields there is only the key.
    EXPECT_EQ(write_markup(items_of("a\tx\ty\n")), "<a>\n  <item key=\"x\" value=\"y\"/>\n</a>\n");
}

TEST(ListItemCompiler, MarkersAndRangesGiveTheirTags) {
    // Text outside the braces is matched as it stands, and the braces give a range of numbers,
    // letters or roman numerals. The tags are written without the angle brackets that the reader's
    // results have.
    source s{"markers", "-\tLI-bullet\n{1-12}.\tLI-number\n({a-c})\tLI-letter\n{a-z}.\tLI-letter\n{i-x}.\tLI-roman\n"};
    std::string file = compile_list_items({s});
    const char* name = "mem/std.list-item";
    using v = std::vector<std::string>;
    EXPECT_EQ(lookup(file, U"-", name), v{"<LI-bullet>"});
    EXPECT_EQ(lookup(file, U"12.", name), v{"<LI-number>"});
    EXPECT_EQ(lookup(file, U"(b)", name), v{"<LI-letter>"});
    EXPECT_EQ(lookup(file, U"ix.", name), v{"<LI-roman>"});
    // "v." is both a letter from a to z and the roman five, so it gets both tags; "ix." above is
    // two letters and can only be roman.
    EXPECT_EQ(lookup(file, U"v.", name), (v{"<LI-letter>", "<LI-roman>"}));
    // 13 and xi (eleven) lie just past their ranges, d is past c, and "1" lacks the full stop that
    // its pattern asks for.
    for (const char32_t* none : {U"13.", U"(d)", U"xi.", U"word", U"1"}) EXPECT_EQ(lookup(file, none, name), v{});
}

TEST(SegmenterCompiler, CliticsWithSpellingsAndAffixes) {
    // The characters after %trailing are affixes one by one: the line with ")." makes ")" and "."
    // split off separately, as "(DON'T)." shows with its ") ." at the end.
    source s{"segmenter", "%leading (\n%trailing ,\n%trailing ).\ndon't\tdo n't\n"};
    std::string file = compile_segmenter({s});
    const char* name = "mem/english-std.segmenter";
    using v = std::vector<std::string>;
    EXPECT_EQ(lookup(file, U"don't", name, true), v{"do n't"});
    // One source line also covers the capitalized and upper-case spellings and the curly
    // apostrophe, and the result keeps the letters and apostrophe of the text.
    EXPECT_EQ(lookup(file, U"Don\u2019t,", name, true), v{"Do n\u2019t ,"});
    EXPECT_EQ(lookup(file, U"(DON'T).", name, true), v{"( DO N'T ) ."});
    // Only listed clitics are split; don't says nothing about other words with an apostrophe.
    EXPECT_EQ(lookup(file, U"dog's", name, true), v{});
}

TEST(AbbrevCompiler, WordsAndTheirCapitalizedForms) {
    // The text after the tab, "(a title)", is dropped from the word. The capitalized form is added
    // to a lower-case entry but not the reverse: e.g. also gives E.g., while Mr. does not give mr.
    std::string file = compile_abbrev(read_word_source({"abbrev", "# titles\ne.g.\nMr.\t(a title)\n"}), true);
    const char* name = "mem/english-std.abbrev";
    using v = std::vector<std::string>;
    EXPECT_EQ(lookup(file, U"e.g.", name), v{"e.g."});
    EXPECT_EQ(lookup(file, U"E.g.", name), v{"E.g."});
    EXPECT_EQ(lookup(file, U"Mr.", name), v{"Mr."});
    EXPECT_EQ(lookup(file, U"mr.", name), v{});
}

TEST(DataCompilers, BadSourceLinesNameTheirFileAndLine) {
    struct Case {
        // A closure for each case, since the refusals come from different readers and compilers.
        std::function<void()> compile;
        std::string where, message;
    } cases[] = {
        {[] {
             read_list_source({"a.list", "# ok\nno-tab-here\n"});
         },
         "a.list:2: ", "LIST<TAB>VALUE"},
        {[] {
             read_list_source({"a.list", "item\tx\n"});
         },
         "a.list:1: ", "no list name"},
        {[] {
             read_list_source({"a.list", "x/\tv\n"});
         },
         "a.list:1: ", "sub-list"},
        {[] {
             // \xC3 opens a two-byte UTF-8 sequence that the line end cuts short.
             read_list_source({"a.list", "ok\tv\nx\t\xC3\n"});
         },
         "a.list:2: ", "not UTF-8"},
        {[] {
             // The line named is the one where the element opens, not the end of the file where
             // its closing tag is found missing.
             read_cldr_suppressions({"en.xml", "<a>\n<suppression>Mr.\n"});
         },
         "en.xml:2: ", "does not end"},
        {[] {
             read_cldr_suppressions({"en.xml", "<suppression>A&x;</suppression>\n"});
         },
         "en.xml:1: ", "reference"},
        {[] {
             // Empty lines are skipped but counted. The third line is refused because nothing but
             // a space stands before its tab.
             read_word_source({"w.txt", "\n\n \tx\n"});
         },
         "w.txt:3: ", "empty"},
        {[] {
             compile_list_items({{"m", "{1-9}.\n"}});
         },
         "m:1: ", "PATTERN<TAB>TAG"},
        {[] {
             compile_list_items({{"m", "-\tLI\n{9-1}.\tLI\n"}});
         },
         "m:2: ", "{9-1}"},
        {[] {
             compile_list_items({{"m", "{1-2}{a-b}\tLI\n"}});
         },
         "m:1: ", "one range"},
        {[] {
             compile_list_items({{"m", "-\t<LI>\n"}});
         },
         "m:1: ", "'<'"},
        {[] {
             // The pieces put together must give the word again: "do" and "not" make "donot", not
             // "don't".
             compile_segmenter({{"s", "don't\tdo not\n"}});
         },
         "s:1: ", "do not spell"},
        {[] {
             compile_segmenter({{"s", "%around (\n"}});
         },
         "s:1: ", "%leading"},
    };
    for (const Case& c : cases) {
        try {
            c.compile();
            ADD_FAILURE() << c.where << " was accepted";
        } catch (const source_error& e) {
            std::string what = e.what();
            // The place must open the message, while the reason may stand anywhere after it.
            EXPECT_EQ(0u, what.find(c.where)) << what;
            EXPECT_NE(std::string::npos, what.find(c.message)) << what;
        }
    }
}

TEST(DataCompilers, TheSameSourcesGiveTheSameBytesInAnyOrder) {
    // Neither the order of the words nor a repeated one may reach the output.
    EXPECT_EQ(compile_abbrev({"b.", "a.", "b."}, true), compile_abbrev({"a.", "b."}, true));
    // The second call splits the lines over two files with other names and lists "2." again, which
    // {1-3}. already covers with the same tag; the bytes must still agree.
    EXPECT_EQ(compile_list_items({{"m", "-\tLI-bullet\n{1-3}.\tLI-number\n"}}),
              compile_list_items({{"m2", "{1-3}.\tLI-number\n"}, {"m1", "-\tLI-bullet\n2.\tLI-number\n"}}));
    EXPECT_EQ(compile_segmenter({{"s", "%trailing ,\ncan't\tca n't\ndon't\tdo n't\n"}}),
              compile_segmenter({{"s", "don't\tdo n't\n%trailing ,\ncan't\tca n't\ndon't\tdo n't\n"}}));
    EXPECT_EQ(compile_empty(true), compile_empty(true));
}

// The command: its help, a refused source (nothing written) and two runs
// over the same sources that write the same bytes.
TEST(OstdataCommand, HelpRefusalsAndRepeatedRuns) {
    ZozTempDir tmp;
    const OstdataRun run(tmp);
    auto read = [&](const std::string& name) { return run.read(name); };
    EXPECT_EQ(0, run("--help"));
    EXPECT_EQ(0u, read("out").find("usage: ostdata"));
    EXPECT_EQ(2, run("markup"));
    EXPECT_NE(std::string::npos, read("err").find("-o OUTPUT is needed"));

    // The first line is good and the second has a space where the tab belongs, so output written
    // line by line would leave something behind in "never".
    std::string bad = tmp.Write("bad.list", "maximum-segment-size\t5\nparagraphs-in-segment 3\n");
    EXPECT_EQ(1, run("markup -o " + tmp.dir() + "never " + bad));
    EXPECT_NE(std::string::npos, read("err").find(bad + ":2: ")) << read("err");
    EXPECT_EQ("", read("never"));

    std::string markers = tmp.Write("markers.list", "-\tLI-bullet\n{1-99}.\tLI-number\n");
    ASSERT_EQ(0, run("list-item -o " + tmp.dir() + "one " + markers));
    ASSERT_EQ(0, run("list-item -o " + tmp.dir() + "two " + markers));
    EXPECT_FALSE(read("one").empty());
    EXPECT_EQ(read("one"), read("two"));
    // Compiling the same file through the library ties the command's output to the functions
    // tested above.
    EXPECT_EQ(read("one"), compile_list_items({read_source(markers)}));
}

}  // namespace
