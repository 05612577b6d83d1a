// The search engine's records as a locale module sees them.
//
// The engine was defined on a 32-bit machine, where every record is a row of
// 32-bit words.  On this host the rule is, once and for all:
//
//   * every word keeps its place in the record's order and its meaning;
//   * a word that holds a pointer becomes a native pointer (8 bytes here);
//   * a number keeps its width (u16, s16, u32 stay what they are);
//   * words the locale neither reads nor writes stay as reserved fields of
//     the same kind (pointer-sized where the engine may put a pointer), so the
//     named fields keep their order around them.
//
// The word offsets of the engine's definition are given beside each field
// ("@N").  Code that builds or reads these records uses the field names only.
#ifndef PEL_RECORDS_H
#define PEL_RECORDS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// A record whose second word points to a NUL-terminated text (the option
// text and the locale directory reach the locale this way).
typedef struct _PelTextRec {
  void* reserved0;   // @0
  const char* text;  // @4
} _PelTextRec;

// The language record of a locale.
typedef struct _PelLanguageRec {
  void* reserved0;             // @0
  void* reserved1;             // @4
  void* reserved2;             // @8
  const char* language;        // @12  language code of the locale ("en")
  const char* secondLanguage;  // @16  language of mode-2 buffers, may be ""
} _PelLanguageRec;

// One open locale, owned by the engine and passed to every driver function.
typedef struct _Locale {
  void* reserved0;                   // @0
  _PelLanguageRec* languageRec;      // @4
  void* reserved2[7];                // @8 .. @32
  _PelTextRec* optionRec;            // @36 option text at its @4
  void* reserved10;                  // @40
  _PelTextRec* directoryRec;         // @44 locale directory at its @4
} _Locale;

// "TokInit" argument.
typedef struct _PelTokInitArg {
  uint32_t mode;      // @0
  uint32_t reserved1; // @4
  uint32_t reserved2; // @8
  void* state;        // @12 the driver state LocaleInit handed out
} _PelTokInitArg;

// Bit 0 of _PelTokenizeArg.flags: more text of the same document follows.
#define PEL_TOK_MORE_TEXT 0x1u

// "TokTokenize" argument.
typedef struct _PelTokenizeArg {
  const unsigned char* buffer;  // @0  UTF-8 bytes
  uint32_t length;              // @4  bytes in buffer
  uint32_t flags;               // @8
  uint32_t reserved3;           // @12
  void* state;                  // @16 the driver state
} _PelTokenizeArg;

// Token record kinds.
#define PEL_TOK_PARAGRAPH 301
#define PEL_TOK_SENTENCE_END 302
#define PEL_TOK_WORD 303
#define PEL_TOK_PUNCT 304
#define PEL_TOK_LINE_BREAK 305
#define PEL_TOK_SPACE 306
#define PEL_TOK_NOUN_PHRASE 343
#define PEL_TOK_FEATURE 344

// One token record (48 bytes on the engine's machine; larger here only by
// the two pointers).  Every record is zero-filled before it is written, so
// the reserved fields are always 0.
typedef struct _PelToken {
  uint32_t reserved0;         // @0
  uint32_t reserved4;         // @4
  unsigned char* indexText;   // @8  text the engine indexes (words,
                              //     punctuation, breaks); null otherwise
  uint32_t length;            // @12 byte length (see the kinds)
  uint32_t position;          // @16 running position within the buffer
  uint16_t reserved20;        // @20
  int16_t kind;               // @22 PEL_TOK_*
  unsigned char* text;        // @24 the record's text
  uint16_t mark;              // @28
  uint16_t noIndex;           // @30 8: not to be indexed
  uint16_t attribute;         // @32
  uint16_t reserved34[7];     // @34 .. @46
} _PelToken;

// "TokTokenize" output, owned by the locale and reused from call to call.
typedef struct _PelTokenizeOut {
  _PelToken* tokens;    // @0 record array
  uint16_t count;       // @4 records in use
  uint32_t bytes;       // @8 buffer bytes the records cover
} _PelTokenizeOut;

// "Root" output: one word (the first of two slots).
typedef struct _PelWordListOut {
  char** words;     // @0
  uint16_t count;   // @4
} _PelWordListOut;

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

#ifdef __cplusplus
}
#endif

#endif
