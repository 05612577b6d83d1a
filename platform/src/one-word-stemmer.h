// The one-word stemmer's implementation classes and the helpers its
// algorithm is made of; users go through ostrale-stemmer.h.
#ifndef OSTRALE_ONE_WORD_STEMMER_H
#define OSTRALE_ONE_WORD_STEMMER_H

#include "lexicon.h"
#include "ostrale-charptr.h"
#include "ostrale-stemmer.h"

namespace ostrale {

class word_stemmer_resource_implementation : public word_stemmer_resource_interface {
public:
    word_stemmer_resource_implementation(platform_interface& platform,
                                         const resource_configuration_interface& configuration, const char* language,
                                         const char* encoding, bool decompose, character delimiter, bool tagged);
    ~word_stemmer_resource_implementation() override;

    lexicon& get_lexicon() const { return *s_lexicon; }
    character delimiter() const { return s_delimiter; }
    bool replaces_delimiters() const { return s_replace_delimiters; }
    bool is_korean() const { return s_is_korean; }
    // The lexicon's root when it is one finite-state lexicon, as a stemming
    // lexicon usually is, else null.
    simple_fsm_spec_lookup* plain_root() const { return s_plain_root; }

private:
    platform_implementation* s_platform;
    char_ptr s_language;
    char_ptr s_encoding;
    const lexicon_spec* s_spec;
    lexicon* s_lexicon;
    character s_delimiter;
    bool s_replace_delimiters;
    bool s_is_korean;
    simple_fsm_spec_lookup* s_plain_root;
};

class stem_word_implementation : public stem_word_interface {
public:
    stem_word_implementation(const text& word, input_case variants, word_stemmer_resource& resource);
    // Stems another word in this object's storage, answering as a new
    // object would: the stems of the last word are gone.
    void restem(const text& word, input_case variants, word_stemmer_resource& resource);

    sequence<text>::const_iterator first_stem() const override { return s_stems.begin(); }
    sequence<text>::const_iterator end_stem() const override { return s_stems.end(); }
    uint count() const override;
    bool found() const override { return s_found; }

private:
    alignas(16) char s_buffer[512];  // the arena's first block: a short word takes no heap block
    suballocator s_arena;
    sequence<text> s_stems;
    bool s_found;
};

// Appends to out the stems of word (the algorithm of make_stem_word);
// returns whether the lexicon knew some variant.
bool get_stems(const text& word, input_case variants, word_stemmer_resource& resource, suballocator& arena,
               sequence<text>& out);

// ASCII case changes into new texts from the arena.
text make_lowercase_word(const text& word, suballocator& arena);
text make_uppercase_word(const text& word, suballocator& arena);
text make_init_lowercase_word(const text& word, suballocator& arena);
text make_init_uppercase_word(const text& word, suballocator& arena);
bool is_init_cap(const text& word);
bool is_all_capitalized(const text& word);

class stemmer_utils {
public:
    // Longer than 6 and opening with the embedded tag ^CPD.
    static bool has_CPD_prefix(sequence<text>::iterator stem);
    // The shortest text of a non-empty list, the first on ties.
    static text find_shortest_stem(sequence<text>& stems);
    // Inserts before stem its pieces between delimiters; false, inserting
    // nothing, when it holds no delimiter.
    static bool decompose_stem(sequence<text>::iterator stem, character delimiter);
    // In place; a text that starts with from is left alone.
    static void replace_delim(character* characters, uint length, character from, character to);
};

}  // namespace ostrale

#endif
