// Further written forms of Chinese and Japanese words: CJK numerals as Latin
// digits, Japanese words without okurigana or without the prolonged sound
// mark, and Hanzi in simplified and in traditional characters.
//
// Every conversion reads n code points (a 0 ends them early) and writes to
// a caller's buffer of at least n + 1 entries (the number conversion: at
// least CJK_NUMBER_MAX).  Each returns 1 when it produced a different form.
#ifndef ZOZ_CJKNORM_H
#define ZOZ_CJKNORM_H

#include <cstdint>

enum { CJK_NUMBER_MAX = 1024 };

// Simplified -> traditional and traditional -> simplified: 256 pages by the
// high byte of the code point (null for none), 256 entries by the low byte
// (0 for no conversion).
extern const uint16_t* const SIMP2TRADTABLE[256];
extern const uint16_t* const TRAD2SIMPTABLE[256];

// The number as the digits '0'-'9' in out[0..count-1] (not terminated).  A
// number that would need more than CJK_NUMBER_MAX digits gives no form.
int getLatinNumberEquiv(const unsigned* in, unsigned n, unsigned* out, unsigned& count);
// The word without its kana, 0-terminated; only for words of ideographs and
// kana.
int getKanjiOkuriganaEquiv(const unsigned* in, unsigned n, unsigned* out, unsigned& count);
// The word without the fullwidth prolonged sound mark U+30FC, 0-terminated.
int getProlongedSoundKanaEquiv(const unsigned* in, unsigned n, unsigned* out, unsigned& count);
// n code points converted by the table (not terminated).
int convertHanzi(const unsigned* in, unsigned n, unsigned* out, const uint16_t* const* table);
int getNewKanjiEquiv(const unsigned* in, unsigned n, unsigned* out);
int getSimplifiedHanziEquiv(const unsigned* in, unsigned n, unsigned* out);
int getTraditionalHanziEquiv(const unsigned* in, unsigned n, unsigned* out);

// Helpers of the number conversion.  The appending ones return false when
// out (CJK_NUMBER_MAX entries) is full.
unsigned getLatinDigit(unsigned c);  // '0'-'9' for a numeral character, else 0
unsigned getPower(unsigned c);       // power of ten of a power character, else 0
bool addInDigit(unsigned digit, unsigned* out, unsigned& count);
bool putInPower(unsigned power, unsigned* out, unsigned& count);
bool addInNumber(unsigned digit, unsigned power, unsigned* out, unsigned& count);

#endif
