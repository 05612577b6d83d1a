// The search engine's records as a locale module sees them.
//
// The engine was defined on a 32-bit machine, where every record is a row of
// 32-bit words; the engine's word offsets are given beside each field as
// "@N".  On this host the records are laid out as follows, record by record:
//
//   * a word that holds a pointer is a native pointer (8 bytes on a 64-bit
//     host); the words of _Locale, _PelTextRec and _PelLanguageRec that the
//     locale does not read are pointer-sized too (the engine may put
//     pointers there), so in those three records EVERY word is 8 bytes;
//   * a number keeps its width (u16, s16, u32), and the unnamed number words
//     of _PelTokInitArg, _PelTokenizeArg and _PelToken stay 32-bit;
//   * fields are aligned to their own size, so a pointer after an odd number
//     of 32-bit words is preceded by 4 bytes of padding.
//
// Each field's byte offset on a 64-bit host is written beside it ("byte N")
// and checked below, so that an engine can lay the records out from this
// header alone.  On a 32-bit host the byte offsets are the "@N" offsets.
#ifndef PEL_RECORDS_H
#define PEL_RECORDS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// A record whose second word points to a NUL-terminated text (the option
// text and the locale directory reach the locale this way).  Two pointers.
typedef struct _PelTextRec {
  void* reserved0;   // @0   byte 0
  const char* text;  // @4   byte 8
} _PelTextRec;       //      16 bytes

// The language record of a locale.  Five pointers.
typedef struct _PelLanguageRec {
  void* reserved0;             // @0   byte 0
  void* reserved1;             // @4   byte 8
  void* reserved2;             // @8   byte 16
  const char* language;        // @12  byte 24  language code of the locale ("en")
  const char* secondLanguage;  // @16  byte 32  language of mode-2 buffers, may be ""
} _PelLanguageRec;             //      40 bytes

// One open locale, owned by the engine and passed to every driver function.
// Twelve pointers.
typedef struct _Locale {
  void* reserved0;                   // @0         byte 0
  _PelLanguageRec* languageRec;      // @4         byte 8
  void* reserved2[7];                // @8 .. @32  bytes 16 .. 64
  _PelTextRec* optionRec;            // @36        byte 72  option text at its @4
  void* reserved10;                  // @40        byte 80
  _PelTextRec* directoryRec;         // @44        byte 88  locale directory at its @4
} _Locale;                           //            96 bytes

// "TokInit" argument: three 32-bit words, then a pointer.
typedef struct _PelTokInitArg {
  uint32_t mode;      // @0   byte 0
  uint32_t reserved1; // @4   byte 4
  uint32_t reserved2; // @8   byte 8   (bytes 12 .. 15 padding)
  void* state;        // @12  byte 16  the driver state LocaleInit handed out
} _PelTokInitArg;     //      24 bytes

// Bit 0 of _PelTokenizeArg.flags: more text of the same document follows.
#define PEL_TOK_MORE_TEXT 0x1u

// "TokTokenize" argument: a pointer, three 32-bit words, a pointer.
typedef struct _PelTokenizeArg {
  const unsigned char* buffer;  // @0   byte 0   UTF-8 bytes
  uint32_t length;              // @4   byte 8   bytes in buffer
  uint32_t flags;               // @8   byte 12
  uint32_t reserved3;           // @12  byte 16  (bytes 20 .. 23 padding)
  void* state;                  // @16  byte 24  the driver state
} _PelTokenizeArg;              //      32 bytes

// Token record kinds.
#define PEL_TOK_PARAGRAPH 301
#define PEL_TOK_SENTENCE_END 302
#define PEL_TOK_WORD 303
#define PEL_TOK_PUNCT 304
#define PEL_TOK_LINE_BREAK 305
#define PEL_TOK_SPACE 306
#define PEL_TOK_NOUN_PHRASE 343
#define PEL_TOK_FEATURE 344

// One token record (48 bytes on the engine's machine, 64 here: its two
// text pointers are 8 bytes).  Every record is zero-filled before it is
// written, so the reserved fields are always 0.
typedef struct _PelToken {
  uint32_t reserved0;         // @0   byte 0
  uint32_t reserved4;         // @4   byte 4
  unsigned char* indexText;   // @8   byte 8   text the engine indexes (words,
                              //               punctuation, breaks); null otherwise
  uint32_t length;            // @12  byte 16  byte length (see the kinds)
  uint32_t position;          // @16  byte 20  running position within the buffer
  uint16_t reserved20;        // @20  byte 24
  int16_t kind;               // @22  byte 26  PEL_TOK_*  (bytes 28 .. 31 padding)
  unsigned char* text;        // @24  byte 32  the record's text
  uint16_t mark;              // @28  byte 40
  uint16_t noIndex;           // @30  byte 42  8: not to be indexed
  uint16_t attribute;         // @32  byte 44
  uint16_t reserved34[7];     // @34 .. @46  bytes 46 .. 59  (60 .. 63 padding)
} _PelToken;                  //      64 bytes

// "TokTokenize" output, owned by the locale and reused from call to call.
typedef struct _PelTokenizeOut {
  _PelToken* tokens;    // @0  byte 0   record array
  uint16_t count;       // @4  byte 8   records in use  (bytes 10 .. 11 padding)
  uint32_t bytes;       // @8  byte 12  buffer bytes the records cover
} _PelTokenizeOut;      //     16 bytes

// "Root" output: one word (the first of two slots).
typedef struct _PelWordListOut {
  char** words;     // @0  byte 0
  uint16_t count;   // @4  byte 8   (bytes 10 .. 15 padding)
} _PelWordListOut;  //     16 bytes

// The engine's error callback ("ERRFUNC"), called as
// callback(ERRARG, level, text); level 2 for errors, 32 for rejected input.
typedef void (*PelErrorFunc)(void* arg, int level, const char* text);

#define PEL_LEVEL_ERROR 2
#define PEL_LEVEL_BAD_INPUT 32

// The attribute table the module's entry hands out: word 0 is the driver
// kind text, then (name, value) pairs of words, then a zero word.  A value is
// a number or the address of a function or text, hence a pointer-sized word.
typedef uintptr_t PelAttrWord;

// The module's single export.
typedef int (*PelEntryFunc)(void** table);

// The driver functions of the attribute table the engine calls by name.
typedef short (*PelDriverNewFunc)(void** driver, short, const char**,
                                  const char** pairs);            // "DriverNew"
typedef short (*PelDriverFreeFunc)(void* driver);                 // "DriverFree"
typedef short (*PelLocaleInitFunc)(_Locale*, void** state);       // "LocaleInit"
typedef short (*PelLocaleDestroyFunc)(_Locale*, void* state);     // "LocaleDestroy"
typedef short (*PelTokInitFunc)(_Locale*, _PelTokInitArg*, void** state);  // "TokInit"
typedef short (*PelTokTokenizeFunc)(_Locale*, _PelTokenizeArg*,
                                    _PelTokenizeOut**);           // "TokTokenize"
typedef short (*PelTokTokenFreeFunc)(_Locale*, void* state, void*,
                                     _PelTokenizeOut*);           // "TokTokenFree"
typedef short (*PelTokFreeFunc)(_Locale*, void* state, void*);    // "TokFree"
typedef short (*PelStemCopyFunc)(_Locale*, unsigned char* dst,
                                 unsigned char* src, unsigned int size);  // "Stemcpy"
typedef short (*PelRootFunc)(_Locale*, const unsigned char* word,
                             _PelWordListOut** out);                      // "Root"
typedef short (*PelCharsetAutoRecFunc)(_Locale*, const unsigned char*,
                                       unsigned int, ...);                // "CharsetAutoRec"

#ifdef __cplusplus
}
#endif

// The byte offsets above, checked.
#ifdef __cplusplus
#define PEL_RECORD_CHECK(expr) static_assert(expr, #expr)
#else
#define PEL_RECORD_CHECK(expr) _Static_assert(expr, #expr)
#endif
#if UINTPTR_MAX > 0xFFFFFFFFu
PEL_RECORD_CHECK(offsetof(_PelTextRec, text) == 8 && sizeof(_PelTextRec) == 16);
PEL_RECORD_CHECK(offsetof(_PelLanguageRec, language) == 24);
PEL_RECORD_CHECK(offsetof(_PelLanguageRec, secondLanguage) == 32);
PEL_RECORD_CHECK(sizeof(_PelLanguageRec) == 40);
PEL_RECORD_CHECK(offsetof(_Locale, languageRec) == 8);
PEL_RECORD_CHECK(offsetof(_Locale, optionRec) == 72);
PEL_RECORD_CHECK(offsetof(_Locale, directoryRec) == 88);
PEL_RECORD_CHECK(sizeof(_Locale) == 96);
PEL_RECORD_CHECK(offsetof(_PelTokInitArg, mode) == 0);
PEL_RECORD_CHECK(offsetof(_PelTokInitArg, state) == 16);
PEL_RECORD_CHECK(sizeof(_PelTokInitArg) == 24);
PEL_RECORD_CHECK(offsetof(_PelTokenizeArg, length) == 8);
PEL_RECORD_CHECK(offsetof(_PelTokenizeArg, flags) == 12);
PEL_RECORD_CHECK(offsetof(_PelTokenizeArg, state) == 24);
PEL_RECORD_CHECK(sizeof(_PelTokenizeArg) == 32);
PEL_RECORD_CHECK(offsetof(_PelToken, indexText) == 8);
PEL_RECORD_CHECK(offsetof(_PelToken, length) == 16);
PEL_RECORD_CHECK(offsetof(_PelToken, position) == 20);
PEL_RECORD_CHECK(offsetof(_PelToken, kind) == 26);
PEL_RECORD_CHECK(offsetof(_PelToken, text) == 32);
PEL_RECORD_CHECK(offsetof(_PelToken, mark) == 40);
PEL_RECORD_CHECK(offsetof(_PelToken, noIndex) == 42);
PEL_RECORD_CHECK(offsetof(_PelToken, attribute) == 44);
PEL_RECORD_CHECK(sizeof(_PelToken) == 64);
PEL_RECORD_CHECK(offsetof(_PelTokenizeOut, count) == 8);
PEL_RECORD_CHECK(offsetof(_PelTokenizeOut, bytes) == 12);
PEL_RECORD_CHECK(sizeof(_PelTokenizeOut) == 16);
PEL_RECORD_CHECK(offsetof(_PelWordListOut, count) == 8);
PEL_RECORD_CHECK(sizeof(_PelWordListOut) == 16);
#else
PEL_RECORD_CHECK(offsetof(_Locale, optionRec) == 36);
PEL_RECORD_CHECK(offsetof(_Locale, directoryRec) == 44);
PEL_RECORD_CHECK(offsetof(_PelLanguageRec, language) == 12);
PEL_RECORD_CHECK(offsetof(_PelTokInitArg, state) == 12);
PEL_RECORD_CHECK(offsetof(_PelTokenizeArg, state) == 16);
PEL_RECORD_CHECK(offsetof(_PelToken, text) == 24);
PEL_RECORD_CHECK(sizeof(_PelToken) == 48);
#endif
#undef PEL_RECORD_CHECK

#endif
