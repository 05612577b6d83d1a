/*
 * Compares, narrows and copies texts and reads numbers from them, by character code alone and
 * without case folding or checks for digits.
 */
#include "config-text.h"

#include <cstring>

namespace ostrale {
namespace config_text {

bool equals(const text& t, const char* s) {
    size_t n = std::strlen(s);
    if (t.length() != n) return false;
    // The cast lets byte 0xE9 equal code 233 where char is signed.
    for (size_t i = 0; i < n; ++i)
        if (t.characters()[i].code() != static_cast<unsigned char>(s[i])) return false;
    return true;
}

std::string narrow(const text& t) {
    std::string s;
    s.reserve(t.length());
    for (uint i = 0; i < t.length(); ++i) s += static_cast<char>(t.characters()[i].code() & 0xFF);
    return s;
}

uint decimal(const text& t) {
    uint n = 0;
    // "42" gives 4, then 4 * 10 + 2 = 42.
    for (uint i = 0; i < t.length(); ++i) n = n * 10 + (t.characters()[i].code() - 48u);
    return n;
}

text keep(suballocator& arena, const text& t) {
    if (t.length() == 0) return text();
    character* copy = static_cast<character*>(arena.allocate(t.length() * static_cast<uint>(sizeof(character))));
    for (uint i = 0; i < t.length(); ++i) copy[i] = t.characters()[i];
    return text(copy, t.length());
}

}  // namespace config_text
}  // namespace ostrale
