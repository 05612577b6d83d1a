// The stemmers of the languages with a hunspell dictionary: every form the
// dictionary's affix rules generate from its entries, each with the entry
// it comes from as its stem. The reader takes what the installed
// dictionaries use: SET (converted to UTF-8), FLAG long, num and UTF-8, AF
// flag aliases, PFX and SFX rules with strip texts and conditions, cross
// products of a prefix and a suffix, twofold suffixes and prefixes with
// suffixes through continuation classes, and the flags NEEDAFFIX,
// CIRCUMFIX, ONLYINCOMPOUND and FORBIDDENWORD. Morphological fields (and
// AM aliases) are skipped; compounds are not generated.
#ifndef OSTRALE_TOOLS_OSTDATA_HUNSPELL_H
#define OSTRALE_TOOLS_OSTDATA_HUNSPELL_H

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ostdata.h"

namespace ostrale_data {

// A form and its stem, both UTF-8.
using stem_pair = std::pair<std::string, std::string>;

struct hunspell_options {
    // Entries i with i % hold_out_every == hold_out_index (counting the
    // .dic lines that hold an entry, from 0) are left out, so that a
    // benchmark can measure on entries the build has not seen; 0 keeps all.
    unsigned hold_out_every = 0, hold_out_index = 0;
    // An elision prefix (one that ends with an apostrophe, as Italian's
    // "dell'") only before the entry itself, never in a cross product with
    // a suffix: the Italian dictionary would give it before every enclitic
    // verb form, some ten million forms no text holds.
    bool bare_elision = false;
    // Given, an entry whose flags cannot be read is skipped and reported
    // here ("FILE:LINE: ..."), as hunspell itself skips it; else it throws.
    std::function<void(const std::string&)> skipped_entry;
};

// Every form of the dictionary with its stem, sorted and unique. Throws
// source_error with the file and line for a line it cannot read.
std::vector<stem_pair> expand_hunspell(const source& aff, const source& dic, const hunspell_options& options = {},
                                       const progress_fn& progress = nullptr);

// The entries left out by the options, each with its forms: for the
// benchmark's held-out measure.
std::vector<std::vector<std::string>> held_out_hunspell(const source& aff, const source& dic,
                                                        const hunspell_options& options);

// A text in the form the kit's decoder gives: the Latin-1 letters
// U+00C0..U+00FF that have a canonical decomposition become the base
// letter and the combining mark.
std::string kit_decomposed(const std::string& utf8);

// The stemmer file: a transducer from each form to each of its stems, in
// the decomposed form, so that a word stems as the decoder hands it over.
std::string compile_hunspell_stemmer(const std::vector<stem_pair>& pairs, const progress_fn& progress = nullptr);

}  // namespace ostrale_data

#endif
