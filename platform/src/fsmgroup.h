// The two tables a grouper walk keeps in its lexicon: the group types met so
// far with the bars that keep groups of one type apart, and the group types
// found at each machine location, so that a location is listed only once.
#ifndef OSTRALE_FSMGROUP_H
#define OSTRALE_FSMGROUP_H

#include <memory>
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

    loc_to_type_list_map() : s_map(53) {}
    loc_to_type_list_map(const loc_to_type_list_map&) = delete;
    loc_to_type_list_map& operator=(const loc_to_type_list_map&) = delete;

    // The list of a location, or the empty list for one never seen.
    const list& get_groups(uint location) const;
    // The list of a location, or null for one never seen.
    const list* find(uint location) const;
    // Makes the location's list when absent, so that a location whose
    // types are all listed (maybe none) is not walked again.
    const list& make_list(uint location) { return s_map.find_or_insert(location).second; }
    // Appends the type to the location's list unless it is there already.
    void add_group(uint type, uint location, uint node, uchar label, bool context_free);
    uint size() const { return s_map.size(); }

private:
    list s_empty;
    hash_map<uint, list> s_map;
};

// What grouper walks through one machine keep between lookups: the steps
// taken (from the child list at a position, an input byte leads to the
// child list of the node it matches, or to none), so that steady-state
// walks scan a sibling list once; and the buffers of a lookup.
class grouper_workspace {
public:
    enum step_kind : uchar { unknown = 0, no_match = 1, matched = 2 };
    struct step {
        uint from;
        uint to;  // fsm_no_node for an empty child list
        uchar byte;
        uchar kind;
        bool to_type;  // the list at to starts with *TYPE*
    };
    // Direct-mapped, a clash overwrites; small enough for the first-level
    // cache.
    static constexpr uint steps_size = 1024;

    grouper_workspace() : arcs_steps(), s_steps(new step[steps_size]()) {}
    grouper_workspace(const grouper_workspace&) = delete;
    grouper_workspace& operator=(const grouper_workspace&) = delete;

    step& slot(uint from, uchar byte) { return s_steps[((from * 31u + byte) * 2654435761u) >> 22]; }

    // The steps from the pattern arcs of the machine at arcs_at, by byte:
    // every pass starts there.
    uint arcs_at = 0xFFFFFFFFu;
    step arcs_steps[256];

    std::vector<pattern_end_loc> ends;  // one pass's, at most one per byte
    std::vector<uchar> reversed;

private:
    std::unique_ptr<step[]> s_steps;
};

}  // namespace ostrale

#endif
