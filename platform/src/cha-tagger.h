// Part-of-speech tags for the terms of a Japanese or Chinese analysis: the
// terms of each sentence are converted to UTF-8 and covered by one morpheme
// lattice, chained term to term; the cheapest morpheme sequence gives every
// term the main part of its head morpheme's tag.
#ifndef OSTRALE_CHA_TAGGER_H
#define OSTRALE_CHA_TAGGER_H

#include <memory>
#include <vector>

#include "bunsetu-grouper.h"
#include "cha-lattice.h"
#include "cha-lexicon.h"
#include "cha-text-map.h"
#include "ostrale-analysis.h"
#include "ostrale-resource-configuration.h"

namespace ostrale {

// The path search over the terms of one sentence; positions are byte
// offsets inside the current term.
class cha_tagger_hmm {
public:
    cha_tagger_hmm(platform_implementation& platform, const resource_configuration_interface& config,
                   const char* language, const char* encoding);

    void reset();
    // The next term of byte_length bytes begins.
    void start_term(uint byte_length);
    void add(uint position, uint morph_index, const morph* m);
    // The end-of-sentence morpheme after the last term.
    void add_end();
    const path* last_path() const;
    const path* prev_path(const path* p) const { return &c_nodes[static_cast<size_t>(p->previous)]; }
    void initialize_eos_morph();
    // Lowers the costs of the nodes ending at position of the current term
    // by the cheapest one's: every later path passes through one of them.
    void rebase(uint position);
    const std::vector<path>& nodes() const { return c_nodes; }
    const tag_table& tags() const { return *c_tags; }
    const matrix_table& matrix() const { return *c_matrix; }

private:
    struct path_cost_t {
        int previous;
        long long cost;
        short state;
    };
    void connecting(uint position);

    uint c_first_node;
    uint c_previous_first_node;
    uint c_previous_length;
    uint c_length;
    std::vector<path> c_nodes;
    std::vector<path_cost_t> c_candidates;
    std::vector<uint> c_connecting;
    // Nodes of the current term by end position, chained in node order, and
    // the previous term's nodes that end at its end.
    std::vector<int> c_first_at, c_last_at, c_next_at;
    std::vector<uint> c_previous_ends;
    morph c_eos;
    const matrix_table* c_matrix;
    const tag_table* c_tags;
};

class cha_tagger : public tagging_interface {
public:
    cha_tagger(const resource_configuration_interface& config, const document_analysis_interface& analysis,
               const normalization_interface& normalization, const char* encoding);
    ~cha_tagger() override;

    const tag_assignment* first_tag_assignment(const sentence* s) const override {
        return s->number() < c_first.size() ? c_first[s->number()] : nullptr;
    }
    const tag_assignment* end_tag_assignment(const sentence*) const override { return nullptr; }
    uint tag_assignment_number_limit() const override { return c_count; }
    bool found(const tag_assignment* a) const override {
        return a && a->number != 0 && a->number <= c_found.size() && c_found[a->number - 1];
    }
    platform_interface& get_platform() const override { return *c_platform; }
    const char* encoding() const { return c_encoding; }

private:
    const tag_assignment* tag_sentence(const sentence* s);
    void fill_term(const uchar* bytes, uint length);

    platform_implementation* c_platform;
    const normalization_interface& c_normalization;
    const char* c_language;
    const char* c_encoding;
    suballocator c_arena;
    const tag_table* c_tags;
    std::unique_ptr<cha_lexicon> c_lexicon;
    std::unique_ptr<cha_tagger_hmm> c_hmm;
    unicode_to_utf8_map c_map;
    std::unique_ptr<cha_guesser> c_guesser;
    bunsetu_grouper* c_heads;
    std::vector<bool> c_found;
    morph_list c_morphs;
    std::vector<const path*> c_path;
    std::vector<const tag_assignment*> c_first;
    uint c_count;
    end_index_queue c_queue;
    std::vector<character> c_tag;
    std::vector<const morph*> c_run;
};

}  // namespace ostrale

#endif
