// The tokenization of a Japanese or Chinese segment: tokens, tags and
// found flags from the CJK word segmentation engine, sentences and
// paragraphs from the general document analysis, terms from case
// normalization.
#ifndef OSTRALE_CHA_TOK_H
#define OSTRALE_CHA_TOK_H

#include <vector>

#include "cha-wseg.h"
#include "ostrale-tokenization.h"

namespace ostrale {

// The engine's tag assignments handed out per sentence: its one chain in
// token order is cut after each sentence's last term.
class cha_tag_implementation : public tagging_interface {
public:
    // The segmenter must have finished its tokens, because construction changes its tag chain in
    // place. Afterwards its first_tag() leads only as far as the first cut, while its
    // tags_by_term() still reaches the tags of later sentences.
    cha_tag_implementation(const resource_configuration_interface& config, cha_wseg_implementation& segmenter,
                           const document_analysis& analysis, const case_normalization& normalization,
                           const char* encoding);

    // A sentence without terms yields null, and so does a number beyond the table, which is sized
    // once from the analysis at construction.
    const tag_assignment* first_tag_assignment(const sentence* s) const override {
        return s->number() < c_first.size() ? c_first[s->number()] : nullptr;
    }
    // Null is the right end for a sentence's tags because the next link of its last tag was
    // cleared.
    const tag_assignment* end_tag_assignment(const sentence*) const override { return nullptr; }
    // One more than the highest tag number: numbering starts at 1, so two tags give a limit of 3.
    uint tag_assignment_number_limit() const override { return c_limit; }
    // A null assignment counts as not found; the test must precede the dereference.
    bool found(const tag_assignment* a) const override { return a && c_segmenter.found(*a); }
    platform_interface& get_platform() const override { return c_segmenter.get_platform(); }
    const document_analysis& analysis() const { return c_analysis; }

private:
    const tag_assignment* tag_sentence(const sentence* s);
    tag_assignment* tag_of(const term* t) const;

    // Supplies the sentence iterator that the constructor runs over the analysis.
    suballocator c_arena;
    cha_wseg_implementation& c_segmenter;
    const document_analysis& c_analysis;
    const case_normalization& c_normalization;
    // Indexed by sentence number. An entry stays null when its sentence has no terms.
    std::vector<const tag_assignment*> c_first;
    uint c_limit;
};

// Answers token questions from the engine, structure questions from the document analysis,
// per-sentence terms from the normalization and tag questions from the tagging.
class cha_tok_implementation : public tokenization_interface {
public:
    cha_tok_implementation(const resource_configuration_interface& config, const segment_interface& segment,
                           const char* language, const char* encoding);
    // The members hold references to one another, so a copy's tagging would still refer to the
    // analysis and segmenter of the source object.
    cha_tok_implementation(const cha_tok_implementation&) = delete;
    cha_tok_implementation& operator=(const cha_tok_implementation&) = delete;
    ~cha_tok_implementation() override;

    // These are the engine's tokens over the whole segment, whereas the overload that takes a
    // sentence returns normalized terms.
    const term* first_term() const override { return c_terms.first_term(); }
    term* first_term() override { return c_terms.first_term(); }
    // The token chain ends with a null next link.
    const term* end_term() const override { return nullptr; }
    term* end_term() override { return nullptr; }
    // An upper bound for token numbers, not a count: a white-space token uses up a number before
    // it is dropped. With words numbered 1 and 3 and a blank numbered 2, the limit is 4 for two
    // tokens.
    uint token_number_limit() const override { return c_terms.token_number_limit(); }
    const term* first_term(const sentence* s) const override { return c_normalization.first_term(s); }
    const term* end_term(const sentence* s) const override { return c_normalization.end_term(s); }
    // Bounds the numbers of the normalized terms, which are separate from the token numbers above.
    uint term_number_limit() const override { return c_normalization.term_number_limit(); }
    // The const overloads go through view() so that they use the const iterators of the analysis
    // interface.
    sequence<language_setting>::const_iterator first_language_setting() const override {
        return view().first_language_setting();
    }
    sequence<language_setting>::iterator first_language_setting() override {
        return c_analysis.first_language_setting();
    }
    sequence<language_setting>::const_iterator end_language_setting() const override {
        return view().end_language_setting();
    }
    sequence<language_setting>::iterator end_language_setting() override { return c_analysis.end_language_setting(); }
    sequence<language_setting>::iterator insert_language_setting_before(sequence<language_setting>::iterator position,
                                                                        const language_setting& setting) override;
    sequence<paragraph>::const_iterator first_paragraph() const override { return c_analysis.first_paragraph(); }
    sequence<paragraph>::const_iterator end_paragraph() const override { return c_analysis.end_paragraph(); }
    sequence<paragraph>::const_iterator first_paragraph(sequence<markup>::const_iterator m) const override {
        return c_analysis.first_paragraph(m);
    }
    sequence<paragraph>::const_iterator end_paragraph(sequence<markup>::const_iterator m) const override {
        return c_analysis.end_paragraph(m);
    }
    const sentence* first_sentence(sequence<markup>::const_iterator m) const override {
        return c_analysis.first_sentence(m);
    }
    const sentence* end_sentence(sequence<markup>::const_iterator m) const override {
        return c_analysis.end_sentence(m);
    }
    const sentence* first_sentence(sequence<language_setting>::const_iterator setting) const override {
        return c_analysis.first_sentence(setting);
    }
    const sentence* end_sentence(sequence<language_setting>::const_iterator setting) const override {
        return c_analysis.end_sentence(setting);
    }
    const sentence* first_bibliography_sentence() const override { return c_analysis.first_bibliography_sentence(); }
    const sentence* end_bibliography_sentence() const override { return c_analysis.end_bibliography_sentence(); }
    uint sentence_number_limit() const override { return c_analysis.sentence_number_limit(); }
    uint paragraph_number_limit() const override { return c_analysis.paragraph_number_limit(); }
    platform_interface& get_platform() const override { return c_analysis.get_platform(); }
    const tag_assignment* first_tag_assignment(const sentence* s) const override {
        return c_tagging.first_tag_assignment(s);
    }
    // Null for the same reason as in cha_tag_implementation: each sentence has its own ended
    // chain.
    const tag_assignment* end_tag_assignment(const sentence*) const override { return nullptr; }
    uint tag_assignment_number_limit() const override { return c_tagging.tag_assignment_number_limit(); }
    bool found(const tag_assignment* a) const override { return c_tagging.found(a); }

    const cha_wseg_implementation& segmenter() const { return c_terms; }

private:
    const document_analysis_interface& view() const { return c_analysis; }

    // The declaration order is the construction order and must stay: the analysis takes the terms,
    // the normalization takes the analysis, and the tagging takes all three. Destruction runs the
    // other way, so no member outlives what it refers to.
    cha_wseg_implementation c_terms;
    document_analysis c_analysis;
    case_normalization c_normalization;
    cha_tag_implementation c_tagging;
};

}  // namespace ostrale

#endif
