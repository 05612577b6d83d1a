// The English stemming lexicon from WordNet and word lists.
//
// Every WordNet lemma of one word (multiword lemmas never reach a one-word
// stemmer) gets its stems: the lemma itself and, where WordNet links it to
// a shorter word it is derived from by a suffix (the "+" pointers of the
// data files: happiness -> happy, kingdom -> king), that word too. The
// lemma's forms get the same stems: its exception-list forms (went, geese)
// and its regular forms by part of speech (nouns: plural; verbs: -s, -ing,
// -ed and the archaic -eth and -est; adjectives and adverbs: -er and -est,
// only where a word list has them). Where the spelling rules allow several
// forms (stopped or stoped, potatoes or potatos) those of the word lists are
// taken, else the rule's default. A lemma with exception forms of a kind
// (sang, sung) gets no regular forms of that kind (singed belongs to singe).
//
// Word-list words that WordNet lacks are added, possessives (king's) aside:
// a word that is a regular form of a WordNet lemma by its ending (dreamed
// -> dream) gets that lemma's stems, and any other word is its own stem
// (thee, whosoever).
//
// Further exception lists (lines "FORM BASE [BASE...]", as WordNet's own)
// give any form the stems of its bases: the project's list of archaic forms
// (hath -> have), or a user's.
#ifndef OSTRALE_TOOLS_WORDNET_H
#define OSTRALE_TOOLS_WORDNET_H

#include <string>
#include <utility>
#include <vector>

#include "ostdata.h"
#include "stemmer_source.h"

namespace ostrale_data {

struct wordnet_sources {
    // Per part of speech, 'n' noun, 'v' verb, 'a' adjective, 'r' adverb:
    // the index files (index.noun ...), the exception lists (noun.exc ...)
    // and the data files (data.noun ...; their derivational links).
    std::vector<std::pair<char, source>> index, exceptions, data;
    std::vector<source> extra_exceptions;
    std::vector<source> word_lists;  // one word a line
    bool derivation = true;          // stems from derivational links
};

struct wordnet_stats {
    size_t lemmas = 0, derived = 0, list_words = 0, list_added = 0;
};

// The stems of every form. Throws source_error at a malformed line.
stem_table wordnet_stems(const wordnet_sources& sources, const progress_fn& progress = nullptr,
                         wordnet_stats* stats = nullptr);

// The English stemmer file (english-deriv.stemmer).
std::string compile_wordnet_stemmer(const wordnet_sources& sources, const progress_fn& progress = nullptr,
                                    wordnet_stats* stats = nullptr);

}  // namespace ostrale_data

#endif
