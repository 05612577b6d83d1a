/*
 * Borrows the Japanese stemmer lexicon from the platform, looks words up in it and compares the
 * stems with expected lists. stems_of holds the loan for its lifetime and encodes each word, with
 * an optional tag, as the character sequence that lookup takes. Without a tag a word in these
 * tests gets at most one stem, while a tagged one may get one per segmentation. The later tests
 * reach the stems through a word stemmer resource instead, and check what the pools hold after a
 * request that fails.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis_fixture.h"
#include "cha-stemmer.h"
#include "cjk_engine_fixture.h"
#include "ostrale-stemmer.h"

namespace ostrale {
namespace {

using namespace ostrale_test;

// Gives one character per code point, so 東京都 has size 3 although it takes nine UTF-8 bytes.
std::vector<character> chars_of(const std::string& utf8) {
    std::vector<character> out;
    for (char32_t c : from_utf8(utf8)) out.push_back(character(static_cast<uint>(c)));
    return out;
}

// The stems a lexicon of the data set gives for a word, in sequence order;
// a tag is embedded after the word when given.
class stems_of {
public:
    // Keeps a reference to the engine data, which must outlive this object because the destructor
    // returns the lexicon through it.
    stems_of(cjk_engine_data& data, bool tagged)
        : data(data),
          lent(data.platform.get_one_word_stemmer_lexicon(data.configuration, data.configuration.stemmer(),
                                                          data.language.c_str(), nullptr, tagged)) {}
    ~stems_of() { data.platform.release_lexicon(lent); }

    std::vector<std::string> operator()(const std::string& word, const char* tag = nullptr) {
        std::vector<character> c = chars_of(word);
        // 東京都 with Nn becomes seven characters: the three of the word, tag_open, N, n and
        // tag_close.
        if (tag) {
            c.push_back(character(character::tag_open));
            for (const char* p = tag; *p; ++p) c.push_back(character(static_cast<uint>(*p)));
            c.push_back(character(character::tag_close));
        }
        // The arena dies with this call, so the stems are copied into strings before returning.
        suballocator arena(1024, 2.0f);
        sequence<text> out(arena);
        auto first = lent.root->lookup(out.end(), arena, text(c.data(), static_cast<uint>(c.size())));
        std::vector<std::string> result;
        for (auto i = out.begin(); i != out.end(); ++i) result.push_back(utf8(*i));
        // With no stems there is nothing for the returned iterator to point at, so it is
        // dereferenced only when a stem was added.
        if (!result.empty()) {
            EXPECT_EQ(utf8(*first), result.front());
        }
        return result;
    }

    cjk_engine_data& data;
    ostrale::lexicon& lent;
};

TEST(ChaStemmerTest, PlainWordsStemFromTheirMinimumCostSegmentation) {
    // The star follows the head morpheme. In 行かに it marks the Case, hence に. The third pattern
    // would mark the noun of 東京都に, so getting the whole word back shows that no head search took
    // place.
    const cjk_machines heads = {{},
                                {},
                                {},
                                {{"<^Verb+G><^Case+G>", "<^Verb+G><^Case+G>*"},
                                 {"<^Verb+G><^Punct+Space>", "<^Verb+G><^Punct+Space>*"},
                                 {"<^Nn+U><^Case+G>", "<^Nn+U>*<^Case+G>"}}};
    cjk_engine_data data("japanese", heads);
    stems_of stems(data, false);
    struct row {
        std::string word;
        std::vector<std::string> stems;
    } rows[] = {
        {"都", {"みやこ"}},          // a base form
        {"行か", {"行く"}},          // stem and the basic ending
        {"漢", {"漢"}},              // unknown: the surface
        {"", {}},                    // no segmentation
        {"行かに", {"に"}},          // only the head contributes
        {"行か ", {"行く"}},         // the head gives no bytes: every morpheme
        {"東京都に", {"東京都に"}},  // first tag needs no head search
    };
    for (const row& r : rows) EXPECT_EQ(stems(r.word), r.stems) << r.word;
    // Lookups write to the arena passed in, so the lexicon itself must still report no allocation
    // after every row.
    EXPECT_EQ(stems.lent.root->get_bytes_allocated(), 0u);
}

TEST(ChaStemmerTest, TaggedWordsStemEverySegmentationOfTheirTag) {
    cjk_engine_data data("japanese");
    stems_of stems(data, true);
    // The order counts as well as the content: the longest stem comes first.
    EXPECT_EQ(stems("東京都", "Nn"), (std::vector<std::string>{"東京都", "東京", "東"}));
    EXPECT_EQ(stems("三", "Num"), (std::vector<std::string>{"三"}));
    // A known tag that does not fit the word gives an empty list, whereas an unknown tag throws.
    EXPECT_EQ(stems("三", "Nn"), (std::vector<std::string>{}));
    try {
        stems("東", "Foo");
        FAIL();
    } catch (const assertion_failure& f) {
        EXPECT_STREQ(f.what(), "Tag \"Foo\" does not belong to the tag set");
    }
    // The message names Num_Case although Num was passed: the number 三 and the Case つ are joined
    // into one tag, and that tag is the one checked.
    try {
        stems("三つ", "Num");
        FAIL();
    } catch (const assertion_failure& f) {
        EXPECT_STREQ(f.what(), "Tag \"Num_Case\" does not belong to the tag set");
    }
    // A tagged lexicon needs a tag in its input, so even the empty word throws here, where the
    // untagged one returns no stems.
    EXPECT_THROW(stems(""), internal_assertion_failure);
}

TEST(ChaStemmerTest, OneWordStemmerStemsJapaneseAndChineseWords) {
    for (const char* language : {"japanese", "simplified-chinese"}) {
        cjk_engine_data data(language);
        word_stemmer_resource_interface* r = make_word_stemmer_resource(data.platform, data.configuration, language,
                                                                        nullptr, false, character('+'), false);
        word_stemmer_resource resource(r);
        const std::string word = std::string(language) == "japanese" ? "行か" : "学生";
        std::vector<character> c = chars_of(word);
        stem_word_interface* s =
            make_stem_word(text(c.data(), static_cast<uint>(c.size())), input_case_as_is, resource);
        ASSERT_EQ(s->count(), 1u) << language;
        EXPECT_EQ(utf8(*s->first_stem()), std::string(language) == "japanese" ? "行く" : "学生");
        // Both objects are deleted by hand, the stem word before the resource it was made from.
        delete_stem_word(s);
        delete_word_stemmer_resource(r);
    }
}

TEST(ChaStemmerTest, MissingDataFailsAndGivesEveryLoanBack) {
    cjk_engine_data data("japanese");
    // The file must go before the lexicon is requested, so that the request itself meets the gap.
    data.dir.remove("japanese-std.stemmer");
    EXPECT_THROW(data.platform.get_one_word_stemmer_lexicon(data.configuration, data.configuration.stemmer(),
                                                            "japanese", nullptr, false),
                 failure);
    EXPECT_EQ(data.platform.pool_size_lexicon(), 0u);
    // An unchanged pool size shows that the failed request left a cha_lexicon that can be lent
    // again without building another.
    const uint before = data.platform.pool_size_cha_lexicon();
    cha_lexicon& again =
        data.platform.get_cha_lexicon(data.configuration, data.configuration.stemmer(), "japanese", nullptr);
    EXPECT_EQ(data.platform.pool_size_cha_lexicon(), before);
    data.platform.release_cha_lexicon(again);
}

}  // namespace
}  // namespace ostrale
