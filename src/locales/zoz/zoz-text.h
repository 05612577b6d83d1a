// The driver's text functions over UTF-8 and the character table: decoding,
// conversions between code points, UTF-8 bytes and the engine's character
// form, case mapping, character classes, sort values and comparisons.
//
// The engine's character form packs a character's UTF-8 bytes big-endian into
// 32 bits: U+00E9 is 0xC3A9, an ASCII character is its own value.
#ifndef ZOZ_TEXT_H
#define ZOZ_TEXT_H

#include "pel-records.h"
#include "zoz-unitab.h"

typedef unsigned char uchar;

// Class results no table entry holds.
#define ZOZ_CTYPE_UNDECODABLE 16  // bytes that do not decode
#define ZOZ_CTYPE_ABOVE_BMP 33    // code points of 0x10000 or more

namespace zoz_text_detail {

inline bool IsContinuation(unsigned int b) { return (b & 0xC0) == 0x80; }

// A one-byte character and its NUL, to a buffer of 5 bytes at least: one
// 16-bit store where the byte order allows it.
inline void PutOneByte(uchar* bytes, unsigned int b0) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  const uint16_t pair = static_cast<uint16_t>(b0);
  __builtin_memcpy(bytes, &pair, 2);
#else
  bytes[0] = static_cast<uchar>(b0);
  bytes[1] = 0;
#endif
}

// A sequence that lacks a continuation byte: no code point, an empty copy.
inline int Broken(uchar* bytes, int result) {
  if (bytes) bytes[0] = 0;
  return result;
}

}  // namespace zoz_text_detail

// Decodes the first character of src: its byte length (0 for a null or empty
// text, with cp = 0), or -1/-2/-3 when a 2/3/4-byte sequence lacks a
// continuation byte (cp is left alone).  A stray byte (0x80-0xBF, 0xF8-0xFF)
// is a one-byte character of that value; overlong forms are accepted; a
// four-byte sequence gives its code point (up to 0x1FFFFF).  The
// character's bytes go NUL-terminated to bytes (5 bytes at least; may be null;
// empty on failure).  Never reads past the first byte that ends the sequence.
inline int UTF8_GetNextChar(const uchar* src, uchar* bytes, unsigned int& cp) {
  using zoz_text_detail::IsContinuation;
  if (src == nullptr) {
    cp = 0;
    if (bytes) bytes[0] = 0;
    return 0;
  }
  const unsigned int b0 = src[0];
  // ASCII other than NUL, the common case: one signed test, and a caller's
  // loop sees a constant length.
  if (static_cast<signed char>(b0) > 0) {
    cp = b0;
    if (bytes) zoz_text_detail::PutOneByte(bytes, b0);
    return 1;
  }
  // Then each length by its own range of lead bytes, the two-byte one first,
  // so that one more test takes a two-byte character.  Each continuation
  // byte is tested before the next one is read, so a sequence cut short
  // stops at the byte that breaks it, NUL included.  A branch per byte costs
  // less than working out the next index from the tests: in real text these
  // branches always go the same way.
  int n;
  unsigned int v;
  unsigned int raw;  // the sequence's bytes, first byte lowest
  if (b0 - 0xC0u < 0x20u) {
    const unsigned int b1 = src[1];
    if (!IsContinuation(b1)) return zoz_text_detail::Broken(bytes, -1);
    v = ((b0 & 0x1F) << 6) | (b1 & 0x3F);
    raw = b0 | (b1 << 8);
    n = 2;
  } else if (b0 - 0xE0u < 0x10u) {
    const unsigned int b1 = src[1];
    if (!IsContinuation(b1)) return zoz_text_detail::Broken(bytes, -2);
    const unsigned int b2 = src[2];
    if (!IsContinuation(b2)) return zoz_text_detail::Broken(bytes, -2);
    v = ((b0 & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (b2 & 0x3F);
    raw = b0 | (b1 << 8) | (b2 << 16);
    n = 3;
  } else if (b0 - 0xF0u < 0x08u) {
    const unsigned int b1 = src[1];
    if (!IsContinuation(b1)) return zoz_text_detail::Broken(bytes, -3);
    const unsigned int b2 = src[2];
    if (!IsContinuation(b2)) return zoz_text_detail::Broken(bytes, -3);
    const unsigned int b3 = src[3];
    if (!IsContinuation(b3)) return zoz_text_detail::Broken(bytes, -3);
    v = ((b0 & 0x07) << 18) | ((b1 & 0x3F) << 12) | ((b2 & 0x3F) << 6) | (b3 & 0x3F);
    raw = b0 | (b1 << 8) | (b2 << 16) | (b3 << 24);
    n = 4;
  } else {
    // The end of the text, or a stray byte (0x80-0xBF, 0xF8-0xFF) standing
    // for itself.
    cp = b0;
    if (bytes) zoz_text_detail::PutOneByte(bytes, b0);
    return b0 != 0;
  }
  cp = v;
  if (bytes) {
    // bytes holds 5 at least.  raw is zero above its n bytes, so storing all
    // four and a fifth zero ends the text right after the character.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    __builtin_memcpy(bytes, &raw, 4);
#else
    bytes[0] = static_cast<uchar>(raw);
    bytes[1] = static_cast<uchar>(raw >> 8);
    bytes[2] = static_cast<uchar>(raw >> 16);
    bytes[3] = static_cast<uchar>(raw >> 24);
#endif
    bytes[4] = 0;
  }
  return n;
}

// out[0] = the first character's code point and out[1] = 0, result 1; when it
// does not decode (or src is empty), out[0] = 0 and result 0.
int UTF8_ToUnicode(const uchar* src, unsigned int* out);
// Writes cp as UTF-8 (NUL-terminated, out of 5 bytes at least) and returns the
// byte count: up to 4 bytes below 0x200000, else an empty text and 0.
int UTF8_ToInternal(unsigned int cp, uchar* out);
// out = cp in the engine's form; returns the byte count, 0 (with out = 0) for
// a code point of 0x200000 or more.
int UTF8_UnicodeToUTF8(unsigned int cp, unsigned int& out);
// Unpacks an engine character into its bytes from the most significant byte
// on, skipping zero bytes, NUL-terminated (out of 6 bytes at least); returns
// the byte count.
int ICharToUTF8(unsigned int ch, uchar* out);

// Below 0x10000 write the upper (lower) form's UTF-8 bytes to out and return
// that form; otherwise write cp itself and return it.
unsigned int UTF8_2Upper(unsigned int cp, uchar* out);
unsigned int UTF8_2Lower(unsigned int cp, uchar* out);
// Decode the first character of src and set out to its upper (lower) form in
// the engine's form (the character itself from 0x10000 on); return the code
// point.  An undecodable character gives 0 and out = 0.
unsigned int UTF8_CharToUpper(const uchar* src, unsigned int* out);
unsigned int UTF8_CharToLower(const uchar* src, unsigned int* out);

// The case-mapped copy behind UTF8_UpperCopy and UTF8_LowerCopy, in one pass
// over src: each character is mapped through one table column (Column) and
// appended while the copy with its NUL stays within size bytes; from the
// first byte that does not decode, src goes over unchanged.  Every byte
// appended is also handed to seen(byte), so a caller can hash the copy as it
// is made.  dst and src are not null and size is 1 to 65535; returns the
// length of dst.
template <uint16_t UnitabEntry::*Column, class Seen>
inline unsigned int UTF8_CaseCopyBytes(uchar* dst, const uchar* src,
                                       unsigned int size, Seen seen) {
  unsigned int len = 0;
  for (;;) {
    const unsigned int b = *src;
    if (b - 1u < 0x7Fu) {  // ASCII, the common case: one byte each way
      const unsigned int mapped = unitab[b].*Column;
      if (mapped - 1u < 0x7Fu) {
        if (len + 1 >= size) break;  // the rest is dropped
        dst[len++] = static_cast<uchar>(mapped);
        seen(static_cast<uchar>(mapped));
        ++src;
        continue;
      }
    }
    unsigned int cp = 0;
    const int n = UTF8_GetNextChar(src, nullptr, cp);
    if (n <= 0) {
      // The end, or bytes that do not decode: the rest goes over unchanged.
      for (; *src != 0 && len + 1 < size; ++src) {
        dst[len++] = *src;
        seen(*src);
      }
      break;
    }
    const unsigned int mapped = cp < UNITAB_SIZE ? unitab[cp].*Column : cp;
    uchar bytes[5];
    // A character mapped to code 0 adds no byte, as its text is empty.
    const int m = mapped != 0 ? UTF8_ToInternal(mapped, bytes) : 0;
    if (len + static_cast<unsigned int>(m) >= size) break;  // the rest is dropped
    for (int k = 0; k < m; ++k) {
      dst[len++] = bytes[k];
      seen(bytes[k]);
    }
    src += n;
  }
  dst[len] = 0;
  return len;
}

// -1, 0 or 1 by numeric order.
int nonTableCmp(unsigned int a, unsigned int b);
// Case-sensitive and case-insensitive comparison over at most n positions (a
// negative n means 32000); -1, 0 or 1.  Null texts compare as empty ones.
int StrEquivalence(const uchar* a, const uchar* b, short n);
int StrIEquivalence(const uchar* a, const uchar* b, short n);

// Engine functions ("Ctype", "Uppercpy", "Lowercpy", "ToUpper", "ToLower",
// "SortValue", "OrdinalChar", "strcmp", "strncmp", "stricmp", "strnicmp").
// The locale argument is not used.
short UTF8_Ctype(_Locale* locale, unsigned int ch);
// The copies return the length of dst; size is taken as 16 bits, so the
// length (up to 65534) is returned unsigned.
unsigned short UTF8_UpperCopy(_Locale* locale, uchar* dst, const uchar* src, unsigned int size);
unsigned short UTF8_LowerCopy(_Locale* locale, uchar* dst, const uchar* src, unsigned int size);
short UTF8_ToUpper(_Locale* locale, unsigned int ch, unsigned int* out);
short UTF8_ToLower(_Locale* locale, unsigned int ch, unsigned int* out);
// Sort values span 0-65535, so the 16-bit result is unsigned.
unsigned short UTF8_SortValue(_Locale* locale, unsigned int ch);
short UTF8_OrdinalChar(_Locale* locale, unsigned int n, unsigned int* out);
short UTF8_StrCmp(_Locale* locale, const uchar* a, const uchar* b);
short UTF8_StrNCmp(_Locale* locale, const uchar* a, const uchar* b, unsigned int n);
short UTF8_StrICmp(_Locale* locale, const uchar* a, const uchar* b);
short UTF8_StrNICmp(_Locale* locale, const uchar* a, const uchar* b, unsigned int n);

#endif
