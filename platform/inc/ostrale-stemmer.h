// Stemming one word: a per-language resource holding a stemming lexicon
// borrowed from the platform, and a per-word object that looks the word up
// in a few case variants and keeps its sorted, unique stems.
#ifndef OSTRALE_STEMMER_H
#define OSTRALE_STEMMER_H

#include "ostrale-list.h"
#include "ostrale-platform-interface.h"
#include "ostrale-resource-configuration.h"
#include "ostrale-text.h"

namespace ostrale {

// Which case variants of the word are looked up; values outside 0 to 4
// behave like 3 (the word only).
enum input_case : int {
    input_case_mixed = 0,
    input_case_lower_initial = 1,
    input_case_raise = 2,
    input_case_as_is = 3,
    input_case_folded = 4
};

class word_stemmer_resource_interface {
public:
    virtual ~word_stemmer_resource_interface() {}
};

// The handle make_stem_word takes: the resource make_word_stemmer_resource
// returned. It does not own the resource.
class word_stemmer_resource {
public:
    explicit word_stemmer_resource(word_stemmer_resource_interface* resource) : s_resource(resource) {}
    word_stemmer_resource_interface* get() const { return s_resource; }

private:
    word_stemmer_resource_interface* s_resource;
};

class stem_word_interface {
public:
    virtual sequence<text>::const_iterator first_stem() const = 0;
    virtual sequence<text>::const_iterator end_stem() const = 0;
    virtual uint count() const = 0;
    // True when the lexicon knew some variant of the word.
    virtual bool found() const = 0;
    virtual ~stem_word_interface() {}
};

// decompose false keeps compounds whole, with '#' replaced by delimiter;
// true splits stems at '#'. tagged picks the configuration's tagged stemmer.
word_stemmer_resource_interface* make_word_stemmer_resource(platform_interface& platform,
                                                            const resource_configuration_interface& configuration,
                                                            const char* language, const char* encoding, bool decompose,
                                                            character delimiter, bool tagged);
void delete_word_stemmer_resource(word_stemmer_resource_interface* resource);

// The stems live as long as the object and the word.
stem_word_interface* make_stem_word(const text& word, input_case variants, word_stemmer_resource& resource);
void delete_stem_word(stem_word_interface* stems);

}  // namespace ostrale

#endif
