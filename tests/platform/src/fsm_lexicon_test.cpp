#include "fsmlexicon.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../common/allocation-failure.h"
#include "fsm_fixture.h"
#include "fsm_written.h"
#include "ostrale-file-access.h"
#include "ostrale-platform-implementation.h"
#include "platform_memory_accessor.h"
#include "wordseg.h"

namespace ostrale {
namespace {

using ostrale_test::bytes;
using ostrale_test::fsm_block_length;
using ostrale_test::fsm_block_start;
using ostrale_test::fsm_fixture;
using ostrale_test::fsm_node;
namespace cls = ostrale_test::fsm_class;

typedef std::vector<std::string> texts;

// An index with a lexicon over it, and the sequence lookups fill.
struct machine : ostrale_test::written_fsm {
    explicit machine(const fsm_fixture& f) : written_fsm(f.build()) {}

    texts lookup(const std::string& word, start_state_code code = 12, bool inverse = false, bool first_only = false) {
        results.clear();
        std::vector<character> c = ostrale_test::fsm_chars(word);
        sequence<text>::iterator found =
            lexicon->lookup(text(c.data(), static_cast<uint>(c.size())), code, inverse, first_only, results.end(), arena);
        texts out;
        for (sequence<text>::iterator i = results.begin(); i != results.end(); ++i)
            out.push_back(ostrale_test::fsm_show(*i));
        EXPECT_TRUE(found == (out.empty() ? results.end() : results.begin())) << word;
        return out;
    }

    sequence<text> results{arena};
};

fsm_fixture acceptor() {
    fsm_fixture f;
    f.add_tagged_word(12, "cat", {"N"});
    f.add_tagged_word(12, "run", {"N", "V"});
    f.add_tagged_word(12, "go", {"V"});
    return f;
}

// Analyses of surface words: cats -> cat<N><PL>, runs -> run<V> and
// run<N><PL>; words end in EOS.
fsm_fixture analyzer() {
    fsm_fixture f;
    f.transducer = true;
    f.with_eos = true;
    auto add = [&f](const std::string& surface, const std::string& stem, const std::vector<std::string>& tags) {
        bytes upper = f.word(surface), lower = f.word(stem);
        upper.push_back(cls::eos);
        lower.push_back(cls::tagsep);
        for (const std::string& t : tags) {
            bytes b = f.tag(t);
            lower.insert(lower.end(), b.begin(), b.end());
        }
        f.add_pair_path(12, upper, lower);
    };
    add("cats", "cat", {"N", "PL"});
    add("runs", "run", {"V"});
    add("runs", "run", {"N", "PL"});
    return f;
}

TEST(FsmLexiconTest, StrictAcceptorListsTheTagsOfAWord) {
    machine m(acceptor());
    EXPECT_TRUE(m.index->strict_with_tags());
    EXPECT_EQ(m.lookup("cat"), texts({"<N>"}));
    EXPECT_EQ(m.lookup("run"), texts({"<N>", "<V>"})) << "a chain's shorter tag first";
    EXPECT_EQ(m.lookup("go"), texts({"<V>"})) << "a tag node with two filler nodes, final at the second";
    EXPECT_EQ(m.lookup("ca"), texts());
    EXPECT_EQ(m.lookup("dog"), texts());
    EXPECT_EQ(m.lookup("cAt"), texts()) << "a character outside the alphabet";
}

// Tags listed by a table after *TAGSEP*: N and ADJ, whose entry ADJ is
// not final but its exception is.
TEST(FsmLexiconTest, StrictAcceptorListsTagsFromATable) {
    for (bool excepted : {false, true}) {
        fsm_fixture f;
        f.add_tagged_word(12, "cat", {});
        fsm_node& tagsep = f.machines[12].child(cls::letter('c')).child(cls::letter('a')).child(cls::letter('t')).child(cls::tagsep);
        fsm_node& table = tagsep.add(cls::tablelabel);
        table.add(cls::tag, true);
        table.add(cls::tag2, false).add(cls::filler, true);
        if (excepted) tagsep.add(cls::tag2, true);
        machine m(f);
        EXPECT_EQ(m.lookup("cat"), excepted ? texts({"<N>", "<ADJ>"}) : texts({"<N>", "<OTHERSYMBOL>"}));
    }
}

TEST(FsmLexiconTest, ForwardTransducerGivesAnalyses) {
    machine m(analyzer());
    EXPECT_FALSE(m.index->strict_with_tags());
    EXPECT_EQ(m.lookup("cats"), texts({"cat<N><PL>"}));
    EXPECT_EQ(m.lookup("runs"), texts({"run<V>", "run<N><PL>"}));
    EXPECT_EQ(m.lookup("runs", 12, false, true), texts({"run<V>"})) << "first only";
    EXPECT_EQ(m.lookup("run"), texts());
    EXPECT_EQ(m.lookup("cat<N>"), texts()) << "a word with a tag the machine does not read";
}

// The analyzer under code 12, cats -> kitten under code 28, and under code
// 27 a machine behind a flag instruction, which has no decoded form: a
// lexicon keeps the decoded machine of the start code it last used.
fsm_fixture three_machines() {
    fsm_fixture f = analyzer();
    bytes cats = f.word("cats");
    cats.push_back(cls::eos);
    f.add_pair_path(28, cats, f.word("kitten"));
    fsm_node& root = f.machines[27];
    root.cls = cls::filler;
    root.add(cls::instr).add(cls::operand(0, 0)).add(cls::letter('a')).add(cls::eos, true);
    return f;
}

TEST(FsmLexiconTest, ForwardLookupsSwitchingStartCodesWalkTheirOwnMachines) {
    machine m(three_machines());
    const fsm_decoded_form* decoded = m.index->decoded_form();
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->find(m.index->start_state(12)));
    EXPECT_TRUE(decoded->find(m.index->start_state(28)));
    EXPECT_FALSE(decoded->find(m.index->start_state(27)));
    struct row {
        start_state_code code;
        const char* word;
        texts expected;
    };
    const std::vector<row> rows = {
        {12, "cats", {"cat<N><PL>"}}, {28, "cats", {"kitten"}}, {27, "a", {"a"}},     {27, "cats", {}},
        {12, "runs", {"run<V>", "run<N><PL>"}}, {28, "runs", {}}, {12, "a", {}}, {28, "cats", {"kitten"}},
    };
    for (int round = 0; round < 2; ++round)
        for (const row& r : rows) EXPECT_EQ(m.lookup(r.word, r.code), r.expected) << r.code << " " << r.word;
}

// The analyzer with one more word, whose result is longer than a word form
// holds: its machine keeps none, and every lookup takes the decoded walk.
fsm_fixture analyzer_without_word_form() {
    fsm_fixture f = analyzer();
    bytes upper = f.word("long");
    upper.push_back(cls::eos);
    f.add_pair_path(12, upper, f.word(std::string(fsm_word_form::longest + 1, 'l')));
    return f;
}

// At every output and stack size the lexicon gives the results the walk
// through fsmindex's dispatch gives once its buffers are large enough. Over
// the decoded walk it ends with the buffers that walk first runs through in
// (sizes doubled from the given ones, as the lexicon grows them); over a
// word form it needs none, and they stay as given.
TEST(FsmLexiconTest, LookupsOverflowAsTheWalkAtEveryBufferSize) {
    for (bool word_form : {true, false}) {
        auto fixture = [word_form] { return word_form ? analyzer() : analyzer_without_word_form(); };
        machine big(fixture());
        const index_start_state_block& block = big.index->start_state(12);
        ASSERT_TRUE(big.index->decoded_form());
        const fsm_decoded_form::machine* decoded = big.index->decoded_form()->find(block);
        ASSERT_TRUE(decoded);
        ASSERT_EQ(decoded->words != nullptr, word_form);
        // The walk through fsmindex's own dispatch: its results, or an empty
        // list and which of the two ran out.
        enum outcome { ran, output_full, stack_full };
        auto walk = [&](const std::string& word, uint output_size, uint stack_length, texts& got) {
            std::vector<character> c = ostrale_test::fsm_chars(word);
            std::vector<uchar> codes(64), output(output_size);
            std::vector<stack_record> stack(stack_length);
            big.index->string_to_codes(text(c.data(), static_cast<uint>(c.size())), codes.data(), 64, true, false);
            sequence<text> results(big.arena);
            got.clear();
            try {
                big.index->fst_lookup_forward(codes.data(), output.data(), output_size, block, stack.data(),
                                              stack_length, big.arena, results.end(), false);
            } catch (const buffer_overflow&) {
                return output_full;
            } catch (const stack_overflow&) {
                return stack_full;
            }
            for (sequence<text>::iterator i = results.begin(); i != results.end(); ++i)
                got.push_back(ostrale_test::fsm_show(*i));
            return ran;
        };
        for (const char* word : {"runs", "cats", "run", "dog"}) {
            for (uint output_size = 1; output_size <= 10; ++output_size) {
                for (uint stack_length = 1; stack_length <= 4; ++stack_length) {
                    uint o = output_size, s = stack_length;
                    texts expected;
                    for (outcome k; (k = walk(word, o, s, expected)) != ran;) (k == output_full ? o : s) *= 2;
                    machine m(fixture());
                    m.lexicon.reset(new fsm_lexicon(m.heap, *m.index, 64, output_size, stack_length));
                    const std::string where = std::string(word) + " " + std::to_string(output_size) + " " +
                                              std::to_string(stack_length) + (word_form ? " word form" : " walk");
                    EXPECT_EQ(m.lookup(word), expected) << where;
                    EXPECT_EQ(m.lexicon->output_buffer_size(), word_form ? output_size : o) << where;
                    EXPECT_EQ(m.lexicon->stack_size(), word_form ? stack_length : s) << where;
                }
            }
        }
    }
}

TEST(FsmLexiconTest, InverseTransducerGeneratesSurfaceWords) {
    machine m(analyzer());
    EXPECT_EQ(m.lookup("cat<N><PL>", 12, true), texts({"cats"}));
    EXPECT_EQ(m.lookup("run<V>", 12, true), texts({"runs"}));
    EXPECT_EQ(m.lookup("run<V><PL>", 12, true), texts());
}

TEST(FsmLexiconTest, ResultsGoBeforeWhereWhichKeepsItsPlace) {
    machine m(analyzer());
    text marker;
    m.results.push_back(marker);
    sequence<text>::iterator where = m.results.begin();
    std::vector<character> runs = ostrale_test::fsm_chars("runs");
    text word(runs.data(), 4);
    sequence<text>::iterator first = m.lexicon->lookup(word, 12, false, false, where, m.arena);
    EXPECT_EQ(ostrale_test::fsm_show(*first), "run<V>");
    EXPECT_TRUE(++first != where);
    EXPECT_TRUE(++first == where);
    EXPECT_TRUE(where->characters() == nullptr);
    std::vector<character> none = ostrale_test::fsm_chars("dog");
    EXPECT_TRUE(m.lexicon->lookup(text(none.data(), 3), 12, false, false, where, m.arena) == where);
}

TEST(FsmLexiconTest, LookupRefusesBadStartStates) {
    machine strict(acceptor());
    std::vector<character> cat = ostrale_test::fsm_chars("cat");
    text word(cat.data(), 3);
    struct row {
        machine* m;
        start_state_code code;
        bool inverse;
        const char* message;
    };
    machine transducer(analyzer());
    const std::vector<row> rows = {
        {&strict, nonexistent_start_state, false,
         "assertion failed (function_code != nonexistent_start_state) in fsmlexicon"},
        {&strict, 12, true, "assertion failed (!(fsm_lookup && inverse_lookup)) in fsmlexicon"},
        {&transducer, 1, false, "assertion failed (start_state_code_valid(code)) in fsmread"},
    };
    for (const row& r : rows) {
        try {
            r.m->lexicon->lookup(word, r.code, r.inverse, false, r.m->results.end(), r.m->arena);
            ADD_FAILURE() << r.message;
        } catch (const internal_assertion_failure& f) {
            EXPECT_STREQ(f.what(), r.message);
        }
    }
    EXPECT_EQ(strict.lexicon->get_function_code("analyzer"), 12u);
    EXPECT_TRUE(strict.lexicon->valid_function_code(12));
    EXPECT_FALSE(strict.lexicon->valid_function_code(1));
    EXPECT_FALSE(strict.lexicon->valid_function_code(nonexistent_start_state));
}

// An identity path of n letters 'a' in which every letter but the last also
// has a pair a:b waiting: n - 1 choice points held at once.
fsm_fixture held_choices(size_t n) {
    fsm_fixture f;
    f.transducer = true;
    fsm_node* cur = &f.machines[12];
    cur->cls = cls::filler;
    for (size_t i = 0; i < n; ++i) {
        cur = &cur->child(cls::letter('a'));
        if (i + 1 < n) cur->child(cls::nid).child(cls::letter('b'));
    }
    cur->final = true;
    return f;
}

TEST(FsmLexiconTest, BuffersAndStackGrowAndTheWalkStartsOver) {
    // Words longer than a word form holds: the lookups take the walk.
    const uint n = fsm_word_form::longest + 1;
    {
        machine m(held_choices(n));
        m.lexicon.reset(new fsm_lexicon(m.heap, *m.index, 1024, 1024, n));
        EXPECT_EQ(m.lookup(std::string(n, 'a')), texts({std::string(n, 'a')}));
        EXPECT_EQ(m.lexicon->stack_size(), n) << "a stack of n records holds n - 1 choice points";
    }
    {
        machine m(held_choices(n + 1));
        m.lexicon.reset(new fsm_lexicon(m.heap, *m.index, 1024, 1024, n));
        EXPECT_EQ(m.lookup(std::string(n + 1, 'a')), texts({std::string(n + 1, 'a')}));
        EXPECT_EQ(m.lexicon->stack_size(), 2 * n);
    }
    {
        // Longer than both buffers: the word is encoded, and the output
        // written, after doublings.
        machine m(held_choices(1500));
        EXPECT_EQ(m.lookup(std::string(1500, 'a')), texts({std::string(1500, 'a')}));
        EXPECT_EQ(m.lexicon->input_buffer_size(), 2048u);
        EXPECT_EQ(m.lexicon->output_buffer_size(), 2048u);
    }
    {
        // "ab" is found, then a longer output overflows: the run starts over
        // without what the failed run found, so the word gives the same
        // results whatever the buffers' history.
        fsm_fixture f;
        f.transducer = true;
        f.add_pair_path(12, f.word("ab"), f.word("ab"));
        f.add_pair_path(12, f.word("ab"), f.word("ab" + std::string(1100, 'c')));
        machine m(f);
        EXPECT_EQ(m.lookup("ab"), texts({"ab", "ab" + std::string(1100, 'c')}));
        EXPECT_EQ(m.lexicon->output_buffer_size(), 2048u);
        EXPECT_EQ(m.lookup("ab"), texts({"ab", "ab" + std::string(1100, 'c')})) << "with the grown buffer";
    }
}

TEST(FsmLexiconTest, FlagInstructions) {
    fsm_fixture f;
    f.transducer = true;
    f.initial_flags = 3;  // register 0 holds 3
    auto start = [&f](unsigned code) -> fsm_node& {
        fsm_node& root = f.machines[code];
        root.cls = cls::filler;
        return root.add(cls::instr);
    };
    // Clear register 0, then set it to 2.
    start(12).add(cls::operand(0, 0)).add(cls::instr).add(cls::operand(0, 2)).add(cls::letter('a'), true);
    // Set it to 2 while it holds 3: fails.
    start(27).add(cls::operand(0, 2)).add(cls::letter('a'), true);
    // The first operand fails, its alternative (equal value) succeeds.
    fsm_node& alternatives = start(28);
    alternatives.add(cls::operand(0, 1)).add(cls::letter('a'), true);
    alternatives.add(cls::operand(0, 3)).add(cls::letter('b'), true);
    machine m(f);
    EXPECT_EQ(m.lookup("a", 12), texts({"a"}));
    EXPECT_EQ(m.lookup("a", 27), texts());
    EXPECT_EQ(m.lookup("a", 28), texts());
    EXPECT_EQ(m.lookup("b", 28), texts({"b"}));
}

class FsmTableTest : public ::testing::TestWithParam<uchar> {};

TEST_P(FsmTableTest, TablesMatchAndProduce) {
    fsm_fixture f;
    f.transducer = true;
    f.walk_flags_low = GetParam();
    fsm_node& root = f.machines[12];
    root.cls = cls::filler;
    // Input side: a table of b, c, f (the gap d, e), and the exception d.
    fsm_node& table = root.add(cls::tablelabel);
    for (char c : std::string("bcf")) table.add(cls::letter(c), true);
    root.add(cls::letter('d'), true);
    // Produced side: x -> a table of y, z whose z is replaced by its exception.
    fsm_node& x = root.add(cls::letter('x'));
    fsm_node& nid = x.add(cls::nid);
    fsm_node& produced = nid.add(cls::tablelabel);
    produced.add(cls::letter('y'), true);
    produced.add(cls::letter('z'), false);
    nid.add(cls::letter('z'), true);
    machine m(f);
    for (const char* found : {"b", "c", "f", "d"}) EXPECT_EQ(m.lookup(found), texts({found})) << found;
    for (const char* missing : {"a", "e", "g", "w"}) EXPECT_EQ(m.lookup(missing), texts()) << missing;
    EXPECT_EQ(m.lookup("x"), texts({"y", "z"}));
}

INSTANTIATE_TEST_SUITE_P(WalkFlags, FsmTableTest, ::testing::Values(uchar(0), uchar(0x40), uchar(0x20)));

class FsmReferenceTest : public ::testing::TestWithParam<bool> {};

TEST_P(FsmReferenceTest, ChildListsReachedByEveryKindOfReference) {
    fsm_fixture f;
    f.transducer = true;
    f.long_form = GetParam();
    f.add_pair_path(12, f.word("cats"), f.word("cats"));
    f.add_pair_path(12, f.word("cab"), f.word("cab"));
    fsm_node& c = f.machines[12].children[0];
    c.reference = fsm_node::one_byte;
    fsm_node& a = c.children[0];
    a.reference = fsm_node::two_byte;
    a.children[1].reference = fsm_node::inline_address;  // t
    machine m(f);
    EXPECT_EQ(m.lookup("cats"), texts({"cats"}));
    EXPECT_EQ(m.lookup("cab"), texts({"cab"}));
    EXPECT_EQ(m.lookup("cat"), texts());
}

INSTANTIATE_TEST_SUITE_P(Forms, FsmReferenceTest, ::testing::Values(false, true));

TEST(FsmLexiconTest, CorruptMachinesFailInsteadOfHanging) {
    fsm_fixture f;
    f.transducer = true;
    fsm_node& root = f.machines[12];
    root.cls = cls::filler;
    fsm_node& empty = root.add(cls::empty);
    empty.reference = fsm_node::inline_address;
    empty.add(cls::letter('a'), true);
    std::string file = f.build();
    size_t fsm = fsm_block_start(file);
    struct row {
        const char* what;
        size_t at;
        std::string patch;
        const char* message;
    };
    // The empty symbol's child list, at FSM bytes 2 to 4, made to lead back
    // to the empty symbol itself, or past the block's end.
    const std::vector<row> rows = {
        {"cycle", fsm + 2, std::string("\x0C\x00\x01", 3), "the index seems to be cyclic"},
        {"beyond", fsm + 2, std::string("\x0C\x7F\x00", 3), "ran past the end of the FSM block"},
    };
    for (const row& r : rows) {
        std::string damaged = file;
        damaged.replace(r.at, r.patch.size(), r.patch);
        machine m(fsm_fixture{});
        m.index = ostrale_test::load_fsm(damaged);
        m.lexicon.reset(new fsm_lexicon(m.heap, *m.index, 1024, 1024, 100));
        try {
            m.lookup("a");
            ADD_FAILURE() << r.what;
        } catch (const resource_mangled& e) {
            EXPECT_NE(std::string(e.what()).find(r.message), std::string::npos) << e.what();
            EXPECT_STREQ(e.identification(), "mem/english-std.segmenter");
        }
    }
}

// --- lent through the platform -------------------------------------------------------------------

TEST(FsmLexiconPoolTest, LexiconsAreLentOverOneCachedIndex) {
    new_delete_memory_allocator heap;
    ostrale_test::memory_accessor files;
    files.put("mem/english-std.segmenter", analyzer().build());
    files.put("mem/english-std.abbrev", "not an index");
    platform_implementation platform(heap, files, platform_threading_enabled);
    file_spec segmenter("std", "segmenter"), abbrev("std", "abbrev");

    fsm_lexicon& first = platform.get_fsm_lexicon(segmenter, "english", nullptr);
    fsm_lexicon& second = platform.get_fsm_lexicon(segmenter, "english", nullptr);
    EXPECT_NE(&first, &second);
    EXPECT_EQ(&first.get_index(), &second.get_index());
    EXPECT_EQ(&first.get_index(), &platform.get_fsmindex(segmenter, "english", nullptr));
    EXPECT_STREQ(first.get_index().name(), "mem/english-std.segmenter");
    EXPECT_EQ(files.gets_of("mem/english-std.segmenter"), 1);

    suballocator arena(1024, 2.0f);
    sequence<text> results(arena);
    std::vector<character> cats = ostrale_test::fsm_chars("cats");
    first.lookup(text(cats.data(), 4), first.get_function_code("analyzer"), false, false, results.end(), arena);
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(ostrale_test::fsm_show(*results.begin()), "cat<N><PL>");

    platform.release_fsm_lexicon(second, segmenter, "english", nullptr);
    EXPECT_EQ(&platform.get_fsm_lexicon(segmenter, "english", nullptr), &second);
    platform.release_fsm_lexicon(second, segmenter, "english", nullptr);
    EXPECT_THROW(platform.release_fsm_lexicon(second, segmenter, "english", nullptr), internal_assertion_failure);
    platform.release_fsm_lexicon(first, segmenter, "english", nullptr);
    EXPECT_EQ(platform.pool_size_fsm_lexicon(), 2u);

    try {
        platform.get_fsm_lexicon(abbrev, "english", nullptr);
        ADD_FAILURE();
    } catch (const resource_mangled& f) {
        EXPECT_STREQ(f.identification(), "mem/english-std.abbrev");
    }
    EXPECT_EQ(platform.pool_size_fsm_lexicon(), 2u);
    EXPECT_EQ(platform.cache_size(), 1u);
    EXPECT_EQ(files.opened(), files.closed());
}

// A holder gives its lexicon back from its destructor, which cannot report
// a failure: the giving back takes no memory, so a loan goes back also when
// memory has run out, and the next borrower gets that lexicon again.
TEST(FsmLexiconPoolTest, ALoanGoesBackWhenMemoryHasRunOut) {
    new_delete_memory_allocator heap;
    ostrale_test::memory_accessor files;
    files.put("mem/english-std.segmenter", analyzer().build());
    platform_implementation platform(heap, files, platform_threading_enabled);
    file_spec segmenter("std", "segmenter");
    fsm_lexicon* lent = nullptr;
    for (long n = 0; n < 3; ++n) {
        std::unique_ptr<fsm_lexicon_resource> holder(
            new fsm_lexicon_resource(platform, &segmenter, "english", nullptr));
        if (lent) {
            EXPECT_EQ(&holder->get(), lent) << "allocation " << n;
        }
        lent = &holder->get();
        ostrale_test::array_new_failure failing(n);
        holder.reset();
    }
    EXPECT_EQ(platform.pool_size_fsm_lexicon(), 1u);
    EXPECT_EQ(&platform.get_fsm_lexicon(segmenter, "english", nullptr), lent);
    platform.release_fsm_lexicon(*lent, segmenter, "english", nullptr);
}

// Threads borrow lexicons at once; all of them read the one cached index.
TEST(FsmLexiconPoolTest, ThreadsLookUpThroughOneSharedIndex) {
    new_delete_memory_allocator heap;
    ostrale_test::memory_accessor files;
    files.put("mem/english-std.segmenter", analyzer().build());
    platform_implementation platform(heap, files, platform_threading_enabled);
    file_spec segmenter("std", "segmenter");
    std::vector<std::thread> threads;
    std::vector<int> found(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            std::vector<character> runs = ostrale_test::fsm_chars("runs");
            for (int i = 0; i < 50; ++i) {
                fsm_lexicon& lexicon = platform.get_fsm_lexicon(segmenter, "english", nullptr);
                suballocator arena(1024, 2.0f);
                sequence<text> results(arena);
                lexicon.lookup(text(runs.data(), 4), 12, false, false, results.end(), arena);
                for (sequence<text>::iterator r = results.begin(); r != results.end(); ++r) ++found[t];
                platform.release_fsm_lexicon(lexicon, segmenter, "english", nullptr);
            }
        });
    for (std::thread& t : threads) t.join();
    for (int n : found) EXPECT_EQ(n, 100);
    EXPECT_EQ(files.gets_of("mem/english-std.segmenter"), 1);
    EXPECT_LE(platform.pool_size_fsm_lexicon(), 4u);
}

}  // namespace
}  // namespace ostrale
