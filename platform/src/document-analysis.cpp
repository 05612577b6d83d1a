// Document analysis.
#include "document-analysis.h"

#include <algorithm>
#include <new>

#include "analysis-characters.h"
#include "ostrale-character-utils.h"
#include "ostrale-failure.h"

namespace ostrale {

using analysis_characters::category;
using analysis_characters::is_cjk_language;

namespace {

const uint quotation_mark = 0x22, apostrophe = 0x27, grave_accent = 0x60;

bool one(const text& t, uint c) { return t.length() == 1 && t.characters()[0].code() == c; }
bool two(const text& t, uint c) {
    return t.length() == 2 && t.characters()[0].code() == c && t.characters()[1].code() == c;
}

}  // namespace

// --- character tests -----------------------------------------------------------------

bool document_analysis_implementation::is_open_paren(const text& t) {
    if (t.length() == 1) {
        uint c = t.characters()[0].code(), k = category(c);
        return c == '<' || c == grave_accent || k == unicode_character_utils::Ps || k == unicode_character_utils::Pi;
    }
    return two(t, grave_accent);
}

bool document_analysis_implementation::is_close_paren(const text& t) {
    if (t.length() == 1) {
        uint c = t.characters()[0].code(), k = category(c);
        return c == '>' || k == unicode_character_utils::Pe || k == unicode_character_utils::Pf;
    }
    return two(t, apostrophe);
}

bool document_analysis_implementation::is_sent_end(const text& t) {
    // Marks that may trail a sentence's final punctuation. Longer terms such as "**" don't count.
    if (t.length() != 1) return false;
    uint c = t.characters()[0].code();
    return c == '*' || c == '+' || c == 0x2020 || c == 0x2021 || c == 0x2122;
}

// Asking changes the answer: a yes also marks the quote as open, so the same term asked again gets
// no. The conditions below place it last, so the state moves only when the other tests didn't
// decide.
bool document_analysis_implementation::is_open_quote(const text& t) {
    if (one(t, quotation_mark) && !s_double_quote_open) return s_double_quote_open = true;
    if (one(t, apostrophe) && !s_single_quote_open) return s_single_quote_open = true;
    return false;
}

// The counterpart of is_open_quote: it says yes only while such a quote is open, and then clears
// the flag. The two kinds of quote are tracked apart.
bool document_analysis_implementation::is_close_quote(const text& t) {
    if (one(t, quotation_mark) && s_double_quote_open) {
        s_double_quote_open = false;
        return true;
    }
    if (one(t, apostrophe) && s_single_quote_open) {
        s_single_quote_open = false;
        return true;
    }
    return false;
}

bool document_analysis_implementation::is_upper_case(uint c) {
    // Covers A to Z and the ligatures at 0xC6 and 0x152; an accented capital such as 0xC9 isn't
    // one here. is_lower_case and convert_to_lowercase cover the matching set.
    return (c >= 'A' && c <= 'Z') || c == 0xC6 || c == 0x152;
}

bool document_analysis_implementation::is_lower_case(uint c) {
    return (c >= 'a' && c <= 'z') || c == 0xE6 || c == 0x153;
}

bool document_analysis_implementation::is_punctuation_or_number(const text& t) {
    // The first range holds the digits too, so "1990," passes and "3rd" fails on its letters. An
    // empty text passes.
    for (uint i = 0; i < t.length(); ++i) {
        uint c = t.characters()[i].code();
        bool inside = (c >= 0x21 && c <= 0x40) || (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E) ||
                      (c >= 0xA1 && c <= 0xBF) || (c >= 0x2010 && c <= 0x2027) || (c >= 0x2030 && c <= 0x2046);
        if (!inside) return false;
    }
    return true;
}

bool document_analysis_implementation::is_paren_pair(const text& opening, const text& closing) {
    if (opening.length() == 1 && closing.length() == 1) {
        uint a = opening.characters()[0].code(), b = closing.characters()[0].code();
        return (a == quotation_mark && b == quotation_mark) || (a == apostrophe && b == apostrophe) ||
               (a == grave_accent && b == apostrophe) || (a == '<' && b == '>') ||
               unicode_character_utils::is_punctuation_pair(a, b);
    }
    return two(opening, grave_accent) && two(closing, apostrophe);
}

uint document_analysis_implementation::convert_to_lowercase(uint c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c == 0xC6) return 0xE6;
    if (c == 0x152) return 0x153;
    return c;
}

// Reads the cursor through current_setting_is_cjk, so the caller must first fetch the
// configuration of the same term, which moves the cursor there. In a CJK setting the answer is yes
// whatever the term.
bool document_analysis_implementation::is_sent_start(const text& t, const analysis_language_config& config) const {
    if (is_open_paren(t) || config.is_sentence_start(t)) return true;
    if (t.length()) {
        uint c = t.characters()[0].code();
        if (is_upper_case(c) || (c >= '0' && c <= '9')) return true;
    }
    return current_setting_is_cjk();
}

// --- construction ------------------------------------------------------------------------

document_analysis_implementation::document_analysis_implementation(const resource_configuration_interface& config,
                                                                   const segment_interface& segment,
                                                                   const term_segmentation_interface& terms)
    : s_config(config),
      s_terms(terms),
      s_end(terms.end_term()),
      s_platform(&segment.get_platform()),
      s_implementation(static_cast<platform_implementation*>(&s_platform->get_implementation())),
      s_arena(1024, 2.0f),
      s_markup_config(&s_implementation->get_analysis_markup_config(config.analysis_markup_config(), "", nullptr)),
      s_language_config(nullptr),
      s_has_alternatives(false),
      s_ambiguity_limit(s_markup_config->sentence_ambiguity_limit()),
      s_token_limit(s_markup_config->sentence_token_limit()),
      s_strip(s_markup_config->strip_unbalanced_quotes()),
      s_sentence_count(0),
      s_paragraph_count(0),
      s_paragraphs(s_arena),
      s_settings(s_arena),
      s_bibliography_first(nullptr),
      s_bibliography_end(nullptr),
      s_document_end(0),
      s_double_quote_open(false),
      s_single_quote_open(false),
      s_visited(terms.term_number_limit(), false),
      s_term_info(terms.term_number_limit(), term_info{false, false, false, false}),
      s_piece_marks(terms.term_number_limit(), 0),
      s_piece_stamp(0),
      s_ending_config(nullptr),
      s_longest_ending(0),
      s_none_holding(false) {
    // A limit of 0 would cut every sentence into empty pieces for ever.
    if (s_token_limit == 0) s_token_limit = 1000;
    for (sequence<language_setting>::const_iterator l = segment.first_language_setting();
         l != segment.end_language_setting(); ++l)
        s_settings.push_back(*l);
    // The cursor starts at the setting that gives the document its language,
    // past settings that hold over no text.
    const sequence<language_setting>::const_iterator leading = leading_language_setting(*this);
    s_current_setting = leading;
    for (sequence<markup>::const_iterator m = segment.first_markup(); m != segment.end_markup(); ++m)
        process_markup_tree(m);
    // Without terms nothing is built and no language setting is required; s_language_config stays
    // null.
    if (!s_terms.first_term()) return;
    if (s_settings.empty())
        throw assertion_failure(s_platform->get_memory_allocator(), "Term does not belong to any language-setting.");
    s_language_config = &s_implementation->get_analysis_language_config(config.analysis_language_config(),
                                                                        leading->language(), nullptr);
    // The order is fixed: the sentence passes read the markup_break flags set here, the list is
    // cut at the flags of determine_sentence_starts, and the ambiguity and paragraph passes walk
    // the finished chain of sentences.
    determine_paragraph_starts();
    determine_sentence_starts();
    construct_sentence_list();
    construct_abbreviation_sentence_ambiguity();
    compute_segment_paragraphs();
    // The passes above may have moved on to another setting's configuration; the leading one is
    // put back for the title and bibliography tests. The cursor itself isn't moved back.
    s_language_config = &s_implementation->get_analysis_language_config(config.analysis_language_config(),
                                                                        leading->language(), nullptr);
    process_sentences();
    determine_language_sentences();
}

document_analysis_implementation::~document_analysis_implementation() {}

// The flags are kept by term number, so the copies made by copy_if_crossed, which take over their
// original's number, share its flags.
document_analysis_implementation::term_info& document_analysis_implementation::info(const term* t) {
    OSTRALE_CHECK(t->number() < s_term_info.size(), "document-analysis");
    return s_term_info[t->number()];
}

// The cursor just moves forward, so terms should be asked about in rising order of start; an
// earlier one is answered with the setting already reached. Running past the last setting throws.
const analysis_language_config& document_analysis_implementation::get_current_language_configuration(const term* t) {
    const sequence<language_setting>::const_iterator end = s_settings.end();
    bool moved = false;
    while (true) {
        sequence<language_setting>::const_iterator next = s_current_setting;
        ++next;
        // A setting that holds over no text judges no term: it is passed
        // over unless it is the last.
        const bool empty = s_current_setting->start() >= s_current_setting->end();
        // A term that starts exactly at the setting's end still counts to it: with an end of 10,
        // start 10 stays and 11 moves on.
        if (t->start <= s_current_setting->end() && !(empty && next != end)) break;
        s_current_setting = next;
        if (s_current_setting == end)
            throw assertion_failure(s_platform->get_memory_allocator(),
                                    "Term does not belong to any language-setting.");
        moved = true;
    }
    if (moved)
        s_language_config = &s_implementation->get_analysis_language_config(s_config.analysis_language_config(),
                                                                            s_current_setting->language(), nullptr);
    return *s_language_config;
}

bool document_analysis_implementation::current_setting_is_cjk() const {
    return s_current_setting != sequence<language_setting>::const_iterator(s_settings.end()) &&
           is_cjk_language(s_current_setting->language());
}

void document_analysis_implementation::process_markup_tree(sequence<markup>::const_iterator top) {
    // Depth first in document order, on a stack of its own: markup may nest
    // deeper than the call stack would allow.
    struct level {
        sequence<markup>::const_iterator at, end;
    };
    std::vector<level> stack;
    sequence<markup>::const_iterator after = top;
    ++after;
    stack.push_back(level{top, after});
    while (!stack.empty()) {
        level& l = stack.back();
        if (l.at == l.end) {
            stack.pop_back();
            continue;
        }
        const markup& m = *l.at;
        // l refers into the stack, so it is advanced before the push_back at the bottom, which may
        // move the levels. m refers to the markup itself and stays valid.
        ++l.at;
        const text& name = m.type_name();
        // A paragraph break is recorded as a sentence break too, so a sentence doesn't run across
        // it. Just the start counts, and an empty markup breaks as well.
        if (s_markup_config->is_paragraph_breaking_markup(name)) {
            s_paragraph_breaks.push_back(m.start());
            s_sentence_breaks.push_back(m.start());
        } else if (s_markup_config->is_sentence_breaking_markup(name)) {
            s_sentence_breaks.push_back(m.start());
        }
        if (m.start() < m.end()) {
            if (s_markup_config->is_title_enclosing_markup(name))
                s_title_ranges.push_back(offset_pair{m.start(), m.end()});
            if (s_markup_config->is_query_enclosing_markup(name))
                s_query_ranges.push_back(offset_pair{m.start(), m.end()});
        }
        // The last such markup visited with an end above 0 wins; 0 is kept as the sign that there
        // is none, which is_bibliography_end tests.
        if (s_markup_config->is_document_enclosing_markup(name) && m.end() > 0) s_document_end = m.end();
        if (m.first_markup() != m.end_markup()) stack.push_back(level{m.first_markup(), m.end_markup()});
    }
}

void document_analysis_implementation::determine_paragraph_starts() {
    // p and s are the next breaks still to place, so both lists are swept once along the terms and
    // their offsets have to be in rising order.
    size_t p = 0, s = 0;
    for (const term* t = s_terms.first_term(); t != s_end; t = t->next) {
        // The flag goes to the first term at or after the break. With breaks at 10 and 12 and
        // terms at 0 and 15, the term at 15 takes both, and p moves on by 2.
        if (p < s_paragraph_breaks.size() && t->start >= s_paragraph_breaks[p]) {
            info(t).paragraph_start = true;
            while (p < s_paragraph_breaks.size() && s_paragraph_breaks[p] <= t->start) ++p;
        }
        if (s < s_sentence_breaks.size() && t->start >= s_sentence_breaks[s]) {
            info(t).markup_break = true;
            while (s < s_sentence_breaks.size() && s_sentence_breaks[s] <= t->start) ++s;
        }
    }
    // Set without regard to markup, so that the text has a paragraph even when no markup breaks
    // it.
    info(s_terms.first_term()).paragraph_start = true;
}

// Passes over the closing marks behind a sentence's final punctuation. With a double quote open,
// the terms . " ) The leave last at the bracket and return The. A term with a markup break ends
// the run, since it starts a sentence of its own, and stop keeps the run within a given sentence.
const term* document_analysis_implementation::skip_sentence_followers(const term* t, const term*& last,
                                                                      const term* stop) {
    last = t;
    const term* u = t->next;
    while (u != s_end && u != stop && !info(u).markup_break &&
           (is_close_paren(u->name()) || is_sent_end(u->name()) || is_close_quote(u->name()))) {
        last = u;
        u = u->next;
    }
    return u;
}

bool document_analysis_implementation::may_break_before(const term* last, const term* u) {
    // Fetching u's configuration moves the cursor to u before the CJK tests here and below read
    // it.
    if (!is_sent_start(u->name(), get_current_language_configuration(u)) && !is_open_quote(u->name())) return false;
    // Outside CJK a gap must follow the mark: after one ending at 12, a term starting at 12
    // doesn't begin a sentence, one at 13 can.
    return current_setting_is_cjk() || u->start != last->end;
}

bool document_analysis_implementation::is_sentence_ending(const analysis_language_config& config, const text& t) {
    // Most terms are longer than every sentence-ending mark: the set is
    // searched only for those that are not.
    if (&config != s_ending_config) {
        // The length is worked out anew when a different configuration object comes in;
        // s_ending_config starts as null, so the first call fills it.
        s_ending_config = &config;
        s_longest_ending = 0;
        for (const text& e : config.sentence_ending_punct_set())
            s_longest_ending = std::max(s_longest_ending, e.length());
    }
    return t.length() <= s_longest_ending && config.is_sentence_ending_punct(t);
}

void document_analysis_implementation::determine_sentence_starts() {
    // Breadth first over the term graph, along next and alternative. A term is marked as visited
    // when it is queued, so paths that meet again don't queue it twice.
    std::vector<const term*> queue;
    size_t head = 0;
    const term* first = s_terms.first_term();
    queue.push_back(first);
    s_visited[first->number()] = true;
    while (head < queue.size()) {
        const term* t = queue[head++];
        const analysis_language_config& config = get_current_language_configuration(t);
        if (is_sentence_ending(config, t->name())) {
            const term* last;
            const term* u = skip_sentence_followers(t, last, nullptr);
            // Both sides of the cut are marked, as construct_sentence_list wants the two flags on
            // neighbouring terms.
            if (u != s_end && !info(u).markup_break && may_break_before(last, u)) {
                info(last).sentence_end = true;
                info(u).sentence_start = true;
            }
            // The walk resumes behind the closing marks; visiting them would flip the quote flags
            // a second time.
            t = last;
        } else if (one(t->name(), quotation_mark)) {
            s_double_quote_open = !s_double_quote_open;
        } else if (one(t->name(), apostrophe)) {
            s_single_quote_open = !s_single_quote_open;
        }
        if (t->alternative && !s_visited[t->alternative->number()]) {
            s_has_alternatives = true;
            queue.push_back(t->alternative);
            s_visited[t->alternative->number()] = true;
        }
        if (t->next != s_end && !s_visited[t->next->number()]) {
            queue.push_back(t->next);
            s_visited[t->next->number()] = true;
        }
    }
}

void document_analysis_implementation::construct_sentence_list() {
    const term* first = s_terms.first_term();
    info(first).sentence_start = true;
    s_visited.assign(s_visited.size(), false);
    const term* sentence_first = first;
    const term* prev = first;
    const term* remembered = nullptr;
    uint count = 1;
    // count is the number of terms from sentence_first up to but not including cur. For terms a b
    // c d cut before c, it is 2 at c, is set to 0, rises to 1 at d and ends as 2.
    for (const term* cur = first->next; cur != s_end; prev = cur, cur = cur->next, ++count) {
        if (cur->alternative) remembered = cur->alternative;
        // Both flags must meet on neighbours of the main chain; a start reached from a term on an
        // alternative path makes no cut by itself.
        bool flagged = info(prev).sentence_end && info(cur).sentence_start;
        if (flagged || info(cur).markup_break) {
            construct_single_sentence(sentence_first, cur, count, flagged && s_has_alternatives && remembered);
            remembered = nullptr;
            sentence_first = cur;
            count = 0;
        }
    }
    construct_single_sentence(sentence_first, s_end, count, s_has_alternatives);
    // At this point s_sentences holds the main chain alone. The ambiguity pass appends more
    // sentences later and links them itself, so this loop can't run after it.
    for (size_t i = 0; i + 1 < s_sentences.size(); ++i) s_sentences[i]->next = s_sentences[i + 1];
    if (!s_sentences.empty()) s_sentences.back()->next = nullptr;
}

void document_analysis_implementation::construct_single_sentence(const term* first, const term* end, uint count,
                                                                 bool alternatives) {
    // With a limit of 1000, 2500 terms give pieces of 1000, 1000 and 500, and exactly 1000 stay
    // whole. The constructor rules out a limit of 0.
    while (count > s_token_limit) {
        const term* piece_end = first;
        for (uint i = 0; i < s_token_limit; ++i) piece_end = piece_end->next;
        term_pair piece = alternatives ? copy_if_crossed(first, piece_end) : term_pair{first, piece_end};
        make_sentence(piece.first, piece.end);
        first = piece_end;
        count -= s_token_limit;
    }
    if (first != end) make_sentence(first, end);
}

// A piece cut by the token limit that an alternative path leaves in its
// middle is made over copies of its terms, without their alternatives.
term_pair document_analysis_implementation::copy_if_crossed(const term* first, const term* end) {
    // The piece's terms are marked with a stamp of their own, by number.
    ++s_piece_stamp;
    const term* last = first;
    for (const term* t = first; t != end; t = t->next) {
        last = t;
        if (t->number() < s_piece_marks.size()) s_piece_marks[t->number()] = s_piece_stamp;
    }
    // A different stamp rules a term out at once. A matching stamp, or a number beyond the marks,
    // is settled by walking the piece.
    auto in_piece = [&](const term* a) {
        if (a->number() < s_piece_marks.size() && s_piece_marks[a->number()] != s_piece_stamp) return false;
        for (const term* p = first; p != end; p = p->next)
            if (p == a) return true;
        return false;
    };
    // An alternative crosses when it ends after the last term's start and isn't a term of the
    // piece. With a last term at 90, one ending at 95 crosses and one ending at 90 doesn't.
    bool crossed = false;
    for (const term* t = first; t != end && !crossed; t = t->next)
        for (const term* a = t->alternative; a && !crossed; a = a->alternative)
            crossed = a->end > last->start && !in_piece(a);
    if (!crossed) return term_pair{first, end};
    term* copy_first = nullptr;
    term* copy_last = nullptr;
    for (const term* t = first; t != end; t = t->next) {
        term* c = new (s_arena.allocate(static_cast<uint>(sizeof(term))))
            term(t->name().characters(), t->name().length(), t->attribute, t->start, t->end, t, t->number());
        if (copy_last)
            copy_last->next = c;
        else
            copy_first = c;
        copy_last = c;
    }
    // The last copy leads on to the original end term, so a walk over the piece stops at the same
    // end as before.
    copy_last->next = const_cast<term*>(end);
    return term_pair{copy_first, end};
}

// Returns null when nothing is left of the range, which callers have to allow for; no number is
// used up then. A sentence made is appended to s_sentences, with its memory in the arena.
sentence* document_analysis_implementation::make_sentence(const term* first, const term* end) {
    if (s_strip) {
        term_pair narrowed = remove_unbalanced_punctuation(first, end);
        first = narrowed.first;
        end = narrowed.end;
    }
    if (first == end) return nullptr;
    sentence* s = new (s_arena.allocate(static_cast<uint>(sizeof(sentence))))
        sentence(first, end, false, false, s_sentence_count++);
    s_sentences.push_back(s);
    return s;
}

term_pair document_analysis_implementation::remove_unbalanced_punctuation(const term* first, const term* end) {
    std::vector<const term*> range;
    for (const term* t = first; t != end; t = t->next) range.push_back(t);
    size_t begin = 0, stop = range.size();
    // The quote tests depend on these flags, so the scan has to start with none open.
    s_double_quote_open = s_single_quote_open = false;
    // Drops opening marks from the left until one has a partner later on. In ( " Hello " . the
    // bracket has none and goes; the quote finds the second one, so the range starts there.
    while (begin < stop && (is_open_paren(range[begin]->name()) || is_open_quote(range[begin]->name()))) {
        bool partnered = false;
        for (size_t k = begin + 1; k < stop && !partnered; ++k) {
            const text& later = range[k]->name();
            partnered = (is_close_paren(later) || is_close_quote(later)) && is_paren_pair(range[begin]->name(), later);
        }
        if (partnered) break;
        ++begin;
    }
    // Nothing but unpartnered opening marks: the empty range makes make_sentence return null, and
    // range[begin] below would be out of bounds.
    if (begin == stop) return term_pair{end, end};
    // Now read from the right, the quote tests swap roles: the trailing quote is met first and
    // counts as open, its earlier partner as close. In Hello " the quote has no partner and is
    // dropped.
    s_double_quote_open = s_single_quote_open = false;
    while (stop > begin && (is_close_paren(range[stop - 1]->name()) || is_open_quote(range[stop - 1]->name()))) {
        bool partnered = false;
        for (size_t k = stop - 1; k-- > 0 && !partnered;) {
            const text& earlier = range[k]->name();
            partnered =
                (is_open_paren(earlier) || is_close_quote(earlier)) && is_paren_pair(earlier, range[stop - 1]->name());
        }
        if (partnered) break;
        --stop;
    }
    // If nothing was cut on the right, the end is the caller's own, since range doesn't hold it.
    return term_pair{range[begin], stop < range.size() ? range[stop] : end};
}

void document_analysis_implementation::construct_abbreviation_sentence_ambiguity() {
    if (s_ambiguity_limit == 0 || s_sentences.empty()) return;
    for (sentence* s = s_sentences.front(); s; s = s->next) {
        const analysis_language_config& config = get_current_language_configuration(s->first_token);
        std::vector<term_pair> pieces;
        const term* piece_start = s->first_token;
        const term* t = s->first_token;
        while (t != s->end_token) {
            const text& name = t->name();
            // "etc." can qualify, while "J." is too short and an abbreviation listed as non-ending
            // is passed over.
            bool ambiguous = (t->attribute & term::abbreviation_attribute) && name.length() >= 3 &&
                             !config.is_non_sentence_ending_abbrev(name) &&
                             name.characters()[name.length() - 1].code() == '.';
            if (!ambiguous) {
                t = t->next;
                continue;
            }
            const term* last;
            const term* u = skip_sentence_followers(t, last, s->end_token);
            // An abbreviation at the sentence's end already ends it.
            if (u != s_end && u != s->end_token && !info(u).markup_break && may_break_before(last, u)) {
                pieces.push_back(term_pair{piece_start, u});
                piece_start = u;
            }
            t = u;
        }
        if (pieces.empty()) continue;
        pieces.push_back(term_pair{piece_start, s->end_token});
        // The closing piece counts too, so a limit of 3 allows two possible breaks. n pieces can
        // lead to n(n + 1)/2 - 1 extra sentences, 5 for 3 pieces, which the limit holds down.
        if (pieces.size() > s_ambiguity_limit) continue;
        const size_t n = pieces.size();
        std::vector<sentence*> made(n, nullptr);
        for (size_t i = n; i-- > 0;) made[i] = make_sentence(pieces[i].first, pieces[i].end);
        // Each piece leads to the next one made (a piece stripped to nothing
        // makes no sentence), the last to the sentence after s.
        sentence* following = s->next;
        for (size_t i = n; i-- > 0;)
            if (made[i]) {
                made[i]->next = following;
                following = made[i];
            }
        sentence* first_piece = following != s->next ? following : nullptr;
        if (!first_piece) continue;
        s->alternative = first_piece;
        // What follows piece j: the next piece made after it, else the
        // sentence after s.
        auto after = [&](size_t j) {
            for (size_t k = j + 1; k < n; ++k)
                if (made[k]) return made[k];
            return s->next;
        };
        // Adds the joined runs of pieces as alternatives of the sentence at the same start. For
        // pieces 0, 1, 2 the chains are s, 0, 0-1 and 1, 1-2, while 2 has none to join.
        for (size_t i = 0; i < n; ++i) {
            if (!made[i]) continue;
            sentence* holder = made[i];
            for (size_t j = i + 1; j < n; ++j) {
                if (i == 0 && j == n - 1) break;  // the sentence itself covers it all
                sentence* merge = make_sentence(pieces[i].first, pieces[j].end);
                if (!merge) continue;
                // A joined run goes on behind its last piece, so the paths through the
                // alternatives meet again at the sentence after s.
                merge->next = after(j);
                holder->alternative = merge;
                holder = merge;
            }
        }
    }
}

void document_analysis_implementation::compute_segment_paragraphs() {
    if (s_sentences.empty()) return;
    const term* first_term = s_terms.first_term();
    const sentence* opening = s_sentences.front();
    if (opening->first_token->start < first_term->start)
        throw assertion_failure(s_platform->get_memory_allocator(),
                                "First paragraph of the segment must start at (or after) the first token.");
    auto next_start = [&](const term* from) {
        const term* t = from ? from->next : nullptr;
        while (t != s_end && !info(t).paragraph_start) t = t->next;
        return t;
    };
    const term* start = next_start(first_term);
    for (const sentence* s = opening->next; s; s = s->next) {
        // A paragraph start that no sentence begins at (its terms were
        // stripped) is passed over rather than holding up the ones after it.
        while (start != s_end && start->start < s->first_token->start) start = next_start(start);
        if (start == s_end) break;
        // Offsets are compared rather than terms, because a sentence may begin with a copy from
        // copy_if_crossed. With sentences at 0, 20 and 45 and a paragraph start at 45, the
        // paragraphs are 0 to 45 and 45 to the end.
        if (s->first_token->start == start->start) {
            s_paragraphs.push_back(paragraph(opening, s, s_paragraph_count++));
            opening = s;
            start = next_start(start);
        }
    }
    s_paragraphs.push_back(paragraph(opening, nullptr, s_paragraph_count++));
}

void document_analysis_implementation::process_ranges(const std::vector<offset_pair>& ranges, bool title) {
    // Sweeps ranges and sentences together, so both must be in rising order, and the list must not
    // be empty, which process_sentences checks. For a range of 10 to 30, sentences at 10 and 25
    // are flagged and those at 0 and 40 not.
    size_t r = 0;
    sentence* s = s_sentences.front();
    while (s && r < ranges.size()) {
        uint start = s->first_token->start;
        if (start < ranges[r].start) {
            s = s->next;
            continue;
        }
        if (start >= ranges[r].end) {
            ++r;
            continue;
        }
        for (sentence* a = s; a; a = a->alternative) (title ? a->title : a->query) = true;
        if (title) {
            // A later match replaces an earlier one. The end is exclusive, hence s->next.
            if (is_bibliography_start(s)) s_bibliography_first = s;
            if (is_bibliography_end(s)) s_bibliography_end = s->next;
        }
        s = s->next;
    }
}

void document_analysis_implementation::process_sentences() {
    if (s_sentences.empty()) return;
    process_ranges(s_title_ranges, true);
    process_ranges(s_query_ranges, false);
    // The title test below judges by lower-case letters, which says nothing about CJK text.
    if (current_setting_is_cjk()) return;
    // Goes over s_sentences and not the main chain, so the alternative pieces are tested as well.
    for (sentence* s : s_sentences)
        if (is_title_by_rubrics(s)) {
            s->title = true;
            if (is_bibliography_start(s)) s_bibliography_first = s;
        }
    for (sentence* s : s_sentences)
        if (is_bibliography_end(s)) s_bibliography_end = s->next;
}

bool document_analysis_implementation::is_title_by_rubrics(const sentence* s) {
    for (const term* t = s->first_token; t != s->end_token; t = t->next) {
        const text& name = t->name();
        // One lower-case word outside the configured set is enough to refuse. "History of Rome"
        // passes when "of" is in the set; terms that begin with digits or punctuation don't count
        // against it.
        if (name.length() && is_lower_case(name.characters()[0].code()) &&
            !get_current_language_configuration(t).is_uncapitalized_title_word(name))
            return false;
    }
    return true;
}

bool document_analysis_implementation::is_bibliography_start(const sentence* s) {
    const analysis_language_config& config = get_current_language_configuration(s->first_token);
    if (config.start_bibliography_section_set().empty()) return false;
    // Joins the lower-cased words with single blanks: 7. Works Cited gives "works cited".
    std::vector<character> words;
    for (const term* t = s->first_token; t != s->end_token; t = t->next) {
        const text& name = t->name();
        if (is_punctuation_or_number(name)) continue;
        for (uint i = 0; i < name.length(); ++i) words.push_back(character(convert_to_lowercase(name[i].code())));
        words.push_back(character(' '));
    }
    if (!words.empty()) words.pop_back();
    return config.is_start_bibliography_section(text(words.data(), static_cast<uint>(words.size())));
}

bool document_analysis_implementation::is_bibliography_end(const sentence* s) {
    // Without an enclosing document markup the sentence's first term decides by the configured
    // set. With one, s is the last of the document when its successor starts behind
    // s_document_end: for an end of 500, a successor at 510 says yes, one at 500 no.
    if (!s_document_end)
        return get_current_language_configuration(s->first_token).is_end_bibliography_section(s->first_token->name());
    if (s->next) return s->next->start > s_document_end;
    return s_bibliography_end != nullptr;
}

void document_analysis_implementation::determine_language_sentences() {
    if (s_sentences.empty()) return;
    const sentence* s = s_sentences.front();
    if (s->first_token->start < s_settings.begin()->start())
        throw internal_assertion_failure(
            "assertion failed (sent_ptr->first_token()->start_char_offset() >= li->start_char_offset()) in "
            "document-analysis");
    // Every setting has its entries, null unless a setting that holds over
    // text records its sentences there (one that holds over none may share
    // their offsets).
    std::vector<sequence<language_setting>::const_iterator> holding;
    for (sequence<language_setting>::const_iterator l = s_settings.begin(); l != s_settings.end(); ++l) {
        s_first_by_start.emplace(l->start(), nullptr);
        s_end_by_end.emplace(l->end(), nullptr);
        if (l->start() < l->end()) holding.push_back(l);
    }
    if (holding.empty()) {
        s_none_holding = true;
        holding.push_back(s_settings.begin());
    }
    // A sentence belongs to the setting it starts in; one that starts where
    // no setting holds belongs to the setting before (the first one when
    // there is none before), and one that runs past a setting's end still
    // belongs where it starts.
    for (size_t h = 0; h < holding.size() && s; ++h) {
        // Settings at 0 to 10 and 15 to 30 give the first an upto of 15, so a sentence at 12 in
        // the gap falls to it. The last setting takes whatever is left.
        uint upto = h + 1 < holding.size() ? std::max(holding[h]->end(), holding[h + 1]->start()) : ~0u;
        if (!(s->start < upto)) continue;
        s_first_by_start[holding[h]->start()] = s;
        s = s->next;
        while (s && s->start < upto) s = s->next;
        s_end_by_end[holding[h]->end()] = s;
    }
}

// --- queries ---------------------------------------------------------------------------------

const sentence* document_analysis_implementation::first_sentence(sequence<markup>::const_iterator m) const {
    // Finds the first sentence that starts at or after the markup; one already running at its
    // start isn't counted. With sentences at 0, 20 and 40, a markup of 10 to 30 gives 20 here and
    // 40 from end_sentence.
    const sentence* s = first_sentence_of_list();
    if (m->begins_earlier()) return s;
    if (!s || (m->start() >= m->end() && !m->continues_later())) return nullptr;
    while (s && s->first_token->start < m->start()) s = s->next;
    return s;
}

const sentence* document_analysis_implementation::end_sentence(sequence<markup>::const_iterator m) const {
    const sentence* s = first_sentence_of_list();
    if (m->continues_later() || !s || m->start() >= m->end()) return nullptr;
    while (s && s->first_token->start < m->end()) s = s->next;
    return s;
}

sequence<paragraph>::const_iterator document_analysis_implementation::first_paragraph(
    sequence<markup>::const_iterator m) const {
    // A paragraph is judged by where its first sentence starts, so one running across the markup's
    // start is left out.
    sequence<paragraph>::const_iterator p = s_paragraphs.begin();
    if (m->begins_earlier()) return p;
    if (m->start() >= m->end() && !m->continues_later()) return s_paragraphs.end();
    while (p != s_paragraphs.end() && p->first_sentence->first_token->start < m->start()) ++p;
    return p;
}

sequence<paragraph>::const_iterator document_analysis_implementation::end_paragraph(
    sequence<markup>::const_iterator m) const {
    sequence<paragraph>::const_iterator p = s_paragraphs.begin();
    if (m->continues_later() || m->start() >= m->end()) return s_paragraphs.end();
    while (p != s_paragraphs.end() && p->first_sentence->first_token->start < m->end()) ++p;
    return p;
}

const sentence* document_analysis_implementation::first_sentence(
    sequence<language_setting>::const_iterator setting) const {
    // Asked before the lookup, since a setting without text may share its offset with one that
    // recorded sentences.
    if (holds_no_sentence(setting)) return nullptr;
    auto found = s_first_by_start.find(setting->start());
    return found == s_first_by_start.end() ? nullptr : found->second;
}

const sentence* document_analysis_implementation::end_sentence(
    sequence<language_setting>::const_iterator setting) const {
    if (holds_no_sentence(setting)) return nullptr;
    auto found = s_end_by_end.find(setting->end());
    return found == s_end_by_end.end() ? nullptr : found->second;
}

// --- factories ------------------------------------------------------------------------------

document_analysis_interface* make_document_analysis(const resource_configuration_interface& config,
                                                    const segment_interface& segment,
                                                    const term_segmentation_interface& terms, const char*) {
    // The caller owns the result and gives it back through delete_document_analysis.
    return new document_analysis_implementation(config, segment, terms);
}

void delete_document_analysis(document_analysis_interface* analysis) { delete analysis; }

}  // namespace ostrale
