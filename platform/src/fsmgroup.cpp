// The grouper walk: at every tag of a tag string, the patterns of the
// machine that match from there; each pattern end lists its group types
// (with context conditions on the tags around the match), and the longest
// acceptable match of each type that does not overlap the type's previous
// group becomes a group. Reads go through the walker, so a corrupt or
// cyclic machine ends in a resource failure: every pass from one start tag
// has the walker's step budget.
#include <atomic>
#include <memory>
#include <vector>

#include "fsmalg.h"
#include "fsmgroup.h"

namespace ostrale {

// --- the two tables ----------------------------------------------------------------------

void group_type_table::reset_bars() {
    for (uint i = 0; i < s_limits.size(); ++i) s_limits[i] = group_limits{0, 0};
}

uint group_type_table::add_group(const text& name) {
    for (uint i = 0; i < s_names.size(); ++i)
        if (s_names[i] == name) return i;
    character* copy = static_cast<character*>(s_arena.allocate((name.length() ? name.length() : 1) * sizeof(character)));
    for (uint i = 0; i < name.length(); ++i) copy[i] = name.characters()[i];
    s_names.push_back(text(copy, name.length()));
    try {
        s_limits.push_back(group_limits{0, 0});
    } catch (...) {
        // Every name keeps its bars.
        s_names.erase(s_names.end() - 1, s_names.end());
        throw;
    }
    return s_names.size() - 1;
}

loc_to_type_list_map::loc_to_type_list_map() : s_map(53) {
    static std::atomic<uint64_t> made(0);
    s_serial = ++made;
}

const loc_to_type_list_map::list* loc_to_type_list_map::find(uint location) const {
    hash_map<uint, list>::const_iterator i = s_map.find(location);
    return i == s_map.end() ? nullptr : &i->second;
}

const loc_to_type_list_map::list& loc_to_type_list_map::get_groups(uint location) const {
    const list* l = find(location);
    return l ? *l : s_empty;
}

void loc_to_type_list_map::add_group(uint type, uint location, uint node, uchar label, bool context_free) {
    add_group(s_map.find_or_insert(location).second, type, node, label, context_free);
}

void loc_to_type_list_map::add_group(list& l, uint type, uint node, uchar label, bool context_free) {
    for (uint i = 0; i < l.size(); ++i)
        if (l[i].type == type) return;
    l.push_back(group_context{type, node, label, context_free});
}

const loc_to_type_list_map::list& loc_to_type_list_map::keep(uint location, list& listed) {
    // The insertion is the last step that may fail; the swap cannot.
    list& l = s_map.find_or_insert(location).second;
    l.swap(listed);
    return l;
}

void grouper_workspace::clear() {
    s_rows.clear();
    s_states.clear();
    s_entries.clear();
    // The numbers below the first state's are no states' (their rows are
    // never read).
    s_rows.resize(size_t(first_state / 2) * 256, unknown);
    s_states.resize(first_state / 2, state{0, nullptr});
}

uint grouper_workspace::start(const void* machine, const loc_to_type_list_map& locations, uint arcs, bool type_end) {
    if (machine != s_machine || locations.serial() != s_locations || arcs != s_arcs || s_states.size() >= max_states ||
        s_states.empty()) {
        // The table is named that of this machine only once it is made: a
        // table left half made is made afresh by the next lookup.
        s_machine = nullptr;
        clear();
        s_arcs_entry = entry_of(arcs, type_end);
        s_machine = machine;
        s_locations = locations.serial();
        s_arcs = arcs;
    }
    return s_arcs_entry;
}

uint grouper_workspace::entry_of(uint node, bool type_end) {
    std::unordered_map<uint, uint>::const_iterator known = s_entries.find(node);
    if (known != s_entries.end()) return known->second;
    if (s_states.size() >= max_states) return unknown;
    const size_t states = s_states.size();
    const uint entry = static_cast<uint>(states) * 2 + (type_end ? 1 : 0);
    // The state and its row first, then its name: a failure on the way
    // leaves the table as it was, never a name for a state not there.
    try {
        s_states.push_back(state{node, nullptr});
        s_rows.resize(s_rows.size() + 256, unknown);
        s_entries.emplace(node, entry);
    } catch (...) {
        s_rows.resize(states * 256);
        s_states.resize(states);
        throw;
    }
    return entry;
}

// --- tag string helpers ------------------------------------------------------------------

void fsmindex::reverse_tagcode_string(const uchar* codes, uchar* output, uint length) const {
    if (length == 0) return;
    const uchar fill = filler();
    uint tail = s_end != absent && length >= 2 && codes[length - 2] == s_end ? 2 : 1;
    output[0] = codes[0];
    uint q = 1;
    // Symbols from the last one back; a symbol is its class byte and the
    // filler bytes after it.
    for (uint i = length >= tail + 1 ? length - 1 - tail : 0; i >= 1;) {
        uint j = i;
        while (j > 1 && codes[j] == fill) --j;
        for (uint b = j; b <= i; ++b) output[q++] = codes[b];
        i = j - 1;
    }
    if (tail == 2) output[q++] = s_end;
    if (q < length) output[q++] = 0;
}

void fsmindex::create_group(const text&, uint from, uint to, const uchar* codes, uint& start, uint& end) const {
    const uchar fill = filler();
    start = 0;
    for (uint i = 1; i < from; ++i)
        if (codes[i] != fill) ++start;
    end = start;
    for (uint i = from; i < to; ++i)
        if (codes[i] != fill) ++end;
}

// --- the walk ------------------------------------------------------------------------------

namespace {

const uint none = fsm_no_node;

class grouper {
public:
    grouper(const fsmindex& index, const uchar* codes, uint length, const index_start_state_block& block,
            stack_record* stack, uint stack_length, suballocator& arena, sequence<group_struct>::iterator where,
            group_type_table& types, loc_to_type_list_map& locations, grouper_workspace& workspace)
        : w(index, codes, nullptr, 0, block, stack, stack_length, arena, sequence<text>::iterator(), false),
          ix(index),
          codes(codes),
          reversed(nullptr),
          length(length),
          fill(index.filler()),
          end_class(index.end_class()),
          absent(fsmindex::absent),
          arena(arena),
          where(where),
          first(where),
          found(false),
          types(types),
          locations(locations),
          ws(workspace) {
        for (uint& l : known_location) l = none;
    }

    sequence<group_struct>::iterator run(uint address) {
        uint start = w.resolve(address);
        if (start == none) return where;
        // The start node's child list leads, through at most two
        // references, to the node whose children are the pattern arcs.
        w.label(start);
        uint p = start + 1;
        uchar b = w.at(p);
        if (b != 0 && !w.is_label(b)) p = w.address(p);
        uint head = w.resolve(p);
        if (head == none) return where;
        uint arcs = w.child(head);
        if (arcs == none) return where;
        bool arcs_end = w.cls(arcs) == ix.type_class();
        const uint arcs_entry = ws.start(&ix, locations, arcs, arcs_end);
        if (ws.state_ends.size() < length) ws.state_ends.resize(length);
        if (ws.ends.size() < length) ws.ends.resize(length);
        uint tags_before = 0;
        for (uint s = 1; s < length && codes[s] != 0;) {
            w.reset_budget();
            pass(arcs_entry, s, tags_before);
            ++s;
            while (s < length && codes[s] == fill) ++s;
            ++tags_before;
        }
        return found ? first : where;
    }

private:
    bool at_end(uchar c) const { return c == 0 || (end_class != absent && c == end_class); }
    bool marker(uchar c) const {
        return c == ix.left_class() || c == ix.right_class() || c == ix.left_not_class() || c == ix.right_not_class();
    }
    bool negative(uchar c) const { return c == ix.left_not_class() || c == ix.right_not_class(); }

    // Matching from start tag s, one row read per byte; then the pattern
    // ends, longest first.
    void pass(uint entry, uint s, uint tags_before) {
        grouper_workspace::state_end* ends = ws.state_ends.data();
        const ushort* rows = ws.rows();
        uint count = 0, slow = 0, p = s;
        while (true) {
            // A pattern end is kept unless it falls inside a symbol; the
            // write is made either way, only the count says.
            ends[count] = grouper_workspace::state_end{entry, p};
            count += entry & uint(codes[p] != fill);
            const uchar c = codes[p];
            uint next = rows[size_t(entry >> 1) * 256 + c];
            if (next == grouper_workspace::unknown) {
                next = learn(entry, c);
                rows = ws.rows();
                if (next == grouper_workspace::unknown) {
                    // The table is full: the pass goes on without it.
                    charge(p - s);
                    if (!slow_pass(ws.node(entry), p, c, slow)) return;
                    break;
                }
            }
            if (next < grouper_workspace::first_state) {
                charge(p - s + 1);  // every byte read is a step of the walk
                if (next == grouper_workspace::drop) return;  // a dead end drops the pass
                break;
            }
            entry = next;
            ++p;
        }
        // The ends beyond the table's are the longer.
        for (uint i = slow; i-- > 0;) consider(type_list(ws.ends[i].location), s, ws.ends[i].position, tags_before);
        // A type met at a longer end of this pass is barred at every shorter
        // one (its attempt or its last group lies beyond), so the next shorter
        // end of the same state adds nothing: a run of nouns ends one state
        // again and again.
        for (uint i = count, last = grouper_workspace::unknown; i-- > 0;) {
            if (ends[i].entry == last) continue;
            last = ends[i].entry;
            consider(types_of(last), s, ends[i].position, tags_before);
        }
    }

    // The group types of a pattern end from s to e: each that is not
    // barred and whose contexts hold makes a group.
    void consider(const loc_to_type_list_map::list& contexts, uint s, uint e, uint tags_before) {
        for (uint j = 0; j < contexts.size(); ++j) {
            const group_context& g = contexts[j];
            group_limits& bars = types.bars(g.type);
            if (s < bars.created || e <= bars.attempted) continue;
            bars.attempted = e;
            if (!g.context_free && !contexts_hold(g.node, s, e)) continue;
            bars.created = e;
            make_group(g.type, s, e, tags_before);
        }
    }

    void make_group(uint type, uint s, uint e, uint tags_before) {
        if (!(s < e))
            throw internal_assertion_failure(
                "logic error in grouper_fsm_lookup: assertion failed (lookup_start_pos < group_end_pos) in fsmalg");
        uint tags = 0;
        for (uint i = s; i < e; ++i)
            if (codes[i] != fill) ++tags;
        where.insert_before(group_struct{types.name(type), tags_before, tags_before + tags});
        if (!found) {
            first = where;
            --first;
            found = true;
        }
    }

    void charge(uint steps) {
        if (steps > w.steps_left) w.cyclic();
        w.steps_left -= steps;
    }

    // The row entry of a state on byte c, read from the machine and written
    // into the row; unknown when the table is full.
    uint learn(uint entry, uchar c) {
        uint next = grouper_workspace::stop;
        if (!at_end(c)) {
            uint m = w.scan(ws.node(entry), c);
            if (m != none) {
                uint to = w.child(m);
                next = to == none ? uint(grouper_workspace::drop) : ws.entry_of(to, w.cls(to) == ix.type_class());
                if (next == grouper_workspace::unknown) return next;
            }
        }
        ws.row(entry)[c] = static_cast<ushort>(next);
        return next;
    }

    // The type list of a state, kept with the state once listed.
    const loc_to_type_list_map::list& types_of(uint entry) {
        const loc_to_type_list_map::list*& kept = ws.types(entry);
        if (!kept) kept = &type_list(ws.node(entry));
        return *kept;
    }

    // The rest of a pass from the child list n at byte p (on byte c), read
    // from the machine: false when the pass is dropped.
    bool slow_pass(uint n, uint p, uchar c, uint& count) {
        pattern_end_loc* ends = ws.ends.data();
        while (true) {
            w.step();
            uint m = w.scan(n, c);
            if (m == none) return true;
            n = w.child(m);
            ++p;
            if (n == none) return false;
            if (w.cls(n) == ix.type_class() && codes[p] != fill) ends[count++] = pattern_end_loc{n, p};
            c = codes[p];
            if (at_end(c)) return true;
        }
    }

    // The group types under the *TYPE* node at location, listed on the
    // first visit of the location.
    const loc_to_type_list_map::list& type_list(uint location) {
        uint k = (location * 2654435761u) >> 29;
        if (known_location[k] == location) return *known_list[k];
        const loc_to_type_list_map::list* list = locations.find(location);
        if (!list) {
            // Listed aside and kept once complete: a walk that fails part
            // way (a damaged machine, no memory) fails again next time
            // rather than answer from part of the list.
            loc_to_type_list_map::list listed;
            w.each_tag_node(w.child(location), [&](uchar x, uint t) { chain(listed, x, t); });
            list = &locations.keep(location, listed);
        }
        known_location[k] = location;
        known_list[k] = list;
        return *list;
    }

    // A type node's chain: each node beyond the first adds one to the
    // type's index; a final node completes a type without context, a marker
    // child completes one whose contexts start at the marker.
    void chain(loc_to_type_list_map::list& listed, uchar x, uint c) {
        for (uint k = 0;; ++k) {
            w.step();
            uint q = w.child(c);
            if (w.final(c))
                add(listed, x, k, c, true);
            else if (q != none && w.cls(q) < w.threshold)
                add(listed, x, k, q, false);
            while (q != none && w.cls(q) < w.threshold) q = w.following(q);
            if (q == none) return;
            c = q;
        }
    }

    void add(loc_to_type_list_map::list& listed, uchar x, uint k, uint node, bool context_free) {
        uint type = types.add_group(ix.convert_tagcode(x, k, arena));
        loc_to_type_list_map::add_group(listed, type, node, w.at(node), context_free);
    }

    // The context conditions from marker m for a match of bytes s to e:
    // alternatives in sibling order, the first that holds makes the group.
    bool contexts_hold(uint m, uint s, uint e) {
        uint left = length - s - (end_class != absent ? 1 : 0);
        for (; m != none; m = w.following(m)) {
            uchar c = w.cls(m);
            if (!marker(c)) return false;
            if (evaluate(m, left, e)) return true;
        }
        return false;
    }

    bool leftwards(uchar c) const { return c == ix.left_class() || c == ix.left_not_class(); }

    // The reversed tag string, made when a left context first needs it.
    const uchar* string_of(uchar c) {
        if (!leftwards(c)) return codes;
        if (!reversed) {
            ws.reversed.resize(length);
            ix.reverse_tagcode_string(codes, ws.reversed.data(), length);
            reversed = ws.reversed.data();
        }
        return reversed;
    }

    bool evaluate(uint m, uint left, uint right) {
        uchar c = w.cls(m);
        const uchar* str = string_of(c);
        uint pos = leftwards(c) ? left : right;
        return negative(c) ? absent_from(m, str, pos) : positive(m, str, pos, left, right);
    }

    // A positive context: its pattern must match from pos. A further marker
    // met at a tag boundary starts its own context (one at a time); when that
    // one fails, the walk goes on with the marker's siblings.
    bool positive(uint m, const uchar* str, uint pos, uint left, uint right) {
        uint n = w.child(m);
        bool pending = false;
        uint pending_node = none, pending_pos = 0;
        const uchar* pending_str = nullptr;
        while (true) {
            w.step();
            bool failed = false;
            if (n == none) {
                failed = true;
            } else {
                uchar cl = w.cls(n);
                if (!pending && cl < w.threshold && str[pos] != fill && marker(cl)) {
                    pending = true;
                    pending_node = n;
                    pending_str = str;
                    pending_pos = pos;
                    str = string_of(cl);
                    pos = leftwards(cl) ? left : right;
                    if (negative(cl)) {
                        if (absent_from(n, str, pos)) return true;
                        failed = true;
                    } else {
                        n = w.child(n);
                        continue;
                    }
                } else {
                    uchar b = str[pos];
                    uint match = b == 0 ? none : w.scan(n, b);
                    if (match == none) {
                        failed = true;
                    } else {
                        ++pos;
                        if (w.final(match) && str[pos] != fill) return true;
                        n = w.child(match);
                        continue;
                    }
                }
            }
            if (failed) {
                if (!pending || !w.sibling(pending_node)) return false;
                pending = false;
                n = w.next_sibling(pending_node);
                str = pending_str;
                pos = pending_pos;
            }
        }
    }

    // A negative context holds when its pattern does not match from pos.
    bool absent_from(uint m, const uchar* str, uint pos) {
        uint n = w.child(m);
        while (true) {
            w.step();
            if (n == none) return true;
            uchar b = str[pos];
            uint match = b == 0 ? none : w.scan(n, b);
            if (match == none) return true;
            ++pos;
            if (w.final(match)) return str[pos] == fill;
            n = w.child(match);
        }
    }

    fsm_walker w;
    const fsmindex& ix;
    const uchar* codes;
    const uchar* reversed;
    const uint length;
    const uchar fill, end_class, absent;
    suballocator& arena;
    sequence<group_struct>::iterator where, first;
    bool found;
    group_type_table& types;
    loc_to_type_list_map& locations;
    grouper_workspace& ws;
    // The type lists of the locations met in this lookup.
    uint known_location[8];
    const loc_to_type_list_map::list* known_list[8];
};

}  // namespace

sequence<group_struct>::iterator fsmindex::grouper_fsm_lookup(const uchar* codes, uint length,
                                                              const index_start_state_block& block,
                                                              stack_record* stack, uint stack_length,
                                                              suballocator& arena,
                                                              sequence<group_struct>::iterator where,
                                                              group_type_table& types,
                                                              loc_to_type_list_map& locations,
                                                              grouper_workspace* workspace) const {
    if (length == 0 || codes[0] != s_tagsep)
        throw internal_assertion_failure(" input string not started with tagsep: assertion failed (bchar == tagsep) in fsmalg");
    if (codes[length - 1] != 0) throw internal_assertion_failure("assertion failed (codes[length - 1] == 0) in fsmalg");
    std::unique_ptr<grouper_workspace> own;
    if (!workspace) {
        own.reset(new grouper_workspace());
        workspace = own.get();
    }
    grouper walk(*this, codes, length, block, stack, stack_length, arena, where, types, locations, *workspace);
    return walk.run(block.fsm_address());
}

}  // namespace ostrale
