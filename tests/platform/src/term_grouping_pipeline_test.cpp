// Term grouping on top of the whole general path: a small English document
// through the tokenization (tiny segmenter, tagger lexicon and model) and a
// grouper grammar written by the index writer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis_fixture.h"
#include "fsm_writer.h"
#include "hmm_fixture.h"
#include "ostrale-term-grouping.h"
#include "ostrale-tokenization.h"

namespace ostrale {
namespace {

typedef std::vector<std::string> strings;

std::string words(const tag_assignment* first, const tag_assignment* end) {
    std::string out;
    for (const tag_assignment* a = first; a && a != end; a = a->next)
        out += (out.empty() ? "" : " ") + ostrale_test::utf8(a->term->name());
    return out;
}

std::string show(const group* g) {
    std::string out;
    for (; g; g = g->next) {
        out += (out.empty() ? "" : " ") + ostrale_test::utf8(g->name) + "[" + words(g->first_tag, g->end_tag) + "]";
        if (g->child) out += "{" + show(g->child) + "}";
    }
    return out;
}

class TermGroupingPipelineTest : public ::testing::Test {
protected:
    TermGroupingPipelineTest() {
        // Every word has one tag, so the model has no choice to make.
        ostrale_fsm::fsm_writer lexicon(ostrale_fsm::fsm_kind::acceptor);
        for (const auto& w : std::vector<std::pair<std::u32string, std::u32string>>{
                 {U"the", U"Dt"}, {U"a", U"Dt"}, {U"old", U"Jj"}, {U"man", U"Nn"}, {U"dog", U"Nn"},
                 {U"cat", U"Nn"}, {U"saw", U"Vb"}, {U"ran", U"Vb"}, {U".", U"Punc"}})
            lexicon.add_word(12, w.first, {w.second});
        ostrale_fsm::fsm_writer guesser(ostrale_fsm::fsm_kind::acceptor);
        guesser.add_word(12, U"zorp", {U"Vb"});
        ostrale_test::hmm_model model;
        model.tags = {"Dt", "Jj", "Nn", "Vb", "Punc"};
        model.initial = {-1, -1, -1, -1, -1};
        model.transitions.assign(5, std::vector<int>(5, -1));
        for (const std::string& t : model.tags) model.add_class({{t, -1}});
        // German has the same words and tags, and a grammar of its own.
        const std::string lexicon_file = lexicon.build(), guesser_file = guesser.build(), model_file = model.build();
        for (const std::string language : {"english", "german"}) {
            data.put("mem/" + language + "-std.tagger-lexicon", lexicon_file);
            data.put("mem/" + language + "-std.tagger-guesser", guesser_file);
            data.put("mem/" + language + "-std.hmm", model_file);
        }
        for (const char* resource : {"segmenter", "abbrev", "multiword"})
            data.put(std::string("mem/german-std.") + resource, ostrale_test::analysis_machine({}));
        data.put("mem/german-std.analysis-language-config",
                 ostrale_test::config_file({{"sentence-ending-punct", {"."}}}));
        ostrale_fsm::fsm_writer german(ostrale_fsm::fsm_kind::grouper);
        german.add_pattern(12, {U"Dt", U"Nn"}, U"DP");
        data.put("mem/german-std.grouper", german.build());
        // NP: Dt Jj Nn, Dt Nn, Nn; AP: Jj Nn.
        ostrale_fsm::fsm_writer grammar(ostrale_fsm::fsm_kind::grouper);
        grammar.add_pattern(12, {U"Dt", U"Jj", U"Nn"}, U"NP");
        grammar.add_pattern(12, {U"Dt", U"Nn"}, U"NP");
        grammar.add_pattern(12, {U"Nn"}, U"NP");
        grammar.add_pattern(12, {U"Jj", U"Nn"}, U"AP");
        data.put("mem/english-std.grouper", grammar.build());
    }

    ostrale_test::analysis_data data;
};

TEST_F(TermGroupingPipelineTest, NounPhrasesOfATokenizedDocument) {
    ostrale_test::segment_pointer segment = data.segment("The old man saw a dog. The cat ran.");
    tokenization t(data.configuration, *segment, nullptr, false, true, false);
    term_grouping grouping(data.configuration, t, t, nullptr, false);
    // Walked as the locale driver walks them: paragraphs, their sentences
    // along next, each sentence's top-level groups.
    strings phrases;
    for (sequence<paragraph>::const_iterator p = t.first_paragraph(); p != t.end_paragraph(); ++p)
        for (const sentence* s = p->first_sentence; s && s != p->end_sentence; s = s->next)
            phrases.push_back(show(grouping.first_group(s)));
    EXPECT_EQ(phrases, (strings{"NP[The old man]{AP[old man]} NP[a dog]", "NP[The cat]"}));
    EXPECT_EQ(grouping.group_number_limit(), 4u);
    EXPECT_EQ(&grouping.get_platform(), &data.platform);
}

// A setting that ends where it starts, as a markup document's root element
// with a language of its own leaves before it, does not choose the grammar.
TEST_F(TermGroupingPipelineTest, GrammarOfTheLanguageAfterAnEmptySetting) {
    ostrale_test::segment_pointer segment = data.units({{"the dog ran .", 0}}, nullptr);
    segment->insert_language_setting_before(segment->end_language_setting(), language_setting("english", 0, 0, 0));
    segment->insert_language_setting_before(segment->end_language_setting(), language_setting("german", 0, 13, 1));
    tokenization t(data.configuration, *segment, nullptr, false, true, false);
    term_grouping grouping(data.configuration, t, t, nullptr, false);
    ASSERT_NE(t.first_paragraph(), t.end_paragraph());
    EXPECT_EQ(show(grouping.first_group(t.first_paragraph()->first_sentence)), "DP[the dog]");
}

}  // namespace
}  // namespace ostrale
