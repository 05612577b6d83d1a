// Lists: arena sequences (order of insertion, erasing, copies, the text-list
// operations), heap lists and tree links.
#include "ostrale-list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "../allocation-failure.h"

namespace ostrale {
namespace {

// Counts live copies, and throws on the copy that brings the number of
// copies made to `fail_at` (0: never).
struct tracked {
    static int live;
    static int copies;
    static int fail_at;
    int v;
    explicit tracked(int x) : v(x) { ++live; }
    tracked(const tracked& o) : v(o.v) {
        if (fail_at && ++copies == fail_at) throw std::bad_alloc();
        ++live;
    }
    tracked& operator=(const tracked& o) {
        v = o.v;
        return *this;
    }
    ~tracked() { --live; }
    bool operator==(const tracked& o) const { return v == o.v; }
};
int tracked::live = 0;
int tracked::copies = 0;
int tracked::fail_at = 0;

class SequenceTest : public ::testing::Test {
protected:
    SequenceTest() : arena(1024, 2.0f) { tracked::live = tracked::copies = tracked::fail_at = 0; }
    ~SequenceTest() override { EXPECT_EQ(tracked::live, 0); }

    // One character per byte, in the arena like any analysis text.
    text t(const char* s) {
        uint n = static_cast<uint>(std::strlen(s));
        character* c = static_cast<character*>(arena.allocate(n * sizeof(character)));
        for (uint i = 0; i < n; ++i) arena.construct(c + i, character(static_cast<uchar>(s[i])));
        return text(c, n);
    }

    std::vector<std::string> strings(const sequence<text>& q) {
        std::vector<std::string> out;
        for (sequence<text>::const_iterator i = q.begin(); i != q.end(); ++i) {
            std::string s;
            for (uint k = 0; k < i->length(); ++k) s += static_cast<char>((*i)[k].code());
            out.push_back(s);
        }
        return out;
    }

    sequence<text> texts(std::initializer_list<const char*> values) {
        sequence<text> q(arena);
        for (const char* v : values) q.push_back(t(v));
        return q;
    }

    static std::vector<int> ints(const sequence<tracked>& q) {
        std::vector<int> out;
        for (sequence<tracked>::const_iterator i = q.begin(); i != q.end(); ++i) out.push_back(i->v);
        return out;
    }

    static uint count(const sequence<tracked>& q) {
        uint n = 0;
        ostrale_distance(q.begin(), q.end(), n);
        return n;
    }

    suballocator arena;
};

TEST_F(SequenceTest, InsertBeforeOneIteratorKeepsCallOrder) {
    sequence<tracked> q(arena);
    EXPECT_TRUE(q.begin() == q.end());
    sequence<tracked>::iterator e = q.end();
    e.insert_before(tracked(1));
    e.insert_before(tracked(2));
    e.insert_before(tracked(3));
    EXPECT_EQ(ints(q), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(e == q.end());

    sequence<tracked>::iterator first = q.insert(q.begin(), tracked(0));
    EXPECT_EQ(first->v, 0);
    EXPECT_TRUE(first == q.begin());
    EXPECT_EQ(q.back().v, 3);
    EXPECT_EQ(ints(q), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(SequenceTest, EraseEndsLifetimesAndReturnsFollowing) {
    sequence<tracked> q(arena);
    for (int i = 0; i < 4; ++i) q.push_back(tracked(i));
    EXPECT_EQ(tracked::live, 4);

    sequence<tracked>::iterator second = ++q.begin();
    sequence<tracked>::iterator r = q.erase(second, second);
    EXPECT_TRUE(r == second);
    EXPECT_EQ(count(q), 4u);

    r = q.erase(second);
    EXPECT_EQ(r->v, 2);
    EXPECT_EQ(tracked::live, 3);

    r = q.erase(q.begin(), q.end());
    EXPECT_TRUE(r == q.end());
    EXPECT_EQ(tracked::live, 0);
    EXPECT_THROW(q.erase(q.end()), internal_assertion_failure);
    EXPECT_THROW(q.back(), internal_assertion_failure);

    q.push_back(tracked(7));
    q.clear();
    EXPECT_EQ(tracked::live, 0);
    EXPECT_TRUE(q.begin() == q.end());
}

TEST_F(SequenceTest, CopiesShareTheArenaAndAssignPairwise) {
    sequence<tracked> a(arena), b(arena);
    for (int i = 0; i < 5; ++i) a.push_back(tracked(i));
    b.push_back(tracked(9));

    sequence<tracked> c(a);
    EXPECT_EQ(&c.get_suballocator(), &arena);
    EXPECT_EQ(ints(c), ints(a));
    *c.begin() = tracked(42);
    EXPECT_EQ(a.begin()->v, 0);  // a deep copy

    b = a;  // longer over shorter appends
    EXPECT_EQ(ints(b), (std::vector<int>{0, 1, 2, 3, 4}));
    sequence<tracked> shorter(arena);
    shorter.push_back(tracked(8));
    b = shorter;  // shorter over longer erases the surplus
    EXPECT_EQ(ints(b), (std::vector<int>{8}));
    b = b;
    EXPECT_EQ(ints(b), (std::vector<int>{8}));
    EXPECT_EQ(tracked::live, 5 + 5 + 1 + 1);
}

TEST_F(SequenceTest, FailedCopyLinksNothingAndLeavesNoLiveValue) {
    sequence<tracked> q(arena);
    q.push_back(tracked(1));
    q.push_back(tracked(2));
    q.push_back(tracked(3));

    tracked::copies = 0;
    tracked::fail_at = 1;
    EXPECT_THROW(q.push_back(tracked(4)), std::bad_alloc);
    EXPECT_EQ(ints(q), (std::vector<int>{1, 2, 3}));

    tracked::copies = 0;
    tracked::fail_at = 3;  // the copy of the third element fails
    EXPECT_THROW(sequence<tracked> copy(q), std::bad_alloc);
    EXPECT_EQ(tracked::live, 3);
    tracked::fail_at = 0;
}

TEST_F(SequenceTest, ExhaustedArenaLinksNothing) {
    suballocator small(64, 2.0f);
    sequence<tracked> q(small);
    int pushed = 0;
    {
        ostrale_test::array_new_failure armed(0);  // the arena's next block
        for (; pushed < 100; ++pushed) {
            try {
                q.push_back(tracked(pushed));
            } catch (const std::bad_alloc&) {
                break;
            }
        }
    }
    ASSERT_LT(pushed, 100);
    EXPECT_EQ(count(q), static_cast<uint>(pushed));
    EXPECT_EQ(tracked::live, pushed);
    q.push_back(tracked(-1));
    EXPECT_EQ(q.back().v, -1);
}

TEST_F(SequenceTest, EqualityNeedsSameLengthAndElements) {
    sequence<text> empty1(arena), empty2(arena);
    EXPECT_TRUE(empty1 == empty2);
    EXPECT_TRUE(texts({"a", "b"}) == texts({"a", "b"}));
    EXPECT_FALSE(texts({"a", "b"}) == texts({"a", "b", "c"}));
    EXPECT_FALSE(texts({"a", "b", "c"}) == texts({"a", "b"}));
    EXPECT_FALSE(texts({"a", "c"}) == texts({"a", "b"}));
}

struct text_list_case {
    std::vector<const char*> input;
    std::vector<std::string> sorted;
    std::vector<std::string> uniqued;
};

TEST_F(SequenceTest, SortOrdersShorterFirstAndUniqueCollapsesAdjacentRuns) {
    const text_list_case cases[] = {
        {{"ab", "b", "abc", "a"}, {"a", "b", "ab", "abc"}, {"ab", "b", "abc", "a"}},
        {{"a", "a", "b", "a"}, {"a", "a", "a", "b"}, {"a", "b", "a"}},
        {{"z", "\xE9"}, {"z", "\xE9"}, {"z", "\xE9"}},
        {{"x"}, {"x"}, {"x"}},
        {{}, {}, {}},
        {{"b", "b", "b"}, {"b", "b", "b"}, {"b"}},
    };
    for (const text_list_case& c : cases) {
        sequence<text> q(arena);
        for (const char* v : c.input) q.push_back(t(v));
        sequence<text> u(q);
        sequence<text>::insertion_sort(q.begin(), q.end());
        EXPECT_EQ(strings(q), c.sorted);
        sequence<text>::unique(u.begin(), u.end());
        EXPECT_EQ(strings(u), c.uniqued);
    }
}

TEST_F(SequenceTest, SortWorksOnASubrangeAndSmallestPrefersTheFirst) {
    sequence<text> q = texts({"ccc", "bb", "b", "a", "zzzz"});
    sequence<text>::iterator second = ++q.begin(), last = q.end();
    --last;
    sequence<text>::insertion_sort(second, last);
    EXPECT_EQ(strings(q), (std::vector<std::string>{"ccc", "a", "b", "bb", "zzzz"}));

    sequence<text> ties = texts({"q", "p", "p"});
    sequence<text>::iterator smallest = sequence<text>::get_smallest(ties.begin(), ties.end());
    EXPECT_TRUE(smallest == ++ties.begin());
    EXPECT_TRUE(sequence<text>::get_smallest(ties.end(), ties.end()) == ties.end());

    sequence<text> sorted_then_unique = texts({"b", "a", "b", "a"});
    sequence<text>::insertion_sort(sorted_then_unique.begin(), sorted_then_unique.end());
    sequence<text>::unique(sorted_then_unique.begin(), sorted_then_unique.end());
    EXPECT_EQ(strings(sorted_then_unique), (std::vector<std::string>{"a", "b"}));
}

class ListTest : public ::testing::Test {
protected:
    ListTest() { tracked::live = tracked::copies = tracked::fail_at = 0; }
    ~ListTest() override { EXPECT_EQ(tracked::live, 0); }
    static std::vector<int> ints(list<tracked>& l) {
        std::vector<int> out;
        for (list<tracked>::iterator i = l.begin(); i != l.end(); ++i) out.push_back(i->v);
        return out;
    }
};

TEST_F(ListTest, PushPopInsertEraseAndClear) {
    list<tracked> l;
    l.push_back(tracked(1));
    l.pop_back();
    EXPECT_TRUE(l.empty());
    EXPECT_TRUE(l.begin() == l.end());
    EXPECT_THROW(l.pop_back(), internal_assertion_failure);

    l.push_back(tracked(1));
    l.push_back(tracked(3));
    list<tracked>::iterator three = ++l.begin();
    list<tracked>::iterator two = l.insert(three, tracked(2));
    EXPECT_EQ(two->v, 2);
    EXPECT_EQ(ints(l), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(tracked::live, 3);

    list<tracked>::iterator after = l.erase(two);
    EXPECT_EQ(after->v, 3);
    EXPECT_EQ(tracked::live, 2);
    EXPECT_THROW(l.erase(l.end()), internal_assertion_failure);

    l.clear();
    EXPECT_EQ(tracked::live, 0);
    l.push_back(tracked(5));  // freed by the destructor
}

TEST_F(ListTest, FailedCopyLeavesTheListAsItWas) {
    list<tracked> l;
    l.push_back(tracked(1));
    tracked::copies = 0;
    tracked::fail_at = 1;
    EXPECT_THROW(l.push_back(tracked(2)), std::bad_alloc);
    tracked::fail_at = 0;
    EXPECT_EQ(ints(l), (std::vector<int>{1}));
}

struct reading : tree_member<reading> {
    explicit reading(int i) : id(i) {}
    int id;
};

TEST(TreeMemberTest, NextAndAlternativeLinksFormReadings) {
    reading a(1), b(2), b_variant(3), c(4);
    EXPECT_EQ(a.next(), nullptr);
    EXPECT_EQ(a.alternative(), nullptr);
    a.set_next(&b);
    b.set_alternative(&b_variant);
    b.set_next(&c);
    b_variant.set_next(&c);

    std::vector<int> walk;
    for (const reading* r = &a; r; r = r->next()) {
        walk.push_back(r->id);
        for (const reading* alt = r->alternative(); alt; alt = alt->alternative()) walk.push_back(-alt->id);
    }
    EXPECT_EQ(walk, (std::vector<int>{1, 2, -3, 4}));
    EXPECT_EQ(b_variant.next(), &c);

    const reading& cb = b;
    EXPECT_EQ(cb.alternative(), &b_variant);
    b.next()->id = 40;  // the non-const form reaches the item itself
    EXPECT_EQ(c.id, 40);
}

}  // namespace
}  // namespace ostrale
