// The two tables a grouper walk keeps in its lexicon: the group types met so
// far with the bars that keep groups of one type apart, and the group types
// found at each machine location, so that a location is listed only once.
#ifndef OSTRALE_FSMGROUP_H
#define OSTRALE_FSMGROUP_H

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "ostrale-array.h"
#include "ostrale-hash.h"
#include "ostrale-suballocator.h"
#include "ostrale-text.h"

namespace ostrale {

// Where in the FSM block a pattern ended (its *TYPE* node) and where in the
// tag string.
struct pattern_end_loc {
    uint location;
    uint position;
};

// A group type found at a location: its index in the type table, the chain
// node that ends it (a final node, or the marker its contexts start at).
struct group_context {
    uint type;
    uint node;
    uchar label;
    bool context_free;
};

// The bars of one group type within one lookup: the furthest pattern end
// examined, and the end of the last group made.
struct group_limits {
    uint attempted;
    uint created;
};

class group_type_table {
public:
    group_type_table() : s_arena(1024, 2.0f) {}
    group_type_table(const group_type_table&) = delete;
    group_type_table& operator=(const group_type_table&) = delete;

    void reset_bars();
    // The index of the type of this name; a new name is copied in.
    uint add_group(const text& name);

    uint size() const { return s_names.size(); }
    const text& name(uint i) const { return s_names[i]; }
    group_limits& bars(uint i) { return s_limits[i]; }

private:
    suballocator s_arena;
    resizable_array<text> s_names;
    resizable_array<group_limits> s_limits;
};

class loc_to_type_list_map {
public:
    typedef resizable_array<group_context> list;

    loc_to_type_list_map();
    loc_to_type_list_map(const loc_to_type_list_map&) = delete;
    loc_to_type_list_map& operator=(const loc_to_type_list_map&) = delete;

    // The list of a location, or the empty list for one never seen.
    const list& get_groups(uint location) const;
    // The list of a location, or null for one never seen.
    const list* find(uint location) const;
    // Keeps the complete list of a location (maybe empty), taking over
    // listed, so that the location is not walked again. A list is kept
    // whole or not at all: a listing that fails leaves the location unseen.
    const list& keep(uint location, list& listed);
    // Appends the type to the location's list unless it is there already.
    void add_group(uint type, uint location, uint node, uchar label, bool context_free);
    // The same for a list being made.
    static void add_group(list& l, uint type, uint node, uchar label, bool context_free);
    uint size() const { return s_map.size(); }
    // Different for every map made, so that what is kept of its lists is
    // never taken for another's.
    uint64_t serial() const { return s_serial; }

private:
    uint64_t s_serial;
    list s_empty;
    hash_map<uint, list> s_map;
};

// What grouper walks through one machine keep between lookups: the pattern
// arcs as a table of states, learnt as the walks go, so that a pass takes
// one table read per tag; and the buffers of a lookup. A state is a child
// list of the machine; its row gives, for each input byte, the entry of the
// child list of the node the byte matches.
class grouper_workspace {
public:
    // A row entry: one of these, or a state's number times two, plus one
    // when the state's list starts with *TYPE* (a pattern ends there).
    enum : ushort {
        unknown = 0,  // not learnt yet
        stop = 2,     // no node matches (or the string ends): the pass ends
        drop = 4,     // the node matched has no children: the pass is dropped
        first_state = 6
    };
    // At most this many states (half a megabyte of rows); a machine with
    // more walks the rest of its passes without the table, and starts the
    // table afresh at its next lookup.
    static constexpr uint max_states = 1024;

    // A pattern end at a state's list: its entry, and where in the tag
    // string.
    struct state_end {
        uint entry;
        uint position;
    };

    grouper_workspace() = default;
    grouper_workspace(const grouper_workspace&) = delete;
    grouper_workspace& operator=(const grouper_workspace&) = delete;

    // Makes the table that of the pattern arcs at arcs of this machine,
    // whose type lists are those of locations; a table that is so already
    // is kept. Returns the entry of the arcs.
    uint start(const void* machine, const loc_to_type_list_map& locations, uint arcs, bool type_end);
    // The entry of the child list at node, a new state when it is not
    // known; unknown when the table is full.
    uint entry_of(uint node, bool type_end);

    const ushort* rows() const { return s_rows.data(); }
    ushort* row(uint entry) { return s_rows.data() + size_t(entry >> 1) * 256; }
    uint node(uint entry) const { return s_states[entry >> 1].node; }
    // The type list of a state's node, null until the walk has listed it.
    const loc_to_type_list_map::list*& types(uint entry) { return s_states[entry >> 1].types; }

    std::vector<state_end> state_ends;  // one pass's, at most one per byte
    std::vector<pattern_end_loc> ends;  // the same, of a pass without the table
    std::vector<uchar> reversed;

private:
    struct state {
        uint node;
        const loc_to_type_list_map::list* types;
    };
    void clear();

    const void* s_machine = nullptr;
    uint64_t s_locations = 0;
    uint s_arcs = 0xFFFFFFFFu;
    uint s_arcs_entry = unknown;
    std::vector<ushort> s_rows;  // 256 entries per state
    std::vector<state> s_states;
    std::unordered_map<uint, uint> s_entries;  // by node
};

}  // namespace ostrale

#endif
