/*
 * Loads small client dictionaries from generated files and checks what a prefix lookup gives and
 * which values stop the load. The fixture first builds a tag table and a connection table, since
 * each entry's bracketed tag is resolved to a tag index and then to a connection row. The helper
 * lookup turns the morphs into plain values that outlive their arena.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cha-itool.h"
#include "cjk_fixture.h"
#include "client-dictionary.h"
#include "dict_fixture.h"
#include "ostrale-byte-stream.h"
#include "ostrale-platform-implementation.h"
#include "platform_data_dir.h"
#include "platform_memory_accessor.h"
#include "shared-resources.h"

namespace ostrale {
namespace {

using ostrale_test::analysed;
using ostrale_test::dict_list;

// A tag table with Nn+U (1), Nn-Prop+U (3), Verb (4) and Adj (5, which no
// connection entry names), and its connection table.
class CjDictionaryTest : public ::testing::Test {
protected:
    CjDictionaryTest() : platform(heap, files, platform_threading_disabled) {
        std::string grammar = dir.write(
            "grammar", ostrale_test::grammar_file({{"Nn+U", {}}, {"Nn-Prop", {{"Nn-Prop+U", {}}}}, {"Verb", {}}, {"Adj", {}}}));
        std::string matrix = dir.write("matrix", "1 1\n0,0\n");
        // Verb is named twice, first in a row tied to a word. Dictionary entries must pass over
        // that row, so a Verb entry gets connection 3, the last row, and not 0.
        std::string table = dir.write("table", ostrale_test::matrix_table_file({{0, 0, true, 4, 0, 0, "word"},
                                                                                 {0, 0, true, 1, 0, 0, ""},
                                                                                 {0, 0, true, 3, 0, 0, ""},
                                                                                 {0, 0, true, 4, 0, 0, ""}}));
        tags.reset(new tag_table(grammar.c_str(), "japanese"));
        connections.reset(new matrix_table(matrix.c_str(), table.c_str()));
    }

    std::unique_ptr<cj_dictionary> load(const std::vector<ostrale_test::dict_item>& items) {
        std::string file = ostrale_test::dict_file({dict_list("explicit-pair-list", items)}, "utf-8");
        std::unique_ptr<cj_dictionary> d(new cj_dictionary(platform, *tags, *connections, character(0xFFFFFFFEu),
                                                           character(0xFFFFFFFFu)));
        byte_array_byte_stream stream(reinterpret_cast<const unsigned char*>(file.data()),
                                      static_cast<unsigned int>(file.size()));
        // If this throws, d frees the dictionary, and the malformed-value test can go on to its
        // next row.
        d->load_entries(stream, "japanese");
        return d;
    }

    struct found {
        std::string stem;
        int tag, connection, length;
        bool operator==(const found& o) const {
            return stem == o.stem && tag == o.tag && connection == o.connection && length == o.length;
        }
    };
    std::vector<found> lookup(const cj_dictionary& d, const std::string& text) {
        suballocator arena(1024, 2.0f);
        morph_list out{arena_allocator<morph*>(arena)};
        uint n = d.lookup(reinterpret_cast<const uchar*>(text.data()), static_cast<uint>(text.size()), out, arena);
        EXPECT_EQ(n, out.size());
        std::vector<found> result;
        for (const morph* m : out) {
            EXPECT_EQ(m->cost, 0);
            EXPECT_EQ(m->stem_length, 0);
            EXPECT_EQ(m->in_dictionary, 0);
            result.push_back({m->base_form, m->tag, m->connection, m->length});
        }
        return result;
    }

    // The platform is built from heap and files, so both stand before it and outlive it; members
    // are destroyed in reverse order.
    ostrale_test::platform_data_dir dir;
    new_delete_memory_allocator heap;
    ostrale_test::memory_accessor files;
    platform_implementation platform;
    std::unique_ptr<tag_table> tags;
    std::unique_ptr<matrix_table> connections;
};

TEST_F(CjDictionaryTest, PrefixKeysGiveTheirEntriesShortestFirstInFileOrder) {
    std::unique_ptr<cj_dictionary> d = load({analysed("日本", "日本[Nn]"), analysed("日", "ひ[Verb]"),
                                             analysed("日本", "にほん[Nn-Prop]"), analysed("本", "本[Nn]")});
    // Lengths are in bytes, three for each of these characters. [Nn] resolves to Nn+U, index 1,
    // and [Nn-Prop] to Nn-Prop+U, index 3, not to the parent's 2. 本 does not start the text, so
    // its entry is missing.
    std::vector<found> expected = {{"ひ", 4, 3, 3}, {"日本", 1, 1, 6}, {"にほん", 3, 2, 6}};
    EXPECT_EQ(lookup(*d, "日本語"), expected);
    EXPECT_EQ(lookup(*d, "本日"), (std::vector<found>{{"本", 1, 1, 3}}));
    EXPECT_EQ(lookup(*d, "\xE6\x97"), std::vector<found>{}) << "a cut character is no key";
    EXPECT_EQ(lookup(*d, ""), std::vector<found>{});
    // Four entries share three keys, because 日本 has two.
    EXPECT_EQ(d->keys().key_count(), 3u);
}

TEST_F(CjDictionaryTest, MalformedValuesStopTheLoad) {
    // The rows fail at different steps: no stem, no bracket pair after the stem, an unknown tag, a
    // tag without a connection. Thus "a[]" passes the bracket check and fails as an unknown empty
    // tag, while "a[Adj]" names a known tag whose index, 5, is in no connection row.
    struct row {
        std::string value;
        std::string text;
    } rows[] = {
        {"[Nn]", "No stem specified for an entry in client dictionary"},
        {"abc", "No tag specified for an entry in client dictionary"},
        {"a]b[Nn]", "No tag specified for an entry in client dictionary"},
        {"a[Nn", "No tag specified for an entry in client dictionary"},
        {"a[Zz]", "Tag \"Zz\" does not belong to the tag set"},
        {"a[]", "Tag \"\" does not belong to the tag set"},
        {"a[Adj]", "No connection entry found for pos 5"},
    };
    for (const row& r : rows) {
        try {
            load({analysed("k", r.value)});
            ADD_FAILURE() << r.value;
        } catch (const assertion_failure& e) {
            EXPECT_EQ(e.what(), r.text) << r.value;
        }
    }
    // A key without an analysis is its own value, and has no tag.
    EXPECT_THROW(load({ostrale_test::key_only("k")}), assertion_failure);
}

TEST_F(CjDictionaryTest, TagTextAfterTheStemIsCutAtTheFirstClosingBracket) {
    std::unique_ptr<cj_dictionary> d = load({analysed("x", "s[Verb]tail]"), analysed("y", "t[Nn-Prop+U]")});
    // Only x starts the text, so y's entry does not appear. The tag of x ends at the first closing
    // bracket, and tail] is ignored.
    EXPECT_EQ(lookup(*d, "xy"), (std::vector<found>{{"s", 4, 3, 1}}));
    EXPECT_EQ(lookup(*d, "y"), (std::vector<found>{{"t", 3, 2, 1}}));
}

}  // namespace
}  // namespace ostrale
