/*
 * Checks how the platform builds, shares and lends the CJK resources of one configuration. CjkData
 * writes the files for a language into a scratch directory, and a platform reads them on request
 * by spec, language and identifier. Tables and indexes are cached and shared between callers,
 * counted by cache_size, while lexicons are pooled, lent to one holder at a time and must be
 * released, counted by pool_size_cha_lexicon. The tests cover both ways of sharing, failed loads,
 * links that leave the data directory, the combination of dictionaries and requests from many
 * threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cha-lexicon.h"
#include "cjk_fixture.h"
#include "dict_fixture.h"
#include "ostrale-platform-implementation.h"
#include "pat-tree.h"
#include "platform_data_dir.h"
#include "shared-resources.h"

namespace ostrale {
namespace {

// The CJK data files of one Japanese configuration "std" in a scratch data
// directory, and a platform over it.
class CjkData {
public:
    CjkData() : files(dir.path().c_str()) {
        write_tables("japanese");
    }

    // Writing again replaces files that a test has damaged or removed, and another language name
    // adds a second full set beside the first.
    void write_tables(const std::string& language) {
        // Parents take an index too: Nn is 1, Nn+G 2 and Nn+U 3, which is the tag that the second
        // connection row below names.
        dir.write(language + "-std.grammar",
                  ostrale_test::grammar_file({{"Nn", {{"Nn+G", {}}, {"Nn+U", {}}}}, {"Verb%", {{"Verb+G", {}}}}}));
        // This file is in EUC-JP, and a test reads か back as UTF-8, so the endings must be
        // converted on the way.
        dir.write(language + "-std.cforms",
                  ostrale_test::cforms_file({{"五段", {{"STEMFORM", "く"}, {"未然形", "か"}}}}, "EUC-JP"));
        dir.write(language + "-std.matrix", "2 2\n0,0 0,5\no2\n");
        dir.write(language + "-std.matrix-table",
                  ostrale_test::matrix_table_file({{0, 0, true, 0, 0, 0, ""}, {1, 1, true, 3, 0, 0, ""}}));
        pat = ostrale_test::pat_tree_files({{"日本", "日本", 1, 0, 0, 10, 0}, {"日", "日", 1, 0, 0, 20, 0},
                                            {"本", "本", 1, 0, 0, 30, 0}});
        dir.write(language + "-std.index", pat.key_text);
        dir.write(language + "-std.pat", pat.tree);
        dir.write(language + "-std.sample-cd",
                  ostrale_test::dict_file({ostrale_test::dict_list(
                                              "explicit-pair-list",
                                              {ostrale_test::analysed("日本", "にっぽん[Nn]"),
                                               ostrale_test::analysed("日本", "にほん[Nn]")})},
                                          "utf-8"));
    }

    // Kept so that tests can compare the loaded index with the key text and write a damaged tree.
    ostrale_test::pat_files pat;

    ostrale_test::platform_data_dir dir;
    // Takes its path from dir, which therefore has to be declared first.
    file_accessor files;
    file_configuration configuration{"std"};
    // Both configurations are named std and read the same files; this one's segmenter also takes
    // in sample-cd.
    cd_enabled_ccj_file_configuration with_dictionary{"std"};
    new_delete_memory_allocator heap;
};

// What a lexicon gives for text: each morph as its base form and length.
std::vector<std::pair<std::string, int>> morphs_of(cha_lexicon& lexicon, const std::string& text) {
    suballocator arena(1024, 2.0f);
    morph_list out{arena_allocator<morph*>(arena)};
    uint n = lexicon.lookup(reinterpret_cast<const uchar*>(text.data()), static_cast<uint>(text.size()), out, arena);
    EXPECT_EQ(n, out.size());
    std::vector<std::pair<std::string, int>> result;
    // A std::string must not be built from a null pointer, so a missing base form is written out
    // as text.
    for (const morph* m : out) result.push_back({m->base_form ? m->base_form : "(null)", m->length});
    return result;
}

TEST(CjkPlatformTest, TablesAreBuiltFromTheConfigurationsFilesOncePerKey) {
    CjkData data;
    platform_implementation platform(data.heap, data.files, platform_threading_enabled);
    const file_configuration& c = data.configuration;
    const tag_table& tags = platform.get_tag_table(c.tag_table_spec(), "japanese", nullptr);
    EXPECT_EQ(tags.get_pos_index("Nn+U"), 3u);
    // A null identifier and an empty one make the same key.
    EXPECT_EQ(&platform.get_tag_table(c.tag_table_spec(), "japanese", ""), &tags);
    const conjugation_table& forms = platform.get_conjugation_table(c.conjugation_form_spec(), "japanese", nullptr);
    // Form numbers start at 1: type 1, form 2 is the second form of 五段, with the ending か.
    EXPECT_STREQ(forms.form(1, 2).ending, "か");
    const matrix_table& matrix =
        platform.get_matrix_table(c.matrix_spec(), c.matrix_table_spec(), "japanese", nullptr);
    EXPECT_EQ(matrix.check_table_for_undef(3), 1u);
    // The cell for 0 and 1 is written 0,5 in the matrix, and the cost comes out one lower, as 4.
    EXPECT_EQ(matrix.connect(0, 1).cost, 4);
    const pat_index& index = platform.get_pat_index(c.pat_lexicon_spec(), c.pat_index_spec(), "japanese", nullptr);
    EXPECT_EQ(index.record_count(), 3u);
    EXPECT_EQ(index.handle()->key_text_length, data.pat.key_text.size());
    EXPECT_EQ(&platform.get_pat_index(c.pat_lexicon_spec(), c.tag_table_spec(), "japanese", nullptr), &index)
        << "keyed by the first spec";
    // One entry each for tags, forms, matrix and index. The matrix and its table count as one, and
    // so do the PAT tree and its key text.
    EXPECT_EQ(platform.cache_size(), 4u);
    // Another language is another key, and its files are read again.
    data.write_tables("simplified-chinese");
    const tag_table& chinese = platform.get_tag_table(c.tag_table_spec(), "simplified-chinese", nullptr);
    EXPECT_NE(&chinese, &tags);
    EXPECT_STREQ(chinese.path(), (data.dir.path() + "/simplified-chinese-std.grammar").c_str());
}

TEST(CjkPlatformTest, FailedTableLeavesNothingCachedAndIsReadAgain) {
    CjkData data;
    platform_implementation platform(data.heap, data.files, platform_threading_enabled);
    const file_configuration& c = data.configuration;
    data.dir.write("japanese-std.grammar", "(Nn (Nn))(");
    EXPECT_THROW(platform.get_tag_table(c.tag_table_spec(), "japanese", nullptr), resource_wrong_syntax);
    // Dropping the first byte shifts the tree's data and leaves it one byte short.
    data.dir.write("japanese-std.pat", data.pat.tree.substr(1));
    EXPECT_THROW(platform.get_pat_index(c.pat_lexicon_spec(), c.pat_index_spec(), "japanese", nullptr),
                 resource_mangled);
    data.dir.remove("japanese-std.matrix");
    EXPECT_THROW(platform.get_matrix_table(c.matrix_spec(), c.matrix_table_spec(), "japanese", nullptr),
                 resource_load_failure);
    EXPECT_THROW(platform.get_conjugation_table(c.conjugation_form_spec(), "korean", nullptr), resource_load_failure);
    // None of the failures may leave an entry, or the later request would find it instead of
    // reading the repaired file.
    EXPECT_EQ(platform.cache_size(), 0u);
    data.write_tables("japanese");
    EXPECT_EQ(platform.get_tag_table(c.tag_table_spec(), "japanese", nullptr).size(), 7u);
}

// Each file the CJK tables open by their path, replaced by a link: to a copy
// outside the data directory it is refused, to a copy inside it is read.
TEST(CjkPlatformTest, TableFilesLinkedOutOfTheDataDirectoryAreRefused) {
    namespace fs = std::filesystem;
    const file_configuration c("std");
    // Files that form one resource share a loader; the row's file name says which of them becomes
    // the link.
    struct row {
        const char* file;
        std::function<void(platform_implementation&)> load;
    } rows[] = {
        {"grammar", [&](platform_implementation& p) { p.get_tag_table(c.tag_table_spec(), "japanese", nullptr); }},
        {"cforms",
         [&](platform_implementation& p) { p.get_conjugation_table(c.conjugation_form_spec(), "japanese", nullptr); }},
        {"matrix",
         [&](platform_implementation& p) {
             p.get_matrix_table(c.matrix_spec(), c.matrix_table_spec(), "japanese", nullptr);
         }},
        {"matrix-table",
         [&](platform_implementation& p) {
             p.get_matrix_table(c.matrix_spec(), c.matrix_table_spec(), "japanese", nullptr);
         }},
        {"pat",
         [&](platform_implementation& p) {
             p.get_pat_index(c.pat_lexicon_spec(), c.pat_index_spec(), "japanese", nullptr);
         }},
        {"index",
         [&](platform_implementation& p) {
             p.get_pat_index(c.pat_lexicon_spec(), c.pat_index_spec(), "japanese", nullptr);
         }},
    };
    for (const row& r : rows) {
        CjkData data;
        ostrale_test::platform_data_dir outside;
        const std::string name = std::string("japanese-std.") + r.file;
        const std::string linked = data.dir.path() + "/" + name;
        // The bytes are read before the file is removed, since both copies are made from them.
        std::ifstream in(linked, std::ios::binary);
        std::stringstream contents;
        contents << in.rdbuf();
        const std::string copy = outside.write(name, contents.str());
        data.dir.write("inside/" + name, contents.str());
        // A symlink cannot be created where the name already exists.
        data.dir.remove(name);
        fs::create_symlink(copy, linked);
        {
            platform_implementation platform(data.heap, data.files, platform_threading_enabled);
            try {
                r.load(platform);
                ADD_FAILURE() << r.file << " was read through the link";
            } catch (const resource_load_failure& f) {
                EXPECT_NE(std::string(f.what()).find("would reach outside the data directory"), std::string::npos)
                    << r.file << ": " << f.what();
                EXPECT_STREQ(f.identification(), linked.c_str()) << r.file;
            }
            EXPECT_EQ(platform.cache_size(), 0u) << r.file;
        }
        // This removes the link itself; the copy outside stays.
        fs::remove(linked);
        // A relative target is resolved from the directory of the link, so this one stays inside
        // the data directory.
        fs::create_symlink("inside/" + name, linked);
        platform_implementation platform(data.heap, data.files, platform_threading_enabled);
        EXPECT_NO_THROW(r.load(platform)) << r.file;
    }
}

TEST(CjkPlatformTest, ClientDictionaryEnabledLexiconGivesPatMorphsFirst) {
    CjkData data;
    platform_implementation platform(data.heap, data.files, platform_threading_enabled);
    const lexicon_spec& spec = data.with_dictionary.segmenter();
    cha_lexicon& lexicon = platform.get_cha_lexicon(data.with_dictionary, spec, "japanese", nullptr);
    EXPECT_EQ(lexicon.root->child_count(), 2u);
    // The PAT dictionary gives its two prefixes of 日本語 first, shorter before longer, and then the
    // client dictionary gives both readings of 日本 in file order. 本 is no prefix and is absent.
    std::vector<std::pair<std::string, int>> expected = {{"日", 3}, {"日本", 6}, {"にっぽん", 6}, {"にほん", 6}};
    EXPECT_EQ(morphs_of(lexicon, "日本語"), expected);
    EXPECT_STREQ(lexicon.get_language(), "japanese");
    EXPECT_STREQ(lexicon.get_identifier(), "");
    // The plain configuration's segmenter is the PAT dictionary alone.
    cha_lexicon& plain = platform.get_cha_lexicon(data.configuration, data.configuration.segmenter(), "japanese", "");
    EXPECT_EQ(morphs_of(plain, "日本語"), (std::vector<std::pair<std::string, int>>{{"日", 3}, {"日本", 6}}));
    platform.release_cha_lexicon(plain);
    platform.release_cha_lexicon(lexicon);
    // Five shared resources: index, forms, tags, matrix, dictionary.
    EXPECT_EQ(platform.cache_size(), 5u);
}

TEST(CjkPlatformTest, PriorityUnionTakesTheFirstChildWithMorphs) {
    CjkData data;
    platform_implementation platform(data.heap, data.files, platform_threading_disabled);
    file_spec dictionary("std", "sample-cd"), pat("std", "segmenter");
    // The dictionary comes first, so for 日本語 its two readings hide the PAT entries, even the
    // shorter 日. For 本日 it has nothing, and the PAT dictionary answers.
    lexicon_spec spec(lexicon_spec::priority_union, dictionary, pat);
    cha_lexicon& lexicon = platform.get_cha_lexicon(data.configuration, spec, "japanese", nullptr);
    EXPECT_EQ(morphs_of(lexicon, "日本語"),
              (std::vector<std::pair<std::string, int>>{{"にっぽん", 6}, {"にほん", 6}}));
    EXPECT_EQ(morphs_of(lexicon, "本日"), (std::vector<std::pair<std::string, int>>{{"本", 3}}));
    EXPECT_EQ(morphs_of(lexicon, "x"), (std::vector<std::pair<std::string, int>>{}));
    platform.release_cha_lexicon(lexicon);
}

TEST(CjkPlatformTest, UnsupportedSpecsFailWhenTheLexiconIsBuilt) {
    CjkData data;
    platform_implementation platform(data.heap, data.files, platform_threading_enabled);
    file_spec pat("std", "segmenter"), dictionary("std", "sample-cd"), config("std", "config");
    lexicon_spec composition(lexicon_spec::composition, pat, dictionary);
    lexicon_spec nested(lexicon_spec::simple_union, pat, dictionary);
    // Puts the unsupported operation one level down, under a union that is allowed by itself, to
    // show that children are checked too.
    nested.s_children.push_back(composition);
    struct row {
        const lexicon_spec* spec;
        std::string text;
    } rows[] = {
        {&composition, "Composition operation is not supported for CCJ languages"},
        {&nested, "Composition operation is not supported for CCJ languages"},
    };
    for (const row& r : rows) {
        try {
            platform.get_cha_lexicon(data.configuration, *r.spec, "japanese", nullptr);
            ADD_FAILURE() << r.text;
        } catch (const assertion_failure& e) {
            EXPECT_EQ(e.what(), r.text);
        }
    }
    // The kind of the spec is refused, not the file's contents: the error is a syntax one although
    // the fixture writes no file of that name.
    lexicon_spec configuration_file(config);
    try {
        platform.get_cha_lexicon(data.configuration, configuration_file, "japanese", nullptr);
        ADD_FAILURE();
    } catch (const resource_wrong_syntax& e) {
        EXPECT_STREQ(e.what(), "Only client dictionaries and fsm_lexicons are valid types for lexicon_spec");
        EXPECT_EQ(std::string(e.identification()), data.dir.path() + "/japanese-std.config");
    }
    // A lexicon that failed while being built never enters the pool.
    EXPECT_EQ(platform.pool_size_cha_lexicon(), 0u);
}

TEST(CjkPlatformTest, PoolLendsEachLexiconToOneHolder) {
    CjkData data;
    platform_implementation platform(data.heap, data.files, platform_threading_enabled);
    const lexicon_spec& spec = data.configuration.segmenter();
    cha_lexicon& first = platform.get_cha_lexicon(data.configuration, spec, "japanese", nullptr);
    cha_lexicon& second = platform.get_cha_lexicon(data.configuration, spec, "japanese", nullptr);
    EXPECT_NE(&first, &second);
    platform.release_cha_lexicon(first);
    // The comparison also borrows the lexicon again, which is why the next line has to release it.
    EXPECT_EQ(&platform.get_cha_lexicon(data.configuration, spec, "japanese", nullptr), &first);
    platform.release_cha_lexicon(first);
    EXPECT_THROW(platform.release_cha_lexicon(first), internal_assertion_failure);
    platform.release_cha_lexicon(second);
    // It has the same spec and language as the pooled ones but was not made by the pool, so
    // matching the key is not enough for a release.
    cha_lexicon stranger(platform, spec, "japanese", nullptr, data.configuration);
    try {
        platform.release_cha_lexicon(stranger);
        ADD_FAILURE();
    } catch (const assertion_failure& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Unable to release chasen lexicon \"", 0), 0u) << e.what();
    }
    EXPECT_EQ(platform.pool_size_cha_lexicon(), 2u);
}

// Threads borrowing lexicons at once get their own and see the same morphs.
TEST(CjkLexiconPoolThreadTest, ConcurrentBorrowersLookUpOverOneSharedDictionary) {
    CjkData data;
    platform_implementation platform(data.heap, data.files, platform_threading_enabled);
    // Counted in an atomic because eight threads may raise it at once.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                cha_lexicon& lexicon =
                    platform.get_cha_lexicon(data.with_dictionary, data.with_dictionary.segmenter(), "japanese", "");
                if (morphs_of(lexicon, "日本語").size() != 4) ++wrong;
                platform.release_cha_lexicon(lexicon);
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
    // Each thread returns its lexicon before it borrows again, so at most eight are lent at one
    // time. Fewer are enough if threads take turns.
    EXPECT_LE(platform.pool_size_cha_lexicon(), 8u);
    EXPECT_EQ(platform.cache_size(), 5u);
}

// Threads asking for the same tables at once share one of each.
TEST(CjkPlatformThreadTest, ConcurrentFirstRequestsShareOneTablePerKey) {
    CjkData data;
    // Both sets of files are complete before a thread starts, so none can read a half-written one.
    data.write_tables("simplified-chinese");
    platform_implementation platform(data.heap, data.files, platform_threading_enabled);
    const file_configuration& c = data.configuration;
    const char* languages[] = {"japanese", "simplified-chinese"};
    // Sized in advance, with four slots for each thread, so the threads write to separate elements
    // and need no lock.
    std::vector<const void*> seen(16 * 4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t)
        threads.emplace_back([&, t] {
            // Even threads ask for Japanese and odd ones for Chinese; t is captured by value
            // because the loop goes on changing it.
            const char* language = languages[t % 2];
            seen[t * 4] = &platform.get_tag_table(c.tag_table_spec(), language, nullptr);
            seen[t * 4 + 1] = &platform.get_matrix_table(c.matrix_spec(), c.matrix_table_spec(), language, nullptr);
            seen[t * 4 + 2] = &platform.get_conjugation_table(c.conjugation_form_spec(), "japanese", nullptr);
            seen[t * 4 + 3] = &platform.get_pat_index(c.pat_lexicon_spec(), c.pat_index_spec(), language, nullptr);
        });
    for (auto& t : threads) t.join();
    // Threads 0 and 1 serve as the pattern for their language: thread 5, for example, is compared
    // with thread 1.
    for (int t = 2; t < 16; ++t)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(seen[t * 4 + k], seen[(t % 2) * 4 + k]) << t << " " << k;
    EXPECT_NE(seen[0], seen[4]);
    EXPECT_NE(seen[3], seen[7]);
    EXPECT_EQ(seen[2], seen[6]);
    // Two each of tags, matrices and indexes, and one conjugation table, which all threads request
    // in Japanese: 2 + 2 + 2 + 1 = 7.
    EXPECT_EQ(platform.cache_size(), 7u);
}

}  // namespace
}  // namespace ostrale
