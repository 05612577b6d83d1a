// Case normalization.
#include "case-normalization.h"

#include <new>

#include "analysis-characters.h"
#include "ostrale-character-utils.h"
#include "ostrale-failure.h"
#include "ostrale-platform-interface.h"

namespace ostrale {

using analysis_characters::category;
using analysis_characters::is_cjk_language;
using analysis_characters::is_separator_category;

namespace {

// Title-case letters such as U+01C5 count as upper case too.
bool is_upper(uint c) {
    uint k = category(c);
    return k == unicode_character_utils::Lu || k == unicode_character_utils::Lt;
}
bool is_lower(uint c) { return category(c) == unicode_character_utils::Ll; }
// One table serves both directions, so callers test the case first when they want only one. A code
// outside the table or without a partner comes back unchanged.
uint flip(uint c) {
    uint partner = c < unicode_character_utils::CASE_ARRAY_SIZE ? unicode_character_utils::case_array[c] : 0;
    return partner ? partner : c;
}
bool is_control_space(uint c) { return c >= 9 && c <= 13; }
// The term's name must not be empty.
uint first_code(const term& t) { return t.name()[0].code(); }

// Characters a letter test passes over in a term that is not only letters.
bool skipped(uint c) {
    return c == '/' || c == '-' || c == '.' || is_separator_category(c) || is_control_space(c) ||
           (c >= 0x300 && c <= 0x361);
}

// Passes when no character is forbidden, which is weaker than all being letters of the wanted
// case: "A4" passes as capitalised, and plain digits pass both tests. A term flagged as
// punctuation fails at once.
bool letters_pass(const term& t, bool (*forbidden)(uint)) {
    if (t.attribute & term::punctuation_attribute) return false;
    const bool words_only = (t.attribute & term::word_attribute) != 0;
    for (uint i = 0; i < t.name().length(); ++i) {
        uint c = t.name().characters()[i].code();
        if (!words_only && skipped(c)) continue;
        if (forbidden(c)) return false;
    }
    return true;
}

}  // namespace

// Marks after which the next term still counts as the first of its sentence, such as a double
// quote, a dash or "..."; a single full stop is not one.
bool case_normalization_implementation::is_new_sentence_punct(const term& t) {
    const text& n = t.name();
    if (n.length() == 1) {
        static const uint marks[] = {0x3A,   0x22,   0x201C, 0x201F, 0x201D, 0x201E, 0x60,   0x2018, 0x201B, 0x2019,
                                     0x201A, 0x2026, 0x28,   0x2D,   0x2013, 0x2014, 0x2020, 0x2021, 0x2039, 0x203A,
                                     0xAA,   0xBA,   0xAB,   0xBB,   0x2122, 0xA1,   0xA9,   0xAE,   0xBF};
        for (uint m : marks)
            if (n[0].code() == m) return true;
        return false;
    }
    if (n.length() == 2 && n[0].code() == n[1].code())
        return n[0].code() == 0x2D || n[0].code() == 0x60 || n[0].code() == 0x27;
    // Stops an empty name, which the loop below would accept as all full stops.
    if (n.length() < 2) return false;
    for (uint i = 0; i < n.length(); ++i)
        if (n[i].code() != '.') return false;
    return true;
}

bool case_normalization_implementation::is_apostrophe_s(const term& t) {
    const text& n = t.name();
    return n.length() == 2 && (n[0].code() == 0x27 || n[0].code() == 0x2019) && n[1].code() == 's';
}

bool case_normalization_implementation::begin_with_apostrophe(const term& t) {
    uint c = first_code(t);
    return c == 0x27 || c == 0x2019;
}

bool case_normalization_implementation::all_capitalized(const term& t) { return letters_pass(t, is_lower); }

bool case_normalization_implementation::all_lowercase(const term& t) { return letters_pass(t, is_upper); }

// --- construction ------------------------------------------------------------------------

case_normalization_implementation::case_normalization_implementation(const document_analysis_interface& analysis)
    : s_platform(&analysis.get_platform()),
      s_arena(1024, 2.0f),
      s_visited(analysis.sentence_number_limit(), false),
      s_term_map(1024, nullptr),
      s_first_terms(analysis.sentence_number_limit(), nullptr),
      s_term_count(0),
      s_cjk(analysis.first_language_setting() != analysis.end_language_setting() &&
            is_cjk_language(leading_language_setting(analysis)->language())) {
    // All sentences are normalized during construction; later calls only read the result.
    // Sentences form a graph through next and alternative, walked breadth first. A sentence is
    // flagged when it is queued, not when it is taken out, so one reached along two paths is
    // normalized once.
    std::vector<const sentence*> queue;
    for (auto p = analysis.first_paragraph(); p != analysis.end_paragraph(); ++p) {
        if (p->first_sentence == p->end_sentence || !p->first_sentence) continue;
        queue.clear();
        queue.push_back(p->first_sentence);
        s_visited[p->first_sentence->number()] = true;
        for (size_t head = 0; head < queue.size(); ++head) {
            const sentence* s = queue[head];
            if (s->first_token == s->end_token)
                throw assertion_failure(s_platform->get_memory_allocator(), "Segment contains empty sentence(s).");
            normalize(*s);
            const sentence* next = s->next;
            // The paragraph's end sentence is a bound and is not entered through next.
            if (next && next != p->end_sentence && !s_visited[next->number()]) {
                s_visited[next->number()] = true;
                queue.push_back(next);
            }
            const sentence* alternative = s->alternative;
            if (alternative && !s_visited[alternative->number()]) {
                s_visited[alternative->number()] = true;
                queue.push_back(alternative);
            }
        }
    }
}

case_normalization_implementation::~case_normalization_implementation() {}

// The number comes from one count running over all sentences, the count term_number_limit reports.
// The source link leads to the input term, for case variants as well as for plain copies.
term* case_normalization_implementation::allocate_new_term(const text& name, const term* input) {
    void* p = s_arena.allocate(static_cast<uint>(sizeof(term)));
    return new (p)
        term(name.characters(), name.length(), input->attribute, input->start, input->end, input, s_term_count++);
}

term* case_normalization_implementation::mapped(const term* input) const {
    return input->number() < s_term_map.size() ? s_term_map[input->number()] : nullptr;
}

void case_normalization_implementation::map(const term* input, term* copy) {
    uint n = input->number();
    // Input term number 1500 grows a table of 1024 entries to 1501.
    if (n >= s_term_map.size()) s_term_map.resize(n + 1, nullptr);
    s_term_map[n] = copy;
    s_mapped.push_back(n);
}

void case_normalization_implementation::reset_map() {
    // Clears just the entries that were set, so the cost follows the sentence and not the size of
    // the table.
    for (uint n : s_mapped) s_term_map[n] = nullptr;
    s_mapped.clear();
}

term* case_normalization_implementation::copy_of(const term* input, std::vector<const term*>& queue) {
    if (term* known = mapped(input)) return known;
    term* c = allocate_new_term(input->name(), input);
    // The copy is mapped before its own links are filled in, so a second path to the same input
    // term finds it and joins there.
    map(input, c);
    queue.push_back(c);
    return c;
}

void case_normalization_implementation::normalize(const sentence& s) {
    if (s.first_token == s.end_token)
        throw assertion_failure(s_platform->get_memory_allocator(), "Segment contains empty sentence(s).");
    // The copy pass, breadth first; an input term reached along several
    // paths is copied once, so the copy keeps the joins of the input graph.
    std::vector<const term*> queue;
    s_first_terms[s.number()] = copy_of(s.first_token, queue);
    // The queue holds copies, and each copy's source leads back to the input term whose links are
    // still to be followed. It is read by index because copy_of appends to it inside the loop.
    for (size_t head = 0; head < queue.size(); ++head) {
        term* c = const_cast<term*>(queue[head]);
        const term* o = c->source;
        // A link to the end token becomes null, which matches the null that end_term returns.
        if (o->next && o->next != s.end_token) c->next = copy_of(o->next, queue);
        // Both links must be set before a variant is made: insert_alternative gives the variant
        // the copy's next and hangs it in front of the copy's alternatives, and a later assignment
        // here would drop it.
        if (o->alternative) c->alternative = copy_of(o->alternative, queue);
        if (s_cjk) continue;
        // In a title each term with an upper-case first letter gets variants, in a query each with
        // a lower-case one. Other sentences are left to sentence_initial_walk, which needs the
        // finished graph.
        if (s.title) {
            if (is_upper(first_code(*c))) expand_uppercase_term(c);
        } else if (s.query) {
            if (is_lower(first_code(*c))) expand_lowercase_term(c);
        }
    }
    // The walk uses the same map to note visited terms, so entries left by the copy pass would
    // make every term look visited. The second reset readies the map for the next sentence.
    reset_map();
    if (!s_cjk && !s.title && !s.query) sentence_initial_walk(s);
    reset_map();
}

void case_normalization_implementation::sentence_initial_walk(const sentence& s) {
    term* cur = s_first_terms[s.number()];
    OSTRALE_CHECK(cur != 0, "case-normalization");
    // Two stacks that grow and shrink together, one entry for each term on the current path: the
    // alternative still to try in its place, and whether the position after it still counts as
    // sentence-initial.
    std::vector<term*> pending;
    std::vector<bool> punct_stack;
    while (cur) {
        // For a double quote followed by "The" and "Dog", the quote pushes true, so "The" is
        // expanded; it pushes false, so "Dog" is not.
        const bool initial = punct_stack.empty() || punct_stack.back();
        bool advance = false;
        if (!mapped(cur->source)) {
            map(cur->source, cur);
            // Taken before any expansion, so the walk later goes on with the alternatives of the
            // input and not with the new variants.
            pending.push_back(cur->alternative);
            if (is_new_sentence_punct(*cur)) {
                punct_stack.push_back(true);
            } else if (initial && is_apostrophe_s(*cur)) {
                punct_stack.push_back(true);
            } else {
                if (initial && is_upper(first_code(*cur))) expand_uppercase_term(cur);
                punct_stack.push_back(false);
            }
            advance = cur->next != nullptr;
        } else {
            OSTRALE_CHECK(!punct_stack.empty(), "case-normalization");
            // This term was met before on another path, perhaps at a position that was not
            // initial, so it may still need its variants. A variant shares its term's next, and
            // that is taken as the sign that they are there already. The terms behind it are not
            // walked again.
            bool expanded = cur->alternative && cur->alternative->next == cur->next;
            if (!is_new_sentence_punct(*cur) && !begin_with_apostrophe(*cur) && is_upper(first_code(*cur)) &&
                punct_stack.back() && !expanded)
                expand_uppercase_term(cur);
        }
        if (advance) {
            cur = cur->next;
            continue;
        }
        cur = nullptr;
        // Removing a term's entries from both stacks brings back the state before that term, which
        // is the state its alternative starts from. The walk ends when no path is left.
        while (!pending.empty() && !cur) {
            cur = pending.back();
            pending.pop_back();
            punct_stack.pop_back();
        }
    }
}

// --- variants ----------------------------------------------------------------------------

void case_normalization_implementation::insert_alternative(term* x, term* v) {
    // The old alternative is saved in v before x is pointed at v: x, a becomes x, v, a. Sharing
    // x's next lets the variant rejoin the graph at the same place.
    v->alternative = x->alternative;
    x->alternative = v;
    v->next = x->next;
}

namespace {

enum variant_kind { lower_form, capitalised_form, first_letter_form, lower_capitalised_form, upper_form };

// Whether a letter's case follows from the character before it, in the
// variants of terms that mix words with other characters.
bool breaks_capitalisation(uint c) {
    return c == '/' || c == '.' || c == '-' || is_separator_category(c) || is_control_space(c);
}
// Unlike the test above, a hyphen or full stop does not count: in a mixed term the first-letter
// form of "Anglo-Saxon" is "anglo-Saxon".
bool breaks_first_letter(uint c) { return c == '/' || is_separator_category(c) || is_control_space(c); }

}  // namespace

// The result has as many characters as the name, since flip gives one code for one. The preceding
// character is read from the input, so earlier changes do not affect later ones.
text case_normalization_implementation::variant(const term& t, int kind) {
    const uint n = t.name().length();
    const character* in = t.name().characters();
    character* out = static_cast<character*>(s_arena.allocate(n * static_cast<uint>(sizeof(character))));
    const bool mixed = t.attribute == term::other_attribute;
    for (uint i = 0; i < n; ++i) {
        uint c = in[i].code(), before = i ? in[i - 1].code() : 0;
        switch (kind) {
            case lower_form:
                if (is_upper(c)) c = flip(c);
                break;
            case capitalised_form:
                if (i && is_upper(c) && !(mixed && breaks_capitalisation(before))) c = flip(c);
                break;
            case first_letter_form:
                // The first character is flipped untested; expand_uppercase_term is called only
                // for terms that start in upper case.
                if (i == 0 || (mixed && is_upper(c) && breaks_first_letter(before))) c = flip(c);
                break;
            case lower_capitalised_form:
                // The first letter is known to be lower case here. A mixed "and/or" becomes
                // "And/Or".
                if (i == 0 || (mixed && is_lower(c) && before == '/')) c = flip(c);
                break;
            case upper_form:
                if (is_lower(c)) c = flip(c);
                break;
        }
        out[i] = character(c);
    }
    return text(out, n);
}

void case_normalization_implementation::expand_uppercase_term(term* t) {
    if (all_capitalized(*t) && t->name().length() > 1) {
        text lower = variant(*t, lower_form);
        text capitalised = variant(*t, capitalised_form);
        // The later insertion lands nearer the term, so "NASA" is followed by "Nasa" and then
        // "nasa". For "A4" the capitalised form equals the name and only "a4" is added.
        insert_alternative(t, allocate_new_term(lower, t->source));
        if (!(capitalised == t->name())) insert_alternative(t, allocate_new_term(capitalised, t->source));
        return;
    }
    // Takes single letters and names with some lower case: "A" gives "a", and "McDonald" gives
    // "mcDonald".
    insert_alternative(t, allocate_new_term(variant(*t, first_letter_form), t->source));
}

void case_normalization_implementation::expand_lowercase_term(term* t) {
    const bool lower = all_lowercase(*t);
    text capitalised = variant(*t, lower_capitalised_form);
    term* cap = allocate_new_term(capitalised, t->source);
    insert_alternative(t, cap);
    // The upper form goes behind the capitalised one: "nasa", "Nasa", "NASA". "a4" gets only "A4",
    // as both forms are equal, and "iPhone" only "IPhone", as it is not all lower case.
    if (lower && t->name().length() > 1) {
        text upper = variant(*t, upper_form);
        if (!(upper == capitalised)) insert_alternative(cap, allocate_new_term(upper, t->source));
    }
}

// --- factories ------------------------------------------------------------------------------

normalization_interface* make_case_normalization(const resource_configuration_interface&,
                                                 const document_analysis_interface& analysis, const char*) {
    // The caller owns the result and gives it back through delete_case_normalization.
    return new case_normalization_implementation(analysis);
}

void delete_case_normalization(normalization_interface* normalization) { delete normalization; }

}  // namespace ostrale
