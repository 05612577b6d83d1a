/*
 * Exercises lexicons that answer a word from finite-state lexicons and client dictionaries, alone
 * or combined by union, priority union or composition. The fixture puts small resources into an
 * in-memory accessor; a test then describes a tree with a lexicon_spec, borrows a lexicon for it
 * from the platform's pool, looks words up through its root node and gives it back. Besides the
 * results and their order, the tests check the lending itself: reuse, separate finite-state
 * lexicons per borrower, shared files, and cleaning up after failures. A lexicon counts in the
 * pool whether it is lent or free, which the pool sizes below rely on.
 */
#include "lexicon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "dict_fixture.h"
#include "fsm_fixture.h"
#include "ostrale-file-access.h"
#include "ostrale-byte-stream.h"
#include "ostrale-facades.h"
#include "ostrale-plain-text-generator.h"
#include "ostrale-resource-configuration.h"
#include "platform_memory_accessor.h"

namespace ostrale {
namespace {

using ostrale_test::analysed;
using ostrale_test::dict_file;
using ostrale_test::dict_list;
using ostrale_test::fsm_fixture;

typedef std::vector<std::string> texts;

// A word-to-word transducer from its pairs, searched from "analyzer".
std::string transducer(const std::vector<std::pair<std::string, std::string>>& pairs, unsigned code = 12) {
    // The code ties the paths to a start state. Paths under the default are found from "analyzer",
    // while the abbrev resource passes 1 and so has no such state. Two pairs with the same left
    // side give two results for that word.
    fsm_fixture f;
    f.transducer = true;
    for (const auto& p : pairs) f.add_pair_path(code, f.word(p.first), f.word(p.second));
    return f.build();
}

// The data directory: two finite-state lexicons (surface to base, base to
// a gloss), one without an "analyzer" state, and a client dictionary.
class LexiconTest : public ::testing::Test {
protected:
    // The vocabularies overlap on purpose, so a result tells which resource answered: "runs" gives
    // run and ran in the segmenter but runner in the dictionary, "went" and "saw" are in the
    // dictionary alone, and the stemmer knows "cat" and "run" but not "ran". File names are built
    // as language, "-", "std", "." and type.
    LexiconTest() {
        files.put("mem/english-std.segmenter", transducer({{"cats", "cat"}, {"runs", "run"}, {"runs", "ran"}}));
        files.put("mem/english-std.stemmer", transducer({{"cat", "feline"}, {"run", "go"}}));
        files.put("mem/english-std.abbrev", transducer({{"cat", "cat"}}, 1));
        files.put("mem/english-std.sample-cd",
                  dict_file({dict_list("explicit-pair-list",
                                       {analysed("cats", "cat"), analysed("runs", "runner"), analysed("went", "go"),
                                        analysed("saw", "see"), analysed("saw", "saw"), analysed("saw", "sew")})}));
    }

    // Passes false for the last flag, so Chinese and Japanese take the stemmer branch; a test that
    // wants the ordinary tree for them calls get_lexicon itself. What is lent here stays lent
    // until it is released.
    lexicon& lend(const lexicon_spec& spec, const char* language = "english") {
        return platform.get_lexicon(spec, language, nullptr, false);
    }

    // The results of one lookup, each shown in letters, checked to stand
    // before the caller's position, which keeps its place after a marker.
    texts lookup(lexicon& l, const std::string& word) {
        // Results live in this arena and go with it on return, so they are copied out as strings
        // first.
        suballocator arena(1024, 2.0f);
        sequence<text> results(arena);
        results.push_back(text());
        // An empty text serves as the marker. Stepping back from end() makes where designate it,
        // so the results must be inserted before an existing element and not just appended.
        sequence<text>::iterator where = results.end();
        --where;
        std::vector<character> c = ostrale_test::fsm_chars(word);
        // The lookup returns the first inserted element, or where itself if it found nothing. As
        // the marker was alone in the sequence, a first result has to be results.begin().
        sequence<text>::iterator first = l.root->lookup(where, arena, text(c.data(), static_cast<uint>(c.size())));
        texts out;
        for (sequence<text>::iterator i = first; i != where; ++i) out.push_back(ostrale_test::fsm_show(*i));
        EXPECT_TRUE(first == (out.empty() ? where : results.begin())) << word;
        EXPECT_TRUE(where->characters() == nullptr) << "where still designates the marker";
        return out;
    }

    // heap and files must be declared before platform, which is constructed from them and closes
    // its resources in files when it is destroyed.
    new_delete_memory_allocator heap;
    ostrale_test::memory_accessor files;
    platform_implementation platform{heap, files, platform_threading_enabled};
    file_spec segmenter{"std", "segmenter"};
    file_spec stemmer{"std", "stemmer"};
    file_spec abbrev{"std", "abbrev"};
    file_spec dictionary{"std", "sample-cd"};
};

// Each kind of spec over the same lexicons: what one word gives.
struct tree_case {
    // Becomes the test's name through the generator at the end of the list, so it must be unique
    // and a valid identifier.
    const char* name;
    lexicon_spec::combination_type type;  // simple: only the first resource
    int first, second;                    // 0 segmenter, 1 stemmer, 2 dictionary
    const char* word;
    texts expected;
    bool any_order = false;  // a dictionary's values of one key come in its own order
};

// Takes WithParamInterface and not TestWithParam, since the fixture already brings ::testing::Test
// and a second copy of that base would be ambiguous.
class LexiconTreeTest : public LexiconTest, public ::testing::WithParamInterface<tree_case> {};

TEST_P(LexiconTreeTest, LooksTheWordUp) {
    const tree_case& c = GetParam();
    const file_spec* resources[] = {&segmenter, &stemmer, &dictionary};
    // The one-resource constructor makes a simple spec; the other needs a combination type and two
    // resources. For simple cases the second index is ignored.
    std::unique_ptr<lexicon_spec> spec(
        c.type == lexicon_spec::simple ? new lexicon_spec(*resources[c.first])
                                       : new lexicon_spec(c.type, *resources[c.first], *resources[c.second]));
    lexicon& l = lend(*spec);
    // The parameter is const, and sorting needs a copy. Cases without any_order compare the order
    // too, which is part of what unions promise.
    texts expected = c.expected;
    for (int round = 0; round < 2; ++round) {  // a second lookup finds the same
        texts found = lookup(l, c.word);
        if (c.any_order) {
            std::sort(found.begin(), found.end());
            std::sort(expected.begin(), expected.end());
        }
        EXPECT_EQ(found, expected) << "round " << round;
    }
    // After two lookups the root node reports no bytes of its own, as the results went into the
    // caller's arena.
    EXPECT_EQ(l.root->get_bytes_allocated(), 0u);
    platform.release_lexicon(l);
}

// The trailing underscore is there because union is a keyword.
const lexicon_spec::combination_type simple = lexicon_spec::simple, composition = lexicon_spec::composition,
                                     union_ = lexicon_spec::simple_union, priority = lexicon_spec::priority_union;

// Worked through for "runs": the union of segmenter and dictionary puts the later child in front,
// giving runner, run, ran. The priority union with the dictionary first stops at runner. The
// composition turns the word into run and ran; the stemmer maps run to go and knows nothing of
// ran, so go is left. When a second stage finds nothing, as with cats to cat in the dictionary,
// the intermediate result is dropped.
INSTANTIATE_TEST_SUITE_P(
    Kinds, LexiconTreeTest,
    ::testing::Values(
        tree_case{"FsmForwardLookupKeepsAllResults", simple, 0, 0, "runs", {"run", "ran"}},
        tree_case{"DictionaryGivesEveryValueOfTheKey", simple, 2, 2, "saw", {"sew", "saw", "see"}, true},
        tree_case{"FsmFindsNothing", simple, 0, 0, "dogs", {}},
        tree_case{"DictionaryFindsNothing", simple, 2, 2, "dogs", {}},
        tree_case{"UnionPutsTheLastChildFirst", union_, 0, 2, "runs", {"runner", "run", "ran"}},
        tree_case{"UnionKeepsDuplicates", union_, 0, 2, "cats", {"cat", "cat"}},
        tree_case{"UnionOfOneFindingChild", union_, 0, 2, "went", {"go"}},
        tree_case{"UnionFindsNothing", union_, 0, 2, "dogs", {}},
        tree_case{"PriorityUnionStopsAtTheFirstFindingChild", priority, 2, 0, "runs", {"runner"}},
        tree_case{"PriorityUnionFallsThroughToTheSecond", priority, 2, 0, "went", {"go"}},
        tree_case{"PriorityUnionSecondWhenTheFirstFindsNothing", priority, 0, 2, "saw", {"sew", "saw", "see"}, true},
        tree_case{"PriorityUnionFindsNothing", priority, 0, 2, "dogs", {}},
        tree_case{"CompositionFeedsEveryResultOn", composition, 0, 1, "runs", {"go"}},
        tree_case{"CompositionOfDictionaryThenFsm", composition, 2, 1, "cats", {"feline"}},
        tree_case{"CompositionSecondStageFindsNothing", composition, 0, 2, "cats", {}},
        tree_case{"CompositionFirstStageFindsNothing", composition, 0, 1, "dogs", {}}),
    [](const ::testing::TestParamInfo<tree_case>& info) { return std::string(info.param.name); });

TEST_F(LexiconTest, NestedCombinationsAndChildOrder) {
    // priority-union(composition(segmenter, stemmer), dictionary)
    lexicon_spec spec(lexicon_spec::priority_union, segmenter, dictionary);
    // The combining constructor accepts two file specs here, so the outer spec is made with
    // placeholders and its children are then cleared and added anew. The order of adding matters:
    // the composition has to come before the dictionary to get priority.
    lexicon_spec inner(lexicon_spec::composition, segmenter, stemmer);
    spec.s_children.clear();
    spec.s_children.push_back(inner);
    spec.add(dictionary);
    lexicon& l = lend(spec);
    EXPECT_EQ(l.root->child_count(), 2u);
    // The dictionary also knows "cats", as cat, so feline proves that the composition was asked
    // first. "went" is not in the segmenter and falls through to the dictionary.
    EXPECT_EQ(lookup(l, "cats"), texts({"feline"}));
    EXPECT_EQ(lookup(l, "went"), texts({"go"}));
    // A union of three: each later child's block in front.
    lexicon_spec three(lexicon_spec::simple_union, segmenter, dictionary);
    // The stemmer comes last and would stand in front, but it does not know "runs", so the order
    // of the other two shows. "cat" is known to the stemmer alone.
    three.add(stemmer);
    lexicon& u = lend(three);
    EXPECT_EQ(lookup(u, "runs"), texts({"runner", "run", "ran"}));
    EXPECT_EQ(lookup(u, "cat"), texts({"feline"}));
    platform.release_lexicon(u);
    platform.release_lexicon(l);
}

TEST_F(LexiconTest, CombinationsWithoutChildrenFindNothing) {
    suballocator arena(1024, 2.0f);
    sequence<text> results(arena);
    std::vector<character> c = ostrale_test::fsm_chars("cats");
    text word(c.data(), 4);
    composition_spec_lookup composition;
    simple_union_spec_lookup union_node;
    priority_union_spec_lookup priority_node;
    // With no children, a lookup must return the position it was given and insert nothing, the
    // same answer as for an unknown word.
    for (spec_lookup* node : std::vector<spec_lookup*>{&composition, &union_node, &priority_node}) {
        EXPECT_TRUE(node->lookup(results.end(), arena, word) == results.end());
        EXPECT_TRUE(results.empty());
    }
}

TEST_F(LexiconTest, CompositionRenewsItsWorkArea) {
    lexicon_spec spec(lexicon_spec::composition, segmenter, stemmer);
    lexicon& l = lend(spec);
    // A cast to a reference throws std::bad_cast if the root is not a composition node, so the
    // test cannot go on with the wrong type.
    composition_spec_lookup& node = dynamic_cast<composition_spec_lookup&>(*l.root);
    // The first stage's results need room of their own. The bound is 131072 bytes; if the work
    // area were not renewed, 27 bytes kept per word would already pass it, since 5000 * 27 is
    // 135000.
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(lookup(l, "runs"), texts({"go"}));
    EXPECT_LE(node.work_bytes(), 2u * 65536u) << "the work arena does not grow with every word";
    platform.release_lexicon(l);
}

// --- lending and giving back ----------------------------------------------------------------------

// A finite-state node answers a word whose first character its index does
// not code without asking its finite-state lexicon: whatever the first
// character (letters, capitals, a symbol of the alphabet, Latin-1, beyond,
// a tag), the node finds what the finite-state lexicon finds.
TEST_F(LexiconTest, FsmNodeFindsWhatItsFiniteStateLexiconFinds) {
    fsm_fixture f;
    f.transducer = true;
    f.extra_symbols = "R-";  // one capital and a sign in the alphabet, the others not
    for (auto p : std::vector<std::pair<std::string, std::string>>{
             {"runs", "run"}, {"Runs", "Run"}, {"-s", "s"}, {"r", "r"}, {"R", "R"}})
        f.add_pair_path(12, f.word(p.first), f.word(p.second));
    files.put("mem/english-std.capitals", f.build());
    file_spec capitals{"std", "capitals"};
    lexicon_spec spec(capitals);
    lexicon& l = lend(spec);
    // Borrowed apart from the one inside the node. It must go back under the same spec, language
    // and identifier, as done at the end.
    fsm_lexicon& fsm = platform.get_fsm_lexicon(capitals, "english", nullptr);
    const start_state_code analyzer = fsm.get_function_code("analyzer");
    int found = 0;
    std::vector<uint> firsts;
    // Codes 0 to 299 cover Latin-1 and 44 characters beyond it. With the extra ones, each first
    // character is tried alone and before two endings, so words both inside and outside the
    // alphabet are compared.
    for (uint c = 0; c < 300; ++c) firsts.push_back(c);
    firsts.insert(firsts.end(), {0xE9u, 0x2010u, 0xFFFFu, character::tag_close});
    for (uint first : firsts)
        for (const char* rest : {"", "uns", "s"}) {
            std::vector<character> w = {character(first)};
            for (const char* r = rest; *r; ++r) w.push_back(character(uchar(*r)));
            const text word(w.data(), static_cast<uint>(w.size()));
            suballocator arena(1024, 2.0f);
            sequence<text> by_node(arena), by_fsm(arena);
            // Both sequences are empty, so inserting at end() fills them from begin() on. The node
            // and the finite-state lexicon must agree in order as well as content.
            l.root->lookup(by_node.end(), arena, word);
            fsm.lookup(word, analyzer, false, false, by_fsm.end(), arena);
            texts node_texts, fsm_texts;
            for (sequence<text>::iterator i = by_node.begin(); i != by_node.end(); ++i)
                node_texts.push_back(ostrale_test::fsm_show(*i));
            for (sequence<text>::iterator i = by_fsm.begin(); i != by_fsm.end(); ++i)
                fsm_texts.push_back(ostrale_test::fsm_show(*i));
            EXPECT_EQ(node_texts, fsm_texts) << first << " " << rest;
            // Counts words that were found, not results. Without the total, the comparison would
            // also pass if both sides found nothing at all.
            found += !node_texts.empty();
        }
    EXPECT_EQ(found, 5) << "runs, Runs, -s, r and R";
    platform.release_fsm_lexicon(fsm, capitals, "english", nullptr);
    platform.release_lexicon(l);
}

TEST_F(LexiconTest, LentFromThePoolAndGivenBack) {
    lexicon_spec spec(lexicon_spec::simple_union, segmenter, dictionary);
    lexicon& first = lend(spec);
    lexicon& second = lend(spec);
    // The first lexicon is still lent, so the second lending has to build another one.
    EXPECT_NE(&first, &second);
    EXPECT_EQ(first.get_lexicon_spec(), spec);
    EXPECT_NE(&first.get_lexicon_spec(), &spec) << "the lexicon keeps its own copy";
    EXPECT_STREQ(first.get_language(), "english");
    EXPECT_STREQ(first.get_identifier(), "");
    EXPECT_EQ(platform.pool_size_fsm_lexicon(), 2u) << "each lexicon borrows its own finite-state lexicon";
    // Two lexicons exist, but the resource files were fetched once: what is loaded from them is
    // shared, and the finite-state lexicons are not.
    EXPECT_EQ(files.gets_of("mem/english-std.segmenter"), 1);
    EXPECT_EQ(files.gets_of("mem/english-std.sample-cd"), 1);
    platform.release_lexicon(second);
    // The first is still out, so the released one is the one that can come back. Releasing it
    // twice is caught as an assertion failure and does not put it into the pool a second time.
    EXPECT_EQ(&lend(spec), &second);
    platform.release_lexicon(second);
    EXPECT_THROW(platform.release_lexicon(second), internal_assertion_failure);
    platform.release_lexicon(first);
    EXPECT_EQ(platform.pool_size_lexicon(), 2u);

    // The stemmer's lexicon shares the pool and the key.
    file_configuration configuration("std");
    // The pool hands out second although first was released after it, so reuse does not follow the
    // order of release. This lexicon is given back through its own method.
    EXPECT_EQ(&platform.get_one_word_stemmer_lexicon(configuration, spec, "english", nullptr, true), &second);
    platform.release_lexicon_spec_lexicon(second);
}

TEST_F(LexiconTest, ALexiconLentWithoutLanguageIsGivenBack) {
    files.put("mem/std.segmenter", transducer({{"cats", "cat"}}));
    // A language-independent spec leaves the language out of the file name, hence
    // "mem/std.segmenter".
    file_spec shared("std", "segmenter", file_spec::language_independent);
    lexicon_spec spec(shared);
    lexicon& l = lend(spec, nullptr);
    EXPECT_EQ(l.get_language(), nullptr);
    EXPECT_EQ(lookup(l, "cats"), texts({"cat"}));
    platform.release_lexicon(l);
    // Getting the same object again proves that the release with a null language found the entry
    // it was lent under.
    EXPECT_EQ(&lend(spec, nullptr), &l);
    platform.release_lexicon(l);
}

// A lexicon made with no language asks for its leaves under the
// no-language key: a client dictionary loads, and a finite-state index is
// the one every other user without a language gets.
TEST_F(LexiconTest, ALexiconWithoutLanguageKeysItsLeavesAsNoLanguage) {
    files.put("mem/std.segmenter", transducer({{"cats", "cat"}}));
    files.put("mem/std.sample-cd", dict_file({dict_list("explicit-pair-list", {analysed("went", "go")})}));
    file_spec shared_fsm("std", "segmenter", file_spec::language_independent);
    file_spec shared_dict("std", "sample-cd", file_spec::language_independent);
    lexicon_spec spec(lexicon_spec::simple_union, shared_fsm, shared_dict);
    for (const char* none : {static_cast<const char*>(nullptr), ""}) {
        // Made directly and not through the pool, so its destructor gives the leaves back at the
        // end of each round. A null and an empty language must behave alike.
        lexicon l(platform, spec, none, nullptr, nullptr, false, false);
        EXPECT_EQ(lookup(l, "went"), texts({"go"}));
        EXPECT_EQ(lookup(l, "cats"), texts({"cat"}));
    }
    // Null and "no_language" must lead to one and the same index object; different keys would load
    // the file again and fail the count below.
    EXPECT_EQ(&platform.get_fsmindex(shared_fsm, nullptr, nullptr),
              &platform.get_fsmindex(shared_fsm, "no_language", nullptr));
    EXPECT_EQ(files.gets_of("mem/std.segmenter"), 1) << "the file is read once";
    EXPECT_EQ(files.gets_of("mem/std.sample-cd"), 1);
}

TEST_F(LexiconTest, DestroyingThePlatformGivesEveryBorrowedLexiconBack) {
    // A platform of its own, held by pointer, lets the test destroy it while the file accessor is
    // still alive to be asked.
    std::unique_ptr<platform_implementation> own(new platform_implementation(heap, files, platform_threading_enabled));
    lexicon_spec spec(lexicon_spec::composition, segmenter, stemmer);
    own->get_lexicon(spec, "english", nullptr, false);  // still lent
    own->get_lexicon(spec, "english", nullptr, false);
    // Two lexicons with two finite-state leaves make four. Both are still lent when the cache is
    // reset, and the reset drops them all the same, so references obtained before it must not be
    // used afterwards.
    EXPECT_EQ(own->pool_size_fsm_lexicon(), 4u);
    own->reset_all_cache();
    EXPECT_EQ(own->pool_size_lexicon(), 0u);
    EXPECT_EQ(own->pool_size_fsm_lexicon(), 0u);
    lexicon& again = own->get_lexicon(spec, "english", nullptr, false);
    EXPECT_EQ(lookup(again, "cats"), texts({"feline"}));
    // One lexicon is still lent here. Destroying the platform must nevertheless close as many
    // files as were opened.
    own.reset();
    EXPECT_EQ(files.opened(), files.closed());
}

// --- the Chinese and Japanese branch ----------------------------------------------------------------

TEST_F(LexiconTest, ChineseAndJapaneseLexiconsTakeTheStemmerBranchAtTheRoot) {
    // The spec asks for a union of two resources that do not exist for these languages; the branch
    // is taken before the tree is built, so their absence plays no part.
    lexicon_spec spec(lexicon_spec::simple_union, segmenter, stemmer);
    file_configuration configuration("std");
    for (const char* language : {"japanese", "simplified-chinese", "traditional-chinese"}) {
        // No union is built: the stemmer branch goes for the CJK dictionary,
        // which this directory lacks, and nothing else is borrowed or loaded.
        EXPECT_THROW(platform.get_one_word_stemmer_lexicon(configuration, spec, language, nullptr, false),
                     resource_load_failure)
            << language;
        // The branch needs a configuration to find its dictionary. get_lexicon passes none, so the
        // same languages fail with an assertion and not with a load failure.
        EXPECT_THROW(lend(spec, language), assertion_failure) << language << ": no configuration";
    }
    // Failed attempts leave no lexicon behind in either pool and open no file.
    EXPECT_EQ(platform.pool_size_fsm_lexicon(), 0u);
    EXPECT_EQ(platform.pool_size_lexicon(), 0u);
    EXPECT_EQ(files.opened(), 0);

    // The second flag keeps the tree; the comparison is case-sensitive.
    files.put("mem/Japanese-std.segmenter", transducer({{"cats", "cat"}}));
    // "Japanese" is not recognised as one of the special languages, so the ordinary tree is built.
    // The file name takes the language as spelled, which is why two files are needed.
    lexicon& capital = lend(lexicon_spec(segmenter), "Japanese");
    EXPECT_EQ(lookup(capital, "cats"), texts({"cat"}));
    platform.release_lexicon(capital);
    files.put("mem/japanese-std.segmenter", transducer({{"cats", "cat"}}));
    lexicon& kept = platform.get_lexicon(lexicon_spec(segmenter), "japanese", nullptr, true);
    EXPECT_EQ(lookup(kept, "cats"), texts({"cat"}));
    platform.release_lexicon(kept);
}

// --- failures ---------------------------------------------------------------------------------------

TEST_F(LexiconTest, FsmWithoutAnalyzerStateIsMangledAndNothingStaysLent) {
    lexicon_spec spec(lexicon_spec::simple_union, segmenter, abbrev);
    // If the first attempt kept its two finite-state lexicons lent, the second would have to build
    // two more and the pool would hold four.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            lend(spec);
            FAIL();
        } catch (const resource_mangled& f) {
            EXPECT_STREQ(f.what(),
                         "All resources must  be valid with the  start_state_code of \"analyzer\" ");
            // The error names the file that lacks the state, not the first child of the union,
            // which is valid.
            EXPECT_STREQ(f.identification(), "mem/english-std.abbrev");
        }
        // Both finite-state lexicons went back: the second attempt reuses them.
        EXPECT_EQ(platform.pool_size_fsm_lexicon(), 2u);
    }
    // A lexicon whose construction failed must not be left in the pool, where a later lending
    // could receive it.
    EXPECT_EQ(platform.pool_size_lexicon(), 0u);
}

TEST_F(LexiconTest, BadSpecsFailClearly) {
    struct bad_case {
        const char* name;
        lexicon_spec spec;
        std::string message;
    };
    empty_resource_spec nothing;
    file_spec config("std", "config"), missing("std", "nothing");
    lexicon_spec in_union(lexicon_spec::simple_union, segmenter, config);
    // The same wrong type is tried at the root and below a union, so the check has to reach nested
    // resources too.
    std::vector<bad_case> cases = {
        {"configuration resource", lexicon_spec(config),
         "Only client dictionaries and fsm_lexicons are valid types for lexicon_spec"},
        {"configuration inside a union", in_union,
         "Only client dictionaries and fsm_lexicons are valid types for lexicon_spec"},
        {"simple spec without resource", lexicon_spec(nothing),
         "assertion failed (s_spec != 0) in ../inc/ostrale-platform"},
    };
    for (const bad_case& c : cases) {
        try {
            lend(c.spec);
            ADD_FAILURE() << c.name;
        } catch (const internal_assertion_failure& f) {
            // what() is compared with a std::string, so this compares the text and not pointers.
            // Two handlers are needed because the cases do not share one exception type.
            EXPECT_EQ(f.what(), c.message) << c.name;
        } catch (const assertion_failure& f) {
            EXPECT_EQ(f.what(), c.message) << c.name;
        }
    }
    // A resource of an allowed type whose file is absent is a load failure, kept apart from the
    // assertions above.
    EXPECT_THROW(lend(lexicon_spec(missing)), resource_load_failure);
    EXPECT_EQ(platform.pool_size_lexicon(), 0u);
    EXPECT_EQ(files.opened(), files.closed());
}

// The locale's plain-text generator borrows its list-item lexicon from the
// pool for its whole life.
TEST_F(LexiconTest, PlainTextGeneratorBorrowsItsListItemLexicon) {
    files.put("mem/std.list-item", transducer({{"li", "li"}}));
    files.put("mem/std.plaintext-config", "<maximum-segment-size><item key=\"64\"/></maximum-segment-size>");
    file_configuration configuration("std");
    byte_array_byte_stream stream;
    lexicon* borrowed = nullptr;
    {
        // The inner block ends the generator's life before the checks that follow, and with it the
        // lending of its lexicon.
        plain_text_generator generator(configuration, platform, stream, true);
        EXPECT_EQ(platform.pool_size_lexicon(), 1u);
        // The generator's lexicon is under "no_language", so the same spec and language ask for
        // the same pool entry. Since that one is out, a second is built and the size becomes 2;
        // had it been free, the size would have stayed 1.
        borrowed = &lend(configuration.list_item(), "no_language");
        platform.release_lexicon(*borrowed);
        EXPECT_EQ(platform.pool_size_lexicon(), 2u) << "the generator's lexicon is still lent";
    }
    // Both are free again: two lendings build nothing new.
    lexicon& a = lend(configuration.list_item(), "no_language");
    // Two lendings at once need two different lexicons. The size stays at 2, so one of them is the
    // generator's, now given back. Which comes first is left open, hence the test of both against
    // borrowed.
    lexicon& b = lend(configuration.list_item(), "no_language");
    EXPECT_NE(&a, &b);
    EXPECT_TRUE(&a == borrowed || &b == borrowed);
    EXPECT_EQ(platform.pool_size_lexicon(), 2u);
    platform.release_lexicon(a);
    platform.release_lexicon(b);
}

}  // namespace
}  // namespace ostrale
