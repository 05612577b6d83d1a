// Any bytes as a part-of-speech model file; a model that loads then tags a
// short sentence whose candidate sets byte 0 picks from the model's own tags
// and one tag it does not know. Only the reader's failures may come out: no
// overread, no hang, no allocation beyond what the file holds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "hmm.h"
#include "ostrale-byte-stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const unsigned pick = data[0];
    ostrale::new_delete_memory_allocator heap;
    ostrale::byte_array_byte_stream stream(data + 1, static_cast<unsigned>(size - 1));
    try {
        ostrale::hmm_network network(heap, stream, "fuzz.hmm");
        ostrale::hmm_activation activation(network);
        const ostrale::character unknown_characters[] = {'Z', 'z'};
        const ostrale::text unknown(unknown_characters, 2);
        for (unsigned round = 0; round < 2; ++round) {
            activation.reset();
            const unsigned length = 1 + (pick + round * 3) % 6;
            for (unsigned i = 0; i < length; ++i) {
                ostrale::vector<ostrale::text> candidates;
                const unsigned n = (pick >> (i % 4)) % 4;
                for (unsigned k = 0; k < n; ++k)
                    candidates.push_back(network.tag_name((pick * 31 + i * 7 + k) % network.tag_count()));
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
