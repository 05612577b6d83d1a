// Case normalization: a private copy of each sentence's term graph with the
// case variants of selected terms as further alternatives.
#ifndef OSTRALE_CASE_NORMALIZATION_H
#define OSTRALE_CASE_NORMALIZATION_H

#include <vector>

#include "ostrale-analysis.h"

namespace ostrale {

class case_normalization_implementation : public normalization_interface {
public:
    explicit case_normalization_implementation(const document_analysis_interface& analysis);
    ~case_normalization_implementation() override;

    const term* first_term(const sentence* s) const override {
        return s && s->number() < s_first_terms.size() ? s_first_terms[s->number()] : nullptr;
    }
    const term* end_term(const sentence*) const override { return nullptr; }
    uint term_number_limit() const override { return s_term_count; }
    platform_interface& get_platform() const override { return *s_platform; }

    // The tests of a term's characters.
    static bool is_new_sentence_punct(const term& t);
    static bool is_apostrophe_s(const term& t);
    static bool begin_with_apostrophe(const term& t);
    static bool all_capitalized(const term& t);
    static bool all_lowercase(const term& t);

private:
    void normalize(const sentence& s);
    void sentence_initial_walk(const sentence& s);
    term* allocate_new_term(const text& name, const term* input);
    term* copy_of(const term* input, std::vector<const term*>& queue);
    term* mapped(const term* input) const;
    void map(const term* input, term* copy);
    void reset_map();
    void expand_uppercase_term(term* t);
    void expand_lowercase_term(term* t);
    text variant(const term& t, int kind);
    static void insert_alternative(term* x, term* v);

    platform_interface* s_platform;
    suballocator s_arena;
    std::vector<bool> s_visited;
    std::vector<term*> s_term_map;  // by input term number, while one sentence is copied
    std::vector<uint> s_mapped;     // the entries set for the sentence
    std::vector<term*> s_first_terms;
    uint s_term_count;
    bool s_cjk;
};

}  // namespace ostrale

#endif
