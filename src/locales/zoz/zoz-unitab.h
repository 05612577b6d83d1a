// The driver's character table: one 10-byte entry per code point of the Basic
// Multilingual Plane, as built; never written.  The class bytes in force are
// read with UTF8_CharClass.
#ifndef ZOZ_UNITAB_H
#define ZOZ_UNITAB_H

#include <stdint.h>

#include <atomic>

#define UNITAB_SIZE 0x10000

// Class bits of UnitabEntry::ctype.
#define UNITAB_UPPER 0x01
#define UNITAB_LOWER 0x02
#define UNITAB_DIGIT 0x04
#define UNITAB_SPACE 0x08
#define UNITAB_PUNCT 0x10
#define UNITAB_ALPHA 0x20
#define UNITAB_SYMBOL 0x40

struct UnitabEntry {
  uint8_t ctype;     // class bits (UNITAB_*)
  uint8_t zero;      // always 0
  uint16_t upper;    // upper-case form with accents removed, or the character
  uint16_t lower;    // lower-case form with accents removed, or the character
  uint16_t sort;     // collation position; the column is a permutation
  uint16_t ordinal;  // indexed by collation position: the character there
};

static_assert(sizeof(UnitabEntry) == 10, "unitab entries are 10 bytes");

extern UnitabEntry unitab[UNITAB_SIZE];

// The class bytes in force: the built-in ones of the table as "ctype.cfg"
// files changed them (zoz-config.h).  A version is published whole and
// never written afterwards, so a thread reading it while a locale opens sees
// one consistent table.
extern std::atomic<const uint8_t*> glb_CharClasses;

// The class bits of a code point; 0 from 0x10000 on.
inline uint8_t UTF8_CharClass(unsigned cp) {
  return cp < UNITAB_SIZE ? glb_CharClasses.load(std::memory_order_acquire)[cp]
                          : 0;
}

#endif
