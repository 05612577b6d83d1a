/*
 * Exercises keys that join a resource specification with a language and an identifier, and lexicon
 * specifications that combine several files under a rule. A key either owns copies of its parts
 * or, when built with key_names::borrow(), points at the caller's; both kinds have to compare and
 * hash alike for a borrowed key to find a stored one. The lexicon tests cover child order, deep
 * copying, equality, the checks on the rule and the printed form.
 */
#include "ostrale-resource-spec.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "ostrale-file-access.h"

namespace ostrale {
namespace {

// Static storage makes the allocator outlive the keys, which are local to the tests and are handed
// its address.
new_delete_memory_allocator heap;

// Builds an owning key. Since the parts are copied, callers may pass a temporary specification, as
// in key(file_spec("a", "b"), nullptr, nullptr).
res_spec_pointer key(const resource_spec_interface& spec, const char* language, const char* identifier) {
    return res_spec_pointer(&spec, &heap, language, identifier);
}

TEST(ResourceKeyTest, NullLanguageAndIdentifierTakeTheirDefaults) {
    file_spec segmenter("std", "segmenter");
    // Null stands for "no_language" as a language and for "" as an identifier, so the first row is
    // equal while null against "english" is not. Case matters: "english" and "English" are
    // different languages.
    struct {
        const char* language_a;
        const char* id_a;
        const char* language_b;
        const char* id_b;
        bool equal;
    } cases[] = {
        {nullptr, nullptr, "no_language", "", true},
        {nullptr, nullptr, "english", nullptr, false},
        {"english", nullptr, "english", "", true},
        {"english", "utf_8", "english", "utf_8", true},
        {"english", "utf_8", "english", nullptr, false},
        {"english", nullptr, "English", nullptr, false},
    };
    for (const auto& c : cases) {
        res_spec_pointer a = key(segmenter, c.language_a, c.id_a);
        res_spec_pointer b = key(segmenter, c.language_b, c.id_b);
        EXPECT_EQ(a == b, c.equal) << (c.language_a ? c.language_a : "null") << " / "
                                   << (c.language_b ? c.language_b : "null");
        EXPECT_EQ(b == a, c.equal);
        // Hashes are compared for equal keys only, because unequal ones may collide: "english"
        // with "utf_8" and "english" with null differ but hash alike, as the identifier plays no
        // part.
        if (c.equal) {
            EXPECT_EQ(a.hash(), b.hash());
        }
    }
    // The key is a temporary that lasts until the comparison is done; a pointer kept from
    // get_language() could dangle afterwards.
    EXPECT_STREQ(key(segmenter, nullptr, nullptr).get_language(), "no_language");
    EXPECT_STREQ(key(segmenter, nullptr, nullptr).get_id(), "");
}

TEST(ResourceKeyTest, SpecsDecideThroughTheirOwnEquality) {
    // a and same are separate objects with equal names, so a comparison by address would fail
    // here.
    file_spec a("std", "segmenter"), same("std", "segmenter"), other("expanded", "segmenter");
    EXPECT_TRUE(key(a, "english", nullptr) == key(same, "english", nullptr));
    EXPECT_FALSE(key(a, "english", nullptr) == key(other, "english", nullptr));
}

TEST(ResourceKeyTest, HashIsTheLanguageHashAlone) {
    file_spec spec("std", "segmenter");
    // Pins the hash function itself; LexiconSpecTest expects the same number for "english", so
    // both change together.
    EXPECT_EQ(key(spec, "english", nullptr).hash(), 2003054u);
    EXPECT_EQ(key(spec, "", "any").hash(), 0u);
    // Specification and identifier both differ here, yet the hashes agree because null is hashed
    // as "no_language".
    EXPECT_EQ(key(spec, nullptr, nullptr).hash(), key(file_spec("x", "y"), "no_language", "z").hash());
}

TEST(ResourceKeyTest, KeysOfSpecsThatNameNothingAreAllEqual) {
    empty_resource_spec nothing;
    // An owning key asks for a copy of the specification and gets null, after which "english" and
    // "x" no longer count.
    res_spec_pointer a = key(nothing, "english", "x");
    res_spec_pointer b = key(nothing, nullptr, nullptr);
    EXPECT_FALSE(a.has_spec());
    EXPECT_TRUE(a == b);
    // A fixed value, not the hash of "english": a and b are equal despite their different
    // languages, so they must share one hash.
    EXPECT_EQ(a.hash(), 1u);
    res_spec_pointer copy(a);
    EXPECT_TRUE(copy == b);
    // A key without a specification reports a null language rather than "no_language", so users of
    // get_language() have to expect null.
    EXPECT_EQ(copy.get_language(), nullptr);
    file_spec real("std", "hmm");
    // Both orders are tried because the missing specification may stand on either side of the
    // comparison.
    EXPECT_FALSE(a == key(real, "english", "x"));
    EXPECT_FALSE(key(real, "english", "x") == a);
}

TEST(ResourceKeyTest, KeyOutlivesTheSpecItWasBuiltFrom) {
    std::unique_ptr<file_spec> spec(new file_spec("std", "hmm"));
    res_spec_pointer original = key(*spec, "german", "sub");
    // From here on copying, assigning and comparing can rely only on what the key itself holds.
    spec.reset();
    res_spec_pointer copy(original);
    // Starts with other contents, so the assignment has to replace parts that the key already
    // owns.
    res_spec_pointer assigned = key(file_spec("a", "b"), nullptr, nullptr);
    assigned = copy;
    file_spec again("std", "hmm");
    EXPECT_TRUE(assigned == key(again, "german", "sub"));
    EXPECT_STREQ(assigned.get_id(), "sub");
}

TEST(ResourceKeyTest, BorrowedKeyMatchesTheStoredCopyAcrossSpellings) {
    file_spec segmenter("std", "segmenter"), other("expanded", "segmenter");
    struct {
        const resource_spec_interface* spec;
        const char* language;
        const char* id;
        bool equal;
    } cases[] = {
        {&segmenter, nullptr, nullptr, true},       // stored as "no_language", ""
        {&segmenter, "no_language", "", true},
        {&segmenter, "no_language", nullptr, true},
        {&segmenter, nullptr, "", true},
        {&segmenter, nullptr, "x", false},
        {&segmenter, "english", nullptr, false},
        {&other, nullptr, nullptr, false},
    };
    res_spec_pointer stored = key(segmenter, nullptr, nullptr);
    for (const auto& c : cases) {
        // Copies nothing: the specification and strings from the table have to live as long as
        // this key, and they do.
        res_spec_pointer borrowed(key_names::borrow(), *c.spec, &heap, c.language, c.id);
        EXPECT_EQ(borrowed == stored, c.equal) << (c.language ? c.language : "null") << " / " << (c.id ? c.id : "null");
        EXPECT_EQ(stored == borrowed, c.equal);
        // Holds for every row, including those that differ from stored, since both keys are built
        // from the same parts.
        EXPECT_EQ(borrowed == key(*c.spec, c.language, c.id), true);
        EXPECT_EQ(borrowed.hash(), key(*c.spec, c.language, c.id).hash());
    }
}

TEST(ResourceKeyTest, CopyOfABorrowedKeyOwnsItsParts) {
    std::unique_ptr<file_spec> spec(new file_spec("std", "hmm"));
    std::string language = "german", id = "sub";
    res_spec_pointer borrowed(key_names::borrow(), *spec, &heap, language.c_str(), id.c_str());
    // EXPECT_EQ compares the two pointers, not the text, which proves that the string was not
    // copied.
    EXPECT_EQ(borrowed.get_language(), language.c_str());
    res_spec_pointer copy(borrowed);
    res_spec_pointer assigned = key(file_spec("a", "b"), nullptr, nullptr);
    // Copying and assigning both turn borrowed parts into owned ones, and both have to happen
    // while the sources are still intact.
    assigned = borrowed;
    // Now borrowed refers to a destroyed specification and to strings about to be overwritten, so
    // it is not read again.
    spec.reset();
    language.assign("changed");
    id.assign("changed");
    file_spec again("std", "hmm");
    EXPECT_TRUE(copy == key(again, "german", "sub"));
    EXPECT_TRUE(assigned == key(again, "german", "sub"));
    EXPECT_STREQ(copy.get_id(), "sub");
}

// A spec that names nothing copies to null: a borrowed key still holds it,
// so it does not match the keys without spec (the platform then looks up
// with an owning key).
TEST(ResourceKeyTest, BorrowedKeyOfASpecThatNamesNothingMatchesNothing) {
    empty_resource_spec nothing;
    res_spec_pointer borrowed(key_names::borrow(), nothing, &heap, "english", "x");
    EXPECT_TRUE(borrowed.has_spec());
    EXPECT_FALSE(borrowed == key(nothing, "english", "x"));
    EXPECT_FALSE(key(nothing, "english", "x") == borrowed);
}

TEST(LexiconSpecTest, CombinationKeepsChildrenInOrderAndCopiesDeeply) {
    file_spec a("std", "segmenter"), b("std", "sample-cd"), c("std", "extra");
    lexicon_spec u(lexicon_spec::simple_union, a, b);
    u.add(c);
    const file_spec* names[] = {&a, &b, &c};
    int n = 0;
    for (sequence<lexicon_spec>::const_iterator i = u.first_child(); i != u.end_child(); ++i, ++n) {
        // Stops the test before names[n] could run past its three entries.
        ASSERT_LT(n, 3);
        EXPECT_EQ(i->s_type, lexicon_spec::simple);
        EXPECT_TRUE(i->get_simple_spec() == *names[n]);
        EXPECT_NE(&i->get_simple_spec(), names[n]) << "a child keeps its own copy";
    }
    EXPECT_EQ(n, 3);

    std::unique_ptr<lexicon_spec> copy(new lexicon_spec(u));
    EXPECT_TRUE(*copy == u);
    lex_spec_pointer k1(copy.get(), &heap, "english", nullptr);
    // k1 was built from a pointer to this object and has to have copied the whole tree to survive
    // its deletion.
    copy.reset();
    lex_spec_pointer k2(&u, &heap, "english", "");
    EXPECT_TRUE(k1 == k2);
    // The same number as for a file_spec key with "english": the children do not enter the hash.
    EXPECT_EQ(k1.hash(), 2003054u);
}

TEST(LexiconSpecTest, EqualityNeedsSameRuleChildrenAndOrder) {
    file_spec a("std", "segmenter"), b("std", "sample-cd");
    lexicon_spec ab(lexicon_spec::simple_union, a, b);
    lexicon_spec ba(lexicon_spec::simple_union, b, a);
    lexicon_spec priority(lexicon_spec::priority_union, a, b);
    lexicon_spec abb(lexicon_spec::simple_union, a, b);
    // Begins with the same two children as ab, which catches a comparison that ends with the
    // shorter list.
    abb.add(b);
    EXPECT_FALSE(ab == ba);
    EXPECT_FALSE(ab == priority);
    EXPECT_FALSE(ab == abb);
    EXPECT_TRUE(lexicon_spec(a) == lexicon_spec(file_spec("std", "segmenter")));
    EXPECT_FALSE(lexicon_spec(a) == ab);
}

TEST(LexiconSpecTest, ChecksOfTheRule) {
    file_spec a("std", "segmenter");
    try {
        // The constructor for combinations refuses the simple rule; that rule results from
        // building a lexicon_spec out of one specification.
        lexicon_spec bad(lexicon_spec::simple, a, a);
        FAIL() << "a simple combination was built";
    } catch (const internal_assertion_failure& f) {
        EXPECT_STREQ(f.what(), "assertion failed (c != simple) in ostrale-platform");
    }
    lexicon_spec u(lexicon_spec::composition, a, a);
    try {
        u.get_simple_spec();
        FAIL();
    } catch (const internal_assertion_failure& f) {
        EXPECT_STREQ(f.what(), "assertion failed (s_type == simple) in ../inc/ostrale-platform");
    }
    // The rule is simple, so the first check passes, but the specification was copied to null and
    // the second one fails. Braces are needed because parentheses would declare a function.
    lexicon_spec nothing{empty_resource_spec()};
    try {
        nothing.get_simple_spec();
        FAIL();
    } catch (const internal_assertion_failure& f) {
        EXPECT_STREQ(f.what(), "assertion failed (s_spec != 0) in ../inc/ostrale-platform");
    }
}

TEST(LexiconSpecTest, PrintedNames) {
    file_spec a("std", "segmenter");
    lexicon_spec u(lexicon_spec::simple_union, a, a);
    struct {
        // An int, so that numbers without an enumerator can be listed; 4 and 99 fall back to
        // "composition".
        int type;
        const char* name;
    } cases[] = {{0, "simple"}, {1, "composition"}, {2, "union"}, {3, "priority-union"}, {4, "composition"}, {99, "composition"}};
    for (const auto& c : cases) {
        u.s_type = static_cast<lexicon_spec::combination_type>(c.type);
        EXPECT_STREQ(combo_type(u), c.name) << c.type;
    }
    // The loop leaves 99 in place, which would be printed as "composition".
    u.s_type = lexicon_spec::simple_union;

    std::ostringstream printed;
    printed << u;
    std::ostringstream first, second;
    // A child's specification is printed as its address, so the expected text is put together from
    // the same addresses at run time.
    first << static_cast<const void*>(&u.first_child()->get_simple_spec());
    second << static_cast<const void*>(&(++u.first_child())->get_simple_spec());
    // Every child is followed by a comma and a space, the last one included, hence the ending "},
    // }".
    EXPECT_EQ(printed.str(), "{lexicon_spec: union {lexicon_spec: simple " + first.str() + "}, {lexicon_spec: simple " +
                                 second.str() + "}, }");
}

}  // namespace
}  // namespace ostrale
