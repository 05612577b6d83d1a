// Where the words (bunsetsu) of a morpheme sequence end and which morphemes
// are their heads: the tags of the morphemes go through a finite-state
// grammar that writes '|' after a morpheme ending a word and '*' after a
// head.
#ifndef OSTRALE_BUNSETU_GROUPER_H
#define OSTRALE_BUNSETU_GROUPER_H

#include <memory>
#include <vector>

#include "fsmlexicon.h"
#include "ostrale-text.h"

namespace ostrale {

struct morph_info {
    uchar head;      // the morpheme is a head of its word
    uchar word_end;  // a word ends after the morpheme
};

class bunsetu_grouper {
public:
    static const uint scratch_size = 2048;

    explicit bunsetu_grouper(fsm_lexicon& lexicon);
    bunsetu_grouper(const bunsetu_grouper&) = delete;
    bunsetu_grouper& operator=(const bunsetu_grouper&) = delete;

    // One morpheme by its tag name: tag open, '^', the name's bytes, tag close.
    void add(const char* tag_name);
    // One morpheme by its tag's lookup text, taken as it is.
    void add_tag(const text& lookup_text);
    void group();
    void mark_head_word();
    // Empties input and marks for the next sequence.
    void clear() {
        input.clear();
        marks.clear();
    }

    const character separator;
    const character end_marker;
    std::vector<character> input;
    std::vector<morph_info> marks;

private:
    // Sets the flag of morpheme k - 1 for each mark character after the
    // k-th end marker of the first result; false when there was none.
    bool lookup_marks(uint mark, uchar morph_info::*flag);

    fsm_lexicon& c_lexicon;
    start_state_code c_start;
    std::unique_ptr<char[]> c_scratch;
};

}  // namespace ostrale

#endif
