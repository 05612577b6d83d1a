/*
 * Stems words against small lexicons built in memory and checks the stems, their order, their
 * count and the found flag. The fixture fills a file store, a platform reads from it and a
 * configuration names the stemmer's lexicon; a resource is made from these, and a handle on it is
 * passed to make each stem object. Stem objects are deleted before the resource they were made
 * with. Parameterised cases cover the case variants, and the other tests cover compounds, Korean
 * results, failures, reuse of lexicons and stem objects, threads, the helpers and the facade.
 */
#include "one-word-stemmer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dict_fixture.h"
#include "fsm_fixture.h"
#include "ostrale-facades.h"
#include "ostrale-file-access.h"
#include "platform_memory_accessor.h"

namespace ostrale {
namespace {

using ostrale_test::analysed;
using ostrale_test::dict_file;
using ostrale_test::dict_list;
using ostrale_test::dict_item;

typedef std::vector<std::string> texts;

// The stemmer lexicon of these tests: a finite-state stemmer together with
// a client dictionary, whose keys show which case variants were asked.
class stemmer_configuration : public file_configuration {
public:
    // Only the dictionary's name can be chosen; the finite-state file is the one named "stemmer"
    // either way. Passing "none-cd" therefore swaps the dictionary and keeps the shape of the
    // union.
    explicit stemmer_configuration(const char* dictionary_name = "stem-cd")
        : file_configuration("std"), dictionary{"std", dictionary_name}, s_stemmer(lexicon_spec::simple_union, fsm, dictionary) {}
    const lexicon_spec& stemmer() const override { return s_stemmer; }

    // Both specs must stay declared above s_stemmer: members are built in order of declaration,
    // and the constructor of s_stemmer is handed these two.
    file_spec fsm{"std", "stemmer"};
    file_spec dictionary;

private:
    lexicon_spec s_stemmer;
};

// Gives "going" two stems, itself and "go", and "runs" the stem "run". The keys hold small letters
// only, so a stem for a capitalised variant such as "Runs" has to come from the dictionary.
std::string stemmer_fsm() {
    ostrale_test::fsm_fixture f;
    f.transducer = true;
    for (auto p : std::vector<std::pair<std::string, std::string>>{{"going", "going"}, {"going", "go"}, {"runs", "run"}})
        f.add_pair_path(12, f.word(p.first), f.word(p.second));
    return f.build();
}

std::string stemmer_dictionary(const std::vector<dict_item>& items) {
    return dict_file({dict_list("explicit-pair-list", items)});
}

class OneWordStemmerTest : public ::testing::Test {
protected:
    // A spec such as {"std", "stemmer"} is found for English under "mem/english-std.stemmer", so a
    // name put here must match both the language a test passes and the names in the configuration.
    // English and Korean share the finite-state data and differ in their dictionaries.
    OneWordStemmerTest() {
        files.put("mem/english-std.stemmer", stemmer_fsm());
        // Many stems name the variant that was their key, so a result tells which lookups took
        // place: "RUNS" gives "v-upper", "Runs" gives "v-initial". There is no entry for "runs",
        // which the finite-state file answers. "ran" and "RAN" share one stem to show that it is
        // listed once.
        files.put("mem/english-std.stem-cd",
                  stemmer_dictionary({analysed("NASA", "v-as-is"), analysed("nasa", "v-lower"),
                                      analysed("Nasa", "v-initial"), analysed("Runs", "v-initial"),
                                      analysed("RUNS", "v-upper"), analysed("apple", "apple"),
                                      analysed("Apple", "v-initial"), analysed("ran", "run"), analysed("RAN", "run"),
                                      analysed("overrun", "over#run"), analysed("rerun", "#rerun"),
                                      analysed("1234", "number"), analysed("a1", "a-one"),
                                      analysed("A1", "A-one"), analysed("big", std::string(200, 'b')),
                                      analysed("1ab", "v-1ab"), analysed("1AB", "v-1AB"),
                                      analysed("footballs", "v-lower9"), analysed("Footballs", "v-initial9"),
                                      analysed("FOOTBALLS", "v-upper9"), analysed("z@[`{aza", "v-lower8"),
                                      analysed("Z@[`{aza", "v-initial8"), analysed("Z@[`{AZA", "v-upper8")}));
        files.put("mem/korean-std.stemmer", stemmer_fsm());
        // Both stems of "overruns" start with the six characters "[^CPD]" and differ in length, 14
        // against 15, so the choice of the shortest is visible. "short" gets a stem without the
        // tag and "SHORT" one with it.
        files.put("mem/korean-std.stem-cd",
                  stemmer_dictionary({analysed("overruns", "[^CPD]over#run"), analysed("overruns", "[^CPD]over#runs"),
                                      analysed("short", "ab"), analysed("SHORT", "[^CPD]long")}));
    }

    // The stems of one word, shown as letters; found() into *found.
    texts stems(const std::string& word, input_case variants, const char* language = "english",
                bool decompose = false, character delimiter = '#', bool* found = nullptr,
                const resource_configuration_interface* through = nullptr) {
        // A null through selects the fixture's own configuration. The resource is declared before
        // the stem object, so the stem object goes first on every way out, and the resource is
        // also given back when make_stem_word throws.
        std::unique_ptr<word_stemmer_resource_interface, void (*)(word_stemmer_resource_interface*)> resource(
            make_word_stemmer_resource(platform, through ? *through : configuration, language, nullptr, decompose,
                                       delimiter, false),
            &delete_word_stemmer_resource);
        // The handle does not own the resource; the unique_ptr above deletes it.
        word_stemmer_resource handle(resource.get());
        std::vector<character> c;
        // Where char is signed, '\xFC' is -4. The step through uchar makes it 252, which the
        // expected text "#252nd" further down relies on.
        for (char b : word) c.push_back(character(static_cast<uchar>(b)));  // a byte above 127 is Latin-1
        std::unique_ptr<stem_word_interface, void (*)(stem_word_interface*)> result(
            make_stem_word(text(c.data(), static_cast<uint>(c.size())), variants, handle), &delete_stem_word);
        texts out;
        for (sequence<text>::const_iterator i = result->first_stem(); i != result->end_stem(); ++i)
            out.push_back(ostrale_test::fsm_show(*i));
        // Sits in the helper so that each test stemming through it also checks that count agrees
        // with the iterated range.
        EXPECT_EQ(result->count(), out.size());
        if (found) *found = result->found();
        return out;
    }

    // heap and files must precede platform, which is built from them and has to be destroyed
    // before them. GoogleTest makes a new fixture for each test, so pool sizes do not carry over
    // from one test to the next.
    new_delete_memory_allocator heap;
    ostrale_test::memory_accessor files;
    platform_implementation platform{heap, files, platform_threading_enabled};
    stemmer_configuration configuration;
};

struct stem_case {
    // Becomes the last part of the test's name, so it must be unique among the cases and hold only
    // letters, digits or underscores.
    const char* name;
    const char* word;
    input_case variants;
    // Stems of equal length follow their character codes: "A-one" stands before "a-one" because
    // 'A' is 65 and 'a' is 97.
    texts expected;  // sorted, shorter first
};

class StemCaseTest : public OneWordStemmerTest, public ::testing::WithParamInterface<stem_case> {};

TEST_P(StemCaseTest, StemsOfTheVariants) {
    // Starts false, so the check below fails if the call never sets it.
    bool found = false;
    EXPECT_EQ(stems(GetParam().word, GetParam().variants, "english", false, '#', &found), GetParam().expected);
    EXPECT_TRUE(found);
}

// Folded "Runs" is looked up as "runs", "Runs" and "RUNS", giving "run", "v-initial" and
// "v-upper", which sort by length 3, 7, 9 into the expected list. In "Z@[`{azA" the characters
// '@', '[', '`' and '{' are the direct neighbours of A-Z and a-z, so a range check that is off by
// one would change them and miss the keys. "RAN" under mixed reaches "run" by two variants and
// must list it once.
INSTANTIATE_TEST_SUITE_P(
    Variants, StemCaseTest,
    ::testing::Values(stem_case{"FoldedLooksUpLowerInitialAndUpper", "Runs", input_case_folded,
                                {"run", "v-upper", "v-initial"}},
                      stem_case{"FoldedWithoutLettersOnce", "1234", input_case_folded, {"number"}},
                      stem_case{"MixedWithoutLettersOnce", "1234", input_case_mixed, {"number"}},
                      // The initial and upper variants are both "A1": its stem once.
                      stem_case{"FoldedInitialAndUpperAlike", "a1", input_case_folded, {"A-one", "a-one"}},
                      stem_case{"FoldedWithoutInitialStillUpper", "1Ab", input_case_folded, {"v-1AB", "v-1ab"}},
                      // Longer words, their characters taken four at a time, and the
                      // characters next to the letters' ranges.
                      stem_case{"FoldedLongWord", "fOOtballs", input_case_folded,
                                {"v-lower9", "v-upper9", "v-initial9"}},
                      stem_case{"FoldedNextToLetters", "Z@[`{azA", input_case_folded,
                                {"v-lower8", "v-upper8", "v-initial8"}},
                      stem_case{"MixedAllCapitals", "NASA", input_case_mixed, {"v-as-is", "v-lower", "v-initial"}},
                      stem_case{"LowerInitialLeavesALowerWord", "apple", input_case_lower_initial, {"apple"}},
                      stem_case{"LowerInitialLowersACapital", "Apple", input_case_lower_initial,
                                {"apple", "v-initial"}},
                      stem_case{"RaiseAddsInitialAndUpper", "runs", input_case_raise, {"run", "v-upper", "v-initial"}},
                      stem_case{"AsIsOnly", "Runs", input_case_as_is, {"v-initial"}},
                      stem_case{"OtherValuesAsIs", "Runs", input_case(9), {"v-initial"}},
                      stem_case{"SameStemOnce", "RAN", input_case_mixed, {"run"}},
                      stem_case{"ShorterFirst", "going", input_case_folded, {"go", "going"}},
                      stem_case{"CompoundKept", "overrun", input_case_folded, {"over#run"}}),
    [](const ::testing::TestParamInfo<stem_case>& info) { return std::string(info.param.name); });

// With no stem found, the input itself is the single result, its capital kept, and only the found
// flag tells this from a real stem. The empty word follows the same rule under folded input: one
// empty stem, not an empty list.
TEST_F(OneWordStemmerTest, UnknownWordComesBackUnchanged) {
    // Starts true, so the first check for false proves that the flag was written.
    bool found = true;
    EXPECT_EQ(stems("Dogs", input_case_folded, "english", false, '#', &found), texts({"Dogs"}));
    EXPECT_FALSE(found);
    EXPECT_EQ(stems("", input_case_folded, "english", false, '#', &found), texts({""}));
    EXPECT_FALSE(found);
}

TEST_F(OneWordStemmerTest, CompoundDelimiters) {
    // Sorting shorter first would give "run" before "over"; the pieces of a split compound are
    // exempt from that order.
    EXPECT_EQ(stems("overrun", input_case_folded, "english", true), texts({"over", "run"}))
        << "split: the pieces stay in their order";
    // Without splitting, the '#' inside the stem is replaced by the delimiter asked for. The cases
    // above pass '#' itself, which is why "over#run" appears unchanged there.
    EXPECT_EQ(stems("overrun", input_case_folded, "english", false, '+'), texts({"over+run"}));
    EXPECT_EQ(stems("rerun", input_case_folded, "english", false, '+'), texts({"#rerun"}))
        << "a stem that starts with the mark is left alone";
}

TEST_F(OneWordStemmerTest, KoreanCompoundResultIsTheShortestWithoutItsTag) {
    // Of "[^CPD]over#run" and "[^CPD]over#runs" the shorter is taken, its first six characters are
    // dropped, and the rest, "over#run", is then joined or split as for English.
    EXPECT_EQ(stems("overruns", input_case_folded, "korean", false, '+'), texts({"over+run"}));
    EXPECT_EQ(stems("overruns", input_case_folded, "korean", true), texts({"over", "run"}));
    // The upper variant's result stands first; the shortest lacks the tag.
    try {
        // The lower variant gives "ab" and the upper one "[^CPD]long". The shortest, "ab", has 2
        // characters and so cannot hold the six-character tag: 2 > 6 fails and the call throws
        // instead of cutting.
        stems("short", input_case_folded, "korean");
        FAIL();
    } catch (const internal_assertion_failure& f) {
        EXPECT_STREQ(f.what(), "assertion failed (shortest_stem.length() > 6) in one-word-stemmer");
    }
}

TEST_F(OneWordStemmerTest, Failures) {
    // These three modes look at the word's first character, so an empty word fails the index
    // check, 0 < 0. Folded input accepts an empty word, as the test of unknown words shows.
    for (input_case c : {input_case_mixed, input_case_lower_initial, input_case_raise}) {
        try {
            stems("", c);
            ADD_FAILURE() << c;
        } catch (const internal_assertion_failure& f) {
            EXPECT_STREQ(f.what(), "assertion failed (n < character_count) in ../common/inc/ostrale-text");
        }
    }
    // A tagged stemmer whose file is missing: the platform's failure, nothing lent.
    uint lent = platform.pool_size_lexicon();
    file_configuration plain("std");
    EXPECT_THROW(make_word_stemmer_resource(platform, plain, "english", nullptr, false, '#', true),
                 resource_load_failure);
    EXPECT_EQ(platform.pool_size_lexicon(), lent);
    // A handle on null can be made; the failure comes when a stem object is asked for through it.
    // Both delete functions accept null and do nothing.
    word_stemmer_resource none(nullptr);
    std::vector<character> w = {'a'};
    EXPECT_THROW(make_stem_word(text(w.data(), 1), input_case_folded, none), assertion_failure);
    delete_stem_word(nullptr);
    delete_word_stemmer_resource(nullptr);
}

// The pool size counts lexicons that were made, whether lent or given back. Two resources alive
// together need one each, so it grows to 2. Once both are deleted, a third resource takes one of
// those back, and the size stays 2 instead of reaching 3.
TEST_F(OneWordStemmerTest, TheResourceKeepsItsLexiconLentForItsLife) {
    word_stemmer_resource_interface* resource =
        make_word_stemmer_resource(platform, configuration, "english", nullptr, false, '#', false);
    EXPECT_EQ(platform.pool_size_lexicon(), 1u);
    word_stemmer_resource_interface* second =
        make_word_stemmer_resource(platform, configuration, "english", nullptr, false, '#', false);
    EXPECT_EQ(platform.pool_size_lexicon(), 2u);
    delete_word_stemmer_resource(second);
    delete_word_stemmer_resource(resource);
    delete_word_stemmer_resource(make_word_stemmer_resource(platform, configuration, "english", nullptr, false, '#',
                                                            false));
    EXPECT_EQ(platform.pool_size_lexicon(), 2u) << "given back and lent again";
}

// A stem object given back is used again for the next word: it answers as a
// new one would, nothing left of the word before, also after a word whose
// stems took more than its first block.
TEST_F(OneWordStemmerTest, AStemObjectGivenBackAnswersAsANewOne) {
    std::unique_ptr<word_stemmer_resource_interface, void (*)(word_stemmer_resource_interface*)> resource(
        make_word_stemmer_resource(platform, configuration, "english", nullptr, false, '#', false),
        &delete_word_stemmer_resource);
    word_stemmer_resource handle(resource.get());
    // Copies the stems into strings before deleting the object, since they are read from it, and
    // deletes it before returning so that the next call can take the same object again.
    auto shown = [&](const std::string& word, bool& found) {
        std::vector<character> c(word.begin(), word.end());
        stem_word_interface* stems =
            make_stem_word(text(c.data(), static_cast<uint>(c.size())), input_case_folded, handle);
        texts out;
        for (sequence<text>::const_iterator i = stems->first_stem(); i != stems->end_stem(); ++i)
            out.push_back(ostrale_test::fsm_show(*i));
        EXPECT_EQ(stems->count(), out.size()) << word;
        found = stems->found();
        delete_stem_word(stems);
        return out;
    };
    bool found = false;
    // The order matters: the 200-character stem comes first, then an unknown word, then one with
    // two stems, so a leftover stem, count or found flag would show in the next answer. The second
    // round also puts the long stem into an object that has already served short ones.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(shown("big", found), texts({std::string(200, 'b')}));
        EXPECT_TRUE(found);
        EXPECT_EQ(shown("Dogs", found), texts({"Dogs"}));
        EXPECT_FALSE(found);
        EXPECT_EQ(shown("going", found), texts({"go", "going"}));
        EXPECT_TRUE(found);
    }
    // Two at once: one is the object given back, the other a new one.
    std::vector<character> a = {'r', 'u', 'n', 's'}, b = {'g', 'o', 'i', 'n', 'g'};
    stem_word_interface* first = make_stem_word(text(a.data(), 4), input_case_folded, handle);
    stem_word_interface* second = make_stem_word(text(b.data(), 5), input_case_folded, handle);
    // The first object is read only after the second was made. If both calls had received the same
    // object, this would show "go" instead of "run".
    EXPECT_EQ(ostrale_test::fsm_show(*first->first_stem()), "run");
    EXPECT_EQ(ostrale_test::fsm_show(*second->first_stem()), "go");
    delete_stem_word(first);
    delete_stem_word(second);
}

// Threads stemming at once, each through its own resource, get the stems a
// single thread gets: no two take the same given-back object.
TEST_F(OneWordStemmerTest, ThreadsStemAtOnceWithTheirOwnObjects) {
    const std::vector<std::string> words = {"Runs", "going", "Dogs", "big", "NASA", "apple"};
    std::vector<texts> expected;
    // Worked out on this thread before the others start; afterwards the threads only read it, so
    // it needs no lock.
    for (const std::string& w : words) expected.push_back(stems(w, input_case_folded));
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // The platform and configuration are shared by the threads, while the resource and its
            // handle belong to one thread. Making the resource inside the thread also has the four
            // take lexicons from the platform at the same time.
            word_stemmer_resource_interface* resource =
                make_word_stemmer_resource(platform, configuration, "english", nullptr, false, '#', false);
            word_stemmer_resource handle(resource);
            for (int round = 0; round < 200; ++round)
                for (size_t i = 0; i < words.size(); ++i) {
                    std::vector<character> c(words[i].begin(), words[i].end());
                    stem_word_interface* result =
                        make_stem_word(text(c.data(), static_cast<uint>(c.size())), input_case_folded, handle);
                    texts out;
                    for (sequence<text>::const_iterator s = result->first_stem(); s != result->end_stem(); ++s)
                        out.push_back(ostrale_test::fsm_show(*s));
                    // Giving the object back on each pass, 4 x 200 x 6 = 4800 times in all, keeps
                    // the threads competing for returned objects. The comparison uses the copied
                    // strings, so it may follow the deletion.
                    delete_stem_word(result);
                    if (out != expected[i]) ++wrong;
                }
            delete_word_stemmer_resource(resource);
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

// A stemming lexicon that is one finite-state lexicon is looked up without
// the lookup tree's calls, and its variants whose first character is not in
// the index's alphabet are not looked up: the stems, their order and the
// found flag are those of the same lexicon under a union with a dictionary
// that knows none of the words. English's index holds small letters only,
// German's also some capitals.
TEST_F(OneWordStemmerTest, AFiniteStateLexiconAloneStemsAsUnderATree) {
    ostrale_test::fsm_fixture f;
    f.transducer = true;
    // Adds the capitals that the keys "Runs", "RUNS" and "Going" need, so the German index accepts
    // some capitals as a first character.
    f.extra_symbols = "RUNSG";
    for (auto p : std::vector<std::pair<std::string, std::string>>{
             {"runs", "run"}, {"Runs", "Run"}, {"RUNS", "R"}, {"Going", "go"}, {"going", "going"}, {"sun", "sun"},
             {"runsrunsgo", "long"}})
        f.add_pair_path(12, f.word(p.first), f.word(p.second));
    files.put("mem/german-std.stemmer", f.build());
    const std::string none = stemmer_dictionary({analysed("zzzz", "zzzz")});
    files.put("mem/english-std.none-cd", none);
    files.put("mem/german-std.none-cd", none);
    // Names no dictionary, so the stemmer is the finite-state file alone. under_tree reads the
    // same file, but inside a union.
    file_configuration alone("std");
    stemmer_configuration under_tree("none-cd");
    for (const char* language : {"english", "german"})
        for (const std::string word : {"runs", "Runs", "RUNS", "rUNS", "going", "Going", "GOING", "sun", "Sun", "dogs",
                                       "1234", "-runs", "\xFCnd", "\xE9s", "", "RunsRunsGo", "runsRUNSgo"})
            for (input_case variants : {input_case_folded, input_case_mixed, input_case_raise, input_case_as_is}) {
                // Mixed and raise throw on an empty word, as the Failures test checks, so only the
                // two modes that accept it are compared.
                if (word.empty() && variants != input_case_folded && variants != input_case_as_is) continue;
                // The flags start with opposite values, so they cannot agree unless at least one
                // call has written its flag.
                bool found_alone = false, found_under_tree = true;
                const texts expected =
                    stems(word, variants, language, false, '#', &found_under_tree, &under_tree);
                EXPECT_EQ(stems(word, variants, language, false, '#', &found_alone, &alone), expected)
                    << language << " " << word << " " << variants;
                EXPECT_EQ(found_alone, found_under_tree) << language << " " << word << " " << variants;
            }
    // In German the variants "RUNS", "Runs" and "runs" each have a key, giving "R", "Run" and
    // "run". English knows only "runs", so one stem is left. These fixed answers guard against
    // both configurations being wrong in the same way.
    EXPECT_EQ(stems("rUNS", input_case_folded, "german", false, '#', nullptr, &alone), texts({"R", "Run", "run"}));
    EXPECT_EQ(stems("rUNS", input_case_folded, "english", false, '#', nullptr, &alone), texts({"run"}));
    EXPECT_EQ(stems("\xFCnd", input_case_folded, "english", false, '#', nullptr, &alone), texts({"#252nd"}));
}

// Helpers on their own: the edges the stemmer's texts rarely reach.
TEST(StemmerUtilsTest, DecomposeAndReplace) {
    suballocator arena(1024, 2.0f);
    sequence<text> list(arena);
    std::vector<character> c = {'#', 'a', '#', '#', 'b', '#'};
    list.push_back(text(c.data(), 6));
    // The four marks in "#a##b#" give five pieces, the empty ones at the ends and between
    // neighbouring marks included. The pieces are put before the stem, which itself stays in the
    // list as the last entry.
    EXPECT_TRUE(stemmer_utils::decompose_stem(list.begin(), '#'));
    texts pieces;
    for (sequence<text>::iterator i = list.begin(); i != list.end(); ++i) pieces.push_back(ostrale_test::fsm_show(*i));
    EXPECT_EQ(pieces, texts({"", "a", "", "b", "", "#a##b#"}));

    std::vector<character> d = {'a', '#', 'b'};
    stemmer_utils::replace_delim(d.data(), 3, '#', '+');
    EXPECT_EQ(d[1].code(), uint('+'));
    // A length of 0 must leave the characters alone, so the '+' written by the call before is
    // still there.
    stemmer_utils::replace_delim(d.data(), 0, '+', '-');
    EXPECT_EQ(d[1].code(), uint('+'));
    EXPECT_EQ(make_init_uppercase_word(text(d.data(), 3), arena)[0].code(), uint('A'));
    // An empty text has no character that is not a capital, so it counts as all capitalised; a
    // caller that needs a letter must check the length itself.
    EXPECT_TRUE(is_all_capitalized(text()));
    EXPECT_EQ(make_lowercase_word(text(), arena).length(), 0u);
}

// The facade the driver stems through owns one stem object and answers as
// it does: the same stems in the same order, count and found flag.
TEST_F(OneWordStemmerTest, StemWordFacadeAnswersAsItsObject) {
    std::unique_ptr<word_stemmer_resource_interface, void (*)(word_stemmer_resource_interface*)> resource(
        make_word_stemmer_resource(platform, configuration, "english", nullptr, false, '#', false),
        &delete_word_stemmer_resource);
    word_stemmer_resource handle(resource.get());
    // Covers three kinds of answer: stems from both the dictionary and the finite-state file, two
    // stems of one key, and an unknown word whose found flag is false.
    for (const std::string word : {"Runs", "going", "unknown"}) {
        std::vector<character> c(word.begin(), word.end());
        text t(c.data(), static_cast<uint>(c.size()));
        stem_word facade(t, input_case_folded, handle);
        texts shown;
        for (sequence<text>::const_iterator i = facade.first_stem(); i != facade.end_stem(); ++i)
            shown.push_back(ostrale_test::fsm_show(*i));
        bool found = false;
        EXPECT_EQ(stems(word, input_case_folded, "english", false, '#', &found), shown) << word;
        EXPECT_EQ(facade.count(), shown.size()) << word;
        EXPECT_EQ(facade.found(), found) << word;
        // Reads the count through the base class as well, so the facade must answer the same when
        // used as a stem_word_interface.
        const stem_word_interface& as_interface = facade;
        EXPECT_EQ(as_interface.count(), shown.size()) << word;
    }
}

}  // namespace
}  // namespace ostrale
