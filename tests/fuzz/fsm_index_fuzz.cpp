// Any bytes as a compiled finite-state index, then a lookup and a grouper
// walk through it: byte 0 picks the walk, byte 1 the word's length, the
// next bytes its characters (letters, or the tag delimiters), the rest is the file. Only
// kit failures may come out: no overread, no hang.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fsmlexicon.h"
#include "ostrale-byte-stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    unsigned mode = data[0];
    size_t length = data[1] % 12;
    if (size < 2 + length) return 0;
    std::vector<ostrale::character> word;
    for (size_t i = 0; i < length; ++i) {
        uint8_t b = data[2 + i];
        word.push_back(b == 0xFE   ? ostrale::character(ostrale::character::tag_open)
                       : b == 0xFF ? ostrale::character(ostrale::character::tag_close)
                       : b >= 0xC0 ? ostrale::character('A' + b % 26)
                                   : ostrale::character('a' + b % 26));
    }
    const uint8_t* file = data + 2 + length;
    ostrale::new_delete_memory_allocator heap;
    ostrale::byte_array_byte_stream stream(file, static_cast<unsigned>(size - 2 - length));
    try {
        ostrale::fsmindex index(heap, stream, "fuzz.index", ostrale::character::tag_open,
                                ostrale::character::tag_close);
        ostrale::fsm_lexicon lexicon(heap, index, 16, 16, 4);
        ostrale::suballocator arena(1024, 2.0f);
        ostrale::sequence<ostrale::text> results(arena);
        ostrale::text w(word.data(), static_cast<unsigned>(word.size()));
        ostrale::start_state_code code = (mode & 4) ? (mode >> 3) % 64 : 12;
        try {
            if (lexicon.valid_function_code(code))
                lexicon.lookup(w, code, (mode & 1) != 0, (mode & 2) != 0, results.end(), arena);
        } catch (const ostrale::failure&) {
        } catch (const ostrale::internal_assertion_failure&) {
        }
        try {
            ostrale::sequence<ostrale::group_struct> groups(arena);
            if (lexicon.valid_function_code(code)) lexicon.grouper_lookup(w, code, false, groups.end(), arena);
        } catch (const ostrale::failure&) {
        } catch (const ostrale::internal_assertion_failure&) {
        }
        std::vector<ostrale::uchar> codes(64);
        try {
            if (index.tag_string_to_codes(w, codes.data(), 64, false, false)) index.codes_to_string(codes.data(), arena);
        } catch (const ostrale::failure&) {
        } catch (const ostrale::internal_assertion_failure&) {
        }
    } catch (const ostrale::failure&) {
    } catch (const ostrale::internal_assertion_failure&) {
    }
    return 0;
}
