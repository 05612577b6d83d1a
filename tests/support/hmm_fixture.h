// Part-of-speech model files for the tests, the fuzz target and the
// benchmark, written from a table of tags, classes and log-probabilities:
// integers least significant byte first, strings ended by a NUL. The writer
// checks nothing, so broken files are one field away.
#ifndef TESTS_SUPPORT_HMM_FIXTURE_H
#define TESTS_SUPPORT_HMM_FIXTURE_H

#include <deque>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "hmm.h"

namespace ostrale_test {

struct hmm_class_row {
    // The class string as written, e.g. "[Nn][Vb]".
    std::string name;
    // The emission row: (tag index, log-probability), in member order.
    std::vector<std::pair<unsigned, int>> members;
};

struct hmm_model {
    std::vector<std::string> tags;
    std::vector<int> initial;
    // For each tag t, the log-probabilities of t after u = 0, 1, ...; a row
    // shorter than the tag count leaves the later tags unable to precede t.
    std::vector<std::vector<int>> transitions;
    std::vector<hmm_class_row> classes;

    unsigned char file_type = 14;
    unsigned char kept_byte = 0x2A;
    std::string description = "test model";
    std::string filler = "filler";
    // Counts written into the file; negative writes the true count (for the
    // largest class size: the largest member count).
    long long stated_largest = -1, stated_tags = -1, stated_classes = -1, stated_initial = -1;

    // A class of the named tags, each with its emission; the class string
    // lists them in the given order.
    void add_class(const std::vector<std::pair<std::string, int>>& members);
    unsigned tag_index(const std::string& name) const;

    std::string build() const;
};

// Three tags (a determiner, a noun, a verb under the names given) and the
// classes {det}, {noun}, {noun, verb}, {verb}: small enough to work out
// every path by hand.
hmm_model three_tag_model(const std::string& det, const std::string& noun, const std::string& verb);

// Loads a network from the bytes of a file, under the given name.
std::unique_ptr<ostrale::hmm_network> load_hmm(const std::string& file, const char* name = "mem/english-std.hmm");

// Candidate tag names as the model's users hand them over: texts of one
// character per byte, whose storage lives as long as this object.
class tag_set {
public:
    tag_set() {}
    tag_set(std::initializer_list<std::string> names);
    explicit tag_set(const std::vector<std::string>& names);
    tag_set(const tag_set& other);
    tag_set& operator=(const tag_set&) = delete;

    void add(const std::string& name);
    const ostrale::vector<ostrale::text>& list() const { return s_list; }

private:
    std::deque<std::vector<ostrale::character>> s_storage;
    ostrale::vector<ostrale::text> s_list;
};

std::string as_string(const ostrale::text& t);

// The chosen tags of one sentence (a candidate set per term), through the
// activation given.
std::vector<std::string> tag_sentence(ostrale::hmm_activation& activation, const std::vector<tag_set>& sentence);

}  // namespace ostrale_test

#endif
