/*
 * Links the parts of a CJK tokenization and splits the engine's single tag chain by sentence. The
 * members of cha_tok_implementation are built one upon the other, so the segmentation is complete
 * before sentences and normalized terms are formed from it. The tagging then walks the sentences
 * of each language setting once, cuts the chain behind each sentence's last term and records the
 * first tag under the sentence number. Later queries just read that table.
 */
#include "cha-tok.h"

namespace ostrale {

cha_tag_implementation::cha_tag_implementation(const resource_configuration_interface&,
                                               cha_wseg_implementation& segmenter, const document_analysis& analysis,
                                               const case_normalization& normalization, const char*)
    : c_arena(1024, 2.0f),
      c_segmenter(segmenter),
      c_analysis(analysis),
      c_normalization(normalization),
      c_first(analysis.sentence_number_limit(), nullptr),
      c_limit(segmenter.next_tag_number()) {
    sentence_iterator walk(c_arena, analysis);
    const document_analysis_interface& view = analysis;
    for (auto setting = view.first_language_setting(); setting != view.end_language_setting(); ++setting) {
        walk.reset(setting);
        while (const sentence* s = walk.next_sentence()) {
            const tag_assignment* first = tag_sentence(s);
            if (s->number() < c_first.size()) c_first[s->number()] = first;
        }
    }
}

tag_assignment* cha_tag_implementation::tag_of(const term* t) const {
    // A normalized term leads back through original() to the engine's token, whose number is the
    // index into the tag table.
    const uint n = t->original()->number();
    const std::vector<tag_assignment*>& table = c_segmenter.tags_by_term();
    return n < table.size() ? table[n] : nullptr;
}

const tag_assignment* cha_tag_implementation::tag_sentence(const sentence* s) {
    const term* first = c_normalization.first_term(s);
    if (!first) return nullptr;
    const term* end = c_normalization.end_term(s);
    const term* last = first;
    while (last->next && last->next != end) last = last->next;
    // The engine links its tags through all sentences. Without this cut, a reader who follows next
    // to null would run on into the next sentence's tags.
    if (tag_assignment* closing = tag_of(last)) closing->next = nullptr;
    return tag_of(first);
}

cha_tok_implementation::cha_tok_implementation(const resource_configuration_interface& config,
                                               const segment_interface& segment, const char* language,
                                               const char* encoding)
    : c_terms(config, segment, language, encoding, true, false, false),
      c_analysis(config, segment, c_terms, encoding),
      c_normalization(config, c_analysis, encoding),
      c_tagging(config, c_terms, c_analysis, c_normalization, encoding) {}

cha_tok_implementation::~cha_tok_implementation() {}

sequence<language_setting>::iterator cha_tok_implementation::insert_language_setting_before(
    sequence<language_setting>::iterator position, const language_setting& setting) {
    position.insert_before(setting);
    // Stepping back from the old position makes the result refer to the inserted setting.
    return --position;
}

}  // namespace ostrale
