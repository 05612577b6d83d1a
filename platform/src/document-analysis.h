// Document analysis: paragraph and sentence boundaries from the markup and
// the token chain, alternative splits at ambiguous abbreviations, titles,
// queries, a bibliography range and the sentences of each language setting.
#ifndef OSTRALE_DOCUMENT_ANALYSIS_H
#define OSTRALE_DOCUMENT_ANALYSIS_H

#include <unordered_map>
#include <vector>

#include "ostrale-analysis-config.h"
#include "ostrale-analysis.h"
#include "ostrale-platform-implementation.h"

namespace ostrale {

// A range of terms: first up to, not including, end.
struct term_pair {
    const term* first;
    const term* end;
};

class document_analysis_implementation : public document_analysis_interface {
public:
    document_analysis_implementation(const resource_configuration_interface& config, const segment_interface& segment,
                                     const term_segmentation_interface& terms);
    ~document_analysis_implementation() override;

    sequence<language_setting>::const_iterator first_language_setting() const override { return s_settings.begin(); }
    sequence<language_setting>::iterator first_language_setting() override { return s_settings.begin(); }
    sequence<language_setting>::const_iterator end_language_setting() const override { return s_settings.end(); }
    sequence<language_setting>::iterator end_language_setting() override { return s_settings.end(); }
    sequence<language_setting>::iterator insert_language_setting_before(sequence<language_setting>::iterator position,
                                                                        const language_setting& setting) override {
        return s_settings.insert(position, setting);
    }

    sequence<paragraph>::const_iterator first_paragraph() const override { return s_paragraphs.begin(); }
    sequence<paragraph>::const_iterator end_paragraph() const override { return s_paragraphs.end(); }
    sequence<paragraph>::const_iterator first_paragraph(sequence<markup>::const_iterator m) const override;
    sequence<paragraph>::const_iterator end_paragraph(sequence<markup>::const_iterator m) const override;
    const sentence* first_sentence(sequence<markup>::const_iterator m) const override;
    const sentence* end_sentence(sequence<markup>::const_iterator m) const override;
    const sentence* first_sentence(sequence<language_setting>::const_iterator setting) const override;
    const sentence* end_sentence(sequence<language_setting>::const_iterator setting) const override;
    const sentence* first_bibliography_sentence() const override { return s_bibliography_first; }
    const sentence* end_bibliography_sentence() const override { return s_bibliography_end; }
    uint sentence_number_limit() const override { return s_sentence_count; }
    uint paragraph_number_limit() const override { return s_paragraph_count; }
    platform_interface& get_platform() const override { return *s_platform; }

    // The character tests of the boundary rules, on term texts.
    static bool is_open_paren(const text& t);
    static bool is_close_paren(const text& t);
    static bool is_sent_end(const text& t);
    static bool is_upper_case(uint c);
    static bool is_lower_case(uint c);
    static bool is_punctuation_or_number(const text& t);
    static bool is_paren_pair(const text& opening, const text& closing);
    static uint convert_to_lowercase(uint c);
    // These two open or close the quote state they test.
    bool is_open_quote(const text& t);
    bool is_close_quote(const text& t);

    struct offset_pair {
        uint start;
        uint end;
    };
    struct term_info {
        bool sentence_start;
        bool sentence_end;
        bool markup_break;
        bool paragraph_start;
    };

private:
    const analysis_language_config& get_current_language_configuration(const term* t);
    bool current_setting_is_cjk() const;
    bool is_sentence_ending(const analysis_language_config& config, const text& t);
    bool is_sent_start(const text& t, const analysis_language_config& config) const;
    term_info& info(const term* t);
    // The end of the chain of markers that may follow a sentence end:
    // last is the final one, the result the term after it (the end of the
    // chain, or stop, when reached).
    const term* skip_sentence_followers(const term* t, const term*& last, const term* stop);
    // The boundary between last and u is one: u may start a sentence and
    // does not touch last (outside Japanese, Chinese and Korean).
    bool may_break_before(const term* last, const term* u);

    void process_markup_tree(sequence<markup>::const_iterator top);
    void determine_paragraph_starts();
    void determine_sentence_starts();
    void construct_sentence_list();
    void construct_single_sentence(const term* first, const term* end, uint count, bool alternatives);
    sentence* make_sentence(const term* first, const term* end);
    term_pair copy_if_crossed(const term* first, const term* end);
    term_pair remove_unbalanced_punctuation(const term* first, const term* end);
    void construct_abbreviation_sentence_ambiguity();
    void compute_segment_paragraphs();
    void process_sentences();
    void process_ranges(const std::vector<offset_pair>& ranges, bool title);
    bool is_title_by_rubrics(const sentence* s);
    bool is_bibliography_start(const sentence* s);
    bool is_bibliography_end(const sentence* s);
    void determine_language_sentences();
    // A setting that holds over no text has no sentences, though it may share
    // its offsets with one that has.
    bool holds_no_sentence(sequence<language_setting>::const_iterator setting) const {
        return setting->start() >= setting->end() && !s_none_holding;
    }
    const sentence* first_sentence_of_list() const { return s_sentences.empty() ? nullptr : s_sentences.front(); }

    const resource_configuration_interface& s_config;
    const term_segmentation_interface& s_terms;
    const term* s_end;  // the end of the token chain
    platform_interface* s_platform;
    platform_implementation* s_implementation;
    suballocator s_arena;
    const analysis_markup_config* s_markup_config;
    const analysis_language_config* s_language_config;
    sequence<language_setting>::const_iterator s_current_setting;
    bool s_has_alternatives;
    uint s_ambiguity_limit;
    uint s_token_limit;
    bool s_strip;
    uint s_sentence_count;
    uint s_paragraph_count;
    sequence<paragraph> s_paragraphs;
    std::vector<sentence*> s_sentences;  // in the order made
    sequence<language_setting> s_settings;
    std::vector<uint> s_paragraph_breaks;
    std::vector<uint> s_sentence_breaks;
    std::vector<offset_pair> s_title_ranges;
    std::vector<offset_pair> s_query_ranges;
    const sentence* s_bibliography_first;
    const sentence* s_bibliography_end;
    uint s_document_end;
    bool s_double_quote_open;
    bool s_single_quote_open;
    std::vector<bool> s_visited;
    std::vector<term_info> s_term_info;
    std::vector<uint> s_piece_marks;  // by term number: the stamp of the piece last marked
    uint s_piece_stamp;
    const analysis_language_config* s_ending_config;  // the configuration s_longest_ending is of
    uint s_longest_ending;
    std::unordered_map<uint, const sentence*> s_first_by_start;
    std::unordered_map<uint, const sentence*> s_end_by_end;
    bool s_none_holding;  // no setting holds over text: the first one takes the sentences
};

}  // namespace ostrale

#endif
