// The driver's rule-based character tokenizer and the character predicates
// the token builders and stem functions share.
#ifndef ZOZ_CHARTOK_H
#define ZOZ_CHARTOK_H

#include "zoz-lang.h"

typedef unsigned char uchar;

// Kind returned when nothing can be scanned (end of text, undecodable byte).
enum { GENERIC_TOKEN_NONE = -1 };

// Bytes of the caller's token buffer; a token holds at most 249 bytes.
enum { GENERIC_TOKEN_BUFFER = 250 };

// Character predicates over code points: 1 or 0.
int IsNewLine(unsigned c);
int IsSpace(unsigned c);
int IsSymbol(unsigned c);
int IsDecimalPoint(unsigned c);
int IsDigit(unsigned c);
int IsQdDues(unsigned c);  // '?' and the other question and exclamation openers
int IsEOSen(unsigned c);
int IsPossibleEOSen(unsigned c);
int IsAlnum(LangCode lang, unsigned c);
int UTF8_IsLeadAlnum(unsigned c);
int IsLeadAlnum(LangCode lang, unsigned c);
int UTF8_IsForeignChar(LangCode lang, unsigned c);
// By the first character of text (NUL-terminated): undecodable or foreign.
int UTF8_IsForeignWord(LangCode lang, const uchar* text);
int IsDictionaryBased(LangCode lang);

// Byte length of the first character of text, its bytes copied to out
// (NUL-terminated, 5 bytes at least); 0 or negative when it does not decode.
int GetTokenFromDictionary(LangCode lang, const uchar* text, uchar* out);

// Scans one token at src (NUL-terminated UTF-8): len = bytes consumed (<= 0
// with kind -1 when the first byte is the end or does not decode), kind one
// of 301 paragraph break, 302 sentence end, 303 word, 304 punctuation, 305
// line break, 306 white space; the token's text goes NUL-terminated to out
// (GENERIC_TOKEN_BUFFER bytes).  mode 1 is "-simple_tokens".  Returns out.
uchar* UTF8_GetAGenericToken(LangCode lang, const uchar* src, int& len, int& kind, uchar* out, uchar mode);

// The same scan without the copy: returns len and sets kind as above; the
// token's text is then src's first len bytes, except when textless is set
// (sentence ends and the '?' before a word), whose text is empty.
// wordBytes, when given, is the bits of a WordByteTable of the character
// classes in force, made once per buffer so the word loop looks up one byte
// per byte.
int ScanAGenericToken(LangCode lang, const uchar* src, int& kind, uchar mode, bool& textless,
                      const uchar* wordBytes = nullptr);

// What a buffer's bytes are to the scanner, by the character classes in
// force when it is made, as bits; every byte not ASCII has none but
// WORD_BYTE_ENDS_BLANK's answer for it (none either).
enum {
    // An ASCII character that does not end a word: no white space, '?', '!'
    // or '.'.
    WORD_BYTE_INSIDE = 1,
    // An ASCII character that starts a word token (without simple tokens)
    // whatever follows it: no symbol, white space, line break, '?', '!' or
    // '.'.
    WORD_BYTE_STARTS = 2,
    // The end (0), '?' or ASCII white space: a word's scan stops before it.
    WORD_BYTE_ENDS = 4,
    // After a blank that is white space, it ends the blank's run: the end,
    // a line break or ASCII that is no white space.
    WORD_BYTE_ENDS_BLANK = 8,
    // After a "\n" that is no symbol, it ends the break there: the end or
    // ASCII that is no line break.
    WORD_BYTE_ENDS_LINE = 16,
    // After '.', '!' or '?' that end a word or start a token, it makes the
    // mark a sentence end of its own: the end, ASCII white space or a line
    // break, and none that may lead a word.
    WORD_BYTE_ENDS_SENTENCE = 32,
    // '.', '!' or '?', when no symbol or white space: a token of its own
    // before a byte marked WORD_BYTE_ENDS_SENTENCE.
    WORD_BYTE_MARK = 64
};
struct WordByteTable {
    uchar bits[256];
    // lang: the language of the buffer (whether a character may lead a word
    // depends on it).
    explicit WordByteTable(LangCode lang);
};

#endif
