// The interpreters of the FSM block: depth-first walks with one explicit
// stack of choice points instead of recursion.
#ifndef OSTRALE_FSMALG_H
#define OSTRALE_FSMALG_H

#include <cstdint>
#include <cstring>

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

// No node: an empty child list.
const uint fsm_no_node = 0xFFFFFFFFu;

// Walk limits beyond which an index is taken to be cyclic: no word of a
// sound machine comes near them. The steps count what can repeat (nodes
// entered, siblings scanned, choice points resumed); the bytes that sibling
// skips pass over only move forward through the block, and are counted
// against a budget that grows with the block.
const uint fsm_walk_step_limit = 1u << 20;
const uint fsm_skip_bytes_per_block_byte = 64;
const uint fsm_stack_limit = 1u << 18;
const uint fsm_buffer_limit = 1u << 24;

// The state of one walk and the node-level reading of the FSM block,
// every read checked against the block. The grouper walk reads the
// machine through it too.
// A byte of a walk's output. Written through a type of its own, not uchar:
// a uchar store may alias anything, and would make the compiler reload the
// walker's state after every byte the walk writes.
enum class fsm_output_byte : uchar {};

class fsm_walker : public fsm_walk_layout {
public:
    fsm_walker(const fsmindex& index, const uchar* input, uchar* output, uint output_size,
               const index_start_state_block& block, stack_record* stack, uint stack_length, suballocator& arena,
               const sequence<text>::iterator& where, bool first_only)
        : fsm_walk_layout(index.walk_layout()),
          ix(index),
          threshold(block.diacritic_threshold()),
          instr(block.instr_class()),
          input(input),
          output(reinterpret_cast<fsm_output_byte*>(output)),
          output_size(output_size),
          stack(stack),
          stack_length(stack_length),
          top(stack_length),
          arena(arena),
          where(where),
          first(where),
          first_only(first_only),
          found(false),
          done(false),
          in(0),
          out(0),
          flags(block.initial_flags()),
          exception(fsm_no_node),
          exception_label(fsmindex::absent),
          steps_left(0),
          step_limit(fsm_walk_step_limit + 8ull * (input ? std::strlen(reinterpret_cast<const char*>(input)) : 0)),
          skipped(0) {
        steps_left = step_limit;
    }

    const fsmindex& ix;
    const uchar threshold, instr;
    const uchar* input;
    fsm_output_byte* const output;
    const uint output_size;
    stack_record* stack;
    const uint stack_length;
    uint top;
    suballocator& arena;
    sequence<text>::iterator where, first;
    const bool first_only;
    bool found, done;
    uint in, out;
    ushort flags;
    uint exception;
    uchar exception_label;
    uint64_t steps_left;        // counted down: one compare per step
    const uint64_t step_limit;  // a long word may rightly take more steps
    uint64_t skipped;

    [[noreturn]] void cyclic() const {
        ix.corrupt("The finite-state machine takes too many steps for one word; the index seems to be cyclic");
    }

    void step() { step(steps_left); }
    // A step counted against a budget the walk keeps in a local.
    void step(uint64_t& budget) const {
        if (budget-- == 0) cyclic();
    }

    // A fresh budget, for a walk that makes several passes.
    void reset_budget() {
        steps_left = step_limit;
        skipped = 0;
    }

    uchar at(uint p) const {
        if (p >= fsm_length) past_end();
        return fsm[p];
    }
    [[noreturn]] void past_end() const {
        ix.corrupt("A walk of the finite-state machine ran past the end of the FSM block");
    }
    [[noreturn]] void no_kind() const { ix.corrupt("The FSM block holds a byte of no kind"); }

    bool is_label(uchar b) const { return b != 0 && b >= tl; }
    // The label byte at p, which must be a node.
    uchar label(uint p) const {
        uchar b = at(p);
        if (!is_label(b)) ix.corrupt("A node of the finite-state machine has no label");
        return b;
    }
    uchar cls(uint p) const { return label(p) & 0xFC; }
    // The label of a node that resolve, scan or a table entry has already
    // found to be one: read without checking again.
    uchar known(uint n) const { return fsm[n]; }
    bool sibling(uint p) const { return (label(p) & 2) != 0; }
    bool final(uint p) const { return (label(p) & 1) != 0; }

    uint reference_size(uchar b) const {
        uchar size = sizes[b];
        if (size == fsmindex::fsm_byte_label || size == fsmindex::fsm_byte_invalid) no_kind();
        return size;
    }

    __attribute__((always_inline)) uint address(uint p) const {
        uchar b = at(p);
        if (b >= t1 && b < t2) return ix.pointer_table_entry(1, b - t1);
        if (b >= t2 && b < ta) return ix.pointer_table_entry(2, (uint(b - t2) << 8) + at(p + 1));
        if (b >= ta && b < tl) {
            // One check for the whole address: its bytes lie inside the block.
            uint n = long_form ? 4 : 3;
            if (fsm_length - p < n) past_end();
            const uchar* a = fsm + p;
            uint v = (uint(b - ta) << 16) + (uint(a[1]) << 8) + a[2];
            return long_form ? (v << 8) + a[3] : v;
        }
        no_kind();
    }

    // The node a byte stands for: itself, the target of a reference, or
    // fsm_no_node for an empty child list.
    __attribute__((always_inline)) uint resolve(uint p) const {
        uchar b = at(p);
        if (b == 0) return fsm_no_node;
        if (is_label(b)) return p;
        uint target = address(p);
        uchar t = at(target);
        if (t == 0) return fsm_no_node;
        if (!is_label(t)) ix.corrupt("A reference of the FSM block leads to no node");
        return target;
    }

    __attribute__((always_inline)) uint child(uint p) const {
        label(p);
        return resolve(p + 1);
    }

    // The next sibling of the node at p, past the bytes of its subtree.
    // Inlined for the most common case, a child list that is one reference
    // (or empty): the sibling is the byte after it.
    __attribute__((always_inline)) uint next_sibling(uint p) {
        uchar size = sizes[at(p + 1)];
        if (size == fsmindex::fsm_byte_label || size == fsmindex::fsm_byte_invalid) return next_sibling_past_subtree(p);
        return sibling_at(p, p + 1 + size);
    }
    // The same for any child list, its subtree passed over in place.
    uint next_sibling_past_subtree(uint p) {
        uint count = 1, q = p + 1;
        while (true) {
            uchar b = at(q);
            uchar size = sizes[b];
            if (size == fsmindex::fsm_byte_label) {
                count += (b >> 1) & 1;
                ++q;
            } else {
                if (size == fsmindex::fsm_byte_invalid) no_kind();
                q += size;
                if (--count == 0) break;
            }
        }
        return sibling_at(p, q);
    }
    // The sibling of p found at q, the skip from p counted.
    __attribute__((always_inline)) uint sibling_at(uint p, uint q) {
        skipped += q - p;
        if (skipped > skip_limit) cyclic();
        // A sibling flag promises a sibling: an empty list there, or a
        // reference to one, is no node.
        const uint n = resolve(q);
        if (n == fsm_no_node) ix.corrupt("A node of the finite-state machine announces a sibling that is not there");
        return n;
    }

    // The siblings of n after p that follow it, for a node whose sibling
    // bit is set; fsm_no_node otherwise.
    uint following(uint p) { return sibling(p) ? next_sibling(p) : fsm_no_node; }

    // A table entry: its label and the inline address of its child list.
    uint table_entry(uint e) const {
        label(e);
        return entry_address_checked(e);
    }
    // The same for an entry whose label has been read.
    uint entry_address_checked(uint e) const {
        uchar lead = at(e + 1);
        if (lead < ta || lead >= tl) ix.corrupt("A table entry of the finite-state machine holds no inline address");
        return e;
    }

    // The number of entries of the table whose first entry is at first,
    // and the class of its last: every entry but the last has its sibling
    // bit, and a table has at most one entry per class.
    uint table_size(uint first, uchar& last_class) const {
        uint n = 1, e = first;
        while (sibling(e) && n < 64) e = entry_after(e), ++n;
        last_class = cls(e);
        return n;
    }

    // Inlined into the scans: a lookup's hops through tables are its
    // longest chains of dependent reads.
    __attribute__((always_inline)) uint table_lookup(uint table, uchar c) {
        uint entry = resolve(table + 1);  // table is a node scan has read
        if (entry == fsm_no_node) return fsm_no_node;
        uchar f = known(entry) & 0xFC;
        if (c < f) return fsm_no_node;
        if (c == f) return entry_address_checked(entry);
        uint d = uint(c - f), k = d >> 2;
        if ((walk_flags & 0x40) && d > at(entry - 1)) return fsm_no_node;
        // Without a range byte the lookup is kept inside the table by its
        // entries' sibling bits.
        uchar last = 0xFC;
        uint n = (walk_flags & 0x40) ? 64 : table_size(entry, last);
        uint e;
        if (walk_flags & 0x20) {
            if (c > last || entry < 1 + k) return fsm_no_node;
            uchar offset = at(entry - 1 - k);
            if (offset == 0) return fsm_no_node;
            if (offset % (1u + width) != 0 || offset / (1u + width) >= n)
                ix.corrupt("A table offset of the finite-state machine lies outside its table");
            e = entry + offset;
        } else {
            if (k >= n) return fsm_no_node;
            e = entry + d + (width == 4 ? k : 0);
        }
        uchar b = at(e);
        if (!is_label(b) || (b & 0xFC) != c) return fsm_no_node;
        return entry_address_checked(e);
    }

    // The sibling of n (or table entry) matching the input symbol c.
    uint scan(uint n, uchar c) { return scan(n, c, steps_left); }
    // n and the siblings that follow it are nodes resolve has checked.
    __attribute__((always_inline)) uint scan(uint n, uchar c, uint64_t& budget) {
        uint table = fsm_no_node;
        for (uint p = n; p != fsm_no_node;) {
            step(budget);
            uchar b = known(p), cl = b & 0xFC;
            if (cl == c && cl != tablelabel) return p;
            if (cl == tablelabel) {
                table = p;
                if (!(b & 2)) return table_lookup(table, c);
            } else if (table != fsm_no_node && cl > c) {
                return table_lookup(table, c);
            }
            p = (b & 2) ? next_sibling(p) : fsm_no_node;
        }
        return table != fsm_no_node ? table_lookup(table, c) : fsm_no_node;
    }

    // A choice point at node, to resume with the input and output at the
    // positions given.
    __attribute__((always_inline)) void push_at(program_counter_type pc, uint node, uint input_position,
                                                uint output_position) {
        if (top <= 1) throw stack_overflow("stack overflow");
        stack_record& r = stack[--top];
        r.node = at(node);
        r.exception_byte = exception_label;
        r.flags = flags;
        r.pc = pc;
        r.input = input_position;
        r.output = output_position;
        r.position = node;
        r.exception_position = exception;
    }
    void push(program_counter_type pc, uint node, uint output_position) { push_at(pc, node, in, output_position); }
    void push(program_counter_type pc, uint node) { push(pc, node, out); }

    bool pop(stack_record& r) {
        if (top >= stack_length) return false;
        r = stack[top++];
        in = r.input;
        out = r.output;
        flags = r.flags;
        exception_label = r.exception_byte;
        exception = r.exception_position;
        return true;
    }

    void write(uchar b) {
        if (out >= output_size) throw buffer_overflow("buffer overflow");
        output[out++] = fsm_output_byte(b);
    }

    bool input_consumed() const { return input[in] == 0; }

    void insert(const text& t) {
        where.insert_before(t);
        if (!found) {
            first = where;
            --first;
            found = true;
        }
        if (first_only) done = true;
    }

    // The output up to position n as a result.
    void emit_at(uint n) {
        if (n >= output_size) throw buffer_overflow("buffer overflow");
        output[n] = fsm_output_byte(0);
        insert(ix.codes_to_string(reinterpret_cast<const uchar*>(output), n, arena));
    }
    void emit() { emit_at(out); }

    sequence<text>::iterator result() const { return found ? first : where; }

    // A flag instruction's operand o; false when it fails. On success the
    // registers are set, and "operand" is pushed when o has alternatives.
    bool operand_holds(uint o) {
        uint v = uint(label(o) - tl), r = v >> 4, x = (v >> 2) & 3;
        if (r > 7) ix.corrupt("A flag instruction of the finite-state machine names a register beyond the eighth");
        uint y = (flags >> (2 * r)) & 3;
        uint changed = flags;
        if (x == 0)
            changed &= ~(3u << (2 * r));
        else if (x == y)
            ;
        else if (y == 0)
            changed |= x << (2 * r);
        else
            return false;
        if (sibling(o)) push(operand_pc, o);
        flags = static_cast<ushort>(changed);
        return true;
    }

    // The first exception of a table is the table label's next sibling.
    void start_table(uint table_label) {
        exception = following(table_label);
        exception_label = exception == fsm_no_node ? fsmindex::absent : at(exception);
    }

    void advance_exception() {
        if (exception != fsm_no_node && (exception_label & 2)) {
            exception = next_sibling(exception);
            exception_label = exception == fsm_no_node ? fsmindex::absent : at(exception);
        } else {
            exception = fsm_no_node;
            exception_label = fsmindex::absent;
        }
    }

    uint entry_after(uint e) const { return e + 1 + width; }

    // Calls f (class, node) for every tag node of the list at q: the
    // siblings in order, or a table's entries, each replaced by the
    // exception of its class.
    template <class F>
    void each_tag_node(uint q, F f) {
        if (q == fsm_no_node) return;
        if (cls(q) != tablelabel) {
            for (uint t = q; t != fsm_no_node; t = following(t)) f(cls(t), t);
            return;
        }
        start_table(q);
        for (uint e = child(q); e != fsm_no_node;) {
            step();
            if (cls(e) != tablelabel) {
                if (exception != fsm_no_node && cls(e) == (exception_label & 0xFC)) {
                    f(cls(e), exception);
                    advance_exception();
                } else {
                    f(cls(e), table_entry(e));
                }
            }
            e = sibling(e) ? entry_after(e) : fsm_no_node;
        }
    }

    // The node a table entry e produces (the entry or the exception that
    // replaces it), pushing the next entry as an alternative; fsm_no_node when only
    // placeholders remain.
    uint produce_entry(uint e) {
        while (cls(e) == tablelabel) {
            if (!sibling(e)) return fsm_no_node;
            e = entry_after(e);
        }
        bool more = sibling(e);
        if (exception != fsm_no_node && cls(e) == (exception_label & 0xFC)) {
            if (more) push(gentable_excepted_pc, e);
            return exception;
        }
        if (more) push(gentable_unexcepted_pc, e);
        return table_entry(e);
    }

    // Resumes a table alternative: the entry after the record's one.
    uint resume_table(const stack_record& r) {
        if (r.pc == gentable_excepted_pc) advance_exception();
        return entry_after(r.position);
    }

    // The steps of the two transducer walks; "arcs" is the matching step of
    // each walk.
    enum walk_step { enter, arcs, lower, lower_case, pair, gentable, nonid_epsilon, lower_match, operand, back };

    // Takes the steps both transducer walks take alike; false for the others.
    __attribute__((always_inline)) bool common_step(walk_step& k, uint& n) {
        switch (k) {
        case enter:
            if ((known(n) & 1) && input_consumed()) {
                emit();
                if (done) return true;
            }
            n = resolve(n + 1);
            k = n == fsm_no_node ? back : arcs;
            return true;
        case operand:
            if (operand_holds(n)) {
                k = enter;
            } else {
                n = following(n);
                k = n == fsm_no_node ? back : operand;
            }
            return true;
        default:
            return false;
        }
    }

    // The loop of a transducer walk from the machine at address: the shared
    // steps here, the walk's own in step (k, n) and its own resume points in
    // resume (record, k, n).
    template <class Step, class Resume>
    sequence<text>::iterator run(uint address, Step step, Resume resume) {
        walk_step k = enter;
        uint n = resolve(address);
        if (n == fsm_no_node) return where;
        while (!done) {
            this->step();
            if (common_step(k, n)) continue;
            if (k != back) {
                step(k, n);
                continue;
            }
            stack_record r;
            if (!pop(r)) break;
            n = r.position;
            if (!common_resume(r, k, n)) resume(r, k, n);
        }
        return result();
    }

    // Resumes the choice points both transducer walks share; false for the others.
    bool common_resume(const stack_record& r, walk_step& k, uint& n) {
        switch (r.pc) {
        case operand_pc:
            n = next_sibling(r.position);
            k = n == fsm_no_node ? back : operand;
            return true;
        case gentable_excepted_pc:
        case gentable_unexcepted_pc:
            n = resume_table(r);
            k = gentable;
            return true;
        default:
            return false;
        }
    }
};

// Debug printers; all write to the standard error stream.
void dfc(const fsmindex& index, const uchar* fsm_byte);
void dcs(const fsmindex& index, const uchar* codes);
void print_fsm_path(const fsmindex& index, uint address, uint count);
void display_path(const fsmindex& index, uint address);
void report_backtrack_pc(const text& word, program_counter_type pc);
const char* program_counter_name(uint pc);

}  // namespace ostrale

#endif
