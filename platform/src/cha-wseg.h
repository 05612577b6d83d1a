// Word segmentation for Japanese and Chinese: the segment's text as UTF-8,
// cut into sentences, each sentence into morphemes over the lattice, the
// morphemes grouped into words by the bunsetsu grammar; one token per word,
// and on request its tag (from its head morpheme) and its stem.
#ifndef OSTRALE_CHA_WSEG_H
#define OSTRALE_CHA_WSEG_H

#include <memory>
#include <vector>

#include "bunsetu-grouper.h"
#include "cha-lattice.h"
#include "cha-lexicon.h"
#include "cha-text-map.h"
#include "ostrale-analysis.h"
#include "ostrale-plaintext-config.h"
#include "wordseg.h"

namespace ostrale {

// The header of a chain linked through next: first, last and count.
template <class T>
struct chain_list {
    chain_list() : first(nullptr), last(nullptr), count(0) {}
    void append(T* t) {
        if (last)
            last->next = t;
        else
            first = t;
        last = t;
        ++count;
    }
    T* first;
    T* last;
    uint count;
};
typedef chain_list<tag_assignment> tag_list_type;
typedef chain_list<term> stem_list_type;

// A CJK lexicon lent by the platform until the holder goes.
class lent_cha_lexicon {
public:
    lent_cha_lexicon(platform_implementation& platform, const resource_configuration_interface& config,
                     const lexicon_spec& spec, const char* language, const char* encoding)
        : c_platform(platform), c_lexicon(&platform.get_cha_lexicon(config, spec, language, encoding)) {}
    lent_cha_lexicon(const lent_cha_lexicon&) = delete;
    lent_cha_lexicon& operator=(const lent_cha_lexicon&) = delete;
    ~lent_cha_lexicon();
    cha_lexicon& get() const { return *c_lexicon; }

private:
    platform_implementation& c_platform;
    cha_lexicon* c_lexicon;
};

// The character class of a term: 1 punctuation only, 2 word characters
// only, 0 otherwise (digits, mixtures, anything else).
term::attribute_type cha_attribute(const character* c, uint n);
bool cha_is_punctuation_char(uint c);
// A term of white space only (never one of word characters).
bool cha_is_space_token(const term& t);
// The tag bytes of a name up to its first '+', each as a signed byte.
void append_main_tag(std::vector<character>& out, const char* name);
// The main tag of a word into out (empty at the start): with search, the
// main part of the first head morpheme's tag (heads marked by the grouper),
// a numeric head followed by '_' and the main part of the first later tag
// beginning with "Case"; without search, or when no head was marked, the
// first morpheme's. Returns the morpheme whose tag leads the text.
const morph* word_main_tag(const std::vector<const morph*>& morphs, const tag_table& tags, bunsetu_grouper& heads,
                           bool search, std::vector<character>& out);
// The stem bytes of one morpheme: its base form, or its stem plus the
// basic ending of its conjugation type.
void append_stem_bytes(std::vector<uchar>& out, const uchar* surface, const morph& m, const conjugation_table& forms);

class cha_wseg_implementation : public term_segmentation_interface {
public:
    cha_wseg_implementation(const resource_configuration_interface& config, const segment_interface& segment,
                            const char* language, const char* encoding, bool tagging, bool stemming, bool basic);
    ~cha_wseg_implementation() override;

    const term* first_term() const override { return c_tokens.first; }
    term* first_term() override { return c_tokens.first; }
    const term* end_term() const override { return nullptr; }
    term* end_term() override { return nullptr; }
    uint token_number_limit() const override { return c_next_term; }
    uint term_number_limit() const override { return c_next_term; }
    platform_interface& get_platform() const override { return *c_platform_interface; }

    bool found(const tag_assignment& t) const;
    // Entry n: the tag assignment (stem) of the token numbered n, or null.
    const std::vector<tag_assignment*>& tags_by_term() const { return c_tag_table; }
    const std::vector<term*>& stems_by_term() const { return c_stem_table; }
    uint next_tag_number() const { return c_next_tag; }
    const char* language() const { return c_language; }
    const char* encoding() const { return c_encoding; }
    uint next_stem_number() const { return c_next_stem; }
    const tag_assignment* first_tag() const { return c_tags.first; }
    const term* first_stem() const { return c_stems.first; }

private:
    void make_terms();
    void get_ccj_tokens(uint start, uint end);
    void create_words(const path* head);
    void create_basic_morphemes(const path* head);
    // Also lists the word's nodes for store_tag and store_stem.
    term* make_term(const path* first, const path* last);
    void store_tag(term* t);
    void store_stem(term* t);
    tag_assignment* make_tag_assignment(term* t, const std::vector<character>& tag);
    term* make_stem_term(const std::vector<uchar>& bytes, term* token);
    const morph& morph_of(const path* p) const;
    const pos_entry& tag_of(const path* p) const;

    const segment_interface& c_segment;
    platform_interface* c_platform_interface;
    platform_implementation* c_platform;
    suballocator c_arena;
    const char* c_language;
    const char* c_encoding;
    std::unique_ptr<lent_cha_lexicon> c_lexicon;
    std::unique_ptr<fsm_lexicon_resource> c_bunsetu;
    const tag_table* c_tag_set;
    const matrix_table* c_matrix;
    std::unique_ptr<bunsetu_grouper> c_word_grouper;
    bool c_tagging;
    bool c_stemming;
    bool c_japanese;
    std::unique_ptr<fsm_lexicon_resource> c_tagger;
    std::unique_ptr<bunsetu_grouper> c_tag_grouper;
    std::unique_ptr<fsm_lexicon_resource> c_stemmer;
    std::unique_ptr<bunsetu_grouper> c_stem_grouper;
    const conjugation_table* c_forms;
    const wordseg_config* c_config;
    std::unique_ptr<utf8_text_to_doc_map> c_map;
    std::unique_ptr<cha_morph_tokenizer> c_tokenizer;
    std::vector<bool> c_found;
    token_list_type c_tokens;
    tag_list_type c_tags;
    stem_list_type c_stems;
    uint c_next_term;
    uint c_next_tag;
    uint c_next_stem;
    std::vector<tag_assignment*> c_tag_table;
    std::vector<term*> c_stem_table;
    std::vector<uint> c_breaks;
    bool c_basic;
    const uchar* c_buffer;
    // Working buffers of one word, reused.
    std::vector<character> c_tag_text;
    std::vector<uchar> c_stem_bytes;
    std::vector<const path*> c_nodes;
    std::vector<const morph*> c_word_morphs;
};

}  // namespace ostrale

#endif
