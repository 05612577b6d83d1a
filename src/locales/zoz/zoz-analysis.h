// The analysis path: a buffer analysed by the kit (segments, sentences,
// tagged terms, noun phrases) and turned into token records.
#ifndef ZOZ_ANALYSIS_H
#define ZOZ_ANALYSIS_H

#include "ostrale-analysis.h"
#include "ostrale-text.h"
#include "zoz-state.h"

namespace ostrale {
class fillable_segment_with_offset_interface;
}

// Part-of-speech attribute of a tag name, by its first characters.
unsigned short GetPosTag(const uchar* tag);

// 2 for two or more line-break bytes (LF, FF, CR) in the NUL-terminated
// text, 1 for one, 0 for none.
int HasParaBreaker(const uchar* text);

// The text as UTF-8 through the locale's encoder into dst (256 bytes at
// least), NUL-terminated; its byte length, or 0 (dst empty) when it would
// take 250 bytes or more.
int TextToUTF8(_LocaleDriverState* state, const ostrale::text text, uchar* dst);

// The records of one analysed term over buffer[start, end), with the white
// space between prevEnd and start before it.  0, or -22 when a record could
// not be made.  The attribute is not used.
short GetTokensFromTerm(_LocaleDriverState* state,
                        ostrale::term::attribute_type attribute,
                        const ostrale::tag_assignment* assignment,
                        uchar* buffer, int& start, int& end, int& prevEnd,
                        int& count);

// The noun phrases of one sentence: at most 25, in the grouping's order.
enum { NOUN_PHRASE_MAX = 25, NOUN_PHRASE_TEXT = 250 };
struct NounPhrase {
  char text[NOUN_PHRASE_TEXT + 6];  // empty: no records for this group
  int start;                        // byte offset of its first term
  int members;                      // every member, skipped ones too
};
struct NounPhraseTable {
  NounPhrase entries[NOUN_PHRASE_MAX];
  int size;
};

// Fills the table from the top-level groups of the sentence.
void GatherNounPhrases(_LocaleDriverState* state,
                       const ostrale::term_grouping_interface& grouping,
                       const ostrale::sentence* sentence,
                       const ostrale::fillable_segment_with_offset_interface& segment,
                       NounPhraseTable& table);

// The records of the last noun phrase the walk closed: `first`, the index of
// its start record; `byte`, where the bytes its records stand for begin (the
// end of the term before it, so the white space before its first term is
// its own); `end`, the record count right after its end record.  first is
// -1 when no phrase was closed.
struct PhraseRecords {
  int first;
  int byte;
  int end;
};

// Analyses the buffer the locale's generator was pointed at and appends its
// records at count; pos ends at the end of the last term taken.  A buffer
// whose records would reach TOKEN_RECORD_LIMIT ends after the last whole
// term or phrase before it, pos there.  0, or -22 (the buffer's records
// released).  Kit failures are thrown, after the records of a term or
// phrase left incomplete are released and pos and count are set back to
// the last whole one.  lastPhrase, when given, tells where the records of
// the last phrase closed are.
short POSTokenize(_LocaleDriverState* state, uchar* buffer, int length,
                  int& pos, int& count, PhraseRecords* lastPhrase = nullptr);

#endif
