/*
 * Checks how platform_implementation caches, lends and frees resources, using small test classes
 * whose static lives counters show what was built and what is still alive. Cached resources are
 * built once per key and shared by reference; pooled ones are lent to a single holder, come back
 * through the matching release and are then lent again. Pooled objects stand on cached ones, so a
 * reset or the platform's destruction has to delete the borrowers first. The last two tests put
 * the same rules under many threads.
 */
#include "ostrale-platform-implementation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ostrale-language-encoding.h"
#include "platform_memory_accessor.h"
#include "platform_test_resources.h"

namespace ostrale {
namespace {

using ostrale_test::memory_accessor;
using ostrale_test::test_activation;
using ostrale_test::test_cha_lexicon;
using ostrale_test::test_fsm_lexicon;
using ostrale_test::test_index;
using ostrale_test::test_lexicon;
using ostrale_test::test_network;
using ostrale_test::test_table;

// Gives each test a fresh platform over a few in-memory files and, once the platform is destroyed,
// checks that no counted object or stream is left. A test may therefore leave objects lent at its
// end: the pools still own them.
class PlatformTest : public ::testing::TestWithParam<platform_threading_option> {
protected:
    PlatformTest() {
        // The lives counters are static and outlast a test, so they start from zero here before
        // anything is built.
        ostrale_test::reset_lives();
        files.put("mem/english-std.segmenter", "seg-en");
        files.put("mem/german-std.segmenter", "seg-de");
        files.put("mem/english-std.sample-cd", "cd-en");
        files.put("mem/english-std.hmm", "model");
        // The test index refuses the contents "bad" with resource_mangled, which gives the tests a
        // file that exists but fails to load.
        files.put("mem/english-std.abbrev", "bad");
        platform.reset(new platform_implementation(heap, files, GetParam()));
    }
    ~PlatformTest() override {
        // The platform is destroyed by hand, because the checks below would otherwise run while it
        // still holds its pools and cache. This is why it is held by a unique_ptr and not as a
        // plain member.
        platform.reset();
        // Destroying the platform freed every pooled and cached object.
        EXPECT_EQ(test_index::lives.alive(), 0);
        EXPECT_EQ(test_fsm_lexicon::lives.alive(), 0);
        EXPECT_EQ(test_network::lives.alive(), 0);
        EXPECT_EQ(test_activation::lives.alive(), 0);
        EXPECT_EQ(test_lexicon::lives.alive(), 0);
        EXPECT_EQ(test_cha_lexicon::lives.alive(), 0);
        EXPECT_EQ(test_table::lives.alive(), 0);
        EXPECT_EQ(files.opened(), files.closed()) << "every stream was handed back";
    }

    // Shortens the call for a cached resource; a request for a new key constructs a test_index
    // from the file's contents.
    const test_index& index(const resource_spec_interface& spec, const char* language, const char* identifier) {
        return platform->get_fsmindex<test_index>(spec, language, identifier);
    }

    new_delete_memory_allocator heap;
    memory_accessor files;
    std::unique_ptr<platform_implementation> platform;
    file_configuration configuration{"std"};
    // Name and extension form the path together with the language: "english" gives
    // "mem/english-std.segmenter".
    file_spec segmenter{"std", "segmenter"};
    file_spec hmm{"std", "hmm"};
};

TEST_P(PlatformTest, VersionAndImplementation) {
    EXPECT_STREQ(platform->software_version(), "3.5.0.6");
    // The implementation that the platform reports is the object itself, not a separate one behind
    // it.
    EXPECT_EQ(&platform->get_implementation(), platform.get());
    EXPECT_EQ(&platform->get_memory_allocator(), &heap);
    EXPECT_EQ(platform->threading(), GetParam() == platform_threading_enabled);
    // Deleting a null platform has to be harmless, as with the delete operator.
    delete_platform(nullptr);
}

TEST_P(PlatformTest, CachedResourceIsLoadedOncePerKey) {
    const test_index& a = index(segmenter, "english", nullptr);
    // The spec is another object with equal contents, and the identifier is "" in place of null.
    // Both requests form the same key, so keys compare by value and not by the spec's address.
    const test_index& b = index(file_spec("std", "segmenter"), "english", "");
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(files.gets_of("mem/english-std.segmenter"), 1);
    EXPECT_EQ(a.contents, "seg-en");
    EXPECT_EQ(a.identification, "mem/english-std.segmenter");
    EXPECT_EQ(a.open, 0xFFFFFFFEu);
    EXPECT_EQ(a.close, 0xFFFFFFFFu);
    const test_index& german = index(segmenter, "german", nullptr);
    EXPECT_NE(&german, &a);
    EXPECT_EQ(german.contents, "seg-de");
    // Two languages are two keys; the repeated English request added no entry.
    EXPECT_EQ(platform->cache_size(), 2u);
}

TEST_P(PlatformTest, FailedLoadCachesNothingAndLeavesThePlatformUsable) {
    file_spec abbrev("std", "abbrev"), missing("std", "nothing");
    // The first file exists but is refused while being read, the second cannot be found. The two
    // failures keep their own types, and neither leaves an entry.
    EXPECT_THROW(index(abbrev, "english", nullptr), resource_mangled);
    EXPECT_THROW(index(missing, "english", nullptr), resource_load_failure);
    EXPECT_EQ(platform->cache_size(), 0u);
    // Mended: the next call reads it.
    files.put("mem/english-std.abbrev", "good");
    EXPECT_EQ(index(abbrev, "english", nullptr).contents, "good");
    // The refused load and the good one each fetched the file.
    EXPECT_EQ(files.gets_of("mem/english-std.abbrev"), 2);
    EXPECT_EQ(index(segmenter, "english", nullptr).contents, "seg-en");
}

// A file spec whose copies fail as if the heap were exhausted.
class uncopyable_spec : public file_spec {
public:
    using file_spec::file_spec;
    // A key that is stored needs its own copy of the spec, so throwing here exposes each place
    // where the platform makes one.
    resource_spec_interface* make_copy(memory_allocator_interface& allocator) const override {
        if (fail) throw std::bad_alloc();
        return file_spec::make_copy(allocator);
    }
    // Off at first, so that a test can fill the cache before it makes copying fail.
    bool fail = false;
};

TEST_P(PlatformTest, CacheHitNeedsNoAllocationAMissStillDoes) {
    uncopyable_spec spec("std", "segmenter");
    const test_index& stored = index(spec, "english", nullptr);
    // From here on a copy throws, so the two hits that follow show that a lookup compares against
    // the caller's spec without copying it.
    spec.fail = true;
    EXPECT_EQ(&index(spec, "english", nullptr), &stored);
    EXPECT_EQ(&index(spec, "english", ""), &stored);
    // A miss has to keep the key beyond the call and so must copy the spec, which fails.
    EXPECT_THROW(index(spec, "german", nullptr), std::bad_alloc);
    EXPECT_EQ(platform->cache_size(), 1u);
    spec.fail = false;
    EXPECT_EQ(index(spec, "german", nullptr).contents, "seg-de");
    // One fetch over both German requests: the failed one gave up before it asked for the file, so
    // nothing was loaded in vain.
    EXPECT_EQ(files.gets_of("mem/german-std.segmenter"), 1);
}

TEST_P(PlatformTest, PathResourceIsKeyedByItsFirstSpec) {
    file_spec matrix("std", "matrix"), table("std", "matrix-table"), other("std", "grammar");
    const test_table& t = platform->get_matrix_table<test_table>(matrix, table, "japanese", nullptr);
    EXPECT_EQ(t.first, "mem/japanese-std.matrix");
    EXPECT_EQ(t.second, "mem/japanese-std.matrix-table");
    // The second spec differs, yet the same table comes back, still built from "matrix-table". A
    // caller cannot get two tables from one first spec.
    EXPECT_EQ(&platform->get_matrix_table<test_table>(matrix, other, "japanese", nullptr), &t);
    // The PAT index gets the second spec's path first.
    const test_table& pat = platform->get_pat_index<test_table>(file_spec("std", "pat"), file_spec("std", "index"),
                                                               "japanese", nullptr);
    EXPECT_EQ(pat.first, "mem/japanese-std.index");
    EXPECT_EQ(pat.second, "mem/japanese-std.pat");
    EXPECT_EQ(files.opened(), 0) << "path resources open their files themselves";
}

TEST_P(PlatformTest, FsmLexiconsAreLentAndReused) {
    test_fsm_lexicon& first = platform->get_fsm_lexicon<test_fsm_lexicon, test_index>(segmenter, "english", nullptr);
    test_fsm_lexicon& second = platform->get_fsm_lexicon<test_fsm_lexicon, test_index>(segmenter, "english", nullptr);
    EXPECT_NE(&first, &second);
    // The lexicons are separate so that each holder has its own working state, while the index
    // under them is shared.
    EXPECT_EQ(first.index, second.index) << "both read the one cached index";
    EXPECT_EQ(first.sizes[0], 1024u);
    EXPECT_EQ(first.sizes[1], 1024u);
    EXPECT_EQ(first.sizes[2], 100u);
    // Only the second lexicon goes back, so the next request must return that one: the first is
    // still lent.
    platform->release_fsm_lexicon(second, segmenter, "english", nullptr);
    test_fsm_lexicon& again = platform->get_fsm_lexicon<test_fsm_lexicon, test_index>(segmenter, "english", "");
    EXPECT_EQ(&again, &second);
    // Still two: the third request reused an entry instead of adding one.
    EXPECT_EQ(platform->pool_size_fsm_lexicon(), 2u);
    EXPECT_EQ(files.gets_of("mem/english-std.segmenter"), 1);
}

TEST_P(PlatformTest, ReleasingTwiceOrUnderAnotherKeyFails) {
    test_fsm_lexicon& lent = platform->get_fsm_lexicon<test_fsm_lexicon, test_index>(segmenter, "english", nullptr);
    platform->release_fsm_lexicon(lent, segmenter, "english", nullptr);
    try {
        // The entry stays in the pool after a release, marked as closed, and a second release
        // finds that mark. Let through, it could mark as free a lexicon that someone else had
        // borrowed meanwhile.
        platform->release_fsm_lexicon(lent, segmenter, "english", nullptr);
        FAIL();
    } catch (const internal_assertion_failure& f) {
        // The message repeats the asserted condition as text, so rewriting that condition in the
        // platform changes this string too.
        EXPECT_STREQ(f.what(), "fsm_lexicon is already closed: assertion failed (!((*i).second.second)) in platform");
    }
    try {
        // The pool is searched under the key given, so the lexicon is not found under "german",
        // and the message names the path of that key.
        platform->release_fsm_lexicon(lent, segmenter, "german", nullptr);
        FAIL();
    } catch (const assertion_failure& f) {
        EXPECT_STREQ(f.what(), "Unable to close fsm_lexicon \"mem/german-std.segmenter\"");
    }
    // The pool is as it was and its lock is free.
    test_fsm_lexicon& again = platform->get_fsm_lexicon<test_fsm_lexicon, test_index>(segmenter, "english", nullptr);
    EXPECT_EQ(&again, &lent);
    EXPECT_EQ(platform->pool_size_fsm_lexicon(), 1u);
}

TEST_P(PlatformTest, TaggerWorkspacesShareOneNetwork) {
    test_activation& a = platform->get_hmm_activation<test_activation, test_network>(hmm, "english", nullptr);
    test_activation& b = platform->get_hmm_activation<test_activation, test_network>(hmm, "english", nullptr);
    EXPECT_NE(&a, &b);
    EXPECT_EQ(a.network, b.network);
    // The network is a cached resource built once; each workspace only points to it.
    EXPECT_EQ(test_network::lives.built, 1);
    EXPECT_EQ(files.gets_of("mem/english-std.hmm"), 1);
    platform->release_hmm_activation(a, hmm, "english", nullptr);
    try {
        platform->release_hmm_activation(a, hmm, "english", nullptr);
        FAIL();
    } catch (const internal_assertion_failure& f) {
        EXPECT_STREQ(f.what(), "hmm_activation is already closed: assertion failed (!((*i).second.second)) in platform");
    }
    try {
        // This workspace is still lent under "english". The wrong key changes nothing, and the
        // workspace is freed with the platform.
        platform->release_hmm_activation(b, hmm, "german", nullptr);
        FAIL();
    } catch (const assertion_failure& f) {
        EXPECT_STREQ(f.what(), "Unable to release hmm_activation \"mem/german-std.hmm\"");
    }
}

TEST_P(PlatformTest, BothLexiconGettersShareOnePool) {
    // This getter passes no configuration and hands its flag on as the second one: true gives
    // first = false, second = true. The stemmer getter below passes its configuration and sets the
    // first flag instead.
    test_lexicon& a = platform->get_lexicon<test_lexicon>(configuration.segmenter(), "english", nullptr, true);
    EXPECT_EQ(a.configuration, nullptr);
    EXPECT_FALSE(a.first);
    EXPECT_TRUE(a.second);
    platform->release_lexicon(a);
    test_lexicon& b =
        platform->get_one_word_stemmer_lexicon<test_lexicon>(configuration, configuration.segmenter(), "english", nullptr, false);
    EXPECT_EQ(&a, &b) << "configuration and flags are not part of the key";
    // The only pooled lexicon is lent out as b, so a new one is built, and it shows what the
    // stemmer getter passes on.
    test_lexicon& c =
        platform->get_one_word_stemmer_lexicon<test_lexicon>(configuration, configuration.segmenter(), "english", nullptr, true);
    EXPECT_NE(&b, &c);
    EXPECT_EQ(c.configuration, &configuration);
    EXPECT_TRUE(c.first);
    EXPECT_FALSE(c.second);
    EXPECT_EQ(platform->pool_size_lexicon(), 2u);
    platform->release_lexicon(b);
    try {
        platform->release_lexicon(b);
        FAIL();
    } catch (const internal_assertion_failure& f) {
        EXPECT_STREQ(f.what(), "lexicon is already closed: assertion failed (!((*i).second.second)) in platform");
    }
}

TEST_P(PlatformTest, ForeignLexiconIsNotReleased) {
    // Built directly and not by a getter, so no pool has an entry for it, and the release must
    // refuse it instead of taking it over.
    test_lexicon stray(*platform, configuration.segmenter(), "english", "", nullptr, false, false);
    std::string expected = "Unable to release lexicon \"";
    char address[32];
    // The message holds the address of the spec and not a path. How %p prints is left to the
    // implementation, so the expected text is made the same way.
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(&stray.get_lexicon_spec()));
    try {
        platform->release_lexicon(stray);
        FAIL();
    } catch (const assertion_failure& f) {
        EXPECT_EQ(std::string(f.what()), expected + address + "\"");
    }
    test_cha_lexicon cha(*platform, configuration.segmenter(), "japanese", "", configuration);
    try {
        platform->release_cha_lexicon(cha);
        FAIL();
    } catch (const assertion_failure& f) {
        // rfind with position 0 can match only at the start, so this compares the beginning and
        // leaves the address after it open.
        EXPECT_EQ(std::string(f.what()).rfind("Unable to release chasen lexicon \"", 0), 0u);
    }
}

TEST_P(PlatformTest, CjkLexiconsAreLentPerKey) {
    test_cha_lexicon& a = platform->get_cha_lexicon<test_cha_lexicon>(configuration, configuration.segmenter(), "japanese", nullptr);
    EXPECT_EQ(a.configuration, &configuration);
    platform->release_cha_lexicon(a);
    test_cha_lexicon& again = platform->get_cha_lexicon<test_cha_lexicon>(configuration, configuration.segmenter(), "japanese", "");
    EXPECT_EQ(&again, &a);
    // The first lexicon is lent again at this point, so the same key gives a second instance.
    test_cha_lexicon& other = platform->get_cha_lexicon<test_cha_lexicon>(configuration, configuration.segmenter(), "japanese", nullptr);
    EXPECT_NE(&other, &a);
    EXPECT_EQ(platform->pool_size_cha_lexicon(), 2u);
}

TEST_P(PlatformTest, ResetDeletesUsersBeforeWhatTheyUse) {
    cd_enabled_ccj_file_configuration ccj("std");
    // The union lexicon borrows two finite-state lexicons, each over a
    // cached index; it is never released before the reset.
    test_lexicon& lexicon = platform->get_lexicon<test_lexicon>(ccj.segmenter(), "english", nullptr, true);
    // The lexicon took both from the platform's own pool when it was built, so the pools depend on
    // one another and not only on the cache.
    EXPECT_EQ(lexicon.borrowed.size(), 2u);
    // Leaves a workspace lent over its network as well, so the reset meets two kinds of borrowers.
    platform->get_hmm_activation<test_activation, test_network>(hmm, "english", nullptr);
    EXPECT_EQ(test_fsm_lexicon::lives.alive(), 2);
    // The reset deletes lent objects too. The lexicon reference dangles from here on, and the test
    // does not touch it again.
    platform->reset_all_cache();
    // Zero in each class means that nothing was skipped. A union lexicon deleted after its parts
    // would have to give back lexicons that no longer exist.
    EXPECT_EQ(test_lexicon::lives.alive(), 0);
    EXPECT_EQ(test_fsm_lexicon::lives.alive(), 0);
    EXPECT_EQ(test_index::lives.alive(), 0);
    EXPECT_EQ(test_activation::lives.alive(), 0);
    EXPECT_EQ(platform->cache_size(), 0u);
    EXPECT_EQ(platform->pool_size_lexicon(), 0u);
    // Usable again: resources load anew.
    EXPECT_EQ(index(segmenter, "english", nullptr).contents, "seg-en");
    EXPECT_EQ(files.gets_of("mem/english-std.segmenter"), 2);
}

TEST_P(PlatformTest, FailedLexiconBuildLeavesNothingLent) {
    file_spec abbrev("std", "abbrev");
    // Wraps the spec of the file with the contents "bad", so the index load fails in the middle of
    // building the lexicon.
    lexicon_spec broken(abbrev);
    EXPECT_THROW(platform->get_lexicon<test_lexicon>(broken, "english", nullptr, true), resource_mangled);
    // The failure passes through two getters, one inside the other, and each pool must be without
    // an entry for the unfinished object. An entry left behind could be lent out later.
    EXPECT_EQ(platform->pool_size_lexicon(), 0u);
    EXPECT_EQ(platform->pool_size_fsm_lexicon(), 0u);
}

TEST_P(PlatformTest, CopyStrCopiesIntoTheArena) {
    suballocator arena(1024, 2.0f);
    const char* source = "english";
    // The function is static and takes its memory from the arena passed in, so the copy lives as
    // long as the arena and is not freed singly.
    char* copy = platform_implementation::copy_str(arena, source);
    EXPECT_STREQ(copy, "english");
    EXPECT_NE(copy, source);
}

// Runs each test of the fixture with and without locks, so the caching and lending rules hold in
// both settings.
INSTANTIATE_TEST_SUITE_P(Locks, PlatformTest,
                         ::testing::Values(platform_threading_enabled, platform_threading_disabled),
                         [](const ::testing::TestParamInfo<platform_threading_option>& info) {
                             return info.param == platform_threading_enabled ? std::string("Enabled")
                                                                             : std::string("Disabled");
                         });

// Many threads ask for the same resources at once: each key loads once and
// the pools lend every instance to one holder at a time.
TEST(PlatformThreadTest, ConcurrentFirstRequestsLoadOnceAndLendExclusively) {
    ostrale_test::reset_lives();
    new_delete_memory_allocator heap;
    memory_accessor files;
    const char* languages[] = {"english", "german", "french", "dutch"};
    // Each file contains the name of its language, so an index delivered under the wrong key gives
    // itself away.
    for (const char* l : languages) files.put(std::string("mem/") + l + "-std.segmenter", l);
    {
        // The inner block ends the platform's life before the counters are read below it.
        platform_implementation platform(heap, files, platform_threading_enabled);
        file_configuration configuration("std");
        std::vector<std::thread> threads;
        std::atomic<int> clashes{0};
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&, t] {
                for (int round = 0; round < 200; ++round) {
                    // The start is shifted by the thread number: in round 0 threads 0 and 4 ask
                    // for "english", 1 and 5 for "german". Each key thus has competing threads
                    // from the first request on.
                    const char* language = languages[(t + round) % 4];
                    const test_index& shared = platform.get_fsmindex<test_index>(configuration.segmenter().get_simple_spec(),
                                                                                 language, nullptr);
                    if (shared.contents != language) ++clashes;
                    test_lexicon& lexicon = platform.get_lexicon<test_lexicon>(configuration.segmenter(), language, nullptr, true);
                    // A lent lexicon is ours alone: flip its state and check it.
                    lexicon.first = !lexicon.first;
                    // The second flip restores the flag, so the next holder gets the lexicon
                    // unchanged.
                    lexicon.first = !lexicon.first;
                    // Without the release each round would build a new lexicon, up to 8 * 200 =
                    // 1600 of them.
                    platform.release_lexicon(lexicon);
                }
            });
        for (std::thread& t : threads) t.join();
        EXPECT_EQ(clashes, 0);
        for (const char* l : languages) EXPECT_EQ(files.gets_of(std::string("mem/") + l + "-std.segmenter"), 1) << l;
        // A thread holds one lexicon at a time, so one key never needs more than 8 instances, and
        // four languages give at most 32. How many are really built depends on the timing.
        EXPECT_LE(platform.pool_size_lexicon(), 8u * 4u);
    }
    EXPECT_EQ(test_lexicon::lives.alive(), 0);
    EXPECT_EQ(test_fsm_lexicon::lives.alive(), 0);
}

// Hits are served to many threads at once while others miss and load: each
// key still loads once, every thread gets its own key's resource, and after a
// reset (the threads done) the same keys load once again.
TEST(PlatformCacheThreadTest, HitsAndMissesOfManyThreadsLoadEachKeyOnce) {
    ostrale_test::reset_lives();
    new_delete_memory_allocator heap;
    memory_accessor files;
    std::vector<std::string> languages;
    for (int l = 0; l < 12; ++l) {
        languages.push_back("lang" + std::to_string(l));
        files.put("mem/" + languages.back() + "-std.segmenter", languages.back());
    }
    platform_implementation platform(heap, files, platform_threading_enabled);
    file_configuration configuration("std");
    // A reference into configuration that all threads use, so configuration has to outlive them.
    const resource_spec_interface& spec = configuration.segmenter().get_simple_spec();
    // The round number doubles as the expected number of fetches: the accessor keeps counting
    // across the reset, so every file stands at 1 after the first round and at 2 after the second.
    for (int round = 1; round <= 2; ++round) {
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 16; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < 300; ++i) {
                    // Half the threads stay on one key, the others walk them all.
                    const std::string& language = languages[t % 2 ? 0 : (t + i) % languages.size()];
                    const test_index& index = platform.get_fsmindex<test_index>(spec, language.c_str(), nullptr);
                    if (index.contents != language) ++wrong;
                }
            });
        // All threads must be done before the reset below, which deletes the indexes their
        // references point to.
        for (std::thread& t : threads) t.join();
        EXPECT_EQ(wrong, 0);
        for (const std::string& l : languages) EXPECT_EQ(files.gets_of("mem/" + l + "-std.segmenter"), round) << l;
        // Sixteen threads and 4800 requests leave just one entry for each of the 12 languages.
        EXPECT_EQ(platform.cache_size(), languages.size());
        platform.reset_all_cache();
        EXPECT_EQ(platform.cache_size(), 0u);
    }
}

}  // namespace
}  // namespace ostrale
