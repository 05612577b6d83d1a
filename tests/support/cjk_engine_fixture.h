// A tiny Japanese or Chinese data set for the CJK engine's tests, fuzz
// target and benchmark: a grammar, conjugation forms, a connection matrix
// whose costs the tests can recompute, a PAT-tree dictionary, grouper
// machines (made by the finite-state index writer) and the word
// segmentation configuration, in a scratch data directory with a platform
// over it. Segments are made by hand from UTF-8 texts.
#ifndef TESTS_SUPPORT_CJK_ENGINE_FIXTURE_H
#define TESTS_SUPPORT_CJK_ENGINE_FIXTURE_H

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cjk_fixture.h"
#include "ostrale-platform-implementation.h"
#include "ostrale-resource-configuration.h"
#include "ostrale-segment.h"
#include "platform_data_dir.h"

namespace ostrale_test {

// Tag indices of the grammar (pre-order from the root, index 0).
enum cjk_tag : unsigned {
    tag_bos = 0,
    tag_nn = 1,
    tag_nn_g = 2,
    tag_nn_kata = 3,
    tag_nn_u = 4,
    tag_nn_ascii = 5,
    tag_punct = 6,
    tag_punct_space = 7,
    tag_punct_sent = 8,
    tag_verb = 9,
    tag_verb_g = 10,
    tag_case = 11,
    tag_case_g = 12,
    tag_num = 13,
    tag_num_g = 14,
    tag_cl = 15,
};

// Connection entries: index -> (row, column, tag, conjugation type, form).
struct cjk_connection {
    int row, column;
    unsigned tag, ctype, cform;
};
const std::vector<cjk_connection>& cjk_connections();
// Connection entry of each guessed or dictionary tag.
enum cjk_entry : unsigned {
    entry_bos = 0,
    entry_nn_g = 1,
    entry_nn_kata = 2,
    entry_nn_u = 3,
    entry_nn_ascii = 4,
    entry_punct_space = 5,
    entry_punct_sent = 6,
    entry_verb_basic = 7,  // and 8 for the second form
    entry_case_g = 9,
    entry_num_g = 10,
    entry_cl = 11,
};
unsigned cjk_rows();
unsigned cjk_columns();
// The cost of joining a morpheme of that column to a path in that row.
int cjk_connection_cost(int row, int column);

// Dictionary entries of the two languages.
std::vector<pat_entry> japanese_entries();
std::vector<pat_entry> chinese_entries();

// A grouper machine as (input, output) pairs in the writer's notation.
typedef std::vector<std::pair<std::string, std::string>> machine_pairs;

struct cjk_machines {
    machine_pairs bunsetu, tagger, tagged_stemmer, stemmer;
};

// Writes the data set's files of one language and configuration through
// write(file name, contents).
void write_cjk_data(const std::function<void(const std::string&, const std::string&)>& write,
                    const std::string& language, const std::string& config, const cjk_machines& machines = {},
                    const std::vector<pat_entry>* entries = nullptr, bool segment_whitespace = false,
                    bool hiragana_on_newline = false);

class cjk_engine_data {
public:
    explicit cjk_engine_data(const std::string& language = "japanese", const cjk_machines& machines = {},
                             const std::vector<pat_entry>* entries = nullptr, bool segment_whitespace = false,
                             bool hiragana_on_newline = false);

    // A segment of one text unit per text (UTF-8), each unit starting at
    // the given document offset, in the data's language.
    std::unique_ptr<ostrale::fillable_segment_with_offset_interface,
                    void (*)(ostrale::fillable_segment_with_offset_interface*)>
    segment(const std::vector<std::pair<std::string, unsigned>>& units);

    std::string language;
    platform_data_dir dir;
    ostrale::file_accessor files;
    ostrale::new_delete_memory_allocator heap;
    ostrale::platform_implementation platform;
    ostrale::file_configuration configuration{"std"};
};

// Compiled transducer bytes of the pairs (a pair mapping "<^EOS>" to itself
// is added so that an empty list still makes a machine).
std::string grouper_machine(const machine_pairs& pairs);

// UTF-8 to code points (codec_test::utf8 goes back).
std::u32string from_utf8(const std::string& s);

}  // namespace ostrale_test

#endif
