// The builder of failure texts: append names, numbers and pieces of input,
// then convert once to a NUL-terminated string for the failure's constructor.
#ifndef OSTRALE_MESSAGE_H
#define OSTRALE_MESSAGE_H

#include "ostrale-array.h"
#include "ostrale-text.h"
#include "ostrale-types.h"

namespace ostrale {

class memory_allocator_interface;

class message : public resizable_string<char> {
public:
    // The size is a hint that is not needed, the allocator is not used:
    // storage comes from the heap and grows as texts are appended.
    explicit message(uint) {}
    message(memory_allocator_interface&, uint) {}

    message& operator<<(const char* s) {
        *this += s;
        return *this;
    }
    message& operator<<(const uchar* s) { return *this << reinterpret_cast<const char*>(s); }
    message& operator<<(uint n);
    message& operator<<(int n);
    message& operator<<(const void* p);
    message& operator<<(uchar byte) {
        push_back(static_cast<char>(byte));
        return *this;
    }
    // UTF-8 up to U+FFFF; larger codes (the tag delimiters among them) as
    // decimal digits.
    message& operator<<(const character& c);
    message& operator<<(const text& t);

    // Appends a NUL and returns the text, which lives as long as the
    // message. Every call appends another NUL.
    operator char*() {
        push_back('\0');
        return begin();
    }
};

}  // namespace ostrale

#endif
