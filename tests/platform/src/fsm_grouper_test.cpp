#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fsm_fixture.h"
#include "fsm_written.h"
#include "grouper_fixture.h"
#include "fsmlexicon.h"

namespace ostrale {
namespace {

using ostrale_test::bytes;
using ostrale_test::fsm_fixture;
using ostrale_test::fsm_node;
namespace cls = ostrale_test::fsm_class;

using ostrale_test::spell;
using ostrale_test::tag_chars;
typedef ostrale_test::grouper_grammar grammar;
const uchar type_marker = ostrale_test::grouper_class::type, left = ostrale_test::grouper_class::left,
            right = ostrale_test::grouper_class::right, left_not = ostrale_test::grouper_class::left_not,
            right_not = ostrale_test::grouper_class::right_not;

struct grouper_machine : ostrale_test::written_fsm {
    explicit grouper_machine(const fsm_fixture& f) : written_fsm(f.build(), "mem/english-std.grouper") {}

    // The groups as "NP(0,3) AP(1,3)".
    std::string groups(const std::string& tags) { return groups_of(tag_chars(tags)); }

    std::string groups_of(const std::vector<character>& tags) {
        sequence<group_struct> results(arena);
        sequence<group_struct>::iterator first = lexicon->grouper_lookup(
            text(tags.data(), static_cast<uint>(tags.size())), 12, false, results.end(), arena);
        EXPECT_TRUE(first == results.begin());
        return ostrale_test::show_groups(results);
    }
};

struct grouping_case {
    const char* tags;
    const char* groups;
};

void expect_groups(grouper_machine& m, const std::vector<grouping_case>& cases) {
    for (const grouping_case& c : cases) EXPECT_EQ(m.groups(c.tags), c.groups) << c.tags;
}

// DET? ADJ* N as NP: the ADJ loop is a reference back to the list after DET.
fsm_fixture noun_phrases(bool with_end = false) {
    grammar g(with_end);
    fsm_node& det = g.arcs().child(g.f.tag("DET")[0]);
    det.list_name = "adjectives";
    det.child(g.f.tag("ADJ")[0]).list_of = "adjectives";
    spell(det.child(g.f.tag("N")[0]).child(type_marker), g.f.tag("NP")).final = true;
    g.arcs().child(g.f.tag("ADJ")[0]).list_of = "adjectives";
    g.pattern("N", "NP");
    return g.f;
}

TEST(FsmGrouperTest, FindsDeterminerAdjectiveNounRuns) {
    for (bool with_end : {false, true}) {
        grouper_machine m(noun_phrases(with_end));
        expect_groups(m, {{"DET ADJ N", "NP(0,3)"},
                          {"DET ADJ ADJ N V DET N", "NP(0,4) NP(5,7)"},
                          {"N N", "NP(0,1) NP(1,2)"},
                          {"ADJ V N", "NP(2,3)"},
                          {"ADJ ADJ", ""},
                          {"V P", ""},
                          {"", ""},
                          {"DET FOO N", "NP(2,3)"},
                          {"DET PL N", "NP(2,3)"},
                          {"N PL N", "NP(0,1) NP(2,3)"}});
    }
}

TEST(FsmGrouperTest, LongestMatchOfATypeAndNoOverlapWithinIt) {
    grammar g;
    g.pattern("N V", "NP");
    g.pattern("N V P", "NP");
    g.pattern("V P N", "NP");
    g.pattern("N", "NP");
    grouper_machine m(g.f);
    expect_groups(m, {{"N V P", "NP(0,3)"},
                      {"N V V", "NP(0,2)"},
                      {"N V P N", "NP(0,3) NP(3,4)"},
                      {"V P N", "NP(0,3)"},
                      {"P V P N", "NP(1,4)"}});
}

TEST(FsmGrouperTest, TypesOverlapAndNestFreely) {
    grammar g;
    g.pattern("DET ADJ N", "NP");
    g.pattern("ADJ N", "AP");
    // One pattern end listing three types: NP on the type node, AP one
    // filler further down its chain, PP a sibling type node.
    g.pattern("P N", "NP");
    g.pattern("P N", "AP");
    g.pattern("P N", "PP");
    g.pattern("N", "PP");
    grouper_machine m(g.f);
    expect_groups(m, {{"DET ADJ N", "NP(0,3) AP(1,3) PP(2,3)"},
                      {"P N", "NP(0,2) AP(0,2) PP(0,2)"},
                      {"ADJ N P N", "AP(0,2) PP(1,2) NP(2,4) AP(2,4) PP(2,4)"}});
}

TEST(FsmGrouperTest, LeftContext) {
    for (bool with_end : {false, true}) {
        grammar g(with_end);
        // N is an NP right after DET, or after DET ADJ (the left context
        // reads the tags leftwards).
        fsm_node& np = g.pattern("N", "NP", false);
        g.context(np, left, "DET");
        g.context(np, left, "ADJ DET");
        // V is a PP at the start of the string only.
        if (with_end) g.pattern("V", "PP", false).child(left).add(cls::end, true);
        grouper_machine m(g.f);
        expect_groups(m, {{"DET N", "NP(1,2)"},
                          {"DET ADJ N", "NP(2,3)"},
                          {"P N", ""},
                          {"N", ""},
                          {"ADJ N", ""}});
        if (with_end) expect_groups(m, {{"V N V", "PP(0,1)"}});
    }
}

TEST(FsmGrouperTest, RightNotContext) {
    for (bool with_end : {false, true}) {
        grammar g(with_end);
        // N is an NP unless N V follows.
        g.context(g.pattern("N", "NP", false), right_not, "N V");
        grouper_machine m(g.f);
        expect_groups(m, {{"N N V", "NP(1,2)"},
                          {"N N", "NP(0,1) NP(1,2)"},
                          {"N", "NP(0,1)"},
                          {"N N N V", "NP(0,1) NP(2,3)"},
                          {"N PL V", "NP(0,1)"}});
    }
}

// A negative context's pattern is present only where it ends at a tag's
// end: N, the class byte that PL and V begin with, is not N before the rest
// of PL or V.
TEST(FsmGrouperTest, NegativeContextEndingInsideATagIsAbsent) {
    for (bool with_end : {false, true}) {
        grammar g(with_end);
        // N is an NP unless N follows; V is a PP unless N comes before.
        g.context(g.pattern("N", "NP", false), right_not, "N");
        g.context(g.pattern("V", "PP", false), left_not, "N");
        grouper_machine m(g.f);
        expect_groups(m, {{"N N", "NP(1,2)"},
                          {"N PL", "NP(0,1)"},
                          {"N V", "NP(0,1)"},
                          {"PL V", "PP(1,2)"},
                          {"V V", "PP(0,1) PP(1,2)"}});
    }
}

TEST(FsmGrouperTest, ContextsCombineAndAlternate) {
    grammar g;
    // N is an NP after DET when V follows, or before P.
    fsm_node& np = g.pattern("N", "NP", false);
    g.context(g.context(np, left, "DET", false), right, "V");
    g.context(np, right, "P");
    grouper_machine m(g.f);
    expect_groups(m, {{"DET N V", "NP(1,2)"},
                      {"DET N N", ""},
                      {"ADJ N V", ""},
                      {"ADJ N P", "NP(1,2)"},
                      {"DET N P", "NP(1,2)"}});
}

TEST(FsmGrouperTest, AFailedContextStillRaisesTheBar) {
    grammar g;
    g.context(g.pattern("DET N", "NP", false), right_not, "V");
    g.pattern("DET", "NP");
    grouper_machine m(g.f);
    expect_groups(m, {{"DET N V", ""}, {"DET N", "NP(0,2)"}, {"DET V", "NP(0,1)"}});
}

TEST(FsmGrouperTest, PatternArcsInATable) {
    grammar g;
    fsm_node& table = g.arcs().add(cls::tablelabel);
    spell(table.add(g.f.tag("N")[0]).child(type_marker), g.f.tag("NP")).final = true;
    spell(table.add(g.f.tag("DET")[0]).child(g.f.tag("N")[0]).child(type_marker), g.f.tag("NP")).final = true;
    grouper_machine m(g.f);
    expect_groups(m, {{"DET N N", "NP(0,2) NP(2,3)"}, {"ADJ N", "NP(1,2)"}, {"ADJ", ""}});
}

TEST(FsmGrouperTest, LaterLookupsReuseTheTablesWithFreshBars) {
    grammar g;
    g.pattern("N V P", "NP");
    g.pattern("N", "NP");
    g.pattern("V", "PP");
    grouper_machine m(g.f);
    EXPECT_EQ(m.groups("N V P N"), "NP(0,3) PP(1,2) NP(3,4)");
    uint types = m.lexicon->group_types().size(), locations = m.lexicon->type_lists().size();
    EXPECT_EQ(types, 2u);
    EXPECT_EQ(m.groups("N V P N"), "NP(0,3) PP(1,2) NP(3,4)") << "the bars start again at every lookup";
    EXPECT_EQ(m.groups("N"), "NP(0,1)");
    EXPECT_EQ(m.lexicon->group_types().size(), types);
    EXPECT_EQ(m.lexicon->type_lists().size(), locations);
}

TEST(FsmGrouperTest, TagStringReversedTagByTag) {
    for (bool with_end : {false, true}) {
        grammar g(with_end);
        g.pattern("N", "NP");
        grouper_machine m(g.f);
        std::vector<character> tags = tag_chars("N PL DET V");
        uchar codes[32], reversed[32];
        uint n = m.index->tag_string_to_codes(text(tags.data(), static_cast<uint>(tags.size())), codes, 32, false, false);
        m.index->reverse_tagcode_string(codes, reversed, n);
        bytes expected = {cls::tagsep, cls::tag, cls::filler, cls::filler, 0xC8, cls::tag, cls::filler, cls::tag};
        if (with_end) expected.push_back(cls::end);
        expected.push_back(0);
        EXPECT_EQ(bytes(reversed, reversed + n), expected);
        uint start = 9, end = 9;
        m.index->create_group(text(), 2, 5, codes, start, end);
        EXPECT_EQ(start, 1u) << "N; PL begins at byte 2";
        EXPECT_EQ(end, 3u) << "PL and DET";
    }
}

// Every byte of every tag leads back to the pattern arcs, which also end a
// pattern: NP matches everywhere, the empty string too.
fsm_fixture match_everywhere() {
    grammar g;
    fsm_node& arcs = g.arcs();
    arcs.list_name = "any";
    for (uchar c : {cls::filler, cls::tag, cls::tag2, uchar(0xC8), uchar(0xCC)}) arcs.child(c).list_of = "any";
    spell(arcs.child(type_marker), g.f.tag("NP")).final = true;
    return g.f;
}

std::string repeat(const std::string& tags, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += tags + " ";
    return out;
}

TEST(FsmGrouperTest, LongSentencesStayBounded) {
    grouper_machine phrases(noun_phrases(true));
    std::string expected;
    for (int i = 0; i < 3333; ++i)
        expected += (i ? " NP(" : "NP(") + std::to_string(3 * i) + "," + std::to_string(3 * i + 3) + ")";
    EXPECT_EQ(phrases.groups(repeat("DET ADJ N", 3333) + "V"), expected);
    EXPECT_EQ(phrases.groups(repeat("V P", 5000)), "");
    // The ADJ loop walks to the end of the run from every ADJ in it.
    EXPECT_EQ(phrases.groups(repeat("ADJ", 1000)), "");
    EXPECT_EQ(phrases.groups(repeat("ADJ", 999) + "N"), "NP(0,1000)");

    grammar g;
    // N after any run of ADJ that starts after DET: the left context loops.
    fsm_node& context = g.context(g.pattern("N", "NP", false), left, "ADJ", false);
    context.list_name = "adjectives";
    context.child(g.f.tag("ADJ")[0]).list_of = "adjectives";
    context.child(g.f.tag("DET")[0]).final = true;
    grouper_machine looping(g.f);
    EXPECT_EQ(looping.groups("DET ADJ ADJ N"), "NP(3,4)");
    EXPECT_EQ(looping.groups(repeat("ADJ", 9999) + "N"), "") << "the context runs out of tags";
    EXPECT_EQ(looping.groups("DET " + repeat("ADJ", 9998) + "N"), "NP(9999,10000)");
}

// A pattern of 1100 tags walks through more child lists than the walk's
// table of states holds: the pass goes on without the table, and the next
// lookup starts the table afresh.
TEST(FsmGrouperTest, PatternsLongerThanTheTableOfStates) {
    grammar g;
    g.pattern(repeat("ADJ", 1100) + "N", "NP");
    g.pattern("N", "NP");
    g.pattern("ADJ ADJ", "AP");
    grouper_machine m(g.f);
    auto pairs = [](int adjectives) {
        std::string out;
        for (int i = 0; i + 1 < adjectives; i += 2) out += " AP(" + std::to_string(i) + "," + std::to_string(i + 2) + ")";
        return out;
    };
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(m.groups(repeat("ADJ", 1100) + "N N"), "NP(0,1101)" + pairs(1100) + " NP(1101,1102)") << round;
        EXPECT_EQ(m.groups("ADJ ADJ N V N"), "AP(0,2) NP(2,3) NP(4,5)") << round;
        EXPECT_EQ(m.groups(repeat("ADJ", 1099) + "N"), pairs(1099).substr(1) + " NP(1099,1100)") << round;
    }
}

TEST(FsmGrouperTest, MachineThatMatchesEverywhere) {
    grouper_machine m(match_everywhere());
    expect_groups(m, {{"N V", "NP(0,2)"}, {"", ""}, {"FOO", "NP(0,1)"}});
    EXPECT_EQ(m.groups(repeat("N V FOO", 333) + "N"), "NP(0,1000)");

    // A machine whose only pattern is empty can make no group: the walk
    // reports a logic error of the machine.
    grammar g;
    spell(g.arcs().child(type_marker), g.f.tag("NP")).final = true;
    grouper_machine empty(g.f);
    EXPECT_EQ(empty.groups(""), "") << "no tag, no pass";
    try {
        std::string got = empty.groups("N");
        FAIL() << got;
    } catch (const internal_assertion_failure& e) {
        EXPECT_STREQ(e.what(),
                     "logic error in grouper_fsm_lookup: assertion failed (lookup_start_pos < group_end_pos) in fsmalg");
    }
}

TEST(FsmGrouperTest, CyclicTypeChainIsAResourceFailure) {
    grammar g;
    fsm_node& np = g.pattern("N", "NP");
    np.list_name = "chain";
    np.add(cls::filler).list_of = "chain";
    grouper_machine m(g.f);
    EXPECT_THROW(m.groups("N"), resource_mangled);
}

// A type chain the walk cannot finish fails the lookup, and every later
// one: what was listed of the location before the failure is not kept as
// its whole list.
TEST(FsmGrouperTest, APartlyListedLocationIsNotKept) {
    for (const char* damaged : {"NP", "PP"}) {
        grammar g;
        for (const char* type : {"NP", "PP"}) {
            fsm_node& chain = g.pattern("N", type);
            if (std::string(type) != damaged) continue;
            chain.list_name = "loop";
            chain.add(cls::filler).list_of = "loop";
        }
        grouper_machine m(g.f);
        auto answer = [&m]() -> std::string {
            try {
                return m.groups("N");
            } catch (const resource_mangled&) {
                return "resource_mangled";
            }
        };
        for (int lookup = 0; lookup < 3; ++lookup)
            EXPECT_EQ(answer(), "resource_mangled") << damaged << " damaged, lookup " << lookup;
        EXPECT_EQ(m.lexicon->type_lists().size(), 0u) << damaged;
    }
}

TEST(FsmGrouperTest, RefusesBadInput) {
    grammar g;
    g.pattern("N", "NP");
    grouper_machine m(g.f);
    sequence<group_struct> results(m.arena);
    std::vector<character> open = {character::tag_open, 'N'};
    EXPECT_THROW(m.lexicon->grouper_lookup(text(open.data(), 2), 12, false, results.end(), m.arena), wrong_tag_syntax);
    std::vector<character> bare = {'N'};
    EXPECT_THROW(m.lexicon->grouper_lookup(text(bare.data(), 1), 12, false, results.end(), m.arena),
                 internal_assertion_failure);
    try {
        m.lexicon->grouper_lookup(text(), nonexistent_start_state, false, results.end(), m.arena);
        FAIL();
    } catch (const internal_assertion_failure& e) {
        EXPECT_STREQ(e.what(), "assertion failed (function_code != nonexistent_start_state) in fsmlexicon");
    }
    const uchar no_tagsep[] = {cls::tag, 0};
    group_type_table types;
    loc_to_type_list_map lists;
    try {
        m.index->grouper_fsm_lookup(no_tagsep, 2, m.index->start_state(12), nullptr, 0, m.arena, results.end(), types,
                                    lists);
        FAIL();
    } catch (const internal_assertion_failure& e) {
        EXPECT_STREQ(e.what(), " input string not started with tagsep: assertion failed (bchar == tagsep) in fsmalg");
    }
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(m.groups("N"), "NP(0,1)") << "the lexicon still works";
}

}  // namespace
}  // namespace ostrale
