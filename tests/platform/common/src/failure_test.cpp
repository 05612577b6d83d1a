/*
 * Checks the exception classes rooted at failure: the text each object owns, the number it reports
 * through the base, the name, offset or symbol it carries, and what is left when memory runs out
 * while one is built. The tests do not depend on each other; many build a temporary, read one
 * accessor and let it go. Where the type seen by a handler matters, the object is thrown and
 * caught by reference to a base. The closing tests cover internal_assertion_failure, which stands
 * outside that hierarchy, and the OSTRALE_CHECK macro that throws it.
 */
#include "ostrale-failure.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "../allocation-failure.h"
#include "ostrale-suballocator.h"

namespace ostrale {
namespace {

TEST(Failure, DefaultDescription) {
    failure f;
    EXPECT_STREQ("ostrale::failure exception: no description of the error was given", f.what());
    EXPECT_EQ(1, f.error_number());
}

TEST(Failure, DescriptionIsCopied) {
    // A writable array, so that the test can change the source after the failure has been built
    // from it.
    char description[] = "lexicon missing";
    failure f(description);
    EXPECT_STREQ("lexicon missing", f.what());
    // With both sides const char*, EXPECT_NE compares addresses, not contents. A failure that only
    // kept the caller's pointer would be caught here, and again after the write below.
    EXPECT_NE(static_cast<const char*>(description), f.what());
    description[0] = 'X';
    EXPECT_STREQ("lexicon missing", f.what());
}

TEST(Failure, NullDescriptionIsEmpty) {
    // A null description gives the empty string; the default text belongs to the constructor
    // without arguments.
    failure f(static_cast<const char*>(nullptr));
    EXPECT_STREQ("", f.what());
}

// Each class thrown and caught as the base reports its own number.
TEST(Failure, ErrorNumbersThroughTheBase) {
    struct row {
        const char* name;
        // std::function gives the lambdas one common type, so the row that captures c can stand in
        // the same table as those that capture nothing.
        std::function<void()> raise;
        int number;
    };
    const character c('x');
    // Numbers 1 to 18 are distinct, but the last two rows share 1 with plain failure, so 1 alone
    // does not tell a handler which class was thrown.
    const row rows[] = {
        {"failure", [] { throw failure("x"); }, 1},
        {"assertion_failure", [] { throw assertion_failure("x"); }, 2},
        {"file_not_found", [] { throw file_not_found("x", "f"); }, 3},
        {"resource_load_failure", [] { throw resource_load_failure("x", "r"); }, 4},
        {"resource_unspecified", [] { throw resource_unspecified("x"); }, 5},
        {"resource_absent", [] { throw resource_absent("x", "r"); }, 6},
        {"resource_mangled", [] { throw resource_mangled("x"); }, 7},
        {"resource_wrong_syntax", [] { throw resource_wrong_syntax("x", "r"); }, 8},
        {"resource_mismatch", [] { throw resource_mismatch("x"); }, 9},
        {"symbol_outside_alphabet", [c] { throw symbol_outside_alphabet("x", c); }, 10},
        {"language_not_supported", [] { throw language_not_supported("x", "klingon"); }, 11},
        {"encoding_not_supported", [] { throw encoding_not_supported("x", "ebcdic"); }, 12},
        {"encoding_not_declared", [] { throw encoding_not_declared("x"); }, 13},
        {"inconsistent_encoding_setting", [] { throw inconsistent_encoding_setting("x"); }, 14},
        {"encoding_conversion_failure", [] { throw encoding_conversion_failure("x", 0x20AC, "cp_1252"); }, 15},
        {"unknown_format", [] { throw unknown_format("x", "pdf"); }, 16},
        {"html_wrong_syntax", [] { throw html_wrong_syntax("x", 3); }, 17},
        {"unbalanced_markup", [] { throw unbalanced_markup("x", 4); }, 18},
        {"lock_creation_failure", [] { throw lock_creation_failure(); }, 1},
        {"end_of_file", [] { throw end_of_file("x"); }, 1},
    };
    for (const row& r : rows) {
        // Adds the row's name to any failure reported inside the loop, since the line number is
        // the same for all rows.
        SCOPED_TRACE(r.name);
        try {
            r.raise();
            ADD_FAILURE() << "nothing thrown";
        } catch (const failure& f) {
            // Caught by reference, so the object is not sliced to its base and still answers with
            // its own number.
            EXPECT_EQ(r.number, f.error_number());
        }
    }
}

TEST(Failure, ResourceSubclassCaughtAsResourceLoadFailure) {
    try {
        throw resource_mangled("x");
    } catch (const resource_load_failure& f) {
        // 7 belongs to resource_mangled; resource_load_failure, the type named in the handler, has
        // 4.
        EXPECT_EQ(7, f.error_number());
        // No resource was named when throwing, and that reads back as an empty string, not as
        // null.
        EXPECT_STREQ("", f.identification());
        EXPECT_STREQ("x", f.what());
    }
}

TEST(Failure, NamesAreKept) {
    // The temporary lives until the macro's comparison is done. A pointer stored for a later
    // statement would outlast the object it was read from.
    EXPECT_STREQ("a.txt", file_not_found("x", "a.txt").file());
    EXPECT_STREQ("english-std.fsm", resource_absent("x", "english-std.fsm").identification());
    EXPECT_STREQ("klingon", language_not_supported("x", "klingon").language());
    // A null name and one left out both read back as an empty string, so callers can use the
    // result without a null check.
    EXPECT_STREQ("", language_not_supported("x", nullptr).language());
    EXPECT_STREQ("", encoding_not_supported("x").encoding());
    EXPECT_STREQ("pdf", unknown_format("x", "pdf").format());
    encoding_conversion_failure e("x", 0x20AC, "cp_1252");
    EXPECT_EQ(0x20ACu, e.failed_character().code());
    EXPECT_STREQ("cp_1252", e.encoding());
    encoding_conversion_failure bare("x");
    // With only a description, the failed character has code 0, which cannot be told from a
    // failure on U+0000 itself.
    EXPECT_EQ(0u, bare.failed_character().code());
    EXPECT_STREQ("", bare.encoding());
}

TEST(Failure, OffsetsDefaultToZero) {
    // An offset left out reads as 0, the same as an error at the very start.
    EXPECT_EQ(0u, html_wrong_syntax("x").offset());
    EXPECT_EQ(12u, html_wrong_syntax("x", 12).offset());
    EXPECT_EQ(0u, unbalanced_markup("x").offset());
    EXPECT_EQ(40u, unbalanced_markup("x", 40).offset());
}

TEST(Failure, LockFailureTexts) {
    struct {
        std::function<void()> raise;
        const char* text;
    } cases[] = {
        {[] { throw lock_creation_failure(); }, "An error occurred while trying to create a lock"},
        {[] { throw lock_acquire_failure(); }, "An error occurred while trying to acquire a lock"},
        {[] { throw lock_release_failure(); }, "An error occurred while trying to release a lock"},
        {[] { throw lock_destroy_failure(); }, "An error occurred while trying to destroy a lock"},
    };
    for (const auto& c : cases) {
        try {
            c.raise();
            ADD_FAILURE() << c.text;
        } catch (const lock_failure& f) {
            // The constructors take no description, so the text is fixed by the class. Catching
            // lock_failure also proves that all four derive from it.
            EXPECT_STREQ(c.text, f.what());
            EXPECT_EQ(1, f.error_number()) << c.text;
        }
    }
}

// Builds the failure from a character in a frame that is gone when the caller looks at it, so the
// symbol must be held as a copy.
std::unique_ptr<symbol_outside_alphabet> make_symbol_failure() {
    character local('q');
    return std::unique_ptr<symbol_outside_alphabet>(new symbol_outside_alphabet("bad symbol", local));
}

TEST(Failure, SymbolOutlivesItsSource) {
    std::unique_ptr<symbol_outside_alphabet> f = make_symbol_failure();
    // ASSERT, not EXPECT: with an empty symbol the next line would read past its end.
    ASSERT_EQ(1u, f->symbol().length());
    EXPECT_EQ(static_cast<uint>('q'), f->symbol()[0].code());
}

TEST(Failure, SymbolCopyIsDeep) {
    std::unique_ptr<character[]> chars(new character[2]{character('a'), character('b')});
    symbol_outside_alphabet original("bad", text(chars.get(), 2));
    // Frees the source characters before the copy is made, so both objects have to live on storage
    // of their own.
    chars.reset();
    symbol_outside_alphabet copy(original);
    EXPECT_STREQ("bad", copy.what());
    EXPECT_NE(original.what(), copy.what());
    ASSERT_EQ(2u, copy.symbol().length());
    EXPECT_EQ(static_cast<uint>('b'), copy.symbol()[1].code());
    // Different addresses show that the two symbols do not share characters, so either object can
    // be destroyed first.
    EXPECT_NE(original.symbol().characters(), copy.symbol().characters());
}

TEST(Failure, AllocatorFormsUseTheHeap) {
    // Declared before the failures that are built with it, so it outlives them all.
    new_delete_memory_allocator heap;
    EXPECT_STREQ("ostrale::failure exception: no description of the error was given", failure(heap).what());
    EXPECT_STREQ("x", failure(heap, "x").what());
    EXPECT_EQ(2, assertion_failure(heap, "x").error_number());
    EXPECT_EQ(7, resource_mangled(heap, "x").error_number());
    EXPECT_EQ(11, language_not_supported(heap, "x").error_number());
    character c('s');
    EXPECT_EQ(1u, symbol_outside_alphabet(heap, "x", c).symbol().length());
    // The form taking a character keeps a symbol of length 1, while the form taking a text reports
    // length 0 here, even for a text of one character.
    EXPECT_EQ(0u, symbol_outside_alphabet(heap, "x", text(&c, 1)).symbol().length());
    EXPECT_STREQ("f", file_not_found(heap, "x", "f").file());
}

// When a description or name cannot be copied, the memory failure comes out
// instead and the part already built is released.
TEST(Failure, AllocationFailureWhileBuilding) {
    const long before = ostrale_test::live_array_blocks();
    // With 0 the first array allocation fails, with 1 the second. The second round therefore
    // leaves one finished copy that has to be released, which the count after the loop checks.
    for (long successes = 0; successes < 2; ++successes) {
        ostrale_test::array_new_failure armed(successes);
        EXPECT_THROW(file_not_found("description", "name"), std::bad_alloc);
    }
    EXPECT_EQ(before, ostrale_test::live_array_blocks());
}

TEST(InternalAssertionFailure, IsNotAFailure) {
    bool caught_as_failure = false, caught_as_assertion = false;
    try {
        // The inner handler would take the exception if it derived from failure, and the outer one
        // would then not run, so both flags would come out wrong.
        try {
            throw internal_assertion_failure("assertion failed (x) in ../common/inc/ostrale-text");
        } catch (const failure&) {
            caught_as_failure = true;
        }
    } catch (const internal_assertion_failure& a) {
        caught_as_assertion = true;
        EXPECT_STREQ("assertion failed (x) in ../common/inc/ostrale-text", a.what());
    }
    EXPECT_FALSE(caught_as_failure);
    EXPECT_TRUE(caught_as_assertion);
}

TEST(InternalAssertionFailure, CheckNamesExpressionAndHeader) {
    const unsigned i = 3, limit = 2;
    try {
        // 3 < 2 is false, so this throws. The message spells the condition as written here, so
        // renaming i or limit changes the text expected below.
        OSTRALE_CHECK(i < limit, "../common/inc/ostrale-array");
        ADD_FAILURE() << "nothing thrown";
    } catch (const internal_assertion_failure& a) {
        EXPECT_STREQ("assertion failed (i < limit) in ../common/inc/ostrale-array", a.what());
    }
}

}  // namespace
}  // namespace ostrale
