// Hash tables: prime bucket counts and growth, colliding chains, the find,
// insert and find-or-insert paths, name keys and clearing.
#include "ostrale-hash.h"

#include <gtest/gtest.h>

#include <new>
#include <set>

#include "../allocation-failure.h"

namespace ostrale {
namespace {

typedef HashMap<uint, uint, hash<uint>, std::equal_to<uint>> code_map;
typedef HashMap<char_ptr, resizable_array<char_ptr>, hash<char_ptr>, equal_to<char_ptr>> name_map;

TEST(HashTableTest, BucketCountIsTheFirstPrimeNotBelowTheHint) {
    const struct {
        uint hint;
        uint buckets;
    } cases[] = {{0, 53}, {1, 53}, {53, 53}, {54, 97}, {100, 193}, {193, 193}, {194, 389}, {3080, 6151}};
    for (const auto& c : cases) {
        code_map m(c.hint);
        EXPECT_EQ(m.bucket_count(), c.buckets) << "hint " << c.hint;
        EXPECT_EQ(m.size(), 0u);
    }
    code_map m;
    EXPECT_EQ(m.bucket_count(), 193u);
}

TEST(HashTableTest, ResizeGrowsOnlyToALargerPrime) {
    code_map m(100);
    m.findOrInsert(std::make_pair(7u, 70u));
    const struct {
        uint hint;
        uint buckets;
    } steps[] = {{0, 193}, {150, 193}, {193, 193}, {194, 389}, {389, 389}, {300, 389}, {390, 769}};
    for (const auto& s : steps) {
        m.resize(s.hint);
        EXPECT_EQ(m.bucket_count(), s.buckets) << "hint " << s.hint;
    }
    ASSERT_TRUE(m.find(7) != m.end());
    EXPECT_EQ((*m.find(7)).second, 70u);
}

TEST(HashTableTest, GrowsAcrossPrimeBoundariesKeepingEveryKey) {
    code_map m(100);
    // Keys that share a bucket at 193 and are spread at 389 and beyond.
    for (uint i = 0; i < 193; ++i) m.findOrInsert(std::make_pair(i * 193u + 5u, i)).second = i + 1000;
    EXPECT_EQ(m.size(), 193u);
    EXPECT_EQ(m.bucket_count(), 193u);
    m.findOrInsert(std::make_pair(1u, 0u));
    EXPECT_EQ(m.size(), 194u);
    EXPECT_EQ(m.bucket_count(), 389u);
    for (uint i = 194; i < 1600; ++i) m.findOrInsert(std::make_pair(i * 193u + 5u, 0u)).second = i + 1000;
    EXPECT_EQ(m.bucket_count(), 3079u);
    for (uint i = 0; i < 1600; ++i) {
        if (i == 193) continue;
        code_map::iterator it = m.find(i * 193u + 5u);
        ASSERT_TRUE(it != m.end()) << i;
        EXPECT_EQ((*it).second, i + 1000);
    }
    EXPECT_TRUE(m.find(193u * 193u + 5u) == m.end());
    EXPECT_TRUE(m.find(0xFFFFFFFFu) == m.end());
}

TEST(HashTableTest, CollidingKeysChainNewestFirst) {
    code_map m(53);
    const uint keys[] = {3, 3 + 53, 3 + 106, 3 + 159};
    for (uint k : keys) m.insertUnique(std::make_pair(k, k * 2));
    std::vector<uint> order;
    for (code_map::iterator it = m.begin(); it != m.end(); ++it) order.push_back((*it).first);
    EXPECT_EQ(order, (std::vector<uint>{3 + 159, 3 + 106, 3 + 53, 3}));
    for (uint k : keys) EXPECT_EQ((*m.find(k)).second, k * 2);
    EXPECT_TRUE(m.find(3 + 212) == m.end());
}

TEST(HashTableTest, InsertAndFindOrInsertKeepOneElementPerKey) {
    code_map m;
    std::pair<code_map::iterator, bool> r = m.insertUniqueNoresize(std::make_pair(10u, 1u));
    EXPECT_TRUE(r.second);
    r = m.insertUniqueNoresize(std::make_pair(10u, 2u));
    EXPECT_FALSE(r.second);
    EXPECT_EQ((*r.first).second, 1u);
    EXPECT_EQ(m.size(), 1u);

    std::pair<const uint, uint>& stored = m.findOrInsert(std::make_pair(10u, 0u));
    EXPECT_EQ(stored.second, 1u);  // the stored pair, unchanged
    stored.second = 5;
    m.findOrInsert(std::make_pair(10u, 0u)).second = 6;
    EXPECT_EQ(m.size(), 1u);
    EXPECT_EQ((*m.find(10)).second, 6u);

    m.findOrInsert(std::make_pair(11u, 0u)).second = 7;
    EXPECT_EQ(m.size(), 2u);

    const code_map& cm = m;
    EXPECT_EQ((*cm.find(11)).second, 7u);
    EXPECT_TRUE(cm.find(12) == cm.end());
}

TEST(HashTableTest, ClearKeepsTheBucketCount) {
    code_map m(100);
    for (uint i = 0; i < 300; ++i) m.findOrInsert(std::make_pair(i, i));
    ASSERT_EQ(m.bucket_count(), 389u);
    m.clear();
    EXPECT_EQ(m.size(), 0u);
    EXPECT_EQ(m.bucket_count(), 389u);
    EXPECT_TRUE(m.begin() == m.end());
    EXPECT_TRUE(m.find(5) == m.end());
    for (uint i = 0; i < 389; ++i) m.findOrInsert(std::make_pair(i, i));
    EXPECT_EQ(m.bucket_count(), 389u);
}

TEST(HashTableTest, IterationVisitsEveryElementOnce) {
    code_map m;
    code_map::iterator none = m.begin();
    EXPECT_TRUE(none == m.end());
    std::set<uint> expected;
    for (uint i = 0; i < 500; ++i) {
        m.findOrInsert(std::make_pair(i * 7919u, i));
        expected.insert(i * 7919u);
    }
    std::multiset<uint> seen;
    for (code_map::const_iterator it = static_cast<const code_map&>(m).begin(); it != m.end(); ++it) seen.insert((*it).first);
    EXPECT_EQ(std::set<uint>(seen.begin(), seen.end()), expected);
    EXPECT_EQ(seen.size(), expected.size());
}

TEST(HashTableTest, NameHashIsFiveTimesPlusSignedByte) {
    const struct {
        const char* s;
        uint h;
    } cases[] = {{"", 0}, {"a", 97}, {"ab", 583}, {"\xE9", 0xFFFFFFE9u}, {"a\xE9", 5 * 97 - 23}};
    for (const auto& c : cases) EXPECT_EQ(hash<char_ptr>()(char_ptr(c.s)), c.h) << c.s;
}

TEST(HashTableTest, NameKeysCompareByBytes) {
    name_map m(100);
    resizable_array<char_ptr> languages;
    languages.push_back(char_ptr("english"));
    languages.push_back(char_ptr("german"));
    EXPECT_TRUE(m.insertUnique(std::make_pair(char_ptr("cp_1252"), languages)).second);
    EXPECT_FALSE(m.insertUnique(std::make_pair(char_ptr("cp_1252"), resizable_array<char_ptr>())).second);
    m.findOrInsert(std::make_pair(char_ptr("utf_8"), resizable_array<char_ptr>())).second.push_back(char_ptr("french"));

    char key[] = "cp_1252";  // a different buffer with the same bytes
    const char_ptr probe(key);
    name_map::iterator it;
    {
        ostrale_test::array_new_failure armed(0);  // a lookup takes no memory
        it = m.find(probe);
    }
    ASSERT_TRUE(it != m.end());
    ASSERT_EQ((*it).second.size(), 2u);
    EXPECT_STREQ((*it).second[1].ptr(), "german");
    EXPECT_EQ((*m.find(char_ptr("utf_8"))).second.size(), 1u);
    EXPECT_TRUE(m.find(char_ptr("cp_125")) == m.end());
    EXPECT_EQ(m.size(), 2u);
}

TEST(HashTableTest, FailedGrowthLeavesTheTableWhole) {
    code_map m(100);
    for (uint i = 0; i < 193; ++i) m.findOrInsert(std::make_pair(i, i + 1));
    {
        ostrale_test::array_new_failure armed(0);  // the larger bucket array
        EXPECT_THROW(m.findOrInsert(std::make_pair(500u, 0u)), std::bad_alloc);
    }
    EXPECT_EQ(m.bucket_count(), 193u);
    EXPECT_EQ(m.size(), 193u);
    for (uint i = 0; i < 193; ++i) EXPECT_EQ((*m.find(i)).second, i + 1);
    EXPECT_TRUE(m.find(500) == m.end());
    m.findOrInsert(std::make_pair(500u, 0u));
    EXPECT_EQ(m.bucket_count(), 389u);
}

TEST(HashTableTest, FailedKeyCopyAddsNothingAndLeaksNothing) {
    name_map m;
    const name_map::value_type entry(char_ptr("utf_8"), resizable_array<char_ptr>(1, char_ptr("english")));
    const long before = ostrale_test::live_array_blocks();
    for (long successes = 0; successes < 3; ++successes) {  // the key, the list, its name
        {
            ostrale_test::array_new_failure armed(successes);
            EXPECT_THROW(m.findOrInsert(entry), std::bad_alloc);
        }
        ostrale_test::array_new_failure armed(successes);
        EXPECT_THROW(m.insertUnique(entry), std::bad_alloc);
    }
    EXPECT_EQ(ostrale_test::live_array_blocks(), before);
    EXPECT_EQ(m.size(), 0u);
    EXPECT_TRUE(m.find(char_ptr("utf_8")) == m.end());
    EXPECT_EQ((*m.insertUnique(entry).first).second.size(), 1u);
}

TEST(HashTableTest, StandardStyleMapMakesMissingEntriesNull) {
    struct sentence_stub {};
    sentence_stub s;
    hash_map<uint, sentence_stub*> m;
    EXPECT_TRUE(m.find(4) == m.end());
    std::pair<const uint, sentence_stub*>& e = m.find_or_insert(4);
    EXPECT_EQ(e.first, 4u);
    EXPECT_EQ(e.second, nullptr);
    e.second = &s;
    EXPECT_EQ(m.find_or_insert(4).second, &s);
    EXPECT_EQ((*m.find(4)).second, &s);
    EXPECT_EQ(m.size(), 1u);
}

}  // namespace
}  // namespace ostrale
