/*
 * Tests the borrowed text view and the owning text_allocation. The chars helper supplies storage
 * for the views, since a text only points at characters kept elsewhere, while a text_allocation
 * must keep its own copy. Indexing, equality and ordering are checked on views first, and the
 * allocation tests then use the same operations to compare contents.
 */
#include "ostrale-text.h"

#include <gtest/gtest.h>

#include "ostrale-types.h"

namespace ostrale {
namespace {

// Builds a view over a static pool of characters, one per byte.
struct chars {
    explicit chars(const char* s) {
        // The cast through uchar keeps bytes above 0x7F positive: where char is signed, 0xE9 would
        // otherwise widen to 0xFFFFFFE9. The loop leaves n as the length without the terminator.
        for (n = 0; s[n]; ++n) buffer[n] = character(static_cast<uchar>(s[n]));
    }
    chars(std::initializer_list<uint> codes) {
        n = 0;
        for (uint c : codes) buffer[n++] = character(c);
    }
    text view() const { return text(buffer, n); }
    // A literal or code list given to a constructor must fit in these 16 characters, and a view is
    // valid only while its chars object lives.
    character buffer[16];
    uint n;
};

TEST(Character, CodesAndEquality) {
    EXPECT_EQ(0u, character().code());
    EXPECT_EQ(0xFFFFFFFEu, character(0xFFFFFFFEu).code());
    EXPECT_TRUE(character(65) == character(65));
    EXPECT_FALSE(character(65) == character(66));
}

TEST(Text, EmptyAndIndexing) {
    text empty;
    EXPECT_EQ(nullptr, empty.characters());
    EXPECT_EQ(0u, empty.length());
    chars abc("abc");
    text t = abc.view();
    EXPECT_EQ(static_cast<uint>('c'), t[2].code());
    try {
        t[3];
        ADD_FAILURE() << "nothing thrown";
    } catch (const internal_assertion_failure& a) {
        EXPECT_STREQ("assertion failed (n < character_count) in ../common/inc/ostrale-text", a.what());
    }
    EXPECT_THROW(empty[0], internal_assertion_failure);
}

TEST(Text, Equality) {
    chars a("abc"), b("abc"), c("abd"), d("ab");
    EXPECT_TRUE(a.view() == b.view());
    EXPECT_FALSE(a.view() == c.view());
    EXPECT_FALSE(a.view() == d.view());
    character x('x');
    EXPECT_TRUE(text() == text(&x, 0));
}

TEST(Text, OrderIsLengthFirst) {
    struct row {
        chars left, right;
        bool less;
    };
    // Length decides before content, so "b" sorts below "ab" (1 < 2). Equal lengths compare codes
    // as unsigned numbers, so 0xFFFFFFFF is not below 0x41.
    const row rows[] = {
        {chars("b"), chars("ab"), true},
        {chars("ab"), chars("b"), false},
        {chars("ab"), chars("ac"), true},
        {chars("ac"), chars("ab"), false},
        {chars("abc"), chars("abc"), false},
        {chars({0x7A}), chars({0xE9}), true},
        {chars({0xFFFFFFFF}), chars({0x41}), false},
        {chars({0x41}), chars({0xFFFFFFFE}), true},
    };
    for (const row& r : rows) EXPECT_EQ(r.less, r.left.view() < r.right.view());
    EXPECT_FALSE(text() < text());
}

TEST(TextAllocation, OwnsACopy) {
    chars source({0x41, 0x10000});
    text_allocation a(source.view());
    // Had the allocation kept a pointer to the source, this write would turn its first character
    // into 0.
    source.buffer[0] = character(0);
    ASSERT_EQ(2u, a.get_text().length());
    EXPECT_EQ(0x41u, a.get_text()[0].code());
    text_allocation b(a);
    EXPECT_NE(a.get_text().characters(), b.get_text().characters());
    EXPECT_TRUE(a.get_text() == b.get_text());
    const text_allocation& itself = b;
    b = itself;
    text_allocation c("x");
    c = a;
    EXPECT_TRUE(c.get_text() == a.get_text());
}

TEST(TextAllocation, BytesWidenUnsigned) {
    // The letter z is no hex digit, so the escape ends after E9 and the literal holds two bytes.
    text_allocation a("\xE9z");
    ASSERT_EQ(2u, a.get_text().length());
    EXPECT_EQ(0xE9u, a.get_text()[0].code());
    EXPECT_EQ(0u, text_allocation("").get_text().length());
}

TEST(MachineByteOrder, LittleEndianHost) { EXPECT_TRUE(is_machine_little_endian()); }

}  // namespace
}  // namespace ostrale
