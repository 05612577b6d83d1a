/*
 * Runs text through the whole chain from segment to tagged sentences and compares the result with
 * tags that follow from a tiny hand-scored model. A shared fixture holds the resources in memory,
 * so a test can add, replace or erase one before it builds a tokenization. The tests then walk
 * paragraphs, sentences and tag assignments through the tokenization interface, or look at what
 * the platform's pools hold afterwards. English is disambiguated by the model, while Korean has no
 * model and keeps its candidates. Other tests cover the failure paths, language settings and
 * several threads sharing one platform.
 */
#include "tokenization.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "analysis_fixture.h"
#include "fsm_writer.h"
#include "hmm_fixture.h"
#include "lexicon.h"
#include "ostrale-html-generator.h"
#include "ostrale-platform-implementation.h"

namespace ostrale {
namespace {

using ostrale_test::analysis_data;
using ostrale_test::hmm_model;

typedef std::vector<std::string> strings;

// A strict acceptor of words with their tags, searched from "analyzer".
std::string tag_lexicon(const std::vector<std::pair<std::u32string, std::vector<std::u32string>>>& words) {
    ostrale_fsm::fsm_writer writer(ostrale_fsm::fsm_kind::acceptor);
    for (const auto& w : words) writer.add_word(12, w.first, w.second);
    return writer.build();
}

// Determiner, noun, verb, punctuation. Initial Dt -1, Nn -3, Vb -5, Punc -9;
// each row lists the tag after Dt, Nn, Vb, Punc.
hmm_model sentence_model() {
    // A row stands for the tag being entered and a column for the tag before it, both in the order
    // of the tag list. A noun after a determiner is therefore row 1, column 0, which is -1, while
    // a determiner after a noun is row 0, column 1, which is -6. Reading the table the other way
    // round gives different winners.
    hmm_model m;
    m.tags = {"Dt", "Nn", "Vb", "Punc"};
    m.initial = {-1, -3, -5, -9};
    m.transitions = {{-9, -6, -3, -1}, {-1, -5, -4, -3}, {-8, -2, -7, -4}, {-9, -3, -2, -9}};
    // The classes mirror the tag sets that the fixture's two lexicons hand out: Dt, Nn, Nn with
    // Vb, Vb alone for the guesser's word, and Punc. The number beside a tag is added to the score
    // when a word of that class takes that tag. A lexicon entry with a new combination of tags has
    // no class here until one is added.
    m.add_class({{"Dt", -1}});
    m.add_class({{"Nn", -2}});
    // The only ambiguous class, used by "runs" and "saw". After a noun scored -5 the verb gets -5
    // - 2 - 2 = -9 and the noun -5 - 5 - 3 = -13, so the transitions and this class together
    // favour the verb.
    m.add_class({{"Nn", -3}, {"Vb", -2}});
    m.add_class({{"Vb", -2}});
    m.add_class({{"Punc", -1}});
    return m;
}

// Google Test builds a new fixture for each test, so resources that one test erases or overrides
// do not reach the next.
class TokenizationTest : public ::testing::Test {
protected:
    TokenizationTest() {
        // The words are lower case only. A capitalised "The" can get Dt only by way of a
        // lower-case variant, which is what separates the English results from the Korean ones
        // below.
        const std::string lexicon = tag_lexicon({{U"the", {U"Dt"}},
                                                 {U"a", {U"Dt"}},
                                                 {U"dog", {U"Nn"}},
                                                 {U"cat", {U"Nn"}},
                                                 {U"runs", {U"Nn", U"Vb"}},
                                                 {U"saw", {U"Nn", U"Vb"}},
                                                 {U".", {U"Punc"}}});
        // No test text contains this word. The guesser has to be there to be loaded and lent, but
        // its entry decides none of the expected tags.
        const std::string guesser = tag_lexicon({{U"zorp", {U"Vb"}}});
        for (const char* language : {"english", "korean"}) {
            data.put(std::string("mem/") + language + "-std.tagger-lexicon", lexicon);
            data.put(std::string("mem/") + language + "-std.tagger-guesser", guesser);
        }
        // Only English gets a model. The Korean tests rely on its absence: they expect both tags
        // of "runs" and an empty workspace pool.
        data.put("mem/english-std.hmm", sentence_model().build());
        data.put("mem/korean-std.analysis-language-config", ostrale_test::config_file({{"sentence-ending-punct", {"."}}}));
    }

    // Each sentence of the document, walked as the locale driver walks it
    // (paragraphs, then each one's sentences along next), as "word/Tag"
    // items.
    static std::vector<strings> tagged_sentences(const tokenization_interface& t) {
        // One inner list per sentence, so a wrong sentence boundary shows up as a mismatch even
        // when the tags are right.
        std::vector<strings> out;
        for (sequence<paragraph>::const_iterator p = t.first_paragraph(); p != t.end_paragraph(); ++p)
            for (const sentence* s = p->first_sentence; s && s != p->end_sentence; s = s->next) {
                // Added before the assignments are read, so a sentence without any would still
                // appear, as an empty list.
                out.emplace_back();
                for (const tag_assignment* a = t.first_tag_assignment(s); a != t.end_tag_assignment(s); a = a->next) {
                    // The name comes from the term that the assignment points to, so the result
                    // also shows which spelling was kept: "The/Dt", not "the/Dt".
                    std::string item = ostrale_test::utf8(a->term->name()) + "/";
                    // Alternatives hang off the assignment on a chain of their own, separate from
                    // next. A word left with two tags reads "runs/Nn|Vb", and one that was
                    // disambiguated reads "runs/Vb".
                    for (const tag_assignment* b = a; b; b = b->alternative)
                        item += (b == a ? "" : "|") + ostrale_test::utf8(b->tag);
                    out.back().push_back(item);
                }
            }
        return out;
    }

    // No lexicon or workspace of the pipeline stayed lent.
    bool all_given_back(const char* language) {
        // Borrows one of each object and expects the pool sizes not to move: a pool with nothing
        // idle would have to grow to serve the request. It has to run after a tokenization has
        // loaded the lexicons, because borrowing from a pool that is still empty grows it and
        // gives false.
        if (!data.nothing_lent()) return false;
        // The sizes are read before anything is borrowed, since they are the baseline for the
        // comparisons below.
        const uint lexicons = data.platform.pool_size_lexicon(), workspaces = data.platform.pool_size_hmm_activation();
        lexicon& tagger = data.platform.get_lexicon(data.configuration.tagger_lexicon(), language, nullptr, false);
        lexicon& guesser = data.platform.get_lexicon(data.configuration.tagger_guesser(), language, nullptr, false);
        bool ok = data.platform.pool_size_lexicon() == lexicons;
        // Both lexicons go back whatever the comparison said, so the check itself leaves nothing
        // lent.
        data.platform.release_lexicon(tagger);
        data.platform.release_lexicon(guesser);
        // An empty workspace pool would have to grow on the first request, and a request needs the
        // model, which the stage failure test has erased when it calls this. With no workspaces
        // there is nothing to check.
        if (workspaces > 0) {
            hmm_activation& w = data.platform.get_hmm_activation(data.configuration.hmm(), language, nullptr);
            ok = ok && data.platform.pool_size_hmm_activation() == workspaces;
            data.platform.release_hmm_activation(w, data.configuration.hmm(), language, nullptr);
        }
        return ok;
    }

    // Owns the resources, the configuration and the platform that the tests use. As a fixture
    // member it outlives the segments and tokenizations that a test body declares.
    analysis_data data;
};

// Worked by hand over the model: "The dog runs ." scores Dt -2, Nn -5, then
// runs as Nn -13 or Vb -9, and the period -12 after the verb; in the second
// sentence "the" prefers to follow the verb (-9 - 3) over the noun (-13 - 6).
TEST_F(TokenizationTest, EnglishDocumentIsTaggedThroughTheWholeGeneralPath) {
    ostrale_test::segment_pointer segment = data.segment("The dog runs. A cat saw the dog.");
    std::unique_ptr<tokenization_interface> t(
        make_tokenization(data.configuration, *segment, nullptr, false, true, false));
    EXPECT_EQ(tagged_sentences(*t), (std::vector<strings>{{"The/Dt", "dog/Nn", "runs/Vb", "./Punc"},
                                                           {"A/Dt", "cat/Nn", "saw/Vb", "the/Dt", "dog/Nn", "./Punc"}}));
    for (sequence<paragraph>::const_iterator p = t->first_paragraph(); p != t->end_paragraph(); ++p)
        for (const sentence* s = p->first_sentence; s && s != p->end_sentence; s = s->next)
            for (const tag_assignment* a = t->first_tag_assignment(s); a; a = a->next) EXPECT_FALSE(t->found(a));
    // One assignment is made per word here, 4 in the first sentence and 6 in the second, and the
    // numbering runs on across sentences.
    EXPECT_EQ(t->tag_assignment_number_limit(), 10u);
    EXPECT_EQ(&t->get_platform(), &data.platform);
    // Destroyed before the pools are examined, so the check covers the state a finished
    // tokenization leaves behind.
    t.reset();
    EXPECT_TRUE(all_given_back("english"));
}

// Binds one object to four of its base interfaces and compares what they return. Equal pointers,
// not just equal text, show that the bases share one set of terms and sentences.
TEST_F(TokenizationTest, EveryBaseOfTheFacadeReachesTheSameAnalysis) {
    ostrale_test::segment_pointer segment = data.segment("The cat saw a dog.");
    // The last argument is true here and false in the other tests. It turns on the recording that
    // found reports, which is why the first test expects false for its words and this one expects
    // true.
    tokenization facade(data.configuration, *segment, nullptr, false, true, true);
    const term_segmentation_interface& tokens = facade;
    const normalization_interface& normalized = facade;
    const document_analysis_interface& analysis = facade;
    const tagging_interface& tagging = facade;
    // An assertion that ends the test, because the next line dereferences the pointer.
    ASSERT_NE(tokens.first_term(), nullptr);
    EXPECT_EQ(ostrale_test::utf8(tokens.first_term()->name()), "The");
    EXPECT_EQ(tokens.end_term(), nullptr);
    const sentence* s = analysis.first_paragraph()->first_sentence;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(analysis.first_sentence(analysis.first_language_setting()), s);
    EXPECT_EQ(normalized.first_term(s), tagging.first_tag_assignment(s)->term);
    // The lexicon knows only "the", so this variant is what lets the word be tagged Dt although
    // the term itself keeps its capital.
    EXPECT_NE(normalized.first_term(s)->alternative, nullptr) << "the sentence-initial word has its lower-case variant";
    strings tags;
    for (const tag_assignment* a = tagging.first_tag_assignment(s); a; a = a->next) tags.push_back(ostrale_test::utf8(a->tag));
    // The verb reading of "saw" wins through its neighbours. It stands at -9 against -13 for the
    // noun, and the following "a" adds -3 - 1 after a verb, giving -13, but -6 - 1 after a noun,
    // giving -20.
    EXPECT_EQ(tags, (strings{"Dt", "Nn", "Vb", "Dt", "Nn", "Punc"}));
    EXPECT_TRUE(tagging.found(tagging.first_tag_assignment(s))) << "record_found reaches the tagging";
    EXPECT_EQ(analysis.sentence_number_limit(), facade.sentence_number_limit());
    EXPECT_EQ(normalized.term_number_limit(), facade.term_number_limit());
    EXPECT_GE(facade.token_number_limit(), 6u);
}

TEST_F(TokenizationTest, KoreanTakesTheGeneralPathWithEveryCandidate) {
    // The fixture gives Korean no such machines, so empty ones are added. With no entries they
    // leave the splitting at blanks and punctuation as it is.
    for (const char* resource : {"segmenter", "abbrev", "multiword"})
        data.put(std::string("mem/korean-std.") + resource, ostrale_test::analysis_machine({}));
    ostrale_test::segment_pointer segment = data.segment("a cat runs.", "korean");
    std::unique_ptr<tokenization_interface> t(
        make_tokenization(data.configuration, *segment, nullptr, false, true, false));
    // With no model to choose, "runs" keeps both tags in the order in which the lexicon lists
    // them.
    EXPECT_EQ(tagged_sentences(*t), (std::vector<strings>{{"a/Dt", "cat/Nn", "runs/Nn|Vb", "./Punc"}}));
    EXPECT_EQ(data.platform.pool_size_hmm_activation(), 0u) << "no model for Korean";
}

TEST_F(TokenizationTest, SegmentsWithoutLanguageOrOnTheCjkPathFailClearly) {
    ostrale_test::segment_pointer none = data.units({{"dog", 0}}, nullptr);
    try {
        make_tokenization(data.configuration, *none, nullptr, false, true, false);
        // Reached only if nothing was thrown; without it a missing failure would pass unnoticed.
        ADD_FAILURE();
    } catch (const assertion_failure& f) {
        EXPECT_STREQ(f.what(), "No language set in segment");
    }
    for (const char* language : {"japanese", "simplified-chinese", "traditional-chinese"}) {
        ostrale_test::segment_pointer cjk = data.units({{"dog", 0}}, language);
        // Adds an English setting behind the CJK one. The message must still name the CJK
        // language, so the first setting, not the last, has to decide which path is taken.
        cjk->insert_language_setting_before(cjk->end_language_setting(), language_setting("english", 10, 20, 1));
        // The CJK path, whose data this directory lacks.
        try {
            // The result goes straight to the deleter, so a tokenization that is built against
            // expectation is still freed before the failure is recorded.
            delete_tokenization(make_tokenization(data.configuration, *cjk, nullptr, false, true, false));
            ADD_FAILURE() << language;
        } catch (const failure& f) {
            EXPECT_NE(std::string(f.what()).find(language), std::string::npos) << f.what();
        }
    }
    // Deleting null has to be accepted, as with the delete operator.
    delete_tokenization(nullptr);
}

TEST_F(TokenizationTest, StageFailurePropagatesAndLeavesNothingLent) {
    // Takes away the model but leaves the lexicons, so construction fails at a point where
    // lexicons may already have been borrowed.
    data.files.erase("mem/english-std.hmm");
    ostrale_test::segment_pointer segment = data.segment("The dog runs.");
    EXPECT_THROW(make_tokenization(data.configuration, *segment, nullptr, false, true, false), resource_load_failure);
    EXPECT_TRUE(all_given_back("english"));
    // Putting the model back and reusing the same platform and segment shows that the failed
    // attempt neither spoiled the segment nor left the failure remembered.
    data.put("mem/english-std.hmm", sentence_model().build());
    std::unique_ptr<tokenization_interface> t(
        make_tokenization(data.configuration, *segment, nullptr, false, true, false));
    EXPECT_EQ(tagged_sentences(*t).size(), 1u);
}

TEST_F(TokenizationTest, InsertedLanguageSettingJoinsTheSequenceOnly) {
    ostrale_test::segment_pointer segment = data.segment("The dog runs.");
    std::unique_ptr<tokenization_interface> t(
        make_tokenization(data.configuration, *segment, nullptr, false, true, false));
    // Taken before the insertion, to be compared with the value afterwards: a new setting must not
    // cause the text to be analysed again.
    const uint sentences = t->sentence_number_limit();
    sequence<language_setting>::iterator added =
        t->insert_language_setting_before(t->end_language_setting(), language_setting("german", 100, 200, 7));
    EXPECT_STREQ(added->language(), "german");
    // The end is fetched again after the insertion and stepped back once, which has to land on the
    // new element. English stays first and German becomes last.
    sequence<language_setting>::iterator last = t->end_language_setting();
    --last;
    EXPECT_TRUE(last == added);
    EXPECT_STREQ(t->first_language_setting()->language(), "english");
    EXPECT_EQ(t->sentence_number_limit(), sentences);
}

// A markup document whose root element names its language opens with a
// setting of the generator's language that ends where it starts: the text
// is the root's language. Korean takes the general path without a model and
// without case variants; its segmenter cuts a-cat.
TEST_F(TokenizationTest, AnEmptyLeadingSettingIsNotTheDocumentsLanguage) {
    for (const char* resource : {"abbrev", "multiword"})
        data.put(std::string("mem/korean-std.") + resource, ostrale_test::analysis_machine({}));
    // Splitting "A-cat" in two depends on this Korean machine, so the split in the result is
    // evidence that the Korean path was taken.
    data.put("mem/korean-std.segmenter", ostrale_test::analysis_machine({{"A-cat", "A cat"}}));
    data.put("mem/std.html-config", "");
    const std::string document = "<html lang=\"korean\">A-cat runs.</html>";
    byte_array_byte_stream stream(reinterpret_cast<const unsigned char*>(document.data()),
                                  static_cast<unsigned>(document.size()));
    std::unique_ptr<html_generator_interface, void (*)(html_generator_interface*)> generator(
        make_html_generator(data.configuration, data.platform, stream, 4096, false, false), &delete_html_generator);
    // The language used until the markup names another. It accounts for the empty settings at both
    // ends of the list checked below.
    generator->set_language("english");
    generator->set_encoding("utf_8");
    ostrale_test::segment_pointer segment(make_segment(data.platform), &delete_segment);
    generator->generate_segment(*segment);
    strings settings;
    for (auto l = segment->first_language_setting(); l != segment->end_language_setting(); ++l)
        settings.push_back(std::string(l->language()) + " " + std::to_string(l->start()) + "-" +
                           std::to_string(l->end()));
    // Offsets count bytes of the document. The opening tag takes 20, the text 11 more up to 31,
    // and the closing tag 7 more up to 38. The test stops if this differs, because the rest only
    // means something with an empty English setting in front.
    ASSERT_EQ(settings, (strings{"english 0-0", "korean 20-31", "english 38-38"}));
    std::unique_ptr<tokenization_interface> t(
        make_tokenization(data.configuration, *segment, nullptr, false, true, false));
    // "A" is tagged Nn, not Dt, because without case variants it does not match the lexicon's "a".
    // Had the empty English setting decided the language, it would be Dt, as in the first test.
    EXPECT_EQ(tagged_sentences(*t), (std::vector<strings>{{"A/Nn", "cat/Nn", "runs/Nn|Vb", "./Punc"}}));
    EXPECT_EQ(data.platform.pool_size_hmm_activation(), 0u) << "no model for Korean";
    EXPECT_STREQ(leading_language_setting(*t)->language(), "korean");
}

// Tokenizations on several threads share the platform's model and lexicons:
// each borrows its own workspace and lexicons, and every one gets the tags
// a single thread gets.
TEST_F(TokenizationTest, ConcurrentTokenizationsShareThePlatformThreads) {
    const std::string text = "The dog runs. A cat saw the dog. The cat runs.";
    ostrale_test::segment_pointer alone = data.segment(text);
    // The temporary owner lives until the end of this statement, long enough for the tags to be
    // copied out as strings.
    const std::vector<strings> expected = tagged_sentences(
        *std::unique_ptr<tokenization_interface>(make_tokenization(data.configuration, *alone, nullptr, false, true, false)));
    std::vector<ostrale_test::segment_pointer> segments;
    // The list is filled before any thread starts, so no element moves while threads read it, and
    // each thread works on its own segment.
    for (int t = 0; t < 4; ++t) segments.push_back(data.segment(text));
    // One counter per thread, sized in advance, so that no two threads write the same element and
    // no lock is needed.
    std::vector<int> mismatches(segments.size(), 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < segments.size(); ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 40; ++round) {
                std::unique_ptr<tokenization_interface> mine(
                    make_tokenization(data.configuration, *segments[t], nullptr, false, true, false));
                if (tagged_sentences(*mine) != expected) ++mismatches[t];
            }
        });
    // The counters and pools may be read only after this, once no thread can still be changing
    // them.
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(mismatches, std::vector<int>(segments.size(), 0));
    EXPECT_TRUE(all_given_back("english"));
}

}  // namespace
}  // namespace ostrale
