#include "tagger.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fsm_fixture.h"
#include "hmm_fixture.h"
#include "ostrale-platform-implementation.h"
#include "platform_memory_accessor.h"

namespace ostrale {
namespace {

using ostrale_test::as_string;
using ostrale_test::fsm_fixture;
using ostrale_test::hmm_model;

typedef std::vector<std::string> strings;

// The language settings and sentence graph of a document, built by hand;
// the tokens serve as the normalized terms too.
class hand_analysis : public document_analysis_interface, public normalization_interface {
public:
    explicit hand_analysis(platform_interface& platform) : s_platform(platform), s_arena(1024, 2.0f), s_settings(s_arena), s_paragraphs(s_arena) {}

    // One term per word of a sentence; a word "a|b" is the term a with the
    // alternative spelling b.
    sentence* add_sentence(const strings& words) {
        term* first = nullptr;
        term* previous = nullptr;
        for (const std::string& w : words) {
            term* t = nullptr;
            term* last_spelling = nullptr;
            size_t from = 0;
            while (from <= w.size()) {
                size_t bar = w.find('|', from);
                std::string spelling = w.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
                term* s = make_term(spelling);
                if (last_spelling)
                    last_spelling->alternative = s;
                else
                    t = s;
                last_spelling = s;
                if (bar == std::string::npos) break;
                from = bar + 1;
            }
            if (previous)
                previous->next = t;
            else
                first = t;
            previous = t;
        }
        s_sentences.emplace_back(new sentence(first, nullptr, false, false, static_cast<uint>(s_sentences.size())));
        s_first_terms[s_sentences.back().get()] = first;
        return s_sentences.back().get();
    }

    void add_setting(const char* language, const sentence* first, const sentence* end = nullptr) {
        s_settings.push_back(language_setting(language, 0, 100, static_cast<uint>(s_ends.size())));
        s_starts.push_back(first);
        s_ends.push_back(end);
    }

    // language_interface
    sequence<language_setting>::const_iterator first_language_setting() const override { return s_settings.begin(); }
    sequence<language_setting>::iterator first_language_setting() override { return s_settings.begin(); }
    sequence<language_setting>::const_iterator end_language_setting() const override { return s_settings.end(); }
    sequence<language_setting>::iterator end_language_setting() override { return s_settings.end(); }
    sequence<language_setting>::iterator insert_language_setting_before(sequence<language_setting>::iterator p,
                                                                        const language_setting& s) override {
        return s_settings.insert(p, s);
    }
    // document_analysis_interface
    sequence<paragraph>::const_iterator first_paragraph() const override { return s_paragraphs.begin(); }
    sequence<paragraph>::const_iterator end_paragraph() const override { return s_paragraphs.end(); }
    sequence<paragraph>::const_iterator first_paragraph(sequence<markup>::const_iterator) const override {
        return s_paragraphs.begin();
    }
    sequence<paragraph>::const_iterator end_paragraph(sequence<markup>::const_iterator) const override {
        return s_paragraphs.end();
    }
    const sentence* first_sentence(sequence<markup>::const_iterator) const override { return nullptr; }
    const sentence* end_sentence(sequence<markup>::const_iterator) const override { return nullptr; }
    const sentence* first_sentence(sequence<language_setting>::const_iterator setting) const override {
        return s_starts[setting->number()];
    }
    const sentence* end_sentence(sequence<language_setting>::const_iterator setting) const override {
        return s_ends[setting->number()];
    }
    const sentence* first_bibliography_sentence() const override { return nullptr; }
    const sentence* end_bibliography_sentence() const override { return nullptr; }
    uint sentence_number_limit() const override { return static_cast<uint>(s_sentences.size()); }
    uint paragraph_number_limit() const override { return 0; }
    platform_interface& get_platform() const override { return s_platform; }
    // normalization_interface
    const term* first_term(const sentence* s) const override {
        auto found = s_first_terms.find(s);
        return found == s_first_terms.end() ? nullptr : found->second;
    }
    const term* end_term(const sentence*) const override { return nullptr; }
    uint term_number_limit() const override { return s_term_count; }

private:
    term* make_term(const std::string& spelling) {
        s_characters.emplace_back(spelling.begin(), spelling.end());
        std::vector<character>& c = s_characters.back();
        s_terms.emplace_back(new term(c.data(), static_cast<uint>(c.size()), term::word_attribute, 0,
                                      static_cast<uint>(c.size()), nullptr, s_term_count++));
        return s_terms.back().get();
    }

    platform_interface& s_platform;
    suballocator s_arena;
    sequence<language_setting> s_settings;
    sequence<paragraph> s_paragraphs;
    std::vector<const sentence*> s_starts, s_ends;
    std::deque<std::vector<character>> s_characters;
    std::vector<std::unique_ptr<term>> s_terms;
    std::vector<std::unique_ptr<sentence>> s_sentences;
    std::map<const sentence*, const term*> s_first_terms;
    uint s_term_count = 0;
};

// The fixture's alphabet names the tags: ADJ stands for a determiner here.
hmm_model model() { return ostrale_test::three_tag_model("ADJ", "N", "V"); }

class TaggerTest : public ::testing::Test {
protected:
    TaggerTest() {
        fsm_fixture tagger;
        tagger.add_tagged_word(12, "the", {"ADJ"});
        tagger.add_tagged_word(12, "run", {"N", "V"});
        tagger.add_tagged_word(12, "cat", {"N"});
        tagger.add_tagged_word(12, "cats", {"PL"});
        files.put("mem/english-std.tagger-lexicon", tagger.build());
        files.put("mem/korean-std.tagger-lexicon", tagger.build());
        fsm_fixture guesser;
        guesser.add_tagged_word(12, "zork", {"V"});
        guesser.add_tagged_word(12, "cat", {"ADJ"});
        files.put("mem/english-std.tagger-guesser", guesser.build());
        files.put("mem/korean-std.tagger-guesser", guesser.build());
        files.put("mem/english-std.hmm", model().build());
    }

    // The tags of each term of the sentence: one string per term, its tags
    // joined by '/' along the alternative links.
    static strings tags_of(const tagging_interface& tagging, const sentence* s) {
        strings out;
        for (const tag_assignment* a = tagging.first_tag_assignment(s); a; a = a->next) {
            std::string tags;
            for (const tag_assignment* b = a; b; b = b->alternative) tags += (tags.empty() ? "" : "/") + as_string(b->tag);
            out.push_back(tags);
        }
        return out;
    }

    // Every lexicon and workspace is free again: lending builds nothing.
    void expect_all_given_back(const char* language) {
        const uint lexicons = platform.pool_size_lexicon(), workspaces = platform.pool_size_hmm_activation();
        lexicon& t = platform.get_lexicon(configuration.tagger_lexicon(), language, nullptr, false);
        lexicon& g = platform.get_lexicon(configuration.tagger_guesser(), language, nullptr, false);
        EXPECT_EQ(platform.pool_size_lexicon(), lexicons) << "a lexicon stayed lent";
        platform.release_lexicon(t);
        platform.release_lexicon(g);
        if (workspaces > 0) {
            hmm_activation& w = platform.get_hmm_activation(configuration.hmm(), language, nullptr);
            EXPECT_EQ(platform.pool_size_hmm_activation(), workspaces) << "a workspace stayed lent";
            platform.release_hmm_activation(w, configuration.hmm(), language, nullptr);
        }
    }

    std::unique_ptr<tagging_interface> tag(const hand_analysis& analysis, bool disambiguate, bool record_found) {
        return std::unique_ptr<tagging_interface>(
            make_part_of_speech_tagging(configuration, analysis, analysis, nullptr, disambiguate, record_found));
    }

    new_delete_memory_allocator heap;
    ostrale_test::memory_accessor files;
    platform_implementation platform{heap, files, platform_threading_enabled};
    file_configuration configuration{"std"};
};

TEST_F(TaggerTest, ModelChoosesOneTagPerTermAndEverythingIsGivenBack) {
    hand_analysis analysis(platform);
    sentence* s = analysis.add_sentence({"the", "run", "run"});
    analysis.add_setting("english", s);
    std::unique_ptr<tagging_interface> tagging = tag(analysis, true, false);
    EXPECT_EQ(tags_of(*tagging, s), (strings{"ADJ", "N", "V"}));
    const tag_assignment* a = tagging->first_tag_assignment(s);
    std::vector<uint> numbers;
    for (const term* t = analysis.first_term(s); t; t = t->next, a = a->next) {
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->term, t);
        numbers.push_back(a->number);
        EXPECT_FALSE(tagging->found(a)) << "nothing is recorded without record_found";
    }
    EXPECT_EQ(numbers, (std::vector<uint>{0, 1, 2}));
    EXPECT_EQ(tagging->end_tag_assignment(s), nullptr);
    EXPECT_EQ(tagging->tag_assignment_number_limit(), 3u);
    EXPECT_EQ(&tagging->get_platform(), &platform);
    expect_all_given_back("english");
}

TEST_F(TaggerTest, FoundFlagsFollowTheTaggerLexiconAndTheModelsChoice) {
    hand_analysis analysis(platform);
    // zork: the guesser's; cats: the lexicon's PL, which no class holds;
    // blorp: known to neither, so the model's class 0.
    sentence* s = analysis.add_sentence({"the", "zork", "cats", "blorp", "run"});
    analysis.add_setting("english", s);
    std::unique_ptr<tagging_interface> tagging = tag(analysis, true, true);
    strings tags = tags_of(*tagging, s);
    ASSERT_EQ(tags.size(), 5u);
    EXPECT_EQ(tags[1], "V");
    EXPECT_EQ(tags[3], "ADJ") << "no default tag on this path";
    std::vector<bool> found;
    for (const tag_assignment* a = tagging->first_tag_assignment(s); a; a = a->next) found.push_back(tagging->found(a));
    EXPECT_EQ(found, (std::vector<bool>{true, false, false, false, true}));
}

TEST_F(TaggerTest, WithoutDisambiguationEveryCandidateIsATag) {
    hand_analysis analysis(platform);
    // A later spelling's outputs come first: run|cat lists cat's N, then
    // run's N and V.
    sentence* s = analysis.add_sentence({"run", "blorp", "cat|cat", "kat|cat", "zork", "run|cat"});
    analysis.add_setting("korean", s);
    // Korean is never disambiguated, whatever the caller asks.
    std::unique_ptr<tagging_interface> tagging = tag(analysis, true, true);
    EXPECT_EQ(tags_of(*tagging, s), (strings{"N/V", "Nn", "N/N", "N", "V", "N/N/V"}));
    std::vector<bool> found;
    for (const tag_assignment* a = tagging->first_tag_assignment(s); a; a = a->next)
        for (const tag_assignment* b = a; b; b = b->alternative) found.push_back(tagging->found(b));
    EXPECT_EQ(found, (std::vector<bool>{true, true, false, true, true, true, false, true, true, true}));
    EXPECT_EQ(tagging->tag_assignment_number_limit(), 10u);
    EXPECT_EQ(platform.pool_size_hmm_activation(), 0u) << "no workspace is borrowed";
    expect_all_given_back("korean");
}

TEST_F(TaggerTest, SentenceGraphIsTaggedDepthFirstOncePerSentence) {
    hand_analysis analysis(platform);
    sentence* first = analysis.add_sentence({"the", "cat"});
    sentence* second = analysis.add_sentence({"run"});
    sentence* split = analysis.add_sentence({"zork"});
    sentence* last = analysis.add_sentence({"cat"});
    sentence* outside = analysis.add_sentence({"the"});
    first->next = second;
    first->alternative = split;
    split->next = second;  // reached twice
    second->next = last;
    analysis.add_setting("english", first, last);
    std::unique_ptr<tagging_interface> tagging = tag(analysis, true, false);
    EXPECT_EQ(tags_of(*tagging, first), (strings{"ADJ", "N"}));
    EXPECT_EQ(tags_of(*tagging, second), (strings{"N"}));
    EXPECT_EQ(tags_of(*tagging, split), (strings{"V"}));
    EXPECT_EQ(tagging->first_tag_assignment(last), nullptr) << "the setting's end sentence";
    EXPECT_EQ(tagging->first_tag_assignment(outside), nullptr);
    EXPECT_EQ(tagging->first_tag_assignment(second)->number, 2u) << "next before alternative";
    EXPECT_EQ(tagging->first_tag_assignment(split)->number, 3u);
    EXPECT_EQ(tagging->tag_assignment_number_limit(), 4u);
}

TEST_F(TaggerTest, EverySettingIsTaggedWithTheFirstSettingsResources) {
    hand_analysis analysis(platform);
    sentence* one = analysis.add_sentence({"run"});
    sentence* empty = analysis.add_sentence({});
    sentence* two = analysis.add_sentence({"the"});
    analysis.add_setting("english", one);
    analysis.add_setting("korean", empty);
    analysis.add_setting("korean", two);
    std::unique_ptr<tagging_interface> tagging = tag(analysis, true, false);
    EXPECT_EQ(tags_of(*tagging, one), (strings{"N"}));
    EXPECT_EQ(tagging->first_tag_assignment(empty), nullptr);
    EXPECT_EQ(tags_of(*tagging, two), (strings{"ADJ"}));
}

// Work storage is taken per sentence; a long document must not make it
// grow without bound (an arena cleared again and again does).
TEST_F(TaggerTest, LongDocumentsAreTaggedInBoundedWorkStorage) {
    for (const char* language : {"english", "korean"}) {
        hand_analysis analysis(platform);
        std::vector<sentence*> sentences;
        for (int i = 0; i < 400; ++i) sentences.push_back(analysis.add_sentence({"the", "cat", "run", "zork"}));
        for (size_t i = 1; i < sentences.size(); ++i) sentences[i - 1]->next = sentences[i];
        analysis.add_setting(language, sentences[0]);
        std::unique_ptr<tagging_interface> tagging = tag(analysis, true, false);
        const strings expected = std::string(language) == "english" ? strings{"ADJ", "N", "V", "V"}
                                                                     : strings{"ADJ", "N", "N/V", "V"};
        EXPECT_EQ(tags_of(*tagging, sentences.back()), expected) << language;
    }
}

TEST_F(TaggerTest, FailuresGiveBackWhatWasBorrowed) {
    hand_analysis analysis(platform);
    sentence* s = analysis.add_sentence({"run"});
    analysis.add_setting("english", s);
    files.erase("mem/english-std.hmm");
    EXPECT_THROW(tag(analysis, true, false), resource_load_failure);
    expect_all_given_back("english");
    hand_analysis korean(platform);
    sentence* k = korean.add_sentence({"run"});
    korean.add_setting("korean", k);
    files.erase("mem/korean-std.tagger-guesser");
    EXPECT_THROW(tag(korean, false, false), resource_load_failure);
    const uint lexicons = platform.pool_size_lexicon();
    lexicon& t = platform.get_lexicon(configuration.tagger_lexicon(), "korean", nullptr, false);
    EXPECT_EQ(platform.pool_size_lexicon(), lexicons) << "the tagger lexicon was given back";
    platform.release_lexicon(t);
}

TEST_F(TaggerTest, FactoryRefusesAnAnalysisWithoutLanguagesAndTheCjkTagger) {
    hand_analysis none(platform);
    try {
        tag(none, true, false);
        ADD_FAILURE();
    } catch (const assertion_failure& f) {
        EXPECT_STREQ(f.what(), "Document analysis must contain at least one language setting");
    }
    for (const char* language : {"japanese", "simplified-chinese", "traditional-chinese"}) {
        hand_analysis cjk(platform);
        cjk.add_setting(language, nullptr);
        // The CJK tagger, whose tables this directory lacks.
        try {
            tag(cjk, true, false);
            ADD_FAILURE() << language;
        } catch (const failure& f) {
            EXPECT_NE(std::string(f.what()).find(language), std::string::npos) << f.what();
        }
    }
    EXPECT_EQ(platform.pool_size_fsm_lexicon(), 0u);
}

struct tag_text_case {
    std::vector<uint> output;
    std::string tag_text, main_tag;
};

std::vector<uint> codes(const std::string& s) { return std::vector<uint>(s.begin(), s.end()); }

std::vector<uint> joined(std::initializer_list<std::vector<uint>> parts) {
    std::vector<uint> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(TagTextTest, TagLiesBetweenTheMarkersAndTheMainTagBeforeThePlus) {
    const uint open = character::tag_open, close = character::tag_close;
    const std::vector<tag_text_case> cases = {
        {joined({codes("apple"), {open}, codes("Nn+Sg"), {close}}), "Nn+Sg", "Nn"},
        {codes("Vb+Past"), "Vb+Past", "Vb"},
        {joined({{open}, codes("Adj"), {close}, {open}, codes("X"), {close}}), "Adj", "Adj"},
        {joined({codes("run"), {open}, codes("Vb")}), "Vb", "Vb"},
        {joined({codes("Nn"), {close}, codes("tail")}), "Nn", "Nn"},
        {joined({codes("a"), {close}, codes("b"), {open}, codes("c")}), "", ""},
        {codes("+Sg"), "+Sg", ""},
        {{}, "", ""},
    };
    for (const tag_text_case& c : cases) {
        std::vector<character> chars(c.output.begin(), c.output.end());
        text tag = tag_text_of(text(chars.data(), static_cast<uint>(chars.size())));
        EXPECT_EQ(as_string(tag), c.tag_text);
        EXPECT_EQ(as_string(main_tag_of(tag)), c.main_tag);
    }
}

}  // namespace
}  // namespace ostrale
