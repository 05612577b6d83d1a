// Any bytes as a part-of-speech model file; a model that loads then tags a
// short sentence whose candidate sets byte 0 picks from the model's own tags
// and one tag it does not know. Only the reader's failures may come out, each
// with the format's text and the model's name as its identification: no
// overread, no hang, no allocation beyond what the file holds.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "file-failure.h"
#include "hmm.h"
#include "ostrale-byte-stream.h"

namespace {

const char model_name[] = "fuzz.hmm";

// A failure of the reader keeps the format's own text and names the model
// as its identification.
void check_names_the_model(const char* text, const char* identification) {
    if (!identification || std::strcmp(identification, model_name) != 0) __builtin_trap();
    if (std::strstr(text, model_name)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const unsigned pick = data[0];
    ostrale::new_delete_memory_allocator heap;
    ostrale::byte_array_byte_stream stream(data + 1, static_cast<unsigned>(size - 1));
    std::unique_ptr<ostrale::hmm_network> network;
    try {
        network.reset(new ostrale::hmm_network(heap, stream, model_name));
    } catch (const ostrale::resource_load_failure& f) {
        check_names_the_model(f.what(), f.identification());
        return 0;
    } catch (const ostrale::end_of_data_file& f) {
        check_names_the_model(f.what(), f.identification());
        return 0;
    } catch (const ostrale::data_file_check& a) {
        check_names_the_model(a.what(), a.identification());
        return 0;
    } catch (const ostrale::failure& f) {
        if (std::strstr(f.what(), model_name)) __builtin_trap();
        return 0;
    } catch (const ostrale::internal_assertion_failure& a) {
        if (std::strstr(a.what(), model_name)) __builtin_trap();
        return 0;
    }
    try {
        ostrale::hmm_activation activation(*network);
        const ostrale::character unknown_characters[] = {'Z', 'z'};
        const ostrale::text unknown(unknown_characters, 2);
        for (unsigned round = 0; round < 2; ++round) {
            activation.reset();
            const unsigned length = 1 + (pick + round * 3) % 6;
            for (unsigned i = 0; i < length; ++i) {
                ostrale::vector<ostrale::text> candidates;
                const unsigned n = (pick >> (i % 4)) % 4;
                for (unsigned k = 0; k < n; ++k)
                    candidates.push_back(network->tag_name((pick * 31 + i * 7 + k) % network->tag_count()));
                if ((pick + i) % 5 == 0) candidates.push_back(unknown);
                activation.load(candidates);
            }
            activation.disambiguate();
            for (unsigned i = 0; i < activation.sentence_size(); ++i) activation.tag_assignment(i);
        }
    } catch (const ostrale::failure&) {
    } catch (const ostrale::internal_assertion_failure&) {
    }
    return 0;
}
