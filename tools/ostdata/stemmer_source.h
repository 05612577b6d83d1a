// Stemming lexicons: a transducer from each word form to each of its stems,
// as the kit's one-word stemmer looks them up. Forms and stems are kept in
// the form the kit's decoder gives text (the letters U+00C0..U+00FF split
// into a base letter and a combining mark) with A..Z lowered, since the
// stemmer asks first for the lower-case form of a word.
#ifndef OSTRALE_TOOLS_STEMMER_SOURCE_H
#define OSTRALE_TOOLS_STEMMER_SOURCE_H

#include <map>
#include <set>
#include <string>

#include "ostdata.h"

namespace ostrale_data {

// A text in the decoder's form, A..Z lowered.
std::u32string stemmer_form(const std::u32string& text);

class stem_table {
public:
    // A stem of a form; both are taken to stemmer_form. Repeats count once.
    void add(const std::u32string& form, const std::u32string& stem);
    bool has(const std::u32string& form) const;
    const std::set<std::u32string>* stems_of(const std::u32string& form) const;

    size_t forms() const { return s_stems.size(); }
    size_t pairs() const { return s_pairs; }
    const std::map<std::u32string, std::set<std::u32string>>& entries() const { return s_stems; }

    // The transducer (analyzer machine: form -> stem), in sorted order so
    // the same table always gives the same bytes.
    std::string build(const progress_fn& progress = nullptr) const;

private:
    std::map<std::u32string, std::set<std::u32string>> s_stems;
    size_t s_pairs = 0;
};

}  // namespace ostrale_data

#endif
