/*
 * Checks the reader of the tagging model, the mapping of candidate tag sets to classes, the search
 * for the most probable tag path, and the platform's sharing of networks and activations. A
 * hmm_model is built into the bytes of a file, load_hmm turns these into a hmm_network, and a
 * hmm_activation on that network tags sentences. The network is what activations share; an
 * activation holds the state of one sentence and is reused for the next. Scores are sums of
 * negative integers, the greatest wins, and the expected paths are worked out by hand from the
 * small models defined here.
 */
#include "hmm.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../common/assertion-text.h"
#include "file-failure.h"
#include "hmm_fixture.h"
#include "ostrale-platform-implementation.h"
#include "platform_memory_accessor.h"

namespace ostrale {
namespace {

using ostrale_test::as_string;
using ostrale_test::hmm_model;
using ostrale_test::load_hmm;
using ostrale_test::tag_sentence;
using ostrale_test::tag_set;

typedef std::vector<std::string> tags;
// One candidate set for each term, in sentence order. The expected answer is a list of tags with
// one name for each set.
typedef std::vector<tag_set> sentence;

// Initial Dt -1, Nn -3, Vb -5; Dt after Dt, Nn, Vb -9, -4, -2; Nn after
// them -1, -6, -3; Vb after them -8, -2, -7; classes {Dt} (emission -1),
// {Nn} (-2), {Nn -3, Vb -1}, {Vb} (-2).
hmm_model det_noun_verb() { return ostrale_test::three_tag_model("Dt", "Nn", "Vb"); }

// Every failure of the reader as one line, or "loaded": its class, its
// text and, after " @ ", the file it names as its identification.
std::string outcome(const std::string& file) {
    // The first handler that fits is taken, so the failures that carry an identification are
    // listed before the plainer ones that report only their text. Exceptions of other kinds pass
    // through and fail the calling test.
    try {
        load_hmm(file, "mem/english-std.hmm");
        return "loaded";
    } catch (const resource_mangled& f) {
        return std::string("mangled: ") + f.what() + " @ " + f.identification();
    } catch (const end_of_data_file& f) {
        return std::string("eof: ") + f.what() + " @ " + f.identification();
    } catch (const end_of_file& f) {
        return std::string("eof: ") + f.what();
    } catch (const data_file_check& a) {
        return std::string("assertion: ") + a.what() + " @ " + a.identification();
    } catch (const internal_assertion_failure& a) {
        return std::string("assertion: ") + a.what();
    }
}

TEST(HmmNetworkTest, ReadsTheModelTable) {
    std::unique_ptr<hmm_network> net = load_hmm(det_noun_verb().build(), "mem/english-std.hmm");
    EXPECT_STREQ(net->name(), "mem/english-std.hmm");
    EXPECT_STREQ(net->description(), "test model");
    EXPECT_EQ(net->header_byte(), 0x2A);
    EXPECT_EQ(net->tag_count(), 3u);
    EXPECT_EQ(net->class_count(), 4u);
    EXPECT_EQ(net->largest_class_size(), 2u);
    // The four classes have 1, 1, 2 and 1 members. This total counts a tag once for each class
    // that holds it, so it may exceed the number of tags.
    EXPECT_EQ(net->total_class_tags(), 5u);
    EXPECT_EQ(as_string(net->tag_name(2)), "Vb");
    EXPECT_EQ(net->initial(1), -3);
    ASSERT_EQ(net->transition_length(2), 3u);
    // A row belongs to the tag being entered and its columns to the tag before it: row 2, column 1
    // is Vb after Nn, -2. The opposite reading would give -3.
    EXPECT_EQ(net->transition_row(2)[1], -2);
    ASSERT_EQ(net->class_size(2), 2u);
    // Members are tag indexes in the order of the class string, and emissions(2) runs parallel to
    // them: Nn with -3, then Vb.
    EXPECT_EQ(net->members(2)[1], 2);
    EXPECT_EQ(net->emissions(2)[0], -3);
    EXPECT_EQ(net->emissions(3)[0], -2) << "emissions follow the initial vector in one array";
}

TEST(HmmNetworkTest, StatedLargestClassAboveTheFilesOwnSizesWorkspacesByTheFile) {
    hmm_model m = det_noun_verb();
    // The stated number is only an upper bound for the reader. Sizing the workspaces by it would
    // ask for some four thousand million entries, while the classes themselves need two.
    m.stated_largest = 0xFFFFFFF0;
    std::unique_ptr<hmm_network> net = load_hmm(m.build());
    EXPECT_EQ(net->largest_class_size(), 2u);
    hmm_activation activation(*net);
    // Dt scores -2. Nn then gets -2 - 1 - 3 = -6 and Vb -2 - 8 - 1 = -11, so Nn wins.
    EXPECT_EQ(tag_sentence(activation, {{"Dt"}, {"Nn", "Vb"}}), (tags{"Dt", "Nn"}));
}

TEST(HmmNetworkTest, DescriptionAndFillerMayBeEmpty) {
    hmm_model m = det_noun_verb();
    // Both strings vanish at once, so the tag table can be found only if the reader accepts a
    // length of zero for each. The tag count shows that it still starts at the right byte.
    m.description = "";
    m.filler = "";
    std::unique_ptr<hmm_network> net = load_hmm(m.build());
    EXPECT_STREQ(net->description(), "");
    EXPECT_EQ(net->tag_count(), 3u);
}

// The tag table holds exactly the stated number of names, so an empty name
// is a tag like any other, wherever it stands.
TEST(HmmNetworkTest, AnEmptyTagNameIsATagOfTheTable) {
    // The empty name stands first, in the middle and last in turn, since a reader that took it for
    // the end of the table would fail differently at each place.
    const std::vector<std::vector<std::string>> names = {{"", "Nn", "Vb"}, {"Dt", "", "Vb"}, {"Dt", "Nn", ""}};
    for (const std::vector<std::string>& n : names) {
        std::unique_ptr<hmm_network> net = load_hmm(ostrale_test::three_tag_model(n[0], n[1], n[2]).build());
        ASSERT_EQ(net->tag_count(), 3u);
        for (uint t = 0; t < 3; ++t) EXPECT_EQ(as_string(net->tag_name(t)), n[t]);
        EXPECT_EQ(net->class_count(), 4u);
        hmm_activation activation(*net);
        // The scores are those of Dt, Nn and Vb whatever the names, so the answer is the first two
        // names. It also shows that an empty name can be looked up as a candidate.
        EXPECT_EQ(tag_sentence(activation, {{n[0]}, {n[1], n[2]}}), (tags{n[0], n[1]}));
    }
}

// The smallest model: one tag, one class.
hmm_model one_tag() {
    // Kept minimal so that a single change breaks a single rule. With one class of one tag,
    // stating or adding one more of anything is already a mismatch.
    hmm_model m;
    m.tags = {"A"};
    m.initial = {-1};
    m.transitions = {{-1}};
    m.add_class({{"A", -1}});
    return m;
}

struct broken_file {
    // The change is applied to a fresh one_tag() model before it is built, so the cases do not
    // affect each other and may stand in any order.
    const char* label;
    std::function<void(hmm_model&)> change;
    std::string expected;
};

TEST(HmmNetworkTest, BrokenFilesFailEachWithItsOwnText) {
    // The texts are the format's own, whatever the failure's class; the
    // file goes with each as its identification.
    const std::string where = " @ mem/english-std.hmm";
    const std::vector<broken_file> cases = {
        {"wrong file type", [](hmm_model& m) { m.file_type = 13; }, "eof: HMM resource file type is incorrect" + where},
        {"NUL in the description line", [](hmm_model& m) { m.description = std::string("te\0st", 5); },
         "eof: HMM resource description line holds a NUL byte before its newline" + where},
        {"more tags stated than named", [](hmm_model& m) { m.stated_tags = 2; },
         "mangled: HMM resource tag table did not match up with the stated number of tags" + where},
        {"more tags named than stated",
         [](hmm_model& m) {
             // Here the table holds two names and the file admits to one; the case before states
             // two and holds one. Both directions of the mismatch give the same text.
             m.tags.push_back("B");
             m.stated_tags = 1;
         },
         "mangled: HMM resource tag table did not match up with the stated number of tags" + where},
        {"no tags and no classes",
         [](hmm_model& m) {
             m.tags.clear();
             m.classes.clear();
         },
         "mangled: HMM resource contains no tags, or contains no classes" + where},
        {"no classes", [](hmm_model& m) { m.classes.clear(); },
         "mangled: HMM resource contains no tags, or contains no classes" + where},
        {"more classes stated than written", [](hmm_model& m) { m.stated_classes = 2; },
         "mangled: HMM resource class table did not match up with the stated number of classes" + where},
        {"more tags than a tag index names", [](hmm_model& m) { m.stated_tags = 0x10000; },
         "mangled: HMM resource holds more tags than a tag index can name" + where},
        {"more classes than a class index names", [](hmm_model& m) { m.stated_classes = 0x10001; },
         "mangled: HMM resource holds more classes than a class index can name" + where},
        {"more classes written than stated", [](hmm_model& m) { m.add_class({{"A", -2}}); m.stated_classes = 1; },
         "mangled: HMM resource class table did not match up with the stated number of classes" + where},
        {"initial vector of the wrong size", [](hmm_model& m) { m.stated_initial = 2; },
         "mangled: Vector of initial probabilities is the wrong size" + where},
        {"transition row longer than the tags", [](hmm_model& m) { m.transitions[0].push_back(-1); },
         "mangled: HMM transition matrix, m > tags" + where},
        {"class string without its opening bracket", [](hmm_model& m) { m.classes[0].name = "A]"; },
         "assertion: assertion failed (class_name[i] == '[') in hmm" + where},
        {"class string without its closing bracket", [](hmm_model& m) { m.classes[0].name = "[A"; },
         "assertion: assertion failed (class_name[i] == ']') in hmm" + where},
        {"class string with a tail outside brackets", [](hmm_model& m) { m.classes[0].name = "[A]x"; },
         "assertion: assertion failed (class_name[i] == '[') in hmm" + where},
        {"emission row longer than its class string", [](hmm_model& m) { m.classes[0].members.push_back({0, -2}); },
         "mangled: HMM resource emission row of a class did not match up with its class string" + where},
        {"class above the stated largest class size", [](hmm_model& m) { m.stated_largest = 0; },
         "mangled: HMM resource class holds more tags than the largest class size" + where},
        {"member tag outside the tag table", [](hmm_model& m) { m.classes[0].members[0].first = 1; },
         "mangled: HMM resource emission row names a tag outside the tag table" + where},
        {"class of more members than a byte counts",
         [](hmm_model& m) {
             // Starts from an empty model, as the class needs 256 tags of its own. A byte counts
             // to 255 at most, so 256 members are one too many. The empty transition rows are
             // legal and keep the file small.
             m = hmm_model();
             std::vector<std::pair<std::string, int>> members;
             for (int i = 0; i < 256; ++i) {
                 m.tags.push_back("T" + std::to_string(i));
                 m.initial.push_back(-1);
                 m.transitions.push_back({});
                 members.push_back({m.tags.back(), -1});
             }
             m.add_class(members);
         },
         "mangled: HMM resource class holds more tags than the largest class size" + where},
    };
    // The control case: the unchanged model loads, so each failure below comes from its change.
    EXPECT_EQ(outcome(one_tag().build()), "loaded");
    for (const broken_file& c : cases) {
        hmm_model m = one_tag();
        c.change(m);
        EXPECT_EQ(outcome(m.build()), c.expected) << c.label;
    }
}

TEST(HmmNetworkTest, FileEndingAnywhereEarlyIsTheBuffersEndOfFile) {
    const std::string file = det_noun_verb().build();
    // Cuts the file after each possible number of bytes, from none to all but the last. No prefix
    // may load as a smaller model or fail with a text about the contents, which also means that
    // the reader needs the very last byte.
    for (size_t n = 0; n < file.size(); ++n)
        ASSERT_EQ(outcome(file.substr(0, n)), "eof: ostrale::byte_stream_buffer: end of file @ mem/english-std.hmm")
            << n << " bytes";
    EXPECT_EQ(outcome(file), "loaded");
}

// --- classes of candidate sets ---------------------------------------------------------------

// Classes for the nearest-class rule: a candidate set that is no class
// takes the class that shares most and adds least.
hmm_model nearest() {
    // Classes are numbered in the order they are added: 0 is {Adj}, 1 {Nn}, 2 the three-tag class,
    // 3 {Aa}, 4 {Bb}, and 5 and 6 the same pair in two orders. The tests below name these numbers,
    // so a new class belongs at the end. The probabilities are all -1, as only the sets matter
    // here.
    hmm_model m;
    m.tags = {"Nn", "Vb", "Adj", "Aa", "Bb"};
    m.initial = {-1, -1, -1, -1, -1};
    m.transitions.assign(5, std::vector<int>(5, -1));
    m.add_class({{"Adj", -1}});
    m.add_class({{"Nn", -1}});
    m.add_class({{"Nn", -1}, {"Vb", -1}, {"Adj", -1}});
    m.add_class({{"Aa", -1}});
    m.add_class({{"Bb", -1}});
    m.add_class({{"Vb", -1}, {"Nn", -1}});
    m.add_class({{"Nn", -1}, {"Vb", -1}});
    return m;
}

TEST(HmmClassTest, CandidateSetsMapToTheirClasses) {
    std::unique_ptr<hmm_network> net = load_hmm(nearest().build());
    struct row {
        tag_set candidates;
        ushort expected;
        const char* why;
    };
    // A shared tag adds 4, a candidate the class lacks costs 3 and a class tag the candidates lack
    // costs 20. So {Zz, Vb, Nn} gets 8 - 3 = 5 from class 5 but 8 - 3 - 20 = -15 from class 2. The
    // four-candidate row gets 12 - 3 = 9 from class 2 and only 2 from class 5.
    const std::vector<row> rows = {
        {{}, 0, "no candidates"},
        {{"Adj", "Vb", "Nn", "Nn"}, 2, "a class in another order, with a repeat"},
        {{"Nn", "Vb"}, 5, "of two class strings with one tag set the first keeps it"},
        {{"Vb", "Nn", "Vb"}, 5, "the same set unsorted"},
        {{"Zz", "Vb", "Nn"}, 5, "a tag no class has costs 3, a class tag the term lacks 20"},
        {{"Adj", "Vb", "Nn", "Aa"}, 2, "one candidate more than the class"},
    };
    for (const row& r : rows) EXPECT_EQ(net->convert_confusion_set_to_class(r.candidates.list()), r.expected) << r.why;
}

TEST(HmmClassTest, NearestClassPrefersAClassLackingATagToOneAddingATag) {
    // {Nn, Vb} against {Nn} scores 4 - 3 = 1 and against {Nn, Vb, Adj}
    // 8 - 20 = -12.
    hmm_model m = nearest();
    // Drops classes 5 and 6, the exact matches for {Nn, Vb}, so that the set has to be scored
    // against what is left.
    m.classes.resize(5);
    std::unique_ptr<hmm_network> net = load_hmm(m.build());
    EXPECT_EQ(net->convert_confusion_set_to_class(tag_set{"Vb", "Nn"}.list()), 1);
}

TEST(HmmClassTest, TiedNearestClassesGoToTheFirstTheTableMeets) {
    hmm_model m = nearest();
    // Without the two pairs, the classes left are the four single tags and the three-tag class,
    // whose score for {Zz} is -3 - 60 = -63.
    m.classes.resize(5);
    std::unique_ptr<hmm_network> net = load_hmm(m.build());
    // {Aa, Bb} scores 1 against {Aa} and {Bb} alike; {Zz} scores -23
    // against every one-tag class.
    struct row {
        tag_set candidates;
        std::vector<uint> tied;
    };
    const std::vector<row> rows = {{{"Aa", "Bb"}, {3, 4}}, {{"Zz"}, {0, 1, 3, 4}}};
    for (const row& r : rows) {
        // A tie goes to the class met first in the table's own order, which need not be that of
        // the class numbers. The test walks the same table instead of fixing a number; 0xFFFF
        // stands for none met yet.
        uint first_met = 0xFFFF;
        for (const auto& entry : net->classes())
            for (uint c : r.tied)
                if (entry.second == c && first_met == 0xFFFF) first_met = c;
        EXPECT_EQ(net->convert_confusion_set_to_class(r.candidates.list()), first_met);
    }
}

TEST(HmmClassTest, SetScoresWalkBothSortedSets) {
    struct row {
        tag_set candidates, key;
        int expected;
    };
    // Both sets are written in the order of sort_tags, which the walk relies on: it compares the
    // two front tags and moves on in the set with the smaller one. That is why Adj comes after Nn
    // and Vb, being longer.
    const std::vector<row> rows = {
        {{"Nn", "Vb"}, {"Nn"}, 1},
        {{"Nn", "Vb"}, {"Nn", "Vb", "Adj"}, -12},
        {{"Zz"}, {"Adj"}, -23},
        {{"Aa", "Bb"}, {"Bb"}, 1},
        {{}, {"Nn"}, -20},
        // A class tag smaller than the candidate's costs 20 and moves on in
        // the class only.
        {{"Vb"}, {"Nn"}, -23},
        {{"Vb"}, {"Nn", "Vb"}, -16},
    };
    // The candidates are the first argument and the class the second. Swapping them changes the
    // result, since an extra tag costs 3 on one side and 20 on the other.
    for (const row& r : rows) EXPECT_EQ(score_set_similarity(r.candidates.list(), r.key.list()), r.expected);
}

TEST(HmmClassTest, SortTagsOrdersShorterFirstThenByCode) {
    // Length is compared before any letter, so Vb precedes Adj. Equal names are all kept: the row
    // with Nn twice returns it twice.
    const std::vector<std::pair<tag_set, tags>> rows = {
        {{"b"}, {"b"}},
        {{"Vb", "Adj"}, {"Vb", "Adj"}},
        {{"Vb", "Nn"}, {"Nn", "Vb"}},
        {{"c", "b", "a"}, {"a", "b", "c"}},
        {{"bb", "a", "ab"}, {"a", "ab", "bb"}},
        {{"Nn", "Adj", "Vb", "A", "Nn"}, {"A", "Nn", "Nn", "Vb", "Adj"}},
        {{"e", "d", "c", "b", "a"}, {"a", "b", "c", "d", "e"}},
    };
    for (const auto& r : rows) {
        // Sorting works in place, so each row is sorted through a vector of its own.
        vector<text> sorted = r.first.list();
        sort_tags(sorted);
        tags got;
        for (const text& t : sorted) got.push_back(as_string(t));
        EXPECT_EQ(got, r.second);
    }
    vector<text> none;
    // An empty list breaks the sort's precondition. An empty candidate set is no error for the
    // class lookup, however, which answers it with class 0.
    EXPECT_EQ(ostrale_test::assertion_text([&] { sort_tags(none); }), "assertion failed (n > 0) in hmm");
}

TEST(HmmClassTest, ClassHashIsTheSumOfElfHashes) {
    // "Nn": (0x4E << 4) + 0x6E = 0x54E; "Vb": (0x56 << 4) + 0x62 = 0x5C2.
    EXPECT_EQ(hash_class::hash_text(tag_set{"Nn"}.list()[0]), 0x54Eu);
    // A sum does not depend on the order of the tags, so a set hashes alike however it is listed:
    // 0x54E + 0x5C2 = 0xB10.
    EXPECT_EQ(hash_class()(tag_set{"Nn", "Vb"}.list()), 0x54Eu + 0x5C2u);
    // Eight characters push bits into the top nibble, which folds back in.
    EXPECT_EQ(hash_class::hash_text(tag_set{"ABCDEFGH"}.list()[0]), 0x06789EE8u);
}

// --- the path search -------------------------------------------------------------------------

struct path_case {
    const char* label;
    sentence terms;
    tags expected;
};

TEST(HmmViterbiTest, ChoosesTheMostProbablePathOfHandWorkedSentences) {
    std::unique_ptr<hmm_network> net = load_hmm(det_noun_verb().build());
    hmm_activation activation(*net);
    // In the one-term case Nn gets -3 - 3 and Vb -5 - 1, both -6; Nn wins as it comes first in the
    // class string, though the candidates list Vb first. {Nn, Adj} is no class: {Nn} scores 4 - 3
    // = 1 for it and {Nn, Vb} 4 - 3 - 20 = -19.
    const std::vector<path_case> cases = {
        // Dt -2; Nn -2-1-3 = -6, Vb -2-8-1 = -11; then Nn max(-6-6, -11-3)-3
        // = -15, Vb max(-6-2, -11-7)-1 = -9.
        {"the whole path decides", {{"Dt"}, {"Nn", "Vb"}, {"Vb", "Nn"}}, {"Dt", "Nn", "Vb"}},
        // Nn -6 and Vb -6 tie; the next noun prefers to follow the verb:
        // max(-6-6, -6-3)-2.
        {"a tie settled by the back-pointer", {{"Nn", "Vb"}, {"Nn"}}, {"Vb", "Nn"}},
        {"one term: best initial plus emission, the earlier member on a tie", {{"Vb", "Nn"}}, {"Nn"}},
        {"no candidates take class 0", {{"Dt"}, {}}, {"Dt", "Dt"}},
        {"a set that is no class takes the nearest", {{"Dt"}, {"Nn", "Adj"}}, {"Dt", "Nn"}},
    };
    // All rows run on one activation, so each also depends on the sentence before it leaving
    // nothing behind.
    for (const path_case& c : cases) EXPECT_EQ(tag_sentence(activation, c.terms), c.expected) << c.label;
}

struct model_case {
    const char* label;
    // A function, so that the larger models can be built up step by step inside the table. The
    // paths of a case run in order on one network and one activation.
    std::function<hmm_model()> model;
    std::vector<path_case> paths;
};

// The order of the members is the class's own order, which decides ties and may differ from the
// tag order A, B. Transition row 0 is for entering A and row 1 for entering B. With a single
// class, any candidate set ends up on it.
hmm_model two_tags(std::vector<int> initial, std::vector<std::vector<int>> transitions,
                   std::vector<std::pair<std::string, int>> members) {
    hmm_model m;
    m.tags = {"A", "B"};
    m.initial = initial;
    m.transitions = transitions;
    m.add_class(members);
    return m;
}

TEST(HmmViterbiTest, ImpossibleSumsAndRowsFollowTheRules) {
    // A usable score is below 0. In the wrapping case A gets -2147483000 - 1000, which is past the
    // 32-bit minimum and comes out as 2147483296, so it counts as impossible and B wins with
    // -5100. A plain 0, as in the next case, is ruled out too.
    const std::vector<model_case> cases = {
        {"a row of length 0 leaves its tag impossible after the first position",
         [] { return two_tags({-1, -1}, {{}, {-1, -1}}, {{"A", -1}, {"B", -5}}); },
         {
             {"first position", {{"A", "B"}}, {"A"}},
             // A is impossible at 1; B: -2-1-5 = -8 after A.
             {"second position", {{"A", "B"}, {"A", "B"}}, {"A", "B"}},
             // At 2 the impossible A does not lead anywhere: B after B.
             {"third position", {{"A", "B"}, {"A", "B"}, {"A", "B"}}, {"A", "B", "B"}},
         }},
        {"a sum wrapping past the most negative value is impossible",
         [] { return two_tags({-2147483000, -100}, {{-1, -1}, {-1, -1}}, {{"A", -1000}, {"B", -5000}}); },
         {{"wrapped initial", {{"A", "B"}}, {"B"}}}},
        {"a sum reaching 0 is impossible",
         [] { return two_tags({0, -1}, {{-1, -1}, {-1, -1}}, {{"A", 0}, {"B", -1}}); },
         {{"zero score", {{"A", "B"}}, {"B"}}}},
        {"a tie goes to the earlier member of the class's own order",
         [] { return two_tags({-5, -3}, {{-1, -1}, {-1, -1}}, {{"B", -3}, {"A", -1}}); },
         {{"tie", {{"A", "B"}}, {"B"}}}},
        // Both members score -2 at 0 and -4 at 1 after either: the first
        // member at 1, and its first predecessor in member order.
        {"tied predecessors: the first in the class's member order",
         [] { return two_tags({-1, -1}, {{-1, -1}, {-1, -1}}, {{"A", -1}, {"B", -1}}); },
         {{"tie", {{"A", "B"}, {"A", "B"}}, {"A", "A"}}}},
        {"tied predecessors in the other member order",
         [] { return two_tags({-1, -1}, {{-1, -1}, {-1, -1}}, {{"B", -1}, {"A", -1}}); },
         {{"tie", {{"A", "B"}, {"A", "B"}}, {"B", "B"}}}},
        {"members out of tag order: a predecessor past the row is skipped, the rest still scanned",
         [] {
             hmm_model m;
             m.tags = {"A", "B", "C"};
             m.initial = {-10, -1, -1};
             // Only A may precede B.
             m.transitions = {{-1, -1, -1}, {-1}, {-1, -1, -1}};
             // C stands before A on purpose. Row B has one entry, so C, with index 2, lies past
             // its end; a scan that stopped there would never reach A, the one predecessor B may
             // have.
             m.add_class({{"C", -1}, {"A", -1}});
             m.add_class({{"B", -1}});
             return m;
         },
         // C -2 and A -11 at 0; B may follow A only: -11-1-1.
         {{"B needs A", {{"A", "C"}, {"B"}}, {"A", "B"}}}},
        {"every path impossible: the last takes its first member, the others follow the back-pointers",
         [] {
             hmm_model m;
             m.tags = {"A", "B", "C"};
             m.initial = {-4, -1, -1};
             m.transitions.assign(3, std::vector<int>(3, -1));
             m.add_class({{"A", -1}, {"B", -1}});
             m.add_class({{"A", -2147483600}, {"B", -2147483600}, {"C", -2147483600}});
             return m;
         },
         // A -5, B -2 at 0; every member at 1 comes best from B, then its
         // emission wraps.
         {{"all impossible", {{"A", "B"}, {"A", "B", "C"}}, {"B", "A"}}}},
    };
    for (const model_case& c : cases) {
        std::unique_ptr<hmm_network> net = load_hmm(c.model().build());
        hmm_activation activation(*net);
        // The candidates reach the search only by way of their class, so the member order seen by
        // a tie is that of add_class and not that of the terms listed here.
        for (const path_case& p : c.paths) EXPECT_EQ(tag_sentence(activation, p.terms), p.expected) << c.label << ": " << p.label;
    }
}

TEST(HmmViterbiTest, ReusedActivationTagsAsAFreshOne) {
    std::unique_ptr<hmm_network> net = load_hmm(det_noun_verb().build());
    // The lengths are 7, 2, 1, 9 and 3, so the reused activation has to shrink, then grow past its
    // earlier size, then shrink again. Back-pointers left from a longer sentence would show up as
    // a different path.
    const std::vector<sentence> sentences = {
        {{"Dt"}, {"Nn", "Vb"}, {"Nn", "Vb"}, {"Dt"}, {"Nn"}, {"Vb"}, {"Nn", "Vb"}},
        {{"Nn", "Vb"}, {"Nn"}},
        {{"Vb"}},
        {{"Dt"}, {"Nn"}, {"Nn", "Vb"}, {"Dt"}, {"Nn", "Vb"}, {"Vb"}, {"Dt"}, {"Nn", "Vb"}, {"Nn"}},
        {{"Nn", "Vb"}, {"Nn", "Vb"}, {"Nn", "Vb"}},
    };
    hmm_activation reused(*net);
    for (const sentence& s : sentences) {
        hmm_activation fresh(*net);
        EXPECT_EQ(tag_sentence(reused, s), tag_sentence(fresh, s));
        // The size stays readable after tagging and is that of the latest sentence, not the
        // largest so far.
        EXPECT_EQ(reused.sentence_size(), s.size());
    }
}

TEST(HmmViterbiTest, EmptySentenceAndPositionsOutOfRange) {
    std::unique_ptr<hmm_network> net = load_hmm(det_noun_verb().build());
    hmm_activation activation(*net);
    EXPECT_EQ(tag_sentence(activation, {}), tags{});
    tag_sentence(activation, {{"Dt"}, {"Nn"}});
    // After the reset the two earlier answers are gone: position 0, valid a moment ago, is now out
    // of range and refused by assertion.
    activation.reset();
    EXPECT_EQ(activation.sentence_size(), 0u);
    EXPECT_EQ(ostrale_test::assertion_text([&] { activation.tag_assignment(0); }),
              "assertion failed (i < s_sentence_size) in hmm");
}

TEST(HmmViterbiTest, BackPointerMatrixChecksItsColumns) {
    suballocator arena(1024, 2.0f);
    // Each column has room for 4 entries, so index 3, written below, is the last one. The number
    // of columns is set separately by resize.
    path_setindex_matrix matrix(arena, 4);
    matrix.resize(2);
    EXPECT_EQ(matrix.size(), 2u);
    matrix.get_column(1)[3] = 7;
    EXPECT_EQ(matrix.get_column(1)[3], 7);
    // The matrix only grows: asking for the size it already has fails the same check as asking for
    // less.
    EXPECT_EQ(ostrale_test::assertion_text([&] { matrix.resize(2); }),
              "assertion failed (new_size > s_matrix.size()) in hmm");
    EXPECT_EQ(ostrale_test::assertion_text([&] { matrix.get_column(2); }),
              "assertion failed (i < s_matrix.size()) in hmm");
}

// --- through the platform --------------------------------------------------------------------

class HmmPlatformTest : public ::testing::Test {
protected:
    HmmPlatformTest() : platform(heap, files, platform_threading_enabled) {}
    // The body runs before the members are destroyed, so each file has to be closed again while
    // the platform still stands. Closing it only in the platform's destructor would fail here.
    ~HmmPlatformTest() override { EXPECT_EQ(files.opened(), files.closed()); }

    // The platform is constructed from the two members above it, and the order of declaration
    // makes them exist before it and outlive it.
    new_delete_memory_allocator heap;
    ostrale_test::memory_accessor files;
    platform_implementation platform;
    // "std" is the middle of the file name used below: language "english" and this configuration
    // give mem/english-std.hmm.
    file_configuration configuration{"std"};
};

TEST_F(HmmPlatformTest, NetworkIsReadOnceAndShared) {
    files.put("mem/english-std.hmm", det_noun_verb().build());
    const hmm_network& net = platform.get_hmm_network(configuration.hmm(), "english", nullptr);
    EXPECT_STREQ(net.name(), "mem/english-std.hmm");
    // The same address, not an equal copy. Together with the single read counted next, this shows
    // that the second call is answered from the cache.
    EXPECT_EQ(&platform.get_hmm_network(configuration.hmm(), "english", nullptr), &net);
    EXPECT_EQ(files.gets_of("mem/english-std.hmm"), 1);
}

TEST_F(HmmPlatformTest, BrokenModelNamesTheFileAndCachesNothing) {
    hmm_model m = det_noun_verb();
    // The model has three tags, so an initial vector stated as seven entries is refused while the
    // network is being read, before an activation can be made.
    m.stated_initial = 7;
    files.put("mem/english-std.hmm", m.build());
    try {
        platform.get_hmm_activation(configuration.hmm(), "english", nullptr);
        ADD_FAILURE();
    } catch (const resource_mangled& f) {
        EXPECT_STREQ(f.what(), "Vector of initial probabilities is the wrong size");
        EXPECT_STREQ(f.identification(), "mem/english-std.hmm");
    }
    EXPECT_EQ(platform.cache_size(), 0u);
    EXPECT_EQ(platform.pool_size_hmm_activation(), 0u);
    // The corrected file takes the place of the broken one under the same name. It loads, so the
    // earlier failure was not remembered.
    files.put("mem/english-std.hmm", det_noun_verb().build());
    EXPECT_EQ(platform.get_hmm_network(configuration.hmm(), "english", nullptr).tag_count(), 3u);
}

TEST_F(HmmPlatformTest, ActivationsAreLentOneHolderAtATime) {
    files.put("mem/english-std.hmm", det_noun_verb().build());
    hmm_activation& first = platform.get_hmm_activation(configuration.hmm(), "english", nullptr);
    // The first activation is still lent out, so a second one has to be made. Both work on the
    // same network, which is read-only to them.
    hmm_activation& second = platform.get_hmm_activation(configuration.hmm(), "english", nullptr);
    EXPECT_NE(&first, &second);
    EXPECT_EQ(&first.network(), &second.network());
    EXPECT_EQ(tag_sentence(first, {{"Nn", "Vb"}, {"Nn"}}), (tags{"Vb", "Nn"}));
    platform.release_hmm_activation(first, configuration.hmm(), "english", nullptr);
    // A released activation stays in the pool and is lent again before a new one is made, so the
    // address is that of the first.
    EXPECT_EQ(&platform.get_hmm_activation(configuration.hmm(), "english", nullptr), &first);
    platform.release_hmm_activation(first, configuration.hmm(), "english", nullptr);
    // The activation went back one statement earlier. A second release is caught because the pool
    // keeps a mark for each activation that says whether it is lent.
    EXPECT_EQ(ostrale_test::assertion_text(
                  [&] { platform.release_hmm_activation(first, configuration.hmm(), "english", nullptr); }),
              "hmm_activation is already closed: assertion failed (!((*i).second.second)) in platform");
    // Built directly on the shared network and never lent by the pool. The release fails because
    // the pool does not know the object, even though its network is the right one.
    hmm_activation stranger(first.network());
    try {
        platform.release_hmm_activation(stranger, configuration.hmm(), "english", nullptr);
        ADD_FAILURE();
    } catch (const assertion_failure& f) {
        EXPECT_STREQ(f.what(), "Unable to release hmm_activation \"mem/english-std.hmm\"");
    }
    platform.release_hmm_activation(second, configuration.hmm(), "english", nullptr);
    // Both activations are back, and the pool still holds the two of them. The stranger was not
    // taken in.
    EXPECT_EQ(platform.pool_size_hmm_activation(), 2u);
}

}  // namespace
}  // namespace ostrale
