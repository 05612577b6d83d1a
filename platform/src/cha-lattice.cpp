/*
 * Splits a span of UTF-8 text into the cheapest chain of morphemes, or in all-paths mode gathers
 * chains without costing them. The tokenizer visits byte positions in ascending order through
 * end_index_queue; the lexicon and cha_guesser append morphs to one shared list, and cha_hmm::add
 * links each to the nodes ending where it starts. Nodes name morphs by index in that list and
 * their predecessors by index in c_nodes, so results hold until the next tokenize call. cha_hmm
 * needs reset first, then add by ascending position, then calculate_minimum_path, which leaves the
 * result at head().
 */
#include "cha-lattice.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace ostrale {

// --- position queue ---------------------------------------------------------------

void end_index_queue::add(uint position) {
    // Descending order: walk from the smallest (last) element upwards.
    size_t i = c_positions.size();
    // With {9, 6} stored, adding 7 steps over 6, stops at 9 and gives {9, 7, 6}. Adding 6 again
    // changes nothing, so a position reached by several morphemes is queued once.
    while (i > 0) {
        const uint v = c_positions[i - 1];
        if (v == position) return;
        if (v > position) break;
        --i;
    }
    c_positions.insert(c_positions.begin() + static_cast<long>(i), position);
}

// The queue must not be empty, since back() on an empty vector is undefined; lay_morphemes tests
// empty() first.
uint end_index_queue::take() {
    const uint v = c_positions.back();
    c_positions.pop_back();
    return v;
}

// --- path search --------------------------------------------------------------------

const long long max_path_cost = LLONG_MAX / 4;

cha_hmm::cha_hmm(const tag_table& tags, const matrix_table& matrix)
    : c_start(0), c_end(0), c_first_live(0), c_last_position(-1), c_matrix(matrix), c_tags(tags), c_head(nullptr) {
    c_nodes.reserve(512);
    c_connecting.reserve(512);
    c_next_at.reserve(512);
    initialize_eos_morph();
    reset(0, 0);
}

void cha_hmm::initialize_eos_morph() {
    c_eos = morph();
    c_eos.stem_length = 3;
    c_eos.cost = 1;
    // With 3 bytes starting at c_end, the end node lies beyond the lattice, so add() stores it
    // without chaining it under a position.
    c_eos.length = 3;
    c_eos.connection = 0;
}

void cha_hmm::reset(uint start, uint end) {
    c_start = start;
    c_end = end;
    c_first_live = 0;
    c_last_position = -1;
    c_head = nullptr;
    c_nodes.clear();
    c_connecting.clear();
    // Node 0 has no entry in the position chains; update_connecting_path_list names it directly
    // for c_start. Its previous is -1, so a walk back must stop here before following the link.
    c_nodes.push_back(path{0, -1, 0, 0, 0, 0, nullptr});
    // Runs parallel to c_nodes: each push there needs one here.
    c_next_at.assign(1, -1);
    // One slot per offset, both ends included: a span from 10 to 14 has 5 slots. end must not be
    // below start, or the unsigned difference wraps.
    c_first_at.assign(static_cast<size_t>(end - start) + 1, -1);
    c_last_at.assign(static_cast<size_t>(end - start) + 1, -1);
}

void cha_hmm::update_connecting_path_list(uint position, bool keep_live) {
    // Morphemes starting at the same position share the list. It stays valid between them because
    // positions ascend and a laid morpheme has at least one byte, so no node ending here is added
    // meanwhile.
    if (static_cast<long>(position) == c_last_position && position != c_start) return;
    c_last_position = position;
    c_connecting.clear();
    if (position == c_start) {
        c_connecting.push_back(0);
        c_first_live = 1;
        return;
    }
    // The list is left empty, so add() creates no node for such a position.
    if (position < c_start || position > c_end) return;
    for (int n = c_first_at[position - c_start]; n >= 0; n = c_next_at[static_cast<size_t>(n)])
        c_connecting.push_back(static_cast<uint>(n));
    if (!keep_live)
        while (c_first_live < c_nodes.size() && c_nodes[c_first_live].end <= position) ++c_first_live;
}

void cha_hmm::add(uint position, int morph_index, const morph* m) {
    update_connecting_path_list(position, false);
    // The cast makes the product 64-bit. A guessed noun of cost 3000 counts as 90000 here, so it
    // seldom beats a path of known words.
    const long long own = m->unknown_word ? static_cast<long long>(m->cost) * 30 : m->cost;
    const size_t first_new = c_nodes.size();
    const uint end = position + static_cast<uint>(m->length);
    for (uint q : c_connecting) {
        // This reference is not read after the push_back below, which may move the nodes.
        const path& from = c_nodes[q];
        const matrix_table::connection link = c_matrix.connect(from.state, m->connection);
        // Wide enough for any sentence a 32-bit offset reaches; held there.
        const long long c = std::min(from.cost + link.cost + own, max_path_cost);
        const short s = static_cast<short>(link.state);
        bool merged = false;
        // What follows depends on the past only through the state reached, so this morpheme keeps
        // one node per state. If two predecessors reach state 7 at costs 500 and 420, one node
        // remains with cost 420 and the second as previous; on a tie the earlier predecessor
        // stays.
        for (size_t k = first_new; k < c_nodes.size(); ++k) {
            if (c_nodes[k].state != s) continue;
            if (c < c_nodes[k].cost) {
                c_nodes[k].previous = static_cast<int>(q);
                c_nodes[k].cost = c;
            }
            merged = true;
            break;
        }
        if (merged) continue;
        c_nodes.push_back(path{morph_index, static_cast<int>(q), c, s, position, end, nullptr});
        const int index = static_cast<int>(c_nodes.size() - 1);
        c_next_at.push_back(-1);
        // A node ending outside the span stays in c_nodes but is never offered as a predecessor.
        if (end >= c_start && end <= c_end) {
            const size_t slot = end - c_start;
            if (c_last_at[slot] < 0)
                c_first_at[slot] = index;
            else
                c_next_at[static_cast<size_t>(c_last_at[slot])] = index;
            c_last_at[slot] = index;
        }
    }
}

void cha_hmm::rebase(uint position) {
    if (position < c_start || position > c_end) return;
    long long lowest = LLONG_MAX;
    for (int n = c_first_at[position - c_start]; n >= 0; n = c_next_at[static_cast<size_t>(n)])
        lowest = std::min(lowest, c_nodes[static_cast<size_t>(n)].cost);
    // LLONG_MAX means that no node ends here. Otherwise costs of 5200 and 5350 become 0 and 150.
    // This has to happen before morphemes starting here are added, because add() copies the
    // predecessor's cost into the new node.
    if (lowest == LLONG_MAX || lowest == 0) return;
    for (int n = c_first_at[position - c_start]; n >= 0; n = c_next_at[static_cast<size_t>(n)])
        c_nodes[static_cast<size_t>(n)].cost -= lowest;
}

const path* cha_hmm::get_last_path() const {
    if (c_nodes.size() == 1) return &c_nodes[0];
    // Meaningful once calculate_minimum_path has added the end morpheme: the predecessor of that
    // node is the last real morpheme.
    return prev_path(&c_nodes.back());
}

void cha_hmm::calculate_minimum_path() {
    c_head = nullptr;
    add(c_end, 0, &c_eos);
    const path* last = get_last_path();
    // An empty span links the end node straight to the start node; head() then stays null.
    if (last == &c_nodes[0]) return;
    path* n = &c_nodes[static_cast<size_t>(last - c_nodes.data())];
    // From here on nodes are linked by address, so nothing may be pushed to c_nodes until reset()
    // drops the links.
    n->next = nullptr;
    // Walks back along previous and sets next on the way. The start node is left out, so c_head
    // becomes the first morpheme.
    while (true) {
        path* q = &c_nodes[static_cast<size_t>(n->previous)];
        if (q == &c_nodes[0]) break;
        q->next = n;
        n = q;
    }
    c_head = n;
}

// --- guesser ---------------------------------------------------------------------------

cha_guesser::cha_guesser(const tag_table& tags, const matrix_table& matrix, const char* language)
    : c_cost(guess_cost), c_language(language), c_japanese(language && std::strcmp(language, "japanese") == 0) {
    c_tags[noun] = tags.noun_index();
    c_tags[space] = tags.space_index();
    c_tags[katakana] = tags.katakana_index();
    c_tags[ascii] = tags.ascii_index();
    // Reads the tags just stored, so it must come after them.
    for (uint i = 0; i < 4; ++i) c_connections[i] = matrix.check_table_for_undef(c_tags[i]);
}

morph* cha_guesser::make(uint which, uint length, suballocator& arena) const {
    morph* m = allocate_morpheme(arena);
    m->tag = static_cast<int>(c_tags[which]);
    m->connection = static_cast<short>(c_connections[which]);
    m->cost = c_cost;
    m->length = static_cast<int>(length);
    m->stem_length = static_cast<int>(length);
    return m;
}

// guess_word passes single bytes, so the 0x2028 case can match only for a caller that passes whole
// code points.
bool cha_guesser::is_token_breaking_punct(uint c) {
    return c == 0x28 || c == 0x29 || c == 0x5B || c == 0x5D || c == 0x2C || c == 0x3F || c == 0x0A || c == 0x0C ||
           c == 0x2028;
}

namespace {

bool blank_byte(uchar b) { return (b >= 0x09 && b <= 0x0D) || b == 0x20; }

// A combining diacritical mark U+0300-U+036F wholly inside text[i, n).
bool combining_pair(const uchar* text, uint i, uint n) {
    if (i + 1 >= n) return false;
    const uchar a = text[i], b = text[i + 1];
    return (a == 0xCC && b >= 0x80 && b <= 0xBF) || (a == 0xCD && b >= 0x80 && b <= 0xAF);
}

// Digits, blanks and most punctuation stop a word, but $ - = ^ _ ` and ~ do not: "e-mail" is one
// run.
bool ascii_word_stop(uchar b) {
    return (b >= 0x30 && b <= 0x39) || blank_byte(b) || (b >= 0x21 && b <= 0x23) || (b >= 0x25 && b <= 0x2C) ||
           b == 0x2E || b == 0x2F || (b >= 0x3A && b <= 0x3C) || (b >= 0x3E && b <= 0x40) || (b >= 0x5B && b <= 0x5D) ||
           (b >= 0x7B && b <= 0x7D);
}

// Wider than ascii_word_stop: it also holds $ - = ^ _ and ~, which may continue a word but not
// begin one.
bool ascii_punctuation(uchar b) {
    return (b >= 0x21 && b <= 0x2F) || (b >= 0x3A && b <= 0x40) || (b >= 0x5B && b <= 0x5F) || (b >= 0x7B && b <= 0x7E);
}

// A run starting inside a known one at a byte that starts one of its
// characters ends where it does; otherwise scan() finds it, and it is kept.
template <class Scan>
uint run_length(guessed_run* known, const uchar* text, bool starts_character, Scan scan) {
    // For a known run over bytes 10 to 16, a request at 12 returns 4 without a scan. In the middle
    // of a character a scan would find nothing, so the known end must not be used there.
    if (known && starts_character && known->holds(text)) return static_cast<uint>(known->to - text);
    const uint n = scan();
    if (known && n > 0) *known = guessed_run{text, text + n};
    return n;
}

// The length of the run of ASCII bytes that are not stops, with the
// combining marks among them.
template <class Stop>
uint ascii_run(const uchar* text, uint length, Stop stop) {
    uint k = 0;
    while (k < length) {
        const uchar b = text[k];
        if (b < 0x80 && !stop(b)) {
            // An "e" followed by the bytes CC 81 gives a run of 3: one for the letter, two for its
            // accent.
            ++k;
        } else if (combining_pair(text, k, length)) {
            k += 2;
        } else {
            break;
        }
    }
    return k;
}

// Not the second byte of a combining-mark pair: in an ASCII run every other
// byte starts one of its characters.
bool starts_ascii_character(uchar b) { return (b & 0xC0) != 0x80; }

}  // namespace

// Yields exactly one morph for non-empty input, trying blanks, then an ASCII run, then a single
// character. The length is at least 1, so the walk over positions moves forward.
uint cha_guesser::guess_word(const uchar* text, uint length, morph_list& out, suballocator& arena,
                             guessed_runs* runs) const {
    if (length == 0) return 0;
    if (blank_byte(text[0])) {
        const uint n = run_length(runs ? &runs->blank : nullptr, text, true, [&] {
            uint k = 1;
            while (k < length && blank_byte(text[k])) ++k;
            return k;
        });
        morph* m = make(space, n, arena);
        m->stem_length = 0;
        m->white_space = 1;
        out.push_back(m);
        return 1;
    }
    // Has its own slot apart from ascii_word because the stops differ: digits continue this run
    // but end a word.
    const uint n = run_length(runs ? &runs->ascii_guess : nullptr, text, starts_ascii_character(text[0]), [&] {
        return ascii_run(text, length, [](uchar b) { return blank_byte(b) || is_token_breaking_punct(b); });
    });
    if (n > 0) {
        out.push_back(make(ascii, n, arena));
        return 1;
    }
    // Reached by breaking punctuation and non-ASCII text. The lead byte gives the character's
    // length: E3 means 3 bytes. Other bytes, a stray continuation byte included, count as 1.
    const uchar b = text[0];
    uint c = 1;
    if ((b & 0xE0) == 0xC0)
        c = 2;
    else if ((b & 0xF0) == 0xE0)
        c = 3;
    else if ((b & 0xF8) == 0xF0)
        c = 4;
    // A character cut off by the end of the piece is shortened to the bytes left; otherwise
    // laid_down would reject the guess and the walk would stop there.
    if (c > length) c = length;
    morph* m = make(noun, c, arena);
    // This flag makes cha_hmm::add multiply the cost by 30.
    m->unknown_word = 1;
    out.push_back(m);
    return 1;
}

uint cha_guesser::lookup_ascii_words(const uchar* text, uint length, morph_list& out, suballocator& arena,
                                     guessed_runs* runs) const {
    if (length == 0 || ascii_punctuation(text[0])) return 0;
    const uint n = run_length(runs ? &runs->ascii_word : nullptr, text, starts_ascii_character(text[0]),
                              [&] { return ascii_run(text, length, ascii_word_stop); });
    // A leading digit is a stop, so "2024" yields nothing here and is left to the lexicon or
    // guess_word.
    if (n == 0) return 0;
    out.push_back(make(ascii, n, arena));
    return 1;
}

uint cha_guesser::lookup_katakana_words(const uchar* text, uint length, morph_list& out, suballocator& arena,
                                        guessed_runs* runs) const {
    if (length <= 2) return 0;
    guessed_run* known = runs ? &runs->katakana : nullptr;
    // Katakana take 3 bytes each, so a multiple of 3 from the run's start is a character boundary.
    const bool aligned = known && known->holds(text) && (text - known->from) % 3 == 0;
    const uint n = run_length(known, text, aligned, [&] {
        uint k = 0;
        // Accepts U+30A1 to U+30FE except the middle dot U+30FB, which therefore separates two
        // katakana words.
        while (k + 3 <= length && text[k] == 0xE3) {
            const uchar b = text[k + 1], c = text[k + 2];
            const bool kana =
                (b == 0x82 && c >= 0xA1 && c <= 0xBF) || (b == 0x83 && c >= 0x80 && c <= 0xBE && c != 0xBB);
            if (!kana) break;
            k += 3;
        }
        return k;
    });
    if (n == 0) return 0;
    out.push_back(make(katakana, n, arena));
    return 1;
}

// --- tokenizer --------------------------------------------------------------------------

cha_morph_tokenizer::cha_morph_tokenizer(cha_lexicon& lexicon, const tag_table& tags, const matrix_table& matrix,
                                         const char* language, const char*)
    : c_arena_a(1024, 2.0f),
      c_arena_b(5120, 2.0f),
      c_lexicon(lexicon),
      c_tags(tags),
      c_matrix(matrix),
      c_hmm(tags, matrix),
      c_guesser(tags, matrix, language),
      c_morphs(arena_allocator<morph*>(c_arena_a)) {
    // The list's storage comes from c_arena_a and the morphs from c_arena_b, so start_lattice can
    // clear the morphs' arena without touching the list's buffer.
    c_morphs.reserve(512);
}

void cha_morph_tokenizer::start_lattice() {
    // The morphemes of the previous call go at once.
    if (c_arena_b.total_allocated() > 4000) {
        const uint block = c_arena_b.block_size();
        c_arena_b.clear();
        c_arena_b.allocate_new_block(block);
    }
    // Must happen even when the arena was kept, since node indexes count from the start of this
    // list.
    c_morphs.clear();
}

void cha_morph_tokenizer::tokenize(const uchar* text, uint start, uint end, const uint* breaks, uint break_count) {
    start_lattice();
    c_hmm.reset(start, end);
    uint p = start;
    for (uint i = 0; i < break_count; ++i) {
        const uint b = breaks[i];
        // Skips breaks behind the current position or past the end. With start 0, end 12 and
        // breaks {5, 12}, the pieces are [0, 5) and [5, 12); c_morphs keeps growing across them,
        // so indexes stay unique.
        if (b < p || b > end) continue;
        add_lexicon_results_to_hmm(text, b, p, false);
        // Every later path runs through a node ending at the break: taking
        // the same amount off each keeps the choice and keeps the sums small.
        c_hmm.rebase(b);
        p = b;
    }
    c_hmm.calculate_minimum_path();
}

void cha_morph_tokenizer::tokenize(const uchar* text, uint length, bool all_paths) {
    start_lattice();
    c_hmm.reset(0, length);
    if (all_paths) c_paths.clear();
    add_lexicon_results_to_hmm(text, length, 0, all_paths);
    // In all-paths mode cha_hmm receives no morphemes and head() stays null; the result is in
    // collected_paths().
    if (!all_paths) c_hmm.calculate_minimum_path();
}

void cha_morph_tokenizer::add_lexicon_results_to_hmm(const uchar* text, uint end, uint start, bool all_paths) {
    // start and end trade places here: lay_morphemes takes start first. Offsets are relative to
    // text, not to the piece.
    lay_morphemes(c_lexicon, c_guesser, text, start, end, c_morphs, c_arena_b, c_queue,
                  [&](uint p, uint i, const morph* m) {
                      if (all_paths)
                          add(p, i, m);
                      else
                          c_hmm.add(p, static_cast<int>(i), m);
                  });
}

void cha_morph_tokenizer::add(uint position, uint morph_index, const morph* m) {
    const one_word_path element{static_cast<int>(morph_index), position, position + static_cast<uint>(m->length), -1};
    // Collecting runs from the overload that starts at 0, so position 0 marks the beginning of a
    // path.
    if (position == 0) {
        c_paths.emplace_back();
        c_paths.back().push_back(element);
        return;
    }
    for (auto& p : c_paths) {
        if (p.back().end != position) continue;
        // Read before the push, size() is the index the new element will get: in a path of one
        // element, next becomes 1.
        p.back().next = static_cast<int>(p.size());
        p.push_back(element);
    }
}

}  // namespace ostrale
