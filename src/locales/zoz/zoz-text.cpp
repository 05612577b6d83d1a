// Text functions of the driver over UTF-8 and the character table.
#include "zoz-text.h"

#include <stdio.h>
#include <string.h>

#include "zoz-diag.h"

int UTF8_ToUnicode(const uchar* src, unsigned int* out) {
  // Starting from 0 matters because the decoder leaves its result alone when a sequence is broken.
  unsigned int cp = 0;
  if (UTF8_GetNextChar(src, nullptr, cp) > 0) {
    out[0] = cp;
    out[1] = 0;
    return 1;
  }
  // Here out[1] keeps its old value, so a caller may read only out[0] after a result of 0.
  out[0] = 0;
  return 0;
}

int UTF8_ToInternal(unsigned int cp, uchar* out) {
  if (out == nullptr) return 0;
  int n;
  if (cp < 0x80) {
    out[0] = static_cast<uchar>(cp);
    n = 1;
  } else if (cp < 0x800) {
    // U+00E9 gives 0xC0 | 3 = 0xC3 here, then 0x80 | 0x29 = 0xA9.
    out[0] = static_cast<uchar>(0xC0 | (cp >> 6));
    out[1] = static_cast<uchar>(0x80 | (cp & 0x3F));
    n = 2;
  } else if (cp < 0x10000) {
    out[0] = static_cast<uchar>(0xE0 | (cp >> 12));
    out[1] = static_cast<uchar>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<uchar>(0x80 | (cp & 0x3F));
    n = 3;
  } else if (cp < 0x200000) {
    out[0] = static_cast<uchar>(0xF0 | (cp >> 18));
    out[1] = static_cast<uchar>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<uchar>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<uchar>(0x80 | (cp & 0x3F));
    n = 4;
  } else {
    n = 0;
  }
  // The count doubles as the index of the NUL. Code point 0 still counts as one byte although its
  // text is empty.
  out[n] = 0;
  return n;
}

int UTF8_UnicodeToUTF8(unsigned int cp, unsigned int& out) {
  uchar bytes[5];
  const int n = UTF8_ToInternal(cp, bytes);
  out = 0;
  // The first byte ends up most significant, and four bytes just fill the 32 bits.
  for (int k = 0; k < n; ++k) out = (out << 8) | bytes[k];
  return n;
}

int ICharToUTF8(unsigned int ch, uchar* out) {
  int n = 0;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const uchar b = static_cast<uchar>(ch >> shift);
    // 0x0000C3A9 yields nothing for its two high bytes, then 0xC3 and 0xA9; a character of 0 gives
    // an empty text.
    if (b != 0) out[n++] = b;
  }
  out[n] = 0;
  return n;
}

namespace {

// The character's engine form after mapping it through one table column.
template <uint16_t UnitabEntry::*Column>
unsigned int MapToEngine(unsigned int cp) {
  // The bound keeps the index inside the table; code points beyond it have no case mapping and
  // pass through.
  const unsigned int mapped = cp < UNITAB_SIZE ? unitab[cp].*Column : cp;
  unsigned int packed = 0;
  UTF8_UnicodeToUTF8(mapped, packed);
  return packed;
}

template <uint16_t UnitabEntry::*Column>
unsigned int MapToBytes(unsigned int cp, uchar* out) {
  const unsigned int mapped = cp < UNITAB_SIZE ? unitab[cp].*Column : cp;
  UTF8_ToInternal(mapped, out);
  return mapped;
}

template <uint16_t UnitabEntry::*Column>
unsigned int CharMap(const uchar* src, unsigned int* out) {
  unsigned int cp = 0;
  if (UTF8_GetNextChar(src, nullptr, cp) <= 0) {
    *out = 0;
    return 0;
  }
  *out = MapToEngine<Column>(cp);
  return cp;
}

template <uint16_t UnitabEntry::*Column>
short CaseOfChar(unsigned int ch, unsigned int* out) {
  if (out == nullptr) return 0;
  // An ASCII character is its own engine form, so it indexes the table directly and the column's
  // value is stored without packing.
  if (ch <= 0x7F) {
    *out = unitab[ch].*Column;
    return 0;
  }
  uchar bytes[6];
  ICharToUTF8(ch, bytes);
  // A character that does not decode sets *out to 0; the return value is 0 either way, so only
  // *out tells the caller.
  CharMap<Column>(bytes, out);
  return 0;
}

template <uint16_t UnitabEntry::*Column>
unsigned short CaseCopy(uchar* dst, const uchar* src, unsigned int size) {
  // The cut comes before the zero test: a size of 0x10000 becomes 0 and leaves dst untouched. It
  // also keeps size within what the copy loop accepts.
  size &= 0xFFFF;
  if (dst == nullptr || size == 0) return 0;  // no room even for the NUL
  // Emptied before src is tested, so a null src still leaves a terminated text.
  dst[0] = 0;
  if (src == nullptr) return 0;
  return static_cast<unsigned short>(
      UTF8_CaseCopyBytes<Column>(dst, src, size, [](uchar) {}));
}

// One character of a comparison: the code point and the bytes it spans, or a
// negative count when it does not decode.
inline int NextForCompare(const uchar* p, unsigned int& cp) {
  // A NUL would count as one byte here, so callers test for the end of the text first.
  if (*p < 0x80) {
    cp = *p;
    return 1;
  }
  return UTF8_GetNextChar(p, nullptr, cp);
}

// As NextForCompare, but bytes that do not decode are read as their first
// byte, which counts one position more.
inline int NextForIgnoringCase(const uchar* p, unsigned int& cp, int& i,
                               bool& broken) {
  const int n = NextForCompare(p, cp);
  if (n < 0) {
    cp = *p;
    i += 1;
    broken = true;
    return 1;
  }
  // Only the bytes after the first are added; the caller's own step counts the pair once.
  i += n - 1;
  return n;
}

const uchar kEmpty[1] = {0};

inline short Limit(short n) { return n < 0 ? 32000 : n; }

}  // namespace

unsigned int UTF8_2Upper(unsigned int cp, uchar* out) {
  return MapToBytes<&UnitabEntry::upper>(cp, out);
}

unsigned int UTF8_2Lower(unsigned int cp, uchar* out) {
  return MapToBytes<&UnitabEntry::lower>(cp, out);
}

unsigned int UTF8_CharToUpper(const uchar* src, unsigned int* out) {
  return CharMap<&UnitabEntry::upper>(src, out);
}

unsigned int UTF8_CharToLower(const uchar* src, unsigned int* out) {
  return CharMap<&UnitabEntry::lower>(src, out);
}

int nonTableCmp(unsigned int a, unsigned int b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

// Characters that differ in more than case decide at once. The first difference in case alone is
// only remembered, and decides when nothing else does: with "Ax" and "ay", x against y settles the
// order, not A against a.
int StrEquivalence(const uchar* a, const uchar* b, short n) {
  if (a == nullptr) a = kEmpty;
  if (b == nullptr) b = kEmpty;
  // Identical texts are equal under any limit, and leaving here means that undecodable bytes in
  // them do not matter.
  if (strcmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b)) == 0)
    return 0;
  const int limit = Limit(n);
  int i = 0;
  int tie = 0;
  while (i < limit && *a != 0 && *b != 0) {
    unsigned int ca = 0, cb = 0;
    const int la = NextForCompare(a, ca);
    if (la < 0) return -1;
    const int lb = NextForCompare(b, cb);
    if (lb < 0) return 1;
    a += la;
    b += lb;
    // Positions grow with the bytes of both characters: a pair of two-byte characters adds 1 + 1
    // here and 1 below, so it uses 3 of the limit.
    i += (la - 1) + (lb - 1);
    if (ca != cb) {
      if (ca >= UNITAB_SIZE || cb >= UNITAB_SIZE) return nonTableCmp(ca, cb);
      const UnitabEntry& ea = unitab[ca];
      const UnitabEntry& eb = unitab[cb];
      // Sharing either form is enough to count as the same letter, so both must differ before the
      // order is settled.
      if (ea.upper != eb.upper && ea.lower != eb.lower)
        return unitab[ea.upper].sort >= unitab[eb.upper].sort ? 1 : -1;
      if (tie == 0) tie = static_cast<int>(ea.sort) - static_cast<int>(eb.sort);
    }
    ++i;
  }
  // Below the limit, at least one text has ended, and the shorter one sorts first. This outranks a
  // remembered case difference.
  if (i < limit && *a != *b) return *a == 0 ? -1 : 1;
  return tie > 0 ? 1 : (tie < 0 ? -1 : 0);
}

int StrIEquivalence(const uchar* a, const uchar* b, short n) {
  if (a == nullptr) a = kEmpty;
  if (b == nullptr) b = kEmpty;
  const int limit = Limit(n);
  int i = 0;
  while (i < limit && *a != 0 && *b != 0) {
    unsigned int ca = *a, cb = *b;
    // The OR has its high bit set if either byte does: 0x61 | 0xC3 is 0xE3 and goes on to the
    // decoder.
    if ((ca | cb) < 0x80) {  // two ASCII characters: nothing to decode
      ++a;
      ++b;
      ++i;
      if (ca != cb && unitab[ca].upper != unitab[cb].upper &&
          unitab[ca].lower != unitab[cb].lower)
        return unitab[ca].sort >= unitab[cb].sort ? 1 : -1;
      continue;
    }
    bool broken = false;
    const int la = NextForIgnoringCase(a, ca, i, broken);
    const int lb = NextForIgnoringCase(b, cb, i, broken);
    a += la;
    b += lb;
    if (ca != cb) {
      // Equal values went on even when broken; once they differ, a broken character on either side
      // gives -1.
      if (broken) return -1;
      if (ca >= UNITAB_SIZE || cb >= UNITAB_SIZE) return nonTableCmp(ca, cb);
      const UnitabEntry& ea = unitab[ca];
      const UnitabEntry& eb = unitab[cb];
      // The characters' own sort values decide here, whereas StrEquivalence compares those of
      // their upper forms.
      if (ea.upper != eb.upper && ea.lower != eb.lower)
        return ea.sort >= eb.sort ? 1 : -1;
    }
    ++i;
  }
  if (i < limit && *a != *b) return *a == 0 ? -1 : 1;
  return 0;
}

short UTF8_Ctype(_Locale*, unsigned int ch) {
  if (ch < 128) return UTF8_CharClass(ch);
  uchar bytes[6];
  ICharToUTF8(ch, bytes);
  unsigned int cp = 0;
  const int n = UTF8_GetNextChar(bytes, nullptr, cp);
  // The decoder accepts a stray byte as a character, so that case is caught separately: 0x80 gives
  // a length of 1, while a lone 0xC3 gives -1.
  if (n < 1 || (n == 1 && bytes[0] >= 0x80)) return ZOZ_CTYPE_UNDECODABLE;
  if (cp >= UNITAB_SIZE) return ZOZ_CTYPE_ABOVE_BMP;
  return UTF8_CharClass(cp);
}

unsigned short UTF8_UpperCopy(_Locale*, uchar* dst, const uchar* src, unsigned int size) {
  return CaseCopy<&UnitabEntry::upper>(dst, src, size);
}

unsigned short UTF8_LowerCopy(_Locale*, uchar* dst, const uchar* src, unsigned int size) {
  return CaseCopy<&UnitabEntry::lower>(dst, src, size);
}

short UTF8_ToUpper(_Locale*, unsigned int ch, unsigned int* out) {
  return CaseOfChar<&UnitabEntry::upper>(ch, out);
}

short UTF8_ToLower(_Locale*, unsigned int ch, unsigned int* out) {
  return CaseOfChar<&UnitabEntry::lower>(ch, out);
}

unsigned short UTF8_SortValue(_Locale*, unsigned int ch) {
  uchar bytes[6];
  ICharToUTF8(ch, bytes);
  unsigned int cp = 0;
  // Bytes that do not decode sort first, as they do in the comparisons.
  if (UTF8_GetNextChar(bytes, nullptr, cp) < 0) return 0;
  // Only the low 16 bits remain: U+1F600 sorts as 0xF600.
  if (cp >= UNITAB_SIZE) return static_cast<unsigned short>(cp & 0xFFFF);
  return unitab[cp].sort;
}

short UTF8_OrdinalChar(_Locale*, unsigned int n, unsigned int* out) {
  unsigned int packed = 0;
  if (n != 0) {
    // The fallback also drops the high bits, so 0x10041 becomes 0x41.
    const unsigned int v = n < UNITAB_SIZE ? unitab[n].ordinal : (n & 0xFFFF);
    UTF8_UnicodeToUTF8(v, packed);
  }
  if (out != nullptr) *out = packed;
  // Zero succeeds even with a null out. Any other n fails when out is null or when its ordinal is
  // 0, which packs to 0.
  if (n == 0 || (packed != 0 && out != nullptr)) return 0;
  char text[64];
  snprintf(text, sizeof text, "_OrdinalChar() failed with %x.\n", n);
  ReportInternalError(nullptr, text);
  return -2;
}

short UTF8_StrCmp(_Locale*, const uchar* a, const uchar* b) {
  return static_cast<short>(StrEquivalence(a, b, -1));
}

short UTF8_StrNCmp(_Locale*, const uchar* a, const uchar* b, unsigned int n) {
  // Masked counts from 0x8000 to 0xFFFF turn negative and so mean 32000 positions, while 0x10005
  // means 5.
  return static_cast<short>(StrEquivalence(a, b, static_cast<short>(n & 0xFFFF)));
}

short UTF8_StrICmp(_Locale*, const uchar* a, const uchar* b) {
  return static_cast<short>(StrIEquivalence(a, b, -1));
}

short UTF8_StrNICmp(_Locale*, const uchar* a, const uchar* b, unsigned int n) {
  // A count whose low 16 bits are 0 compares nothing and gives 0.
  return static_cast<short>(StrIEquivalence(a, b, static_cast<short>(n & 0xFFFF)));
}
