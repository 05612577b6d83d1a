#include "zoz-analysis.h"

#include <limits.h>
#include <string.h>
#include <strings.h>

#include <new>

#include "ostrale-facades.h"
#include "ostrale-term-grouping.h"
#include "ostrale-tokenization.h"
#include "zoz-chartok.h"
#include "zoz-diag.h"
#include "zoz-lang.h"
#include "zoz-text.h"
#include "zoz-token.h"
#include "zoz-tokenize.h"
#include "zoz-unitab.h"

namespace {

enum { WORD_BUFFER = 256, TAG_MAX = 31 };

bool in_cjk_range(int32_t code) {
  return code >= LANG_KOREAN && code <= LANG_TRADITIONAL_CHINESE;
}

unsigned char char_class(unsigned cp) {
  return cp < 0x10000 ? UTF8_CharClass(cp) : 0;
}

// The characters that end a numeral word as a date or time unit.
bool is_counter(unsigned cp) {
  static const unsigned kCounters[] = {0x5E74, 0x6708, 0x65E5, 0x6642, 0x65F6,
                                       0x5206, 0x79D2, 0xB144, 0xC6D4, 0xC77C,
                                       0xC2DC, 0xBD84, 0xCD08};
  for (unsigned c : kCounters)
    if (c == cp) return true;
  return false;
}

// A character offset of the segment as a byte offset of the buffer; -1 when
// it cannot be one.
int byte_offset(const ostrale::fillable_segment_with_offset_interface& segment,
                ostrale::uint chars) {
  ostrale::uint b = segment.get_byte_offset(chars);
  return b > static_cast<ostrale::uint>(INT_MAX) ? -1 : static_cast<int>(b);
}

bool is_ascii_digit(uchar b) { return b >= '0' && b <= '9'; }

// Whether the character that ends at phrase[end - 1] joins the text after
// it: a sign ('$', '-', '(', a dash or a quotation mark) does, a letter or
// a digit does not.
bool joins_next(const char* phrase, int end) {
  const uchar last = static_cast<uchar>(phrase[end - 1]);
  if (last < 0x80) return last < 'A' && !is_ascii_digit(last);
  int from = end - 1;
  while (from > 0 && end - from < 4 &&
         (static_cast<uchar>(phrase[from]) & 0xC0) == 0x80)
    --from;
  unsigned cp = 0;
  if (UTF8_GetNextChar(reinterpret_cast<const uchar*>(phrase + from), nullptr,
                       cp) != end - from)
    return true;
  return (UTF8_CharClass(cp) & (UNITAB_ALPHA | UNITAB_DIGIT)) == 0;
}

// Appends one member's text to a phrase, with the blank rules.  The blank
// ending the phrase is dropped where the tokenizer split what was written
// as one: before a text that starts with an ASCII sign ("John's", "5%"),
// or after a sign ("$5", "e-mail").  Numbers and words stay apart ("the 42
// foxes"), and so do words ending in an accented or non-Latin letter
// ("café noir").
// Korean joins its words: there the blank is also dropped before a text
// that starts below 'A' and after any byte from 0x80 up.
void append_member(char* phrase, int& length, const uchar* text, int n,
                   bool blankAfter, bool korean) {
  if (length > 0 && phrase[length - 1] == ' ') {
    bool drop = text[0] < 'A' && (korean || !is_ascii_digit(text[0]));
    if (!drop && length >= 2)
      drop = korean ? static_cast<signed char>(phrase[length - 2]) < 'A'
                    : joins_next(phrase, length - 1);
    if (drop) --length;
  }
  memcpy(phrase + length, text, static_cast<size_t>(n));
  length += n;
  if (blankAfter) phrase[length++] = ' ';
  phrase[length] = '\0';
}

// The length of the longest run of whole characters at text within max
// bytes, as the decoder reads them (a broken byte counts as one); text
// holds more than max bytes.
int whole_characters(const uchar* text, int max) {
  int at = 0;
  while (at < max) {
    unsigned cp = 0;
    int k = UTF8_GetNextChar(text + at, nullptr, cp);
    if (k <= 0) k = 1;
    if (at + k > max) break;
    at += k;
  }
  return at;
}

// What stays whole when the kit fails part way: the records and the bytes
// of the terms taken outside any phrase.
struct WalkMark {
  int count;
  int pos;
};

}  // namespace

unsigned short GetPosTag(const uchar* tag) {
  static const struct {
    const char* prefix;
    unsigned short attribute;
  } kTags[] = {{"Adv", 8},   {"Adj", 4},    {"Nn", 1},    {"Pron", 1},
               {"V/A", 6},   {"V", 2},      {"Aux", 2},   {"Modal", 2},
               {"Prop", 33}, {"Num", 64},   {"Ord", 64},  {"Dig", 64},
               {"Time", 128}, {"For", 256}};
  if (!tag) return 16;
  const char* t = reinterpret_cast<const char*>(tag);
  for (const auto& row : kTags)
    if (strncmp(t, row.prefix, strlen(row.prefix)) == 0) return row.attribute;
  return 16;
}

int HasParaBreaker(const uchar* text) {
  int breaks = 0;
  for (const uchar* p = text; p && *p; ++p)
    if (*p == 0x0A || *p == 0x0C || *p == 0x0D) ++breaks;
  return breaks > 1 ? 2 : breaks;
}

int TextToUTF8(_LocaleDriverState* state, const ostrale::text text, uchar* dst) {
  dst[0] = '\0';
  if (!state->encoder) return 0;
  ostrale::conversion_to_byte_string bytes(*state->encoder, text, false, true);
  ostrale::uint n = bytes.length();
  if (n >= NOUN_PHRASE_TEXT) return 0;
  memcpy(dst, bytes.bytes(), n);
  dst[n] = '\0';
  // A NUL inside the text would end it early; the length says what is kept.
  return static_cast<int>(strlen(reinterpret_cast<const char*>(dst)));
}

short GetTokensFromTerm(_LocaleDriverState* state,
                        ostrale::term::attribute_type /*attribute*/,
                        const ostrale::tag_assignment* assignment,
                        uchar* buffer, int& start, int& end, int& prevEnd,
                        int& count) {
  if (start == end) return ZOZ_OK;
  if (start < prevEnd) start = prevEnd;
  int n = end - start;
  if (n > TOKEN_TEXT_MAX)
    n = whole_characters(buffer + start, TOKEN_TEXT_MAX - 1);
  if (n <= 0) {
    end = prevEnd;
    return ZOZ_OK;
  }
  if (start > prevEnd) {
    if (!CreateAGapToken(state, buffer + prevEnd, start - prevEnd, TOK_SPACE,
                         count))
      return ZOZ_NO_MEMORY;
    ZozToken& gap = state->tokenOut->tokens[count - 1];
    int breaks = HasParaBreaker(gap.text);
    gap.kind = breaks == 2 ? TOK_PARAGRAPH : breaks ? TOK_LINE_BREAK : TOK_SPACE;
  }

  DiagScope scope(state->diag, "GetTokensFromTerm", buffer, state->langName);
  uchar word[WORD_BUFFER];
  memcpy(word, buffer + start, static_cast<size_t>(n));
  word[n] = '\0';

  uchar tag[WORD_BUFFER];
  tag[0] = '\0';
  if (assignment) {
    TextToUTF8(state, assignment->tag, tag);
    tag[TAG_MAX] = '\0';
  }
  const char* t = reinterpret_cast<const char*>(tag);

  if (strstr(t, state->filterPunct ? "Punct-Sent" : "Punct")) {
    int16_t kind;
    if (strcasecmp(t, "Punct-Sent") == 0) {
      kind = TOK_SENTENCE_END;
    } else {
      uchar bytes[8];
      unsigned cp = 0;
      int k = UTF8_GetNextChar(word, bytes, cp);
      if (IsStringAscii(word) || strchr(reinterpret_cast<char*>(word), '\n') ||
          k <= 0 || !UTF8_IsLeadAlnum(cp)) {
        kind = TOK_PUNCT;
      } else {
        kind = TOK_WORD;
        uchar* stem = new (std::nothrow) uchar[static_cast<size_t>(n) + 6];
        if (stem) {
          memcpy(stem, word, static_cast<size_t>(n) + 1);
          MakeStemUnique(state, stem, n, n, 0, 16, count);
        }
      }
    }
    int before = count;
    CreateAWordToken(state, word, n, 16, count);
    if (count > before) state->tokenOut->tokens[count - 1].kind = kind;
    return ZOZ_OK;
  }

  unsigned short attribute = GetPosTag(tag);
  if (!in_cjk_range(state->langCode)) {
    PostProcessToken(state, word, n, attribute, count);
    return ZOZ_OK;
  }
  // A numeral ending in a date or time unit: the number and the unit are
  // two words.
  bool numeral = false;
  for (int at = 0; at < n;) {
    uchar bytes[8];
    unsigned cp = 0;
    int k = UTF8_GetNextChar(word + at, bytes, cp);
    if (k <= 0) break;
    if (char_class(cp) == 0x08) {
      at += k;
      continue;
    }
    if (IsCJKNumeral(cp)) {
      numeral = true;
      at += k;
      continue;
    }
    if (numeral && at + k == n && k == 3 && is_counter(cp)) {
      uchar unit[4];
      memcpy(unit, word + at, 4);  // its three bytes and the NUL
      word[at] = '\0';
      MakeNormalizedCJKWordToken(state, word, at, attribute, count);
      MakeNormalizedCJKWordToken(state, unit, 3, attribute, count);
      return ZOZ_OK;
    }
    break;
  }
  PostProcessToken(state, word, n, attribute, count);
  return ZOZ_OK;
}

void GatherNounPhrases(_LocaleDriverState* state,
                       const ostrale::term_grouping_interface& grouping,
                       const ostrale::sentence* sentence,
                       const ostrale::fillable_segment_with_offset_interface& segment,
                       NounPhraseTable& table) {
  table.size = 0;
  const ostrale::group* last = grouping.end_group(sentence);
  for (const ostrale::group* g = grouping.first_group(sentence);
       g && g != last && table.size < NOUN_PHRASE_MAX; g = g->next) {
    NounPhrase& entry = table.entries[table.size++];
    entry.text[0] = '\0';
    entry.start = -1;
    entry.members = 0;
    int length = 0, appended = 0;
    for (const ostrale::tag_assignment* a = g->first_tag;
         a && a != g->end_tag; a = a->next) {
      if (entry.members == 0 && a->term)
        entry.start = byte_offset(segment, a->term->start_char_offset());
      ++entry.members;
      if (!a->term) continue;
      uchar text[WORD_BUFFER];
      int n = TextToUTF8(state, a->term->name(), text);
      if (n == 0 || length + n >= NOUN_PHRASE_TEXT) continue;
      append_member(entry.text, length, text, n, state->langCode <= LANG_KOREAN,
                    state->langCode == LANG_KOREAN);
      ++appended;
    }
    if (length > 0 && entry.text[length - 1] == ' ') entry.text[--length] = '\0';
    if (appended < 2) entry.text[0] = '\0';
  }
}

short POSTokenize(_LocaleDriverState* state, uchar* buffer, int length,
                  int& pos, int& count, PhraseRecords* lastPhrase) {
  if (lastPhrase) *lastPhrase = {-1, 0, 0};
  const ostrale::resource_configuration_interface* configuration =
      state->langCode >= LANG_JAPANESE &&
              state->langCode <= LANG_TRADITIONAL_CHINESE
          ? static_cast<const ostrale::resource_configuration_interface*>(
                state->ccjStdConfig)
          : state->stdConfig;
  if (!configuration || !state->generator || !state->stdConfig)
    return ZOZ_OK;
  DiagScope scope(state->diag, "POSTokenize", buffer, state->langName);
  if (!state->generator->more()) return ZOZ_OK;

  const int first = count;
  int prevEnd = 0;
  WalkMark whole = {count, pos};
  // The failure that leaves the walk takes the records of the phrase or
  // term it broke into with it.
  try {
    while (state->generator->more()) {
      ostrale::segment segment(*state->generator);
      ostrale::tokenization analysis(*configuration, segment, nullptr, false,
                                     true, false);
      // One grouping of the segment answers for each of its sentences.
      ostrale::term_grouping_interface* grouping =
          state->nounPhrases
              ? ostrale::make_term_grouping(*state->stdConfig, analysis,
                                            analysis, nullptr, false)
              : nullptr;
      struct GroupingOwner {
        ostrale::term_grouping_interface* g;
        ~GroupingOwner() { ostrale::delete_term_grouping(g); }
      } owner = {grouping};

      NounPhraseTable table;
      table.size = 0;
      for (auto p = analysis.first_paragraph(); p != analysis.end_paragraph();
           ++p) {
        for (const ostrale::sentence* s = p->first_sentence;
             s && s != p->end_sentence; s = s->next) {
          table.size = 0;
          if (grouping) GatherNounPhrases(state, *grouping, s, segment, table);
          int next = 0, terms = 0;
          bool inside = false;
          PhraseRecords open = {-1, 0, 0};
          const ostrale::tag_assignment* stop = analysis.end_tag_assignment(s);
          for (const ostrale::tag_assignment* a =
                   analysis.first_tag_assignment(s);
               a && a != stop; a = a->next) {
            if (!a->term) continue;
            int start = byte_offset(segment, a->term->start_char_offset());
            int end = byte_offset(segment, a->term->end_char_offset());
            if (start < 0 || end < 0 || start >= length || end > length) {
              LogMsg(state->logFile,
                     "ostrale generated a token out of buffer range.\n");
              ReleaseRecords(state, first, count);
              return ZOZ_OK;
            }
            if (!inside && next < table.size &&
                table.entries[next].start == start) {
              inside = true;
              terms = 0;
              open = {-1, prevEnd, 0};
              if (table.entries[next].text[0]) {
                int before = count;
                CreateANPToken(state, 0, table.entries[next].text, count);
                if (count > before) open.first = before;
              }
            }
            if (inside) ++terms;
            short status = GetTokensFromTerm(state, a->term->attribute, a,
                                             buffer, start, end, prevEnd, count);
            if (status == ZOZ_OK && state->outOfMemory)
              status = ZOZ_NO_MEMORY;
            if (status != ZOZ_OK) {
              ReleaseRecords(state, first, count);
              return status;
            }
            if (inside && terms >= table.entries[next].members) {
              if (table.entries[next].text[0]) {
                int before = count;
                CreateANPToken(state, 1, nullptr, count);
                if (count > before && open.first >= 0 && lastPhrase)
                  *lastPhrase = {open.first, open.byte, count};
              }
              ++next;
              inside = false;
            }
            // The engine's count holds no more: the buffer ends after the
            // last whole term or phrase, and the engine hands the rest over
            // again.  At the limit a term may have been cut short too.
            if (count >= TOKEN_RECORD_LIMIT) {
              ReleaseRecords(state, whole.count, count);
              pos = whole.pos;
              if (lastPhrase && lastPhrase->end > count) lastPhrase->first = -1;
              return ZOZ_OK;
            }
            prevEnd = end;
            pos = end;
            if (!inside) whole = {count, pos};
          }
        }
      }
    }
  } catch (...) {
    ReleaseRecords(state, whole.count, count);
    pos = whole.pos;
    throw;
  }
  return ZOZ_OK;
}
