/*
 * Appends values to a message as bytes. Numbers and pointers are formatted in a local buffer and
 * passed to the string overload, while a text goes through the character overload one character at
 * a time.
 */
#include "ostrale-message.h"

#include <cstdio>

namespace ostrale {

message& message::operator<<(uint n) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "%u", n);
    return *this << static_cast<const char*>(buffer);
}

message& message::operator<<(int n) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "%d", n);
    return *this << static_cast<const char*>(buffer);
}

message& message::operator<<(const void* p) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "%p", p);
    return *this << static_cast<const char*>(buffer);
}

// Codes up to 0xFFFF are written as UTF-8 and larger ones as decimal digits, so 0x10000 appears as
// 65536.
message& message::operator<<(const character& c) {
    const uint code = c.code();
    if (code < 0x80) {
        push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        // Two bytes: 0xE9 gives C3 A9.
        push_back(static_cast<char>(0xC0 | (code >> 6)));
        push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code <= 0xFFFF) {
        // Three bytes: 0x20AC gives E2 82 AC.
        push_back(static_cast<char>(0xE0 | (code >> 12)));
        push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        *this << code;
    }
    return *this;
}

message& message::operator<<(const text& t) {
    for (uint i = 0; i < t.length(); ++i) *this << t.characters()[i];
    return *this;
}

}  // namespace ostrale
