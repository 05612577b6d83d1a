/*
 * Runs short texts through segmentation, document analysis, case normalization and tagging, then
 * compares the tag of each term. The tagged struct builds that chain in its members, every stage
 * taking earlier ones as input. Its words() walks terms and tag assignments side by side and
 * prints them as pairs, which the first test compares with a table. The others check numbering,
 * limits, the return of a borrowed lexicon and one very long term.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis_fixture.h"
#include "cha-tagger.h"
#include "cha-wseg.h"
#include "cjk_engine_fixture.h"
#include "ostrale-tokenization.h"

namespace ostrale {
namespace {

using namespace ostrale_test;

// The CJK tagger over the terms of the engine (one term per morpheme when
// basic), through the general document analysis and case normalization.
struct tagged {
    // Members are built in the order of their declaration, not of this list. Moving one below a
    // stage that reads it would hand that stage an unbuilt object.
    tagged(cjk_engine_data& data, const std::string& text, bool basic)
        : segment(data.segment({{text, 0}})),
          terms(data.configuration, *segment, data.language.c_str(), nullptr, false, false, basic),
          analysis(data.configuration, *segment, terms, nullptr),
          normalization(data.configuration, analysis, nullptr),
          tagging(data.configuration, analysis, normalization, nullptr, true, true) {}

    // "term/tag" per term of every sentence; "?" marks a tag not found.
    std::vector<std::string> words() const {
        std::vector<std::string> out;
        const document_analysis_interface& a = analysis;
        for (auto setting = a.first_language_setting(); setting != a.end_language_setting(); ++setting)
            for (const sentence* s = a.first_sentence(setting); s && s != a.end_sentence(setting); s = s->next) {
                // Terms and tag assignments are two linked lists that must match one to one, so
                // both pointers advance together.
                const tag_assignment* t = tagging.first_tag_assignment(s);
                for (const term* x = normalization.first_term(s); x && x != normalization.end_term(s); x = x->next) {
                    EXPECT_NE(t, nullptr);
                    // EXPECT_NE records a failure but does not stop, so this break keeps the lines
                    // below from reading through null.
                    if (!t) break;
                    EXPECT_EQ(t->term, x);
                    out.push_back(utf8(x->name()) + "/" + utf8(t->tag) + (tagging.found(t) ? "" : "?"));
                    t = t->next;
                }
                // Catches surplus assignments: three terms with four assignments would leave t on
                // the fourth.
                EXPECT_EQ(t, nullptr);
            }
        return out;
    }

    // Declared first, so it is destroyed last, after the stages that were built on it. The deleter
    // is a plain function pointer supplied by data.segment.
    std::unique_ptr<fillable_segment_with_offset_interface, void (*)(fillable_segment_with_offset_interface*)> segment;
    cha_wseg_implementation terms;
    document_analysis analysis;
    case_normalization normalization;
    part_of_speech_tagging tagging;
};

TEST(ChaTaggerTest, EveryTermGetsTheMainTagOfItsHeadMorpheme) {
    // The pattern needs a number and two Case morphemes. 三つつ fits and takes Case from its starred
    // second morpheme. 三つ is one Case short, so its number stays the head and gives Num_Case.
    const cjk_machines heads = {{}, {{"<^Num+G><^Case+G><^Case+G>", "<^Num+G><^Case+G>*<^Case+G>"}}, {}, {}};
    cjk_engine_data data("japanese", heads);
    struct row {
        std::string text;
        bool basic;
        std::vector<std::string> words;
    } rows[] = {
        {"東京都に住", true, {"東京都/Nn", "に/Case", "住/Nn"}},
        {"三つ", false, {"三つ/Num_Case"}},           // a numeric head joins the first later Case
        {"三つつ", false, {"三つつ/Case"}},           // the grammar marks the second morpheme
        {"abc東", true, {"abc/Nn-Ascii?", "東/Nn"}},  // guessed morphemes are not found
        {"行か", true, {"行か/Verb"}},
    };
    for (const row& r : rows) {
        tagged t(data, r.text, r.basic);
        EXPECT_EQ(t.words(), r.words) << r.text;
    }
}

TEST(ChaTaggerTest, NumbersFoundFlagsAndLimits) {
    cjk_engine_data data("japanese");
    tagged t(data, "東京都に住abc", true);
    // The text has four terms, 東京都, に, 住 and abc. Numbers start at 1, so they run to 4 and the
    // limit is one past the last.
    EXPECT_EQ(t.tagging.tag_assignment_number_limit(), 5u);
    const document_analysis_interface& a = t.analysis;
    const sentence* s = a.first_sentence(a.first_language_setting());
    const tag_assignment* first = t.tagging.first_tag_assignment(s);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->number, 1u);
    EXPECT_TRUE(t.tagging.found(first));
    EXPECT_EQ(t.tagging.end_tag_assignment(s), nullptr);
    // Number 9 lies beyond the limit of 5, and found() must answer false for it even with a null
    // term.
    tag_assignment beyond{nullptr, nullptr, text(), nullptr, 9};
    EXPECT_FALSE(t.tagging.found(&beyond));
    // The grouper lexicon was given back: lending it again builds nothing.
    const uint pooled = data.platform.pool_size_fsm_lexicon();
    // t is still in scope, so the loan must have ended before the destructor of tagging runs.
    fsm_lexicon& again = data.platform.get_fsm_lexicon(data.configuration.cj_tagger_spec(), "japanese", nullptr);
    EXPECT_EQ(data.platform.pool_size_fsm_lexicon(), pooled);
    data.platform.release_fsm_lexicon(again, data.configuration.cj_tagger_spec(), "japanese", nullptr);
}

TEST(ChaTaggerTest, LongTermsAreTaggedWhole) {
    cjk_engine_data data("japanese");
    std::string text;
    // Each round adds four characters in ten bytes, making a single term of 80,000 characters and
    // 200,000 bytes.
    for (int i = 0; i < 20000; ++i) text += "東京アa";
    tagged t(data, text, false);
    EXPECT_EQ(t.words().size(), 1u);
}

}  // namespace
}  // namespace ostrale
