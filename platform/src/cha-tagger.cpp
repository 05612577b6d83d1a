/*
 * Tags the terms of each sentence through a least-cost search over morphemes. For each sentence
 * tag_sentence resets the search, then for each term calls start_term and fill_term, which adds
 * the nodes and rebases their costs; add_end closes the chain and last_path gives the node from
 * which the path is walked back. The path is then cut into one run per term, and word_main_tag
 * gives each run its tag. All tagging happens in the cha_tagger constructor, and later queries
 * only read the stored results.
 */
#include "cha-tagger.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "cha-stemmer.h"
#include "cha-wseg.h"

namespace ostrale {

// --- path search -----------------------------------------------------------------

cha_tagger_hmm::cha_tagger_hmm(platform_implementation& platform, const resource_configuration_interface& config,
                               const char* language, const char* encoding)
    : c_first_node(0),
      c_previous_first_node(0),
      c_previous_length(0),
      c_length(0),
      c_matrix(&platform.get_matrix_table(config.matrix_spec(), config.matrix_table_spec(), language, encoding)),
      c_tags(&platform.get_tag_table(config.tag_table_spec(), language, encoding)) {
    c_nodes.reserve(512);
    c_candidates.reserve(512);
    c_connecting.reserve(512);
    initialize_eos_morph();
    reset();
}

void cha_tagger_hmm::initialize_eos_morph() {
    c_eos = morph();
    c_eos.stem_length = 3;
    c_eos.cost = 1;
    c_eos.length = 3;
}

void cha_tagger_hmm::reset() {
    c_first_node = c_previous_first_node = c_previous_length = c_length = 0;
    c_candidates.clear();
    c_nodes.clear();
    // Node 0 is the start node, with no predecessor and no cost; the walk back in tag_sentence
    // stops at it. c_next_at runs parallel to c_nodes, so it starts with one entry too.
    c_nodes.push_back(path{0, -1, 0, 0, 0, 0, nullptr});
    c_next_at.assign(1, -1);
    c_first_at.assign(1, -1);
    c_last_at.assign(1, -1);
    c_previous_ends.clear();
    c_first_node = 1;
    c_previous_ends.push_back(0);  // the start node, for the first term
}

// Must come before the term's add calls, because it sizes the chains by end position that they
// fill.
void cha_tagger_hmm::start_term(uint byte_length) {
    // False for the first term after reset, so the start node placed in c_previous_ends stays its
    // predecessor. The old chains have to be read here, before the assignments below wipe them.
    if (c_nodes.size() > 1 || c_length != 0) {
        // The previous term's nodes that end at its end connect to this one.
        c_previous_ends.clear();
        for (int n = c_length < c_first_at.size() ? c_first_at[c_length] : -1; n >= 0;
             n = c_next_at[static_cast<size_t>(n)])
            c_previous_ends.push_back(static_cast<uint>(n));
    }
    c_previous_first_node = c_first_node;
    c_first_node = static_cast<uint>(c_nodes.size());
    c_previous_length = c_length;
    c_length = byte_length;
    // One slot more than the byte length, since a node may end at any offset from 0 to byte_length
    // inclusive.
    c_first_at.assign(static_cast<size_t>(byte_length) + 1, -1);
    c_last_at.assign(static_cast<size_t>(byte_length) + 1, -1);
}

// Collects the nodes that a morpheme at position can follow. Offsets restart at 0 with each term,
// so position 0 means the previous term's final nodes: after a 3-byte term these are the ones that
// ended at 3.
void cha_tagger_hmm::connecting(uint position) {
    c_connecting.clear();
    if (position == 0) {
        c_connecting = c_previous_ends;
        return;
    }
    if (position >= c_first_at.size()) return;
    for (int n = c_first_at[position]; n >= 0; n = c_next_at[static_cast<size_t>(n)])
        c_connecting.push_back(static_cast<uint>(n));
}

// Only cost differences decide the path, so taking the same amount off all these nodes changes no
// choice and keeps sums small over long sentences. Costs 500 and 700 become 0 and 200.
void cha_tagger_hmm::rebase(uint position) {
    long long lowest = LLONG_MAX;
    if (position == 0 || position >= c_first_at.size()) return;
    for (int n = c_first_at[position]; n >= 0; n = c_next_at[static_cast<size_t>(n)])
        lowest = std::min<long long>(lowest, c_nodes[static_cast<size_t>(n)].cost);
    if (lowest == LLONG_MAX || lowest == 0) return;
    for (int n = c_first_at[position]; n >= 0; n = c_next_at[static_cast<size_t>(n)])
        c_nodes[static_cast<size_t>(n)].cost -= lowest;
}

// Adds one node for each distinct connection state reached, not one per predecessor. If the
// predecessors lead to state 5 at cost 40, state 5 at 30 and state 7 at 35, two nodes result, with
// 30 and 35 before the morpheme's own cost. Without a predecessor nothing is added.
void cha_tagger_hmm::add(uint position, uint morph_index, const morph* m) {
    connecting(position);
    c_candidates.clear();
    for (uint q : c_connecting) {
        const path& from = c_nodes[q];
        const matrix_table::connection link = c_matrix->connect(from.state, m->connection);
        const long long c = from.cost + link.cost;
        const short s = static_cast<short>(link.state);
        bool merged = false;
        for (path_cost_t& k : c_candidates) {
            if (k.state != s) continue;
            // The strict comparison lets the earlier predecessor win a tie.
            if (c < k.cost) {
                k.cost = c;
                k.previous = static_cast<int>(q);
            }
            merged = true;
            break;
        }
        if (!merged) c_candidates.push_back(path_cost_t{static_cast<int>(q), c, s});
    }
    // An unknown word weighs thirty times its cost, so 100 counts as 3000. The cast comes first so
    // that the product is computed in 64 bits.
    const long long own = m->unknown_word ? static_cast<long long>(m->cost) * 30 : m->cost;
    const uint end = position + static_cast<uint>(m->length);
    for (const path_cost_t& k : c_candidates) {
        // Wide enough for any term a 32-bit offset reaches; held there.
        const long long total = std::min(k.cost + own, LLONG_MAX / 4);
        c_nodes.push_back(path{static_cast<int>(morph_index), k.previous, total, k.state, position, end, nullptr});
        const int index = static_cast<int>(c_nodes.size() - 1);
        c_next_at.push_back(-1);
        // A node that ends beyond the current term enters no chain, so nothing can follow it. This
        // holds for the end-of-sentence node, whose length carries it past the term.
        if (end < c_first_at.size()) {
            if (c_last_at[end] < 0)
                c_first_at[end] = index;
            else
                c_next_at[static_cast<size_t>(c_last_at[end])] = index;
            c_last_at[end] = index;
        }
    }
}

void cha_tagger_hmm::add_end() {
    // The end-of-sentence morpheme follows the last term's nodes that end
    // at its end.
    if (c_nodes.size() > 1) add(c_length, 0, &c_eos);
}

const path* cha_tagger_hmm::last_path() const {
    // With only the start node present, the walk in tag_sentence is empty.
    if (c_nodes.size() == 1) return &c_nodes[0];
    return prev_path(&c_nodes.back());
}

// --- tagger ------------------------------------------------------------------------

cha_tagger::cha_tagger(const resource_configuration_interface& config, const document_analysis_interface& analysis,
                       const normalization_interface& normalization, const char* encoding)
    : c_platform(dynamic_cast<platform_implementation*>(&analysis.get_platform().get_implementation())),
      c_normalization(normalization),
      c_language(leading_language_setting(analysis)->language()),
      c_encoding(encoding),
      c_arena(1024, 2.0f),
      c_tags(nullptr),
      c_map(false, false),
      c_heads(nullptr),
      c_morphs(arena_allocator<morph*>(c_arena)),
      c_count(1) {
    // The cast yields null for any other platform implementation, so this check has to precede the
    // dereference below.
    if (!c_platform) throw assertion_failure("The CJK tagger needs the kit's own platform");
    platform_implementation& p = *c_platform;
    c_tags = &p.get_tag_table(config.tag_table_spec(), c_language, encoding);
    c_lexicon.reset(new cha_lexicon(p, config.tagger_lexicon(), c_language, encoding, config));
    c_hmm.reset(new cha_tagger_hmm(p, config, c_language, encoding));
    const matrix_table& matrix =
        p.get_matrix_table(config.matrix_spec(), config.matrix_table_spec(), c_language, encoding);
    c_guesser.reset(new cha_guesser(*c_tags, matrix, c_language));
    kept_fsm_lexicon grouper_lexicon(p, config.cj_tagger_spec(), c_language, encoding);
    bunsetu_grouper heads(grouper_lexicon.get());
    // heads and its lexicon are locals of this constructor. c_heads is therefore valid only during
    // the walk below and is cleared after it, and tag_sentence cannot be called later.
    c_heads = &heads;
    sentence_iterator walk(c_arena, analysis);
    // Sentences without terms, or that the walk does not reach, keep a null entry.
    c_first.assign(analysis.sentence_number_limit(), nullptr);
    for (auto setting = analysis.first_language_setting(); setting != analysis.end_language_setting(); ++setting) {
        walk.reset(setting);
        while (const sentence* s = walk.next_sentence()) {
            const tag_assignment* first = tag_sentence(s);
            if (s->number() < c_first.size()) c_first[s->number()] = first;
        }
    }
    c_heads = nullptr;
}

cha_tagger::~cha_tagger() {}

void cha_tagger::fill_term(const uchar* bytes, uint length) {
    lay_morphemes(*c_lexicon, *c_guesser, bytes, 0, length, c_morphs, c_arena, c_queue,
                  [&](uint p, uint i, const morph* m) { c_hmm->add(p, i, m); });
    // The nodes that end at length are the ones the next term connects to, so their costs are
    // lowered once the term is complete.
    c_hmm->rebase(length);
}

const tag_assignment* cha_tagger::tag_sentence(const sentence* s) {
    c_hmm->reset();
    c_path.clear();
    c_morphs.clear();
    uint terms = 0;
    const term* end = c_normalization.end_term(s);
    static const uchar unknown[] = "U";
    for (const term* t = c_normalization.first_term(s); t && t != end; t = t->next) {
        ++terms;
        const uchar* bytes = c_map.convert(t->name());
        // byte_to_char has one entry per byte written, so its size is the UTF-8 length.
        uint length = static_cast<uint>(c_map.byte_to_char.size());
        // A term that converts to no bytes is searched as a one-byte word instead, because each
        // term needs nodes for the next to connect to and a run of its own in the path.
        if (length == 0) {
            bytes = unknown;
            length = 1;
        }
        c_hmm->start_term(length);
        fill_term(bytes, length);
    }
    if (terms == 0) return nullptr;
    c_hmm->add_end();
    const path* last = c_hmm->last_path();
    const path* start = &c_hmm->nodes()[0];
    // The walk runs from last to first, so inserting at the front restores text order. The
    // pointers stay valid because no node is added after add_end.
    for (const path* p = last; p != start; p = c_hmm->prev_path(p)) c_path.insert(c_path.begin(), p);
    // One tag text per term: a node starting at 0 begins the next term.
    std::vector<text> tags;
    // Node starts of 0, 3, 0, 0, 6 give the runs 0 to 1, 2 alone and 3 to 4, which makes three
    // terms.
    for (size_t a = 0; a < c_path.size();) {
        size_t b = a + 1;
        while (b < c_path.size() && c_path[b]->start != 0) ++b;
        c_run.clear();
        for (size_t i = a; i < b; ++i) c_run.push_back(c_morphs[static_cast<size_t>(c_path[i]->morph_index)]);
        c_tag.clear();
        const morph* lead = word_main_tag(
            c_run, *c_tags, *c_heads,
            c_run.size() >= 2 && (*c_tags)[static_cast<uint>(c_run.front()->tag)].tagger_head_search, c_tag);
        // One entry per tag, in the order in which c_count numbers the assignments from 1, so
        // found reads entry number - 1.
        c_found.push_back(lead->in_dictionary != 0);
        // c_tag is overwritten by the next run, so the tag is copied into the arena. The extra
        // character keeps the request above zero for an empty tag.
        character* chars =
            static_cast<character*>(c_arena.allocate(static_cast<uint>((c_tag.size() + 1) * sizeof(character))));
        for (size_t i = 0; i < c_tag.size(); ++i) chars[i] = c_tag[i];
        tags.push_back(text(chars, static_cast<uint>(c_tag.size())));
        a = b;
    }
    // The loop below pairs tags and terms by position, so the two counts must agree.
    if (tags.size() != terms)
        throw internal_assertion_failure("assertion failed (s_tag_list.size() == num_of_tokens) in cha-tagger");
    tag_assignment* first = nullptr;
    tag_assignment* previous = nullptr;
    size_t k = 0;
    for (const term* t = c_normalization.first_term(s); t && t != end; t = t->next, ++k) {
        tag_assignment* a =
            new (c_arena.allocate(sizeof(tag_assignment))) tag_assignment{nullptr, nullptr, tags[k], t, c_count++};
        if (previous)
            previous->next = a;
        else
            first = a;
        previous = a;
    }
    // The last assignment's next stays null, which matches the null that end_tag_assignment
    // returns.
    return first;
}

}  // namespace ostrale
