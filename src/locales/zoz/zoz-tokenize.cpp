#include "zoz-tokenize.h"

#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include <exception>
#include <new>
#include <string>

#include "kose.h"
#include "ostrale-byte-stream.h"
#include "ostrale-facades.h"
#include "ostrale-failure.h"
#include "zoz-analysis.h"
#include "zoz-chartok.h"
#include "zoz-config.h"
#include "zoz-diag.h"
#include "zoz-lang.h"
#include "zoz-stem.h"
#include "zoz-stopword.h"
#include "zoz-text.h"
#include "zoz-token.h"
#include "zoz-unitab.h"

namespace {

const char* locale_text(const _PelTextRec* rec) {
  return rec && rec->text ? rec->text : "";
}

const char* locale_dir(const _Locale* locale) {
  return locale ? locale_text(locale->directoryRec) : "";
}

const char* locale_language(const _Locale* locale, bool second) {
  if (!locale || !locale->languageRec) return "";
  const char* text = second ? locale->languageRec->secondLanguage
                            : locale->languageRec->language;
  return text ? text : "";
}

void copy_field(char* dst, size_t size, const char* src) {
  snprintf(dst, size, "%s", src ? src : "");
}

// Writes a line to the locale's log file and through the diagnostics library.
void log_both(_LocaleDriverState* state, int sourceLine, const char* line) {
  LogMsg(state->logFile, line);
  UTF8_LogLine(sourceLine, line);
}

// Frees the record array's texts from index `from` up.
void drop_records(_PelTokenizeOut* out, int from, int count) {
  _PelTokenizeOut tail = {out->tokens + from,
                          static_cast<uint16_t>(count - from), 0};
  UTF8_TokTokenizeOutFree(nullptr, nullptr, nullptr, &tail);
}

// The first use makes the output record and its array; later calls cut an
// array that grew back to its first size.
short prepare_output(_LocaleDriverState* state) {
  if (!state->tokenOut) {
    auto* out = static_cast<_PelTokenizeOut*>(kos_malloc(sizeof(_PelTokenizeOut)));
    auto* tokens = static_cast<ZozToken*>(
        kos_malloc(TOKEN_ARRAY_INITIAL * sizeof(ZozToken)));
    if (!out || !tokens) {
      kos_free(out);
      kos_free(tokens);
      ReportToEngine(PEL_LEVEL_ERROR,
                     "Could not allocate more memory to generate tokens.");
      return ZOZ_NO_MEMORY;
    }
    memset(out, 0, sizeof *out);
    out->tokens = tokens;
    state->tokenOut = out;
    state->tokenCapacity = TOKEN_ARRAY_INITIAL;
    state->tokenStorage = TOKEN_ARRAY_INITIAL;
  } else if (state->tokenCapacity > TOKEN_ARRAY_INITIAL) {
    // The array is cut back; the storage of a usual buffer's records stays
    // (reallocated to its own size, it does not move), so that the next
    // buffer's growth finds its pages mapped: giving a large block back and
    // taking it again faults in fresh pages every time.
    int storage = state->tokenStorage > TOKEN_STORAGE_KEPT
                      ? static_cast<int>(TOKEN_ARRAY_INITIAL)
                      : state->tokenStorage;
    void* cut = kos_realloc(state->tokenOut->tokens,
                            static_cast<size_t>(storage) * sizeof(ZozToken));
    if (!cut) {
      ReportInternalError(state, "UTF8_TokTokenize Reallocate");
      return ZOZ_NO_MEMORY;
    }
    state->tokenOut->tokens = static_cast<ZozToken*>(cut);
    state->tokenStorage = storage;
    state->tokenCapacity = TOKEN_ARRAY_INITIAL;
  }
  state->tokenOut->count = 0;
  state->tokenOut->bytes = 0;
  return ZOZ_OK;
}

bool is_blank(const uchar* buffer, int n) {
  for (int i = 0; i < n; ++i)
    if (buffer[i] < 1 || buffer[i] > 32) return false;
  return true;
}

// Picks the buffer's language; true when it differs from the last one.
bool choose_language(_LocaleDriverState* state, _Locale* locale) {
  if (state->tokenizeMode == 2) {
    const char* second = locale_language(locale, true);
    copy_field(state->langId, sizeof state->langId,
               *second ? second : state->defaultSuffix);
  } else if (state->tokenizeMode != 6) {
    copy_field(state->langId, sizeof state->langId,
               locale_language(locale, false));
  }
  NormalizeLangName(state->langId);
  const char* name = GetLangName(state, state->langId);
  bool changed = strcasecmp(state->langName, name) != 0;
  copy_field(state->langName, sizeof state->langName, name);
  copy_field(state->langSuffix, sizeof state->langSuffix,
             GetLangSuffix(state, state->langId));
  state->langCode = GetLangID(state);
  return changed;
}

void load_stopwords(_LocaleDriverState* state, _Locale* locale) {
  // The lists live in the driver's directory "zoz" of the locale directory.
  std::string zoz = std::string(locale_dir(locale)) + "/zoz/";
  UTF8_LoadStopWords((zoz + "pel30.stp").c_str(), -1);
  if (state->langIndex > 0) {
    std::string path = zoz + "stopword." + ostraleLang[state->langIndex].code;
    if (UTF8_LoadStopWords(path.c_str(), state->langIndex)) {
      char line[1200];
      snprintf(line, sizeof line, "Use stopword file: %s.\n", path.c_str());
      log_both(state, __LINE__, line);
    }
  }
}

// Hands the buffer to the locale's generator, so that the kit's analysis
// reads this buffer.
void point_generator(_LocaleDriverState* state, const uchar* buffer,
                     int length) {
  if (!state->byteStream || !state->generator) return;
  state->byteStream->s_data = buffer;
  state->byteStream->s_size = static_cast<unsigned>(length);
  state->byteStream->s_position = 0;
  try {
    state->generator->reset();
    state->generator->set_language(state->langName);
    state->generator->set_encoding("utf_8");
  } catch (const ostrale::failure& f) {
    LogMsgf(state->logFile, "ostrale tokenization failed: %s\n.", KitFailureText(f).c_str());
  }
}

bool uses_analysis_path(int32_t e, bool posOn) {
  return (e >= LANG_KOREAN && e <= LANG_TRADITIONAL_CHINESE) ||
         e == LANG_THAI || (e <= LANG_LAST_WESTERN && posOn);
}

short tokenize_buffer(_LocaleDriverState* state, uchar* buffer, int length,
                      int32_t e, bool more, int& pos, int& count,
                      PhraseRecords& lastPhrase) {
  lastPhrase.first = -1;
  if (!uses_analysis_path(e, state->posOn))
    return CharBasedTokenize(state, buffer, length, pos, count, more);
  try {
    short status = POSTokenize(state, buffer, length, pos, count, &lastPhrase);
    UTF8_DiagExit(state->diag);
    return status;
  } catch (const std::bad_alloc&) {
    ReportInternalError(state, "in ostrale code: insufficient memory.");
    // The engine gets the status, not a part of the buffer.
    ReleaseRecords(state, 0, count);
    return ZOZ_NO_MEMORY;
  } catch (const ostrale::failure& f) {
    char line[1200];
    snprintf(line, sizeof line, "ostrale tokenization failed: %s\n.", KitFailureText(f).c_str());
    LogMsg(state->logFile, line);
    // Missing or broken data fails every buffer of the language alike: the
    // diagnostics log names it once.
    int slot = state->langIndex;
    if (slot >= 0 && slot < LANG_TABLE_ROWS && !state->analysisFailed[slot]) {
      state->analysisFailed[slot] = 1;
      UTF8_LogLine(__LINE__, line);
    }
  } catch (...) {
    ReportInternalError(state,
                        "Catched an exception from Ostrale code with input:");
    ReportToEngine(PEL_LEVEL_ERROR, reinterpret_cast<const char*>(buffer));
  }
  return CharBasedTokenize(state, buffer, length, pos, count, more);
}

// A word cut by the end of a buffer that continues is left for the next
// buffer, with the feature and stem records before it.  A word that ends a
// noun phrase takes the whole phrase with it: the phrase's text and its end
// record change with the word, and the next buffer makes them anew from
// where the phrase's records begin.
void hold_back_last_word(_PelTokenizeOut* out, int& count, int& pos,
                         const PhraseRecords& lastPhrase) {
  if (count >= 2 && lastPhrase.first >= 0 && lastPhrase.end == count &&
      lastPhrase.first < count - 1 && out->tokens[count - 2].kind == TOK_WORD &&
      out->tokens[lastPhrase.first].kind == TOK_NOUN_PHRASE &&
      out->tokens[count - 1].kind == TOK_NOUN_PHRASE) {
    drop_records(out, lastPhrase.first, count);
    count = lastPhrase.first;
    pos = lastPhrase.byte;
    return;
  }
  if (count <= 0 || out->tokens[count - 1].kind != TOK_WORD) return;
  int wordLength = static_cast<int>(out->tokens[count - 1].length);
  int from = count - 1;
  while (from > 0 && out->tokens[from - 1].kind == TOK_FEATURE) --from;
  drop_records(out, from, count);
  count = from;
  pos -= wordLength;
  if (pos < 0) pos = 0;
}

void log_records(_LocaleDriverState* state, const _PelTokenizeOut* out) {
  if (!state->logFile) return;
  char line[512];
  snprintf(line, sizeof line, "THE FOLLOWING %d TOKENS WERE SENT BACK TO PEL:\n",
           out->count);
  log_both(state, __LINE__, line);
  for (int i = 0; i < out->count; ++i) {
    if (!out->tokens[i].indexText) continue;
    snprintf(line, sizeof line, "%d<%s> ", i,
             reinterpret_cast<const char*>(out->tokens[i].indexText));
    LogMsg(state->logFile, line);
  }
}

short tokenize(_Locale* locale, _LocaleDriverState* state, uchar* buffer,
               int length, uint32_t flags, _PelTokenizeOut** out) {
  int pos = 0, count = 0;
  if (state->logFile) {
    LogMsg(state->logFile, "STRING TO TokTokenize API:\n");
    LogMsg(state->logFile, reinterpret_cast<const char*>(buffer));
    LogMsg(state->logFile, "\nEND OF INPUT BUFFER.\n");
  }
  bool more = (flags & PEL_TOK_MORE_TEXT) != 0;
  if (state->checkUtf8 && !IsUTF8(buffer, length, more)) {
    ReportToEngine(PEL_LEVEL_BAD_INPUT, "locale received a non-UTF8 buffer.\n");
    return ZOZ_NOT_UTF8;
  }
  short status = prepare_output(state);
  if (status != ZOZ_OK) return status;
  _PelTokenizeOut* result = state->tokenOut;
  *out = result;
  state->position = 0;
  // A failed growth belongs to the call it happened in.
  state->outOfMemory = 0;
  // The last call's records, and so their texts, are given up now.
  TokenTextPoolReset(state);

  if (is_blank(buffer, length)) {
    uchar* copy = TokenTextCopy(state, buffer, length);
    if (!copy) {
      ReportToEngine(PEL_LEVEL_ERROR,
                     "Could not allocate more memory to generate tokens.");
      return ZOZ_NO_MEMORY;
    }
    ZozToken* rec = &result->tokens[0];
    memset(rec, 0, sizeof *rec);
    rec->kind = TOK_LINE_BREAK;
    rec->indexText = rec->text = copy;
    rec->length = static_cast<uint32_t>(length);
    result->count = 1;
    result->bytes = static_cast<uint32_t>(length);
    LogMsg(state->logFile, "One NewLine token was sent back to PEL.\n");
    return ZOZ_OK;
  }

  bool changed = choose_language(state, locale);
  char line[256];
  snprintf(line, sizeof line, "Tokenizer uses <%s>(%d) for %d bytes.\n",
           state->langName, state->langCode, length);
  log_both(state, __LINE__, line);
  load_stopwords(state, locale);
  if (changed) DropWordStemmer(state);
  int32_t e = PrepareWordStemmer(state, locale_dir(locale));
  // Without a generator the kit cannot read the buffer.
  if (!state->generator) e = LANG_OTHER_SCRIPT;
  if (e < LANG_NO_KIT_DATA) point_generator(state, buffer, length);
  PhraseRecords lastPhrase;
  status =
      tokenize_buffer(state, buffer, length, e, more, pos, count, lastPhrase);

  result->count = static_cast<uint16_t>(count);
  result->bytes = static_cast<uint32_t>(pos);
  if (status != ZOZ_OK) {
    ReportToEngine(PEL_LEVEL_ERROR, "Tokenization failed.");
    return status;
  }
  if (more && (pos == length || EndsInCutCharacter(buffer, pos, length))) {
    hold_back_last_word(result, count, pos, lastPhrase);
    result->count = static_cast<uint16_t>(count);
    result->bytes = static_cast<uint32_t>(pos);
  }
  log_records(state, result);
  if (__zoz_debug) {
    UTF8_TokTokenizeOutFree(locale, state, nullptr, result);
    result->count = 0;
  }
  return ZOZ_OK;
}

}  // namespace

short UTF8_TokInit(_Locale*, _PelTokInitArg* arg, void** context) {
  if (!arg || !arg->state) return ZOZ_NO_STATE;
  auto* state = static_cast<_LocaleDriverState*>(arg->state);
  if (context) *context = state;
  state->tokenizeMode = static_cast<int32_t>(arg->mode);
  if (state->logFile) {
    char line[256];
    snprintf(line, sizeof line,
             "\nPer document buffer (or zone, or query term) tokenize init: "
             "mode=%d lang=%s(%s)\n",
             state->tokenizeMode, state->langId, state->langName);
    log_both(state, __LINE__, line);
  }
  return ZOZ_OK;
}

short UTF8_TokTokenize(_Locale* locale, _PelTokenizeArg* arg,
                       _PelTokenizeOut** out) {
  if (out) *out = nullptr;
  if (!arg || !arg->state || !out) return ZOZ_NO_STATE;
  if (!arg->buffer || arg->length == 0 || arg->buffer[0] == 0)
    return ZOZ_NO_STATE;
  auto* state = static_cast<_LocaleDriverState*>(arg->state);
  // Work on a private copy that ends at the buffer's first NUL or at its
  // length, so that no scan reads past what the engine handed over.
  size_t n = strnlen(reinterpret_cast<const char*>(arg->buffer), arg->length);
  if (n > 0x7FFFFFF0u) n = 0x7FFFFFF0u;
  uchar* buffer = new (std::nothrow) uchar[n + 1];
  if (!buffer) {
    ReportToEngine(PEL_LEVEL_ERROR,
                   "Could not allocate more memory to generate tokens.");
    return ZOZ_NO_MEMORY;
  }
  memcpy(buffer, arg->buffer, n);
  buffer[n] = '\0';
  short status;
  try {
    status = tokenize(locale, state, buffer, static_cast<int>(n), arg->flags,
                      out);
  } catch (const std::bad_alloc&) {
    ReportInternalError(state, "in ostrale code: insufficient memory.");
    status = ZOZ_NO_MEMORY;
  } catch (...) {
    ReportInternalError(state, "UTF8_TokTokenize");
    status = ZOZ_NO_MEMORY;
  }
  // The byte stream never outlives the call's copy.
  if (state->byteStream) {
    state->byteStream->s_data = nullptr;
    state->byteStream->s_size = 0;
    state->byteStream->s_position = 0;
  }
  // The record may name the copy: cleared before the copy goes.
  UTF8_DiagExit(state->diag);
  delete[] buffer;
  return status;
}

short UTF8_TokFree(_Locale*, void*, void*) { return ZOZ_OK; }

bool EndsInCutCharacter(const uchar* buffer, int pos, int length) {
  int left = length - pos;
  if (left < 1 || left > 3) return false;
  uchar lead = buffer[pos];
  int need = lead >= 0xF0 && lead <= 0xF7   ? 4
             : lead >= 0xE0 && lead <= 0xEF ? 3
             : lead >= 0xC0 && lead <= 0xDF ? 2
                                            : 0;
  if (left >= need) return false;
  for (int i = 1; i < left; ++i)
    if ((buffer[pos + i] & 0xC0) != 0x80) return false;
  return true;
}

int Utf8Valid(const uchar* buffer, int length, bool moreText) {
  if (!buffer) return 0;
  for (int at = 0; at < length && buffer[at];) {
    uchar bytes[8];
    unsigned cp = 0;
    // A character cut by the end of the range is as broken as a bad one,
    // unless the next buffer completes it.
    uchar tail[5] = {0, 0, 0, 0, 0};
    int left = length - at < 4 ? length - at : 4;
    memcpy(tail, buffer + at, static_cast<size_t>(left));
    int k = UTF8_GetNextChar(tail, bytes, cp);
    if (k < 0) return moreText && EndsInCutCharacter(buffer, at, length);
    at += k;
  }
  return 1;
}

int IsUTF8(const uchar* buffer, int length, bool moreText) {
  if (!buffer) return 0;
  if (Utf8Valid(buffer, length, moreText)) return 1;
  ReportToEngine(PEL_LEVEL_ERROR, "Tokenizer received a buffer not in UTF-8:");
  std::string text(reinterpret_cast<const char*>(buffer),
                   strnlen(reinterpret_cast<const char*>(buffer),
                           static_cast<size_t>(length)));
  ReportToEngine(PEL_LEVEL_ERROR, text.c_str());
  return 0;
}

namespace {

// Whether a blank followed by `next` is a token of its own, a run of white
// space one byte long, as the scanner would find (most blanks of running
// text are): the blank is white space in the character table and `next`
// ends the run, being the end, a line break or ASCII that is no white space.
// Other bytes after it (a character beyond ASCII may be white space) are
// left to the scanner.
inline bool single_blank(uchar next) {
  const uint8_t* classes = glb_CharClasses.load(std::memory_order_acquire);
  if (classes[0x20] != UNITAB_SPACE || next >= 0x80) return false;  // the blank
  return next == 0 || next == '\n' || next == '\r' ||
         classes[next] != UNITAB_SPACE;
}

}  // namespace

short CharBasedTokenize(_LocaleDriverState* state, uchar* buffer, int length,
                        int& pos, int& count, bool moreText) {
  // The buffer may be a caller's run on its stack: the record names it only
  // while the scan lasts.
  DiagScope scope(state->diag, "CharBasedTokenize", buffer, state->langName);
  if (pos < 0 || pos >= length || buffer[pos] == 0) return ZOZ_OK;
  const bool asciiForeign = UTF8_IsForeignChar(state->langCode, 'a') != 0;
  // Texts of sentence ends and of some punctuation: empty, so their records
  // get zeros.
  static const uchar kNoText[256] = {0};
  const WordByteTable wordBytes(state->langCode);
  // Blanks, single line breaks, sentence ends and plain words, most tokens
  // of most texts, are built in a loop of their own when nothing asks more
  // of them (CreatePlainTokens); the loop below takes each token that one
  // leaves, then hands back to it.
  const bool plainTokens = !state->stemmer && !state->logFile && !state->simpleTokens;
  while (pos < length && count < TOKEN_RECORD_LIMIT) {
    if (plainTokens) {
      CreatePlainTokens(state, buffer, length, pos, count, TOKEN_RECORD_LIMIT,
                        wordBytes.bits, asciiForeign);
      if (pos >= length || count >= TOKEN_RECORD_LIMIT) break;
    }
    int kind = 0;
    bool textless = false;
    const uchar* token = buffer + pos;
    int tokenLength;
    if (token[0] == ' ' && single_blank(token[1])) {
      // Without a stemmer a blank has no stem records to come first.
      if (!state->stemmer) {
        ++pos;
        CreateABlankToken(state, count);
        if (state->outOfMemory) return ZOZ_NO_MEMORY;
        continue;
      }
      tokenLength = 1;
      kind = TOK_SPACE;
    } else {
      tokenLength = ScanAGenericToken(state->langCode, token, kind,
                                      state->simpleTokens, textless,
                                      wordBytes.bits);
    }
    if (tokenLength == 0) break;
    if (tokenLength < 0) {
      // Only the start of a character that the next buffer completes waits
      // for it; any other broken byte is skipped, also near the end.
      if (moreText && EndsInCutCharacter(buffer, pos, length)) break;
      char line[128];
      snprintf(line, sizeof line, "Skip 1 bad byte at %d of %d the input buffer.",
               pos, length);
      ReportToEngine(PEL_LEVEL_BAD_INPUT, line);
      ++pos;
      continue;
    }
    pos += tokenLength;
    int len = tokenLength < 255 ? tokenLength : 255;
    // The builders read the token's own bytes only (no NUL after them).
    const uchar* text = textless ? kNoText : token;
    if (kind == TOK_PUNCT) {
      CreateAPunctToken(state, text, len, count);
    } else {
      // Stem records come only from a word stemmer.
      if (state->stemmer) {
        uchar word[256];
        memcpy(word, text, static_cast<size_t>(len));
        word[len] = '\0';
        CreateStemForPostProcessedTokens(state, word, len, count, 0, 0);
        if (state->outOfMemory) return ZOZ_NO_MEMORY;
      }
      // The first character is whole within the token, so it decodes as it
      // would from a copy.
      // An ASCII first character is foreign to a language or not as every
      // other ASCII character is: that answer is taken once per buffer.
      bool plain = state->pelFeatures && kind == TOK_WORD && len >= 2 &&
                   !(text[0] - 1u < 0x7Fu
                         ? asciiForeign
                         : UTF8_IsForeignWord(state->langCode, text)) &&
                   !IsAsciiNumberText(text, len);
      CreateATokenAsWord(state, text, len, plain ? 1 : 16,
                         static_cast<int16_t>(kind), count);
    }
    if (state->outOfMemory) return ZOZ_NO_MEMORY;
  }
  return ZOZ_OK;
}

short DorneTokenize(_LocaleDriverState*, uchar*, int, int&, int&) {
  return ZOZ_OK;
}
