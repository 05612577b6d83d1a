// The analysis pipeline's records and stage interfaces. Each stage does all
// of its work in its constructor and afterwards only answers queries; its
// records (terms, sentences, tag assignments, groups) are carved from its own
// arena and stay valid until the stage is deleted. Every record carries a
// running number; later stages keep per-record data in arrays indexed by it
// and sized by the maker's number limit.
#ifndef OSTRALE_ANALYSIS_H
#define OSTRALE_ANALYSIS_H

#include "ostrale-array.h"
#include "ostrale-list.h"
#include "ostrale-segment.h"
#include "ostrale-suballocator.h"
#include "ostrale-text.h"
#include "ostrale-types.h"

namespace ostrale {

class platform_interface;
class resource_configuration_interface;

// --- records -------------------------------------------------------------------

// A token, or a term made from one (a case variant, a copy, a phrase).
class term {
public:
    // The character class the segmenters give a term.
    enum attribute_type {
        other_attribute = 0,        // mixed, digits, or neither words nor punctuation
        punctuation_attribute = 1,  // punctuation characters only
        word_attribute = 2,         // word characters only (no digits)
        abbreviation_attribute = 4  // letters and periods, ending with a period
    };

    term(const character* characters, uint length, attribute_type attribute, uint start, uint end, const term* source,
         uint number)
        : next(nullptr),
          alternative(nullptr),
          s_name(characters, length),
          source(source),
          start(start),
          end(end),
          attribute(attribute),
          s_number(number) {}

    const text& name() const { return s_name; }
    uint number() const { return s_number; }
    uint start_char_offset() const { return start; }
    uint end_char_offset() const { return end; }

    // The token at the root of the source links.
    const term* original() const {
        const term* t = this;
        while (t->source) t = t->source;
        return t;
    }

    term* next;         // the following term of the same chain
    term* alternative;  // the next alternative at the same position
private:
    text s_name;

public:
    const term* source;  // the term this one was made from; null for a token
    uint start;          // document character offsets, end exclusive
    uint end;
    attribute_type attribute;

private:
    uint s_number;
};

// A run of tokens from first_token up to, not including, end_token.
class sentence {
public:
    // Start is first_token's; end is that of the last token before
    // end_token. An empty sentence (first_token == end_token) ends where it
    // starts.
    sentence(const term* first_token, const term* end_token, bool title, bool query, uint number);

    uint number() const { return s_number; }
    bool empty() const { return first_token == end_token; }

    sentence* next;         // the following sentence in document order
    sentence* alternative;  // another split of the text from the same place
    const term* first_token;
    const term* end_token;
    bool title;
    bool query;

private:
    uint s_number;

public:
    uint start;
    uint end;
};

// One tag on one term; filled directly by its maker.
struct tag_assignment {
    tag_assignment* next;         // the tag assignment of the following term
    tag_assignment* alternative;  // a further tag of the same term
    text tag;
    const ostrale::term* term;
    uint number;
};

// A group over the tag assignments from first_tag up to, not including,
// end_tag; filled directly by the term grouping.
struct group {
    text name;
    const tag_assignment* first_tag;
    const tag_assignment* end_tag;
    group* next;   // the next group at the same level
    group* child;  // the first group nested directly inside
    uint number;
};

// The sentences of a paragraph: first_sentence up to, not including,
// end_sentence (null: to the end of the document).
struct paragraph {
    paragraph() : first_sentence(nullptr), end_sentence(nullptr), number(0) {}
    paragraph(const sentence* first, const sentence* end, uint n)
        : first_sentence(first), end_sentence(end), number(n) {}
    const sentence* first_sentence;
    const sentence* end_sentence;
    uint number;
};

// --- stage interfaces ----------------------------------------------------------
// A record list is walked from first_ along the next links until end_. The
// number limits are one more than the largest number given so far.

// The token list of a segment.
class term_segmentation_interface {
public:
    virtual const term* first_term() const = 0;
    virtual term* first_term() = 0;
    virtual const term* end_term() const = 0;
    virtual term* end_term() = 0;
    virtual uint token_number_limit() const = 0;
    virtual uint term_number_limit() const = 0;
    virtual platform_interface& get_platform() const = 0;
    virtual ~term_segmentation_interface() {}
};

// The normalized terms of each sentence (its copy of the term graph with
// the case variants as alternatives).
class normalization_interface {
public:
    virtual const term* first_term(const sentence* s) const = 0;
    virtual const term* end_term(const sentence* s) const = 0;
    virtual uint term_number_limit() const = 0;
    virtual platform_interface& get_platform() const = 0;
    virtual ~normalization_interface() {}
};

// Language settings, paragraphs and sentences of a segment.
class document_analysis_interface : public language_interface {
public:
    using language_interface::end_language_setting;
    using language_interface::first_language_setting;

    // The whole document.
    virtual sequence<paragraph>::const_iterator first_paragraph() const = 0;
    virtual sequence<paragraph>::const_iterator end_paragraph() const = 0;
    // Restricted to one markup element.
    virtual sequence<paragraph>::const_iterator first_paragraph(sequence<markup>::const_iterator m) const = 0;
    virtual sequence<paragraph>::const_iterator end_paragraph(sequence<markup>::const_iterator m) const = 0;
    virtual const sentence* first_sentence(sequence<markup>::const_iterator m) const = 0;
    virtual const sentence* end_sentence(sequence<markup>::const_iterator m) const = 0;
    // The sentences of one language setting.
    virtual const sentence* first_sentence(sequence<language_setting>::const_iterator setting) const = 0;
    virtual const sentence* end_sentence(sequence<language_setting>::const_iterator setting) const = 0;
    virtual const sentence* first_bibliography_sentence() const = 0;
    virtual const sentence* end_bibliography_sentence() const = 0;
    virtual uint sentence_number_limit() const = 0;
    virtual uint paragraph_number_limit() const = 0;
    virtual platform_interface& get_platform() const = 0;
};

// The tag assignments of each sentence, one per term in term order.
class tagging_interface {
public:
    virtual const tag_assignment* first_tag_assignment(const sentence* s) const = 0;
    virtual const tag_assignment* end_tag_assignment(const sentence* s) const = 0;
    virtual uint tag_assignment_number_limit() const = 0;
    // The tagger's found flag for a; false when none was recorded.
    virtual bool found(const tag_assignment* a) const = 0;
    virtual platform_interface& get_platform() const = 0;
    virtual ~tagging_interface() {}
};

// The top-level groups of each sentence.
class term_grouping_interface {
public:
    virtual const group* first_group(const sentence* s) const = 0;
    virtual const group* end_group(const sentence* s) const = 0;
    virtual uint group_number_limit() const = 0;
    virtual platform_interface& get_platform() const = 0;
    virtual ~term_grouping_interface() {}
};

// The whole analysis of one segment as one object. The document's
// first_term/end_term and the sentence forms are both reachable; one
// term_number_limit and one get_platform answer for every base.
class tokenization_interface : public term_segmentation_interface,
                               public normalization_interface,
                               public document_analysis_interface,
                               public tagging_interface {
public:
    using document_analysis_interface::end_sentence;
    using document_analysis_interface::first_sentence;
    using normalization_interface::end_term;
    using normalization_interface::first_term;
    using term_segmentation_interface::end_term;
    using term_segmentation_interface::first_term;

    uint term_number_limit() const override = 0;
    platform_interface& get_platform() const override = 0;
    ~tokenization_interface() override {}
};

// The setting that gives a segment or an analysis its language: the first
// one that holds over some text (a generator may open with a setting that
// ends where it starts), or the first of all when none does; the end when
// there are none.
sequence<language_setting>::const_iterator leading_language_setting(const language_interface& settings);

// --- the walk over the sentence graph of one language setting ----------------

// Breadth-first over the next and alternative links: each sentence of the
// setting once, a next successor queued before an alternative, stopping at
// the setting's end sentence.
class sentence_iterator {
public:
    // The visited flags (one per sentence number) come from arena.
    sentence_iterator(suballocator& arena, const document_analysis_interface& analysis);
    sentence_iterator(const sentence_iterator&) = delete;
    sentence_iterator& operator=(const sentence_iterator&) = delete;

    // Starts the walk of setting: the flags of the last walk are cleared
    // and the setting's first sentence (when it has any) is queued.
    void reset(sequence<language_setting>::const_iterator setting);
    // Null when the walk is done.
    const sentence* next_sentence();
    bool done() const { return s_head == s_queue.size(); }

    bool is_visited(const sentence* s) const;
    void mark_visited(const sentence* s);

private:
    const document_analysis_interface& s_analysis;
    bool* s_visited;
    uint s_visited_size;
    resizable_array<const sentence*> s_visited_list;
    resizable_array<const sentence*> s_queue;  // first in, first out from s_head
    uint s_head;
    sequence<language_setting>::const_iterator s_setting;
};

// --- stage factories -----------------------------------------------------------
// Each returns a new object owned by the caller; the matching delete_
// ignores null. The encoding names the resource keys the stage lends its
// lexicons under (null in the system).

// The token list of a segment, from the language of its first setting.
// find_phrases joins known phrases; use_veld cuts by white space,
// punctuation and character n-grams instead of the segmenter machine.
term_segmentation_interface* make_word_segmentation(const resource_configuration_interface& config,
                                                    const segment_interface& segment, const char* encoding,
                                                    bool find_phrases, bool use_veld);
void delete_word_segmentation(term_segmentation_interface* segmentation);

// Paragraphs and sentences over the token list; the segment and the token
// list must outlive the result. The encoding is not used.
document_analysis_interface* make_document_analysis(const resource_configuration_interface& config,
                                                    const segment_interface& segment,
                                                    const term_segmentation_interface& terms, const char* encoding);
void delete_document_analysis(document_analysis_interface* analysis);

// The normalized terms of every sentence of the analysis, with case
// variants; the analysis must outlive the result. The configuration and the
// encoding are not used.
normalization_interface* make_case_normalization(const resource_configuration_interface& config,
                                                 const document_analysis_interface& analysis, const char* encoding);
void delete_case_normalization(normalization_interface* normalization);

}  // namespace ostrale

#endif
