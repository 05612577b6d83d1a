// The analysis records and the walk over a language setting's sentences.
#include "ostrale-analysis.h"

#include <cstring>

namespace ostrale {

// Covers the tokens from first up to, but not including, end_token_. The member end is initialised
// from start, so start has to be declared ahead of it in the class. An empty range or a null first
// token leaves both equal.
sentence::sentence(const term* first, const term* end_token_, bool title_, bool query_, uint number)
    : next(nullptr),
      alternative(nullptr),
      first_token(first),
      end_token(end_token_),
      title(title_),
      query(query_),
      s_number(number),
      start(first ? first->start : 0),
      end(start) {
    if (!first || first == end_token_) return;
    // Finds the last token inside the range, stopping at the end of the chain if end_token_ is
    // never met. With tokens ending at 3, 8 and 12 and end_token_ being the third, end becomes 8.
    const term* last = first;
    while (last->next && last->next != end_token_) last = last->next;
    end = last->end;
}

// Picks the first setting that covers a non-empty stretch. If all are empty the first one is
// returned, and with no settings at all that is the end iterator, so compare before dereferencing.
sequence<language_setting>::const_iterator leading_language_setting(const language_interface& settings) {
    const sequence<language_setting>::const_iterator end = settings.end_language_setting();
    for (sequence<language_setting>::const_iterator l = settings.first_language_setting(); l != end; ++l)
        if (l->start() < l->end()) return l;
    return settings.first_language_setting();
}

// Queues nothing yet: next_sentence returns null until reset has chosen a setting. The flags are
// indexed by sentence number, one for each number below the limit.
sentence_iterator::sentence_iterator(suballocator& arena, const document_analysis_interface& analysis)
    : s_analysis(analysis),
      s_visited(nullptr),
      s_visited_size(analysis.sentence_number_limit()),
      s_head(0),
      s_setting(analysis.first_language_setting()) {
    if (s_visited_size) {
        s_visited = static_cast<bool*>(arena.allocate(s_visited_size));
        std::memset(s_visited, 0, s_visited_size);
    }
}

void sentence_iterator::reset(sequence<language_setting>::const_iterator setting) {
    s_setting = setting;
    // Clears only the flags set during the last walk, so the cost follows the sentences visited
    // and not the size of the table.
    for (const sentence* s : s_visited_list) s_visited[s->number()] = false;
    s_visited_list.clear();
    if (s_head == s_queue.size()) {
        s_queue.clear();
        s_head = 0;
    }
    const sentence* first = s_analysis.first_sentence(setting);
    if (first != s_analysis.end_sentence(setting)) s_queue.push_back(first);
}

// Walks breadth first over next and alternative links. Sentences are marked when queued, not when
// returned, so one reachable by two paths is queued once: if A has next B and alternative C, and C
// also leads to B, the order is A, B, C.
const sentence* sentence_iterator::next_sentence() {
    if (s_head == s_queue.size()) return nullptr;
    const sentence* s = s_queue[s_head++];
    if (s_head == s_queue.size()) {
        // Nothing else waits: start the queue over so it never outgrows the
        // widest stretch of the walk.
        s_queue.clear();
        s_head = 0;
    }
    const sentence* end = s_analysis.end_sentence(s_setting);
    if (s->next && s->next != end && !is_visited(s->next)) {
        mark_visited(s->next);
        s_queue.push_back(s->next);
    }
    if (s->alternative && !is_visited(s->alternative)) {
        mark_visited(s->alternative);
        s_queue.push_back(s->alternative);
    }
    return s;
}

bool sentence_iterator::is_visited(const sentence* s) const {
    OSTRALE_CHECK(s->number() < s_visited_size, "sentence-iterator");
    return s_visited[s->number()];
}

void sentence_iterator::mark_visited(const sentence* s) {
    OSTRALE_CHECK(s->number() < s_visited_size, "sentence-iterator");
    s_visited[s->number()] = true;
    s_visited_list.push_back(s);
}

}  // namespace ostrale
