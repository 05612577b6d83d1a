/*
 * Builds finite-state indexes in memory with the writer, reads them back through written_fsm and
 * compares the lookups with what was put in. The parameterized round trips keep a map of expected
 * results beside the writer and run over the random corpora. The single tests fix one property
 * each, such as separate start states, wide states as tables, file size, the long form, refused
 * sources and the text notation. Results come as lists and are compared as sets where their order
 * is not at issue.
 */
#include "fsm_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "fsm_written.h"
#include "platform_data_dir.h"

namespace {

using ostrale_fsm::fsm_kind;
using ostrale_fsm::fsm_text;
using ostrale_fsm::fsm_write_error;
using ostrale_fsm::fsm_writer;
using ostrale_test::readable;
using ostrale_test::written_fsm;

typedef std::vector<std::u32string> texts;
typedef std::set<std::u32string> text_set;

// Drops order and repeats, so a test that also forbids repeated results compares the list's size
// with the set's.
text_set as_set(const texts& t) { return text_set(t.begin(), t.end()); }

// The form of a tag inside a text, as add_pair takes it and lookups return it. add_word takes the
// bare name instead.
std::u32string tagged(const std::u32string& name) {
    return std::u32string(1, ostrale_fsm::tag_open) + name + std::u32string(1, ostrale_fsm::tag_close);
}

std::string show(const text_set& s) {
    std::string out;
    for (const std::u32string& t : s) out += "[" + readable(t) + "]";
    return out;
}

// Random texts over an alphabet that spans several charset blocks; the
// large alphabets also give symbols of higher indices.
struct random_words {
    // The seed fixes the whole sequence, so a failure comes back on the next run. Each draw moves
    // the generator on: a draw added or moved in a test changes the words after it.
    explicit random_words(unsigned seed, size_t alphabet) : rng(seed) {
        const std::u32string pool =
            U"etaoinshrdlucmfwypvbgkjqxzETAOINSHRDLU0123456789-'. éàüßçñøåæœ"
            U"абвгдежзийклмнопрстуфхцчшщъыьэюяΑΒΓΔΕΖαβγδεζ一二三中国人日本語ア";
        // Takes the pool's first characters: 26 gives just the plain lower-case letters, while 126
        // exceeds the pool and takes it whole.
        letters = pool.substr(0, std::min(alphabet, pool.size()));
        // Gives 90 distinct names, from TAa for 0 over TAb for 26 to TLd for 89. The first four
        // are then replaced by names of other lengths.
        for (int i = 0; i < 90; ++i) tag_pool.push_back(U"T" + std::u32string(1, U'A' + i % 26) + std::u32string(1, U'a' + i / 26));
        tag_pool[0] = U"N", tag_pool[1] = U"V", tag_pool[2] = U"PL", tag_pool[3] = U"ADJ";
    }

    std::u32string word(size_t max_length) {
        std::u32string w;
        // Zero is in the range, so empty words come up as well.
        size_t n = std::uniform_int_distribution<size_t>(0, max_length)(rng);
        for (size_t i = 0; i < n; ++i) w += letters[std::uniform_int_distribution<size_t>(0, letters.size() - 1)(rng)];
        return w;
    }
    std::u32string tag(size_t tags) {
        // Counts above the pool's size are cut to it. The count must be at least 1, as zero would
        // wrap around in the subtraction.
        return tag_pool[std::uniform_int_distribution<size_t>(0, std::min(tags, tag_pool.size()) - 1)(rng)];
    }
    bool chance(int percent) { return std::uniform_int_distribution<int>(0, 99)(rng) < percent; }

    std::mt19937 rng;
    std::u32string letters;
    texts tag_pool;
};

// One set of sizes for the round trips. With long_form set the writer is told to use that form;
// otherwise it chooses, and the acceptor test expects the short one, so such a corpus must stay
// small enough for it.
struct corpus {
    unsigned seed;
    size_t words, alphabet, tags, max_length;
    bool long_form;
};

// The third and fourth rows have the same sizes and differ in seed and form, so both forms are
// tried on like material.
const std::vector<corpus> corpora = {
    {1, 1, 3, 1, 4, false},       {2, 40, 5, 3, 6, false},     {3, 300, 26, 5, 9, false},
    {4, 300, 26, 5, 9, true},     {5, 800, 126, 90, 7, false}, {6, 2000, 40, 12, 12, false},
    {7, 150, 126, 60, 30, true},
};

class FsmWriterRoundTrip : public ::testing::TestWithParam<corpus> {};

// Every word of a random list gives exactly its tags through the strict
// walk, and words not in the list give nothing.
TEST_P(FsmWriterRoundTrip, AcceptorGivesEveryWordExactlyItsTags) {
    const corpus& c = GetParam();
    random_words r(c.seed, c.alphabet);
    std::map<std::u32string, text_set> expected;
    fsm_writer w(fsm_kind::acceptor);
    if (c.long_form) w.use_long_form();
    for (size_t i = 0; i < c.words; ++i) {
        std::u32string word = r.word(c.max_length);
        texts tags;
        // Some words have many tags, as in a tagger's lexicon: lists wide
        // enough for tables, and tails of them that are.
        size_t n = r.chance(30) ? 3 : 1;
        if (r.chance(10)) n = std::uniform_int_distribution<size_t>(6, 24)(r.rng);
        for (; n > 0; --n) tags.push_back(r.tag(c.tags));
        w.add_word(12, word, tags);
        // A word can be drawn again and a tag can repeat within one list, so the expected tags are
        // a union. The size check below then shows that repeats were merged.
        for (const std::u32string& t : tags) expected[word].insert(tagged(t));
    }
    ostrale_fsm::fsm_build_info info;
    written_fsm m(w.build(&info));
    EXPECT_EQ(m.index->long_form(), c.long_form);
    EXPECT_TRUE(m.index->strict_with_tags());
    for (const auto& e : expected) {
        texts got = m.lookup(e.first);
        EXPECT_EQ(got.size(), as_set(got).size()) << readable(e.first) << " has a result twice";
        EXPECT_EQ(as_set(got), e.second) << readable(e.first) << " gave " << show(as_set(got));
    }
    // The lengths run two past the corpus's longest word, so words longer than any listed one are
    // tried too. A draw that hits a listed word is passed over.
    for (int i = 0; i < 200; ++i) {
        std::u32string other = r.word(c.max_length + 2);
        if (!expected.count(other)) {
            EXPECT_EQ(m.lookup(other), texts()) << readable(other);
        }
    }
}

// Every pair of a random list: the upper text gives exactly its lower
// texts forward, the lower text exactly its upper texts inverse.
TEST_P(FsmWriterRoundTrip, TransducerGivesEveryTextExactlyItsPairs) {
    const corpus& c = GetParam();
    // The offset gives this test other words than the acceptor test has for the same corpus.
    random_words r(c.seed + 100, c.alphabet);
    // Both directions are sets, because one upper text may be paired with several lower texts and
    // the other way round.
    std::map<std::u32string, text_set> forward, inverse;
    fsm_writer w(fsm_kind::transducer);
    if (c.long_form) w.use_long_form();
    for (size_t i = 0; i < c.words; ++i) {
        std::u32string stem = r.word(c.max_length), upper = stem, lower;
        if (r.chance(10)) upper += tagged(r.tag(c.tags));
        // About 30 in 100 pairs start as identities. The rest split evenly between a changed
        // ending, where a stem of 7 keeps its first 3 characters and gains up to 3, and an
        // unrelated text.
        if (r.chance(30)) {
            lower = upper;  // identity
        } else if (r.chance(50)) {
            lower = stem.substr(0, stem.size() / 2) + r.word(3);  // a changed ending
        } else {
            lower = r.word(c.max_length);
        }
        if (r.chance(40)) lower += tagged(r.tag(c.tags));
        // Puts a tag before further letters, so that tags also stand inside a lower text and not
        // just at its end.
        if (r.chance(15)) lower += tagged(r.tag(c.tags)) + r.word(2);
        w.add_pair(12, upper, lower);
        forward[upper].insert(lower);
        inverse[lower].insert(upper);
    }
    written_fsm m(w.build());
    EXPECT_FALSE(m.index->strict_with_tags());
    for (const auto& e : forward) {
        texts got = m.lookup(e.first);
        EXPECT_EQ(got.size(), as_set(got).size()) << readable(e.first) << " has a result twice";
        EXPECT_EQ(as_set(got), e.second) << readable(e.first) << " gave " << show(as_set(got));
    }
    for (const auto& e : inverse) {
        // The third argument turns the walk round: it reads the lower text and gives the upper
        // ones.
        texts got = m.lookup(e.first, 12, true);
        EXPECT_EQ(as_set(got), e.second) << readable(e.first) << " (inverse) gave " << show(as_set(got));
    }
    for (int i = 0; i < 200; ++i) {
        std::u32string other = r.word(c.max_length + 2);
        if (!forward.count(other)) {
            EXPECT_EQ(m.lookup(other), texts()) << readable(other);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Corpora, FsmWriterRoundTrip, ::testing::ValuesIn(corpora));

TEST(FsmWriterTest, MachinesOfSeveralStartStatesAreSeparate) {
    fsm_writer w(fsm_kind::transducer);
    // The same upper text goes into two machines with different lower texts; a lookup that strayed
    // into the other machine would give the wrong one or both.
    w.add_pair(12, U"cats", U"cat" + tagged(U"N") + tagged(U"PL"));
    w.add_pair(27, U"cats", U"cat");
    w.add_pair(28, U"", U"x");
    // One empty result and no result are different answers: start state 27 gives a list holding an
    // empty text, while 12, which has no such pair, gives an empty list.
    w.add_pair(27, U"", U"");
    written_fsm m(w.build());
    EXPECT_EQ(m.lookup(U"cats", 12), texts({U"cat" + tagged(U"N") + tagged(U"PL")}));
    EXPECT_EQ(m.lookup(U"cats", 27), texts({U"cat"}));
    EXPECT_EQ(m.lookup(U"", 28), texts({U"x"})) << "an empty upper text";
    EXPECT_EQ(m.lookup(U"", 27), texts({U""})) << "the empty pair: a final start node";
    EXPECT_EQ(m.lookup(U"", 12), texts());
    EXPECT_TRUE(m.index->start_state_code_valid(27));
    // Nothing was added under 13 or 1, so the index must not offer them as start states.
    EXPECT_FALSE(m.index->start_state_code_valid(13));
    EXPECT_FALSE(m.index->start_state_code_valid(1));
}

// A word with a dozen tags and a state with two dozen arcs: both lists are
// written as tables, which every walk reads: the strict one listing tags,
// the forward one matching, the inverse one producing.
TEST(FsmWriterTest, WideStatesAreTables) {
    texts tags;
    text_set expected_tags;
    // Twelve tags, A to L, make the list wide. The word "other" has a single tag, so a short list
    // is read from the same index.
    for (char32_t t = U'A'; t < U'A' + 12; ++t) {
        tags.push_back(std::u32string(1, t));
        expected_tags.insert(tagged(std::u32string(1, t)));
    }
    fsm_writer acceptor(fsm_kind::acceptor);
    acceptor.add_word(12, U"word", tags);
    acceptor.add_word(12, U"other", {U"A"});
    written_fsm a(acceptor.build());
    EXPECT_NE(a.index->tablelabel_class(), ostrale::fsmindex::absent);
    EXPECT_EQ(as_set(a.lookup(U"word")), expected_tags);
    // The set above would hide a repeated tag; the count does not.
    EXPECT_EQ(a.lookup(U"word").size(), 12u);
    EXPECT_EQ(a.lookup(U"other"), texts({tagged(U"A")}));

    fsm_writer transducer(fsm_kind::transducer);
    const std::u32string letters = U"abcdefghijklmnopqrstuvwx";
    // Pairs such as "az" with "a" give the start 24 different arcs. Forward, the walk matches one
    // and drops the z; inverse, it reads "a" and has to produce the z.
    for (char32_t c : letters) transducer.add_pair(12, std::u32string(1, c) + U"z", std::u32string(1, c));
    written_fsm t(transducer.build());
    for (char32_t c : letters) {
        EXPECT_EQ(t.lookup(std::u32string(1, c) + U"z"), texts({std::u32string(1, c)}));
        EXPECT_EQ(t.lookup(std::u32string(1, c), 12, true), texts({std::u32string(1, c) + U"z"}));
    }
    // The letters end at x, so "yz" has no arc to take, while "a" takes one and stops before the
    // word is complete.
    EXPECT_EQ(t.lookup(U"yz"), texts());
    EXPECT_EQ(t.lookup(U"a"), texts());
}

// The strict walk reads a table only as a whole tag list. A word whose
// last tags are close in class order, in a list too sparse for a table,
// keeps every tag a plain node: x spreads the classes, w's B tags are
// dense.
TEST(FsmWriterTest, ATagListIsATableOnlyAsAWhole) {
    std::istringstream source(
        "%kind acceptor\n"
        "x\tA C01 C02 C03 C04 C05 C06 C07 C08 C09 C10 C11 C12 C13 C14 C15 C16 C17 C18 C19\n"
        "w\tA B1 B2 B3 B4 B5\n");
    written_fsm m(ostrale_fsm::compile_fsm_source(source));
    texts w_tags;
    for (const char32_t* t : {U"A", U"B1", U"B2", U"B3", U"B4", U"B5"}) w_tags.push_back(tagged(t));
    // Compared as a list, so the order of the tags counts as well as their presence.
    EXPECT_EQ(m.lookup(U"w"), w_tags);
    // A and C01 to C19 make twenty.
    EXPECT_EQ(m.lookup(U"x").size(), 20u);
}

TEST(FsmWriterTest, AnEmptyIndexHasAnAnalyzerThatFindsNothing) {
    for (fsm_kind kind : {fsm_kind::acceptor, fsm_kind::transducer, fsm_kind::grouper}) {
        fsm_writer w(kind);
        written_fsm m(w.build());
        // The start state is there although nothing was added, so a lookup finds no results rather
        // than no machine.
        EXPECT_TRUE(m.index->start_state_code_valid(12));
        if (kind != fsm_kind::grouper) {
            EXPECT_EQ(m.lookup(U"a"), texts());
        }
    }
}

// A lexicon of many words made of shared stems and endings stays small:
// its machine holds each stem and ending about once.
TEST(FsmWriterTest, SharedSuffixesKeepLargeLexiconsSmall) {
    random_words r(9, 26);
    texts stems, endings = {U"", U"s", U"ed", U"ing", U"er", U"ers", U"ly", U"ness", U"able", U"ation"};
    std::set<std::u32string> seen;
    // Stems have 4 to 9 characters and are distinct. 20000 of them with 10 endings make the 200000
    // pairs checked below.
    while (stems.size() < 20000) {
        std::u32string s = r.word(9);
        if (s.size() >= 4 && seen.insert(s).second) stems.push_back(s);
    }
    fsm_writer w(fsm_kind::transducer);
    size_t pairs = 0, characters = 0;
    for (const std::u32string& s : stems)
        for (const std::u32string& e : endings) {
            w.add_pair(12, s + e, s);
            ++pairs;
            // Counts the upper texts alone; the lower ones are left out, which makes the second
            // size limit stricter.
            characters += s.size() + e.size();
        }
    ostrale_fsm::fsm_build_info info;
    std::string file = w.build(&info);
    EXPECT_EQ(pairs, 200000u);
    // The limit is 1600000 bytes for the 200000 pairs.
    EXPECT_LT(file.size(), 8 * pairs) << "bytes per word form: " << double(file.size()) / pairs;
    EXPECT_LT(file.size(), characters / 2);
    written_fsm m(file);
    for (size_t i = 0; i < stems.size(); i += 997)
        for (const std::u32string& e : endings) EXPECT_EQ(m.lookup(stems[i] + e), texts({stems[i]}));
}

// A machine whose addresses need more than the short form's lead bytes
// takes the long form by itself.
TEST(FsmWriterTest, LargeMachinesTakeTheLongForm) {
    // Long random texts on both sides share little, which makes the machine grow past the limit
    // that the test needs.
    random_words r(11, 126);
    fsm_writer w(fsm_kind::transducer);
    std::map<std::u32string, text_set> forward;
    for (int i = 0; i < 60000; ++i) {
        std::u32string upper = r.word(24), lower = r.word(24);
        w.add_pair(12, upper, lower);
        forward[upper].insert(lower);
    }
    ostrale_fsm::fsm_build_info info;
    written_fsm m(w.build(&info));
    // 31 << 16 is 2031616 bytes. The size is asserted first, since the form taken by a smaller
    // machine would prove nothing here.
    ASSERT_GT(info.fsm_bytes, 31u << 16);
    EXPECT_TRUE(m.index->long_form());
    // Tries every 101st text in the map's order, beginning with the first.
    size_t i = 0;
    for (const auto& e : forward)
        if (i++ % 101 == 0) {
            EXPECT_EQ(as_set(m.lookup(e.first)), e.second) << readable(e.first);
        }
}

struct refusal {
    const char* what;
    std::string source;
    const char* message;
};

// Inputs that cannot be represented are refused, naming their line.
TEST(FsmWriterTest, SourcesThatCannotBeWrittenAreRefusedNamingTheLine) {
    const std::vector<refusal> rows = {
        {"no kind", "cat\tN\n", "line 1: an entry comes before the \"%kind\" line"},
        {"unknown kind", "%kind lexicon\n", "line 1: the kind \"lexicon\" is none of acceptor, transducer, grouper"},
        {"character beyond the coding", "%kind acceptor\ncat\tN\n\\uFF01\tN\n",
         "line 3: the character U+FF01 cannot be coded: an index holds characters from U+0001 to U+FEFF"},
        {"character above the BMP", "%kind transducer\n# a comment\nx\t\xF0\x9F\x98\x80\n",
         "line 3: the character U+1F600 cannot be coded"},
        {"NUL character", "%kind transducer\na\\u0000b\tab\n", "line 2: the character U+0000 cannot be coded"},
        {"no tab", "%kind acceptor\ncat N\n", "line 2: a TAB must separate the word from its tags"},
        {"no tags", "%kind acceptor\ncat\t\n", "line 2: the word \"cat\" has no tags"},
        {"tag in a word", "%kind acceptor\nc<X>at\tN\n", "line 2: the word \"c<X>at\" holds a tag"},
        {"two tabs", "%kind transducer\na\tb\tc\n", "line 2: one TAB must separate the upper text from the lower"},
        {"unclosed tag", "%kind transducer\na<N\tb\n", "line 2: a tag is not closed"},
        {"empty tag", "%kind transducer\na<>\tb\n", "line 2: a tag has an empty name"},
        {"stray close", "%kind transducer\na>\tb\n", "line 2: a '>' stands outside a tag"},
        {"bad UTF-8", "%kind transducer\na\xC3\tb\n", "line 2: the line is not UTF-8"},
        {"overlong UTF-8", "%kind transducer\na\xC0\xAF\tb\n", "line 2: the line is not UTF-8"},
        {"unknown machine", "%kind transducer\n%machine analyser\n", "line 2: \"analyser\" names no start state"},
        {"machine 255", "%kind transducer\n%machine 255\n", "line 2: \"255\" names no start state"},
        {"pattern without type", "%kind grouper\nDET N =>\n", "line 2: a pattern is \"TAG ... => TYPE\""},
        {"three contexts", "%kind grouper\nN => NP LEFT DET RIGHT V RIGHT P\n",
         "line 2: a pattern has at most two context conditions"},
        {"negative first", "%kind grouper\nN => NP LEFT-NOT DET RIGHT V\n",
         "line 2: a negative context condition must be the pattern's last"},
        {"empty context", "%kind grouper\nN => NP RIGHT\n", "line 2: a context condition has no tags"},
        {"word after type", "%kind grouper\nN => NP DET\n",
         "line 2: after the type come LEFT, RIGHT, LEFT-NOT or RIGHT-NOT conditions"},
    };
    for (const refusal& r : rows) {
        std::istringstream in(r.source);
        try {
            ostrale_fsm::compile_fsm_source(in);
            // Reached when the source compiles after all, which is a failure for these rows.
            ADD_FAILURE() << r.what;
        } catch (const fsm_write_error& e) {
            // The message must stand at the very start, so the line number is checked along with
            // the wording.
            EXPECT_EQ(std::string(e.what()).find(r.message), 0u) << r.what << ": " << e.what();
        }
    }
}

TEST(FsmWriterTest, TooManyTagsForTheCodingAreRefusedNamingTheLine) {
    // 60 columns at most, 1024 indices each: a tag beyond them cannot be coded.
    fsm_writer w(fsm_kind::acceptor);
    // The last argument is the line to name in an error, as there is no source text here. Each
    // name is T and one character of its own, the highest being U+EB5F, so the tags are distinct.
    for (unsigned i = 0; i < 60000; ++i) w.add_word(12, U"a", {U"T" + std::u32string(1, char32_t(0x100 + i))}, i + 1);
    try {
        w.build();
        ADD_FAILURE();
    } catch (const fsm_write_error& e) {
        // The first tags still fit, so the refusal must name a later line.
        EXPECT_GT(e.line(), 1u);
        EXPECT_NE(std::string(e.what()).find("beyond the coding's room"), std::string::npos) << e.what();
    }
}

TEST(FsmWriterTest, SourceNotation) {
    const std::vector<std::pair<std::string, std::u32string>> rows = {
        {"cat", U"cat"},
        {"cat<N><PL>", U"cat" + tagged(U"N") + tagged(U"PL")},
        {"a\\<b\\>c\\\\", U"a<b>c\\"},
        {"\\#x\\tx\\sx", U"#x\tx x"},
        {"\\u00e9t\\U00000041", U"\u00e9tA"},
        {"caf\xC3\xA9", U"caf\u00e9"},
    };
    for (const auto& r : rows) EXPECT_EQ(fsm_text(r.first), r.second) << r.first;
}

TEST(FsmWriterTest, SourceFilesCompileEveryKind) {
    // A tag may be written bare or in brackets, and both read the same. Entries after "%machine
    // stemmer" go to start state 27, so "cat" is N in the first machine and V in the second.
    std::istringstream acceptor(
        "# a tagged word list\n%kind acceptor\ncat\tN\nrun\tN V\nr\\u00fcn\t<V>\n%machine stemmer\ncat\tV\n");
    written_fsm a(ostrale_fsm::compile_fsm_source(acceptor));
    EXPECT_EQ(a.lookup(U"cat"), texts({tagged(U"N")}));
    EXPECT_EQ(as_set(a.lookup(U"run")), text_set({tagged(U"N"), tagged(U"V")}));
    EXPECT_EQ(a.lookup(U"r\u00fcn"), texts({tagged(U"V")}));
    EXPECT_EQ(a.lookup(U"cat", 27), texts({tagged(U"V")}));

    // Lines ending in CR LF and a blank line at the end must leave no trace in the texts.
    std::istringstream transducer("%kind transducer\r\ncats\tcat<N><PL>\r\nmen\tman<N><PL>\r\n\r\n");
    written_fsm t(ostrale_fsm::compile_fsm_source(transducer));
    EXPECT_EQ(t.lookup(U"men"), texts({U"man" + tagged(U"N") + tagged(U"PL")}));
    EXPECT_EQ(t.lookup(U"man" + tagged(U"N") + tagged(U"PL"), 12, true), texts({U"men"}));

    std::istringstream grouper("%kind grouper\nDET N => NP\nN => NP RIGHT-NOT N\n");
    written_fsm g(ostrale_fsm::compile_fsm_source(grouper));
    EXPECT_TRUE(g.index->strict_with_tags());
    EXPECT_NE(g.index->type_class(), ostrale::fsmindex::absent);
    EXPECT_NE(g.index->right_not_class(), ostrale::fsmindex::absent);
    EXPECT_EQ(g.index->left_class(), ostrale::fsmindex::absent) << "markers only when used";
}

// The command writes the file only when the whole source compiles.
TEST(FsmWriterTest, CommandLeavesNoFileForARefusedSource) {
    ostrale_test::platform_data_dir dir;
    std::string good = dir.path() + "/good.txt", bad = dir.path() + "/bad.txt";
    std::ofstream(good) << "%kind transducer\ncats\tcat\n";
    std::ofstream(bad) << "%kind transducer\ncats\tcat\ndogs\n";
    std::string command = std::string(OSTRALE_BINARY_DIR) + "/fsmcompile ";
    std::string out = dir.path() + "/out.fsm";
    // The refused source runs first, as the good one writes to the same path and would hide a
    // missing or leftover file.
    EXPECT_NE(std::system((command + bad + " " + out + " 2>/dev/null").c_str()), 0);
    EXPECT_FALSE(std::ifstream(out).good());
    EXPECT_EQ(std::system((command + good + " " + out + " 2>/dev/null").c_str()), 0);
    std::ifstream in(out, std::ios::binary);
    std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    written_fsm m(file);
    EXPECT_EQ(m.lookup(U"cats"), texts({U"cat"}));
}

}  // namespace
