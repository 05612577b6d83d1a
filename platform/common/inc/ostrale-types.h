// The kit's fixed-width names for plain numbers and the host byte-order test.
#ifndef OSTRALE_TYPES_H
#define OSTRALE_TYPES_H

namespace ostrale {

typedef unsigned int uint;
typedef unsigned short ushort;
typedef unsigned char uchar;

static_assert(sizeof(uint) == 4 && sizeof(ushort) == 2, "the kit's records need 32- and 16-bit numbers");

// True when the first byte in memory of a 16-bit value is its low byte; the
// 16- and 32-bit Unicode codecs take it as their default byte order.
inline bool is_machine_little_endian() {
    const ushort probe = 0xFFFE;
    return *reinterpret_cast<const uchar*>(&probe) == 0xFE;
}

}  // namespace ostrale

#endif
