// Word segmentation: the token chain of a segment for every language but
// Japanese and Chinese, and the holder of a lent finite-state lexicon that
// the segmentation and the term grouping share.
#ifndef OSTRALE_WORDSEG_H
#define OSTRALE_WORDSEG_H

#include <memory>
#include <vector>

#include "analysis-characters.h"
#include "ostrale-analysis.h"
#include "ostrale-charptr.h"
#include "ostrale-platform-implementation.h"

namespace ostrale {

class lexicon;
class wordseg_config;

// One finite-state lexicon lent by the platform for the holder's life,
// given back under the key it was lent under.
class fsm_lexicon_resource {
public:
    fsm_lexicon_resource(platform_implementation& platform, const resource_spec_interface* spec, const char* language,
                         const char* encoding);
    fsm_lexicon_resource(const fsm_lexicon_resource&) = delete;
    fsm_lexicon_resource& operator=(const fsm_lexicon_resource&) = delete;
    ~fsm_lexicon_resource();

    fsm_lexicon& get() const { return *s_lexicon; }
    fsm_lexicon* operator->() const { return s_lexicon; }

private:
    platform_implementation& s_platform;
    const resource_spec_interface* s_spec;
    char_ptr s_language;
    char_ptr s_encoding;  // a null name is kept as the empty one
    fsm_lexicon* s_lexicon;
};

// A lexicon lent from the platform's pool until the holder goes.
class lent_lexicon {
public:
    lent_lexicon() : s_platform(nullptr), s_lexicon(nullptr) {}
    lent_lexicon(const lent_lexicon&) = delete;
    lent_lexicon& operator=(const lent_lexicon&) = delete;
    ~lent_lexicon();

    void lend(platform_implementation& platform, const lexicon_spec& spec, const char* language, const char* encoding);
    lexicon& get() const { return *s_lexicon; }

private:
    platform_implementation* s_platform;
    lexicon* s_lexicon;
};

// The header of a chain of terms linked through next.
struct token_list_type {
    token_list_type() : first(nullptr), last(nullptr), count(0) {}
    void append(term* t) {
        if (last)
            last->next = t;
        else
            first = t;
        last = t;
    }
    term* first;
    term* last;
    uint count;  // terms made so far; the next term's number
};

// Up to four pieces of a token; an empty piece is absent.
struct four_tokens {
    virtual ~four_tokens() {}
    text first, second, third, fourth;
};

// Cuts the text of one unit into tokens: runs of letters or digits and hard
// punctuation directly, every other blank-delimited chunk by the segmenter
// machine; period splits against the abbreviation lexicon; parenthesised
// word parts by the morpheme lists.
class segmenter {
public:
    segmenter(suballocator& owner, fsm_lexicon& fsm, lexicon& abbreviations, const wordseg_config& config,
              const char* language);
    segmenter(const segmenter&) = delete;
    segmenter& operator=(const segmenter&) = delete;

    void tokenize(const text& unit, uint start, token_list_type& tokens);

    // Character classes of the segmentation.
    static bool atmospheric_char(uint c) {
        return c <= 0x20 ||
               (c >= 0x7F && (analysis_characters::is_white_space(c) || analysis_characters::is_control_space(c)));
    }
    static bool handle_punct_char(uint c);
    static bool is_dash(uint c);

    static term::attribute_type determine_token_attribute(const character* c, uint n);
    static bool alphabetic_contains_embedded_parentheses(const character* c, uint n);
    four_tokens remove_parentheses_from_token(const character* c, uint n);
    // Every variant of the token with each parenthesised group left out or
    // kept, separated by '/', in the owner's arena.
    text expand_parenthesized_token(const character* c, uint n);

    // Aligns the machine's blank-separated output with the chunk it came
    // from and appends one token per output token.
    void scan_fsm_output_for_offsets(const text& output, const text& chunk, uint start, token_list_type& tokens);
    // Makes the term (or terms) of one candidate.
    void insert_token(const character* c, uint n, uint start, uint end, token_list_type& tokens);

    // Chunks longer than this are taken whole, neither cut by the machine
    // nor split at parentheses: no word is that long, and aligning a
    // rewritten output or splitting group after group would cost the
    // square of the length.
    static const uint longest_chunk = 1024;
    // Tokens with more parenthesised groups are not expanded.
    static const uint longest_expansion = 8;
    // Candidates longer than this are no abbreviations.
    static const uint longest_abbreviation = 256;

private:
    void tokenize_using_fsm(const character* c, uint n, uint start, token_list_type& tokens);
    void make_term(const character* c, uint n, term::attribute_type attribute, uint start, uint end,
                   token_list_type& tokens);
    bool known_abbreviation(const character* c, uint n);
    const character* copy(const character* c, uint n);
    void expand_parentheses(const character* c, uint n, std::vector<character>& prefix, std::vector<character>& out);

    // Lookup results: the list is emptied after each lookup, and the arena
    // renewed once it has grown past a bound, so that working storage stays
    // small however long the text.
    struct work_area {
        work_area() : arena(1024, 2.0f), results(arena) {}
        suballocator arena;
        sequence<text> results;
    };
    static const uint work_bound = 65536;
    static void renew_if_grown(std::unique_ptr<work_area>& work);

    suballocator& s_owner;
    std::unique_ptr<work_area> s_work;  // the machine's output
    fsm_lexicon& s_fsm;
    uint s_analyzer;  // the machine's start state
    lexicon& s_abbreviations;
    const wordseg_config& s_config;
    const char* s_language;
    std::unique_ptr<work_area> s_abbreviation_work;
    struct candidate {
        const character* c;
        uint n, start, end;
    };
    std::vector<candidate> s_pending;
};

// A segmentation whose result is one chain of tokens.
class token_chain_segmentation : public term_segmentation_interface {
public:
    explicit token_chain_segmentation(platform_interface& platform) : s_platform(&platform) {}

    const term* first_term() const override { return s_tokens.first; }
    term* first_term() override { return s_tokens.first; }
    const term* end_term() const override { return nullptr; }
    term* end_term() override { return nullptr; }
    uint token_number_limit() const override { return s_tokens.count; }
    uint term_number_limit() const override { return s_tokens.count; }
    platform_interface& get_platform() const override { return *s_platform; }

protected:
    platform_interface* s_platform;
    token_list_type s_tokens;
};

class word_segmentation_implementation : public token_chain_segmentation {
public:
    word_segmentation_implementation(const resource_configuration_interface& config, const segment_interface& segment,
                                     const char* encoding, bool find_phrases);
    ~word_segmentation_implementation() override;

    // Shifts the offsets of the unit's terms (those after previous) past
    // the characters its text leaves out.
    static void adjust_offsets(const text_unit& unit, const term* previous, token_list_type& tokens);

    // Apostrophe-like characters of phrase texts.
    static bool is_apostrophe_like(uint c);
    // A phrase candidate of more characters is no phrase: it bounds the
    // lookups of a run that the multiword lexicon keeps calling a prefix.
    static const uint longest_phrase = 256;

private:
    void find_phrases();
    uint lookup_phrase_type(const text& t);
    void replace_with_phrase(std::vector<character>& phrase, term* kept, term* first, term* last);

    const lexicon_spec* s_segmenter_spec;
    const lexicon_spec* s_abbreviation_spec;
    const lexicon_spec* s_multiword_spec;
    suballocator s_arena;
    platform_implementation* s_implementation;
    const char* s_language;
    const wordseg_config* s_config;
    std::unique_ptr<fsm_lexicon_resource> s_fsm;
    lent_lexicon s_multiword;  // given back after the abbreviations
    lent_lexicon s_abbreviations;
    std::unique_ptr<segmenter> s_segmenter;
};

class unsupported_config;

// The text-based segmentation for languages without a segmenter machine:
// pieces between white space and punctuation, or character n-grams of them,
// as the unsupported-language configuration says for the language.
class veld_implementation : public token_chain_segmentation {
public:
    veld_implementation(const resource_configuration_interface& config, const segment_interface& segment,
                        const char* language);
    ~veld_implementation() override;

private:
    void tokenize_using_veld(const text& unit, uint start);
    void tokenize_using_ngrams(const character* c, uint n, uint start);
    bool is_separator(uint c) const;

    platform_implementation* s_implementation;
    suballocator s_arena;
    const unsupported_config* s_config;
    char_ptr s_language;
    uint s_ngram_order;
    bool s_whitespace;
    bool s_punctuation;
};

// The language of the segment's first language setting.
const char* get_language(const segment_interface& segment);
// The resource spec of a simple lexicon spec.
const resource_spec_interface* safely_get_simple_spec(const lexicon_spec& spec);

}  // namespace ostrale

#endif
