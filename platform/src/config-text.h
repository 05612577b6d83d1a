// Text helpers shared by the readers of the markup configuration files.
#ifndef OSTRALE_CONFIG_TEXT_H
#define OSTRALE_CONFIG_TEXT_H

#include <string>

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

}  // namespace config_text
}  // namespace ostrale

#endif
