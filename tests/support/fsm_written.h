// An index made by the finite-state index writer, loaded by the kit's
// reader, with a lexicon to look words up in it.
#ifndef OSTRALE_TEST_FSM_WRITTEN_H
#define OSTRALE_TEST_FSM_WRITTEN_H

#include <memory>
#include <string>
#include <vector>

#include "fsm_writer.h"
#include "fsmlexicon.h"

namespace ostrale_test {

struct written_fsm {
    explicit written_fsm(const std::string& file, const char* name = "mem/english-std.segmenter");

    // Every result of a lookup, in the order found.
    std::vector<std::u32string> lookup(const std::u32string& word, ostrale::start_state_code code = 12,
                                       bool inverse = false, bool first_only = false);

    ostrale::new_delete_memory_allocator heap;
    std::unique_ptr<ostrale::fsmindex> index;
    std::unique_ptr<ostrale::fsm_lexicon> lexicon;
    ostrale::suballocator arena{1024, 2.0f};
};

// Characters of a text and back.
std::vector<ostrale::character> kit_chars(const std::u32string& s);
std::u32string from_kit(const ostrale::text& t);
// Readable form of a text: tags as <NAME>, other characters as UTF-8.
std::string readable(const std::u32string& s);

}  // namespace ostrale_test

#endif
