// Byte trie: key numbering, exact lookups and prefix matches.
#include "ostrale-trie.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace ostrale {
namespace {

const uchar* bytes(const char* s) { return reinterpret_cast<const uchar*>(s); }
// strlen stops at the first NUL, so a key that contains one needs its length given by hand, as
// nul_key does below.
uint len(const char* s) { return static_cast<uint>(std::strlen(s)); }

// The output is a flat list of pairs, prefix length and then key number: with "a" stored as 1, the
// input "ab" gives {1, 1}. Copying it into a vector lets a test compare it with a literal list.
std::vector<uint> prefixes(const Trie<uchar>& t, const char* s, uint n) {
    resizable_array<uint> out;
    t.number(bytes(s), n, out);
    std::vector<uint> v;
    for (uint i = 0; i < out.size(); ++i) v.push_back(out[i]);
    return v;
}

TEST(TrieTest, KeysAreNumberedInOrderOfFirstStorage) {
    Trie<uchar> t;
    EXPECT_EQ(t.put(bytes("abc"), 3), 1u);
    EXPECT_EQ(t.put(bytes("a"), 1), 2u);
    EXPECT_EQ(t.put(bytes("abd"), 3), 3u);
    // A repeated put returns the old number and uses up none, so "b" gets 4 and not 5.
    EXPECT_EQ(t.put(bytes("abc"), 3), 1u);
    EXPECT_EQ(t.put(bytes("b"), 1), 4u);

    // "ab" gives 0 although its nodes exist, because no stored key ends there; "abcd" runs past
    // the end of "abc".
    const struct {
        const char* key;
        uint number;
    } lookups[] = {{"abc", 1}, {"a", 2}, {"abd", 3}, {"b", 4}, {"ab", 0}, {"abcd", 0}, {"c", 0}, {"", 0}};
    for (const auto& l : lookups) EXPECT_EQ(t.regNumber(bytes(l.key), len(l.key)), l.number) << l.key;
    EXPECT_EQ(t.regNumber(nullptr, 3), 0u);
    EXPECT_EQ(t.put(nullptr, 3), 0u);
}

TEST(TrieTest, EmptyKeyIsNeverStored) {
    Trie<uchar> t;
    EXPECT_EQ(t.put(bytes("x"), 0), 0u);
    EXPECT_EQ(t.regNumber(bytes("x"), 0), 0u);
    EXPECT_EQ(t.put(bytes("x"), 1), 1u);  // numbering is unaffected
    EXPECT_EQ(t.node_count(), 2u);
}

TEST(TrieTest, NodesFollowTheTernaryRule) {
    Trie<uchar> t;
    EXPECT_EQ(t.node_count(), 1u);  // the root
    t.put(bytes("abc"), 3);         // 'a' as the root's higher child, then b, c
    EXPECT_EQ(t.node_count(), 4u);
    t.put(bytes("abd"), 3);  // only 'd', beside 'c'
    EXPECT_EQ(t.node_count(), 5u);
    t.put(bytes("ab"), 2);  // ends at an existing node
    EXPECT_EQ(t.node_count(), 5u);
    // The path a, b, c is reused, so d and e bring the count from 5 to 7. This d hangs below c and
    // is not the one beside it.
    t.put(bytes("abcde"), 5);
    EXPECT_EQ(t.node_count(), 7u);
}

TEST(TrieTest, NumberAppendsEveryStoredPrefixShortestFirst) {
    Trie<uchar> t;
    ASSERT_EQ(t.put(bytes("a"), 1), 1u);
    ASSERT_EQ(t.put(bytes("abc"), 3), 2u);
    t.put(bytes("b"), 1);
    t.put(bytes("abx"), 3);

    // {1, 1, 3, 2} reads as length 1 with number 1 ("a"), then length 3 with number 2 ("abc").
    // Length 2 is left out because "ab" was not stored.
    const struct {
        const char* input;
        uint n;
        std::vector<uint> out;
    } cases[] = {
        {"abcd", 4, {1, 1, 3, 2}},
        {"abc", 3, {1, 1, 3, 2}},
        {"abcd", 2, {1, 1}},  // only the bytes given count
        {"b", 1, {1, 3}},
        {"c", 1, {}},
        {"abcd", 0, {}},
        {"ax", 2, {1, 1}},
    };
    for (const auto& c : cases) EXPECT_EQ(prefixes(t, c.input, c.n), c.out) << c.input << "/" << c.n;

    resizable_array<uint> out;
    out.push_back(99);
    t.number(bytes("abc"), 3, out);  // appended, never cleared
    // The 99 already there plus two pairs make five entries.
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0], 99u);
}

TEST(TrieTest, BytesCompareUnsignedAndNulIsAByte) {
    Trie<uchar> t;
    const char utf8[] = "\xE4\xB8\xAD\xE6\x96\x87";  // two CJK characters
    uint a = t.put(bytes(utf8), 3);
    uint ab = t.put(bytes(utf8), 6);
    uint ascii = t.put(bytes("z"), 1);
    const char nul_key[] = {'\0', 'q'};
    uint nul = t.put(bytes(nul_key), 2);
    EXPECT_EQ(prefixes(t, utf8, 6), (std::vector<uint>{3, a, 6, ab}));
    EXPECT_EQ(t.regNumber(bytes("z"), 1), ascii);
    EXPECT_EQ(t.regNumber(bytes(nul_key), 2), nul);
    EXPECT_EQ(t.regNumber(bytes(nul_key), 1), 0u);
}

TEST(TrieTest, VeryLongKeysAreStoredAndFreedWithoutDeepRecursion) {
    std::vector<uchar> key(200000);
    for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uchar>('a' + i % 26);
    Trie<uchar> t;
    uint n = t.put(key.data(), static_cast<uint>(key.size()));
    EXPECT_EQ(t.regNumber(key.data(), static_cast<uint>(key.size())), n);
    // '!' does not occur in the cycle a to z, so this key differs from the stored one in its last
    // byte alone and must get a new number.
    key.back() = '!';
    EXPECT_EQ(t.put(key.data(), static_cast<uint>(key.size())), n + 1);
}

}  // namespace
}  // namespace ostrale
