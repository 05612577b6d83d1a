// Term grouping over hand-made tagged sentences, with grouper grammars in
// the platform's data directory: the strict automaton read by the grouper
// walk, and a transducer whose outputs bracket groups with delimiter tags.
#include "term-grouping.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "analysis_fixture.h"
#include "fsmlexicon.h"
#include "grouper_fixture.h"
#include "ostrale-term-grouping.h"
#include "tagged_analysis.h"

namespace ostrale {
namespace {

using ostrale_test::fsm_fixture;
using ostrale_test::fsm_node;
using ostrale_test::spell;
using ostrale_test::tagged_analysis;
typedef ostrale_test::grouper_grammar grammar;
namespace cls = ostrale_test::fsm_class;
typedef std::vector<std::string> strings;

typedef std::unique_ptr<term_grouping_interface, void (*)(term_grouping_interface*)> grouping_pointer;

std::string name_of(const text& t) {
    std::string out;
    for (uint i = 0; i < t.length(); ++i) out += static_cast<char>(t.characters()[i].code());
    return out;
}

// A level of groups as "NP[the big dog]{AP[big dog]} PP[on it]".
std::string show(const group* g) {
    std::string out;
    for (; g; g = g->next) {
        if (!out.empty()) out += ' ';
        out += name_of(g->name) + "[" + tagged_analysis::words(g->first_tag, g->end_tag) + "]";
        if (g->child) out += "{" + show(g->child) + "}";
    }
    return out;
}

class TermGroupingTest : public ::testing::Test {
protected:
    TermGroupingTest() : document(data.platform) {}

    void grammar_file(const fsm_fixture& f) { data.put("mem/english-std.grouper", f.build()); }

    grouping_pointer grouped(bool linear = false) {
        return grouping_pointer(make_term_grouping(data.configuration, document, document, nullptr, linear),
                                &delete_term_grouping);
    }

    // The top-level groups of each sentence.
    strings forests(const term_grouping_interface& grouping) {
        strings out;
        for (const sentence* s : sentences) {
            EXPECT_EQ(grouping.end_group(s), nullptr);
            out.push_back(show(grouping.first_group(s)));
        }
        return out;
    }

    ostrale_test::analysis_data data;
    tagged_analysis document;
    std::vector<const sentence*> sentences;
};

// NP: DET ADJ N, DET N, ADJ N, N; AP: DET ADJ; PP: P DET N.
fsm_fixture phrases() {
    grammar g;
    for (const char* p : {"DET ADJ N", "DET N", "ADJ N", "N"}) g.pattern(p, "NP");
    g.pattern("DET ADJ", "AP");
    g.pattern("P DET N", "PP");
    return g.f;
}

TEST_F(TermGroupingTest, MaximalGroupsWithTheirGroupsBelow) {
    grammar_file(phrases());
    sentences = document.add_setting("english", {"the/DET big/ADJ dog/N sat/V on/P the/DET mat/N",
                                                 "dogs/N bark/V", "", "go/V", "a/DET old/ADJ"});
    grouping_pointer grouping = grouped();
    EXPECT_EQ(forests(*grouping), strings({"NP[the big dog]{AP[the big]} PP[on the mat]{NP[the mat]}", "NP[dogs]", "",
                                           "", "AP[a old]"}));
    const group* np = grouping->first_group(sentences[0]);
    EXPECT_EQ(np->child->end_tag, np->first_tag->next->next) << "the inner group ends at the outer group's third tag";
    EXPECT_EQ(np->next->end_tag, nullptr) << "a group ending the sentence";
    EXPECT_EQ(np->next->child->end_tag, nullptr);
    EXPECT_EQ(grouping->first_group(sentences[2]), nullptr) << "a sentence without tags";
    // Numbers in the order made: parents before their children.
    EXPECT_EQ(np->number, 0u);
    EXPECT_EQ(np->child->number, 1u);
    EXPECT_EQ(np->next->number, 2u);
    EXPECT_EQ(np->next->child->number, 3u);
    EXPECT_EQ(grouping->group_number_limit(), 6u);
    EXPECT_EQ(&grouping->get_platform(), &document.get_platform());
}

// The grouper walk reads each tag coded once per tag text: texts shared by
// every assignment of a tag and a text per assignment group alike, for a tag
// of one byte, one of many fillers and one the grammar does not know.
TEST_F(TermGroupingTest, TagsCodedThroughSharedAndCopiedTexts) {
    grammar g;
    g.f.extra_tags.push_back({"LONG", 0xE00C});
    g.pattern("DET LONG N", "NP");
    g.pattern("N", "NP");
    g.pattern("LONG LONG", "AP");
    grammar_file(g.f);
    const strings text = {"the/DET long/LONG dog/N odd/FOO dog/N", "a/DET long/LONG long/LONG dog/N",
                          "dog/N the/DET long/LONG dog/N long/LONG long/LONG"};
    const strings expected = {"NP[the long dog] NP[dog]", "AP[long long] NP[dog]",
                              "NP[dog] NP[the long dog] AP[long long]"};
    for (bool shared : {true, false}) {
        tagged_analysis copies(data.platform, shared);
        sentences = copies.add_setting("english", text);
        grouping_pointer grouping(make_term_grouping(data.configuration, copies, copies, nullptr, false),
                                  &delete_term_grouping);
        EXPECT_EQ(forests(*grouping), expected) << shared;
    }
}

TEST_F(TermGroupingTest, LinearListsEveryMatchFlat) {
    grammar_file(phrases());
    sentences = document.add_setting("english", {"the/DET big/ADJ dog/N sat/V on/P the/DET mat/N"});
    EXPECT_EQ(forests(*grouped(true)), strings({"NP[the big dog] AP[the big] PP[on the mat] NP[the mat]"}));
}

TEST_F(TermGroupingTest, OneSpanTwoTypesGivesTwoTopLevelGroups) {
    grammar g;
    g.pattern("ADJ N", "NP");
    g.pattern("ADJ N", "AP");
    g.pattern("N", "PP");
    grammar_file(g.f);
    sentences = document.add_setting("english", {"old/ADJ men/N"});
    EXPECT_EQ(forests(*grouped()), strings({"AP[old men]{PP[men]} NP[old men]{PP[men]}"}))
        << "ordered by name; the group inside both is placed under each";
}

TEST_F(TermGroupingTest, GroupInsideTwoOverlappingGroupsIsMadeTwice) {
    grammar g;
    g.pattern("DET ADJ N", "NP");
    g.pattern("ADJ N V", "PP");
    g.pattern("ADJ N", "AP");
    grammar_file(g.f);
    sentences = document.add_setting("english", {"the/DET old/ADJ man/N ran/V"});
    grouping_pointer grouping = grouped();
    EXPECT_EQ(forests(*grouping), strings({"NP[the old man]{AP[old man]} PP[old man ran]{AP[old man]}"}));
    const group* np = grouping->first_group(sentences[0]);
    EXPECT_NE(np->child->number, np->next->child->number);
    EXPECT_EQ(grouping->group_number_limit(), 4u);
}

TEST_F(TermGroupingTest, EveryGroupOfALongSentence) {
    // Far more noun phrases than the locale driver takes from one sentence.
    grammar_file(phrases());
    std::string words, expected;
    for (int i = 0; i < 100; ++i) {
        std::string n = std::to_string(i);
        words += "the/DET dog" + n + "/N sat/V on/P a/DET mat" + n + "/N ";
        expected += std::string(i ? " " : "") + "NP[the dog" + n + "] PP[on a mat" + n + "]{NP[a mat" + n + "]}";
    }
    sentences = document.add_setting("english", {words});
    grouping_pointer grouping = grouped();
    EXPECT_EQ(forests(*grouping), strings({expected}));
    EXPECT_EQ(grouping->group_number_limit(), 300u);
}

TEST_F(TermGroupingTest, EverySentenceOfEverySettingWithTheFirstLanguage) {
    grammar_file(phrases());
    sentences = document.add_setting("english", {"the/DET dog/N", "dogs/N"});
    const sentence* alternative = document.add_alternative(sentences[1], "big/ADJ dogs/N");
    std::vector<const sentence*> french = document.add_setting("french", {"le/DET chien/N"});
    sentences.push_back(alternative);
    sentences.insert(sentences.end(), french.begin(), french.end());
    EXPECT_EQ(forests(*grouped()), strings({"NP[the dog]", "NP[dogs]", "NP[big dogs]", "NP[le chien]"}));
}

TEST_F(TermGroupingTest, ThreadsGroupThroughOneSharedIndex) {
    grammar_file(phrases());
    sentences = document.add_setting("english", {"the/DET big/ADJ dog/N sat/V on/P the/DET mat/N", "dogs/N bark/V"});
    const strings expected = forests(*grouped());
    std::vector<strings> seen(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([this, &seen, i] {
            for (int k = 0; k < 20; ++k) seen[i] = forests(*grouped());
        });
    for (std::thread& t : threads) t.join();
    for (const strings& s : seen) EXPECT_EQ(s, expected);
}

TEST_F(TermGroupingTest, TheLexiconIsGivenBack) {
    grammar_file(phrases());
    sentences = document.add_setting("english", {"the/DET dog/N"});
    grouped();
    uint pool = data.platform.pool_size_fsm_lexicon();
    grouped();
    fsm_lexicon& lent = data.platform.get_fsm_lexicon(data.configuration.grouper().get_simple_spec(), "english", nullptr);
    EXPECT_EQ(data.platform.pool_size_fsm_lexicon(), pool) << "the free instance is lent again";
    data.platform.release_fsm_lexicon(lent, data.configuration.grouper().get_simple_spec(), "english", nullptr);
}

TEST_F(TermGroupingTest, AnalysisWithoutLanguageSettingBorrowsNothing) {
    // No setting, so no sentence and no language: no grouper is looked for.
    grouping_pointer grouping = grouped();
    EXPECT_EQ(grouping->group_number_limit(), 0u);
    EXPECT_EQ(data.platform.pool_size_fsm_lexicon(), 0u);
}

TEST_F(TermGroupingTest, FailuresEndTheGrouping) {
    sentences = document.add_setting("english", {"the/DET dog/N"});
    EXPECT_THROW(grouped(), failure) << "no grouper file";
    EXPECT_EQ(data.platform.pool_size_fsm_lexicon(), 0u);

    grammar_file(phrases());
    grouping_pointer grouping = grouped();
    tagged_analysis other(data.platform);
    std::vector<const sentence*> more = other.add_setting("english", {"a/DET", "b/DET"});
    try {
        grouping->first_group(more[1]);
        FAIL();
    } catch (const internal_assertion_failure& e) {
        EXPECT_STREQ(e.what(), "assertion failed (s->number() < s_sentence_first_group.size()) in term-grouping");
    }
}

// A configuration whose grouper is a union of two resources.
class union_grouper : public file_configuration {
public:
    union_grouper() : file_configuration("std"), spec(lexicon_spec::simple_union, grouper_a(), grouper_a()) {}
    const lexicon_spec& grouper() const override { return spec; }

private:
    const resource_spec_interface& grouper_a() const { return file_configuration::grouper().get_simple_spec(); }
    lexicon_spec spec;
};

TEST_F(TermGroupingTest, GrouperMustBeOneResource) {
    grammar_file(phrases());
    sentences = document.add_setting("english", {"the/DET dog/N"});
    union_grouper config;
    try {
        make_term_grouping(config, document, document, nullptr, false);
        FAIL();
    } catch (const assertion_failure& e) {
        EXPECT_STREQ(e.what(),
                     "the resource_spec_interface::grouper() method must return a simple spec for an FSM, that is, it "
                     "must return a lexicon spec containing only a simple resource spec.  No combinations, or use of "
                     "client dictionaries is allowed for the grouper FSM.  Check your resource_spec_interface::grouper() "
                     "method to make sure it is returning a simple spec.");
    }
}

TEST_F(TermGroupingTest, RegroupingInsideTheGroupsOfAnotherGrouping) {
    grammar_file(phrases());
    sentences = document.add_setting("english", {"the/DET big/ADJ dog/N sat/V on/P the/DET mat/N"});
    grouping_pointer outer = grouped(true);
    for (bool within : {true, false}) {
        grouping_pointer inner(make_term_grouping(data.configuration, document, *outer, within, nullptr, false),
                               &delete_term_grouping);
        // Each group's own tags, grouped again: the candidates of one
        // sentence come from several paths.
        EXPECT_EQ(forests(*inner), within ? strings({"NP[the big dog]{AP[the big]} PP[on the mat]{NP[the mat]}"})
                                          : strings({""}));
    }
}

TEST_F(TermGroupingTest, TheFacadeForwards) {
    grammar_file(phrases());
    sentences = document.add_setting("english", {"the/DET dog/N"});
    term_grouping facade(data.configuration, document, document, nullptr, false);
    EXPECT_EQ(show(facade.first_group(sentences[0])), "NP[the dog]");
    EXPECT_EQ(facade.end_group(sentences[0]), nullptr);
    EXPECT_EQ(facade.group_number_limit(), 1u);
    EXPECT_EQ(&facade.get_platform(), &document.get_platform());
}

// A transducer that copies the tags of a few tag strings and brackets groups
// with the delimiter tags "(NP" ")NP" and "(AP" ")AP".
struct bracketing {
    bracketing() {
        f.transducer = true;
        f.extra_tags = {{"DET", 0xC800}, {"(NP", 0xD000}, {")NP", 0xD400}, {"(AP", 0xD800}, {")AP", 0xDC00}};
    }
    void add(const std::string& tags, const std::string& output) {
        ostrale_test::bytes upper = {cls::tagsep}, lower = {cls::tagsep};
        for (ostrale::uchar b : ostrale_test::spell_tags(f, tags)) upper.push_back(b);
        for (ostrale::uchar b : ostrale_test::spell_tags(f, output)) lower.push_back(b);
        f.add_pair_path(12, upper, lower);
    }
    fsm_fixture f;
};

TEST_F(TermGroupingTest, TransducerOutputsBracketGroups) {
    bracketing t;
    t.add("DET N", "(NP DET N )NP");
    t.add("DET ADJ N", "(NP DET (AP ADJ N )AP )NP");
    t.add("DET ADJ N", "(NP DET ADJ N )NP");  // the same NP again
    t.add("N V", "(NP N )NP V");
    t.add("V", "V");
    grammar_file(t.f);
    sentences = document.add_setting("english", {"the/DET dog/N", "the/DET big/ADJ dog/N", "dogs/N bark/V",
                                                 "go/V", "a/ADJ"});
    grouping_pointer grouping = grouped();
    EXPECT_EQ(forests(*grouping),
              strings({"NP[the dog]", "NP[the big dog]{AP[big dog]}", "NP[dogs]", "", ""}));
    EXPECT_EQ(grouping->group_number_limit(), 4u);
}

TEST_F(TermGroupingTest, TransducerDelimitersMustPair) {
    struct bad_output {
        const char* output;
        bool assertion;  // an internal check rather than a failure
        const char* message;
    };
    for (const bad_output& b :
         {bad_output{"DET N )NP", false, "no corresponding group delimeter found"},
          bad_output{"(AP DET N )NP", false, "no corresponding group delimeter found"},
          bad_output{"(NP DET N", true,
                     "seen group open tag but not close tag: assertion failed (group_vector[j].closed) in term-grouping"},
          bad_output{"(NP DET N N N )NP", false, "the grouper's output counts more tags than the sentence has"}}) {
        bracketing t;
        t.add("DET N", b.output);
        ostrale_test::analysis_data fresh;
        fresh.put("mem/english-std.grouper", t.f.build());
        tagged_analysis doc(fresh.platform);
        doc.add_setting("english", {"the/DET dog/N"});
        try {
            make_term_grouping(fresh.configuration, doc, doc, nullptr, false);
            ADD_FAILURE() << b.output;
        } catch (const assertion_failure& e) {
            EXPECT_FALSE(b.assertion) << b.output;
            EXPECT_STREQ(e.what(), b.message);
        } catch (const internal_assertion_failure& e) {
            EXPECT_TRUE(b.assertion) << b.output;
            EXPECT_STREQ(e.what(), b.message);
        }
    }
}

TEST(TermGroupingOrderTest, CandidatesOrderAndContain) {
    // Terms at offsets 0, 10, 20, 30; tags A B A B.
    std::vector<term> terms;
    const character word[] = {'w'};
    const character other[] = {'x'};
    for (uint i = 0; i < 4; ++i) terms.emplace_back(i == 3 ? other : word, 1, term::word_attribute, 10 * i, 10 * i + 1, nullptr, i);
    const character a[] = {'A'}, b[] = {'B'};
    std::vector<tag_assignment> tags(4);
    for (uint i = 0; i < 4; ++i) tags[i] = tag_assignment{nullptr, nullptr, text(i % 2 ? b : a, 1), &terms[i], i};
    const tag_assignment* chain[] = {&tags[0], &tags[1], &tags[2], &tags[3], nullptr};
    term_grouping_implementation::path one{chain, 5, nullptr};
    const character np[] = {'N', 'P'}, n[] = {'N'};
    typedef term_grouping_implementation::group_info info;
    auto g = [](const text& name, const term_grouping_implementation::path* p, uint from, uint to) {
        return term_grouping_implementation::candidate(name, p, from, to);
    };
    text NP(np, 2), N(n, 1);
    struct order_case {
        info a, b;
        bool less, contains;
    };
    for (const order_case& c : {
             order_case{g(NP, &one, 0, 2), g(NP, &one, 1, 2), true, true},   // first offset
             order_case{g(NP, &one, 0, 3), g(NP, &one, 0, 2), true, true},   // longer first, contains
             order_case{g(N, &one, 0, 2), g(NP, &one, 0, 2), true, false},   // shorter name
             order_case{g(NP, &one, 0, 2), g(NP, &one, 0, 2), false, false}, // the same
             order_case{g(NP, &one, 1, 4), g(NP, &one, 2, 3), true, true},
         }) {
        EXPECT_EQ(term_grouping_implementation::group_info_less(c.a, c.b), c.less);
        EXPECT_FALSE(term_grouping_implementation::group_info_less(c.b, c.a) && c.less);
        EXPECT_EQ(term_grouping_implementation::offset_contains(c.a, c.b), c.contains);
    }
    // Across paths: equal spans are ordered by their tags, then their terms.
    const tag_assignment* shifted[] = {&tags[1], &tags[2], &tags[3], nullptr};
    term_grouping_implementation::path three{shifted, 4, nullptr};
    info ab = g(NP, &one, 1, 3), ba = g(NP, &three, 0, 2);
    EXPECT_FALSE(term_grouping_implementation::group_info_less(ab, ba)) << "the same tag assignments";
    EXPECT_TRUE(term_grouping_implementation::tag_set_contains(g(NP, &one, 0, 4), g(NP, &three, 0, 2)));
    EXPECT_FALSE(term_grouping_implementation::tag_set_contains(g(NP, &one, 0, 2), g(NP, &three, 1, 3)))
        << "starts beyond the containing group";
}

}  // namespace
}  // namespace ostrale
