// Word segmentation: the token chain of a segment for every language but
// Japanese and Chinese, and the holder of a lent finite-state lexicon that
// the segmentation and the term grouping share.
#ifndef OSTRALE_WORDSEG_H
#define OSTRALE_WORDSEG_H

#include "ostrale-analysis.h"
#include "ostrale-charptr.h"
#include "ostrale-platform-implementation.h"

namespace ostrale {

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

}  // namespace ostrale

#endif
