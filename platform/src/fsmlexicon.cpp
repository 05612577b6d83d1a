// Lookups through a pooled finite-state lexicon: encode the word, run the
// walk that fits the index, and start over with a larger buffer or stack
// whenever the walk runs out of room.
#include "fsmlexicon.h"

namespace ostrale {

fsm_lexicon::fsm_lexicon(memory_allocator_interface& allocator, const fsmindex& index, uint input_size,
                         uint output_size, uint stack_length)
    : s_allocator(allocator),
      s_index(&index),
      s_input(nullptr),
      s_input_size(input_size ? input_size : 1),
      s_output(nullptr),
      s_output_size(output_size ? output_size : 1),
      s_stack(nullptr),
      s_stack_length(stack_length ? stack_length : 1),
      s_block_code(nonexistent_start_state),
      s_block(nullptr),
      s_machine(nullptr) {
    try {
        s_input = take(s_input_size);
        s_output = take(s_output_size);
        s_stack = reinterpret_cast<stack_record*>(take(s_stack_length * static_cast<uint>(sizeof(stack_record))));
    } catch (...) {
        if (s_input) s_allocator.deallocate(s_input);
        if (s_output) s_allocator.deallocate(s_output);
        throw;
    }
}

fsm_lexicon::~fsm_lexicon() {
    s_allocator.deallocate(s_input);
    s_allocator.deallocate(s_output);
    s_allocator.deallocate(s_stack);
}

uchar* fsm_lexicon::take(uint bytes) { return static_cast<uchar*>(s_allocator.allocate(bytes)); }

void fsm_lexicon::resize_result_buffer(uint n) {
    uchar* fresh = take(n ? n : 1);
    s_allocator.deallocate(s_output);
    s_output = fresh;
    s_output_size = n ? n : 1;
}

void fsm_lexicon::grow_input_buffer() {
    // The word is at fault, not the index: it is too long to look up.
    if (s_input_size >= fsm_buffer_limit)
        throw buffer_overflow("A word is too long to look up: its codes need more than 16 MB");
    uchar* fresh = take(2 * s_input_size);
    s_allocator.deallocate(s_input);
    s_input = fresh;
    s_input_size *= 2;
}

// The walk limits grow with the word: a long word may rightly write a long
// output and leave a choice point at each of its symbols.
void fsm_lexicon::grow_output_buffer(uint input_length) {
    if (s_output_size >= fsm_buffer_limit + uint64_t(2) * input_length)
        s_index->corrupt("The finite-state machine writes beyond the walk limit; the index seems to be cyclic");
    resize_result_buffer(2 * s_output_size);
}

void fsm_lexicon::grow_stack(uint input_length) {
    if (s_stack_length >= fsm_stack_limit + uint64_t(2) * input_length)
        s_index->corrupt("The finite-state machine needs more choice points than the walk limit; the index seems to "
                         "be cyclic");
    stack_record* fresh =
        reinterpret_cast<stack_record*>(take(2 * s_stack_length * static_cast<uint>(sizeof(stack_record))));
    s_allocator.deallocate(s_stack);
    s_stack = fresh;
    s_stack_length *= 2;
}

sequence<text>::iterator fsm_lexicon::lookup(const text& word, start_state_code start, bool inverse, bool first_only,
                                             sequence<text>::iterator where, suballocator& arena) {
    if (start == nonexistent_start_state)
        throw internal_assertion_failure("assertion failed (function_code != nonexistent_start_state) in fsmlexicon");
    bool strict = s_index->strict_with_tags();
    if (strict && inverse)
        throw internal_assertion_failure("assertion failed (!(fsm_lookup && inverse_lookup)) in fsmlexicon");
    // A machine with a word form needs neither buffers nor restarts, and
    // most words are read as they are coded (once the start code's machine
    // is known: a first lookup finds it as before, after coding the word).
    if (start == s_block_code && s_block && s_machine && s_machine->words && !strict && !inverse) {
        sequence<text>::iterator found;
        if (s_machine->words->lookup(*s_index, word, arena, where, first_only, found)) return found;
    }
    uint length;
    while (true) {
        try {
            length = s_index->string_to_codes(word, s_input, s_input_size, !inverse, strict);
            break;
        } catch (const buffer_overflow&) {
            grow_input_buffer();
        }
    }
    if (length == 0) return where;
    if (start != s_block_code || !s_block) {
        s_block = &s_index->start_state(start);
        const fsm_decoded_form* decoded = s_index->decoded_form();
        s_machine = decoded ? decoded->find(*s_block) : nullptr;
        s_block_code = start;
    }
    if (s_machine && s_machine->words && !strict && !inverse)
        return s_machine->words->lookup(*s_index, s_input, arena, where, first_only);
    const index_start_state_block& block = *s_block;
    // A run that overflows is started again from nothing: what it inserted
    // goes, so a word's results do not depend on the buffers' history.
    while (true) {
        sequence<text>::iterator before = where;
        --before;
        try {
            sequence<text>::iterator found;
            if (strict)
                found = s_index->fsm_lookup(s_input, block, s_stack, s_stack_length, arena, where);
            else if (inverse)
                found = s_index->fst_lookup_inverse(s_input, s_output, s_output_size, block, s_stack, s_stack_length,
                                                    arena, where, first_only);
            else if (s_machine)  // as fst_lookup_forward would, without finding the machine again
                found = s_index->decoded_form()->forward(*s_index, *s_machine, s_input, s_output, s_output_size,
                                                         s_stack, s_stack_length, arena, where, first_only);
            else
                found = s_index->fst_lookup_forward(s_input, s_output, s_output_size, block, s_stack, s_stack_length,
                                                    arena, where, first_only);
            return found;
        } catch (const buffer_overflow&) {
            grow_output_buffer(length);
        } catch (const stack_overflow&) {
            grow_stack(length);
        }
        where.container().erase(++before, where);
    }
}

sequence<group_struct>::iterator fsm_lexicon::grouper_lookup(const text& tags, start_state_code start, bool,
                                                             sequence<group_struct>::iterator where,
                                                             suballocator& arena) {
    if (start == nonexistent_start_state)
        throw internal_assertion_failure("assertion failed (function_code != nonexistent_start_state) in fsmlexicon");
    uint length;
    while (true) {
        try {
            length = s_index->tag_string_to_codes(tags, s_input, s_input_size, false, false);
            break;
        } catch (const buffer_overflow&) {
            grow_input_buffer();
        }
    }
    return grouper_lookup(s_input, length, start, where, arena);
}

sequence<group_struct>::iterator fsm_lexicon::grouper_lookup(const uchar* codes, uint length, start_state_code start,
                                                             sequence<group_struct>::iterator where,
                                                             suballocator& arena) {
    if (start == nonexistent_start_state)
        throw internal_assertion_failure("assertion failed (function_code != nonexistent_start_state) in fsmlexicon");
    s_group_types.reset_bars();
    if (!s_grouper_workspace) s_grouper_workspace.reset(new grouper_workspace());
    return s_index->grouper_fsm_lookup(codes, length, s_index->start_state(start), s_stack, s_stack_length, arena,
                                       where, s_group_types, s_type_lists, s_grouper_workspace.get());
}

}  // namespace ostrale
