// "TokInit", "TokTokenize", "TokFree" and the driver's character-based
// tokenizing of a buffer.
#ifndef ZOZ_TOKENIZE_H
#define ZOZ_TOKENIZE_H

#include "pel-records.h"
#include "zoz-state.h"

// Driver statuses.
enum {
  ZOZ_OK = 0,
  ZOZ_NO_STATE = -2,        // no driver state, or an empty buffer
  ZOZ_NO_MEMORY = -22,
  ZOZ_NOT_UTF8 = -140,      // "-no_badfiles" and a buffer that is not UTF-8
  ZOZ_KIT_FAILURE = -199    // the kit failed while a locale was opened
};

short UTF8_TokInit(_Locale* locale, _PelTokInitArg* arg, void** context);
short UTF8_TokTokenize(_Locale* locale, _PelTokenizeArg* arg,
                       _PelTokenizeOut** out);
short UTF8_TokFree(_Locale* locale, void* state, void* unused);

// 1 when the first length bytes (up to a NUL) decode as UTF-8, else 0 (and
// the buffer is reported to the engine).  With moreText, the start of a
// character that the next buffer completes may end the bytes.
int IsUTF8(const uchar* buffer, int length, bool moreText = false);
// The same test, reporting nothing.
int Utf8Valid(const uchar* buffer, int length, bool moreText = false);

// True when the bytes from pos to length are a true prefix of one character
// (a lead byte and fewer continuation bytes than it needs).
bool EndsInCutCharacter(const uchar* buffer, int pos, int length);

// Scans buffer from pos to length with the generic scanner, appending at
// count; 0, or -22 when the token array could not grow.  buffer must be
// NUL-terminated at length.  With moreText (more of the document follows
// the buffer), the start of a character cut by the buffer's end stops the
// scan; otherwise broken bytes are skipped wherever they stand.
short CharBasedTokenize(_LocaleDriverState* state, uchar* buffer, int length,
                        int& pos, int& count, bool moreText = false);
// Entry of a sibling locale's tokenizer: does nothing.
short DorneTokenize(_LocaleDriverState* state, uchar* buffer, int length,
                    int& pos, int& count);

#endif
