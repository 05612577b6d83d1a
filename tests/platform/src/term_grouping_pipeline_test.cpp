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
        data.put("mem/english-std.tagger-lexicon", lexicon.build());
        ostrale_fsm::fsm_writer guesser(ostrale_fsm::fsm_kind::acceptor);
        guesser.add_word(12, U"zorp", {U"Vb"});
        data.put("mem/english-std.tagger-guesser", guesser.build());
        ostrale_test::hmm_model model;
        model.tags = {"Dt", "Jj", "Nn", "Vb", "Punc"};
        model.initial = {-1, -1, -1, -1, -1};
        model.transitions.assign(5, std::vector<int>(5, -1));
        for (const std::string& t : model.tags) model.add_class({{t, -1}});
        data.put("mem/english-std.hmm", model.build());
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

}  // namespace
}  // namespace ostrale
