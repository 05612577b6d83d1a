/*
 * Builds tokenizations of short Japanese texts over scratch CJK data and reads them back through
 * the tokenization interface. The helper tagged_sentences walks language settings, then sentences,
 * then terms, and steps along the tag chain beside the terms, so one result shows both the
 * sentence division and the tags. The tests then check which implementation the factory picks,
 * what an empty or an English setting changes, and that a failed construction leaves its lexicon
 * free for the next borrower.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cha-tok.h"
#include "analysis_fixture.h"
#include "cjk_engine_fixture.h"
#include "codec_generator_support.h"
#include "ostrale-tokenization.h"

namespace ostrale {
namespace {

using namespace ostrale_test;

std::string utf8_of(const text& t) { return ostrale_test::utf8(t); }

// The bars in each output divide the morphemes into words, so a noun and its case become one word,
// as in 東京都に|住|。 The two machines differ only in the class of the first noun, +U or +G.
const cjk_machines sentence_words = {
    {{"<^Nn+U><^Case+G><^Nn+G><^Punct-Sent><^EOS>", "<^Nn+U><^Case+G>|<^Nn+G>|<^Punct-Sent>|<^EOS>"},
     {"<^Nn+G><^Case+G><^Nn+G><^Punct-Sent><^EOS>", "<^Nn+G><^Case+G>|<^Nn+G>|<^Punct-Sent>|<^EOS>"}},
    {},
    {},
    {},
};

// Each sentence's terms as "name/tag", read through the tag chain.
std::vector<std::vector<std::string>> tagged_sentences(const tokenization_interface& t) {
    std::vector<std::vector<std::string>> out;
    for (auto setting = t.first_language_setting(); setting != t.end_language_setting(); ++setting) {
        for (const sentence* s = t.first_sentence(setting); s && s != t.end_sentence(setting); s = s->next) {
            std::vector<std::string> words;
            const tag_assignment* a = t.first_tag_assignment(s);
            for (const term* x = t.first_term(s); x && x != t.end_term(s); x = x->next) {
                std::string w = utf8_of(x->name());
                if (a) {
                    w += "/" + utf8_of(a->tag) + (t.found(a) ? "" : "?");
                    // The chain advances once for each term, so comparing the assignment's term
                    // with the original shows a shift by even one place.
                    EXPECT_EQ(a->term, x->original());
                    a = a->next;
                } else {
                    w += "/-";
                }
                words.push_back(w);
            }
            EXPECT_EQ(a, nullptr) << "the chain ends with the sentence";
            EXPECT_EQ(t.end_tag_assignment(s), nullptr);
            out.push_back(words);
        }
    }
    return out;
}

TEST(ChaTokenizationTest, JapaneseDocumentIsAnalysedCompletelyOnTheCjkPath) {
    cjk_engine_data data("japanese", sentence_words);
    auto s = data.segment({{"東京都に住。京都に住。", 0}});
    std::unique_ptr<tokenization_interface, void (*)(tokenization_interface*)> t(
        make_tokenization(data.configuration, *s, nullptr, true, true, true), &delete_tokenization);
    ASSERT_NE(dynamic_cast<cha_tok_implementation*>(t.get()), nullptr);
    EXPECT_EQ(tagged_sentences(*t), (std::vector<std::vector<std::string>>{{"東京都に/Nn", "住/Nn", "。/Punct-Sent"},
                                                                           {"京都に/Nn", "住/Nn", "。/Punct-Sent"}}));
    // Six terms are numbered from 1, and the limit is one past the last number, hence 7.
    EXPECT_EQ(t->tag_assignment_number_limit(), 7u);
    EXPECT_EQ(t->token_number_limit(), 7u);
    ASSERT_NE(t->first_term(), nullptr);
    EXPECT_EQ(utf8_of(t->first_term()->name()), "東京都に");
    EXPECT_EQ(t->end_term(), nullptr);
    EXPECT_EQ(&t->get_platform(), &s->get_platform());
}

// A setting that ends where it starts does not give the document its
// language.
TEST(ChaTokenizationTest, JapaneseAfterAnEmptySettingTakesTheCjkPath) {
    cjk_engine_data data("japanese", sentence_words);
    auto s = data.segment({{"東京都に住。", 0}});
    s->insert_language_setting_before(s->first_language_setting(), language_setting("english", 0, 0, 0));
    std::unique_ptr<tokenization_interface, void (*)(tokenization_interface*)> t(
        make_tokenization(data.configuration, *s, nullptr, false, true, false), &delete_tokenization);
    ASSERT_NE(dynamic_cast<cha_tok_implementation*>(t.get()), nullptr);
    EXPECT_EQ(tagged_sentences(*t), (std::vector<std::vector<std::string>>{{"東京都に/Nn", "住/Nn", "。/Punct-Sent"}}));
}

TEST(ChaTokenizationTest, JapaneseFollowedByEnglishIsAnalysedWhole) {
    cjk_engine_data data("japanese", sentence_words);
    auto s = data.segment({{"東京都に住。", 0}, {"dog", 6}});
    // The Japanese unit holds six characters, so the English setting runs from 6 to 9 and lies in
    // the second unit, number 1.
    s->insert_language_setting_before(s->end_language_setting(), language_setting("english", 6, 9, 1));
    tokenization t(data.configuration, *s, nullptr, false, false, false);
    std::vector<std::string> tokens;
    for (const term* x = t.first_term(); x; x = x->next) tokens.push_back(utf8_of(x->name()));
    EXPECT_EQ(tokens, (std::vector<std::string>{"東京都に", "住", "。", "dog"}));
    uint tagged = 0;
    for (const auto& sentence : tagged_sentences(t))
        for (const std::string& w : sentence) tagged += w.find("/-") == std::string::npos;
    // Words without a tag end in "/-"; the three Japanese terms and dog all have one.
    EXPECT_EQ(tagged, 4u);
}

TEST(ChaTokenizationTest, FailingEngineLeavesNothingLent) {
    cjk_engine_data data("japanese");
    data.dir.remove("japanese-std.grammar");
    auto s = data.segment({{"東京", 0}});
    EXPECT_THROW(make_tokenization(data.configuration, *s, nullptr, false, false, false), failure);
    // The pool already holds one lexicon, so the failure came after it had been borrowed. Had it
    // stayed lent, the next request would have to build a second one and the size would become 2.
    EXPECT_EQ(data.platform.pool_size_fsm_lexicon(), 1u);
    fsm_lexicon& again = data.platform.get_fsm_lexicon(data.configuration.cj_bunsetu_spec(), "japanese", nullptr);
    EXPECT_EQ(data.platform.pool_size_fsm_lexicon(), 1u);
    data.platform.release_fsm_lexicon(again, data.configuration.cj_bunsetu_spec(), "japanese", nullptr);
}

}  // namespace
}  // namespace ostrale
