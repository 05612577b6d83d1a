// The three lookup walks over the byte-coded FSM block: the strict acceptor
// with tags, and the transducer read forward and inverse. Every read of the
// block is checked against its length and every walk has a step budget, so
// a corrupt or cyclic index ends in a resource failure, never a hang.
#include "fsmalg.h"

#include <cstdio>

namespace ostrale {

namespace {

const uint none = 0xFFFFFFFFu;

// The state of one walk and the node-level reading of the FSM block.
class walker {
public:
    walker(const fsmindex& index, const uchar* input, uchar* output, uint output_size,
           const index_start_state_block& block, stack_record* stack, uint stack_length, suballocator& arena,
           sequence<text>::iterator where, bool first_only)
        : ix(index),
          fsm(index.fsm_block()),
          fsm_length(index.fsm_length()),
          t1(index.header_byte(24)),
          t2(index.header_byte(25)),
          ta(index.header_byte(26)),
          tl(index.header_byte(27)),
          width(index.address_width()),
          long_form(index.long_form()),
          walk_flags(index.header_byte(51)),
          threshold(block.diacritic_threshold()),
          instr(block.instr_class()),
          nid(index.nid_class()),
          tablelabel(index.tablelabel_class()),
          input(input),
          output(output),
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
          exception(none),
          exception_label(fsmindex::absent),
          steps(0) {}

    const fsmindex& ix;
    const uchar* fsm;
    const uint fsm_length;
    const uchar t1, t2, ta, tl, width;
    const bool long_form;
    const uchar walk_flags, threshold, instr, nid, tablelabel;
    const uchar* input;
    uchar* output;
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
    uint steps;

    void step() {
        if (++steps > fsm_walk_step_limit)
            ix.corrupt("The finite-state machine takes too many steps for one word; the index seems to be cyclic");
    }

    uchar at(uint p) const {
        if (p >= fsm_length) ix.corrupt("A walk of the finite-state machine ran past the end of the FSM block");
        return fsm[p];
    }

    bool is_label(uchar b) const { return b != 0 && b >= tl; }
    // The label byte at p, which must be a node.
    uchar label(uint p) const {
        uchar b = at(p);
        if (!is_label(b)) ix.corrupt("A node of the finite-state machine has no label");
        return b;
    }
    uchar cls(uint p) const { return label(p) & 0xFC; }
    bool sibling(uint p) const { return (label(p) & 2) != 0; }
    bool final(uint p) const { return (label(p) & 1) != 0; }

    uint reference_size(uchar b) const {
        if (b == 0 || (b >= t1 && b < t2)) return 1;
        if (b >= t2 && b < ta) return 2;
        if (b >= ta && b < tl) return width;
        ix.corrupt("The FSM block holds a byte of no kind");
    }

    uint address(uint p) const {
        uchar b = at(p);
        if (b >= t1 && b < t2) return ix.pointer_table_entry(1, b - t1);
        if (b >= t2 && b < ta) return ix.pointer_table_entry(2, (uint(b - t2) << 8) + at(p + 1));
        if (b >= ta && b < tl) {
            if (long_form)
                return (uint(b - ta) << 24) + (uint(at(p + 1)) << 16) + (uint(at(p + 2)) << 8) + at(p + 3);
            return (uint(b - ta) << 16) + (uint(at(p + 1)) << 8) + at(p + 2);
        }
        ix.corrupt("The FSM block holds a byte of no kind");
    }

    // The node a byte stands for: itself, the target of a reference, or
    // none for an empty child list.
    uint resolve(uint p) const {
        uchar b = at(p);
        if (b == 0) return none;
        if (is_label(b)) return p;
        uint target = address(p);
        uchar t = at(target);
        if (t == 0) return none;
        if (!is_label(t)) ix.corrupt("A reference of the FSM block leads to no node");
        return target;
    }

    uint child(uint p) const {
        label(p);
        return resolve(p + 1);
    }

    // The next sibling of the node at p, past the bytes of its subtree.
    uint next_sibling(uint p) {
        uint count = 1, q = p + 1;
        while (count > 0) {
            step();
            uchar b = at(q);
            if (is_label(b)) {
                count += (b >> 1) & 1;
                ++q;
            } else {
                --count;
                q += reference_size(b);
            }
        }
        return resolve(q);
    }

    // The siblings of n after p that follow it, for a node whose sibling
    // bit is set; none otherwise.
    uint following(uint p) { return sibling(p) ? next_sibling(p) : none; }

    uint table_lookup(uint table, uchar c) {
        uint entry = child(table);
        if (entry == none) return none;
        uchar f = cls(entry);
        if (c < f) return none;
        if (c == f) return entry;
        uint d = uint(c - f), k = d >> 2;
        if ((walk_flags & 0x40) && d > at(entry - 1)) return none;
        uint e;
        if (walk_flags & 0x20) {
            if (entry < 1 + k) return none;
            uchar offset = at(entry - 1 - k);
            if (offset == 0) return none;
            e = entry + offset;
        } else {
            e = entry + d + (width == 4 ? k : 0);
        }
        // A symbol beyond the table's end may point past the block: no entry.
        if (e >= fsm_length) return none;
        uchar b = at(e);
        if (!is_label(b) || (b & 0xFC) != c) return none;
        return e;
    }

    // The sibling of n (or table entry) matching the input symbol c.
    uint scan(uint n, uchar c) {
        uint table = none;
        for (uint p = n; p != none;) {
            step();
            uchar cl = cls(p);
            if (cl == tablelabel) {
                table = p;
                if (!sibling(p)) return table_lookup(table, c);
            } else if (cl == c) {
                return p;
            } else if (table != none && cl > c) {
                return table_lookup(table, c);
            }
            p = following(p);
        }
        return table != none ? table_lookup(table, c) : none;
    }

    void push(program_counter_type pc, uint node, uint output_position) {
        if (top <= 1) throw stack_overflow("stack overflow");
        stack_record& r = stack[--top];
        r.node = at(node);
        r.exception_byte = exception_label;
        r.flags = flags;
        r.pc = pc;
        r.input = in;
        r.output = output_position;
        r.position = node;
        r.exception_position = exception;
    }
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
        output[out++] = b;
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

    void emit() {
        if (out >= output_size) throw buffer_overflow("buffer overflow");
        output[out] = 0;
        insert(ix.codes_to_string(output, arena));
    }

    sequence<text>::iterator result() const { return found ? first : where; }

    // A flag instruction's operand o; false when it fails. On success the
    // registers are set, and "operand" is pushed when o has alternatives.
    bool operand_holds(uint o) {
        uint v = uint(label(o) - tl), r = (v >> 4) & 7, x = (v >> 2) & 3;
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
        exception_label = exception == none ? fsmindex::absent : at(exception);
    }

    void advance_exception() {
        if (exception != none && (exception_label & 2)) {
            exception = next_sibling(exception);
            exception_label = exception == none ? fsmindex::absent : at(exception);
        } else {
            exception = none;
            exception_label = fsmindex::absent;
        }
    }

    uint entry_after(uint e) const { return e + 1 + width; }

    // The node a table entry e produces (the entry or the exception that
    // replaces it), pushing the next entry as an alternative; none when only
    // placeholders remain.
    uint produce_entry(uint e) {
        while (cls(e) == tablelabel) {
            if (!sibling(e)) return none;
            e = entry_after(e);
        }
        bool more = sibling(e);
        if (exception != none && cls(e) == (exception_label & 0xFC)) {
            if (more) push(gentable_excepted_pc, e);
            return exception;
        }
        if (more) push(gentable_unexcepted_pc, e);
        return e;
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
    bool common_step(walk_step& k, uint& n) {
        switch (k) {
        case enter:
            if (final(n) && input_consumed()) {
                emit();
                if (done) return true;
            }
            n = child(n);
            k = n == none ? back : arcs;
            return true;
        case operand:
            if (operand_holds(n)) {
                k = enter;
            } else {
                n = following(n);
                k = n == none ? back : operand;
            }
            return true;
        default:
            return false;
        }
    }

    // Resumes the choice points both transducer walks share; false for the others.
    bool common_resume(const stack_record& r, walk_step& k, uint& n) {
        switch (r.pc) {
        case operand_pc:
            n = next_sibling(r.position);
            k = n == none ? back : operand;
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

[[noreturn]] void invalid_pc() {
    throw internal_assertion_failure("invalid pc on backtrack: assertion failed (false) in fsmalg");
}

}  // namespace

// --- forward transducer walk ------------------------------------------------------------

sequence<text>::iterator fsmindex::fst_lookup_forward(const uchar* input, uchar* output, uint output_size,
                                                      const index_start_state_block& block, stack_record* stack,
                                                      uint stack_length, suballocator& arena,
                                                      sequence<text>::iterator where, bool first_only) const {
    walker w(*this, input, output, output_size, block, stack, stack_length, arena, where, first_only);
    walker::walk_step k = walker::enter;
    uint n = w.resolve(block.fsm_address());
    if (n == none) return where;
    while (!w.done) {
        w.step();
        if (w.common_step(k, n)) continue;
        switch (k) {
        case walker::arcs: {
            uchar cl = w.cls(n);
            if (cl < w.threshold) {
                if (w.sibling(n)) w.push(input_epsilon_pc, n);
                if (cl == w.instr) {
                    n = w.child(n);
                    k = n == none ? walker::back : walker::operand;
                } else {
                    k = walker::lower;
                }
                break;
            }
            uchar c = input[w.in];
            uint m = c == 0 ? none : w.scan(n, c);
            if (m == none) {
                k = walker::back;
                break;
            }
            w.write(c);
            ++w.in;
            if (w.final(m) && w.input_consumed()) {
                w.emit();
                if (w.done) break;
            }
            uint q = w.child(m);
            if (q == none) {
                k = walker::back;
            } else if (w.cls(q) == w.nid) {
                if (w.sibling(q)) {
                    // The identity reading goes on first; the pairs wait.
                    w.push(output_pc, q, w.out - 1);
                    n = w.next_sibling(q);
                    k = n == none ? walker::back : walker::arcs;
                } else {
                    --w.out;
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
        case walker::lower_case: {
            uchar cl = w.cls(n);
            if (cl < w.threshold) {
                if (w.sibling(n)) w.push(output_epsilon_pc, n);
                k = walker::enter;
            } else if (cl == w.tablelabel) {
                w.start_table(n);
                n = w.child(n);
                k = n == none ? walker::back : walker::gentable;
            } else {
                if (w.sibling(n)) w.push(output_match_pc, n);
                w.write(cl);
                k = walker::enter;
            }
            break;
        }
        case walker::gentable:
            n = w.produce_entry(n);
            if (n == none) {
                k = walker::back;
            } else {
                w.write(w.cls(n));
                k = walker::enter;
            }
            break;
        default: {
            stack_record r;
            if (!w.pop(r)) return w.result();
            n = r.position;
            if (w.common_resume(r, k, n)) break;
            switch (r.pc) {
            case input_epsilon_pc:
                n = w.next_sibling(n);
                k = n == none ? walker::back : walker::arcs;
                break;
            case output_epsilon_pc:
            case output_match_pc:
                n = w.next_sibling(n);
                k = n == none ? walker::back : walker::lower_case;
                break;
            case output_pc:
                k = walker::lower;
                break;
            default:
                invalid_pc();
            }
            break;
        }
        }
    }
    return w.result();
}

// --- inverse transducer walk ---------------------------------------------------------------

sequence<text>::iterator fsmindex::fst_lookup_inverse(const uchar* input, uchar* output, uint output_size,
                                                      const index_start_state_block& block, stack_record* stack,
                                                      uint stack_length, suballocator& arena,
                                                      sequence<text>::iterator where, bool first_only) const {
    walker w(*this, input, output, output_size, block, stack, stack_length, arena, where, first_only);
    walker::walk_step k = walker::enter;
    uint n = w.resolve(block.fsm_address());
    if (n == none) return where;
    while (!w.done) {
        w.step();
        if (w.common_step(k, n)) continue;
        switch (k) {
        case walker::arcs: {
            uchar cl = w.cls(n);
            if (cl < w.threshold) {
                if (w.sibling(n)) w.push(output_epsilon_pc, n);
                bool is_instr = cl == w.instr;
                n = w.child(n);
                k = n == none ? walker::back : is_instr ? walker::operand : walker::lower_match;
            } else if (cl == w.tablelabel) {
                w.start_table(n);
                n = w.child(n);
                k = n == none ? walker::back : walker::gentable;
            } else {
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
            bool identity = input[w.in] != 0 && input[w.in] == a;
            uint q;
            if (identity) {
                ++w.in;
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
                    k = n == none || w.cls(n) >= w.threshold ? walker::back : walker::nonid_epsilon;
                }
            } else {
                q = w.child(n);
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
            if (w.sibling(n)) w.push(nonid_epsilon_pc, n);
            k = walker::enter;
            break;
        case walker::lower_match: {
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
        default: {
            stack_record r;
            if (!w.pop(r)) return w.result();
            n = r.position;
            if (w.common_resume(r, k, n)) break;
            switch (r.pc) {
            case output_match_pc:
            case output_epsilon_pc:
            case output_nonid_pc:
                n = w.next_sibling(n);
                k = n == none ? walker::back : walker::arcs;
                break;
            case input_epsilon_pc:
                n = w.next_sibling(n);
                k = n == none ? walker::back : walker::lower_match;
                break;
            case nonid_epsilon_pc:
                n = w.next_sibling(n);
                k = n == none || w.cls(n) >= w.threshold ? walker::back : walker::nonid_epsilon;
                break;
            case output_pc:  // never pushed: restarts the state entry at the node
                k = walker::enter;
                break;
            default:
                invalid_pc();
            }
            break;
        }
        }
    }
    return w.result();
}

// --- strict acceptor walk ---------------------------------------------------------------------

namespace {

// The tags listed under the node that matched *TAGSEP*: each tag node's
// chain of first children, a tag at every final node on it.
void list_tags(walker& w, uint q) {
    auto chain = [&w](uchar x, uint p) {
        for (uint k = 0; p != none; ++k) {
            w.step();
            if (w.final(p)) w.insert(w.ix.convert_tagcode(x, k, w.arena));
            p = w.child(p);
        }
    };
    if (q == none) return;
    if (w.cls(q) != w.tablelabel) {
        for (uint t = q; t != none; t = w.following(t)) chain(w.cls(t), t);
        return;
    }
    w.start_table(q);
    for (uint e = w.child(q); e != none;) {
        w.step();
        if (w.cls(e) != w.tablelabel) {
            if (w.exception != none && w.cls(e) == (w.exception_label & 0xFC)) {
                chain(w.cls(e), w.exception);
                w.advance_exception();
            } else {
                chain(w.cls(e), e);
            }
        }
        e = w.sibling(e) ? w.entry_after(e) : none;
    }
}

}  // namespace

sequence<text>::iterator fsmindex::fsm_lookup(const uchar* input, const index_start_state_block& block,
                                              stack_record* stack, uint stack_length, suballocator& arena,
                                              sequence<text>::iterator where) const {
    walker w(*this, input, nullptr, 0, block, stack, stack_length, arena, where, false);
    enum { match, operand, back } k = match;
    uint start = w.resolve(block.fsm_address());
    if (start == none) return where;
    uint n = w.child(start);
    if (n == none) return where;
    while (true) {
        w.step();
        switch (k) {
        case match: {
            uchar cl = w.cls(n);
            if (cl < w.threshold) {
                if (w.sibling(n)) w.push(input_epsilon_pc, n);
                bool is_instr = cl == w.instr;
                n = w.child(n);
                k = n == none ? back : is_instr ? operand : match;
                break;
            }
            uchar c = input[w.in];
            if (c == 0)
                throw internal_assertion_failure(
                    "input string not terminated with tagsep: assertion failed (bchar != 0) in fsmalg");
            uint m = w.scan(n, c);
            if (m == none) {
                k = back;
                break;
            }
            ++w.in;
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
    static const char* const names[] = {"input_epsilon", "gentable_excepted", "gentable_unexcepted",
                                        "output_epsilon", "output_match",      "output",
                                        "output_nonid",   "operand",           "nonid epsilon"};
    return pc <= 8 ? names[pc] : "backtrack: bad PC on return";
}

void report_backtrack_pc(const text& word, program_counter_type pc) {
    std::fprintf(stderr, "\t");
    for (uint i = 0; i < word.length(); ++i) {
        uint c = word.characters()[i].code();
        if (c < 0x80)
            std::fputc(static_cast<int>(c), stderr);
        else
            std::fprintf(stderr, "<%X>", c);
    }
    std::fprintf(stderr, " %s\n", program_counter_name(pc));
}

void dfc(const fsmindex& index, const uchar* fsm_byte) {
    uchar b = *fsm_byte;
    uchar tl = index.header_byte(27);
    if (b == 0) {
        std::fprintf(stderr, "BUFTERM");
        return;
    }
    if (b < tl) {
        std::fprintf(stderr, "REF(%u)", b);
        return;
    }
    uchar c = b & 0xFC;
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
    if (b & 2) std::fprintf(stderr, "*");
    if (b & 1) std::fprintf(stderr, "$");
}

void dcs(const fsmindex& index, const uchar* codes) {
    for (; *codes; ++codes) {
        dfc(index, codes);
        std::fprintf(stderr, " ");
    }
    std::fprintf(stderr, "\n");
}

void print_fsm_path(const fsmindex& index, uint address, uint count) {
    for (uint i = 0; i < count && address + i < index.fsm_length(); ++i) {
        dfc(index, index.fsm_block() + address + i);
        std::fprintf(stderr, " ");
    }
    std::fprintf(stderr, "\n");
}

void display_path(const fsmindex& index, uint address) { print_fsm_path(index, address, 32); }

}  // namespace ostrale
