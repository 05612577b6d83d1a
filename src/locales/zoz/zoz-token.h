// Token records handed to the engine, and the builders that append them.
//
// Every builder takes the locale state and the running record count, makes
// room first (MayExpandTokenArray), appends at `count` and advances it.  A
// record whose text cannot be copied is dropped (its slot stays zeroed).
#ifndef ZOZ_TOKEN_H
#define ZOZ_TOKEN_H

#include "pel-records.h"
#include "zoz-state.h"

typedef _PelToken ZozToken;

enum ZozTokenKind {
  TOK_PARAGRAPH = PEL_TOK_PARAGRAPH,
  TOK_SENTENCE_END = PEL_TOK_SENTENCE_END,
  TOK_WORD = PEL_TOK_WORD,
  TOK_PUNCT = PEL_TOK_PUNCT,
  TOK_LINE_BREAK = PEL_TOK_LINE_BREAK,
  TOK_SPACE = PEL_TOK_SPACE,
  TOK_NOUN_PHRASE = PEL_TOK_NOUN_PHRASE,
  TOK_FEATURE = PEL_TOK_FEATURE
};

// Record array sizes, in records.
enum {
  TOKEN_ARRAY_INITIAL = 4096,
  TOKEN_ARRAY_STEP = 2048,
  TOKEN_ARRAY_SPARE = 22,
  TOKEN_TEXT_MAX = 250,
  // Records whose storage a locale keeps from buffer to buffer although the
  // array is cut back: growing into it again maps no fresh pages.
  TOKEN_STORAGE_KEPT = 16384,
  // The engine's count field is 16 bits: a tokenizer stops once a call holds
  // this many records, leaving room for the records one token makes; the
  // bytes covered tell the engine where to go on.
  TOKEN_RECORD_LIMIT = 0xFFFF - TOKEN_ARRAY_SPARE
};

#define TOK_NOT_INDEXED 8

// The stem marker U+0080: a stem is written as stem, C2 80, language suffix.
#define V_STEM_SUFFIX "\xC2\x80"

void MayExpandTokenArray(_LocaleDriverState* state, int& count);
void CreateAWordToken(_LocaleDriverState* state, const uchar* text, int n,
                      unsigned short attribute, int& count);
// The records CreateAWordToken builds, the last of them taking `kind` (the
// character tokenizer's kind of the token: a break, a sentence end) unless
// kind is 0.
void CreateATokenAsWord(_LocaleDriverState* state, const uchar* text, int n,
                        unsigned short attribute, int16_t kind, int& count);
void CreateAPunctToken(_LocaleDriverState* state, const uchar* text, int n,
                       int& count);
// The records of a single blank, as CreateATokenAsWord makes them of " "
// with attribute 16 and kind TOK_SPACE (the most frequent token of running
// text, so built without the general checks).
void CreateABlankToken(_LocaleDriverState* state, int& count);
// The records of the tokens at buffer + pos that are single blanks, single
// line breaks, sentence ends of one byte, or words of ASCII and two-byte
// letters ending in white space, '?', a sentence end or the end, as
// CharBasedTokenize
// makes them without a stemmer, a log file or simple tokens, for as long
// as they follow one another and fit the record array and the text block
// in use (up to limit records, up to length).  pos and count move past
// them; the first other token is left where it is.  bits are a buffer's
// WordByteTable; asciiForeign whether ASCII is foreign to the language.
void CreatePlainTokens(_LocaleDriverState* state, const uchar* buffer,
                       int length, int& pos, int& count, int limit,
                       const uchar* bits, bool asciiForeign);
void CreateANPToken(_LocaleDriverState* state, unsigned short mark,
                    const char* text, int& count);
void CreateASubWordToken(_LocaleDriverState* state, const uchar* text, int n,
                         int wordLength, int& count);
// Takes ownership of stem (new[], NUL-terminated, 5 spare bytes).
void MakeStemUnique(_LocaleDriverState* state, uchar* stem, int stemLength,
                    int wordLength, uchar asWord, unsigned short attribute,
                    int& count);
bool makeCompounds(_LocaleDriverState* state, const uchar* stem,
                   int stemLength, int wordLength, unsigned short attribute,
                   int& count);
void CreateStemForPostProcessedTokens(_LocaleDriverState* state,
                                      const uchar* word, int wordLength,
                                      int& count, unsigned short attribute,
                                      uchar asWord);
void PostProcessToken(_LocaleDriverState* state, const uchar* word, int n,
                      unsigned short attribute, int& count);
// Returns the word without white space (new[]) when it held any, else null.
uchar* CJKNormlization(_LocaleDriverState* state, unsigned short attribute,
                       const uchar* word, int n, int& count);
void MakeNormalizedCJKWordToken(_LocaleDriverState* state, const uchar* word,
                                int n, unsigned short attribute, int& count);

// A white-space record (kind 301, 305 or 306) over a copy of the n bytes
// at text, attribute 16; false when no record could be made.
bool CreateAGapToken(_LocaleDriverState* state, const uchar* text, int n,
                     int16_t kind, int& count);
// Lets go of the records from index from up to count; count becomes from.
void ReleaseRecords(_LocaleDriverState* state, int from, int& count);

// One of the CJK numeral characters 〇 一 二 ... 億 亿 兆 京.
bool IsCJKNumeral(unsigned cp);

uchar IsAStem(const uchar* src, uchar* dst, int n);
uchar IsStringAsciiNumber(const uchar* s);
uchar IsStringAscii(const uchar* s);
// IsStringAsciiNumber of the text at s that ends at its first NUL or after n
// bytes, whichever comes first.
inline uchar IsAsciiNumberText(const uchar* s, int n) {
  for (int i = 0; i < n && s[i]; ++i) {
    if (s[i] >= '0' && s[i] <= '9') continue;
    if ((s[i] == '.' || s[i] == ',') && i + 1 < n && s[i + 1]) continue;
    return 0;
  }
  return 1;
}
uchar IsStringAllKanji(const uchar* s);

// Record texts live in a pool of the locale: they are taken by the builders,
// stay valid until the next "TokTokenize" of the locale, and go all at once.
// A copy of the n bytes at text, NUL-terminated, with `spare` more bytes;
// null when no memory is left.
uchar* TokenTextCopy(_LocaleDriverState* state, const uchar* text, int n,
                     int spare = 0);
// Starts the pool afresh for a new buffer (keeping its first block).
void TokenTextPoolReset(_LocaleDriverState* state);
// Frees the pool (at locale tear-down).
void TokenTextPoolFree(_LocaleDriverState* state);

// "TokTokenFree": releases the texts of the records in out; returns 0.
short UTF8_TokTokenizeOutFree(_Locale* locale, void* state, void* unused,
                              _PelTokenizeOut* out);

#endif
