// The interpreters of the FSM block: depth-first walks with one explicit
// stack of choice points instead of recursion.
#ifndef OSTRALE_FSMALG_H
#define OSTRALE_FSMALG_H

#include "fsmread.h"

namespace ostrale {

enum program_counter_type : uint {
    input_epsilon_pc = 0,
    gentable_excepted_pc = 1,
    gentable_unexcepted_pc = 2,
    output_epsilon_pc = 3,
    output_match_pc = 4,
    output_pc = 5,
    output_nonid_pc = 6,
    operand_pc = 7,
    nonid_epsilon_pc = 8
};

// One backtracking choice point.
struct stack_record {
    uchar node;            // label byte of the node
    uchar exception_byte;  // label of the current table exception, 1 when none
    ushort flags;          // flag registers at the push
    program_counter_type pc;
    uint input;
    uint output;
    uint position;            // FSM-block position of the node
    uint exception_position;  // FSM-block position of the current exception
};

// Walk limits beyond which an index is taken to be cyclic: no word of a
// sound machine comes near them.
const uint fsm_walk_step_limit = 1u << 22;
const uint fsm_stack_limit = 1u << 18;
const uint fsm_buffer_limit = 1u << 24;

// Debug printers; all write to the standard error stream.
void dfc(const fsmindex& index, const uchar* fsm_byte);
void dcs(const fsmindex& index, const uchar* codes);
void print_fsm_path(const fsmindex& index, uint address, uint count);
void display_path(const fsmindex& index, uint address);
void report_backtrack_pc(const text& word, program_counter_type pc);
const char* program_counter_name(uint pc);

}  // namespace ostrale

#endif
