// Case normalization over hand-made sentences: which terms get which case
// variants, and the copy of each sentence's term graph.
#include "case-normalization.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "analysis_fixture.h"
#include "ostrale-failure.h"
#include "platform_markup.h"

namespace ostrale {
namespace {

using ostrale_test::token_list;
using ostrale_test::utf8;
typedef std::vector<std::string> strings;

// One paragraph of sentences made by hand, in one language setting.
struct one_setting_analysis : ostrale_test::hand_analysis {
    one_setting_analysis(platform_interface& platform, const char* language) : hand_analysis(platform) {
        add_setting(language, nullptr, nullptr);
    }
};

// Each normalized term along the next links, with its alternatives.
std::string shown(const term* first) {
    // Follows only the next links of the first path. Terms of another path show up just as
    // alternatives in brackets, where case variants and other segmentations stand in one chain, as
    // in New[new,New York,new york].
    std::string out;
    for (const term* t = first; t; t = t->next) {
        if (!out.empty()) out += " ";
        out += utf8(t->name());
        std::string alternatives;
        for (const term* a = t->alternative; a; a = a->alternative)
            alternatives += (alternatives.empty() ? "" : ",") + utf8(a->name());
        if (!alternatives.empty()) out += "[" + alternatives + "]";
    }
    return out;
}

enum mode { ordinary, title, query };

struct variant_case {
    const char* name;
    const char* words;
    mode kind;
    const char* expected;
    // Comes last with a default so that only the cases about another language need to name one.
    const char* language = "english";
};

class CaseNormalizationCases : public ::testing::TestWithParam<variant_case> {};

TEST_P(CaseNormalizationCases, AddsTheVariants) {
    const variant_case& c = GetParam();
    ostrale_test::bare_platform platform;
    token_list tokens(platform, c.words);
    one_setting_analysis analysis(platform, c.language);
    sentence* s = analysis.add(tokens.first_term(), nullptr);
    // The kind of sentence is set before the normalizer is made, because its constructor already
    // goes through the sentences.
    s->title = c.kind == title;
    s->query = c.kind == query;
    analysis.close();
    std::unique_ptr<normalization_interface> n(new case_normalization_implementation(analysis));
    EXPECT_EQ(shown(n->first_term(s)), c.expected);
    // The sentence was added without an end token, so its copy has no end term either.
    EXPECT_EQ(n->end_term(s), nullptr);
    // Every variant and copy leads back to its token and keeps its offsets.
    for (const term* t = n->first_term(s); t; t = t->next)
        for (const term* a = t; a; a = a->alternative) {
            // The source is one step away for copies and variants alike: a variant points to the
            // token itself, not to the copy it was derived from, and a token has no source of its
            // own.
            ASSERT_NE(a->source, nullptr);
            EXPECT_EQ(a->source->source, nullptr);
            EXPECT_EQ(a->start, a->source->start);
            EXPECT_EQ(a->end, a->source->end);
            EXPECT_EQ(a->attribute, a->source->attribute);
            // Term numbers stay below the limit, so a caller can use the limit as the size of a
            // table indexed by term number.
            EXPECT_LT(a->number(), n->term_number_limit());
        }
}

// In an ordinary sentence only a word in initial position gets variants, where a colon, an opening
// quote or bracket, a dash or "..." before it still leaves it initial, but "42" or a lower-case
// word does not. A title lowers each capitalised word. A query works the other way and raises
// lower-case words, so new gives New and NEW, while one letter gives a single variant.
INSTANTIATE_TEST_SUITE_P(
    Sentences, CaseNormalizationCases,
    ::testing::Values(variant_case{"SentenceInitialWord", "The cat sat .", ordinary, "The[the] cat sat ."},
                      variant_case{"AfterAColon", "Note : Apples grow here .", ordinary,
                                   "Note[note] : Apples[apples] grow here ."},
                      variant_case{"AfterAnOpeningQuote", "\" Apples grow", ordinary, "\" Apples[apples] grow"},
                      variant_case{"AfterAParenthesis", "( Apples grow", ordinary, "( Apples[apples] grow"},
                      variant_case{"AfterADash", "- Apples grow", ordinary, "- Apples[apples] grow"},
                      variant_case{"AfterAnEllipsisOfPeriods", "... Apples", ordinary, "... Apples[apples]"},
                      variant_case{"NotAfterAFullStop", ". Apples", ordinary, ". Apples"},
                      variant_case{"DigitFirst", "42 Apples grow", ordinary, "42 Apples grow"},
                      variant_case{"LowerCaseFirst", "the Apples grow", ordinary, "the Apples grow"},
                      variant_case{"ApostropheSFirst", "'s Day", ordinary, "'s Day[day]"},
                      variant_case{"OneCapitalLetter", "I went", ordinary, "I[i] went"},
                      variant_case{"AllCapitals", "IBM sells", ordinary, "IBM[Ibm,ibm] sells"},
                      variant_case{"AllCapitalsWithADash", "NEW-YORK now", ordinary, "NEW-YORK[New-York,new-york] now"},
                      // A capital after a full stop keeps its case in the
                      // capitalised form of a mixed term, so U.S.A has none.
                      variant_case{"AllCapitalsWithFullStops", "U.S.A rules", ordinary, "U.S.A[u.s.a] rules"},
                      variant_case{"MixedCase", "McDonald ate", ordinary, "McDonald[mcDonald] ate"},
                      // The first-letter form flips a capital after a
                      // solidus, not after a full stop.
                      variant_case{"FirstLetterFormAfterAFullStop", "Ab.Cd now", ordinary, "Ab.Cd[ab.Cd] now"},
                      variant_case{"FirstLetterFormAfterASolidus", "Ab/Cd now", ordinary, "Ab/Cd[ab/cd] now"},
                      variant_case{"Title", "NEW YORK TIMES", title, "NEW[New,new] YORK[York,york] TIMES[Times,times]"},
                      variant_case{"TitleCapitalised", "The Big one", title, "The[the] Big[big] one"},
                      variant_case{"Query", "new york", query, "new[New,NEW] york[York,YORK]"},
                      variant_case{"QueryOneLetter", "a cat", query, "a[A] cat[Cat,CAT]"},
                      variant_case{"QueryMixedWithASlash", "and/or", query, "and/or[And/Or,AND/OR]"},
                      variant_case{"QueryCapitalisedWordStays", "Paris now", query, "Paris now[Now,NOW]"},
                      variant_case{"NoVariantsInJapanese", "The IBM", ordinary, "The IBM", "japanese"},
                      variant_case{"NoVariantsInKorean", "NEW YORK", title, "NEW YORK", "korean"}),
    [](const ::testing::TestParamInfo<variant_case>& info) { return std::string(info.param.name); });

// Two tokens with an alternative path between them: "New York" as one
// term or two, joining again at "Times".
struct joined_graph {
    // The terms are New, York and Times at indexes 0 to 2, and New York is added at 3. Its pointer
    // is taken after the last add(). The chain from Times to it must be cut, or the links would
    // run in a circle from Times to New York and back.
    explicit joined_graph(platform_interface& platform) : tokens(platform, "New York Times") {
        tokens.add("New York", 0);
        term* newyork = &tokens.terms.back();
        tokens.terms[2].next = nullptr;  // add() chained it after Times
        newyork->next = &tokens.terms[2];
        tokens.terms[0].alternative = newyork;
    }
    token_list tokens;
};

TEST(CaseNormalization, SegmentationAlternativesAreSentenceInitialAndJoinsAreCopiedOnce) {
    ostrale_test::bare_platform platform;
    joined_graph g(platform);
    one_setting_analysis analysis(platform, "english");
    sentence* s = analysis.add(g.tokens.first_term(), nullptr);
    analysis.close();
    case_normalization_implementation n(analysis);
    const term* first = n.first_term(s);
    EXPECT_EQ(shown(first), "New[new,New York,new york] York Times");
    // The first alternative of New is its own variant new, so the other segmentation is the second
    // one along the chain.
    const term* other = first->alternative->alternative;
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(utf8(other->name()), "New York");
    EXPECT_EQ(utf8(other->alternative->name()), "new york") << "the other path's first term is sentence-initial";
    // Compares pointers, not names: two equal copies of Times would print alike and still split
    // the graph after the join.
    EXPECT_EQ(other->next, first->next->next) << "both paths join at one copy of Times";
    // New, its variant, New York, its variant, York, Times.
    EXPECT_EQ(n.term_number_limit(), 6u);
}

TEST(CaseNormalization, CapitalAtAJoinIsExpandedOnce) {
    ostrale_test::bare_platform platform;
    // "-" or the single term "--" before "Grow": sentence-initial on both paths.
    token_list tokens(platform, "- Grow");
    tokens.add("--", 0);
    term* doubled = &tokens.terms.back();
    // Terms are "-" at 0, Grow at 1 and "--" at 2. Without this cut Grow would lead back to "--",
    // whose next is Grow.
    tokens.terms[1].next = nullptr;  // add() chained it after Grow
    doubled->next = &tokens.terms[1];
    tokens.terms[0].alternative = doubled;
    one_setting_analysis analysis(platform, "english");
    sentence* s = analysis.add(tokens.first_term(), nullptr);
    analysis.close();
    case_normalization_implementation n(analysis);
    // Grow is reached once from each dash. Expanding it on both visits would chain the variant
    // twice and show Grow[grow,grow].
    EXPECT_EQ(shown(n.first_term(s)), "-[--] Grow[grow]");
    EXPECT_EQ(n.first_term(s)->alternative->next, n.first_term(s)->next);
    // The four terms are both dashes, Grow and grow.
    EXPECT_EQ(n.term_number_limit(), 4u);
}

TEST(CaseNormalization, OnlySentencesOfParagraphsAreNormalized) {
    ostrale_test::bare_platform platform;
    token_list tokens(platform, "One . Two . Three");
    one_setting_analysis analysis(platform, "english");
    // The end token is exclusive: this sentence is One and the first full stop, and the next one
    // starts at the token where this one ends.
    sentence* a = analysis.add(&tokens.terms[0], &tokens.terms[2]);
    sentence* b = analysis.add(&tokens.terms[2], &tokens.terms[4]);
    // Passing false keeps a sentence out of the paragraph's own chain. This one is linked from
    // nowhere, so the normalizer does not find it and first_term() gives null.
    sentence* outside = analysis.add(&tokens.terms[4], nullptr, false);
    sentence* alternative = analysis.add(&tokens.terms[0], &tokens.terms[1], false);
    alternative->next = b;
    // This link is what makes the second unchained sentence part of the paragraph. It starts at
    // the same token as the first, yet One is copied and expanded separately for each of them.
    a->alternative = alternative;
    analysis.close();
    case_normalization_implementation n(analysis);
    EXPECT_EQ(shown(n.first_term(a)), "One[one] .");
    EXPECT_EQ(shown(n.first_term(b)), "Two[two] .");
    EXPECT_EQ(shown(n.first_term(alternative)), "One[one]");
    EXPECT_EQ(n.first_term(outside), nullptr);
    EXPECT_EQ(n.first_term(nullptr), nullptr);
    EXPECT_EQ(n.term_number_limit(), 8u) << "three copies with a variant each, two more copies";
}

TEST(CaseNormalization, EmptySentenceFails) {
    ostrale_test::bare_platform platform;
    token_list tokens(platform, "One . Two");
    one_setting_analysis analysis(platform, "english");
    analysis.add(&tokens.terms[0], &tokens.terms[2]);
    // Start and end are the same token, so the sentence has no terms. The good sentence before it
    // does not help: the constructor fails as a whole.
    analysis.add(&tokens.terms[2], &tokens.terms[2]);
    analysis.close();
    try {
        case_normalization_implementation n(analysis);
        ADD_FAILURE() << "no failure";
    } catch (const assertion_failure& f) {
        EXPECT_STREQ(f.what(), "Segment contains empty sentence(s).");
        EXPECT_EQ(f.error_number(), 2);
    }
}

TEST(CaseNormalization, MadeThroughItsFactoryOverADocumentAnalysis) {
    ostrale_test::analysis_data data;
    ostrale_test::segment_pointer s = data.segment("The dog barked. It RAN away.\n");
    ostrale_test::segmentation_pointer w = data.segment_words(*s);
    ostrale_test::analysis_pointer a = data.analyse(*s, *w);
    // The factory's result goes back through its own delete function, so that function is given to
    // the pointer as its deleter.
    std::unique_ptr<normalization_interface, void (*)(normalization_interface*)> n(
        make_case_normalization(data.configuration, *a, nullptr), &delete_case_normalization);
    strings sentences;
    for (const sentence* x = a->first_paragraph()->first_sentence; x; x = x->next)
        sentences.push_back(shown(n->first_term(x)));
    // RAN gets no variants although it is all capitals, because it is neither initial nor in a
    // title or query.
    EXPECT_EQ(sentences, (strings{"The[the] dog barked .", "It[it] RAN away ."}));
    // Null is accepted and does nothing.
    delete_case_normalization(nullptr);
}

}  // namespace
}  // namespace ostrale
