// The general path's tokenization: word segmentation, document analysis,
// case normalization and part-of-speech tagging, built in that order and
// deleted in the reverse order, each query answered by one of them.
#ifndef OSTRALE_TOKENIZATION_IMPLEMENTATION_H
#define OSTRALE_TOKENIZATION_IMPLEMENTATION_H

#include "ostrale-charptr.h"
#include "ostrale-tokenization.h"

namespace ostrale {

// The languages of the CJK path.
inline bool takes_cjk_path(const char* language) {
    // make_word_segmentation() in wordseg.cpp tests the same three names by itself. A language
    // added to or dropped from one list has to change in the other too, or the two entry points
    // will choose different paths for it.
    return char_ptr_utils::char_ptr_equal(language, "japanese") ||
           char_ptr_utils::char_ptr_equal(language, "simplified-chinese") ||
           char_ptr_utils::char_ptr_equal(language, "traditional-chinese");
}

// Holds the four stages by value and adds no state of its own, so a query costs one forwarded call
// and what it returns belongs to a stage. Pointers and iterators obtained here must not be used
// after this object is deleted.
class tokenization_implementation : public tokenization_interface {
public:
    tokenization_implementation(const resource_configuration_interface& config, const segment_interface& segment,
                                const char* encoding, bool find_phrases, bool disambiguate, bool record_found);
    // The later stages are constructed from the earlier members of this very object. A memberwise
    // copy could leave them tied to the stages of the original, so copying and assignment are
    // ruled out.
    tokenization_implementation(const tokenization_implementation&) = delete;
    tokenization_implementation& operator=(const tokenization_implementation&) = delete;
    ~tokenization_implementation() override;

    // Word segmentation.
    const term* first_term() const override { return s_terms.first_term(); }
    term* first_term() override { return s_terms.first_term(); }
    const term* end_term() const override { return s_terms.end_term(); }
    term* end_term() override { return s_terms.end_term(); }
    // Token numbers come from the segmentation and term numbers from case normalization. The two
    // limits bound different numberings and cannot stand in for each other.
    uint token_number_limit() const override { return s_terms.token_number_limit(); }
    // Case normalization.
    const term* first_term(const sentence* s) const override { return s_normalization.first_term(s); }
    // Closes the range opened by first_term(s) for the same sentence. Both ends come from case
    // normalization, so do not pair either with the whole-chain first_term() and end_term() of the
    // segmentation.
    const term* end_term(const sentence* s) const override { return s_normalization.end_term(s); }
    uint term_number_limit() const override { return s_normalization.term_number_limit(); }
    // Document analysis.
    sequence<language_setting>::const_iterator first_language_setting() const override {
        // The const overloads go through analysis_view(), the mutable ones call s_analysis
        // directly.
        return analysis_view().first_language_setting();
    }
    sequence<language_setting>::iterator first_language_setting() override { return s_analysis.first_language_setting(); }
    sequence<language_setting>::const_iterator end_language_setting() const override {
        return analysis_view().end_language_setting();
    }
    sequence<language_setting>::iterator end_language_setting() override { return s_analysis.end_language_setting(); }
    // Inserts into the sequence the position belongs to; no stage reacts.
    sequence<language_setting>::iterator insert_language_setting_before(sequence<language_setting>::iterator position,
                                                                        const language_setting& setting) override;
    sequence<paragraph>::const_iterator first_paragraph() const override { return s_analysis.first_paragraph(); }
    sequence<paragraph>::const_iterator end_paragraph() const override { return s_analysis.end_paragraph(); }
    sequence<paragraph>::const_iterator first_paragraph(sequence<markup>::const_iterator m) const override {
        return s_analysis.first_paragraph(m);
    }
    sequence<paragraph>::const_iterator end_paragraph(sequence<markup>::const_iterator m) const override {
        return s_analysis.end_paragraph(m);
    }
    const sentence* first_sentence(sequence<markup>::const_iterator m) const override {
        return s_analysis.first_sentence(m);
    }
    const sentence* end_sentence(sequence<markup>::const_iterator m) const override { return s_analysis.end_sentence(m); }
    const sentence* first_sentence(sequence<language_setting>::const_iterator setting) const override {
        return s_analysis.first_sentence(setting);
    }
    const sentence* end_sentence(sequence<language_setting>::const_iterator setting) const override {
        return s_analysis.end_sentence(setting);
    }
    const sentence* first_bibliography_sentence() const override { return s_analysis.first_bibliography_sentence(); }
    const sentence* end_bibliography_sentence() const override { return s_analysis.end_bibliography_sentence(); }
    uint sentence_number_limit() const override { return s_analysis.sentence_number_limit(); }
    uint paragraph_number_limit() const override { return s_analysis.paragraph_number_limit(); }
    platform_interface& get_platform() const override { return s_analysis.get_platform(); }
    // Part-of-speech tagging.
    const tag_assignment* first_tag_assignment(const sentence* s) const override {
        return s_tagging.first_tag_assignment(s);
    }
    const tag_assignment* end_tag_assignment(const sentence* s) const override { return s_tagging.end_tag_assignment(s); }
    uint tag_assignment_number_limit() const override { return s_tagging.tag_assignment_number_limit(); }
    // Answered by the same stage that got record_found at construction.
    bool found(const tag_assignment* a) const override { return s_tagging.found(a); }

private:
    // Gives the stage as its interface type, so that the const language setting calls are looked
    // up among the interface's overloads and not among those document_analysis itself declares.
    const document_analysis_interface& analysis_view() const { return s_analysis; }

    // C++ initializes members in the order declared here, whatever the initializer list says.
    // Moving one of these four lines would hand a stage a reference to a member that is not yet
    // constructed.
    word_segmentation s_terms;
    document_analysis s_analysis;
    case_normalization s_normalization;
    part_of_speech_tagging s_tagging;
};

}  // namespace ostrale

#endif
