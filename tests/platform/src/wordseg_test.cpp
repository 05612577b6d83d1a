// Word segmentation: the token chain of segments made by the plain-text
// generator, over tiny segmenter and abbreviation machines.
#include "wordseg.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis_fixture.h"
#include "ostrale-failure.h"

namespace ostrale {
namespace {

using ostrale_test::analysis_data;
using ostrale_test::show_chain;
using ostrale_test::string_pairs;
using ostrale_test::segmentation_pointer;
typedef std::vector<std::string> strings;

// Shared ground of the fixture tests: data owns the files, the configuration and the platform
// whose lexicons the segmentations borrow. As a member it outlives the segments and segmentations
// that the tests hold as locals.
class WordSegmentationTest : public ::testing::Test {
protected:
    segmentation_pointer segment_words(const segment_interface& s) { return data.segment_words(s); }
    // Cuts one text and returns its chain in show_chain's form, checking on the way what must hold
    // for any text in the table: terms numbered 0, 1, 2 and so on without holes, limits equal to
    // the count, no end term. Tests that only need the strings get these checks for free. The
    // segmentation is declared after its segment, so it is destroyed first.
    strings tokens(const std::string& utf8) {
        ostrale_test::segment_pointer s = data.segment(utf8);
        segmentation_pointer w = segment_words(*s);
        // Checked while w is alive: lexicons are lent for as long as the segmentation exists, and
        // go back when it is deleted.
        EXPECT_TRUE(data.nothing_lent() == false) << "the segmentation holds its lexicons";
        strings out = show_chain(w->first_term());
        uint n = 0;
        // n is raised after each comparison, so it ends as the number of terms. For a text of
        // white space the loop does not run and both limits must be 0.
        for (const term* t = w->first_term(); t; t = t->next) EXPECT_EQ(t->number(), n++) << utf8;
        EXPECT_EQ(w->token_number_limit(), n);
        // At this stage each token is a term of its own, so the limit for terms is the same as the
        // one for tokens.
        EXPECT_EQ(w->term_number_limit(), n);
        EXPECT_EQ(w->end_term(), nullptr);
        return out;
    }

    analysis_data data;
};

// One row of the table below. Rows are written as positional aggregates, so the order of the
// fields matters; the last three have defaults and can be left out, but a row that sets only
// abbreviations must still write {} for segmenter.
struct token_case {
    const char* name;
    const char* text;
    strings expected;
    // Pairs of a chunk and what the segmenter machine makes of it, with blanks between the tokens:
    // {"a,", "a ,"} cuts "a," into "a" and ",".
    string_pairs segmenter = {};
    strings abbreviations = {};
    // Element name of the word segmentation configuration and the items of its list, such as
    // suffix-morphemes with "s".
    std::vector<std::pair<std::string, std::vector<std::string>>> wordseg = {};
};

class WordSegmentationCases : public WordSegmentationTest, public ::testing::WithParamInterface<token_case> {};

// Installs the row's machines and configuration first and cuts the text last, because the
// segmentation borrows its lexicons and reads its configuration when it is made.
TEST_P(WordSegmentationCases, CutsTheText) {
    const token_case& c = GetParam();
    data.segmenter(c.segmenter);
    data.abbreviations(c.abbreviations);
    std::string wordseg;
    // Writes one element per entry; {"suffix-morphemes", {"s"}} becomes <suffix-morphemes><list
    // key="english"><item key="s"/></list></suffix-morphemes>. The strings go in without escaping,
    // so a row must not use quotes or angle brackets in them.
    for (const auto& l : c.wordseg) {
        wordseg += "<" + l.first + "><list key=\"english\">";
        for (const std::string& m : l.second) wordseg += "<item key=\"" + m + "\"/>";
        wordseg += "</list></" + l.first + ">";
    }
    data.put("mem/std.wordseg-config", wordseg);
    EXPECT_EQ(tokens(c.text), c.expected);
}

// Expected strings read text@start-end/attributes, with end exclusive. Offsets count decoded
// characters of the document, not bytes: the non-breaking space is two bytes but moves "b" only to
// 2. They cover the source even where the token's text differs: "friends" has seven letters but
// spans 0-9, all of "friend(s)", and "can't" rewritten to "can not" gives "can" 0-3 and "not" the
// remaining "'t", 3-5. In these rows 2 goes with tokens of letters, 1 with split punctuation, 4
// with listed abbreviations and 0 with the rest. The names become test names, so they must be
// unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Texts, WordSegmentationCases,
    ::testing::Values(
        token_case{"PlainWords", "Hello world", {"Hello@0-5/2", "world@6-11/2"}},
        token_case{"Digits", "in 1999", {"in@0-2/2", "1999@3-7/0"}},
        token_case{"UnknownAbbreviationLosesItsPeriod", "U.S. law", {"U.S@0-3/0", ".@3-4/1", "law@5-8/2"}},
        token_case{"KnownAbbreviationStaysWhole", "U.S. law", {"U.S.@0-4/4", "law@5-8/2"}, {}, {"U.S."}},
        token_case{"PeriodsAreSplitOneByOne", "end..", {"end@0-3/2", ".@3-4/1", ".@4-5/1"}},
        token_case{"ExclamationIsSplit", "Wow!", {"Wow@0-3/2", "!@3-4/1"}},
        token_case{"HardPunctuationAfterAWord", "word; more", {"word@0-4/2", ";@4-5/1", "more@6-10/2"}},
        token_case{"RunOfHardPunctuation", "why?;\"", {"why@0-3/2", "?@3-4/1", ";@4-5/1", "\"@5-6/1"}},
        token_case{"LoneHardPunctuation", "( [ )", {"(@0-1/1", "[@2-3/1", ")@4-5/1"}},
        token_case{"CommaBetweenLettersEndsTheChunk", "a,b", {"a,@0-2/0", "b@2-3/2"}},
        token_case{"ChunkCutByTheMachine", "a,b", {"a@0-1/2", ",@1-2/1", "b@2-3/2"}, {{"a,", "a ,"}}},
        token_case{"CommaBetweenDigitsStaysInTheChunk", "1,000", {"1,000@0-5/0"}},
        token_case{"MachineSplitsAClitic", "ab'cd", {"ab@0-2/2", "'cd@2-5/0"}, {{"ab'cd", "ab 'cd"}}},
        token_case{"MachineRewritesAClitic", "can't", {"can@0-3/2", "not@3-5/2"}, {{"can't", "can not"}}},
        // A character the machine drops between two tokens: the second
        // token starts after the first, not where the first did.
        token_case{"MachineDropsADashBetweenTokens", "so-so", {"so@0-2/2", "so@3-5/2"}, {{"so-so", "so so"}}},
        token_case{
            "MachineRewritesATokenBeforeADroppedCharacter", "ab'ab", {"abc@0-3/2", "ab@3-5/2"}, {{"ab'ab", "abc ab"}}},
        // Characters the machine repeats in a later token are found again.
        token_case{"MachineRepeatsTheEndOfAToken", "x-ray", {"x-ray@0-5/0", "ray@2-5/2"}, {{"x-ray", "x-ray ray"}}},
        token_case{"OutputEqualToTheChunk", "it's", {"it's@0-4/0"}, {{"it's", "it's"}}},
        token_case{"AbbreviationLike", "e.g. so", {"e.g.@0-4/4", "so@5-7/2"}, {}, {"e.g."}},
        token_case{"SuffixMorphemeJoined", "friend(s)", {"friends@0-9/2"}, {}, {}, {{"suffix-morphemes", {"s"}}}},
        token_case{"SuffixNotListed", "friend(s)", {"friend@0-6/2", "(@6-7/1", "s@7-8/2", ")@8-9/1"}},
        token_case{"PrefixMorphemeJoined", "(re)enter", {"reenter@0-9/2"}, {}, {}, {{"prefix-morphemes", {"re"}}}},
        token_case{"PrefixNotListed", "(re)enter", {"(@0-1/1", "re@1-3/2", ")@3-4/1", "enter@4-9/2"}},
        token_case{"PrefixBeforeOneLetterStaysWhole", "(re)e", {"(re)e@0-5/0"}, {}, {}, {{"prefix-morphemes", {"re"}}}},
        token_case{"ParenthesisAfterOneLetterStaysWhole", "a(b)c", {"a(b)c@0-5/0"}},
        token_case{"ParenthesisedPartBeforeAPeriod",
                   "friend(s).",
                   {"friends@0-9/2", ".@9-10/1"},
                   {},
                   {},
                   {{"suffix-morphemes", {"s"}}}},
        token_case{"OnlyWhiteSpace", " \t  ", {}},
        token_case{"NonBreakingSpaceSeparates",
                   "a\xC2\xA0"
                   "b",
                   {"a@0-1/2", "b@2-3/2"}},
        // The decoder splits an accented letter into its base and mark.
        token_case{"AccentedLetters", "caf\xC3\xA9 na\xC3\xAFve", {"cafe\xCC\x81@0-5/2", "nai\xCC\x88ve@6-12/2"}}),
    [](const ::testing::TestParamInfo<token_case>& info) { return std::string(info.param.name); });

// A segment without units is valid input: it gives a null chain and zero limits, not a failure.
TEST_F(WordSegmentationTest, EmptySegmentHasNoTokens) {
    ostrale_test::segment_pointer s = data.units({}, "english");
    segmentation_pointer w = segment_words(*s);
    EXPECT_EQ(w->first_term(), nullptr);
    EXPECT_EQ(w->token_number_limit(), 0u);
    EXPECT_EQ(w->term_number_limit(), 0u);
    // Compares addresses: the segmentation must refer to the very platform it was made with, not
    // to a copy.
    EXPECT_EQ(&w->get_platform(), &data.platform);
}

// Each unit brings its own start. "one two" ends at 7 and the next unit starts at 20, so "three"
// gets 20-25; positions must not simply run on from the unit before.
TEST_F(WordSegmentationTest, TokensOfSeveralUnitsTakeTheirUnitsOffsets) {
    ostrale_test::segment_pointer s = data.units({{"one two", 0}, {"three", 20}}, "english");
    segmentation_pointer w = segment_words(*s);
    EXPECT_EQ(show_chain(w->first_term()), (strings{"one@0-3/2", "two@4-7/2", "three@20-25/2"}));
}

// Goes the whole way round: term offsets are turned back into byte offsets, and the bytes cut out
// there must spell the original words, although the decoder made two characters of each accented
// letter.
TEST_F(WordSegmentationTest, TokensMapBackToTheDocumentsBytes) {
    const std::string document = "caf\xC3\xA9 \xE2\x80\x9Cna\xC3\xAFve\xE2\x80\x9D end.";
    ostrale_test::segment_pointer s = data.segment(document);
    segmentation_pointer w = segment_words(*s);
    strings words;
    for (const term* t = w->first_term(); t; t = t->next) {
        uint first = s->get_byte_offset(t->start);
        // The end is exclusive, so the last character sits at end - 1; for the final "." the end
        // itself already lies past the text. The result is that character's first byte, and the
        // loop below steps over its continuation bytes (10xxxxxx). For the opening quote, last is
        // 6, stop goes from 7 to 9, and the three bytes 6 to 8 are cut out.
        uint last = s->get_byte_offset(t->end - 1);
        // The last character's bytes run to the next character's offset.
        uint stop = last + 1;
        while (stop < document.size() && (static_cast<unsigned char>(document[stop]) & 0xC0) == 0x80) ++stop;
        words.push_back(document.substr(first, stop - first));
    }
    EXPECT_EQ(words, (strings{"caf\xC3\xA9", "\xE2\x80\x9C", "na\xC3\xAFve", "\xE2\x80\x9D", "end", "."}));
}

// How the document is divided into segments must not show in the tokens. The strings compared hold
// the offsets too, so offsets have to count from the start of the document and not from that of
// the segment.
TEST(WordSegmentationSegments, OneSegmentOrSeveralGiveTheSameTokens) {
    std::string document;
    for (int i = 0; i < 40; ++i) document += "The U.S. dog's bark, (re)entered; twice.\n\n";
    // Runs one document through a given set-up and returns the number of segments with the tokens
    // of all of them in order. The data is taken by reference because the abbreviation machine is
    // installed in it.
    auto collect = [&](analysis_data& data) {
        data.abbreviations({"U.S."});
        std::vector<ostrale_test::segment_pointer> segments = data.segments(document);
        strings out;
        for (const auto& s : segments) {
            segmentation_pointer w = data.segment_words(*s);
            for (const term* t = w->first_term(); t; t = t->next) out.push_back(ostrale_test::show(*t));
        }
        return std::make_pair(segments.size(), out);
    };
    analysis_data whole, split;
    // Must be set before collect() makes the segments. One paragraph has 42 characters, so the 40
    // of them make 1680, well above the limit of 300.
    split.put("mem/std.plaintext-config",
              ostrale_test::config_file({{"maximum-segment-size", {"300"}}, {"paragraphs-in-segment", {"2"}}}));
    auto one = collect(whole);
    auto several = collect(split);
    EXPECT_EQ(one.first, 1u);
    // Without this the comparison would prove nothing: both runs could have used a single segment.
    EXPECT_GT(several.first, 1u);
    EXPECT_EQ(several.second, one.second);
    EXPECT_EQ(one.second.size(), 40u * 7);
}

// A word that straddles the segment size limit is not cut in two: the
// tokens of all segments are the document's words, with their offsets.
TEST(WordSegmentationSegments, WordsAroundTheSizeLimitStayWhole) {
    struct row {
        const char* name;
        std::string document;
        const char* limit;
    };
    // Each word takes 1001 characters with its blank, so the last one covers 99099 to 100099 and
    // the limit of 100000 falls inside it. In the two shorter documents the run of "b" starts at
    // 151 and goes on past the limit of 300.
    std::string hundred_words;
    for (int i = 0; i < 100; ++i) hundred_words += std::string(1000, static_cast<char>('a' + i % 26)) + " ";
    const row rows[] = {
        {"FarFromTheLastBlank", std::string(150, 'a') + " " + std::string(300, 'b') + " c", "300"},
        {"AtALinesStart", std::string(150, 'a') + "\n" + std::string(250, 'b') + " c", "300"},
        {"HundredWordsAroundTheLimit", hundred_words, "100000"},
    };
    for (const row& r : rows) {
        strings words;
        // Builds the expected strings straight from the document, independent of the segmenter.
        // The header has no step: i moves past the separator at the end of the body, and when no
        // separator is left j is the size, so i becomes size + 1 and the loop ends.
        for (size_t i = 0; i < r.document.size();) {
            size_t j = r.document.find_first_of(" \n", i);
            if (j == std::string::npos) j = r.document.size();
            // Two separators in a row would give an empty word, which has no token. The attribute
            // is 2 throughout because the words consist of letters only.
            if (j > i)
                words.push_back(r.document.substr(i, j - i) + "@" + std::to_string(i) + "-" + std::to_string(j) + "/2");
            i = j + 1;
        }
        analysis_data data;
        data.put("mem/std.plaintext-config", ostrale_test::config_file({{"maximum-segment-size", {r.limit}}}));
        std::vector<ostrale_test::segment_pointer> segments = data.segments(r.document);
        EXPECT_GT(segments.size(), 1u) << r.name;
        strings tokens;
        for (const auto& s : segments) {
            segmentation_pointer w = data.segment_words(*s);
            for (const term* t = w->first_term(); t; t = t->next) tokens.push_back(ostrale_test::show(*t));
        }
        EXPECT_EQ(tokens, words) << r.name;
    }
}

// Gaps (characters of the document absent from a unit's text) shift the
// offsets of the terms at and after them.
TEST(WordSegmentationOffsets, GapsShiftTheTermsAfterThem) {
    // position is an index into the unit's text, and length the number of document characters
    // missing there. flag matters for a gap right at a term's end: set, the gap belongs to the
    // term and moves its end; unset, it moves only what follows.
    struct gap {
        uint position, length;
        bool flag;
    };
    // The text is "ab cd" at 10, so without gaps the terms are 10-12 and 13-15. In the last row,
    // "ab" starts at 10 + 1 and ends at 12 + 1 + 1 = 14, as the flagged gap at its end counts;
    // "cd" starts at 13 + 2 = 15 and ends at 15 + 2 + 2 = 19, because the gap at 4 lies between
    // its letters.
    struct row {
        const char* name;
        std::vector<gap> gaps;
        strings expected;
    } rows[] = {
        {"no gaps", {}, {"ab@10-12", "cd@13-15"}},
        {"gap before all", {{0, 3, false}}, {"ab@13-15", "cd@16-18"}},
        {"gap inside the first", {{1, 2, false}}, {"ab@10-14", "cd@15-17"}},
        {"gap at the first's end, unflagged", {{2, 4, false}}, {"ab@10-12", "cd@17-19"}},
        {"gap at the first's end, flagged", {{2, 4, true}}, {"ab@10-16", "cd@17-19"}},
        {"gap between", {{3, 1, false}}, {"ab@10-12", "cd@14-16"}},
        {"gaps everywhere", {{0, 1, false}, {2, 1, true}, {4, 2, false}}, {"ab@11-14", "cd@15-19"}},
    };
    for (const row& r : rows) {
        suballocator arena(1024, 2.0f);
        const character chars[] = {'a', 'b', ' ', 'c', 'd'};
        text_unit unit(arena, text(chars, 5), 10, 15, false);
        // Inserting before the end appends, so the gaps keep the order of the table, which is by
        // rising position.
        for (const gap& g : r.gaps) unit.end_gap().insert_before(text_unit::text_gap(g.position, g.length, g.flag));
        // Stands for the last term of an earlier unit. It only borrows the letter for its name;
        // its offsets 0-1 lie outside this unit.
        term before(chars, 1, term::word_attribute, 0, 1, nullptr, 0);
        term ab(chars, 2, term::word_attribute, 10, 12, nullptr, 1);
        term cd(chars + 3, 2, term::word_attribute, 13, 15, nullptr, 2);
        // The chain is linked by hand since the terms are locals built with a null next.
        before.next = &ab;
        ab.next = &cd;
        token_list_type tokens;
        tokens.first = &before;
        tokens.last = &cd;
        // The second argument is the last term not to be touched: shifting starts with the term
        // after it, and works in place.
        word_segmentation_implementation::adjust_offsets(unit, &before, tokens);
        strings shown;
        for (const term* t = &ab; t; t = t->next)
            shown.push_back(ostrale_test::utf8(t->name()) + "@" + std::to_string(t->start) + "-" +
                            std::to_string(t->end));
        EXPECT_EQ(shown, r.expected) << r.name;
        EXPECT_EQ(before.start, 0u) << "terms of earlier units stay";
    }
}

// A token with n groups has 2 to the power n variants, joined by "/". They come in counting order
// with the first group as the highest digit: "(a)b(c)" gives "b" (neither), "bc" (last only), "ab"
// (first only) and "abc" (both). Nine groups would give 512, so that token gets just the variant
// that keeps them all.
TEST(WordSegmentationParentheses, VariantsLeaveOutOrKeepEachGroup) {
    analysis_data data;
    struct row {
        const char* token;
        const char* expected;
    } rows[] = {{"word(s)", "word/words"},
                {"(a)b(c)", "b/bc/ab/abc"},
                {"plain", "plain"},
                {"(a)(b)(c)(d)(e)(f)(g)(h)(i)", "abcdefghi"}};  // too many groups: one variant
    suballocator arena(1024, 2.0f);
    for (const row& r : rows) {
        // The characters carry no terminating zero; the length is passed along with the pointer.
        std::vector<character> c(r.token, r.token + std::string(r.token).size());
        // The segmenter needs its resources; none is consulted here.
        fsm_lexicon_resource fsm(data.platform, &data.configuration.segmenter().get_simple_spec(), "english", nullptr);
        // Like the machine above, declared before the segmenter that is handed its pointer: locals
        // are destroyed in reverse order, so the segmenter goes first.
        lent_lexicon abbreviations;
        abbreviations.lend(data.platform, data.configuration.abbrev(), "english", nullptr);
        segmenter s(arena, fsm.get(), abbreviations.get(),
                    data.platform.get_wordseg_config(data.configuration.word_seg_config(), "", nullptr), "english");
        EXPECT_EQ(ostrale_test::utf8(s.expand_parenthesized_token(c.data(), static_cast<uint>(c.size()))), r.expected);
    }
}

// --- failures: each names what is wrong, and nothing stays lent ---------------

TEST_F(WordSegmentationTest, SegmentWithoutLanguageFailsBeforeLendingAnything) {
    ostrale_test::segment_pointer s = data.units({{"text", 0}}, nullptr);
    try {
        segment_words(*s);
        ADD_FAILURE() << "no failure";
    } catch (const assertion_failure& f) {
        EXPECT_NE(std::string(f.what()).find("requires the segment to contain at least one language setting"),
                  std::string::npos);
    }
    // The pools count what the platform has loaded, lent or not, so 0 shows that the check on the
    // language came before any lexicon was fetched, not merely that everything was given back.
    EXPECT_EQ(data.platform.pool_size_fsm_lexicon(), 0u);
    EXPECT_EQ(data.platform.pool_size_lexicon(), 0u);
}

// A configuration whose segmenter is a combination of two machines.
class combined_segmenter_configuration : public file_configuration {
public:
    combined_segmenter_configuration()
        : file_configuration("std"),
          a("std", "segmenter"),
          b("std", "abbrev"),
          spec(lexicon_spec::simple_union, a, b) {}
    // Returns a reference into this object, so the configuration has to outlive whoever uses the
    // specification.
    const lexicon_spec& segmenter() const override { return spec; }
    // Must stay declared before spec: members are initialised in the order of declaration, and
    // spec is built from these two.
    file_spec a, b;
    lexicon_spec spec;
};

// Two kinds of failure: a segmenter specification that is a combination is refused as an
// assertion, and files that are missing or damaged must be named in what the failure says. In the
// rows, nothing may stay lent afterwards, however far the construction had come.
TEST_F(WordSegmentationTest, FailuresNameTheResourceAndGiveBackWhatWasLent) {
    ostrale_test::segment_pointer s = data.units({{"text", 0}}, "english");
    {
        combined_segmenter_configuration combined;
        EXPECT_THROW(make_word_segmentation(combined, *s, nullptr, false, false), assertion_failure);
    }
    struct row {
        const char* name;
        const char* file;
        std::string contents;  // empty: the file is removed
        const char* expected;  // in the failure's text or identification
    } rows[] = {
        {"missing segmenter", "mem/english-std.segmenter", "", "english-std.segmenter"},
        {"corrupt segmenter", "mem/english-std.segmenter", "garbage garbage garbage", "english-std.segmenter"},
        {"segmenter without analyzer", "mem/english-std.segmenter", "", "english-std.segmenter"},
        {"missing multiword machine", "mem/english-std.multiword", "", "english-std.multiword"},
        {"missing wordseg configuration", "mem/std.wordseg-config", "", "std.wordseg-config"},
        {"malformed wordseg configuration", "mem/std.wordseg-config", "<prefix-morphemes><list>", "std.wordseg-config"},
    };
    for (const row& r : rows) {
        // A new set-up for each row, so that a file removed or replaced for one row cannot affect
        // the next, and no machine already in a pool hides the bad file.
        analysis_data fresh;
        // Picked out by name before the test for empty contents, which would otherwise remove the
        // file. The row needs a well-formed machine, a transducer from "ab" to "ab", that lacks
        // only the analyzer.
        if (std::string(r.name) == "segmenter without analyzer") {
            ostrale_test::fsm_fixture f;
            f.transducer = true;
            f.add_pair_path(1, f.word("ab"), f.word("ab"));
            fresh.put(r.file, f.build());
        } else if (r.contents.empty()) {
            fresh.files.erase(r.file);
        } else {
            fresh.put(r.file, r.contents);
        }
        ostrale_test::segment_pointer one = fresh.units({{"text", 0}}, "english");
        fresh.prime();
        try {
            make_word_segmentation(fresh.configuration, *one, nullptr, false, false);
            ADD_FAILURE() << r.name << ": no failure";
        } catch (const resource_load_failure& f) {
            // This type can carry the resource's name in its identification instead of its text,
            // so both are searched. A null identification is replaced, since a string must not be
            // built from a null pointer.
            std::string said = std::string(f.what()) + " " + (f.identification() ? f.identification() : "");
            EXPECT_NE(said.find(r.expected), std::string::npos) << r.name << ": " << said;
        } catch (const failure& f) {
            EXPECT_NE(std::string(f.what()).find(r.expected), std::string::npos) << r.name << ": " << f.what();
        }
        EXPECT_TRUE(fresh.nothing_lent()) << r.name;
    }
}

// Tried with and without phrases, each of the three languages must end in a failure that names the
// language. That no machine was loaded shows that the general segmenter was not even started as a
// fallback.
TEST_F(WordSegmentationTest, JapaneseAndChineseAreNeverCutByTheGeneralSegmenter) {
    // They take the CJK engine, whose data this directory lacks.
    for (const char* language : {"japanese", "simplified-chinese", "traditional-chinese"}) {
        ostrale_test::segment_pointer s = data.units({{"text", 0}}, language);
        for (bool phrases : {false, true}) {
            try {
                // Deletes the result at once, so that an unexpected success is reported without
                // leaking.
                delete_word_segmentation(make_word_segmentation(data.configuration, *s, nullptr, phrases, false));
                ADD_FAILURE() << language;
            } catch (const failure& f) {
                EXPECT_NE(std::string(f.what()).find(language), std::string::npos) << language << ": " << f.what();
            }
        }
    }
    EXPECT_EQ(data.platform.pool_size_fsm_lexicon(), 0u);
}

// Giving back is not unloading: after the deletion nothing is lent, yet the three machines stay in
// the platform's pool for the next user. Deleting a null segmentation is allowed and does nothing.
TEST_F(WordSegmentationTest, DeletingGivesEveryLexiconBack) {
    ostrale_test::segment_pointer s = data.units({{"text", 0}}, "english");
    delete_word_segmentation(make_word_segmentation(data.configuration, *s, nullptr, false, false));
    delete_word_segmentation(nullptr);
    EXPECT_TRUE(data.nothing_lent());
    EXPECT_EQ(data.platform.pool_size_fsm_lexicon(), 3u) << "the segmenter and the two lexicons' machines";
}

// --- bad input: bounded and linear --------------------------------------------

TEST_F(WordSegmentationTest, HugeRunsAreCutWithoutDeepRecursionOrSquareCost) {
    // No time is measured: square cost would show as a test that hardly ends, and recursion for
    // each character as an exhausted stack. Only the count is compared, which is enough to tell
    // that the whole text was cut.
    struct row {
        const char* name;
        std::string text;
        uint expected_tokens;
    } rows[] = {
        {"periods", std::string(100000, '.'), 100000},
        {"parenthesised letters",
         [] {
             // A lambda called on the spot, so the row can build its text inside the initialiser.
             std::string s;
             for (int i = 0; i < 30000; ++i) s += "(a)";
             return s;
         }(),
         1},
        {"parenthesised letters in short chunks",
         [] {
             std::string s;
             for (int i = 0; i < 30000; ++i) s += "(a)(b)c ";
             // Each chunk of seven characters is expected to give four tokens, 120000 together.
             return s;
         }(),
         30000 * 4},
        {"one long word", std::string(200000, 'x'), 1},
        {"long mixed chunk",
         [] {
             std::string s;
             for (int i = 0; i < 50000; ++i) s += "a'";
             return s;
         }(),
         1},
        {"hard punctuation", std::string(100000, ';'), 100000},
    };
    for (const row& r : rows) {
        ostrale_test::segment_pointer s = data.units({{r.text, 0}}, "english", 1u << 30);
        segmentation_pointer w = segment_words(*s);
        EXPECT_EQ(w->token_number_limit(), r.expected_tokens) << r.name;
    }
}

TEST_F(WordSegmentationTest, MalformedUtf8BecomesReplacementCharacters) {
    // The literal is in two pieces because the "c" and "d" after \xFE would be read as further
    // hexadecimal digits.
    strings got = tokens(
        "ab\xFF\xFE"
        "cd ok");
    ASSERT_EQ(got.size(), 2u);
    // Each bad byte becomes one character: "ab", two replacements and "cd" fill 0 to 5, the blank
    // is 6, and so "ok" starts at 7. A decoder that dropped or merged bad bytes would give a
    // smaller start.
    EXPECT_EQ(got[1], "ok@7-9/2");
}

}  // namespace
}  // namespace ostrale
