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

// Decodes the first character of src: its byte length (0 for a null or empty
// text, with cp = 0), or -1/-2/-3 when a 2/3/4-byte sequence lacks a
// continuation byte (cp is left alone).  A stray byte (0x80-0xBF, 0xF8-0xFF)
// is a one-byte character of that value; overlong forms are accepted.  The
// character's bytes go NUL-terminated to bytes (5 bytes at least; may be null;
// empty on failure).  Never reads past the first byte that ends the sequence.
inline int UTF8_GetNextChar(const uchar* src, uchar* bytes, unsigned int& cp) {
  if (src == nullptr || src[0] == 0) {
    cp = 0;
    if (bytes) bytes[0] = 0;
    return 0;
  }
  const unsigned int lead = src[0];
  if (lead < 0xC0 || lead >= 0xF8) {  // ASCII or a stray byte
    cp = lead;
    if (bytes) {
      bytes[0] = static_cast<uchar>(lead);
      bytes[1] = 0;
    }
    return 1;
  }
  int n;
  unsigned int v;
  if (lead < 0xE0) {
    n = 2;
    v = lead & 0x1F;
  } else if (lead < 0xF0) {
    n = 3;
    v = lead & 0x0F;
  } else {
    n = 4;
    v = lead & 0x07;
  }
  for (int k = 1; k < n; ++k) {
    const unsigned int c = src[k];
    if ((c & 0xC0) != 0x80) {  // also stops at the terminating NUL
      if (bytes) bytes[0] = 0;
      return 1 - n;
    }
    v = (v << 6) | (c & 0x3F);
  }
  cp = v;
  if (bytes) {
    for (int k = 0; k < n; ++k) bytes[k] = src[k];
    bytes[n] = 0;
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
short UTF8_UpperCopy(_Locale* locale, uchar* dst, const uchar* src, unsigned int size);
short UTF8_LowerCopy(_Locale* locale, uchar* dst, const uchar* src, unsigned int size);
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
