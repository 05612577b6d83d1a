// The three lookup walks over the byte-coded FSM block: the strict acceptor
// with tags, and the transducer read forward and inverse. Every read of the
// block is checked against its length and every walk has a step budget, so
// a corrupt or cyclic index ends in a resource failure, never a hang.
#include "fsmalg.h"

#include "fsmdecoded.h"

#include <cstdio>

namespace ostrale {

namespace {

const uint none = fsm_no_node;
typedef fsm_walker walker;

// Reached when a popped record carries a kind that the walk in progress does not know how to
// resume.
[[noreturn]] void invalid_pc() {
    throw internal_assertion_failure("invalid pc on backtrack: assertion failed (false) in fsmalg");
}

}  // namespace

// --- forward transducer walk ------------------------------------------------------------

// The walk's positions in the input and the output and the node it stands at
// are locals rather than the walker's fields, so that they stay in registers
// across its steps; the walker reads the block and keeps the choice points.
sequence<text>::iterator fsmindex::fst_lookup_forward(const uchar* input, uchar* output, uint output_size,
                                                      const index_start_state_block& block, stack_record* stack,
                                                      uint stack_length, suballocator& arena,
                                                      const sequence<text>::iterator& where, bool first_only) const {
    // A machine found for this start block in the decoded form is walked there; with no decoded
    // form, or no machine for the block, the walk reads the bytes instead.
    if (s_decoded)
        if (const fsm_decoded_form::machine* m = s_decoded->find(block))
            return s_decoded->forward(*this, *m, input, output, output_size, stack, stack_length, arena, where,
                                      first_only);
    return fst_lookup_forward_bytes(input, output, output_size, block, stack, stack_length, arena, where, first_only);
}

sequence<text>::iterator fsmindex::fst_lookup_forward_bytes(const uchar* input, uchar* output, uint output_size,
                                                            const index_start_state_block& block,
                                                            stack_record* stack, uint stack_length,
                                                            suballocator& arena, const sequence<text>::iterator& where,
                                                            bool first_only) const {
    walker w(*this, input, output, output_size, block, stack, stack_length, arena, where, first_only);
    const uchar threshold = w.threshold, instr = w.instr, nid = w.nid, tablelabel = w.tablelabel;
    fsm_output_byte* const written = w.output;
    uint in = 0, out = 0;
    // The remaining budget is a local as well, so it is passed to both step and scan to be counted
    // down there.
    uint64_t steps = w.steps_left;
    // The limit is tested before the store: with output_size 4, bytes go to positions 0 to 3 and a
    // fifth write throws.
    auto write = [&](uchar b) {
        if (out >= output_size) throw buffer_overflow("buffer overflow");
        written[out++] = fsm_output_byte(b);
    };
    walker::walk_step k = walker::enter;
    uint n = w.resolve(block.fsm_address());
    // A start address that leads to no node gives back the insertion point unchanged, with no
    // results added.
    if (n == none) return where;
    while (true) {
        w.step(steps);
        switch (k) {
        case walker::enter:
            // A result needs both a final node and the end of the input. The walk then goes on
            // below the node unless the walker is done, since longer paths that read no more input
            // may give further results.
            if ((w.known(n) & 1) && input[in] == 0) {
                w.emit_at(out);
                if (w.done) return w.result();
            }
            // The first child is looked for at the byte after the node, and resolve turns that
            // address into the node to read.
            n = w.resolve(n + 1);
            k = n == none ? walker::back : walker::arcs;
            break;
        case walker::operand:
            // The walker's operand test works from its own fields, so the local positions are
            // stored there first. They are not read back: an operand moves neither input nor
            // output.
            w.in = in;
            w.out = out;
            if (w.operand_holds(n)) {
                k = walker::enter;
            } else {
                n = w.following(n);
                k = n == none ? walker::back : walker::operand;
            }
            break;
        case walker::arcs: {
            // The low two bits are flags and the rest is the class: 0x63 has class 0x60, with bit
            // 2 for a further sibling and bit 1 for a final node.
            uchar b = w.known(n), cl = b & 0xFC;
            if (cl < threshold) {
                // A class below the threshold reads no input. If a sibling follows, it is saved
                // first with the present positions, so that backtracking tries it from the same
                // place.
                if (b & 2) w.push_at(input_epsilon_pc, n, in, out);
                if (cl == instr) {
                    n = w.resolve(n + 1);
                    k = n == none ? walker::back : walker::operand;
                } else {
                    k = walker::lower;
                }
                break;
            }
            uchar c = input[in];
            // At the terminating zero there is nothing left to match. Otherwise scan looks for the
            // input byte from this node on, which relies on the classes below the threshold
            // standing first among the siblings.
            uint m = c == 0 ? none : w.scan(n, c, steps);
            if (m == none) {
                k = walker::back;
                break;
            }
            // The byte is first taken as an identity pair, written unchanged to the output; a NID
            // child below may take it back.
            write(c);
            ++in;
            if ((w.known(m) & 1) && input[in] == 0) {
                w.emit_at(out);
                if (w.done) return w.result();
            }
            uint q = w.resolve(m + 1);
            if (q == none) {
                k = walker::back;
            } else if ((w.known(q) & 0xFC) == nid) {
                if (w.known(q) & 2) {
                    // The identity reading goes on first; the pairs wait.
                    w.push_at(output_pc, q, in, out - 1);
                    n = w.next_sibling(q);
                    k = n == none ? walker::back : walker::arcs;
                } else {
                    // NID has no sibling, so no identity continuation exists and the pairs are
                    // taken at once, again without the identity byte.
                    --out;
                    n = q;
                    k = walker::lower;
                }
            } else {
                n = q;
            }
            break;
        }
        case walker::lower:
            n = w.child(n);
            k = n == none ? walker::back : walker::lower_case;
            break;
        // Here the node stands for the output side of a pair: a class below the threshold writes
        // nothing, a table label starts a table of bytes, and other classes are written as they
        // are.
        case walker::lower_case: {
            uchar b = w.label(n), cl = b & 0xFC;
            if (cl < threshold) {
                if (b & 2) w.push_at(output_epsilon_pc, n, in, out);
                k = walker::enter;
            } else if (cl == tablelabel) {
                w.start_table(n);
                n = w.child(n);
                k = n == none ? walker::back : walker::gentable;
            } else {
                // The push comes before the write, so the record keeps the output position without
                // this byte and the next sibling writes over it.
                if (b & 2) w.push_at(output_match_pc, n, in, out);
                write(cl);
                k = walker::enter;
            }
            break;
        }
        case walker::gentable:
            // produce_entry needs the positions in the walker's fields, because a table can be
            // resumed later from a saved record.
            w.in = in;
            w.out = out;
            n = w.produce_entry(n);
            if (n == none) {
                k = walker::back;
            } else {
                write(w.cls(n));
                k = walker::enter;
            }
            break;
        default: {  // back
            stack_record r;
            // An empty stack means that no alternative is left, so the results gathered so far are
            // the answer.
            if (!w.pop(r)) return w.result();
            in = r.input;
            out = r.output;
            switch (r.pc) {
            case operand_pc:
                n = w.next_sibling(r.position);
                k = n == none ? walker::back : walker::operand;
                break;
            case gentable_excepted_pc:
            case gentable_unexcepted_pc:
                // A table is taken up again through the walker, which rebuilds its state from the
                // record before the next entry is produced.
                n = w.resume_table(r);
                k = walker::gentable;
                break;
            case input_epsilon_pc:
                n = w.next_sibling(r.position);
                k = n == none ? walker::back : walker::arcs;
                break;
            case output_epsilon_pc:
            case output_match_pc:
                n = w.next_sibling(r.position);
                k = n == none ? walker::back : walker::lower_case;
                break;
            case output_pc:
                // The record points at the NID node itself, not at a sibling, so its children are
                // read next as lower sides.
                n = r.position;
                k = walker::lower;
                break;
            default:
                invalid_pc();
            }
            break;
        }
        }
    }
}

// --- inverse transducer walk ---------------------------------------------------------------

sequence<text>::iterator fsmindex::fst_lookup_inverse(const uchar* input, uchar* output, uint output_size,
                                                      const index_start_state_block& block, stack_record* stack,
                                                      uint stack_length, suballocator& arena,
                                                      const sequence<text>::iterator& where, bool first_only) const {
    // Input is matched against the lower side here and the upper side is written. The walker's run
    // drives the loop; the first function handles the states particular to this direction, the
    // second resumes popped records.
    walker w(*this, input, output, output_size, block, stack, stack_length, arena, where, first_only);
    return w.run(
        block.fsm_address(),
        [&](walker::walk_step& k, uint& n) {
            switch (k) {
            case walker::arcs: {
                uchar cl = w.cls(n);
                if (cl < w.threshold) {
                    // The upper side is empty, so nothing is written and the child is matched
                    // against the input as the lower side, unless the node is an instruction with
                    // operands.
                    if (w.sibling(n)) w.push(output_epsilon_pc, n);
                    bool is_instr = cl == w.instr;
                    n = w.child(n);
                    k = n == none ? walker::back : is_instr ? walker::operand : walker::lower_match;
                } else if (cl == w.tablelabel) {
                    w.start_table(n);
                    n = w.child(n);
                    k = n == none ? walker::back : walker::gentable;
                } else {
                    // The input cannot select an upper byte, so the arcs are tried one after
                    // another, each leaving its next sibling as a choice point.
                    if (w.sibling(n)) w.push(output_match_pc, n);
                    k = walker::pair;
                }
                break;
            }
            case walker::gentable:
                n = w.produce_entry(n);
                k = n == none ? walker::back : walker::pair;
                break;
            case walker::pair: {
                uchar a = w.cls(n);
                w.write(a);
                // The test for zero keeps the end of the input from counting as a match; a pair
                // with an empty lower side may still apply there.
                bool identity = input[w.in] != 0 && input[w.in] == a;
                uint q;
                if (identity) {
                    ++w.in;
                    // An identity pair that ends the input on a final node is a result. When the
                    // walker is then done, the state is left as it is and run has to stop.
                    if (w.final(n) && w.input_consumed()) {
                        w.emit();
                        if (w.done) break;
                    }
                    q = w.child(n);
                    if (q == none) {
                        k = walker::back;
                    } else if (w.cls(q) != w.nid) {
                        n = q;
                        k = walker::arcs;
                    } else {
                        // The empty lower readings after NID come before the
                        // identity continuation.
                        if (w.sibling(q)) w.push(output_nonid_pc, q);
                        --w.in;
                        n = w.child(q);
                        // A lower byte equal to the input byte would be the identity pair again,
                        // so only lower sides that read nothing are tried here.
                        k = n == none || w.cls(n) >= w.threshold ? walker::back : walker::nonid_epsilon;
                    }
                } else {
                    q = w.child(n);
                    // The upper byte differs from the input, so only a pair listed under NID can
                    // explain it; without NID the path fails.
                    if (q == none || w.cls(q) != w.nid) {
                        k = walker::back;
                    } else {
                        n = w.child(q);
                        k = n == none ? walker::back : walker::lower_match;
                    }
                }
                break;
            }
            case walker::nonid_epsilon:
                // Each empty lower reading leaves its next sibling as a choice point, then goes on
                // without having read input.
                if (w.sibling(n)) w.push(nonid_epsilon_pc, n);
                k = walker::enter;
                break;
            case walker::lower_match: {
                // Empty lower sides are tried before the input byte is scanned for, so the scan
                // starts after them.
                if (w.cls(n) < w.threshold) {
                    if (w.sibling(n)) w.push(input_epsilon_pc, n);
                    k = walker::enter;
                    break;
                }
                uchar c = input[w.in];
                uint m = c == 0 ? none : w.scan(n, c);
                if (m == none) {
                    k = walker::back;
                } else {
                    ++w.in;
                    n = m;
                    k = walker::enter;
                }
                break;
            }
            default:
                break;
            }
        },
        [&](const stack_record& r, walker::walk_step& k, uint& n) {
            switch (r.pc) {
            case output_match_pc:
            case output_epsilon_pc:
            case output_nonid_pc:
                // n is expected to stand at the record's node already, so only the step to its
                // sibling is left.
                n = w.next_sibling(n);
                k = n == none ? walker::back : walker::arcs;
                break;
            // The same record kind resumes on the lower side here but on the arcs in the forward
            // walk, so a record has meaning only to the walk that pushed it.
            case input_epsilon_pc:
                n = w.next_sibling(n);
                k = n == none ? walker::back : walker::lower_match;
                break;
            case nonid_epsilon_pc:
                n = w.next_sibling(n);
                // The chain ends at the first class at or above the threshold, because the rest
                // are lower sides that read a byte.
                k = n == none || w.cls(n) >= w.threshold ? walker::back : walker::nonid_epsilon;
                break;
            case output_pc:  // never pushed: restarts the state entry at the node
                k = walker::enter;
                break;
            default:
                invalid_pc();
            }
        });
}

// --- strict acceptor walk ---------------------------------------------------------------------

namespace {

// The tags listed under the node that matched *TAGSEP*: each tag node's
// chain of first children, a tag at every final node on it.
void list_tags(walker& w, uint q) {
    w.each_tag_node(q, [&w](uchar x, uint p) {
        // k counts the depth below the tag node. A chain of three nodes whose first and third are
        // final inserts the tags for k 0 and k 2. The step inside the loop bounds a chain that
        // runs in a circle.
        for (uint k = 0; p != none; ++k) {
            w.step();
            if (w.final(p)) w.insert(w.ix.convert_tagcode(x, k, w.arena));
            p = w.child(p);
        }
    });
}

}  // namespace

sequence<text>::iterator fsmindex::fsm_lookup(const uchar* input, const index_start_state_block& block,
                                              stack_record* stack, uint stack_length, suballocator& arena,
                                              const sequence<text>::iterator& where) const {
    // This walk only accepts, so the walker gets no output buffer, and first_only is false so that
    // the tags of all accepting paths are gathered.
    walker w(*this, input, nullptr, 0, block, stack, stack_length, arena, where, false);
    enum { match, operand, back } k = match;
    uint start = w.resolve(block.fsm_address());
    if (start == none) return where;
    // Matching starts at the children of the start node; a start without children accepts nothing.
    uint n = w.child(start);
    if (n == none) return where;
    while (true) {
        w.step();
        switch (k) {
        case match: {
            uchar cl = w.cls(n);
            // An empty arc or an instruction reads no input, so its sibling is saved to be tried
            // from the same input position.
            if (cl < w.threshold) {
                if (w.sibling(n)) w.push(input_epsilon_pc, n);
                bool is_instr = cl == w.instr;
                n = w.child(n);
                k = n == none ? back : is_instr ? operand : match;
                break;
            }
            uchar c = input[w.in];
            // The input has to carry the TAGSEP class before its zero. A path that matches it
            // turns back there, so reading the zero means that the caller left it out.
            if (c == 0)
                throw internal_assertion_failure(
                    "input string not terminated with tagsep: assertion failed (bchar != 0) in fsmalg");
            uint m = w.scan(n, c);
            if (m == none) {
                k = back;
                break;
            }
            ++w.in;
            // Matching TAGSEP accepts the word. Its tags are listed, then the walk backtracks,
            // since another path may accept the same word with other tags.
            if (c == tagsep_class()) {
                list_tags(w, w.child(m));
                k = back;
            } else {
                n = w.child(m);
                k = n == none ? back : match;
            }
            break;
        }
        case operand:
            // When the operand holds, matching resumes at its child; otherwise the node after it
            // is tried as the next operand.
            if (w.operand_holds(n)) {
                n = w.child(n);
                k = n == none ? back : match;
            } else {
                n = w.following(n);
                k = n == none ? back : operand;
            }
            break;
        case back: {
            stack_record r;
            if (!w.pop(r)) return w.result();
            // Only these two kinds are expected on this walk's stack: empty arcs pushed above, and
            // operands saved by the walker.
            if (r.pc != input_epsilon_pc && r.pc != operand_pc)
                throw internal_assertion_failure("assertion failed (pc == operand_pc) in fsmalg");
            n = w.next_sibling(r.position);
            k = n == none ? back : r.pc == operand_pc ? operand : match;
            break;
        }
        }
    }
}

// --- debug printers ------------------------------------------------------------------------------

const char* program_counter_name(uint pc) {
    // The names are indexed by the value of the program counter, so their order must follow the
    // enumerators.
    static const char* const names[] = {"input_epsilon", "gentable_excepted", "gentable_unexcepted",
                                        "output_epsilon", "output_match",      "output",
                                        "output_nonid",   "operand",           "nonid epsilon"};
    // pc is unsigned, so the upper bound alone guards the nine entries, 0 to 8.
    return pc <= 8 ? names[pc] : "backtrack: bad PC on return";
}

void report_backtrack_pc(const text& word, program_counter_type pc) {
    std::fprintf(stderr, "\t");
    for (uint i = 0; i < word.length(); ++i) {
        uint c = word.characters()[i].code();
        // Codes outside ASCII are shown in hexadecimal: U+00E9 prints as <E9>.
        if (c < 0x80)
            std::fputc(static_cast<int>(c), stderr);
        else
            std::fprintf(stderr, "<%X>", c);
    }
    std::fprintf(stderr, " %s\n", program_counter_name(pc));
}

void dfc(const fsmindex& index, const uchar* fsm_byte) {
    uchar b = *fsm_byte;
    // Non-zero bytes below the label base are references rather than labels, so they are sorted
    // out before the class and flag bits are split.
    uchar tl = index.header_byte(fsm_header::label_base);
    if (b == 0) {
        std::fprintf(stderr, "BUFTERM");
        return;
    }
    if (b < tl) {
        std::fprintf(stderr, "REF(%u)", b);
        return;
    }
    uchar c = b & 0xFC;
    // The index's own special classes are compared before the printable range, since their values
    // come from the index and might fall inside it.
    if (c == index.nid_class())
        std::fprintf(stderr, "NID");
    else if (c == index.eps_class())
        std::fprintf(stderr, "EPS");
    else if (c == index.tablelabel_class())
        std::fprintf(stderr, "TABLELABEL");
    else if (c == index.end_class())
        std::fprintf(stderr, "END");
    else if (c == index.tb_class())
        std::fprintf(stderr, "TB");
    else if (c == index.tagsep_class())
        std::fprintf(stderr, "TAGSEP");
    else if (c >= 32 && c < 127)
        std::fprintf(stderr, "%c", c);
    else
        std::fprintf(stderr, "(%u)", c);
    // The flags follow the class: with a label base no higher than 0x66 and no special class at
    // 0x64, the byte 0x66 prints as d*.
    if (b & 2) std::fprintf(stderr, "*");
    if (b & 1) std::fprintf(stderr, "$");
}

void dcs(const fsmindex& index, const uchar* codes) {
    // The codes must end with a zero byte, which stops the loop and is not printed itself.
    for (; *codes; ++codes) {
        dfc(index, codes);
        std::fprintf(stderr, " ");
    }
    std::fprintf(stderr, "\n");
}

void print_fsm_path(const fsmindex& index, uint address, uint count) {
    // The length check ends the listing at the end of the block even when count asks for more.
    for (uint i = 0; i < count && address + i < index.fsm_length(); ++i) {
        dfc(index, index.fsm_block() + address + i);
        std::fprintf(stderr, " ");
    }
    std::fprintf(stderr, "\n");
}

void display_path(const fsmindex& index, uint address) { print_fsm_path(index, address, 32); }

}  // namespace ostrale
