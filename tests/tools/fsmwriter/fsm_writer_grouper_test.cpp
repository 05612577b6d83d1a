// Grouper machines from the writer's pattern form, read by the kit's
// grouper walk.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fsm_fixture.h"
#include "fsm_writer.h"
#include "fsm_written.h"
#include "fsmlexicon.h"

namespace ostrale {
namespace {

std::string compiled_grouper(const std::string& source) {
    // The grammars leave out the kind line, which is put in front of them here.
    std::istringstream in("%kind grouper\n" + source);
    return ostrale_fsm::compile_fsm_source(in);
}

struct written_grouper : ostrale_test::written_fsm {
    explicit written_grouper(const std::string& source)
        : written_fsm(compiled_grouper(source), "mem/english-std.grouper") {}

    // The groups of a sentence's tags (names separated by blanks) as
    // "NP(0,3) AP(1,3)".
    std::string groups(const std::string& tags) {
        // "DET N" becomes "<DET><N>", the spelling in which the walk reads tags.
        std::string spelled;
        std::istringstream names(tags);
        for (std::string t; names >> t;) spelled += "<" + t + ">";
        std::vector<character> c = ostrale_test::fsm_chars(spelled);
        sequence<group_struct> results(arena);
        // 12 is the start state that entries go to when the source has no %machine line.
        lexicon->grouper_lookup(text(c.data(), static_cast<uint>(c.size())), 12, false, results.end(), arena);
        return ostrale_test::show_groups(results);
    }
};

// Positions count tags, not characters, and the end is exclusive; an empty string means that no
// group is found.
struct grouping {
    const char* tags;
    const char* groups;
};

struct grammar_case {
    const char* what;
    const char* source;
    std::vector<grouping> cases;
};

// Two rows traced: under "N => NP RIGHT-NOT N V", the tags "N N N V" lose the group at 1, which N
// V follows, but keep the one at 2, where just V follows. Under "DET N => NP RIGHT-NOT V", the
// tags "DET N V" give nothing, because the refused two-tag match also shuts out the shorter "DET
// => NP". Two conditions on one line must both hold, while two lines for the same tags are
// alternatives.
TEST(FsmWriterGrouperTest, PatternsAndContextsGroupAsWritten) {
    const std::vector<grammar_case> grammars = {
        {"longest match, no overlap within a type",
         "N V => NP\nN V P => NP\nV P N => NP\nN => NP\n",
         {{"N V P", "NP(0,3)"}, {"N V V", "NP(0,2)"}, {"N V P N", "NP(0,3) NP(3,4)"}, {"P V P N", "NP(1,4)"}}},
        {"types overlap and nest",
         "DET ADJ N => NP\nADJ N => AP\nN => PP\n",
         {{"DET ADJ N", "NP(0,3) AP(1,3) PP(2,3)"}, {"ADJ N", "AP(0,2) PP(1,2)"}}},
        {"left context in text order",
         "N => NP LEFT DET\nN => NP LEFT DET ADJ\n",
         {{"DET N", "NP(1,2)"}, {"DET ADJ N", "NP(2,3)"}, {"P N", ""}, {"N", ""}, {"ADJ N", ""}}},
        {"right-not context",
         "N => NP RIGHT-NOT N V\n",
         {{"N N V", "NP(1,2)"}, {"N N", "NP(0,1) NP(1,2)"}, {"N", "NP(0,1)"}, {"N N N V", "NP(0,1) NP(2,3)"}}},
        {"contexts combine and alternate",
         "N => NP LEFT DET RIGHT V\nN => NP RIGHT P\n",
         {{"DET N V", "NP(1,2)"}, {"DET N N", ""}, {"ADJ N V", ""}, {"ADJ N P", "NP(1,2)"}, {"DET N P", "NP(1,2)"}}},
        {"left-not context",
         "N => NP LEFT-NOT DET\n",
         {{"DET N", ""}, {"ADJ N", "NP(1,2)"}, {"N", "NP(0,1)"}}},
        {"unknown tags read as OTHERSYMBOL",
         "DET OTHERSYMBOL N => NP\n",
         {{"DET FOO N", "NP(0,3)"}, {"DET N", ""}}},
        {"a failed context still raises the bar",
         "DET N => NP RIGHT-NOT V\nDET => NP\n",
         {{"DET N V", ""}, {"DET N", "NP(0,2)"}, {"DET V", "NP(0,1)"}}},
    };
    for (const grammar_case& g : grammars) {
        // One machine serves all rows of its grammar, so a walk must leave nothing behind that
        // changes the next.
        written_grouper m(g.source);
        for (const grouping& c : g.cases) EXPECT_EQ(m.groups(c.tags), c.groups) << g.what << ": " << c.tags;
    }
}

// Many types in few classes: type names of high indices spell longer
// chains, and still name their groups.
TEST(FsmWriterGrouperTest, ManyTypesAndTags) {
    std::string source;
    // Each type has a tag of its own, so a wrong type name shows at once: "T147 N" must give
    // G147(0,2) and nothing else. The check takes every seventh type, from 0 to 147.
    for (int i = 0; i < 150; ++i) source += "T" + std::to_string(i) + " N => G" + std::to_string(i) + "\n";
    written_grouper m(source);
    for (int i = 0; i < 150; i += 7)
        EXPECT_EQ(m.groups("T" + std::to_string(i) + " N"), "G" + std::to_string(i) + "(0,2)") << i;
}

}  // namespace
}  // namespace ostrale
