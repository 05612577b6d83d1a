// Decoding the machines of an index into arrays of arcs, and the forward
// transducer walk over them.
#include "fsmdecoded.h"

#include <algorithm>

#include "fsmalg.h"

namespace ostrale {

namespace {

// Past these the decoding gives up and the byte-coded walk serves: the arcs
// and tables may take at most two words per byte of the FSM block (a byte
// of the block holds at most one node; the rest is room for the sibling
// lists that share a tail through a reference, which each list decodes
// again), and a list may hold at most this many siblings.
const uint words_per_block_byte = 2;
const uint words_beyond_block = 4096;
const uint chain_limit = 1024;

struct decoding_refused {};

}  // namespace

// Reads the block through the byte-coded walk's own checked reader, so that
// every node is read as that walk reads it; any fault it raises refuses the
// decoding.
class fsm_decoder {
public:
    explicit fsm_decoder(const fsmindex& index)
        : ix(index),
          arena(256, 2.0f),
          results(arena),
          dummy{},
          reader(index, nullptr, nullptr, 0, dummy, nullptr, 0, arena, results.end(), false),
          form(new fsm_decoded_form()),
          memo(index.fsm_length(), fsm_decoded_form::no_arc),
          limit(uint64_t(words_per_block_byte) * index.fsm_length() + words_beyond_block) {
        form->s_nid = index.nid_class();
        form->s_floor = (index.label_base() & 0xFC) >> 2;
        form->s_tablelabel = index.tablelabel_class();
    }

    std::unique_ptr<fsm_decoded_form> run() {
        uint functions = ix.header_u16(fsm_header::start_functions);
        uint highest = ix.loc_to_pointer(functions)[0];
        for (uint code = 1; code <= highest; ++code) {
            if (!ix.start_state_code_valid(code)) continue;
            const index_start_state_block& block = ix.start_state(code);
            if (form->find(block)) continue;
            fsm_decoded_form::machine m{&block, block.fsm_address(), block.diacritic_threshold(), block.instr_class(),
                                        0, nullptr};
            const uchar tablelabel = form->s_tablelabel;
            // A TABLELABEL read as an empty symbol or as NID is not decoded.
            if (tablelabel != fsmindex::absent && (tablelabel < m.threshold || tablelabel == form->s_nid)) continue;
            m.root = root(m.address);
            finish();
            candidates.push_back(m);
        }
        // The produced lists of the tables after everything else: the
        // matched side's tables stay small, next to their lists.
        const uint base = static_cast<uint>(form->s_arcs.size());
        if (uint64_t(base) + side.size() >= limit || base + side.size() >= F::no_arc) refuse();
        form->s_arcs.insert(form->s_arcs.end(), side.begin(), side.end());
        for (uint t : table_heads) form->s_arcs[t] += base << 8;
        for (const fsm_decoded_form::machine& m : candidates)
            if (fits(m)) form->s_machines.push_back(m);
        if (form->s_machines.empty()) return nullptr;
        // A table lookup reads its slot before it knows the slot is there.
        form->s_arcs.insert(form->s_arcs.end(), 66, 0);
        form->s_arcs.shrink_to_fit();
        return std::move(form);
    }

private:
    typedef fsm_decoded_form F;

    [[noreturn]] void refuse() { throw decoding_refused(); }

    uint add_arc(uint label) {
        if (form->s_arcs.size() >= limit || form->s_arcs.size() >= F::no_arc) refuse();
        form->s_arcs.push_back(label);
        return static_cast<uint>(form->s_arcs.size() - 1);
    }

    uint root(uint address) {
        uint n = reader.resolve(address);
        if (n == fsm_no_node) return F::no_arc;
        // Only its final bit and its child list are read.
        uint a = add_arc(reader.label(n) & ~2u);
        pending.push_back({a, n, false});
        return a;
    }

    // The list of siblings from the node at p (resolved), decoded once; the
    // tables of its TABLELABEL nodes follow it, each decoded with its list
    // (a tail that lists share is decoded again for each), so that a list
    // that is one table has it in the next words.
    uint list(uint p) {
        if (p == fsm_no_node) return F::no_arc;
        if (memo[p] != F::no_arc) return memo[p];
        uint first = static_cast<uint>(form->s_arcs.size());
        memo[p] = first;
        uint n = 0;
        for (uint x = p;; ++n) {
            if (n == chain_limit) refuse();
            uchar b = reader.label(x);
            nodes[n] = x;
            add_arc(b);
            if (!(b & 2)) break;
            x = next_sibling(x);
        }
        for (uint i = 0; i <= n; ++i) {
            if (form->is_table(form->s_arcs[first + i]))
                form->s_arcs[first + i] |= table(nodes[i]) << 8;
            else
                pending.push_back({first + i, nodes[i], false});
        }
        return first;
    }

    uint next_sibling(uint x) {
        reader.skipped = 0;  // the decoder's own bound stands for the skip budget
        uint next = reader.next_sibling(x);
        if (next == fsm_no_node) refuse();  // a sibling that resolves to an empty list
        return next;
    }

    // The table of the TABLELABEL node at x, read both ways the forward walk
    // reads it. On the matched side, what the byte-coded table lookup gives
    // for every input byte: a word (the number of slots | the place of the
    // produced list << 8), then per class from the lowest a label can have
    // the arc it matches (its sibling bit cleared: no walk reads it there),
    // or 0. On the produced side, the entries in order, each replaced by the
    // exception of its class: their number, then a list of them.
    uint table(uint x) {
        uint found[64];
        for (uint& f : found) f = fsm_no_node;
        uint count = 0;
        // The lookup of a byte below the first entry's class, or beyond the
        // range byte, ends before it reads anything the lookup of the first
        // class or of one byte more does not: those bytes need no probe.
        uint low = 1, high = 255;
        const uint first = reader.resolve(x + 1);
        if (first == fsm_no_node) {
            high = 1;
        } else {
            low = reader.known(first) & 0xFC;
            if (reader.walk_flags & 0x40) high = std::min(255u, low + reader.at(first - 1) + 4);
        }
        for (uint c = low; c <= high; ++c) {
            uint e = reader.table_lookup(x, static_cast<uchar>(c));
            if (e == fsm_no_node) continue;
            if ((c & 3) || (c >> 2) < form->s_floor) refuse();  // an entry's class is a label's
            found[c >> 2] = e;
            count = (c >> 2) - form->s_floor + 1;
        }
        uint t = add_arc(count | produced(x) << 8);
        for (uint i = 0; i < count; ++i) {
            uint e = found[form->s_floor + i];
            uint a = add_arc(e == fsm_no_node ? 0 : reader.label(e) & ~2u);
            if (e != fsm_no_node) pending.push_back({a, e, false});
        }
        table_heads.push_back(t);
        return t;
    }

    // As the byte-coded walk produces from a table: placeholders passed
    // over, an entry whose class the current exception has replaced by it,
    // the exception moving on after each replacement. Its place among the
    // produced lists.
    uint produced(uint x) {
        const uchar tablelabel = form->s_tablelabel;
        const uint head = side_arc(0);
        uint n = 0;
        uint exception = reader.sibling(x) ? next_sibling(x) : fsm_no_node;
        uint e = reader.resolve(x + 1);
        while (e != fsm_no_node) {
            while (reader.cls(e) == tablelabel) {
                // A choice point after the last entry would lead nowhere.
                if (!reader.sibling(e)) {
                    if (n > 0) refuse();
                    e = fsm_no_node;
                    break;
                }
                e = reader.entry_after(e);
            }
            if (e == fsm_no_node) break;
            const bool more = reader.sibling(e);
            const uchar c = reader.cls(e);
            const bool excepted = exception != fsm_no_node && c == reader.cls(exception);
            const uint chosen = excepted ? exception : reader.table_entry(e);
            uint a = side_arc(c | (reader.label(chosen) & 1u) | (more ? 2u : 0u));
            pending.push_back({a, chosen, true});
            ++n;
            if (!more) break;
            if (excepted) exception = reader.sibling(exception) ? next_sibling(exception) : fsm_no_node;
            e = reader.entry_after(e);
        }
        side[head] = n;
        return head;
    }

    uint side_arc(uint label) {
        if (form->s_arcs.size() + side.size() >= limit || side.size() >= F::no_arc) refuse();
        side.push_back(label);
        return static_cast<uint>(side.size() - 1);
    }

    // Gives every decoded arc its child list.
    void finish() {
        while (!pending.empty()) {
            child_of c = pending.back();
            pending.pop_back();
            uint to = list(reader.resolve(c.node + 1));
            (c.side ? side : form->s_arcs)[c.arc] |= to << 8;
        }
    }

    // Whether the decoded walk reproduces the machine: no path from the
    // start comes back to a list it has left (its walks end without their
    // step budget), and no list it can reach holds a flag instruction.
    bool fits(const fsm_decoded_form::machine& m) {
        const std::vector<uint>& arcs = form->s_arcs;
        if (m.root == F::no_arc || F::child(arcs[m.root]) == F::no_arc) return true;
        std::vector<uchar> state(arcs.size(), 0);  // 1 on the path, 2 done
        struct frame {
            uint list, arc, slot;
        };
        std::vector<frame> path;
        auto enter = [&](uint list) {
            state[list] = 1;
            path.push_back({list, list, 0});
        };
        enter(F::child(arcs[m.root]));
        while (!path.empty()) {
            frame& f = path.back();
            if (f.arc == F::no_arc) {
                state[f.list] = 2;
                path.pop_back();
                continue;
            }
            const uint a = arcs[f.arc], cl = a & 0xFC;
            if (cl < m.threshold && cl == m.instr) return false;
            uint next = F::no_arc;
            bool arc_done = true;
            if (form->is_table(a)) {
                // The children of the slots, then those of the produced list.
                const uint t = F::child(a), slots = arcs[t] & 0xFF, p = F::child(arcs[t]);
                if (f.slot < slots + arcs[p]) {
                    uint e = f.slot < slots ? arcs[t + 1 + f.slot] : arcs[p + 1 + (f.slot - slots)];
                    ++f.slot;
                    if (e != 0) next = F::child(e);
                    arc_done = false;
                }
            } else {
                next = F::child(a);
            }
            if (arc_done) {
                f.arc = (a & 2) ? f.arc + 1 : F::no_arc;
                f.slot = 0;
            }
            if (next == F::no_arc) continue;
            if (state[next] == 1) return false;
            if (state[next] == 0) enter(next);
        }
        return true;
    }

    struct child_of {
        uint arc, node;
        bool side;  // an arc of a produced list
    };

    const fsmindex& ix;
    suballocator arena;
    sequence<text> results;
    index_start_state_block dummy;
    fsm_walker reader;
    std::unique_ptr<fsm_decoded_form> form;
    std::vector<uint> memo;  // the list decoded from each node of the block
    std::vector<uint> table_heads;
    std::vector<child_of> pending;
    std::vector<uint> side;  // the produced lists, until they follow the rest
    std::vector<fsm_decoded_form::machine> candidates;
    uint nodes[chain_limit];  // the nodes of the list being decoded
    const uint64_t limit;
};

std::unique_ptr<fsm_decoded_form> fsm_decoded_form::decode(const fsmindex& index) noexcept {
    std::unique_ptr<fsm_decoded_form> form;
    try {
        // A strict acceptor is only ever walked as one (fsm_lookup), never
        // forward: decoding it would cost its loading for nothing.
        if (index.fsm_length() == 0 || index.strict_with_tags()) return nullptr;
        form = fsm_decoder(index).run();
    } catch (...) {  // a fault, a refusal or no memory: the byte-coded walk serves
        return nullptr;
    }
    if (!form) return nullptr;
    for (uint i = 0; i < form->s_machines.size(); ++i) {
        std::unique_ptr<const fsm_word_form> words = build_word_form(index, *form, i);
        if (!words) continue;
        try {
            form->s_word_forms.push_back(std::move(words));
        } catch (...) {  // no memory: the walk serves this machine
            continue;
        }
        form->s_machines[i].words = form->s_word_forms.back().get();
    }
    return form;
}

size_t fsm_decoded_form::memory_bytes() const {
    size_t bytes = 4 * s_arcs.size() + sizeof(machine) * s_machines.size();
    for (const auto& w : s_word_forms) bytes += w->memory_bytes();
    return bytes;
}

namespace {

__attribute__((noinline)) void emit_result(const fsmindex& ix, uchar* output, uint length, uint output_size,
                                           suballocator& arena, sequence<text>::iterator& where,
                                           sequence<text>::iterator& first, bool& found) {
    if (length >= output_size) throw buffer_overflow("buffer overflow");
    output[length] = 0;
    where.insert_before(ix.codes_to_string(output, length, arena));
    if (!found) {
        first = where;
        --first;
        found = true;
    }
}

[[noreturn]] void invalid_pc() {
    throw internal_assertion_failure("invalid pc on backtrack: assertion failed (false) in fsmalg");
}

// What a forward walk does with a result it reaches: the lookups insert
// its characters as a text; the building of a word form keeps its codes.
// Each also sees the steps the walk takes.
struct fsm_text_emitter {
    const fsmindex& ix;
    suballocator& arena;
    uchar* output;
    uint output_size;
    sequence<text>::iterator where, first;
    bool found;

    void emit(uint length) { emit_result(ix, output, length, output_size, arena, where, first, found); }
    void steps(uint) {}
    sequence<text>::iterator result() const { return found ? first : where; }
};

struct fsm_code_emitter {
    fsm_decoded_form::result_sink& sink;
    const uchar* output;
    uint output_size;

    void emit(uint length) {
        if (length >= output_size) throw buffer_overflow("buffer overflow");
        sink.result(output, length);
    }
    // Counted here, and taken from the sink's budget when the walk ends:
    // a walk is bounded by its own budget meanwhile.
    uint64_t taken = 0;
    void steps(uint count) { taken += count; }
    void charge() {
        if (taken > sink.steps_left) sink.out_of_steps();
        sink.steps_left -= taken;
    }
};

}  // namespace

sequence<text>::iterator fsm_decoded_form::forward(const fsmindex& ix, const machine& m, const uchar* input,
                                                   uchar* output, uint output_size, stack_record* stack,
                                                   uint stack_length, suballocator& arena,
                                                   const sequence<text>::iterator& where, bool first_only) const {
    fsm_text_emitter e{ix, arena, output, output_size, where, where, false};
    walk(ix, m, input, output, output_size, stack, stack_length, e, first_only);
    return e.result();
}

void fsm_decoded_form::forward_codes(const fsmindex& ix, const machine& m, const uchar* input, uchar* output,
                                     uint output_size, stack_record* stack, uint stack_length,
                                     result_sink& sink) const {
    fsm_code_emitter e{sink, output, output_size};
    try {
        walk(ix, m, input, output, output_size, stack, stack_length, e, false);
    } catch (...) {
        e.charge();
        throw;
    }
    e.charge();
}

// The steps of fsmindex::fst_lookup_forward_bytes one for one, each read of
// a node replaced by its arc. The step budget counts the loop's steps and
// the arcs scanned as the byte-coded walk does, but no skip bytes (there
// are none): the two may refuse an absurd walk at different points.
template <class Emitter>
void fsm_decoded_form::walk(const fsmindex& ix, const machine& m, const uchar* input, uchar* output_bytes,
                            uint output_size, stack_record* stack, uint stack_length, Emitter& emitter,
                            bool first_only) const {
    const uint* const arcs = s_arcs.data();
    const uint threshold = m.threshold, nid = s_nid, tablelabel = s_tablelabel, floor = s_floor;
    fsm_output_byte* const output = reinterpret_cast<fsm_output_byte*>(output_bytes);
    uint top = stack_length, in = 0, out = 0;
    // The budget of a long word is granted when the fixed one runs out, so
    // that a lookup does not measure its input first.
    uint64_t steps = fsm_walk_step_limit;
    bool granted = false;
    auto step = [&]() {
        emitter.steps(1);
        if (__builtin_expect(steps-- == 0, 0)) {
            if (granted)
                ix.corrupt("The finite-state machine takes too many steps for one word; the index seems to be cyclic");
            granted = true;
            steps = 8ull * std::strlen(reinterpret_cast<const char*>(input));
            if (steps-- == 0)
                ix.corrupt("The finite-state machine takes too many steps for one word; the index seems to be cyclic");
        }
    };
    auto write = [&](uint b) {
        if (out >= output_size) throw buffer_overflow("buffer overflow");
        output[out++] = fsm_output_byte(b);
    };
    // True when the walk ends with it. Out of line, and given the output's
    // length, so that the walk's positions can stay in registers.
    auto emit = [&](uint length) {
        emitter.emit(length);
        return first_only;
    };
    auto push = [&](program_counter_type pc, uint arc, uint output_position) {
        if (top <= 1) throw stack_overflow("stack overflow");
        stack_record& r = stack[--top];
        r.pc = pc;
        r.input = in;
        r.output = output_position;
        r.position = arc;
    };
    // The slot is read with the number of slots, not after it.
    auto table_match = [&](uint t, uint c) {
        const uint i = (c >> 2) - floor, slot = arcs[t + 1 + (i & 63)];
        return (c & 3) == 0 && i < (arcs[t] & 0xFF) ? slot : 0;
    };
    // The steps of count arcs scanned, taken at once: nothing is seen of a
    // scan but its end.
    auto steps_of = [&](uint count) {
        if (__builtin_expect(count > steps, 0)) {
            while (count-- > 0) step();
        } else {
            emitter.steps(count);
            steps -= count;
        }
    };
    // The rest of a list from a TABLELABEL arc at p that matches c, or 0:
    // an arc of the class before the next table, else the last table's
    // slot (the entries after a table are ordered by class).
    auto scan_tables = [&](uint p, uint c) {
        step();
        uint table = p;
        while (arcs[p] & 2) {
            step();
            const uint a = arcs[++p], cl = a & 0xFC;
            if (cl == c && cl != tablelabel) return a;
            if (cl == tablelabel)
                table = p;
            else if (cl > c)
                break;
        }
        return table_match(child(arcs[table]), c);
    };
    // The arc that matches c, or 0.
    auto scan = [&](uint n, uint c) {
        // A list that is one table has it in the next words: its slot is
        // read with the list's arc, not after it.
        const uint a0 = arcs[n];
        if ((a0 & 0xFE) == tablelabel) {
            step();
            return table_match(n + 1, c);
        }
        // Lists without a table take the short loop.
        for (uint p = n;; ++p) {
            const uint a = arcs[p], cl = a & 0xFC;
            if (cl == c && cl != tablelabel) {
                steps_of(p - n + 1);
                return a;
            }
            if (__builtin_expect(cl == tablelabel, 0)) {
                steps_of(p - n);
                return scan_tables(p, c);
            }
            if (!(a & 2)) {
                steps_of(p - n + 1);
                return 0u;
            }
        }
    };

    enum { enter, matching, lower, lower_case, produce, back } k = enter;
    uint n = m.root;
    if (n == no_arc) return;
    while (true) {
        step();
        switch (k) {
        case enter: {
            const uint a = arcs[n];
            if (input[in] == 0 && (a & 1) && emit(out)) return;
            n = child(a);
            k = n == no_arc ? back : matching;
            break;
        }
        case matching: {
            const uint b = arcs[n] & 0xFF, cl = b & 0xFC;
            if (cl < threshold) {
                if (b & 2) push(input_epsilon_pc, n, out);
                k = lower;
                break;
            }
            const uint c = input[in];
            const uint a = c == 0 ? 0 : scan(n, c);
            if (a == 0) {
                k = back;
                break;
            }
            write(c);
            ++in;
            // The end of the input is foreseeable, a final bit is not: the
            // end is asked first (here and on entering a node).
            if (input[in] == 0 && (a & 1) && emit(out)) return;
            const uint q = child(a);
            if (q == no_arc) {
                k = back;
            } else if ((arcs[q] & 0xFC) == nid) {
                if (arcs[q] & 2) {
                    // The identity reading goes on first; the pairs wait.
                    push(output_pc, q, out - 1);
                    n = q + 1;
                } else {
                    --out;
                    n = q;
                    k = lower;
                }
            } else {
                n = q;
            }
            break;
        }
        case lower:
            n = child(arcs[n]);
            k = n == no_arc ? back : lower_case;
            break;
        case lower_case: {
            const uint a = arcs[n], b = a & 0xFF, cl = b & 0xFC;
            if (cl < threshold) {
                if (b & 2) push(output_epsilon_pc, n, out);
            } else if (cl == tablelabel) {
                const uint p = child(arcs[child(a)]);
                n = p + 1;
                k = arcs[p] == 0 ? back : produce;
                break;
            } else {
                if (b & 2) push(output_match_pc, n, out);
                write(cl);
            }
            k = enter;
            break;
        }
        case produce: {
            const uint b = arcs[n] & 0xFF;
            if (b & 2) push(gentable_unexcepted_pc, n, out);
            write(b & 0xFC);
            k = enter;
            break;
        }
        default: {  // back
            if (top >= stack_length) return;
            const stack_record& r = stack[top++];
            in = r.input;
            out = r.output;
            switch (r.pc) {
            case input_epsilon_pc:
                n = r.position + 1;
                k = matching;
                break;
            case output_epsilon_pc:
            case output_match_pc:
                n = r.position + 1;
                k = lower_case;
                break;
            case output_pc:
                n = r.position;
                k = lower;
                break;
            case gentable_unexcepted_pc:
                n = r.position + 1;
                k = produce;
                break;
            default:
                invalid_pc();
            }
            break;
        }
        }
    }
}

}  // namespace ostrale
