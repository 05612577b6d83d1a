/*
 * Checks how a grouper turns a sequence of tags into marks for word ends and head words. Each test
 * writes a small machine of input and output pairs, opens it as a lexicon and feeds tags to a
 * grouper over it. group() and mark_head_word() then look the collected tags up and set flags in
 * marks, which the tests read as strings of 0 and 1.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bunsetu-grouper.h"
#include "cjk_engine_fixture.h"
#include "fsm_written.h"

namespace ostrale {
namespace {

using ostrale_test::grouper_machine;
using ostrale_test::machine_pairs;

std::string marks_of(const bunsetu_grouper& g, bool heads) {
    std::string out;
    for (const morph_info& m : g.marks) out += (heads ? m.head : m.word_end) ? '1' : '0';
    return out;
}

TEST(BunsetuGrouperTest, MarksComeFromTheFirstOutputOrFallBackToOneWord) {
    // In an output, | ends a word and * marks a head, both applying to the tag before them; a
    // leading * has no tag and is ignored. group() adds EOS, so A B C finds no pair there and
    // falls back to one word: head on A, end on C.
    const machine_pairs pairs = {
        {"<^A><^B><^C><^D><^E><^EOS>", "<^A><^B>|<^C><^D>|<^E><^EOS>"},
        {"<^A><^B><^C>", "<^A>*<^B><^C>"},
        {"<^B><^A><^C>", "*<^B><^A>*<^C>*"},
        {"<^C><^C>", "<^C>|*<^C>"},
    };
    ostrale_test::written_fsm fsm(grouper_machine(pairs), "japanese-std.bunsetu");
    bunsetu_grouper g(*fsm.lexicon);
    struct row {
        std::vector<const char*> tags;
        bool heads;
        std::string word_ends, head_marks;
    } rows[] = {
        {{"A", "B", "C", "D", "E"}, false, "010100", "000000"},
        {{"A", "B", "C"}, false, "0010", "1000"},
        {{"A", "B", "C"}, true, "000", "100"},
        {{"B", "A", "C"}, true, "000", "011"},
        {{"C", "C"}, true, "00", "10"},
        {{"X"}, true, "0", "1"},
    };
    for (const row& r : rows) {
        g.clear();
        for (const char* t : r.tags) g.add(t);
        if (r.heads)
            g.mark_head_word();
        else
            g.group();
        EXPECT_EQ(marks_of(g, false), r.word_ends) << r.tags.size() << r.heads;
        EXPECT_EQ(marks_of(g, true), r.head_marks) << r.tags.size() << r.heads;
    }
}

TEST(BunsetuGrouperTest, TagTextAndTagNameAddTheSameCharacters) {
    ostrale_test::written_fsm fsm(grouper_machine({}), "japanese-std.bunsetu");
    bunsetu_grouper a(*fsm.lexicon);
    bunsetu_grouper b(*fsm.lexicon);
    a.add("Nn+G");
    std::vector<character> lookup{
        character(character::tag_open), character('^'), character('N'), character('n'), character('+'), character('G'),
        character(character::tag_close)};
    b.add_tag(text(lookup.data(), static_cast<uint>(lookup.size())));
    ASSERT_EQ(a.input.size(), b.input.size());
    for (size_t i = 0; i < a.input.size(); ++i) EXPECT_EQ(a.input[i].code(), b.input[i].code());
    EXPECT_EQ(a.marks.size(), 1u);
    // Bytes above 0x7F are taken as signed.
    a.clear();
    a.add("\xC3");
    EXPECT_EQ(a.input[2].code(), 0xFFFFFFC3u);
}

// mark_head_word() matches and marks B. group() then looks up A B EOS, finds nothing and falls
// back, adding A as head and B as word end. The earlier mark stays, giving 110.
TEST(BunsetuGrouperTest, MarksAddUpOverRepeatedSteps) {
    ostrale_test::written_fsm fsm(grouper_machine({{"<^A><^B>", "<^A><^B>*"}}), "japanese-std.bunsetu");
    bunsetu_grouper g(*fsm.lexicon);
    g.add("A");
    g.add("B");
    g.mark_head_word();
    g.group();
    EXPECT_EQ(marks_of(g, true), "110");
    EXPECT_EQ(marks_of(g, false), "010");
}

}  // namespace
}  // namespace ostrale
