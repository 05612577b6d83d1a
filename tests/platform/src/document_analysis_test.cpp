// Document analysis over hand-made token lists (so that the boundary rules
// are seen apart from the segmenter) and over the plain-text generator's
// segments cut by the word segmentation.
#include "document-analysis.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "analysis_fixture.h"
#include "ostrale-extend.h"
#include "ostrale-failure.h"
#include "ostrale-html-generator.h"
#include "wordseg.h"

namespace ostrale {
namespace {

using ostrale_test::analysis_data;
using ostrale_test::config_file;
using ostrale_test::token_list;
using ostrale_test::utf8;
using ostrale_test::words_of;
typedef std::vector<std::string> strings;

// The main chain of sentences, each as its words, with '#' for a title and
// '?' for a query.
strings chain(const document_analysis_interface& a) {
    strings out;
    // The walk starts at the first paragraph and then goes along next links alone, which run on
    // across paragraph borders. Without a paragraph there is no sentence to start from, and the
    // result is empty.
    const sentence* s = a.first_paragraph() == a.end_paragraph() ? nullptr : a.first_paragraph()->first_sentence;
    for (; s; s = s->next) out.push_back(std::string(s->title ? "#" : "") + (s->query ? "?" : "") + words_of(s));
    return out;
}

using ostrale_test::analysis_pointer;

// Holds the test data and one English segment. Tests that need other settings replace seg before
// they build an analysis, and write their configuration files before that too, since analyse()
// works on whatever both hold at that moment.
class DocumentAnalysisTest : public ::testing::Test {
protected:
    // The number bounds the text that the English setting covers. Terms well beyond it belong to
    // no setting and make the analysis fail, so a test with longer text needs its own segment.
    DocumentAnalysisTest() : seg(data.units({}, "english", 100000)) {}

    // Writes the whole English file anew, so keys from an earlier call are gone; the three
    // sentence-ending marks are put in each time. A test that calls this again after an analysis
    // resets the platform's caches before the next one.
    void language(const std::vector<std::pair<std::string, strings>>& keys) {
        std::vector<std::pair<std::string, strings>> all = {{"sentence-ending-punct", {".", "!", "?"}}};
        all.insert(all.end(), keys.begin(), keys.end());
        data.put("mem/english-std.analysis-language-config", config_file(all));
    }
    // Replaces the whole markup file and, unlike language(), adds no keys of its own: {} leaves
    // every setting at its default.
    void markup_config(const std::vector<std::pair<std::string, strings>>& keys) {
        data.put("mem/std.analysis-markup-config", config_file(keys));
    }
    // Appends a top-level markup over the offsets from start to end. Callers add markups in the
    // order of their starts, as nothing here sorts them. The name is placed in the segment's own
    // suballocator, so it lives as long as the markup does.
    void add_markup(const char* name, uint start, uint end) {
        text n = text_suballocation(seg->get_suballocator(), name).get_text();
        markup m(seg->get_suballocator(), n, false, start, 0);
        m.s_end = end;
        seg->insert_markup_before(seg->end_markup(), m);
    }
    analysis_pointer analyse(const token_list& tokens) { return data.analyse(*seg, tokens); }
    // The sentences point into the token list, so tokens is declared first and outlives the
    // analysis. What is returned are copies of the words, which stay valid after both are gone.
    strings sentences(const std::string& words) {
        token_list tokens(data.platform, words);
        analysis_pointer a = analyse(tokens);
        return chain(*a);
    }

    // Must stay ahead of seg: the constructor makes seg out of data, and members are destroyed in
    // reverse order, so the segment goes before the platform it was made with.
    analysis_data data;
    ostrale_test::segment_pointer seg;
};

// In words, tokens are parted by blanks, and a '~' before a token means that it touches the one
// before. So "line ~." stands for the text "line.", and "line ." has a blank before the stop. A
// row without language keys gets the three ending marks and nothing else.
struct boundary_case {
    const char* name;
    const char* words;
    strings expected;
    std::vector<std::pair<std::string, strings>> language = {};
};

class DocumentAnalysisBoundaries : public DocumentAnalysisTest, public ::testing::WithParamInterface<boundary_case> {};

TEST_P(DocumentAnalysisBoundaries, SplitsSentences) {
    const boundary_case& c = GetParam();
    language(c.language);
    EXPECT_EQ(sentences(c.words), c.expected);
}

// A listed mark ends a sentence when a blank follows it and the next token can start one: a
// capital, a digit, an opening bracket or quote, or a listed word. Closing marks that touch the
// stop are taken in first, so the cut comes after them. The '#' appears where all words are
// capitalized: "Stop !" has it, "Two words ." has not, for its lower-case "words". The names
// become test names and must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Texts, DocumentAnalysisBoundaries,
    ::testing::Values(boundary_case{"PeriodThenCapital", "Two words . Next one .", {"Two words .", "Next one ."}},
                      boundary_case{"TouchingWordIsNoBoundary", "Two words ~. ~Next one", {"Two words . Next one"}},
                      boundary_case{"ClosingMarksStayWithTheSentence",
                                    "Yes ~. ~) ~\xE2\x80\x9D Then go .",
                                    {"#Yes . ) \xE2\x80\x9D", "Then go ."}},
                      boundary_case{"LowerCaseWordGoesOn", "the end . and more", {"the end . and more"}},
                      boundary_case{"ListedSentenceStart",
                                    "the end . and more",
                                    {"the end .", "and more"},
                                    {{"sentence-starts", {"and"}}}},
                      boundary_case{"DigitStarts", "the end . 42 more", {"the end .", "42 more"}},
                      boundary_case{"OpeningBracketStarts", "the end . ( aside )", {"the end .", "( aside )"}},
                      boundary_case{"OpeningQuoteStarts", "he said . \" go \"", {"he said .", "\" go \""}},
                      boundary_case{"ExclamationAndQuestion", "Stop ! Why ? No", {"#Stop !", "#Why ?", "#No"}},
                      boundary_case{"UnlistedMarkIsNoEnd", "one ; Two", {"one ; Two"}}),
    [](const ::testing::TestParamInfo<boundary_case>& info) { return std::string(info.param.name); });

// Neither condition that English asks for is met: b touches the stop and is in lower case. The
// sentence ends all the same because the setting is Korean.
TEST_F(DocumentAnalysisTest, TouchingIsABoundaryInJapaneseChineseAndKorean) {
    seg = data.units({}, "korean", 100000);
    // language() writes the English file, so the Korean one is put here by hand.
    data.put("mem/korean-std.analysis-language-config", config_file({{"sentence-ending-punct", {"."}}}));
    EXPECT_EQ(sentences("a ~. ~b"), (strings{"a .", "b"}));
}

// The alternative splits of the first sentence, each as the chain of
// sentences one reaches through next links, for every alternative path.
strings splits(const sentence* s) {
    // Depth first with a stack of sentences, each with the text of the path before it. A sentence
    // shared by several paths is visited once for each of them, so the result grows with the
    // number of paths and suits small inputs only.
    strings out;
    std::vector<std::pair<const sentence*, std::string>> stack = {{s, ""}};
    while (!stack.empty()) {
        auto top = stack.back();
        stack.pop_back();
        const sentence* x = top.first;
        std::string path = top.second + (top.second.empty() ? "" : " | ") + words_of(x);
        // The alternative stands in place of x, so it gets the path as it was before x; the next
        // sentence gets the path with x added. From "met Dr. Smith here" this leads to "met Dr."
        // with an empty path, and from there to "met Dr. | Smith here".
        if (x->alternative) stack.push_back({x->alternative, top.second});
        if (x->next)
            stack.push_back({x->next, path});
        else
            out.push_back(path);
    }
    return out;
}

// With n pieces there are n(n+1)/2 runs of adjoining pieces, each one sentence, and 2^(n-1) ways
// through them. One abbreviation gives 2 pieces, 3 sentences and 2 ways; three give 4 pieces, 10
// sentences and 8 ways. A limit of 1 is passed by 2 pieces, so that sentence stays whole.
TEST_F(DocumentAnalysisTest, AmbiguousAbbreviationsGiveEveryWayOfSplitting) {
    struct row {
        const char* name;
        const char* words;
        std::vector<std::pair<std::string, strings>> markup;
        strings language_keys;  // non-sentence-ending abbreviations
        std::set<std::string> expected;
        uint sentences;
    } rows[] = {
        {"one abbreviation", "met Dr. Smith here", {}, {}, {"met Dr. Smith here", "met Dr. | Smith here"}, 3},
        {"listed as never ending", "met Dr. Smith here", {}, {"Dr."}, {"met Dr. Smith here"}, 1},
        {"more pieces than the limit",
         "met Dr. Smith here",
         {{"sentence-ambiguity-limit", {"1"}}},
         {},
         {"met Dr. Smith here"},
         1},
        {"ambiguity switched off",
         "met Dr. Smith here",
         {{"sentence-ambiguity-limit", {"0"}}},
         {},
         {"met Dr. Smith here"},
         1},
        {"lower-case follower", "met Dr. smith here", {}, {}, {"met Dr. smith here"}, 1},
        {"too short", "met D. Smith here", {}, {}, {"met D. Smith here"}, 1},
        {"at the sentence's end", "met the Drs.", {}, {}, {"met the Drs."}, 1},
        // Four pieces: the sentence, the pieces, and five merges.
        {"three abbreviations",
         "a Dr. B Co. C Jr. D",
         {},
         {},
         {"a Dr. B Co. C Jr. D", "a Dr. | B Co. | C Jr. | D", "a Dr. B Co. | C Jr. | D", "a Dr. B Co. C Jr. | D",
          "a Dr. | B Co. C Jr. | D", "a Dr. | B Co. C Jr. D", "a Dr. | B Co. | C Jr. D", "a Dr. B Co. | C Jr. D"},
         1 + 4 + 5},
    };
    for (const row& r : rows) {
        language({{"non-sentence-ending-abbrev", r.language_keys}});
        markup_config(r.markup);
        // The files were just rewritten for this row. Without the reset the analysis could still
        // use the configuration loaded for the row before.
        data.platform.reset_all_cache();
        token_list tokens(data.platform, r.words);
        analysis_pointer a = analyse(tokens);
        ASSERT_NE(a->first_paragraph(), a->end_paragraph()) << r.name;
        strings all = splits(a->first_paragraph()->first_sentence);
        EXPECT_EQ(std::set<std::string>(all.begin(), all.end()), r.expected) << r.name;
        // The set above hides repeats. Comparing the length of the list shows a split that is
        // reached along two different paths.
        EXPECT_EQ(all.size(), r.expected.size()) << r.name << ": every split once";
        // Alternatives take numbers as well, so this limit counts every sentence made and not just
        // those of the main chain.
        EXPECT_EQ(a->sentence_number_limit(), r.sentences) << r.name;
        // The walk over the setting meets each sentence once.
        suballocator arena(1024, 2.0f);
        sentence_iterator it(arena, *a);
        // The iterator walks the sentences of one setting. The fixture's segment has a single one,
        // so this covers the whole text.
        it.reset(a->first_language_setting());
        std::set<uint> seen;
        while (!it.done()) EXPECT_TRUE(seen.insert(it.next_sentence()->number()).second) << r.name;
        // Ties the walk to the numbering: a sentence that was numbered but that the iterator does
        // not reach would make the count too small.
        EXPECT_EQ(seen.size(), r.sentences) << r.name;
    }
}

// The text has no ending mark, so the cuts come from the limit alone. 2500 words give 1000, 1000
// and 500; 2000 words give exactly two sentences, with no empty third one after the last full
// piece.
TEST_F(DocumentAnalysisTest, SentencesAreCutAtTheTokenLimit) {
    struct row {
        uint words;
        const char* limit;  // null: the default
        std::vector<size_t> expected;
    } rows[] = {
        {2500, nullptr, {1000, 1000, 500}},
        {2000, nullptr, {1000, 1000}},
        {7, "3", {3, 3, 1}},
        {5, "0", {5}},  // 0 is taken as the default
    };
    for (const row& r : rows) {
        // A null limit still writes a file, one without keys, so that the limit of an earlier row
        // does not stay in force.
        markup_config(r.limit ? std::vector<std::pair<std::string, strings>>{{"sentence-token-limit", {r.limit}}}
                              : std::vector<std::pair<std::string, strings>>{});
        data.platform.reset_all_cache();
        std::string words;
        for (uint i = 0; i < r.words; ++i) words += "w ";
        token_list tokens(data.platform, words);
        analysis_pointer a = analyse(tokens);
        std::vector<size_t> sizes;
        for (const sentence* s = a->first_paragraph()->first_sentence; s; s = s->next) {
            size_t n = 0;
            // end_token is the first token after the sentence and is not counted.
            for (const term* t = s->first_token; t != s->end_token; t = t->next) ++n;
            sizes.push_back(n);
        }
        EXPECT_EQ(sizes, r.expected) << r.words;
    }
}

// The limit of 2 cuts a b c d e into [a b], [c d] and [e]. The token bc begins beside b and goes
// on to d, so a reader of [a b] could leave it through b's alternative and never meet c, where the
// piece ends. Such a piece gets copies of its tokens without that way out.
TEST_F(DocumentAnalysisTest, PieceLeftByAnAlternativePathIsMadeOverCopies) {
    markup_config({{"sentence-token-limit", {"2"}}});
    // a b c d e, and "bc" as the other way of reading b c.
    token_list tokens(data.platform, "a b c d e");
    tokens.add("bc", 2);
    term* bc = &tokens.terms.back();
    tokens.terms[4].next = nullptr;  // add() chained it after e
    // Makes bc a second reading: from b's place one may take bc and go straight on to d, the
    // fourth token.
    tokens.terms[1].alternative = bc;
    bc->next = &tokens.terms[3];
    analysis_pointer a = analyse(tokens);
    EXPECT_EQ(chain(*a), (strings{"a b", "c d", "e"}));
    const sentence* first = a->first_paragraph()->first_sentence;
    ASSERT_NE(first->first_token, &tokens.terms[0]) << "the piece [a b] is crossed by bc";
    // A copy keeps its original in source, which is how a sentence made of copies leads back to
    // the token list.
    EXPECT_EQ(first->first_token->source, &tokens.terms[0]);
    EXPECT_EQ(first->first_token->next->source, &tokens.terms[1]);
    EXPECT_EQ(first->first_token->next->alternative, nullptr);
    EXPECT_EQ(first->first_token->next->next, &tokens.terms[2]) << "the copies lead to the piece's end";
    // A piece that needs no copies starts at the original token, so tokens are not copied
    // throughout.
    EXPECT_EQ(first->next->first_token, &tokens.terms[2]) << "[c d] is crossed by nothing";
}

// A mark with no partner is dropped at the start or the end of the sentence, while a pair stays:
// "( Hello ) there ." is unchanged. In "Hi . ( (" the bracket starts a second sentence, which has
// nothing left after stripping; it is missing from the chain and the number limit stays at 1.
TEST_F(DocumentAnalysisTest, UnbalancedMarksAreStrippedWhenAsked) {
    struct row {
        const char* words;
        strings expected;
        uint numbers;
    } rows[] = {
        {"( Hello there .", {"Hello there ."}, 1},
        {"( Hello ) there .", {"( Hello ) there ."}, 1},
        {"Hello there . )", {"Hello there ."}, 1},
        {"\" Hello there .", {"Hello there ."}, 1},
        {"\" Hello \" there .", {"\" Hello \" there ."}, 1},
        {"Hi . ( (", {"#Hi ."}, 1},  // a sentence of unmatched marks only takes no number
    };
    markup_config({{"strip-unbalanced-quotes", {"true"}}});
    for (const row& r : rows) {
        token_list tokens(data.platform, r.words);
        analysis_pointer a = analyse(tokens);
        EXPECT_EQ(chain(*a), r.expected) << r.words;
        EXPECT_EQ(a->sentence_number_limit(), r.numbers) << r.words;
    }
}

// A paragraph break also ends the sentence, whereas a sentence break leaves the paragraph whole.
// The break takes effect at the first token that starts at or after the markup's start: p starts
// at 6, two at 4 and three at 8, so three begins the paragraph. The br is empty and still breaks,
// at five.
TEST_F(DocumentAnalysisTest, MarkupBreaksSentencesAndParagraphs) {
    markup_config({{"paragraph-breaking-markup", {"p"}}, {"sentence-breaking-markup", {"br"}}});
    // Offsets: one@0 two@4 three@8 four@14 five@19 six@24
    add_markup("p", 6, 30);  // inside the blank before three: the break is at three
    add_markup("br", 19, 19);
    token_list tokens(data.platform, "one two three four five six");
    analysis_pointer a = analyse(tokens);
    EXPECT_EQ(chain(*a), (strings{"one two", "three four", "five six"}));
    strings paragraphs;
    for (auto p = a->first_paragraph(); p != a->end_paragraph(); ++p) {
        std::string words;
        // A paragraph's sentences run from first_sentence up to, but without, end_sentence. The
        // next links do not stop at the border, so the loop has to.
        for (const sentence* s = p->first_sentence; s != p->end_sentence; s = s->next) words += "[" + words_of(s) + "]";
        paragraphs.push_back(std::to_string(p->number) + words);
    }
    EXPECT_EQ(paragraphs, (strings{"0[one two]", "1[three four][five six]"}));
    // Numbers start at 0, so the limit is one more than the last number, 1.
    EXPECT_EQ(a->paragraph_number_limit(), 2u);
    // Restricted to the paragraph markup.
    sequence<markup>::const_iterator p = seg->first_markup();
    EXPECT_EQ(words_of(a->first_sentence(p)), "three four");
    // The markup runs to 30 and the text ends at 27, so no sentence comes after it, and null
    // stands for the end of the chain.
    EXPECT_EQ(a->end_sentence(p), nullptr);
    EXPECT_EQ(a->first_paragraph(p)->number, 1u);
    EXPECT_TRUE(a->end_paragraph(p) == a->end_paragraph());
}

// Title and query marks can come from the markup, and a title from capitals too. "a quiet line ."
// is in lower case and has its '#' from h1, which covers 0 to 13, the stop included. The
// bibliography is found by the words of its heading.
TEST_F(DocumentAnalysisTest, TitlesQueriesAndTheBibliography) {
    markup_config({{"title-enclosing-markup", {"h1"}}, {"query-enclosing-markup", {"q"}}});
    language({{"uncapitalized-title-words", {"of", "the"}},
              {"start-bibliography-section", {"works cited"}},
              {"end-bibliography-section", {"Appendix"}}});
    // Offsets: a@0 quiet@2 line@8 .@12 | Works@14 Cited@20 .@25 |
    //          Appendix@27 follows@36 .@43 | More@45 .@49
    add_markup("h1", 0, 13);
    add_markup("q", 27, 44);
    token_list tokens(data.platform, "a quiet line ~. Works Cited ~. Appendix follows ~. More ~.");
    analysis_pointer a = analyse(tokens);
    // "Works Cited" and "More" are titles by their capitals alone.
    EXPECT_EQ(chain(*a), (strings{"#a quiet line .", "#Works Cited .", "?Appendix follows .", "#More ."}));
    ASSERT_NE(a->first_bibliography_sentence(), nullptr);
    // The key is "works cited" in lower case and the text has capitals, so the match ignores case.
    // It also spans two tokens and is not disturbed by the stop after them.
    EXPECT_EQ(words_of(a->first_bibliography_sentence()), "Works Cited .");
    ASSERT_NE(a->end_bibliography_sentence(), nullptr);
    // The sentence that holds the end word still belongs to the section: the end is the one after
    // "Appendix follows .", as with the other half-open ranges.
    EXPECT_EQ(words_of(a->end_bibliography_sentence()), "More .");
}

// The segment comes without a setting, and the test adds three. A sentence belongs to the setting
// in which it starts: Three starts at 10, before the border at 12, and stays with the first
// although it ends at 16.
TEST_F(DocumentAnalysisTest, SentencesOfEachLanguageSetting) {
    seg = data.units({}, nullptr);
    seg->insert_language_setting_before(seg->end_language_setting(), language_setting("english", 0, 12, 0));
    seg->insert_language_setting_before(seg->end_language_setting(), language_setting("english", 12, 40, 1));
    seg->insert_language_setting_before(seg->end_language_setting(), language_setting("english", 40, 40, 2));
    // One ~. @0-4  Two ~. @5-9 | Three ~. @10-16 -- starts in the first setting
    token_list tokens(data.platform, "One ~. Two ~. Three ~. Four ~. Five");
    analysis_pointer a = analyse(tokens);
    std::vector<std::pair<std::string, std::string>> got;
    for (auto l = a->first_language_setting(); l != a->end_language_setting(); ++l) {
        const sentence* f = a->first_sentence(l);
        const sentence* e = a->end_sentence(l);
        // A dash stands for null. As a first sentence it means that the setting has none; as an
        // end it means that the setting's sentences run to the end of the chain.
        got.push_back({f ? words_of(f) : "-", e ? words_of(e) : "-"});
    }
    // Three . (10-16) starts in the first setting and ends after its end:
    // the first setting's end sentence is the one after it.
    EXPECT_EQ(got,
              (std::vector<std::pair<std::string, std::string>>{{"One .", "Four ."}, {"Four .", "-"}, {"-", "-"}}));
}

// The tokens of SentencesOfEachLanguageSetting: One . @0-4, Two . @5-9,
// Three . @10-16, Four . @17-22, Five @23-27. Each setting's sentences as
// the tagger and the grouper walk them: from its first sentence along next
// links up to its end sentence.
struct settings_case {
    const char* name;
    std::vector<std::pair<uint, uint>> settings;
    strings walked;  // per setting, its sentences joined by '|'
    const char* words = "One ~. Two ~. Three ~. Four ~. Five";
};

class DocumentAnalysisSettings : public DocumentAnalysisTest, public ::testing::WithParamInterface<settings_case> {};

// Joined over all settings, the walks must give every sentence once and in order, even where
// settings leave gaps or cover nothing. Otherwise a later stage would skip a sentence or handle it
// twice.
TEST_P(DocumentAnalysisSettings, EverySentenceBelongsToOneSetting) {
    seg = data.units({}, nullptr);
    uint n = 0;
    for (const auto& r : GetParam().settings)
        seg->insert_language_setting_before(seg->end_language_setting(),
                                            language_setting("english", r.first, r.second, n++));
    token_list tokens(data.platform, GetParam().words);
    analysis_pointer a = analyse(tokens);
    strings walked;
    for (auto l = a->first_language_setting(); l != a->end_language_setting(); ++l) {
        std::string w;
        // The test for null serves two cases: a setting without sentences, where the walk must not
        // begin, and one whose end is null, where it stops at the end of the chain.
        for (const sentence* s = a->first_sentence(l); s && s != a->end_sentence(l); s = s->next)
            w += (w.empty() ? "" : "|") + words_of(s);
        walked.push_back(w);
    }
    EXPECT_EQ(walked, GetParam().walked);
}

// A sentence that starts in no setting goes to the one before it that holds text: Three at 10 lies
// between 9 and 17 and joins the first. If those before are empty, the next one with text takes
// it, as in GapAfterAnEmptyFirstSetting, where One at 0 goes to the setting from 17.
INSTANTIATE_TEST_SUITE_P(
    Layouts, DocumentAnalysisSettings,
    ::testing::Values(
        settings_case{"OneSetting", {{0, 40}}, {"One .|Two .|Three .|Four .|Five"}},
        settings_case{"Adjoining", {{0, 10}, {10, 40}}, {"One .|Two .", "Three .|Four .|Five"}},
        // Three starts at 10, in a stretch that no setting covers.
        settings_case{"SentenceInAGap", {{0, 9}, {17, 40}}, {"One .|Two .|Three .", "Four .|Five"}},
        settings_case{"GapAfterAnEmptyFirstSetting", {{0, 0}, {17, 40}}, {"", "One .|Two .|Three .|Four .|Five"}},
        // Five starts where the last setting ends.
        settings_case{"SentenceAtTheLastSettingsEnd", {{0, 23}}, {"One .|Two .|Three .|Four .|Five"}},
        settings_case{"EmptySettingAtTheFirstOnesStart", {{0, 0}, {0, 40}}, {"", "One .|Two .|Three .|Four .|Five"}},
        // A term at 0 lies in none, and takes the first.
        settings_case{"NoSettingHoldsText", {{0, 0}}, {"One"}, "One"},
        settings_case{
            "EmptySettingBetween", {{0, 17}, {17, 17}, {17, 40}}, {"One .|Two .|Three .", "", "Four .|Five"}}),
    [](const ::testing::TestParamInfo<settings_case>& info) { return std::string(info.param.name); });

// A setting that holds over no text judges no term: the first term after it
// is judged by the setting that holds there. Korean ends sentences with '*'
// only, English with '.', '!' and '?'; only Korean titles may hold "of".
TEST_F(DocumentAnalysisTest, EmptySettingsJudgeNoTerm) {
    // In the first row the empty Korean setting lies at 5, just where Two starts. Were Korean to
    // judge there, the stop after One would not end a sentence. In the second, '*' at 0 would be
    // cut off as a sentence by itself.
    language({});
    data.put("mem/korean-std.analysis-language-config",
             config_file({{"sentence-ending-punct", {"*"}}, {"uncapitalized-title-words", {"of"}}}));
    struct row {
        std::vector<language_setting> settings;
        const char* words;
        strings expected;  // every sentence a title by its rubrics
    } rows[] = {
        {{{"english", 0, 5, 0}, {"korean", 5, 5, 1}, {"english", 5, 40, 2}},
         "One ~. Two ~. Three",
         {"#One .", "#Two .", "#Three"}},
        {{{"korean", 0, 0, 0}, {"english", 0, 40, 1}}, "* Two ~. Three", {"#* Two .", "#Three"}},
        // Titles are judged by the language of the document.
        {{{"korean", 0, 0, 0}, {"english", 0, 40, 1}}, "Tales of Two", {"Tales of Two"}},
    };
    for (const row& r : rows) {
        // Settings are only ever added, so each row needs a new segment. The configuration stays
        // the same, and the caches need no reset.
        seg = data.units({}, nullptr);
        for (const language_setting& l : r.settings)
            seg->insert_language_setting_before(seg->end_language_setting(), l);
        EXPECT_EQ(sentences(r.words), r.expected) << r.words;
    }
}

// The segment still has its language setting, so this shows that asking a setting for its first
// sentence gives null when there are no terms, instead of failing.
TEST_F(DocumentAnalysisTest, SegmentWithoutTermsHasNoSentences) {
    token_list tokens(data.platform, "");
    analysis_pointer a = analyse(tokens);
    EXPECT_TRUE(a->first_paragraph() == a->end_paragraph());
    EXPECT_EQ(a->sentence_number_limit(), 0u);
    EXPECT_EQ(a->paragraph_number_limit(), 0u);
    EXPECT_EQ(a->first_sentence(a->first_language_setting()), nullptr);
    EXPECT_EQ(a->first_bibliography_sentence(), nullptr);
    EXPECT_EQ(&a->get_platform(), &data.platform);
}

TEST_F(DocumentAnalysisTest, FailuresNameTheirCause) {
    {
        // The setting ends at 5. The stop starts right there, which SentenceAtTheLastSettingsEnd
        // shows to be accepted; "beyond" starts at 7, past the end, and has no setting to go to.
        seg = data.units({}, "english", 5);
        token_list tokens(data.platform, "fits . beyond it");
        try {
            analyse(tokens);
            ADD_FAILURE() << "no failure";
        } catch (const assertion_failure& f) {
            EXPECT_STREQ(f.what(), "Term does not belong to any language-setting.");
        }
    }
    // Two files are taken away and one is cut off before its closing tag. In each case the message
    // must name the file, so that a user can tell which one to mend.
    struct row {
        const char* file;
        std::string contents;  // empty: removed
    } rows[] = {
        {"mem/std.analysis-markup-config", ""},
        {"mem/std.analysis-markup-config", "<sentence-token-limit><item key=\"1\"/>"},
        {"mem/english-std.analysis-language-config", ""},
    };
    for (const row& r : rows) {
        // New data for every row: each starts with a full set of files and nothing loaded, and
        // exactly one file is spoiled.
        analysis_data fresh;
        if (r.contents.empty())
            fresh.files.erase(r.file);
        else
            fresh.put(r.file, r.contents);
        ostrale_test::segment_pointer s = fresh.units({}, "english");
        token_list tokens(fresh.platform, "some words");
        try {
            // Called directly, as the row's own configuration must be used and the result is not
            // needed: reaching the next line is the failure.
            make_document_analysis(fresh.configuration, *s, tokens, nullptr);
            ADD_FAILURE() << r.file << ": no failure";
        } catch (const resource_load_failure& f) {
            // The name may be in the message or in the identification, so both are searched. The
            // identification can be null, which must not reach the string. The search leaves out
            // the first four characters, "mem/".
            std::string said = std::string(f.what()) + " " + (f.identification() ? f.identification() : "");
            EXPECT_NE(said.find(r.file + 4), std::string::npos) << said;
        } catch (const failure& f) {
            EXPECT_NE(std::string(f.what()).find(r.file + 4), std::string::npos) << f.what();
        }
    }
}

// --- bad input: bounded and linear --------------------------------------------

TEST_F(DocumentAnalysisTest, DeeplyNestedMarkupAndEndlessSentences) {
    markup_config({{"paragraph-breaking-markup", {"p"}}});
    // The text is 200000 characters long, twice what the fixture's setting covers, so the setting
    // must reach further.
    seg = data.units({}, "english", 1u << 30);
    // 10 000 nested levels.
    text name = text_suballocation(seg->get_suballocator(), "p").get_text();
    markup outer(seg->get_suballocator(), name, false, 0, 0);
    outer.s_end = 200000;
    seg->insert_markup_before(seg->end_markup(), outer);
    // The nesting goes on from the markup that lies in the segment, not from the local outer,
    // which is a separate object.
    markup* cur = &*--seg->end_markup();
    text div = text_suballocation(seg->get_suballocator(), "div").get_text();
    for (uint depth = 1; depth < 10000; ++depth) {
        markup inner(seg->get_suballocator(), div, false, depth, depth);
        // Each level starts one later and ends one earlier than the one around it, so all are
        // properly nested: the last covers 9999 to 190001. The name div is not in the
        // configuration, so these levels break nothing.
        inner.s_end = 200000 - depth;
        cur = &*cur->s_markups.insert(cur->s_markups.end(), inner);
    }
    std::string words;
    for (int i = 0; i < 100000; ++i) words += "w ";
    token_list tokens(data.platform, words);
    analysis_pointer a = analyse(tokens);
    EXPECT_EQ(a->sentence_number_limit(), 100u);
}

// --- over the word segmentation of generated segments -------------------------

TEST(DocumentAnalysisPipeline, GeneratedParagraphsAndSentences) {
    analysis_data data;
    data.put("mem/std.analysis-markup-config", config_file({{"paragraph-breaking-markup", {"p", "h1", "li"}}}));
    // Makes "St." a single token with its stop. Apart, the stop followed by a blank and the
    // capital of Paul would end a sentence.
    data.abbreviations({"St."});
    ostrale_test::segment_pointer s = data.segment("A Title\n\nSt. Paul went. He ran!\n\nNext part here.\n");
    // The analysis is built on the words, and these on the segment. Declared in this order, they
    // are destroyed from the last to the first.
    ostrale_test::segmentation_pointer w = data.segment_words(*s);
    analysis_pointer a = data.analyse(*s, *w);
    strings paragraphs;
    for (auto p = a->first_paragraph(); p != a->end_paragraph(); ++p) {
        std::string words;
        // Follows next links only, so another split that hangs on an alternative link would not
        // show here.
        for (const sentence* x = p->first_sentence; x != p->end_sentence; x = x->next) words += "[" + words_of(x) + "]";
        paragraphs.push_back(words);
    }
    EXPECT_EQ(paragraphs, (strings{"[A Title]", "[St. Paul went .][He ran !]", "[Next part here .]"}));
}

}  // namespace
}  // namespace ostrale

namespace ostrale {
namespace {

// Markup documents: titles and queries from their elements, and tokens
// whose offsets lead back to the document's bytes across references.
TEST(DocumentAnalysisPipeline, MarkupDocumentTitlesQueriesAndOffsets) {
    analysis_data data;
    data.put("mem/std.html-config", "<empty-markup><item key=\"br\"/></empty-markup>\n");
    // The paragraph key names title and q as well, so that the heading, the body and the query are
    // kept apart; neither "big news" nor "new york" has a stop of its own.
    data.put("mem/std.analysis-markup-config", config_file({{"title-enclosing-markup", {"title"}},
                                                            {"query-enclosing-markup", {"q"}},
                                                            {"paragraph-breaking-markup", {"p", "title", "q"}}}));
    const std::string document =
        "<html><head><title>big news</title></head><body><p>Caf&eacute; &amp; bar. Next one.</p>"
        "<q>new york</q></body></html>";
    byte_array_byte_stream stream(reinterpret_cast<const unsigned char*>(document.data()),
                                  static_cast<unsigned>(document.size()));
    // The generator comes from a library function and must go back through its counterpart, so the
    // pointer carries that function as its deleter.
    std::unique_ptr<html_generator_interface, void (*)(html_generator_interface*)> generator(
        make_html_generator(data.configuration, data.platform, stream, 4096, false, false), &delete_html_generator);
    generator->set_language("english");
    generator->set_encoding("utf_8");
    strings sentences, words;
    while (generator->more()) {
        ostrale_test::segment_pointer s(make_segment(data.platform), &delete_segment);
        generator->generate_segment(*s);
        // Every term needs a language setting to belong to, so a segment without one is passed
        // over before words are cut.
        if (s->first_language_setting() == s->end_language_setting()) continue;
        ostrale_test::segmentation_pointer w = data.segment_words(*s);
        analysis_pointer a = data.analyse(*s, *w);
        strings c = chain(*a);
        sentences.insert(sentences.end(), c.begin(), c.end());
        for (const term* t = w->first_term(); t; t = t->next) {
            // Terms count in characters of the text, which differ from the bytes of the document
            // where a reference was decoded: the one character "&" leads back to the five bytes
            // "&amp;".
            uint first = s->get_byte_offset(t->start), stop = s->get_byte_offset(t->end);
            words.push_back(document.substr(first, stop - first));
        }
    }
    // The é comes out as e followed by a combining accent, two characters, while its byte range in
    // the second list still covers the whole reference.
    EXPECT_EQ(sentences, (strings{"#big news", "Cafe\xCC\x81 & bar .", "Next one .", "?new york"}));
    EXPECT_EQ(words, (strings{"big", "news", "Caf&eacute;", "&amp;", "bar", ".", "Next", "one", ".", "new", "york"}));
}

}  // namespace
}  // namespace ostrale
