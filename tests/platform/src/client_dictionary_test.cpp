/*
 * Exercises the dictionary that turns marked-up word lists into word-to-value entries, first
 * loaded directly and then fetched through the platform's cache. The table-driven suites pass a
 * small text to load(), which parses it into a fresh dictionary, and compare either what a lookup
 * gives or the text of the thrown check. The getter suite puts files into the in-memory accessor
 * instead, asks the platform for them by spec and language, and counts reads and cache entries. In
 * expected strings { and } stand for the dictionary's two tag characters, while [ and ] are plain
 * brackets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client-dictionary.h"
#include "dict_fixture.h"
#include "ostrale-byte-stream.h"
#include "ostrale-file-access.h"
#include "ostrale-platform-implementation.h"
#include "platform_markup.h"
#include "platform_memory_accessor.h"

namespace ostrale {
namespace {

using ostrale_test::analysed;
using ostrale_test::dict_file;
using ostrale_test::dict_item;
using ostrale_test::dict_list;
using ostrale_test::key_only;
using ostrale_test::lookup_all;
using strings = std::vector<std::string>;

// Loads dictionary files from memory over a platform with no data files.
class ClientDictionaryTest : public ::testing::Test {
protected:
    ClientDictionaryTest() : platform(heap, files, platform_threading_option(0)) {}

    // Builds a dictionary without going through the platform's cache, so each call parses its text
    // anew. With a null identification a failed check carries no file name; with one, the name is
    // appended to the message. If load_entries throws, the unique_ptr frees the half-filled
    // dictionary.
    std::unique_ptr<dictionary> load(const std::string& contents, const char* identification = nullptr) {
        // The two highest 32-bit values act as the opening and closing tag characters. Being
        // outside the Unicode range, they cannot collide with a character of a word.
        std::unique_ptr<dictionary> d(new dictionary(platform, character(0xFFFFFFFEu), character(0xFFFFFFFFu)));
        // The length is passed explicitly, so the text needs no terminator. The caller's string
        // outlives the stream, which ends with this call.
        byte_array_byte_stream stream(reinterpret_cast<const unsigned char*>(contents.data()),
                                      static_cast<unsigned int>(contents.size()));
        d->load_entries(stream, "english", identification);
        return d;
    }

    // Members are built in this order and destroyed in reverse, so the allocator and the accessor
    // exist before the platform that is handed them and are still there while it is torn down.
    new_delete_memory_allocator heap;
    ostrale_test::memory_accessor files;
    platform_implementation platform;
};

// One row: the file's text, the word looked up in it and the values expected. An empty value list
// means that the word must not be found.
struct list_case {
    // Becomes part of the gtest name, so it must be unique within the suite and hold only letters,
    // digits and underscores.
    const char* name;
    std::string file;
    std::string word;
    strings values;  // in any order
};

class ClientDictionaryListTest : public ClientDictionaryTest, public ::testing::WithParamInterface<list_case> {};

// Both sides are sorted before comparing, so the order of values is left open but their number is
// not: "saw" must give three values, with "saw{Nn}" twice.
TEST_P(ClientDictionaryListTest, WordGivesItsValues) {
    const list_case& c = GetParam();
    std::unique_ptr<dictionary> d = load(c.file);
    strings found = lookup_all(*d, c.word);
    std::sort(found.begin(), found.end());
    strings expected = c.values;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
}

// The analysis is written "go[Vb]" in the file and comes back as "go{Vb}", because an explicit
// pair has the brackets of its value turned into tag characters.
const std::string pair_went = dict_list("explicit-pair-list", {analysed("went", "go[Vb]")});
// The second key ends in a blank on purpose. The rows below use it to show that the blank stays
// part of the key and that "a" alone is not recorded as a prefix.
const std::string multiword = dict_list("multiword-list", {key_only("New York City"), key_only("a ")});

// The list kind decides which side has its brackets converted. An explicit pair converts the value
// and keeps the key as written, so "a[b]" is found literally; a tag-stem item converts the key and
// keeps the value, so "walks[Vb]" with stem "walk[x]" is found as "walks{Vb}" and gives "walk[x]".
// A multiword key yields a marker for each leading part: "New" and "New York" give {Prefix}, "New
// York City" gives {Complete}. For nested lists the outermost kind counts.
INSTANTIATE_TEST_SUITE_P(
    Lists, ClientDictionaryListTest,
    ::testing::Values(
        list_case{"ExplicitPairTagsTheValue", dict_file({pair_went}), "went", {"go{Vb}"}},
        list_case{"ExplicitPairIsExact", dict_file({pair_went}), "Went", {}},
        list_case{"ExplicitPairPrefixIsNoWord", dict_file({pair_went}), "wen", {}},
        list_case{"ExplicitPairKeyKeepsBrackets",
                  dict_file({dict_list("explicit-pair-list", {analysed("a[b]", "c")})}), "a[b]", {"c"}},
        list_case{"TagStemTagsTheKey",
                  dict_file({dict_list("tag-stem-list", {dict_item{"walks[Vb]", "stem", "walk[x]"}})}),
                  "walks{Vb}", {"walk[x]"}},
        list_case{"TagStemKeyWithBracketsIsNotTheWord",
                  dict_file({dict_list("tag-stem-list", {analysed("walks[Vb]", "walk")})}), "walks[Vb]", {}},
        list_case{"KeyAloneMapsToItself", dict_file({dict_list("explicit-pair-list", {key_only("ran")})}), "ran",
                  {"ran"}},
        list_case{"StemNamesTheValueToo",
                  dict_file({dict_list("explicit-pair-list", {dict_item{"mice", "stem", "mouse[Nn]"}})}), "mice",
                  {"mouse{Nn}"}},
        list_case{"AttributesAfterTheSecondAreIgnored",
                  "<explicit-pair-list><item key=\"x\" analysis=\"y\" gloss=\"z\"/></explicit-pair-list>", "x",
                  {"y"}},
        list_case{"SameKeyTwiceGivesBoth",
                  dict_file({dict_list("explicit-pair-list", {analysed("saw", "see[Vb]"), analysed("saw", "saw[Nn]"),
                                                              analysed("saw", "saw[Nn]")})}),
                  "saw", {"see{Vb}", "saw{Nn}", "saw{Nn}"}},
        list_case{"ListsOfBothKindsAddUp",
                  dict_file({pair_went, dict_list("tag-stem-list", {analysed("went", "went")})}), "went",
                  {"go{Vb}", "went"}},
        list_case{"MultiwordFirstWordIsPrefix", dict_file({multiword}), "New", {"{Prefix}"}},
        list_case{"MultiwordInnerPrefix", dict_file({multiword}), "New York", {"{Prefix}"}},
        list_case{"MultiwordWholeIsComplete", dict_file({multiword}), "New York City", {"{Complete}"}},
        list_case{"MultiwordNoPrefixBeforeTrailingBlank", dict_file({multiword}), "a", {}},
        list_case{"MultiwordTrailingBlankKept", dict_file({multiword}), "a ", {"{Complete}"}},
        list_case{"MultiwordReadsOnlyTheKey",
                  dict_file({dict_list("multiword-list", {analysed("p q", "r[s]")})}), "p q", {"{Complete}"}},
        list_case{"ItemsAtAnyDepthBelowTheList",
                  "<explicit-pair-list><group><item key=\"deep\" analysis=\"d\"><item key=\"deeper\"/></item>"
                  "</group></explicit-pair-list>",
                  "deeper", {"deeper"}},
        list_case{"InnerListKeepsTheOuterKind",
                  "<tag-stem-list><explicit-pair-list><item key=\"k[T]\" analysis=\"v[T]\"/></explicit-pair-list>"
                  "</tag-stem-list>",
                  "k{T}", {"v[T]"}},
        list_case{"ListsAreFoundInsideOtherElements",
                  "<a><b>" + pair_went + "</b></a>", "went", {"go{Vb}"}},
        list_case{"ItemOutsideAListIsIgnored", "<a><item key=\"loose\"/></a>", "loose", {}},
        list_case{"ListNamesAreExact",
                  "<explicit-pair-lists><item key=\"x\"/></explicit-pair-lists>", "x", {}}),
    [](const ::testing::TestParamInfo<list_case>& info) { return std::string(info.param.name); });

// Checks the iterator contract of lookup: values go in ahead of the given position, the return
// value points at the first one inserted, and the caller's iterator stays usable.
TEST_F(ClientDictionaryTest, LookupInsertsBeforeTheCallersPositionAndReturnsTheFirst) {
    std::unique_ptr<dictionary> d =
        load(dict_file({dict_list("explicit-pair-list", {analysed("x", "1"), analysed("x", "2")})}));
    // Declared before the sequence that allocates from it, so it is destroyed after it.
    suballocator arena(1024, 2.0f);
    sequence<text> results(arena);
    ostrale_test::owned_text before("before"), after("after"), word("x"), missing("y");
    results.push_back(before);
    results.push_back(after);
    // Moved on by one, the position denotes "after", so inserted values have to land between the
    // two existing elements.
    sequence<text>::iterator where = results.begin();
    ++where;
    // A word without entries inserts nothing and gives back the position unchanged, which is how a
    // caller can tell that nothing was found.
    EXPECT_EQ(d->lookup(missing, where, arena), where);
    sequence<text>::iterator first = d->lookup(word, where, arena);
    strings order;
    for (sequence<text>::iterator i = results.begin(); i != results.end(); ++i) order.push_back(ostrale_test::readable(*i));
    // This has to be an ASSERT, since the lines below index into the list and would read past its
    // end if it were too short.
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order.front(), "before");
    EXPECT_EQ(order.back(), "after");
    // Compared with whatever stands second rather than with "1", because the order of two values
    // under the same key is not fixed here.
    EXPECT_EQ(ostrale_test::readable(*first), order[1]);
    EXPECT_EQ(ostrale_test::readable(*where), "after");
}

// A file larger than the reader's buffer is read in several fills of it.
TEST_F(ClientDictionaryTest, FileLargerThanTheReadBufferLoadsEveryItem) {
    // Both kinds of list get 3000 items with distinct keys, so an item lost or split where one
    // buffer fill meets the next shows up in the total of 6000.
    std::vector<dict_item> pairs, stems;
    for (int i = 0; i < 3000; ++i) {
        pairs.push_back(analysed("word" + std::to_string(i), "stem" + std::to_string(i) + "[Nn]"));
        stems.push_back(analysed("form" + std::to_string(i) + "[Vb]", "base"));
    }
    std::unique_ptr<dictionary> d = load(dict_file({dict_list("explicit-pair-list", pairs), dict_list("tag-stem-list", stems)}));
    EXPECT_EQ(d->size(), 6000u);
    // Samples the first item, one from the middle and the last of each list.
    for (int i : {0, 1234, 2999}) {
        EXPECT_EQ(lookup_all(*d, "word" + std::to_string(i)), strings{"stem" + std::to_string(i) + "{Nn}"});
        EXPECT_EQ(lookup_all(*d, "form" + std::to_string(i) + "{Vb}"), strings{"base"});
    }
}

// An empty text loads without failure. The markers exist even then and do not count towards
// size().
TEST_F(ClientDictionaryTest, MarkersAreTheTagCharactersAroundTheirNames) {
    std::unique_ptr<dictionary> d = load("");
    EXPECT_EQ(ostrale_test::readable(d->prefix_marker()), "{Prefix}");
    EXPECT_EQ(ostrale_test::readable(d->complete_marker()), "{Complete}");
    EXPECT_EQ(d->size(), 0u);
}

TEST_F(ClientDictionaryTest, EntriesAreReadInTheFilesOwnEncoding) {
    // No declaration: cp_1252, where 0x80 is the euro sign.
    std::unique_ptr<dictionary> plain = load(dict_file({dict_list("explicit-pair-list", {analysed("\x80", "euro")})}));
    // The single byte 0x80 has to arrive as U+20AC, so the lookup uses the character and not the
    // byte.
    EXPECT_EQ(lookup_all(*plain, "\u20AC"), strings{"euro"});
    // With the declaration the bytes C4 9F decode to U+011F and E2 82 AC to U+20AC. Read as
    // cp_1252 they would become two and three separate characters, and neither word would be
    // found.
    std::unique_ptr<dictionary> utf8 = load(dict_file(
        {dict_list("explicit-pair-list", {analysed("da\xC4\x9F", "mountain"), analysed("\xE2\x82\xAC", "euro")})},
        "utf-8"));
    EXPECT_EQ(lookup_all(*utf8, "da\u011F"), strings{"mountain"});
    EXPECT_EQ(lookup_all(*utf8, "\u20AC"), strings{"euro"});
    EXPECT_EQ(utf8->size(), 2u);
}

// One row: a file with an item that breaks the attribute rules, and the complete message its check
// must give.
struct bad_item_case {
    const char* name;
    std::string file;
    std::string check;
};

class ClientDictionaryBadItemTest : public ClientDictionaryTest, public ::testing::WithParamInterface<bad_item_case> {};

// The message quotes the checked expression and is compared whole, so rewording that check in the
// dictionary means changing these strings too.
const std::string key_check = "assertion failed (compare(attr,\"key\")) in client-dictionary";
const std::string stem_check = "assertion failed (compare(attr,\"stem\")) in client-dictionary";

// Loads the same text twice, without and with an identification. The message must be the bare
// check the first time and the check followed by the quoted file name the second.
TEST_P(ClientDictionaryBadItemTest, FailsWithTheCheckAndNamesTheFile) {
    const bad_item_case& c = GetParam();
    try {
        load(c.file);
        // Reached only if the load did not throw. It records the failure without leaving the test,
        // so the second half still runs.
        ADD_FAILURE() << "accepted";
    } catch (const internal_assertion_failure& f) {
        EXPECT_EQ(std::string(f.what()), c.check);
    }
    try {
        load(c.file, "data/english-std.sample-cd");
        ADD_FAILURE() << "accepted";
    } catch (const internal_assertion_failure& f) {
        EXPECT_EQ(std::string(f.what()), c.check + ", file \"data/english-std.sample-cd\"");
    }
}

// Attributes are judged by position: the first must be key, and a second, if present, must be
// analysis or stem. So stem="a" key="b" fails the key check although a key is there. In the last
// row a good item comes first, which does not excuse the bad one after it.
INSTANTIATE_TEST_SUITE_P(
    Items, ClientDictionaryBadItemTest,
    ::testing::Values(
        bad_item_case{"NoAttribute", "<explicit-pair-list><item/></explicit-pair-list>", key_check},
        bad_item_case{"FirstAttributeNotKey", "<tag-stem-list><item stem=\"a\" key=\"b\"/></tag-stem-list>",
                      key_check},
        bad_item_case{"MultiwordWithoutKey", "<multiword-list><item word=\"a b\"/></multiword-list>", key_check},
        bad_item_case{"SecondAttributeNeitherAnalysisNorStem",
                      "<explicit-pair-list><item key=\"a\" gloss=\"b\"/></explicit-pair-list>", stem_check},
        bad_item_case{"BadItemDeepInsideAList",
                      "<explicit-pair-list><item key=\"good\"/><g><item/></g></explicit-pair-list>", key_check}),
    [](const ::testing::TestParamInfo<bad_item_case>& info) { return std::string(info.param.name); });

// The markup reader itself refuses an empty attribute value, so an empty
// multiword key never reaches the dictionary.
TEST_F(ClientDictionaryTest, EmptyMultiwordKeyIsRefused) {
    EXPECT_THROW(load("<multiword-list><item key=''/></multiword-list>"), failure);
}

// The platform's getter: loads each file once per key into the shared cache.
class ClientDictionaryGetterTest : public ClientDictionaryTest {
protected:
    // Runs after each test of this suite, including those whose load throws, so a failure path
    // that leaves a file open is caught. The platform is still alive at this point, so closing
    // cannot be left to its destructor.
    ~ClientDictionaryGetterTest() override { EXPECT_EQ(files.opened(), files.closed()); }
    file_spec spec{"std", "sample-cd"};
    // The name the accessor is asked for: the language, a dash, then the two parts of the spec
    // joined by a dot. The German file below follows the same pattern.
    const char* path = "mem/english-std.sample-cd";
};

TEST_F(ClientDictionaryGetterTest, LoadsOncePerKeyAndKeepsTheDictionary) {
    files.put(path, dict_file({pair_went}));
    files.put("mem/german-std.sample-cd", dict_file({dict_list("explicit-pair-list", {analysed("ging", "gehen")})}));
    const dictionary& d = platform.get_dictionary(spec, "english", nullptr);
    // Compares addresses, since the point is that the very same object is handed out and not an
    // equal copy.
    EXPECT_EQ(&platform.get_dictionary(spec, "english", nullptr), &d);
    EXPECT_EQ(files.gets_of(path), 1);
    EXPECT_EQ(lookup_all(d, "went"), strings{"go{Vb}"});
    // The same spec with another language is another key, so it gets its own file and its own
    // dictionary.
    const dictionary& german = platform.get_dictionary(spec, "german", nullptr);
    EXPECT_NE(&german, &d);
    EXPECT_EQ(lookup_all(german, "ging"), strings{"gehen"});
    EXPECT_EQ(lookup_all(german, "went"), strings{});
    // The references d and german are not used past this point, as the reset may have destroyed
    // what they refer to. The reload is judged by the read count alone.
    platform.reset_all_cache();
    platform.get_dictionary(spec, "english", nullptr);
    EXPECT_EQ(files.gets_of(path), 2) << "read again after a reset";
}

TEST_F(ClientDictionaryGetterTest, ThreadsShareOneLoadAndLookUpAtOnce) {
    files.put(path, dict_file({pair_went, multiword}));
    // Both vectors get their full size before a thread starts. Each thread then writes only its
    // own slot, so no lock is needed and no element moves.
    std::vector<const dictionary*> seen(4, nullptr);
    std::vector<strings> found(seen.size());
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([&, t] {
            seen[t] = &platform.get_dictionary(spec, "english", nullptr);
            // The rounds run from 0 to 49 and odd ones ask for "went", so the last result left in
            // the slot is that of "went", which is what the check below expects.
            for (int round = 0; round < 50; ++round) found[t] = lookup_all(*seen[t], round % 2 ? "went" : "New York");
        });
    // The slots may be read only once the threads have been joined.
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(files.gets_of(path), 1);
    for (size_t t = 0; t < seen.size(); ++t) {
        EXPECT_EQ(seen[t], seen[0]);
        EXPECT_EQ(found[t], strings{"go{Vb}"});
    }
}

// The good first item is already entered when the second one fails, so this also shows that a
// partly loaded dictionary does not get into the cache.
TEST_F(ClientDictionaryGetterTest, BadItemNamesTheFileCachesNothingAndMendedFileIsRead) {
    files.put(path, "<explicit-pair-list><item key=\"went\" analysis=\"go\"/><item/></explicit-pair-list>");
    uint cached = platform.cache_size();
    try {
        platform.get_dictionary(spec, "english", nullptr);
        ADD_FAILURE() << "accepted";
    } catch (const internal_assertion_failure& f) {
        EXPECT_EQ(std::string(f.what()), key_check + ", file \"" + path + "\"");
    }
    EXPECT_EQ(platform.cache_size(), cached);
    files.put(path, dict_file({pair_went}));
    EXPECT_EQ(lookup_all(platform.get_dictionary(spec, "english", nullptr), "went"), strings{"go{Vb}"});
    // Two reads: the failed one and the one after the file was replaced. The failure itself is not
    // remembered for the key.
    EXPECT_EQ(files.gets_of(path), 2);
}

// The list is well formed and the stray end tag follows it, so the failure comes from the markup
// reader. Only the presence of the path is checked, leaving the rest of the wording free.
TEST_F(ClientDictionaryGetterTest, BrokenMarkupNamesTheFile) {
    files.put(path, "<explicit-pair-list><item key=\"went\"/></explicit-pair-list>\n</client-dictionary>");
    try {
        platform.get_dictionary(spec, "english", nullptr);
        ADD_FAILURE() << "accepted";
    } catch (const failure& f) {
        EXPECT_NE(std::string(f.what()).find(path), std::string::npos) << f.what();
    }
    EXPECT_EQ(platform.cache_size(), 0u);
}

TEST_F(ClientDictionaryGetterTest, MissingFilePassesTheAccessorsFailure) {
    EXPECT_THROW(platform.get_dictionary(spec, "english", nullptr), resource_load_failure);
    // A failed open must leave no placeholder entry behind for the key.
    EXPECT_EQ(platform.cache_size(), 0u);
}

}  // namespace
}  // namespace ostrale
