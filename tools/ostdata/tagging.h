// The compilers of English part-of-speech data: the tagger lexicon (every
// word form with its possible tags), the guesser for words the lexicon
// lacks, the hidden Markov model and the noun-phrase grammar. Their inputs
// are text: a tag set, a hand-written list of closed-class words, WordNet's
// database files and plain word lists, training text or a tagged corpus.
//
// Everything here is deterministic: the same sources give the same bytes.
#ifndef OSTRALE_TOOLS_OSTDATA_TAGGING_H
#define OSTRALE_TOOLS_OSTDATA_TAGGING_H

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ostdata.h"

namespace ostrale_data {

// The order the model reader sorts tag names in: the shorter first, then
// byte by byte.
struct tag_less {
    bool operator()(const std::string& a, const std::string& b) const {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    }
};
using tag_list = std::set<std::string, tag_less>;

// A tag set: lines TAG<TAB>COARSE<TAB>DESCRIPTION; "#" starts a comment
// line. Returns the tags with their coarse classes.
std::map<std::string, std::string> read_tag_set(const source& s);

// Word forms with their tags.
using tag_lexicon = std::map<std::string, tag_list>;

// Lines WORD<TAB>TAG [TAG...]; "# " (or a lone "#") starts a comment line;
// \uXXXX in a word is the character of that code. Every tag must be in
// the tag set when one is given (an empty set checks nothing).
tag_lexicon read_tagged_words(const source& s, const std::map<std::string, std::string>& tags);

// The sources of an English tagger lexicon.
struct lexicon_sources {
    source closed;                   // the closed-class list (read_tagged_words)
    std::string wordnet;             // WordNet's dict directory (data.noun, verb.exc, ...); empty: none
    std::vector<source> word_lists;  // one word a line
};

// The lexicon: the closed-class words with exactly their listed tags;
// WordNet's lemmas of every other word as Nn, Vb and Vb-Pres, Adj, Adv
// (a capitalised noun as Nn-Prop); their inflected forms, irregular ones
// from WordNet's exception lists and regular ones when a word list has
// them; a capitalised word of a word list that is nothing else as Nn-Prop;
// the possessives ('s) a word list has of nouns and names, with the noun's
// tag. A word in digits is Nn-Num alone, and the capitalised spelling of a
// closed-class word gets nothing from WordNet or the lists (He is no
// element): case normalization finds it under its small letters.
tag_lexicon build_english_lexicon(const lexicon_sources& sources, const std::map<std::string, std::string>& tags,
                                  const progress_fn& progress = nullptr);

// The finite-state file of a lexicon: a strict acceptor of the words with
// their tags.
std::string compile_tag_lexicon(const tag_lexicon& lexicon, const progress_fn& progress = nullptr);

// The guesser's words: the numbers written in digits from 0 to 9999 as
// Nn-Num and the ordinals 1st to 100th as Adj-Ord, with the entries of
// the given lists added.
tag_lexicon english_guesser_words(const std::vector<tag_lexicon>& extra);

// The glosses and examples of WordNet's data files as plain text, one
// sentence a line (a definition without a final stop gets one).
std::string wordnet_gloss_text(const std::string& dir);

// --- the model -------------------------------------------------------------
// A hidden Markov model over ambiguity classes, as counts and as the file
// the kit reads.
struct hmm_counts {
    std::vector<std::string> tags;                     // in tag_less order
    std::vector<std::vector<std::string>> classes;     // class 0 first; each sorted by tag_less
    std::vector<double> initial;                       // per tag
    std::vector<std::vector<double>> transition;       // [previous][next]
    std::vector<std::map<unsigned, double>> emission;  // per class: tag -> count
};

// One sentence of a tagged corpus: (word, tag) pairs.
using tagged_sentence = std::vector<std::pair<std::string, std::string>>;

// Lines of WORD/TAG pairs, one sentence a line (the last "/" of a pair
// splits it). "#" starts a comment line.
std::vector<tagged_sentence> read_tagged_corpus(const source& s);

// Counts from a tagged corpus. A word's class is the set of tags it has in
// the corpus, together with its tags in the lexicon when the lexicon knows
// it. Class 0, the class of words nobody knows, holds the tags of the
// words seen once (every tag when there are none) and takes their tokens'
// counts as well. The other classes follow in tag_less order of their
// sorted tag names.
hmm_counts count_tagged(const std::vector<tagged_sentence>& corpus, const tag_lexicon& lexicon);

// The words of plain text cut as the English analysis cuts them: blanks
// part words, leading and trailing punctuation and the clitics n't 's 're
// 've 'll 'd 'm are words of their own; a sentence ends after . ! or ?.
std::vector<std::vector<std::string>> split_sentences(const std::string& text);

// A word's candidate tags: its own tags in the lexicon, with those of its
// all-lower-case spelling; the guesser's when the lexicon has neither.
tag_list candidate_tags(const std::string& word, const tag_lexicon& lexicon, const tag_lexicon& guesser);

// Lexicon-constrained training on plain sentences (Baum-Welch): every
// word's tags are limited to its candidates, a word without candidates
// takes those of class 0, the open-class tags given. The classes are class
// 0 and every tag set of the lexicon and the guesser.
//
// The start: a token's weight is shared out evenly over the families
// (coarse classes, from `families`; a tag without one is its own) of its
// candidates, then evenly over the tags of each family, so a word that is
// a noun or a verb is not taken for a verb twice as often because verbs
// have a base and a present tense; transitions start from the pairs of
// neighbours that have one candidate each.
hmm_counts train_em(const std::vector<std::vector<std::string>>& sentences, const tag_lexicon& lexicon,
                    const tag_lexicon& guesser, const tag_list& open_tags, const std::vector<std::string>& all_tags,
                    unsigned iterations, const progress_fn& progress = nullptr,
                    const std::map<std::string, std::string>& families = {});

// The model file: log-probabilities (natural logarithm times 100, rounded,
// at most -1) smoothed by adding `smoothing` to every transition and
// initial count and `smoothing` shared out over the classes of a tag.
std::string write_hmm(const hmm_counts& counts, double smoothing, const std::string& description);

// --- the grouper -------------------------------------------------------------
// A grammar: lines TYPE: ITEM ITEM ... [LEFT ITEM...] [RIGHT ...]
// [LEFT-NOT ...] [RIGHT-NOT ...]. An item is a tag, or alternatives (A|B|C)
// or a name @SET defined by a line "@SET = A B C"; an item may end in ?
// (once or not), {M,N} (M to N times) or {N}. Every pattern the items
// spell becomes one path of the machine; tags must be in the tag set.
std::string compile_grouper(const source& grammar, const std::map<std::string, std::string>& tags,
                            size_t* pattern_count = nullptr);

// The command line of the part-of-speech commands (tagging_main.cpp).
bool is_tagging_command(const std::string& command);
const char* tagging_usage();
int tagging_main(int argc, char** argv);

}  // namespace ostrale_data

#endif
