// The part-of-speech model: a first-order hidden Markov model over
// ambiguity classes (the distinct tag sets seen in training), read once from
// its resource file into an immutable network, and the per-user workspace
// that chooses the most probable tag sequence of one sentence.
//
// Probabilities are integer logarithms, added rather than multiplied; a sum
// that is not negative (it wrapped, or reached 0) is impossible.
#ifndef OSTRALE_HMM_H
#define OSTRALE_HMM_H

#include "ostrale-charptr.h"
#include "ostrale-failure.h"
#include "ostrale-hash.h"
#include "ostrale-resource-spec.h"
#include "ostrale-suballocator.h"
#include "ostrale-text.h"
#include "ostrale-vector.h"

namespace ostrale {

class byte_stream_interface;
class byte_stream_buffer;

// The most negative 32-bit value: no path reaches this state.
const int hmm_impossible = -2147483647 - 1;

// Sorts tag names into text order in place (shorter first, then code by
// code); an empty vector is a caller's fault.
void sort_tags(vector<text>& tags);
// Keeps the first of each run of equal neighbours.
void remove_duplicate_tags(vector<text>& tags);
// How well a sorted candidate set fits a sorted class key: +4 for a shared
// tag, -3 for a candidate the class lacks, -20 for a class tag the term
// cannot have.
int score_set_similarity(const vector<text>& candidates, const vector<text>& class_key);

struct hash_class {
    // The ELF hash over 32-bit characters.
    static uint hash_text(const text& t);
    uint operator()(const vector<text>& key) const;
};

struct equivalent_class {
    bool operator()(const vector<text>& a, const vector<text>& b) const;
};

// Sorted tag sets to class indexes; of two classes with one tag set the
// first keeps the mapping.
class equivalence_class_table {
    typedef HashMap<vector<text>, uint, hash_class, equivalent_class> map_type;

public:
    typedef map_type::const_iterator const_iterator;

    equivalence_class_table();
    equivalence_class_table(const equivalence_class_table&) = delete;
    equivalence_class_table& operator=(const equivalence_class_table&) = delete;

    // The key's texts must outlive the table.
    void insert(const vector<text>& sorted_key, uint class_index);
    // The class of exactly these tags, else the nearest class.
    uint find(const vector<text>& sorted_candidates) const;
    // The best-scoring class; the first met in iteration order wins a tie;
    // 0 when the table is empty.
    uint find_nearest_class(const vector<text>& sorted_candidates) const;

    uint size() const { return s_map.size(); }
    const_iterator begin() const { return s_map.begin(); }
    const_iterator end() const { return s_map.end(); }
    suballocator& arena() { return s_arena; }

private:
    suballocator s_arena;
    map_type s_map;
};

class hmm_network : public cache_element_interface {
public:
    // Reads the whole model from the stream; name identifies the resource
    // in every failure.
    hmm_network(memory_allocator_interface& allocator, byte_stream_interface& stream, const char* name);
    hmm_network(const hmm_network&) = delete;
    hmm_network& operator=(const hmm_network&) = delete;
    ~hmm_network() override;

    // The class used for a term with these candidate tags: 0 for none, the
    // class of exactly these tags (in any order, repeats ignored), else the
    // nearest class.
    ushort convert_confusion_set_to_class(const vector<text>& candidates) const;
    // The same with a caller's scratch vector, which it overwrites.
    ushort convert_confusion_set_to_class(const vector<text>& candidates, vector<text>& scratch) const;

    const char* name() const { return s_name; }
    const char* description() const { return s_description; }
    uchar header_byte() const { return s_header_byte; }
    // The size of the largest class the file holds (never above the size
    // its header states, nor 255).
    uint largest_class_size() const { return s_largest_class_size; }
    uint total_class_tags() const { return s_total_class_tags; }
    uint tag_count() const { return s_tag_count; }
    uint class_count() const { return s_class_count; }
    const equivalence_class_table& classes() const { return s_classes; }

    text tag_name(uint tag) const { return s_tag_names[tag]; }
    int initial(uint tag) const { return s_log_probabilities[tag]; }
    uint class_size(uint c) const { return s_member_counts[c]; }
    const ushort* members(uint c) const { return &s_members[0] + s_class_starts[c]; }
    const int* emissions(uint c) const { return &s_log_probabilities[0] + s_tag_count + s_class_starts[c]; }
    // The log-probabilities of tag following each previous tag u below the
    // row's length; a later tag cannot precede it.
    const int* transition_row(uint tag) const { return &s_transitions[0] + s_row_starts[tag]; }
    uint transition_length(uint tag) const { return s_row_lengths[tag]; }

private:
    void read(byte_stream_buffer& in);
    text read_string(byte_stream_buffer& in);
    // The bracketed tag names of a class string, in the table's arena.
    void parse_class(const text& class_name, vector<text>& key);
    [[noreturn]] void mangled(const char* description) const;

    suballocator s_arena;
    uchar s_header_byte;
    const char* s_description;
    uint s_largest_class_size;
    uint s_total_class_tags;
    uint s_tag_count;
    uint s_class_count;
    equivalence_class_table s_classes;
    vector<text> s_tag_names;
    // The initial log-probabilities, then every class's emissions.
    vector<int> s_log_probabilities;
    vector<ushort> s_members;
    vector<uchar> s_member_counts;
    vector<uint> s_class_starts;
    vector<int> s_transitions;
    vector<uint> s_row_starts;
    vector<ushort> s_row_lengths;
    char_ptr s_name;
};

// Back-pointers of a sentence: one column per position, one byte per member
// of the position's class.
class path_setindex_matrix {
public:
    path_setindex_matrix(suballocator& arena, uint column_size);

    // Appends columns until there are n; n must exceed the current count.
    void resize(uint new_size);
    uchar* get_column(uint i);
    const uchar* get_column(uint i) const;
    uint size() const { return static_cast<uint>(s_matrix.size()); }

private:
    suballocator* s_arena;
    uint s_column_size;
    vector<uchar*> s_matrix;
};

// One user's workspace over a shared network. Per sentence: reset, load
// each term's candidate tags in order, disambiguate, then read the chosen
// tag of each position. Its arrays only grow, so a sentence no longer than
// one seen before takes no new storage.
class hmm_activation {
public:
    explicit hmm_activation(const hmm_network& network);
    hmm_activation(const hmm_activation&) = delete;
    hmm_activation& operator=(const hmm_activation&) = delete;

    void reset() { s_sentence_size = 0; }
    void load(const vector<text>& candidates);
    void disambiguate() { compute_maximal_path(); }
    uint sentence_size() const { return s_sentence_size; }
    // The chosen tag of position i, in the network's storage.
    text tag_assignment(uint i) const;
    const hmm_network& network() const { return *s_network; }

private:
    void compute_maximal_path();

    suballocator s_arena;
    const hmm_network* s_network;
    uint s_sentence_size;
    vector<ushort> s_classes;
    vector<ushort> s_tags;
    int* s_scores[2];
    path_setindex_matrix s_back_pointers;
    vector<text> s_scratch;
};

}  // namespace ostrale

#endif
