// Part-of-speech tagging of the general path: every normalized term of every
// sentence gets its tags from the tagger lexicon (the guesser when the
// tagger lexicon knows none of the term's spellings, "Nn" when neither
// does), and the model chooses one of them per term when disambiguating.
#ifndef OSTRALE_TAGGER_H
#define OSTRALE_TAGGER_H

#include <memory>
#include <vector>

#include "ostrale-analysis.h"
#include "ostrale-platform-implementation.h"
#include "ostrale-tokenization.h"
#include "ostrale-vector.h"

namespace ostrale {

class lexicon;
class hmm_activation;

// The tag text of a lexicon output: after its first tag-open character (from
// the start when there is none) up to its first tag-close character (to the
// end when there is none); empty when the close comes first.
text tag_text_of(const text& output);
// The part of a tag text before its first '+'.
text main_tag_of(const text& tag_text);

class part_of_speech_tagging_implementation : public tagging_interface {
public:
    part_of_speech_tagging_implementation(const resource_configuration_interface& config,
                                          const document_analysis_interface& analysis,
                                          const normalization_interface& normalization, const char* encoding,
                                          bool disambiguate, bool record_found);
    part_of_speech_tagging_implementation(const part_of_speech_tagging_implementation&) = delete;
    part_of_speech_tagging_implementation& operator=(const part_of_speech_tagging_implementation&) = delete;
    ~part_of_speech_tagging_implementation() override;

    const tag_assignment* first_tag_assignment(const sentence* s) const override;
    const tag_assignment* end_tag_assignment(const sentence*) const override { return nullptr; }
    uint tag_assignment_number_limit() const override { return s_count; }
    bool found(const tag_assignment* a) const override;
    platform_interface& get_platform() const override { return s_platform; }

private:
    // The candidates of one term and whether the tagger lexicon knew it.
    struct candidates {
        vector<text> outputs;  // the lexicon outputs, in list order
        vector<text> tags;     // their tag texts
        bool found = false;
    };

    void tag_graph(const sentence* first, sequence<language_setting>::const_iterator setting);
    tag_assignment* tag_sentence(const sentence& s);
    tag_assignment* tag_sentence_and_disambiguate(const sentence& s);
    void tag_term(const term& t, candidates& out);
    bool look_up_spellings(const term& t, lexicon& l, candidates& out);
    tag_assignment* make_assignment(const text& tag, const term& t);

    platform_implementation& s_platform;
    const document_analysis_interface& s_analysis;
    suballocator s_arena;
    const normalization_interface& s_normalization;
    lexicon* s_tagger_lexicon;
    lexicon* s_guesser_lexicon;
    hmm_activation* s_workspace;
    std::vector<tag_assignment*> s_first_tag_assignments;
    std::vector<bool> s_visited;
    std::vector<bool> s_found;
    uint s_count;
    bool s_disambiguate;
    bool s_record_found;
    text s_default_tag;
    // Work lists of the construction; the scratch arena holds the outputs a
    // sentence's choice no longer needs. An arena grows its blocks with
    // every clear, so the scratch is renewed, not cleared, once it holds
    // more than scratch_bound bytes.
    static const uint scratch_bound = 65536;
    void renew_scratch_when_full();
    std::unique_ptr<suballocator> s_scratch;
    std::vector<candidates> s_terms;
    vector<text> s_spelling;
};

}  // namespace ostrale

#endif
