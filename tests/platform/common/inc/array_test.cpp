#include "ostrale-array.h"

#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../allocation-failure.h"
#include "../assertion-text.h"
#include "ostrale-charptr.h"
#include "ostrale-text.h"

namespace ostrale {
namespace {

using ostrale_test::array_new_failure;
using ostrale_test::live_array_blocks;

using ostrale_test::assertion_text;

std::vector<uint> contents(const resizable_array<uint>& a) { return std::vector<uint>(a.begin(), a.end()); }

std::vector<std::string> contents(const resizable_array<char_ptr>& a) {
    std::vector<std::string> out;
    for (const char_ptr* p = a.begin(); p != a.end(); ++p) out.push_back(p->ptr());
    return out;
}

resizable_array<uint> of(std::initializer_list<uint> values) {
    resizable_array<uint> a;
    for (uint v : values) a.insert(a.end(), 1, v);
    return a;
}

TEST(FixedArray, ZeroedAndChecked) {
    array<character> a(3);
    EXPECT_EQ(3u, a.size());
    EXPECT_EQ(0u, a[2].code());
    EXPECT_EQ("assertion failed (i < s_size) in ../common/inc/ostrale-array", assertion_text([&] { a[3]; }));
}

TEST(ResizableArray, DefaultHasNoStorage) {
    resizable_array<uint> a;
    EXPECT_EQ(0u, a.size());
    EXPECT_EQ(0u, a.capacity());
    a.reserve(0);
    EXPECT_EQ(nullptr, a.begin());
    EXPECT_EQ("assertion failed (i < size()) in ../common/inc/ostrale-array", assertion_text([&] { a[0]; }));
}

TEST(ResizableArray, PushBackDoublesInsertTakesExactly) {
    resizable_array<uint> pushed, inserted;
    std::vector<uint> capacities;
    for (uint i = 0; i < 5; ++i) {
        pushed.push_back(i);
        capacities.push_back(pushed.capacity());
        inserted.insert(inserted.end(), 1, i);
    }
    EXPECT_EQ((std::vector<uint>{1, 2, 4, 4, 8}), capacities);
    EXPECT_EQ(5u, inserted.capacity());
    EXPECT_EQ(contents(pushed), contents(inserted));
}

TEST(ResizableArray, IgnoredInserts) {
    resizable_array<uint> a = of({1, 2});
    a.insert(a.begin(), 0, 9);
    a.insert(a.end() + 1, 2, 9);
    EXPECT_EQ((std::vector<uint>{1, 2}), contents(a));
    EXPECT_EQ(2u, a.capacity());
}

TEST(ResizableArray, InsertInsideMovesToExactCapacity) {
    resizable_array<uint> a = of({1, 2, 3, 4});
    ASSERT_EQ(4u, a.capacity());
    a.insert(a.begin() + 1, 3, 9);
    EXPECT_EQ((std::vector<uint>{1, 9, 9, 9, 2, 3, 4}), contents(a));
    EXPECT_EQ(7u, a.capacity());
    uint* p = a.insert(a.begin() + 7, 5);
    EXPECT_EQ(7, p - a.begin());
}

// Element types that own memory take both branches of insert: more new
// elements than the tail, and fewer.
TEST(ResizableArray, InsertOwnedElements) {
    struct row {
        uint at, n;
        std::vector<std::string> expected;
    };
    const row rows[] = {
        {1, 3, {"a", "v", "v", "v", "b", "c"}},
        {1, 1, {"a", "v", "b", "c"}},
        {0, 2, {"v", "v", "a", "b", "c"}},
        {3, 2, {"a", "b", "c", "v", "v"}},
    };
    for (const row& r : rows) {
        resizable_array<char_ptr> a;
        for (const char* s : {"a", "b", "c"}) a.push_back(char_ptr(s));
        a.insert(a.begin() + r.at, r.n, char_ptr("v"));
        EXPECT_EQ(r.expected, contents(a));
    }
}

TEST(ResizableArray, Erase) {
    resizable_array<uint> a = of({1, 2, 3, 4, 5});
    EXPECT_EQ(a.begin() + 1, a.erase(a.begin() + 1, a.begin() + 1));
    EXPECT_EQ(a.begin() + 3, a.erase(a.begin() + 3, a.end() + 1));
    EXPECT_EQ(a.begin() + 2, a.erase(a.begin() + 2, a.begin() + 1));
    EXPECT_EQ(5u, a.size());
    a.erase(a.begin() + 1, a.begin() + 3);
    EXPECT_EQ((std::vector<uint>{1, 4, 5}), contents(a));
    a.erase(a.begin(), a.end());
    EXPECT_EQ(0u, a.size());
    EXPECT_EQ(5u, a.capacity());
}

TEST(ResizableArray, Resize) {
    resizable_array<uint> a = of({1, 2, 3, 4, 5});
    a.resize(2, 7);
    EXPECT_EQ((std::vector<uint>{1, 2}), contents(a));
    EXPECT_EQ(5u, a.capacity());
    resizable_array<uint> b = of({1, 2});
    b.resize(5, 7);
    EXPECT_EQ((std::vector<uint>{1, 2, 7, 7, 7}), contents(b));
    EXPECT_EQ(5u, b.capacity());
    resizable_array<uint> empty;
    empty.resize(0, 7);
    EXPECT_EQ(0u, empty.capacity());
}

TEST(ResizableArray, CountConstructorAndCopyTakeExactly) {
    resizable_array<uint> a(4, 8);
    EXPECT_EQ((std::vector<uint>{8, 8, 8, 8}), contents(a));
    EXPECT_EQ(4u, a.capacity());
    resizable_array<uint> none(0, 8);
    EXPECT_EQ(nullptr, none.begin());
    resizable_array<uint> pushed;
    for (uint i = 0; i < 3; ++i) pushed.push_back(i);
    resizable_array<uint> copy(pushed);
    EXPECT_EQ(3u, copy.capacity());
    EXPECT_EQ(contents(pushed), contents(copy));
}

TEST(ResizableArray, AssignmentKeepsOrReplacesStorage) {
    resizable_array<char_ptr> source;
    for (const char* s : {"x", "y", "z"}) source.insert(source.end(), 1, char_ptr(s));
    resizable_array<char_ptr> wide(8, char_ptr("old"));
    wide = source;
    EXPECT_EQ(8u, wide.capacity());
    resizable_array<char_ptr> narrow(2, char_ptr("old"));
    narrow = source;
    EXPECT_EQ(3u, narrow.capacity());
    for (resizable_array<char_ptr>* target : {&wide, &narrow}) {
        EXPECT_EQ((std::vector<std::string>{"x", "y", "z"}), contents(*target));
        EXPECT_NE(source[0].ptr(), (*target)[0].ptr());
    }
    const resizable_array<char_ptr>& itself = narrow;
    narrow = itself;
    EXPECT_EQ((std::vector<std::string>{"x", "y", "z"}), contents(narrow));
    resizable_array<char_ptr> empty;
    narrow = empty;
    EXPECT_EQ(0u, narrow.size());
    EXPECT_EQ(3u, narrow.capacity());
}

TEST(ResizableArray, NestedArraysCopyDeeply) {
    character c[2] = {character('a'), character('b')};
    resizable_array<resizable_array<text>> outer;
    outer.push_back(resizable_array<text>(2, text(c, 2)));
    outer.push_back(resizable_array<text>(1, text(c, 1)));
    resizable_array<resizable_array<text>> copy(outer);
    copy[0].push_back(text());
    EXPECT_EQ(2u, outer[0].size());
    EXPECT_EQ(3u, copy[0].size());
    EXPECT_NE(outer[1].begin(), copy[1].begin());
    EXPECT_TRUE(outer[1][0] == copy[1][0]);
}

TEST(ResizableArray, SwapExchangesStorage) {
    resizable_array<uint> a = of({1, 2}), b = of({3});
    const uint* storage = a.begin();
    a.swap(b);
    EXPECT_EQ(storage, b.begin());
    EXPECT_EQ((std::vector<uint>{3}), contents(a));
}

// Appending an element of the array itself reads it before the storage moves.
TEST(ResizableArray, OwnElementAsValue) {
    resizable_array<char_ptr> a;
    a.push_back(char_ptr("first"));
    a.push_back(a[0]);
    a.push_back(a[1]);
    a.insert(a.begin(), 2, a[2]);
    a.resize(8, a[0]);
    EXPECT_EQ(std::vector<std::string>(8, "first"), contents(a));
}

TEST(ResizableArray, ClearKeepsStorage) {
    resizable_array<char_ptr> a(3, char_ptr("x"));
    a.clear();
    EXPECT_EQ(0u, a.size());
    EXPECT_EQ(3u, a.capacity());
}

TEST(ResizableArray, SizeThatWouldWrapIsAMemoryFailure) {
    resizable_array<uint> a = of({1, 2});
    EXPECT_THROW(a.insert(a.end(), 0xFFFFFFFFu, 0), std::bad_alloc);
    EXPECT_EQ((std::vector<uint>{1, 2}), contents(a));
}

TEST(ResizableArray, FailedGrowthKeepsElementsAndLeaksNothing) {
    const long before = live_array_blocks();
    {
        resizable_array<char_ptr> a;
        for (const char* s : {"a", "b", "c", "d"}) a.push_back(char_ptr(s));
        const char_ptr e("e"), v("v");
        // Fail the new storage, then each element copy in turn.
        for (long successes = 0; successes < 5; ++successes) {
            array_new_failure armed(successes);
            EXPECT_THROW(a.push_back(e), std::bad_alloc) << successes;
        }
        EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "d"}), contents(a));
        EXPECT_EQ(4u, a.capacity());
        for (long successes = 0; successes < 3; ++successes) {
            array_new_failure armed(successes);
            resizable_array<char_ptr> copy;
            EXPECT_THROW(copy = a, std::bad_alloc);
        }
        // Storage, four moves, three new slots, three assignments: every one
        // of them may fail; the array stays whole either way.
        for (long successes = 0; successes < 11; ++successes) {
            resizable_array<char_ptr> b(a);
            {
                array_new_failure armed(successes);
                EXPECT_THROW(b.insert(b.begin() + 1, 3, v), std::bad_alloc) << successes;
            }
            EXPECT_TRUE(b.size() == 4 || b.size() == 7) << successes;
            for (const char_ptr* p = b.begin(); p != b.end(); ++p) EXPECT_LE(p->size(), 2u);
        }
    }
    EXPECT_EQ(before, live_array_blocks());
}

TEST(ResizableString, AppendsStartAtSixteenThenDouble) {
    resizable_string<char> s;
    std::vector<uint> seen;
    for (uint i = 1; i <= 33; ++i) {
        s.push_back('x');
        if (i == 1 || i == 16 || i == 17 || i == 32 || i == 33) seen.push_back(s.capacity());
    }
    EXPECT_EQ((std::vector<uint>{16, 16, 32, 32, 64}), seen);
    EXPECT_EQ(33u, s.size());
}

TEST(ResizableString, InsertTakesExactly) {
    resizable_string<character> s(2, character('a'));
    EXPECT_EQ(2u, s.capacity());
    s.insert(s.begin() + 1, 3, character('b'));
    EXPECT_EQ(5u, s.capacity());
    std::string spelled;
    for (const character* c = s.begin(); c != s.end(); ++c) spelled += static_cast<char>(c->code());
    EXPECT_EQ("abbba", spelled);
    s.insert(s.begin(), 0, character('z'));
    s.insert(s.end() + 1, 1, character('z'));
    EXPECT_EQ(5u, s.size());
    s.insert(s.begin(), 1, s[4]);
    EXPECT_EQ(static_cast<uint>('a'), s[0].code());
}

TEST(ResizableString, EraseAndResize) {
    resizable_string<char> s("abcdef");
    EXPECT_EQ(s.begin() + 2, s.erase(s.begin() + 2, s.begin() + 2));
    EXPECT_EQ(s.begin() + 2, s.erase(s.begin() + 2, s.end() + 1));
    EXPECT_EQ(6u, s.size());
    s.erase(s.begin() + 1, s.begin() + 3);
    EXPECT_EQ("adef", std::string(s.begin(), s.end()));
    s.resize(4, 'z');
    EXPECT_EQ("adef", std::string(s.begin(), s.end()));
    s.resize(6, 'z');
    EXPECT_EQ("adefzz", std::string(s.begin(), s.end()));
    s.resize(1, 'z');
    EXPECT_EQ("a", std::string(s.begin(), s.end()));
    resizable_string<char> empty;
    empty.resize(0, 'z');
    EXPECT_EQ(nullptr, empty.ptr());
    EXPECT_EQ(0u, empty.capacity());
}

TEST(ResizableString, IndexWithoutStorageThrows) {
    resizable_string<uchar> s;
    EXPECT_EQ("assertion failed (i < size()) in ../common/inc/ostrale-array", assertion_text([&] { s[0]; }));
    s.push_back(7);
    EXPECT_EQ(7, s[0]);
    EXPECT_EQ("assertion failed (i < size()) in ../common/inc/ostrale-array", assertion_text([&] { s[1]; }));
}

TEST(ResizableString, CopiesAreDeep) {
    resizable_string<char> a("name");
    resizable_string<char> b(a);
    b[0] = 'N';
    EXPECT_EQ('n', a[0]);
    EXPECT_EQ(4u, b.capacity());
    resizable_string<char> c;
    c = a;
    const resizable_string<char>& itself = c;
    c = itself;
    EXPECT_EQ("name", std::string(c.begin(), c.end()));
    EXPECT_NE(a.ptr(), c.ptr());
    a += "";
    EXPECT_EQ(4u, a.size());
}

TEST(ResizableString, FailedGrowthKeepsTheString) {
    const long before = live_array_blocks();
    {
        resizable_string<char> s("0123456789abcdef");
        {
            array_new_failure armed(0);
            EXPECT_THROW(s.push_back('g'), std::bad_alloc);
        }
        EXPECT_EQ("0123456789abcdef", std::string(s.begin(), s.end()));
        EXPECT_EQ(16u, s.capacity());
    }
    EXPECT_EQ(before, live_array_blocks());
}

}  // namespace
}  // namespace ostrale
