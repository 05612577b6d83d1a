/*
 * Checks prefix and exact search over a PAT tree, the morphs made from the records found, and the
 * failures raised for bad or absent files. The fixture turns entries into a key text and a tree
 * file, loads an index from the two, and asks a lexicon built on that index and a conjugation
 * table. A record is identified by its offset in the key text, so results can be compared with the
 * offsets noted when the files were made.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cjk_fixture.h"
#include "pat-tree.h"
#include "platform_data_dir.h"

namespace ostrale {
namespace {

using ostrale_test::pat_entry;

pat_entry plain(const std::string& key, unsigned tag = 1) { return pat_entry{key, "", tag, 0, 0, 10, 3}; }

class PatTreeTest : public ::testing::Test {
protected:
    PatTreeTest() {
        // Types and forms are numbered from 1 in the order written here, so く is form 1 of type 1
        // and ろ is form 3 of type 2; "*" stands for no ending. The file is in EUC-JP while keys
        // and texts are UTF-8, so endings can match only once they have been converted.
        forms_path = dir.write("japanese-std.cforms",
                               ostrale_test::cforms_file({{"五段", {{"STEMFORM", "く"}, {"未然", "か"}, {"連用", "き"}}},
                                                          {"一段", {{"STEMFORM", "る"}, {"語幹", "*"}, {"命令", "ろ"}}}},
                                                         "EUC-JP"));
    }

    void load(const std::vector<pat_entry>& entries) {
        files = ostrale_test::pat_tree_files(entries);
        load_files(files.key_text, files.tree);
    }
    // Drops the lexicon before the index it was built from, then rewrites both files under the
    // same names. When the index constructor throws, both pointers stay null but the paths are
    // already set, which mangled() relies on.
    void load_files(const std::string& key_text, const std::string& tree) {
        lexicon.reset();
        index.reset();
        key_path = dir.write("japanese-std.index", key_text);
        tree_path = dir.write("japanese-std.pat", tree);
        index.reset(new pat_index(key_path.c_str(), tree_path.c_str()));
        if (!forms) forms.reset(new conjugation_table(forms_path.c_str(), "japanese"));
        lexicon.reset(new pat_lexicon(*index, *forms));
    }

    // The key-text offsets of the records found for text.
    std::vector<uint32_t> search(const std::string& text) {
        const uchar** results = lexicon->results();
        lexicon->pat_search(reinterpret_cast<const uchar*>(text.data()), static_cast<uint>(text.size()), results);
        return offsets(results);
    }
    std::vector<uint32_t> offsets(const uchar** results) {
        std::vector<uint32_t> found;
        for (; *results; ++results) found.push_back(static_cast<uint32_t>(*results - index->handle()->key_text));
        return found;
    }

    // Every entry whose key is a prefix of text, shortest key first and
    // in file order within one key.
    static std::vector<uint32_t> brute_force(const std::vector<pat_entry>& entries, const std::vector<uint32_t>& at,
                                             const std::string& text) {
        // Keys of equal length that are both prefixes of one text are the same key, so sorting by
        // length and entry number keeps homographs in file order. For "abc" with entries "ab",
        // "abc", "ab" the pairs (2,0), (3,1), (2,2) give entries 0, 2, 1.
        std::vector<std::pair<size_t, size_t>> hits;
        for (size_t i = 0; i < entries.size(); ++i)
            if (text.compare(0, entries[i].key.size(), entries[i].key) == 0 && entries[i].key.size() <= text.size())
                hits.push_back({entries[i].key.size(), i});
        std::sort(hits.begin(), hits.end());
        std::vector<uint32_t> found;
        for (const auto& h : hits) found.push_back(at[h.second]);
        return found;
    }

    // Returns the failure's message, or "no failure" when the pair loads. The failure must
    // identify the tree file even where the key text is at fault; another exception type is not
    // caught here and fails the test.
    std::string mangled(const std::string& key_text, const std::string& tree) {
        try {
            load_files(key_text, tree);
        } catch (const resource_mangled& e) {
            EXPECT_EQ(std::string(e.identification()), tree_path);
            return e.what();
        }
        return "no failure";
    }

    ostrale_test::platform_data_dir dir;
    std::string forms_path, key_path, tree_path;
    ostrale_test::pat_files files;
    std::unique_ptr<conjugation_table> forms;
    std::unique_ptr<pat_index> index;
    // Declared after forms and index, so it is destroyed before both.
    std::unique_ptr<pat_lexicon> lexicon;
};

TEST_F(PatTreeTest, PrefixSearchFindsWhatABruteForceScanFinds) {
    // Characters of one to four bytes. The two kana share E3 81 and differ only in the last byte,
    // so keys can part at a bit deep inside a character.
    const char* pieces[] = {"a", "b", "\xC3\xA9", "\xE3\x81\x82", "\xE3\x81\x8B", "\xF0\xA0\x80\x8B", "z"};
    std::mt19937 random(19);
    for (int round = 0; round < 30; ++round) {
        std::vector<pat_entry> entries;
        const int count = 1 + static_cast<int>(random() % (round < 10 ? 6 : 120));
        // The halved keys below are cut by bytes and may end inside a character: E3 81 82 gives
        // the key E3.
        for (int i = 0; i < count; ++i) {
            std::string key;
            const int length = 1 + static_cast<int>(random() % 5);
            for (int k = 0; k < length; ++k) key += pieces[random() % 7];
            entries.push_back(plain(key, static_cast<unsigned>(i)));
            // Prefixes of keys, and homographs.
            if (random() % 4 == 0) entries.push_back(plain(key.substr(0, key.size() / 2 ? key.size() / 2 : 1)));
            if (random() % 6 == 0) entries.push_back(plain(key, 900));
        }
        for (auto& e : entries)
            if (e.key.empty()) e.key = "a";
        load(entries);
        for (int t = 0; t < 40; ++t) {
            std::string text;
            // Every third text is an existing key, so hits are certain; with t odd, as at t = 3,
            // another piece follows it. The other texts have 0 to 8 pieces.
            if (t % 3 == 0) {
                text = entries[random() % entries.size()].key;
                if (t % 2) text += pieces[random() % 7];
            } else {
                const int length = static_cast<int>(random() % 9);
                for (int k = 0; k < length; ++k) text += pieces[random() % 7];
            }
            // Every byte position, as the lattice asks, character boundary or not.
            for (size_t start = 0; start <= text.size(); ++start) {
                std::string rest = text.substr(start);
                ASSERT_EQ(search(rest), brute_force(entries, files.offsets, rest))
                    << "round " << round << " text " << rest;
            }
        }
    }
}

TEST_F(PatTreeTest, EdgeCasesOfTheSearch) {
    std::vector<pat_entry> entries = {plain("ab"), plain("abcd"), plain("abc"), plain("b"), plain("ab", 7)};
    load(entries);
    const std::vector<uint32_t>& at = files.offsets;
    // Results come by key length, not file order: "abcdef" meets "ab" twice (entries 0 and 4),
    // then "abc" (2), then "abcd" (1). "bab" finds only "b", since a key must start where the text
    // starts. The last text is built with its length so that it keeps its zero byte.
    struct row {
        std::string text;
        std::vector<uint32_t> found;
    } rows[] = {
        {"ab", {at[0], at[4]}},
        {"abc", {at[0], at[4], at[2]}},
        {"abcdef", {at[0], at[4], at[2], at[1]}},
        {"a", {}},
        {"", {}},
        {"x", {}},
        {"bab", {at[3]}},
        {std::string("ab\0cd", 5), {at[0], at[4]}},
    };
    for (const row& r : rows) EXPECT_EQ(search(r.text), r.found) << r.text;
    std::vector<uint32_t> exact;
    const uchar** results = lexicon->results();
    lexicon->pat_search_exact(reinterpret_cast<const uchar*>("abc"), results);
    EXPECT_EQ(offsets(results), std::vector<uint32_t>{at[2]});
    // "ab", "abc" and "abcd" are prefixes of this text but none equals it, so the array filled by
    // the search before must now begin with null.
    lexicon->pat_search_exact(reinterpret_cast<const uchar*>("abcde"), results);
    EXPECT_EQ(offsets(results), std::vector<uint32_t>{});
    lexicon->pat_search_exact(reinterpret_cast<const uchar*>("ab"), results);
    EXPECT_EQ(offsets(results), (std::vector<uint32_t>{at[0], at[4]}));
}

TEST_F(PatTreeTest, SingleKeyAndEmptyTrees) {
    load({plain("\xE6\x97\xA5"), plain("\xE6\x97\xA5", 4)});
    EXPECT_EQ(index->node_count(), 0u) << "a single leaf under the head";
    EXPECT_EQ(search("\xE6\x97\xA5\xE6\x9C\xAC"), (std::vector<uint32_t>{files.offsets[0], files.offsets[1]}));
    // The tree has no node that could turn this text away, so the search must compare the leaf's
    // key, whose third byte the text lacks.
    EXPECT_EQ(search("\xE6\x97"), std::vector<uint32_t>{});
    load({});
    EXPECT_EQ(search("abc"), std::vector<uint32_t>{});
}

// Of 301 matching records the first 255 are kept: all are "k" in file order, and the longer "kk"
// is cut off behind them.
TEST_F(PatTreeTest, ManyHomographsAreCutAtTheResultBuffer) {
    std::vector<pat_entry> entries(300, plain("k"));
    entries.push_back(plain("kk"));
    load(entries);
    std::vector<uint32_t> found = search("kk");
    ASSERT_EQ(found.size(), 255u);
    EXPECT_EQ(found[254], files.offsets[254]);
}

TEST_F(PatTreeTest, RecordsBecomeMorphs) {
    pat_entry e{"\xE6\x9C\xAC", "\xE6\x9C\xAC\xE5\xBD\x93", 60024, 0, 0, 1234, 4321};
    load({e, plain("x")});
    suballocator arena(1024, 2.0f);
    // The list takes its memory from the arena, so the arena is declared first and outlives it.
    morph_list out{arena_allocator<morph*>(arena)};
    std::string text = "\xE6\x9C\xAC\xE6\x97\xA5";
    EXPECT_EQ(lexicon->lookup(reinterpret_cast<const uchar*>(text.data()), static_cast<uint>(text.size()), out, arena),
              1u);
    ASSERT_EQ(out.size(), 1u);
    const morph& m = *out[0];
    EXPECT_STREQ(m.base_form, e.base_form.c_str());
    EXPECT_EQ(m.tag, 60024);
    EXPECT_EQ(m.cost, 1234);
    EXPECT_EQ(m.connection, 4321);
    EXPECT_EQ(m.length, 3);
    EXPECT_EQ(m.stem_length, 3);
    EXPECT_EQ(m.in_dictionary, 1);
    EXPECT_EQ(m.conjugation_type, 0);
    EXPECT_EQ(m.unknown_word | m.white_space, 0);
}

TEST_F(PatTreeTest, ConjugatingStemsExpandOverTheFormsThatFollow) {
    // Type 1 has the endings く, か, き; type 2 る, none, ろ.
    load({pat_entry{"書", "書く", 5, 1, 0, 100, 20}, pat_entry{"見", "見る", 6, 2, 0, 100, 40},
          pat_entry{"書か", "書く", 5, 1, 2, 90, 21}, pat_entry{"行", "", 5, 3, 0, 1, 1}});
    // The connection is the stem's number plus the form less one: 書 has 20, so form 3 in "書き"
    // gives 22. "書かない" yields 21 twice, once expanded from the stem and once from the entry 書か,
    // already in form 2. 書 alone gives nothing because each form of type 1 needs an ending, while
    // 見 matches alone through its empty form 2. Type 3 is not in the table, so 行 gives nothing.
    struct row {
        std::string text;
        std::vector<std::pair<int, int>> form_length;  // (form, length) in order
        std::vector<int> connections;
    } rows[] = {
        {"書き", {{3, 6}}, {22}},
        {"書かない", {{2, 6}, {2, 6}}, {21, 21}},
        {"書", {}, {}},
        {"見ろ", {{2, 3}, {3, 6}}, {41, 42}},
        {"見る", {{1, 6}, {2, 3}}, {40, 41}},
        {"行く", {}, {}},
    };
    for (const row& r : rows) {
        suballocator arena(1024, 2.0f);
        morph_list out{arena_allocator<morph*>(arena)};
        uint n = lexicon->lookup(reinterpret_cast<const uchar*>(r.text.data()), static_cast<uint>(r.text.size()), out,
                                 arena);
        ASSERT_EQ(n, out.size());
        std::vector<std::pair<int, int>> got;
        std::vector<int> connections;
        for (const morph* m : out) {
            got.push_back({m->conjugation_form, m->length});
            connections.push_back(m->connection);
        }
        EXPECT_EQ(got, r.form_length) << r.text;
        EXPECT_EQ(connections, r.connections) << r.text;
        for (const morph* m : out) {
            // An inflected entry keeps no stem; an expanded stem keeps its own.
            EXPECT_EQ(m->stem_length, m->cost == 90 ? 0 : 3) << r.text;
            // E8 is the first byte of 見; 行 starts with it too but yields no morph to check.
            EXPECT_EQ(m->tag, r.text[0] == '\xE8' ? 6 : 5);
        }
    }
}

TEST_F(PatTreeTest, NumberCodeBounds) {
    // Two base-245 digits reach at most 244 * 245 + 244 = 60024, so the two entries try zero and
    // that maximum.
    load({pat_entry{"a", "", 0, 0, 0, 60024, 0}, pat_entry{"b", "", 60024, 0, 0, 0, 244 * 245 + 244}});
    suballocator arena(1024, 2.0f);
    morph_list out{arena_allocator<morph*>(arena)};
    lexicon->lookup(reinterpret_cast<const uchar*>("a"), 1, out, arena);
    // The lookup appends, so this morph lands behind the one found for "a".
    lexicon->lookup(reinterpret_cast<const uchar*>("b"), 1, out, arena);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0]->tag, 0);
    EXPECT_EQ(out[0]->cost, 60024);
    EXPECT_EQ(out[1]->tag, 60024);
    // 60024 does not fit a signed 16-bit integer, where its bits read -5512, so it is compared
    // unsigned.
    EXPECT_EQ(static_cast<ushort>(out[1]->connection), 60024);
    // A digit d is written as the byte d + 11, so 0 becomes 0B and 244 becomes FF.
    EXPECT_EQ(ostrale_test::number_code(0, 2), std::string("\x0B\x0B"));
    EXPECT_EQ(ostrale_test::number_code(244, 1), std::string("\xFF"));
}

TEST_F(PatTreeTest, MalformedTreesAreRefusedNamingTheTreeFile) {
    ostrale_test::pat_files good = ostrale_test::pat_tree_files({plain("ab"), plain("ac"), plain("b")});
    auto record = [](uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    const uint32_t o = good.offsets[0];
    // The top bit marks a leaf record and the next bit the last record of its leaf; the other 30
    // bits are the offset.
    const std::string leaf = record(0xC0000000u | o);
    // The key text cut inside the last record.
    const std::string cut_text = good.key_text.substr(0, good.key_text.size() - 4);
    // A record the key text does not hold whole: both files are named.
    const std::string of_key_text = " (key text file " + dir.path() + "/japanese-std.index)";
    // A node is two bytes holding its check bit, followed by its subtrees. In 00 05 00 03 node 3
    // stands under node 5 and is refused, while 00 05 00 09 loads with three leaves, one more than
    // its nodes. A record with only the top bit set promises another after it, so the file may not
    // end there, and both must name the same key. Bytes after a complete tree are no error.
    struct row {
        std::string key_text, tree, text;
    } rows[] = {
        {good.key_text, "", "the file ends inside an item"},
        {good.key_text, std::string("\x00", 1), "the file ends inside an item"},
        {good.key_text, record(0x80000000u | o), "the file ends inside an item"},
        {good.key_text, record(0x80000000u | o) + std::string("\x01\x02\x03\x04", 4), "a leaf record lacks its mark"},
        {good.key_text, record(0xC0000000u | 0x3FFFFFF0u),
         "a leaf names offset 1073741808 past the key text" + of_key_text},
        {good.key_text, record(0xC0000000u | static_cast<uint32_t>(good.key_text.size() - 2)),
         "the key record at " + std::to_string(good.key_text.size() - 2) + " runs past the key text" + of_key_text},
        {cut_text, good.tree,
         "the key record at " + std::to_string(good.offsets[2]) + " lacks its eight number bytes" + of_key_text},
        {good.key_text, std::string("\x00\x05\x00\x03", 4) + leaf + leaf + leaf, "a check bit does not grow below its parent"},
        {good.key_text, std::string("\x00\x00", 2) + leaf + leaf, "a check bit does not grow below its parent"},
        {good.key_text, std::string("\x00\x05\x00\x09", 4) + leaf + leaf + leaf, "no failure"},
        {good.key_text, std::string("\x00\x05\x00\x09\x00\x0A", 6) + leaf + leaf + leaf + leaf, "no failure"},
        {good.key_text, good.tree + "trailing", "no failure"},
        {good.key_text, record(0x80000000u | good.offsets[0]) + record(0xC0000000u | good.offsets[2]),
         "the records of a leaf name different keys"},
        {good.key_text, record(0x80000000u | good.offsets[0]) + record(0xC0000000u | good.offsets[0]), "no failure"},
    };
    for (const row& r : rows) {
        // Called ahead of the comparison because it sets tree_path, which the expected text uses.
        std::string text = mangled(r.key_text, r.tree);
        EXPECT_EQ(text, r.text == "no failure" ? r.text : "PAT tree file " + tree_path + ": " + r.text) << r.text;
    }
    // Every cut of a good tree file is refused.
    for (size_t n = 0; n < good.tree.size(); ++n)
        EXPECT_NE(mangled(good.key_text, good.tree.substr(0, n)), "no failure") << n;
}

TEST_F(PatTreeTest, MissingFilesFailWithTheirTexts) {
    std::string key_text = dir.write("k", ostrale_test::pat_tree_files({plain("a")}).key_text);
    std::string missing = dir.path() + "/none";
    // In the first row the tree argument is a file that exists, so the failure is the key text's
    // own. The last row passes a directory as the tree.
    struct row {
        std::string key, tree, text;
    } rows[] = {
        {missing, key_text, "Could not open file \"" + missing + "\""},
        {key_text, missing, "can't open " + missing},
        {key_text, dir.path(), "can't open " + dir.path()},
    };
    for (const row& r : rows) {
        try {
            pat_index i(r.key.c_str(), r.tree.c_str());
            ADD_FAILURE() << r.text;
        } catch (const resource_load_failure& e) {
            EXPECT_EQ(e.what(), r.text);
        }
    }
}

}  // namespace
}  // namespace ostrale
