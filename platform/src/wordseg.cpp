// Word segmentation.
#include "wordseg.h"

#include "cha-wseg.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "analysis-characters.h"
#include "fsmlexicon.h"
#include "lexicon.h"
#include "ostrale-failure.h"
#include "ostrale-langid-config.h"
#include "ostrale-plaintext-config.h"

namespace ostrale {

using namespace analysis_characters;

// --- lent resources ---------------------------------------------------------------

fsm_lexicon_resource::fsm_lexicon_resource(platform_implementation& platform, const resource_spec_interface* spec,
                                           const char* language, const char* encoding)
    : s_platform(platform), s_spec(spec), s_language(language), s_encoding(encoding), s_lexicon(nullptr) {
    // The loan is taken with the stored language and encoding, the same values the destructor
    // gives back. If this call throws, the destructor does not run, so nothing is released that
    // was not lent.
    s_lexicon = &s_platform.get_fsm_lexicon(*s_spec, s_language.ptr(), s_encoding.ptr());
}

fsm_lexicon_resource::~fsm_lexicon_resource() {
    try {
        // The spec is held by pointer and read again here, so it has to outlive this object.
        s_platform.release_fsm_lexicon(*s_lexicon, *s_spec, s_language.ptr(), s_encoding.ptr());
    } catch (...) {
        // Only a pool that lost track of its own loan refuses it; a
        // destructor has no one to tell.
    }
}

void lent_lexicon::lend(platform_implementation& platform, const lexicon_spec& spec, const char* language,
                        const char* encoding) {
    // If get_lexicon() throws, s_lexicon is still null and the destructor releases nothing. Call
    // this once per object: a second loan would overwrite the pointer to the first, which would
    // then not be returned.
    s_lexicon = &platform.get_lexicon(spec, language, encoding, false);
    s_platform = &platform;
}

lent_lexicon::~lent_lexicon() {
    if (!s_lexicon) return;
    try {
        s_platform->release_lexicon(*s_lexicon);
    } catch (...) {
    }
}

// --- character classes ----------------------------------------------------------------

// clang-format off
bool segmenter::handle_punct_char(uint c) {
    // These characters become terms of their own without the machine when they lead a chunk or
    // close it. Period, comma, exclamation mark and round parentheses are not among them, so a
    // chunk holding one of those goes to tokenize_using_fsm().
    switch (c) {
        case 0x22: case 0x3A: case 0x3B: case 0x3F: case 0x5B: case 0x5D: case 0x7B: case 0x7C: case 0x7D:
        case 0xA1: case 0xA9: case 0xAB: case 0xAE: case 0xB2: case 0xB3: case 0xB9: case 0xBB: case 0xBF:
        case 0x060C: case 0x061B: case 0x061F:
            return true;
        default:
            // The two ranges leave out 0x2019, the right single quotation mark, which also serves
            // as an apostrophe inside words.
            return (c >= 0x2012 && c <= 0x2018) || (c >= 0x201A && c <= 0x201F);
    }
}
// clang-format on

// clang-format off
bool segmenter::is_dash(uint c) {
    switch (c) {
        case 0x2D: case 0xAD: case 0x058A: case 0x1806: case 0x207B: case 0x208B: case 0x2212: case 0x301C:
        case 0x3030: case 0xFE31: case 0xFE32: case 0xFE58: case 0xFE63: case 0xFF0D:
            return true;
        default:
            return c >= 0x2010 && c <= 0x2015;
    }
}
// clang-format on

term::attribute_type segmenter::determine_token_attribute(const character* c, uint n) {
    // Both flags start true, so zero characters would count as a word. insert_token() drops empty
    // candidates before asking.
    bool letters = true, punctuation = true;
    for (uint i = 0; i < n; ++i) {
        letters = letters && is_letter(c[i].code());
        punctuation = punctuation && is_punctuation(c[i].code());
    }
    if (letters) return term::word_attribute;
    if (punctuation) return term::punctuation_attribute;
    // What is left is mixed. "U.S." is an abbreviation, as each period follows a letter and the
    // last character is one; "U.S" passes the loop but ends in a letter and is other; "a..b" fails
    // at the second period.
    bool period = false;
    for (uint i = 0; i < n; ++i) {
        uint k = c[i].code();
        if (k == '.') {
            if (i == 0 || !is_letter(c[i - 1].code())) return term::other_attribute;
            period = true;
        } else if (!is_letter(k) && !is_dash(k) && k != '/') {
            return term::other_attribute;
        }
    }
    return period && c[n - 1].code() == '.' ? term::abbreviation_attribute : term::other_attribute;
}

// Accepts letters, dashes and white space with as many '(' as ')', at least one of them away from
// both ends. "word(s)" and "(s)he" pass, "(word)" does not. Only the counts are compared, not the
// order, so remove_parentheses_from_token() must still cope with a group that does not close.
bool segmenter::alphabetic_contains_embedded_parentheses(const character* c, uint n) {
    if (n < 3) return false;
    uint open = 0, close = 0;
    bool inside = false;
    for (uint i = 0; i < n; ++i) {
        uint k = c[i].code();
        if (k == '(' || k == ')') {
            (k == '(' ? open : close)++;
            if (i != 0 && i != n - 1) inside = true;
        } else if (!is_letter(k) && !is_dash(k) && !atmospheric_char(k)) {
            return false;
        }
    }
    return inside && open == close;
}

// --- the segmenter -------------------------------------------------------------------

segmenter::segmenter(suballocator& owner, fsm_lexicon& fsm, lexicon& abbreviations, const wordseg_config& config,
                     const char* language)
    : s_owner(owner),
      s_work(new work_area),
      s_fsm(fsm),
      s_analyzer(fsm.get_function_code("analyzer")),
      s_abbreviations(abbreviations),
      s_config(config),
      s_language(language),
      s_abbreviation_work(new work_area) {}

void segmenter::renew_if_grown(std::unique_ptr<work_area>& work) {
    // The results are emptied before the arena may be replaced. After this call nothing obtained
    // from a lookup in this work area may be used, so callers finish with their results first.
    work->results.clear();
    if (work->arena.total_allocated() > work_bound) work.reset(new work_area);
}

// Puts characters from a temporary place into the owner's arena, so that a term can refer to them
// after the work area or vector they came from is gone.
const character* segmenter::copy(const character* c, uint n) {
    character* out = static_cast<character*>(s_owner.allocate(n * static_cast<uint>(sizeof(character))));
    if (n) std::memcpy(static_cast<void*>(out), c, n * sizeof(character));
    return out;
}

void segmenter::make_term(const character* c, uint n, term::attribute_type attribute, uint start, uint end,
                          token_list_type& tokens) {
    void* p = s_owner.allocate(static_cast<uint>(sizeof(term)));
    // The running count becomes the term's number, so numbers rise in the order terms are made.
    term* t = new (p) term(c, n, attribute, start, end, nullptr, tokens.count);
    ++tokens.count;
    tokens.append(t);
}

// Plain chunks are settled here and only mixed ones reach the machine. "Hello?" gives the word
// [0,5) and the mark [5,6) directly, while "a:b" has a letter behind the colon and goes whole to
// tokenize_using_fsm(). Offsets are positions in the unit plus start.
void segmenter::tokenize(const text& unit, uint start, token_list_type& tokens) {
    const character* c = unit.characters();
    const uint n = unit.length();
    auto white = [&](uint i) { return atmospheric_char(c[i].code()); };
    uint i = 0;
    while (i < n) {
        while (i < n && white(i)) ++i;
        if (i == n) break;
        const uint s = i;
        const bool letters = is_letter(c[i].code());
        if (letters)
            while (i < n && is_letter(c[i].code())) ++i;
        else
            while (i < n && is_digit(c[i].code())) ++i;
        // Equal to s when the chunk begins with neither a letter nor a digit; the tests on run_end
        // below rely on this to avoid empty terms.
        const uint run_end = i;
        const term::attribute_type run_attribute = letters ? term::word_attribute : term::other_attribute;
        if (i == n || white(i)) {
            if (run_end > s) make_term(c + s, run_end - s, run_attribute, start + s, start + run_end, tokens);
            continue;
        }
        // A leading mark is taken one character at a time, and the rest of the chunk is looked at
        // afresh in the next round.
        if (run_end == s && handle_punct_char(c[i].code())) {
            make_term(c + i, 1, term::punctuation_attribute, start + i, start + i + 1, tokens);
            ++i;
            continue;
        }
        while (i < n && handle_punct_char(c[i].code())) ++i;
        if (i == n || white(i)) {
            if (run_end > s) make_term(c + s, run_end - s, run_attribute, start + s, start + run_end, tokens);
            for (uint k = run_end; k < i; ++k)
                make_term(c + k, 1, term::punctuation_attribute, start + k, start + k + 1, tokens);
            continue;
        }
        // A mixed chunk, up to the next white space; a comma between two
        // letters ends it behind the comma.
        uint e = s;
        while (e < n && !white(e)) {
            // "red,green" is cut into "red," and "green", but "1,000" stays in one chunk because
            // its neighbours are digits. The bounds on e keep both neighbour reads inside the
            // unit.
            if (c[e].code() == ',' && e > s && e + 1 < n && is_letter(c[e - 1].code()) && is_letter(c[e + 1].code())) {
                ++e;
                break;
            }
            ++e;
        }
        // The character at s is not white space, so e is greater than s and the outer loop moves
        // forward each time.
        tokenize_using_fsm(c + s, e - s, start + s, tokens);
        i = e;
    }
}

void segmenter::tokenize_using_fsm(const character* c, uint n, uint start, token_list_type& tokens) {
    text chunk(c, n);
    // Output starts as the chunk itself. When the chunk is too long for the machine, or the
    // machine has no result, the scan then finds one token that matches throughout.
    text output = chunk;
    if (n <= longest_chunk) {
        sequence<text>& results = s_work->results;
        sequence<text>::iterator first = s_fsm.lookup(chunk, s_analyzer, false, true, results.end(), s_work->arena);
        if (first != results.end()) output = *first;
    }
    scan_fsm_output_for_offsets(output, chunk, start, tokens);
    // Must follow the scan, since the output may lie in the work arena that this call can replace.
    renew_if_grown(s_work);
}

namespace {

// The index after the next blank at or after i; the length when none.
uint next_token(const text& output, uint i) {
    // For "ab cd" and i = 0 this gives 3. Standing on a blank it gives the index right behind it,
    // so repeated calls move on until the length is reached.
    const uint m = output.length();
    while (i < m && output.characters()[i].code() != ' ') ++i;
    return i < m ? i + 1 : m;
}

// The end of the output token that starts at i.
uint token_end(const text& output, uint i) {
    const uint m = output.length();
    while (i < m && output.characters()[i].code() != ' ') ++i;
    return i;
}

// The first position at or after from where the chunk holds the whole
// output token that starts at i; the chunk length when none.
uint find_match_for(const text& output, uint i, const text& chunk, uint from) {
    const uint length = token_end(output, i) - i;
    const uint n = chunk.length();
    const character* o = output.characters() + i;
    const character* c = chunk.characters();
    // Testing k + length against n keeps the comparison inside the chunk. An output token of
    // length zero matches at once, at from.
    for (uint k = from; k + length <= n; ++k) {
        uint x = 0;
        while (x < length && c[k + x] == o[x]) ++x;
        if (x == length) return k;
    }
    return n;
}

// Where the output token at i starts in the chunk: after what the tokens
// before it covered (to), or, for a machine that repeats characters across
// tokens, after the start of the token before (from); the chunk length when
// neither holds it.
uint find_start_of(const text& output, uint i, const text& chunk, uint from, uint to) {
    // Looking behind the covered part first keeps a repeated string from being matched to its
    // earlier occurrence. Only when that fails may the token overlap the one before it.
    const uint k = find_match_for(output, i, chunk, to);
    return k < chunk.length() ? k : find_match_for(output, i, chunk, from);
}

}  // namespace

void segmenter::scan_fsm_output_for_offsets(const text& output, const text& chunk, uint start,
                                            token_list_type& tokens) {
    // Walks output and chunk side by side: i and j are the cursors, i0 and j0 the starts of the
    // current token in each. For the chunk "can't" and the output "ca n't", the blank at i = 2
    // ends "ca" as [0,2), and the rest matches from j = 2 and ends as [2,5).
    const uint m = output.length(), n = chunk.length();
    const character* o = output.characters();
    const character* c = chunk.characters();
    uint i = 0, j = 0, i0 = 0, j0 = 0;
    while (true) {
        if (i == m || o[i].code() == ' ') {
            // Here the token matched the chunk character by character, so the term can use the
            // chunk's own characters and needs no copy.
            insert_token(c + j0, j - j0, start + j0, start + j, tokens);
            i = next_token(output, i);
            if (i >= m) return;
            i0 = i;
            // The usual case, in which the next token begins exactly where the last one stopped.
            if (j < n && c[j] == o[i]) {
                j0 = j;
            } else {
                // For the chunk "abc" and the output "ab bc", j is 2 after "ab" and "bc" is not
                // found from there. The second search from j0 = 0 finds it at 1, so the tokens
                // cover [0,2) and [1,3).
                uint k = find_start_of(output, i, chunk, j0, j);
                if (k < n)
                    j = j0 = k;
                else
                    j0 = j;
            }
            continue;
        }
        while (i < m && j < n && o[i] == c[j]) ++i, ++j;
        if (i == m || o[i].code() == ' ') continue;
        // The output token differs from the chunk: it is taken as the
        // machine wrote it, over the chunk up to where the next one starts.
        const uint end_of_token = token_end(output, i0);
        i = next_token(output, i);
        // For the chunk "can't" and the output "can not", "not" is nowhere in the chunk. Being the
        // last token it takes all that remains, so the term reads "not" and covers [3,5).
        if (j < n) j = i >= m ? n : find_start_of(output, i, chunk, j0, j);
        if (j < j0) j = j0;
        // The copy is needed because this text exists only in the machine's output, which does not
        // outlive the work area.
        insert_token(copy(o + i0, end_of_token - i0), end_of_token - i0, start + j0, start + j, tokens);
        if (i >= m) return;
        i0 = i;
        j0 = j;
    }
}

bool segmenter::known_abbreviation(const character* c, uint n) {
    if (n > longest_abbreviation || !s_abbreviations.root) return false;
    // Has a work area separate from the machine's, because this runs while the machine's output is
    // still being scanned. Sharing one would let the renewal below take that output away in the
    // middle of the scan.
    sequence<text>& results = s_abbreviation_work->results;
    bool known = s_abbreviations.root->lookup(results.end(), s_abbreviation_work->arena, text(c, n)) != results.end();
    renew_if_grown(s_abbreviation_work);
    return known;
}

void segmenter::insert_token(const character* c0, uint n0, uint start0, uint end0, token_list_type& tokens) {
    // Pieces wait on a stack, the next one on top, so that a long run of
    // periods or parentheses costs no recursion.
    const size_t base = s_pending.size();
    // With no abbreviation known, "wait.!" first leaves '!' under "wait.", then '.' above '!' and
    // "wait" on top. The terms come out in text order as "wait", "." and "!".
    s_pending.push_back(candidate{c0, n0, start0, end0});
    while (s_pending.size() > base) {
        candidate k = s_pending.back();
        s_pending.pop_back();
        if (k.n == 0) continue;  // an empty output token makes no term
        const uint last = k.c[k.n - 1].code();
        // The length test stops a lone mark from being split into nothing and itself for ever. A
        // known abbreviation keeps its period and so can get the abbreviation attribute below.
        if (k.n >= 2 && (last == '.' || last == '!') && !known_abbreviation(k.c, k.n)) {
            // The final mark is split off; the rest is a candidate again.
            s_pending.push_back(candidate{k.c + k.n - 1, 1, k.end - 1, k.end});
            s_pending.push_back(candidate{k.c, k.n - 1, k.start, k.end - 1});
            continue;
        }
        if (k.n <= longest_chunk && alphabetic_contains_embedded_parentheses(k.c, k.n)) {
            four_tokens f = remove_parentheses_from_token(k.c, k.n);
            // A second piece means the token was split. Otherwise the first piece is the whole
            // token, perhaps with its parentheses taken out.
            if (f.second.length()) {
                const text pieces[4] = {f.first, f.second, f.third, f.fourth};
                candidate split[4];
                uint count = 0, at = k.start;
                for (const text& p : pieces) {
                    // The inner piece is empty for a token such as "word()", and an empty piece
                    // makes no candidate.
                    if (!p.length()) continue;
                    // "tele(phone)" at 10 splits into [10,14), [14,15), [15,20) and [20,21). The
                    // pieces go onto the stack last first and are examined again, since the part
                    // behind a leading group can hold a further group.
                    split[count++] = candidate{p.characters(), p.length(), at, at + p.length()};
                    at += p.length();
                }
                while (count) s_pending.push_back(split[--count]);
                continue;
            }
            // Only the characters change. If "s" is a suffix morpheme, "word(s)" becomes the term
            // "words", which still covers all seven positions of the text.
            k.c = f.first.characters();
            k.n = f.first.length();
        }
        make_term(k.c, k.n, determine_token_attribute(k.c, k.n), k.start, k.end, tokens);
    }
}

// Looks at the first group only, and acts when it ends the token behind at least two characters or
// opens it with at least two behind. "a(b)", "ab(c)de" and a group that does not close come back
// whole in the first piece, with the other three empty.
four_tokens segmenter::remove_parentheses_from_token(const character* c, uint n) {
    four_tokens result;
    uint p = 0;
    while (p < n && c[p].code() != '(') ++p;
    uint q = p < n ? p + 1 : n;
    while (q < n && c[q].code() != ')') ++q;
    const bool closed = q < n;
    const uint after = closed ? q + 1 : n;  // c in the table: the index after the ')'
    const text inner = p < n ? text(c + p + 1, q - p - 1) : text();
    // Builds the token without this one pair of parentheses, in the owner's arena because the
    // joined form does not occur in the text.
    auto kept = [&] {
        const uint length = n - (closed ? 2 : 1);
        character* out = static_cast<character*>(s_owner.allocate(length * static_cast<uint>(sizeof(character))));
        uint w = 0;
        for (uint i = 0; i < n; ++i)
            if (i != p && !(closed && i == q)) out[w++] = c[i];
        return text(out, w);
    };
    if (p < n && closed && p >= 2 && after == n) {
        if (s_config.is_suffix_morpheme(s_language, inner)) {
            result.first = kept();
        } else {
            // The four pieces lie side by side in the token and together cover it, which
            // insert_token() needs to count their offsets.
            result.first = text(c, p);
            result.second = text(c + p, 1);
            result.third = inner;
            result.fourth = text(c + q, 1);
        }
    } else if (p == 0 && closed && n - after > 1) {
        // For "(s)he" the inner text is "s". As a prefix morpheme it gives "she", otherwise the
        // pieces are "(", "s", ")" and "he".
        if (s_config.is_prefix_morpheme(s_language, inner)) {
            result.first = kept();
        } else {
            result.first = text(c, 1);
            result.second = inner;
            result.third = text(c + q, 1);
            result.fourth = text(c + after, n - after);
        }
    } else {
        result.first = text(c, n);
    }
    return result;
}

void segmenter::expand_parentheses(const character* c, uint n, std::vector<character>& prefix,
                                   std::vector<character>& out) {
    // Walks groups left to right: for each, the variant without it first.
    uint i = 0;
    while (i < n && c[i].code() != '(') prefix.push_back(c[i++]);
    // No group is left, so the prefix is one finished variant. The '/' is written only when
    // something precedes it: "(a)" has an empty first variant and gives just "a".
    if (i == n) {
        if (!out.empty()) out.push_back(character('/'));
        out.insert(out.end(), prefix.begin(), prefix.end());
        return;
    }
    uint close = i + 1;
    while (close < n && c[close].code() != ')') ++close;
    // The prefix is shared by both branches, and the recursion appends to it. Cutting it back to
    // this mark undoes that, so that "colo(u)r" gives "color/colour" and the second variant does
    // not start with leftovers of the first.
    const size_t mark = prefix.size();
    // A group that does not close reaches to the end, which leaves nothing to expand behind it.
    const uint rest = close < n ? close + 1 : n;
    expand_parentheses(c + rest, n - rest, prefix, out);
    prefix.resize(mark);
    prefix.insert(prefix.end(), c + i + 1, c + std::min(close, n));
    expand_parentheses(c + rest, n - rest, prefix, out);
    prefix.resize(mark);
}

text segmenter::expand_parenthesized_token(const character* c, uint n) {
    std::vector<character> prefix, out;
    uint groups = 0;
    // Each group doubles the variants: "a(b)c(d)" has two groups and gives "ac/acd/abc/abcd". This
    // count is what bounds both the output and the depth of the recursion.
    for (uint i = 0; i < n; ++i) groups += c[i].code() == '(';
    if (groups > longest_expansion) {
        // Two variants per group would be more than anyone reads: one
        // variant with every group kept.
        for (uint i = 0; i < n; ++i)
            if (c[i].code() != '(' && c[i].code() != ')') out.push_back(c[i]);
        return text(copy(out.data(), static_cast<uint>(out.size())), static_cast<uint>(out.size()));
    }
    expand_parentheses(c, n, prefix, out);
    return text(copy(out.data(), static_cast<uint>(out.size())), static_cast<uint>(out.size()));
}

// --- the segmentation ------------------------------------------------------------------

const char* get_language(const segment_interface& segment) {
    if (segment.first_language_setting() == segment.end_language_setting())
        throw assertion_failure(
            segment.get_platform().get_memory_allocator(),
            "the word_segmentation operation requires the segment to contain at least one language setting.  Use "
            "the automatic language identifier if it is available, or use the set_language method defined in "
            "generator_interface.");
    // One language serves the whole segment. The machine and the lexicons are borrowed for it
    // once, and later settings do not switch them.
    return leading_language_setting(segment)->language();
}

const resource_spec_interface* safely_get_simple_spec(const lexicon_spec& spec) {
    if (spec.get_combination_type() != lexicon_spec::simple)
        throw assertion_failure(
            "the resource_spec_interface::segmenter() method must return a simple spec for an FSM, that is, it must "
            "return a lexicon spec containing only a simple resource spec.  No combinations, or use of client "
            "dictionaries is allowed for the segmenter FSM.  Check your resource_spec_interface::segmenter() method "
            "to make sure it is returning a simple spec.");
    // Points into the given lexicon spec, which therefore has to stay alive as long as the pointer
    // is used.
    return &spec.get_simple_spec();
}

word_segmentation_implementation::word_segmentation_implementation(const resource_configuration_interface& config,
                                                                   const segment_interface& segment,
                                                                   const char* encoding, bool find_phrases_too)
    : token_chain_segmentation(segment.get_platform()),
      s_segmenter_spec(&config.segmenter()),
      s_abbreviation_spec(&config.abbrev()),
      s_multiword_spec(&config.multiword()),
      s_arena(1024, 2.0f),
      s_implementation(static_cast<platform_implementation*>(&s_platform->get_implementation())),
      s_language(get_language(segment)),
      s_config(&s_implementation->get_wordseg_config(config.word_seg_config(), "", nullptr)) {
    // The loans are held by members, so if a later step of this constructor throws, those already
    // taken are given back as the members are destroyed.
    const resource_spec_interface* fsm_spec = safely_get_simple_spec(*s_segmenter_spec);
    s_fsm.reset(new fsm_lexicon_resource(*s_implementation, fsm_spec, s_language, encoding));
    // Checked before the segmenter is made, as its constructor fetches the same start state and
    // every lookup uses it.
    if (!s_fsm->get().valid_function_code(s_fsm->get().get_function_code("analyzer")))
        throw resource_mangled("The segmenter machine has no \"analyzer\" start state",
                               s_implementation->get_spec_identification(*fsm_spec, s_language, encoding));
    s_abbreviations.lend(*s_implementation, *s_abbreviation_spec, s_language, encoding);
    s_multiword.lend(*s_implementation, *s_multiword_spec, s_language, encoding);
    // The segmenter places terms and copied characters in s_arena, so they live as long as this
    // object.
    s_segmenter.reset(new segmenter(s_arena, s_fsm->get(), s_abbreviations.get(), *s_config, s_language));
    for (sequence<text_unit>::const_iterator u = segment.first_text_unit(); u != segment.end_text_unit(); ++u) {
        // Remembers the end of the chain before this unit, so that only the unit's own terms are
        // shifted. It is null as long as no term has been made.
        const term* previous = s_tokens.last;
        s_segmenter->tokenize(u->get_text(), u->start(), s_tokens);
        adjust_offsets(*u, previous, s_tokens);
    }
    // Runs after all offsets are adjusted, because a phrase takes its start and end from its outer
    // terms.
    if (find_phrases_too) find_phrases();
}

word_segmentation_implementation::~word_segmentation_implementation() {}

void word_segmentation_implementation::adjust_offsets(const text_unit& unit, const term* previous,
                                                      token_list_type& tokens) {
    sequence<text_unit::text_gap>::const_iterator g = unit.first_gap(), end = unit.end_gap();
    if (g == end) return;
    uint shift = 0;
    // The shift grows as the terms are passed and g only moves forward, so gaps and terms must
    // both come in text order. With the unit at 0 and a gap of length 3 at position 2, a term
    // [0,4) becomes [0,7) and a following [5,7) becomes [8,10).
    for (term* t = previous ? previous->next : tokens.first; t; t = t->next) {
        const uint start = t->start, stop = t->end;
        while (g != end && unit.start() + g->position <= start) shift += g->length, ++g;
        t->start = start + shift;
        while (g != end && unit.start() + g->position < stop) shift += g->length, ++g;
        // A gap exactly at the term's end always shifts the terms behind it, but lengthens this
        // term only if its flag is set. With a gap of 3 at position 4, a term [0,4) ends at 7 with
        // the flag and at 4 without.
        uint end_shift = shift;
        while (g != end && unit.start() + g->position == stop) {
            shift += g->length;
            if (g->flag) end_shift += g->length;
            ++g;
        }
        t->end = stop + end_shift;
    }
}

// --- phrases ----------------------------------------------------------------------------

// clang-format off
bool word_segmentation_implementation::is_apostrophe_like(uint c) {
    switch (c) {
        case 0x27: case 0xB4: case 0x2B9: case 0x2BC: case 0x2C8: case 0x2CA: case 0x55A: case 0x55B:
        case 0x2018: case 0x2019: case 0x2032: case 0x275C:
            return true;
        default:
            return false;
    }
}
// clang-format on

uint word_segmentation_implementation::lookup_phrase_type(const text& t) {
    // The arena lasts for one lookup only; nothing but the bit mask leaves this method.
    suballocator arena(1024, 2.0f);
    sequence<text> results(arena);
    s_multiword.get().root->lookup(results.end(), arena, t);
    uint type = 0;
    for (sequence<text>::const_iterator r = results.begin(); r != results.end(); ++r) {
        if (r->length() < 2) continue;
        uint c = (*r)[1].code();
        // The second character of each result sets a bit, and several results add up: one 'P' and
        // one 'C' give 3. find_phrases() reads bit 1 as leave to go on with the next term and bit
        // 2 as a complete phrase.
        type |= c == 'P' ? 1 : c == 'C' ? 2 : c == 'A' ? 4 : 0;
    }
    return type;
}

void word_segmentation_implementation::replace_with_phrase(std::vector<character>& phrase, term* kept, term* first,
                                                           term* last) {
    // Blanks go before apostrophes and commas (unless a number follows the
    // mark) and after apostrophes.
    std::vector<character> compact;
    const size_t n = phrase.size();
    for (size_t i = 0; i < n; ++i) {
        uint c = phrase[i].code();
        if (c == ' ') {
            uint after = i + 1 < n ? phrase[i + 1].code() : 0;
            // "l ' eau" loses both blanks and becomes "l'eau", while "Paris , Texas" loses only
            // the one before the comma. A comma that ends the phrase keeps its blank, because
            // something must follow it.
            bool before_mark = i + 1 < n && (is_apostrophe_like(after) || (after == ',' && i + 2 < n)) &&
                               !(i + 2 < n && analysis_characters::is_number(phrase[i + 2].code()));
            bool after_apostrophe = !compact.empty() && is_apostrophe_like(compact.back().code());
            if (before_mark || after_apostrophe) continue;
        }
        compact.push_back(phrase[i]);
    }
    uint length = static_cast<uint>(compact.size());
    character* chars = static_cast<character*>(s_arena.allocate(length * static_cast<uint>(sizeof(character))));
    std::copy(compact.begin(), compact.end(), chars);
    // The phrase gets a fresh number from the running count, so after this step numbers no longer
    // rise along the chain, and those of the replaced terms are not used again.
    term* p = new (s_arena.allocate(static_cast<uint>(sizeof(term))))
        term(chars, length, term::other_attribute, first->start, last->end, nullptr, s_tokens.count++);
    // The phrase takes the place of first through last by relinking alone. With no term kept
    // before it, it becomes the head of the chain.
    p->next = last->next;
    if (kept)
        kept->next = p;
    else
        s_tokens.first = p;
    // Without this the tail would still name a term that is no longer in the chain.
    if (s_tokens.last == last) s_tokens.last = p;
}

void word_segmentation_implementation::find_phrases() {
    term* kept = nullptr;
    std::vector<character> phrase;
    // kept trails one term behind cur, since the chain is singly linked and a replacement has to
    // change the link before cur.
    for (term* cur = s_tokens.first; cur; kept = cur, cur = cur->next) {
        // A phrase cannot begin with punctuation, but it may contain some further on.
        if (cur->attribute == term::punctuation_attribute) continue;
        if (!(lookup_phrase_type(cur->name()) & 1)) continue;
        const text& name = cur->name();
        phrase.assign(name.characters(), name.characters() + name.length());
        size_t longest = 0;
        term* last = nullptr;
        // The length with the next blank and name is tested before they are appended, so no lookup
        // exceeds longest_phrase.
        for (term* t = cur->next; t && phrase.size() + 1 + t->name().length() <= longest_phrase; t = t->next) {
            phrase.push_back(character(' '));
            phrase.insert(phrase.end(), t->name().characters(), t->name().characters() + t->name().length());
            uint type = lookup_phrase_type(text(phrase.data(), static_cast<uint>(phrase.size())));
            // A complete phrase is noted, but the search goes on for a longer one. If "A B" is
            // complete and "A B C" only a beginning that leads nowhere, the result is "A B".
            if (type & 2) {
                longest = phrase.size();
                last = t;
            }
            if (!(type & 1)) break;
        }
        if (!last) continue;
        if (longest > phrase.size())
            throw internal_assertion_failure("assertion failed (max_phrase_length <= phrase.length()) in wordseg");
        // Drops the terms tried beyond the last complete phrase.
        phrase.resize(longest);
        replace_with_phrase(phrase, kept, cur, last);
        // cur moves to the new phrase term, so the loop goes on behind it and does not try to
        // extend the phrase again.
        cur = kept ? kept->next : s_tokens.first;
    }
}

// --- the text-based segmentation -----------------------------------------------------------

veld_implementation::veld_implementation(const resource_configuration_interface& config,
                                         const segment_interface& segment, const char* language)
    : token_chain_segmentation(segment.get_platform()),
      s_implementation(static_cast<platform_implementation*>(&s_platform->get_implementation())),
      s_arena(1024, 2.0f),
      s_config(&s_implementation->get_unsupported_config(config.unsupported_config(), "", nullptr)),
      s_language(language),
      s_ngram_order(std::min(s_config->perform_ngram_tokenization(language), 5u)),
      s_whitespace(s_config->perform_whitespace_tokenization(language)),
      s_punctuation(s_config->perform_punctuation_tokenization(language)) {
    // The n-gram order used for these units was capped at 5 above, whatever the configuration asks
    // for.
    for (sequence<text_unit>::const_iterator u = segment.first_text_unit(); u != segment.end_text_unit(); ++u) {
        const term* previous = s_tokens.last;
        tokenize_using_veld(u->get_text(), u->start());
        // Gaps shift these offsets as they do the segmenter's.
        word_segmentation_implementation::adjust_offsets(*u, previous, s_tokens);
    }
}

veld_implementation::~veld_implementation() {}

bool veld_implementation::is_separator(uint c) const {
    // Each switch counts only for its own class. With punctuation splitting alone, blanks stay
    // inside the pieces.
    if (s_whitespace && (analysis_characters::is_separator_category(c) || analysis_characters::is_control_space(c)))
        return true;
    return s_punctuation && is_punctuation(c);
}

void veld_implementation::tokenize_using_veld(const text& unit, uint start) {
    const character* c = unit.characters();
    const uint n = unit.length();
    // With both switches off nothing separates, so the whole unit is one piece.
    if (!s_whitespace && !s_punctuation) {
        tokenize_using_ngrams(c, n, start);
        return;
    }
    uint i = 0;
    while (i < n) {
        while (i < n && is_separator(c[i].code())) ++i;
        uint s = i;
        while (i < n && !is_separator(c[i].code())) ++i;
        // Separators are skipped and make no terms, unlike the punctuation terms of the segmenter.
        if (i > s) tokenize_using_ngrams(c + s, i - s, start + s);
    }
}

void veld_implementation::tokenize_using_ngrams(const character* c, uint n, uint start) {
    auto make = [&](uint at, uint length) {
        // A filter word leaves before the count is raised, so it takes up no token number.
        if (s_config->is_filter_word(s_language.ptr(), text(c + at, length))) return;
        term* t = new (s_arena.allocate(static_cast<uint>(sizeof(term))))
            term(c + at, length, term::other_attribute, start + at, start + at + length, nullptr, s_tokens.count++);
        s_tokens.append(t);
    };
    // Order zero means no n-grams: the piece becomes one term, unless it is empty.
    if (s_ngram_order == 0) {
        if (n) make(0, n);
        return;
    }
    // Overlapping windows: order 2 turns "abcd" into "ab", "bc" and "cd". A piece shorter than the
    // order gives no term. Adding on the left avoids the unsigned wrap that n - s_ngram_order
    // would have there.
    for (uint at = 0; at + s_ngram_order <= n; ++at) make(at, s_ngram_order);
}

// --- factories --------------------------------------------------------------------------

term_segmentation_interface* make_word_segmentation(const resource_configuration_interface& config,
                                                    const segment_interface& segment, const char* encoding,
                                                    bool find_phrases, bool use_veld) {
    // Comes before the choice of path, so a segment without a language setting is refused on all
    // three.
    const char* language = get_language(segment);
    // This choice goes before the language test, so it also holds for Japanese and Chinese. Only
    // the general segmentation at the end receives find_phrases.
    if (use_veld) return new veld_implementation(config, segment, language);
    if (!std::strcmp(language, "japanese") || !std::strcmp(language, "simplified-chinese") ||
        !std::strcmp(language, "traditional-chinese"))
        return new cha_wseg_implementation(config, segment, language, encoding, false, false, false);
    return new word_segmentation_implementation(config, segment, encoding, find_phrases);
}

// The counterpart of make_word_segmentation(), whose caller owns the object it returns.
void delete_word_segmentation(term_segmentation_interface* segmentation) { delete segmentation; }

}  // namespace ostrale
