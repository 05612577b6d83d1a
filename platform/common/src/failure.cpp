/*
 * Builds the exceptions that carry a description and, for symbol_outside_alphabet, the symbol
 * concerned as a text. Constructors that take an allocator leave it unused in failure, so they set
 * the description just as their counterparts without one do.
 */
#include "ostrale-failure.h"

namespace ostrale {

void throw_internal_assertion(const char* text) {
    throw internal_assertion_failure(text);
}

static const char default_description[] = "ostrale::failure exception: no description of the error was given";

// With no description given, the fixed sentence above is used, so s_description is set on every
// path.
failure::failure() : s_description(default_description) {}
failure::failure(const char* description) : s_description(description) {}
failure::failure(memory_allocator_interface&) : s_description(default_description) {}
failure::failure(memory_allocator_interface&, const char* description) : s_description(description) {}
failure::~failure() {}

// A single character is stored as a text of length 1, the same form the text overload keeps.
symbol_outside_alphabet::symbol_outside_alphabet(const char* description, character symbol)
    : failure(description), s_symbol(text(&symbol, 1)) {}

symbol_outside_alphabet::symbol_outside_alphabet(const char* description, const text& symbol)
    : failure(description), s_symbol(symbol) {}

// The base is rebuilt from other.what() instead of being copied.
symbol_outside_alphabet::symbol_outside_alphabet(const symbol_outside_alphabet& other)
    : failure(other.what()), s_symbol(other.s_symbol) {}

symbol_outside_alphabet::symbol_outside_alphabet(memory_allocator_interface& a, const char* description,
                                                 character symbol)
    : failure(a, description), s_symbol(text(&symbol, 1)) {}

symbol_outside_alphabet::symbol_outside_alphabet(memory_allocator_interface& a, const char* description,
                                                 const text&)
    : failure(a, description), s_symbol(text()) {}

}  // namespace ostrale
