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
// Counterpart of make_part_of_speech_tagging: a caller that uses the factory directly must pass
// the result here itself, while part_of_speech_tagging does so in its destructor.
void delete_part_of_speech_tagging(tagging_interface* tagging);

// Owns one tagging stage for its own lifetime. The constructor builds the stage through the
// factory, the queries hand their arguments on unchanged, and the destructor gives the stage back.
// If the factory throws, the object never came into being, so its destructor does not run.
class part_of_speech_tagging : public tagging_interface {
public:
    // The last two arguments are both bool, so swapping them still compiles. With disambiguate
    // false, a term with three candidate tags yields three assignments, so code that walks terms
    // and assignments side by side must not assume one assignment per term.
    part_of_speech_tagging(const resource_configuration_interface& config, const document_analysis_interface& analysis,
                           const normalization_interface& normalization, const char* encoding, bool disambiguate,
                           bool record_found)
        : s_tagging(make_part_of_speech_tagging(config, analysis, normalization, encoding, disambiguate, record_found)) {}
    // A copy would hold the same stage pointer and both destructors would delete it. Deleting the
    // copy operations also means that no move operations are generated, so the wrapper stays where
    // it was constructed.
    part_of_speech_tagging(const part_of_speech_tagging&) = delete;
    part_of_speech_tagging& operator=(const part_of_speech_tagging&) = delete;
    // The stage goes back through the delete function that matches its factory, not through a
    // delete expression, so the way it was allocated stays a matter for that pair alone.
    ~part_of_speech_tagging() override { delete_part_of_speech_tagging(s_tagging); }

    // The first and end queries bound one half-open range, so both must be called with the same
    // sentence. The pointers come straight from the stage and not from a copy held here.
    const tag_assignment* first_tag_assignment(const sentence* s) const override {
        return s_tagging->first_tag_assignment(s);
    }
    const tag_assignment* end_tag_assignment(const sentence* s) const override { return s_tagging->end_tag_assignment(s); }
    uint tag_assignment_number_limit() const override { return s_tagging->tag_assignment_number_limit(); }
    // The answer depends on record_found as given at construction, since that flag makes the stage
    // keep where each tag came from.
    bool found(const tag_assignment* a) const override { return s_tagging->found(a); }
    platform_interface& get_platform() const override { return s_tagging->get_platform(); }

private:
    // Owned. It is set once in the constructor and not changed until the destructor hands it back.
    tagging_interface* s_tagging;
};

// The whole analysis of a segment, by the language of its first setting:
// "japanese", "simplified-chinese" and "traditional-chinese" take the CJK
// path, every other language word segmentation, document analysis, case
// normalization and tagging. find_phrases goes to word segmentation,
// disambiguate and record_found to tagging. The configuration and the
// segment must outlive the result.
tokenization_interface* make_tokenization(const resource_configuration_interface& config,
                                          const segment_interface& segment, const char* encoding, bool find_phrases,
                                          bool disambiguate, bool record_found);
// Takes what make_tokenization returned. The tokenization facade calls it from its destructor, so
// a pointer already held by a facade must not be passed here as well.
void delete_tokenization(tokenization_interface* tokenization);

// --- owning wrappers of one stage each ------------------------------------------

class word_segmentation : public term_segmentation_interface {
public:
    // This is the first stage of the chain: its terms go into document_analysis, whose result goes
    // into case_normalization, and both of those go into part_of_speech_tagging. When the wrappers
    // are local variables declared in that order, C++ destroys them in reverse, so each input
    // outlives the stage built from it.
    word_segmentation(const resource_configuration_interface& config, const segment_interface& segment,
                      const char* encoding, bool find_phrases, bool use_veld)
        : s_stage(make_word_segmentation(config, segment, encoding, find_phrases, use_veld)) {}
    word_segmentation(const word_segmentation&) = delete;
    word_segmentation& operator=(const word_segmentation&) = delete;
    ~word_segmentation() override { delete_word_segmentation(s_stage); }

    // Goes through constant() to reach the const overload. The plain s_stage pointer would pick
    // the mutable one even inside this const method.
    const term* first_term() const override { return constant().first_term(); }
    term* first_term() override { return s_stage->first_term(); }
    const term* end_term() const override { return constant().end_term(); }
    term* end_term() override { return s_stage->end_term(); }
    uint token_number_limit() const override { return s_stage->token_number_limit(); }
    uint term_number_limit() const override { return s_stage->term_number_limit(); }
    platform_interface& get_platform() const override { return s_stage->get_platform(); }

private:
    // A const method makes the pointer s_stage const but not the object it points to. Binding the
    // object to a const reference carries the constness over, so overload resolution picks the
    // read-only version of a query that exists in both forms.
    const term_segmentation_interface& constant() const { return *s_stage; }

    term_segmentation_interface* s_stage;
};

// Owns one document analysis stage. Only the language settings can be reached for writing, so only
// they come in const and mutable pairs; paragraphs and sentences are handed out read-only.
class document_analysis : public document_analysis_interface {
public:
    document_analysis(const resource_configuration_interface& config, const segment_interface& segment,
                      const term_segmentation_interface& terms, const char* encoding)
        : s_stage(make_document_analysis(config, segment, terms, encoding)) {}
    document_analysis(const document_analysis&) = delete;
    document_analysis& operator=(const document_analysis&) = delete;
    ~document_analysis() override { delete_document_analysis(s_stage); }

    sequence<language_setting>::const_iterator first_language_setting() const override {
        return constant().first_language_setting();
    }
    sequence<language_setting>::iterator first_language_setting() override { return s_stage->first_language_setting(); }
    sequence<language_setting>::const_iterator end_language_setting() const override {
        return constant().end_language_setting();
    }
    sequence<language_setting>::iterator end_language_setting() override { return s_stage->end_language_setting(); }
    // The position is a mutable iterator, the kind the non-const first_language_setting and
    // end_language_setting return. The stage does the insertion, and its iterator is returned as
    // it is.
    sequence<language_setting>::iterator insert_language_setting_before(sequence<language_setting>::iterator position,
                                                                        const language_setting& setting) override {
        return s_stage->insert_language_setting_before(position, setting);
    }
    // Paragraph queries have no mutable twin here, so they call the stage directly without
    // constant().
    sequence<paragraph>::const_iterator first_paragraph() const override { return s_stage->first_paragraph(); }
    sequence<paragraph>::const_iterator end_paragraph() const override { return s_stage->end_paragraph(); }
    // Narrows the paragraphs to those of one markup. The same iterator has to be given to the
    // matching end_paragraph, or the two ends belong to different ranges.
    sequence<paragraph>::const_iterator first_paragraph(sequence<markup>::const_iterator m) const override {
        return s_stage->first_paragraph(m);
    }
    sequence<paragraph>::const_iterator end_paragraph(sequence<markup>::const_iterator m) const override {
        return s_stage->end_paragraph(m);
    }
    const sentence* first_sentence(sequence<markup>::const_iterator m) const override {
        return s_stage->first_sentence(m);
    }
    const sentence* end_sentence(sequence<markup>::const_iterator m) const override { return s_stage->end_sentence(m); }
    // Shares its name with the markup form above; the element type of the iterator decides which
    // one is called. An iterator over language settings selects this one.
    const sentence* first_sentence(sequence<language_setting>::const_iterator setting) const override {
        return s_stage->first_sentence(setting);
    }
    const sentence* end_sentence(sequence<language_setting>::const_iterator setting) const override {
        return s_stage->end_sentence(setting);
    }
    const sentence* first_bibliography_sentence() const override { return s_stage->first_bibliography_sentence(); }
    const sentence* end_bibliography_sentence() const override { return s_stage->end_bibliography_sentence(); }
    uint sentence_number_limit() const override { return s_stage->sentence_number_limit(); }
    uint paragraph_number_limit() const override { return s_stage->paragraph_number_limit(); }
    platform_interface& get_platform() const override { return s_stage->get_platform(); }

private:
    // Needed for the language setting queries, which exist in const and mutable form; see the same
    // helper in word_segmentation.
    const document_analysis_interface& constant() const { return *s_stage; }

    document_analysis_interface* s_stage;
};

// Owns one case normalization stage. Its terms are asked for by sentence, unlike those of
// word_segmentation, which form one list for the whole segment.
class case_normalization : public normalization_interface {
public:
    case_normalization(const resource_configuration_interface& config, const document_analysis_interface& analysis,
                       const char* encoding)
        : s_stage(make_case_normalization(config, analysis, encoding)) {}
    case_normalization(const case_normalization&) = delete;
    case_normalization& operator=(const case_normalization&) = delete;
    ~case_normalization() override { delete_case_normalization(s_stage); }

    const term* first_term(const sentence* s) const override { return s_stage->first_term(s); }
    const term* end_term(const sentence* s) const override { return s_stage->end_term(s); }
    uint term_number_limit() const override { return s_stage->term_number_limit(); }
    platform_interface& get_platform() const override { return s_stage->get_platform(); }

private:
    normalization_interface* s_stage;
};

// The owning facade of one tokenization: made by make_tokenization,
// deleted with delete_tokenization; every base reaches the same forwarding
// operations.
class tokenization : public tokenization_interface {
public:
    // Three bools stand in a row, so their order matters and the compiler cannot check it. For
    // example, false, true, false means no phrase search in word segmentation, one tag per term
    // where the model applies, and no record of which tags came from the lexicon.
    tokenization(const resource_configuration_interface& config, const segment_interface& segment,
                 const char* encoding, bool find_phrases, bool disambiguate, bool record_found)
        : s_tokenization(make_tokenization(config, segment, encoding, find_phrases, disambiguate, record_found)) {}
    tokenization(const tokenization&) = delete;
    tokenization& operator=(const tokenization&) = delete;
    ~tokenization() override { delete_tokenization(s_tokenization); }

    // The token list.
    const term* first_term() const override { return tokens().first_term(); }
    // The mutable form calls s_tokenization directly, because tokens() yields a const reference
    // and would only offer the read-only overload.
    term* first_term() override { return s_tokenization->first_term(); }
    const term* end_term() const override { return tokens().end_term(); }
    term* end_term() override { return s_tokenization->end_term(); }
    uint token_number_limit() const override { return s_tokenization->token_number_limit(); }
    // Both the token list interface and the normalization interface declare this query, and this
    // single override answers for both. A caller holding the facade through either base gets the
    // same number.
    uint term_number_limit() const override { return s_tokenization->term_number_limit(); }
    // Each of the stage interfaces declares this query too, so one override serves them all.
    platform_interface& get_platform() const override { return s_tokenization->get_platform(); }
    // The normalized terms of a sentence.
    const term* first_term(const sentence* s) const override { return terms().first_term(s); }
    const term* end_term(const sentence* s) const override { return terms().end_term(s); }
    // Language settings, paragraphs and sentences.
    sequence<language_setting>::const_iterator first_language_setting() const override {
        return analysis().first_language_setting();
    }
    sequence<language_setting>::iterator first_language_setting() override {
        return s_tokenization->first_language_setting();
    }
    sequence<language_setting>::const_iterator end_language_setting() const override {
        return analysis().end_language_setting();
    }
    sequence<language_setting>::iterator end_language_setting() override {
        return s_tokenization->end_language_setting();
    }
    // Goes to the owned object directly, since analysis() is const and insertion changes the list.
    sequence<language_setting>::iterator insert_language_setting_before(sequence<language_setting>::iterator position,
                                                                        const language_setting& setting) override {
        return s_tokenization->insert_language_setting_before(position, setting);
    }
    sequence<paragraph>::const_iterator first_paragraph() const override { return analysis().first_paragraph(); }
    sequence<paragraph>::const_iterator end_paragraph() const override { return analysis().end_paragraph(); }
    sequence<paragraph>::const_iterator first_paragraph(sequence<markup>::const_iterator m) const override {
        return analysis().first_paragraph(m);
    }
    sequence<paragraph>::const_iterator end_paragraph(sequence<markup>::const_iterator m) const override {
        return analysis().end_paragraph(m);
    }
    const sentence* first_sentence(sequence<markup>::const_iterator m) const override {
        return analysis().first_sentence(m);
    }
    const sentence* end_sentence(sequence<markup>::const_iterator m) const override { return analysis().end_sentence(m); }
    const sentence* first_sentence(sequence<language_setting>::const_iterator setting) const override {
        return analysis().first_sentence(setting);
    }
    const sentence* end_sentence(sequence<language_setting>::const_iterator setting) const override {
        return analysis().end_sentence(setting);
    }
    const sentence* first_bibliography_sentence() const override { return analysis().first_bibliography_sentence(); }
    const sentence* end_bibliography_sentence() const override { return analysis().end_bibliography_sentence(); }
    uint sentence_number_limit() const override { return analysis().sentence_number_limit(); }
    uint paragraph_number_limit() const override { return analysis().paragraph_number_limit(); }
    // Tag assignments.
    const tag_assignment* first_tag_assignment(const sentence* s) const override {
        return tagging().first_tag_assignment(s);
    }
    const tag_assignment* end_tag_assignment(const sentence* s) const override { return tagging().end_tag_assignment(s); }
    uint tag_assignment_number_limit() const override { return tagging().tag_assignment_number_limit(); }
    bool found(const tag_assignment* a) const override { return tagging().found(a); }

private:
    // These four accessors view the one owned object through a single base each. That fixes both
    // constness and name lookup: first_term() through tokens() means the token list, while
    // first_term(s) through terms() means the normalized terms of a sentence. A new read-only
    // forwarder should use the accessor of the interface that declares the query.
    const term_segmentation_interface& tokens() const { return *s_tokenization; }
    const normalization_interface& terms() const { return *s_tokenization; }
    const document_analysis_interface& analysis() const { return *s_tokenization; }
    const tagging_interface& tagging() const { return *s_tokenization; }

    // The only object owned here. The references the accessors return all point into it, so none
    // may be kept beyond the facade.
    tokenization_interface* s_tokenization;
};

}  // namespace ostrale

#endif
