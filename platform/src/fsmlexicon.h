// A finite-state lexicon: one shared index with the working buffers and the
// stack its lookups need. The platform lends it from a pool to one user at a
// time; the index under it is shared read-only.
#ifndef OSTRALE_FSMLEXICON_H
#define OSTRALE_FSMLEXICON_H

#include <memory>

#include "fsmalg.h"
#include "fsmdecoded.h"
#include "fsmgroup.h"
#include "fsmread.h"

namespace ostrale {

class fsm_lexicon {
public:
    fsm_lexicon(memory_allocator_interface& allocator, const fsmindex& index, uint input_size, uint output_size,
                uint stack_length);
    fsm_lexicon(const fsm_lexicon&) = delete;
    fsm_lexicon& operator=(const fsm_lexicon&) = delete;
    ~fsm_lexicon();

    void resize_result_buffer(uint n);
    start_state_code get_function_code(const char* name) const { return fsmindex::name_to_code(name); }
    bool valid_function_code(start_state_code code) const {
        return code != nonexistent_start_state && s_index->start_state_code_valid(code);
    }

    // Every text the machine of start relates to word, inserted before
    // where in the order found, its characters taken from arena. Returns the
    // first inserted, or where when there is none.
    sequence<text>::iterator lookup(const text& word, start_state_code start, bool inverse, bool first_only,
                                    sequence<text>::iterator where, suballocator& arena);

    // The groups a grouper machine finds in a string of tags (each tag
    // written tag_open, name, tag_close), inserted before where in the order
    // found. Their names belong to this lexicon and live as long as it.
    sequence<group_struct>::iterator grouper_lookup(const text& tags, start_state_code start, bool,
                                                    sequence<group_struct>::iterator where, suballocator& arena);
    // The same over a tag string its caller has coded already, as
    // fsmindex::tag_string_to_codes codes it (length counting its final 0).
    sequence<group_struct>::iterator grouper_lookup(const uchar* codes, uint length, start_state_code start,
                                                    sequence<group_struct>::iterator where, suballocator& arena);

    const fsmindex& get_index() const { return *s_index; }
    const group_type_table& group_types() const { return s_group_types; }
    const loc_to_type_list_map& type_lists() const { return s_type_lists; }
    uint input_buffer_size() const { return s_input_size; }
    uint output_buffer_size() const { return s_output_size; }
    uint stack_size() const { return s_stack_length; }

    // The buffers grow by doubling, never beyond the walk limits.
    void grow_input_buffer();
    // Limits beyond the fixed ones are granted to a long input.
    void grow_output_buffer(uint input_length = 0);
    void grow_stack(uint input_length = 0);
    uchar* input_buffer() { return s_input; }

private:
    uchar* take(uint bytes);

    memory_allocator_interface& s_allocator;
    const fsmindex* s_index;
    uchar* s_input;
    uint s_input_size;
    uchar* s_output;
    uint s_output_size;
    stack_record* s_stack;
    uint s_stack_length;
    // The start-state block of the last lookup's start code and the decoded
    // machine it starts (null when it has none): the index never changes,
    // so both are found once, not for every word.
    start_state_code s_block_code;
    const index_start_state_block* s_block;
    const fsm_decoded_form::machine* s_machine;
    group_type_table s_group_types;
    loc_to_type_list_map s_type_lists;
    std::unique_ptr<grouper_workspace> s_grouper_workspace;  // made by the first grouper lookup
};

}  // namespace ostrale

#endif
