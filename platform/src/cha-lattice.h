// The morpheme lattice of a Chinese or Japanese sentence: at every byte
// position some morpheme can start from, the dictionary morphemes that the
// CJK lexicon knows there and the words the guesser makes up are laid
// down; connection costs from the matrix choose the cheapest path to the
// end-of-sentence morpheme.
#ifndef OSTRALE_CHA_LATTICE_H
#define OSTRALE_CHA_LATTICE_H

#include <vector>

#include "cha-itool.h"
#include "cha-lexicon.h"
#include "ostrale-charptr.h"
#include "shared-resources.h"

namespace ostrale {

// One node of the lattice.
struct path {
    int morph_index;  // in the tokenizer's morph list; 0 for the start and end nodes
    int previous;     // predecessor's index in the node list; -1 for the start node
    long long cost;   // cheapest known cost from the sentence start through this node
    short state;      // connection state reached after this node's morpheme
    uint start;       // byte offsets of the morpheme, end exclusive
    uint end;
    path* next;  // the following node of the chosen path; null on its last node
};

// One element of a collected path of the all-paths mode.
struct one_word_path {
    int morph_index;
    uint start;
    uint end;
    int next;  // index of the following element in the same path, -1 at its end
};

// The byte positions still to visit, smallest last.
class end_index_queue {
public:
    end_index_queue() { c_positions.reserve(64); }
    void add(uint position);
    bool empty() const { return c_positions.empty(); }
    uint take();
    void clear() { c_positions.clear(); }

private:
    std::vector<uint> c_positions;  // strictly descending
};

// The minimum-cost path search.
class cha_hmm {
public:
    cha_hmm(const tag_table& tags, const matrix_table& matrix);

    void reset(uint start, uint end);
    void add(uint position, int morph_index, const morph* m);
    void update_connecting_path_list(uint position, bool keep_live);
    void calculate_minimum_path();
    const path* get_last_path() const;
    const path* prev_path(const path* p) const { return &c_nodes[p->previous]; }
    void initialize_eos_morph();
    // Every later path passes through one of the nodes ending at position:
    // their costs are lowered by the cheapest one's.
    void rebase(uint position);

    const path* head() const { return c_head; }
    const tag_table& tags() const { return c_tags; }
    const std::vector<path>& nodes() const { return c_nodes; }

private:
    uint c_start;
    uint c_end;
    uint c_first_live;
    long c_last_position;
    std::vector<path> c_nodes;
    std::vector<uint> c_connecting;
    // The nodes ending at each position of the lattice, chained in node
    // order: the connecting list of a position is read off directly
    // instead of by scanning every node still live.
    std::vector<int> c_first_at;
    std::vector<int> c_last_at;
    std::vector<int> c_next_at;
    morph c_eos;
    const matrix_table& c_matrix;
    const tag_table& c_tags;
    path* c_head;
};

// A run the guesser found, text[from, to), at an earlier position of the
// same piece.
struct guessed_run {
    const uchar* from = nullptr;
    const uchar* to = nullptr;
    bool holds(const uchar* text) const { return from && text >= from && text < to; }
};
// The runs of each kind seen last in one piece: a position inside a run that
// starts a character of it has a run ending at the same place, so a run is
// scanned once however many positions inside it are visited.
struct guessed_runs {
    guessed_run katakana, ascii_word, ascii_guess, blank;
};

// The morphemes no dictionary supplies.
class cha_guesser {
public:
    static const int guess_cost = 3000;

    cha_guesser(const tag_table& tags, const matrix_table& matrix, const char* language);

    // runs, when given, holds the runs found so far in the same piece (text
    // + length its end) and takes the one found now.
    uint guess_word(const uchar* text, uint length, morph_list& out, suballocator& arena,
                    guessed_runs* runs = nullptr) const;
    uint lookup_ascii_words(const uchar* text, uint length, morph_list& out, suballocator& arena,
                            guessed_runs* runs = nullptr) const;
    uint lookup_katakana_words(const uchar* text, uint length, morph_list& out, suballocator& arena,
                               guessed_runs* runs = nullptr) const;
    static bool is_token_breaking_punct(uint c);
    static morph* allocate_morpheme(suballocator& arena) { return ostrale::allocate_morpheme(arena); }
    bool japanese() const { return c_japanese; }

private:
    morph* make(uint which, uint length, suballocator& arena) const;
    enum { noun = 0, space = 1, katakana = 2, ascii = 3 };
    uint c_tags[4];
    int c_cost;
    uint c_connections[4];
    char_ptr c_language;
    bool c_japanese;
};

// Whether a morpheme of the lookup at a position n bytes before the piece
// end is laid down: one of no bytes would make the walk revisit its position,
// one reaching past the end would leave the piece.
inline bool laid_down(const morph* m, uint n) { return m->length > 0 && static_cast<uint>(m->length) <= n; }

// Lays the morphemes of text[start, end) position by position, smallest
// first from start: the lexicon's, katakana (for Japanese) and ASCII words,
// and a guess where none of them is laid down; add(position, morph index,
// morph) hands each on. Each position costs the lookups' own work only: the
// guessed runs are remembered, not scanned again from every position inside
// them.
template <class Add>
void lay_morphemes(cha_lexicon& lexicon, const cha_guesser& guesser, const uchar* text, uint start, uint end,
                   morph_list& morphs, suballocator& arena, end_index_queue& queue, Add add) {
    queue.clear();
    queue.add(start);
    guessed_runs runs;
    size_t k = morphs.size();
    while (!queue.empty()) {
        const uint p = queue.take();
        const uint n = end - p;
        lexicon.lookup(text + p, n, morphs, arena);
        if (guesser.japanese()) guesser.lookup_katakana_words(text + p, n, morphs, arena, &runs);
        guesser.lookup_ascii_words(text + p, n, morphs, arena, &runs);
        bool found = false;
        for (size_t i = k; i < morphs.size() && !found; ++i) found = laid_down(morphs[i], n);
        if (!found) guesser.guess_word(text + p, n, morphs, arena, &runs);
        for (size_t i = k; i < morphs.size(); ++i) {
            const morph* m = morphs[i];
            if (!laid_down(m, n)) continue;
            queue.add(p + static_cast<uint>(m->length));
            add(p, static_cast<uint>(i), m);
        }
        k = morphs.size();
    }
}

class cha_morph_tokenizer {
public:
    cha_morph_tokenizer(cha_lexicon& lexicon, const tag_table& tags, const matrix_table& matrix, const char* language,
                        const char* encoding);
    cha_morph_tokenizer(const cha_morph_tokenizer&) = delete;
    cha_morph_tokenizer& operator=(const cha_morph_tokenizer&) = delete;

    // text[start, end) at minimum cost; breaks are ascending positions in
    // (start, end], the last one end, that no morpheme may cross.
    void tokenize(const uchar* text, uint start, uint end, const uint* breaks, uint break_count);
    // text[0, length) as one piece; all_paths collects every path instead.
    void tokenize(const uchar* text, uint length, bool all_paths);
    void add_lexicon_results_to_hmm(const uchar* text, uint end, uint start, bool all_paths);
    void add(uint position, uint morph_index, const morph* m);

    const cha_hmm& hmm() const { return c_hmm; }
    const morph_list& morphs() const { return c_morphs; }
    const std::vector<std::vector<one_word_path>>& collected_paths() const { return c_paths; }
    const cha_guesser& guesser() const { return c_guesser; }
    const tag_table& tags() const { return c_tags; }
    const matrix_table& matrix() const { return c_matrix; }

private:
    void start_lattice();

    suballocator c_arena_a;
    suballocator c_arena_b;
    cha_lexicon& c_lexicon;
    const tag_table& c_tags;
    const matrix_table& c_matrix;
    cha_hmm c_hmm;
    cha_guesser c_guesser;
    morph_list c_morphs;
    std::vector<std::vector<one_word_path>> c_paths;
    end_index_queue c_queue;
};

}  // namespace ostrale

#endif
