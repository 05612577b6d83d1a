/*
 * Checks arrays and copies that live in a suballocator, mainly by comparing addresses, since what
 * matters is where storage ends up. An array that holds the newest allocation grows where it
 * stands and can hand its unused tail back; once something else has been allocated, growing moves
 * it. Many tests therefore allocate from the arena right afterwards and look at the address they
 * get. Broken preconditions are checked through the text of the failed assertion.
 */
#include "ostrale-extend.h"

#include <string>

#include <gtest/gtest.h>

#include "../assertion-text.h"

namespace ostrale {
namespace {

using ostrale_test::assertion_text;

TEST(ExtensibleArray, GrowsInPlaceWhileLatest) {
    suballocator arena(1024, 2.0f);
    extensible_array<character> word(arena, 1);
    std::vector<uint> capacities;
    const character* first = nullptr;
    for (uint i = 0; i < 5; ++i) {
        word.append(character('a' + i));
        // The address can be taken only after the first append, because indexing is checked
        // against the length and would fail on an empty array.
        if (i == 0) first = &word[0];
        EXPECT_EQ(first, &word[0]);
        capacities.push_back(word.allocation_size());
    }
    // Capacity doubles only when full: the second, third and fifth appends find 1, 2 and 4 places
    // used up, while the fourth still fits in 4.
    EXPECT_EQ((std::vector<uint>{1, 2, 4, 4, 8}), capacities);
    EXPECT_EQ(first, word.rightsize());
    EXPECT_EQ(5u, word.allocation_size());
    EXPECT_EQ(static_cast<uint>('e'), word[4].code());
}

TEST(ExtensibleArray, MovesOnceSomethingElseWasAllocated) {
    suballocator arena(1024, 2.0f);
    extensible_array<character> word(arena, 1);
    word.append(character('a'));
    character* old = word.rightsize();
    // Takes the space right behind the array, so the next append cannot extend it in place.
    char* other = static_cast<char*>(arena.allocate(4));
    word.append(character('b'));
    character* moved = word.rightsize();
    EXPECT_NE(old, moved);
    EXPECT_GT(static_cast<void*>(moved), static_cast<void*>(other));
    word.append(character('c'));
    word.append(character('d'));
    // After the move the array is the newest allocation again, so the two appends grow it without
    // another move.
    EXPECT_EQ(moved, word.rightsize());
    EXPECT_EQ(static_cast<uint>('a'), word[0].code());
    EXPECT_EQ(static_cast<uint>('d'), word[3].code());
    EXPECT_EQ(static_cast<uint>('a'), old->code()) << "the old storage is abandoned, not reused";
}

TEST(ExtensibleArray, RightsizeGivesTheTailBack) {
    suballocator arena(1024, 2.0f);
    extensible_array<character> word(arena, 8);
    word.append(character('x'));
    character* data = word.rightsize();
    EXPECT_EQ(1u, word.allocation_size());
    // Seven of the eight places went back, so the next allocation starts right behind the one
    // character in use.
    EXPECT_EQ(reinterpret_cast<char*>(data + 1), arena.allocate(4));
}

TEST(ExtensibleArray, DestructorGivesTheTailBack) {
    suballocator arena(1024, 2.0f);
    uchar* data;
    {
        extensible_array<uchar> stem(arena, 16);
        stem.append(1);
        stem.append(2);
        data = stem.rightsize();
        // Grows past the trimmed size, leaving a spare place for the destructor to return at the
        // closing brace. Growth is in place, so data still points to the start.
        stem.append(3);
    }
    EXPECT_EQ(reinterpret_cast<char*>(data + 3), arena.allocate(1));
}

TEST(ExtensibleArray, IndexIsCheckedAgainstLength) {
    suballocator arena(1024, 2.0f);
    extensible_array<character> word(arena, 8);
    word.append(character('x'));
    // Index 1 lies within the capacity of 8 but not within the length of 1, and the length is what
    // counts.
    EXPECT_EQ("assertion failed (n < s_length) in ../common/inc/ostrale-extend", assertion_text([&] { word[1]; }));
    word[0] = character('y');
    EXPECT_EQ(static_cast<uint>('y'), word[0].code());
}

TEST(ExtensibleArray, ResizeTruncatesOrGrowsExactly) {
    suballocator arena(1024, 2.0f);
    extensible_array<character> word(arena, 8);
    for (uint i = 0; i < 5; ++i) word.append(character('0' + i));
    word.resize(3);
    EXPECT_EQ(3u, word.length());
    EXPECT_EQ(8u, word.allocation_size());
    // An explicit resize takes exactly the size asked for, 10 and not the 16 that doubling would
    // give. Shrinking to 3 left the capacity alone.
    word.resize(10);
    EXPECT_EQ(10u, word.length());
    EXPECT_EQ(10u, word.allocation_size());
    EXPECT_EQ(static_cast<uint>('2'), word[2].code());
}

TEST(ExtensibleArray, ZeroCapacityCannotGrow) {
    suballocator arena(1024, 2.0f);
    extensible_array<character> word(arena, 4);
    word.resize(0);
    // Brings the capacity down to 0, which doubling cannot raise, so the append must fail and not
    // write.
    word.rightsize();
    EXPECT_EQ("assertion failed (s_allocation_size > s_length) in ../common/inc/ostrale-extend",
              assertion_text([&] { word.append(character('x')); }));
}

TEST(ExtensibleArray, ZeroInitialAllocationFails) {
    suballocator arena(1024, 2.0f);
    char* before = static_cast<char*>(arena.allocate(1));
    EXPECT_EQ("assertion failed (initial_allocation > 0) in ../common/inc/ostrale-extend",
              assertion_text([&] { extensible_array<character> word(arena, 0); }));
    // The check comes before any allocation: the arena continues right behind the first byte.
    EXPECT_EQ(before + 1, arena.allocate(1));
}

TEST(ExtensibleArray, GrowthBeyond32BitsIsAMemoryFailure) {
    suballocator arena(1024, 2.0f);
    extensible_array<character> word(arena, 1);
    // A character holds a 32-bit code, so 0x40000000 of them need at least 2^32 bytes, more than a
    // 32-bit size can express. The failure must leave capacity and length as they were.
    EXPECT_THROW(word.resize(0x40000000u), std::bad_alloc);
    EXPECT_EQ(1u, word.allocation_size());
    EXPECT_EQ(0u, word.length());
}

TEST(TextSuballocation, CopiesIntoTheArena) {
    suballocator arena(1024, 2.0f);
    character source[3] = {character(0x41), character(0x10000), character(0xFFFFFFFE)};
    text_suballocation copy(arena, text(source, 3));
    source[0] = character(0);
    EXPECT_EQ(3u, copy.get_text().length());
    EXPECT_EQ(0x41u, copy.get_text()[0].code());
    EXPECT_EQ(0xFFFFFFFEu, copy.get_text()[2].code());
    EXPECT_NE(source, copy.get_text().characters());
}

TEST(TextSuballocation, BytesWidenWithoutDecoding) {
    suballocator arena(1024, 2.0f);
    text_suballocation copy(arena, "\xE9t\xC3");
    ASSERT_EQ(3u, copy.get_text().length());
    // Bytes above 0x7F must widen as unsigned: E9 becomes 0xE9, not 0xFFFFFFE9 as sign extension
    // would give.
    EXPECT_EQ(0xE9u, copy.get_text()[0].code());
    EXPECT_EQ(0xC3u, copy.get_text()[2].code());
    EXPECT_EQ(0u, text_suballocation(arena, "").get_text().length());
}

TEST(CharArray, CopiesIntoTheArena) {
    suballocator arena(1024, 2.0f);
    char_array name(arena, 6);
    name.copy_chars("utf_8");
    EXPECT_STREQ("utf_8", name);
    char_array small(arena, 3);
    // The terminator needs a place too. At i = 2 the check 3 < 3 fails, so three places hold two
    // letters at most.
    EXPECT_EQ("assertion failed (i + 1 < array_size) in resize", assertion_text([&] { small.copy_chars("abc"); }));
    char_array none(arena, 0);
    // Even an empty string needs one place for its terminator, so size 0 fails.
    EXPECT_EQ("assertion failed (i < array_size) in resize", assertion_text([&] { none.copy_chars(""); }));
}

}  // namespace
}  // namespace ostrale
