// Part-of-speech tagging and the tokenization that strings the analysis
// stages together: their factories, and the owning wrappers that hold one
// stage each and forward every query to it.
#ifndef OSTRALE_TOKENIZATION_H
#define OSTRALE_TOKENIZATION_H

#include "ostrale-analysis.h"
#include "ostrale-resource-configuration.h"
#include "ostrale-segment.h"

namespace ostrale {

// The tags of every normalized term of every sentence. When disambiguate
// is set the model chooses one tag per term (never for Korean); otherwise
// every candidate becomes a tag assignment. record_found keeps, per tag
// assignment, whether its tag came from the tagger lexicon.
tagging_interface* make_part_of_speech_tagging(const resource_configuration_interface& config,
                                               const document_analysis_interface& analysis,
                                               const normalization_interface& normalization, const char* encoding,
                                               bool disambiguate, bool record_found);
void delete_part_of_speech_tagging(tagging_interface* tagging);

class part_of_speech_tagging : public tagging_interface {
public:
    part_of_speech_tagging(const resource_configuration_interface& config, const document_analysis_interface& analysis,
                           const normalization_interface& normalization, const char* encoding, bool disambiguate,
                           bool record_found)
        : s_tagging(make_part_of_speech_tagging(config, analysis, normalization, encoding, disambiguate, record_found)) {}
    part_of_speech_tagging(const part_of_speech_tagging&) = delete;
    part_of_speech_tagging& operator=(const part_of_speech_tagging&) = delete;
    ~part_of_speech_tagging() override { delete_part_of_speech_tagging(s_tagging); }

    const tag_assignment* first_tag_assignment(const sentence* s) const override {
        return s_tagging->first_tag_assignment(s);
    }
    const tag_assignment* end_tag_assignment(const sentence* s) const override { return s_tagging->end_tag_assignment(s); }
    uint tag_assignment_number_limit() const override { return s_tagging->tag_assignment_number_limit(); }
    bool found(const tag_assignment* a) const override { return s_tagging->found(a); }
    platform_interface& get_platform() const override { return s_tagging->get_platform(); }

private:
    tagging_interface* s_tagging;
};

}  // namespace ostrale

#endif
