/*
 * Checks a string holder that owns a copy of its characters, and the helpers that measure, compare
 * and copy plain C strings. The holder's size counts the terminating NUL, and its checked copy,
 * its ordering and its empty forms rest on that. Copying and assigning duplicate the buffer, while
 * copy_chars writes into the existing one and throws when the text does not fit. The helpers'
 * length leaves the NUL out.
 */
#include "ostrale-charptr.h"

#include <cstring>

#include <gtest/gtest.h>

#include "ostrale-assertion.h"

namespace ostrale {
namespace {

TEST(CharPtr, EmptyForms) {
    char_ptr a, b(""), c(static_cast<const char*>(nullptr));
    EXPECT_EQ(1u, a.size());
    EXPECT_EQ(1u, b.size());
    EXPECT_EQ(1u, c.size());
    EXPECT_TRUE(char_ptr_utils::char_ptr_equal(a, b));
    EXPECT_TRUE(char_ptr_utils::char_ptr_equal(a, c));
}

TEST(CharPtr, DeepCopyAndAssignment) {
    char_ptr a("english");
    char_ptr b(a);
    EXPECT_STREQ("english", b.ptr());
    EXPECT_NE(a.ptr(), b.ptr());
    char_ptr c("x");
    c = a;
    EXPECT_STREQ("english", c);
    EXPECT_NE(a.ptr(), c.ptr());
    EXPECT_EQ(8u, c.size());
    const char* before = c.ptr();
    // Self-assignment must leave the buffer as it is; freeing it before the copy would read
    // released memory.
    const char_ptr& itself = c;
    c = itself;
    EXPECT_EQ(before, c.ptr());
    EXPECT_STREQ("english", c);
}

TEST(CharPtr, CopyCharsChecksRoom) {
    char_ptr small("abc");  // size 4
    small.copy_chars("xy");
    EXPECT_STREQ("xy", small);
    small.copy_chars("");
    EXPECT_STREQ("", small);
    // The room stays 4 after the shorter copies, so three characters and the NUL still fit.
    small.copy_chars("wxy");  // exactly fills the buffer
    EXPECT_STREQ("wxy", small);
}

TEST(CharPtr, CopyCharsFailureAfterFittingBytes) {
    char_ptr small("abc");
    try {
        // The check i + 1 < 4 holds for i = 0, 1 and 2 and fails at 3, so w, x and y are already
        // written when the exception leaves.
        small.copy_chars("wxyz");
        ADD_FAILURE() << "nothing thrown";
    } catch (const internal_assertion_failure& a) {
        // The text quotes the checked expression, so renaming its variables changes this message.
        EXPECT_STREQ("assertion failed (i + 1 < s_array_size) in ../common/inc/ostrale-charptr", a.what());
    }
    EXPECT_EQ(0, std::memcmp(small.ptr(), "wxy", 3));
}

TEST(CharPtr, OrderIsSizeFirstThenSignedBytes) {
    struct row {
        const char* left;
        const char* right;
        bool less;
    };
    // "zz" has size 3 and "aaa" size 4, so size decides before any byte is compared. At equal size
    // 0xE9 counts as -23 and sorts before 'a', which is 97.
    const row rows[] = {
        {"zz", "aaa", true},  {"aaa", "zz", false}, {"\xE9", "a", true}, {"a", "\xE9", false},
        {"ab", "ac", true},   {"ab", "ab", false},  {"", "", false},     {"", "a", true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.left) + " < " + r.right);
        EXPECT_EQ(r.less, char_ptr(r.left) < char_ptr(r.right));
    }
}

TEST(CharPtrUtils, LengthAndEquality) {
    EXPECT_EQ(0u, char_ptr_utils::char_ptr_length(""));
    EXPECT_EQ(5u, char_ptr_utils::char_ptr_length("utf_8"));
    EXPECT_TRUE(char_ptr_utils::char_ptr_equal("utf_8", "utf_8"));
    EXPECT_FALSE(char_ptr_utils::char_ptr_equal("utf_8", "utf_"));
    EXPECT_FALSE(char_ptr_utils::char_ptr_equal("utf", "utf_8"));
    EXPECT_FALSE(char_ptr_utils::char_ptr_equal("Utf", "utf"));
}

TEST(CharPtrUtils, StrncpyWritesExactlyN) {
    char out[6];
    // The '#' filling shows which bytes were left alone: n = 2 writes no NUL, and n = 5 pads "abc"
    // with two. It is renewed before each call so that earlier output cannot pass for new.
    std::memset(out, '#', sizeof out);
    char_ptr_utils::char_ptr_strncpy(out, "abc", 2);
    EXPECT_EQ(0, std::memcmp(out, "ab####", 6));
    std::memset(out, '#', sizeof out);
    char_ptr_utils::char_ptr_strncpy(out, "abc", 5);
    EXPECT_EQ(0, std::memcmp(out, "abc\0\0#", 6));
    std::memset(out, '#', sizeof out);
    char_ptr_utils::char_ptr_strncpy(out, "abc", 0);
    EXPECT_EQ(0, std::memcmp(out, "######", 6));
}

}  // namespace
}  // namespace ostrale
