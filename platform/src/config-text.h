// Text helpers shared by the readers of the markup configuration files.
#ifndef OSTRALE_CONFIG_TEXT_H
#define OSTRALE_CONFIG_TEXT_H

#include <string>

#include "ostrale-analysis-config.h"
#include "ostrale-segment.h"
#include "ostrale-suballocator.h"
#include "ostrale-text.h"

namespace ostrale {
namespace config_text {

// True when t has as many characters as s has bytes and each code equals
// the byte.
bool equals(const text& t, const char* s);
// One byte per character, its low 8 bits.
std::string narrow(const text& t);
// n = 10n + (code - 48) for every character, modulo 2^32; no character is
// checked.
uint decimal(const text& t);
// A copy of t's characters in the arena.
text keep(suballocator& arena, const text& t);

inline bool has_attribute(sequence<markup>::const_iterator m) { return m->first_attribute() != m->end_attribute(); }
// The second attribute, or the end when there is none.
inline sequence<markup::attribute_value_pair>::const_iterator second_attribute(sequence<markup>::const_iterator m) {
    sequence<markup::attribute_value_pair>::const_iterator a = m->first_attribute();
    if (a != m->end_attribute()) ++a;
    return a;
}

// Walks a file's top-level markups for the readers that carry their own
// machinery: "item" and "list" fail with the nesting message, a list of the
// table becomes the current one and goes to read_list, anything else is
// skipped with all it holds.
template <class Kind, size_t N, class Fail, class ReadList>
void read_listed(const segment_interface& segment, const analysis_config::named_list<Kind> (&lists)[N], Kind& current,
                 Fail fail, ReadList read_list) {
    for (sequence<markup>::const_iterator m = segment.first_markup(); m != segment.end_markup(); ++m) {
        if (equals(m->type_name(), "item") || equals(m->type_name(), "list"))
            fail("An \"item\" or \"list\" markup must be nested");
        for (const analysis_config::named_list<Kind>& l : lists)
            if (equals(m->type_name(), l.name)) {
                current = l.kind;
                read_list(m);
                break;
            }
    }
}

// A list that holds items only: a nested "list" fails with nested_list,
// anything else (comments too) with "Only ... can be nested".
template <class Fail, class ReadItem>
void read_items_only(sequence<markup>::const_iterator list, const char* nested_list, Fail fail, ReadItem read_item) {
    for (sequence<markup>::const_iterator m = list->first_markup(); m != list->end_markup(); ++m) {
        if (equals(m->type_name(), "item"))
            read_item(m);
        else if (equals(m->type_name(), "list"))
            fail(nested_list);
        else
            fail("Only \"item\" or \"list\" markup can be nested");
    }
}

}  // namespace config_text
}  // namespace ostrale

#endif
