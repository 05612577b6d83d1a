// Any bytes as a compiled finite-state index, then a lookup and a grouper
// walk through it: byte 0 picks the walk, byte 1 the word's length, the
// next bytes its characters (letters, or the tag delimiters), the rest is the file. Only
// kit failures may come out: no overread, no hang. When the index's machine
// was decoded, the forward walk over it must give what the walk over the
// bytes gives, for the word and its prefixes; when it has a word form too,
// the lexicon's lookups (which take it) must give what the byte walk gives
// once it has room enough.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fsmdecoded.h"
#include "fsmlexicon.h"
#include "ostrale-byte-stream.h"

namespace {

// The results of one forward walk and how it ended.
std::vector<std::vector<ostrale::uint>> forward(const ostrale::fsmindex& index, bool decoded,
                                                const uint8_t* codes, const ostrale::index_start_state_block& block,
                                                std::string& ending) {
    ostrale::suballocator arena(1024, 2.0f);
    ostrale::sequence<ostrale::text> results(arena);
    std::vector<ostrale::uchar> output(24);
    std::vector<ostrale::stack_record> stack(12);
    ending = "done";
    try {
        if (decoded)
            index.fst_lookup_forward(codes, output.data(), 24, block, stack.data(), 12, arena, results.end(), false);
        else
            index.fst_lookup_forward_bytes(codes, output.data(), 24, block, stack.data(), 12, arena, results.end(),
                                           false);
    } catch (const ostrale::buffer_overflow&) {
        ending = "buffer";
    } catch (const ostrale::stack_overflow&) {
        ending = "stack";
    } catch (const ostrale::failure& f) {
        ending = f.what();
    } catch (const ostrale::internal_assertion_failure& f) {
        ending = f.what();
    }
    std::vector<std::vector<ostrale::uint>> out;
    for (ostrale::sequence<ostrale::text>::iterator r = results.begin(); r != results.end(); ++r) {
        out.emplace_back();
        for (ostrale::uint i = 0; i < r->length(); ++i) out.back().push_back(r->characters()[i].code());
    }
    return out;
}

// What a lookup inserted between two texts, and the index among them of
// the iterator it returned (-1 for where).
struct inserted {
    std::vector<std::vector<ostrale::uint>> texts;
    int returned = -1;
    bool operator!=(const inserted& o) const { return texts != o.texts || returned != o.returned; }
};

inserted between(ostrale::sequence<ostrale::text>& results, const ostrale::sequence<ostrale::text>::iterator& found,
                 const ostrale::sequence<ostrale::text>::iterator& where) {
    inserted out;
    for (ostrale::sequence<ostrale::text>::iterator r = ++results.begin(); r != where; ++r) {
        if (r == found) out.returned = static_cast<int>(out.texts.size());
        out.texts.emplace_back();
        for (ostrale::uint i = 0; i < r->length(); ++i) out.texts.back().push_back(r->characters()[i].code());
    }
    return out;
}

// The byte walk as the lexicon's restart loop ends it: output and stack
// doubled on each overflow, from small, up to a bound past what a word
// form's short results need. False when it ends in any failure (too many
// steps among them: a word form answers where the budget may refuse an
// absurd walk) or stays past the bound.
bool ample_byte_walk(const ostrale::fsmindex& index, const uint8_t* codes,
                     const ostrale::index_start_state_block& block, bool first_only, inserted& got) {
    const ostrale::uint bound = 1u << 12;
    for (ostrale::uint output_size = 8, stack_length = 4;;) {
        ostrale::suballocator arena(1024, 2.0f);
        ostrale::sequence<ostrale::text> results(arena);
        results.push_back(ostrale::text());
        results.push_back(ostrale::text());
        const ostrale::sequence<ostrale::text>::iterator where = --results.end();
        std::vector<ostrale::uchar> output(output_size);
        std::vector<ostrale::stack_record> stack(stack_length);
        try {
            ostrale::sequence<ostrale::text>::iterator found = index.fst_lookup_forward_bytes(
                codes, output.data(), output_size, block, stack.data(), stack_length, arena, where, first_only);
            got = between(results, found, where);
            return true;
        } catch (const ostrale::buffer_overflow&) {
            if (output_size >= bound) return false;
            output_size *= 2;
        } catch (const ostrale::stack_overflow&) {
            if (stack_length >= bound) return false;
            stack_length *= 2;
        }
    }
}

// The lexicon's lookup of the first n characters of word over a machine
// with a word form against the byte walk with room enough, first only or
// not. A byte walk that fails is not compared; a lookup through the word
// form that fails is a mismatch.
void compare_word_form(const ostrale::fsmindex& index, ostrale::fsm_lexicon& lexicon, ostrale::start_state_code code,
                       const std::vector<ostrale::character>& word, size_t n, const uint8_t* codes) {
    const ostrale::index_start_state_block& block = index.start_state(code);
    for (bool first_only : {false, true}) {
        inserted want;
        try {
            if (!ample_byte_walk(index, codes, block, first_only, want)) continue;
        } catch (const ostrale::failure&) {
            continue;
        } catch (const ostrale::internal_assertion_failure&) {
            continue;
        }
        ostrale::suballocator arena(1024, 2.0f);
        ostrale::sequence<ostrale::text> results(arena);
        results.push_back(ostrale::text());
        results.push_back(ostrale::text());
        const ostrale::sequence<ostrale::text>::iterator where = --results.end();
        inserted got;
        try {
            ostrale::sequence<ostrale::text>::iterator found = lexicon.lookup(
                ostrale::text(word.data(), static_cast<unsigned>(n)), code, false, first_only, where, arena);
            got = between(results, found, where);
        } catch (...) {
            __builtin_trap();
        }
        if (got != want) __builtin_trap();
    }
}

void compare_forward_walks(const ostrale::fsmindex& index, ostrale::fsm_lexicon& lexicon,
                           ostrale::start_state_code code, const std::vector<ostrale::character>& word) {
    if (!index.decoded_form() || !index.start_state_code_valid(code)) return;
    const ostrale::index_start_state_block& block = index.start_state(code);
    const ostrale::fsm_decoded_form::machine* machine = index.decoded_form()->find(block);
    if (!machine) return;
    for (size_t n = 0; n <= word.size(); ++n) {
        std::vector<uint8_t> codes(8 * n + 16);
        ostrale::uint length;
        try {
            length = index.string_to_codes(ostrale::text(word.data(), static_cast<unsigned>(n)), codes.data(),
                                           static_cast<unsigned>(codes.size()), true, false);
        } catch (const ostrale::failure&) {
            continue;
        }
        if (length == 0) continue;
        std::string bytes_ending, arcs_ending;
        auto bytes = forward(index, false, codes.data(), block, bytes_ending);
        auto arcs = forward(index, true, codes.data(), block, arcs_ending);
        // The two count an absurd walk's steps differently.
        if (bytes_ending.find("too many steps") != std::string::npos ||
            arcs_ending.find("too many steps") != std::string::npos)
            continue;
        if (bytes != arcs || bytes_ending != arcs_ending) __builtin_trap();
        if (machine->words) compare_word_form(index, lexicon, code, word, n, codes.data());
    }
}

}  // namespace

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
            compare_forward_walks(index, lexicon, code, word);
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
