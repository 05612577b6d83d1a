#include "zoz-stem.h"

#include <string.h>
#include <sys/stat.h>

#include <new>
#include <string>

#include "kose.h"
#include "ostrale-converter.h"
#include "ostrale-facades.h"
#include "ostrale-failure.h"
#include "ostrale-resource-configuration.h"
#include "ostrale-stemmer.h"
#include "zoz-chartok.h"
#include "zoz-diag.h"
#include "zoz-lang.h"
#include "zoz-locale.h"
#include "zoz-text.h"
#include "zoz-token.h"
#include "zoz-tokenize.h"

namespace {

bool is_ideograph(unsigned cp) {
  return (cp >= 0x3400 && cp <= 0x4DFF) || (cp >= 0x4E00 && cp <= 0x9FFF) ||
         (cp >= 0xF900 && cp <= 0xFAFF);
}

// True when every character up to the end or to a byte that does not decode
// is an ideograph; so also for an empty word.
bool all_ideographs(const uchar* word) {
  for (;;) {
    unsigned cp = 0;
    int n = UTF8_GetNextChar(word, nullptr, cp);
    if (n <= 0) return true;
    if (!is_ideograph(cp)) return false;
    word += n;
  }
}

// Punctuation, modifier letters and fullwidth signs that no stem begins with.
bool refused_first(unsigned cp) {
  struct Range {
    unsigned lo, hi;
  };
  static const Range kRefused[] = {
      {0x009A, 0x00BF}, {0x02B9, 0x02FF}, {0x061B, 0x061B}, {0x061F, 0x061F},
      {0x066A, 0x066C}, {0xFF01, 0xFF05}, {0xFF07, 0xFF0F}, {0xFF1A, 0xFF20},
      {0xFF3B, 0xFF40}, {0xFF5B, 0xFF65}};
  for (const Range& r : kRefused)
    if (cp >= r.lo && cp <= r.hi) return true;
  return false;
}

void free_stems(uchar** stems, int n) {
  for (int i = 0; i < n; ++i) delete[] stems[i];
}

// The state of the engine's locale record, or null.
_LocaleDriverState* state_of(_Locale* locale) {
  return locale ? UTF8_StateOfLocale(locale) : nullptr;
}

const char* locale_dir(const _Locale* locale) {
  return locale && locale->directoryRec && locale->directoryRec->text
             ? locale->directoryRec->text
             : "";
}

// Copies src into dst: at most 250 bytes and the NUL, never more than size
// bytes in all.  Returns the copied length.
unsigned copy_bounded(uchar* dst, const uchar* src, unsigned size) {
  const unsigned most = TOKEN_TEXT_MAX;
  unsigned limit = size - 1 < most ? size - 1 : most;
  unsigned n = 0;
  while (n < limit && src[n]) {
    dst[n] = src[n];
    ++n;
  }
  dst[n] = 0;
  return n;
}

// The stems of a word for the engine's calls: the state's stemmer is made
// first when the state holds none.
short engine_stems(_LocaleDriverState* state, _Locale* locale,
                   const uchar* word, uchar** stems) {
  if (!state->stemmer) PrepareWordStemmer(state, locale_dir(locale));
  try {
    return GetAStem(state, word, stems, 0);
  } catch (const std::bad_alloc&) {
    LogMsg(state->logFile, "Ostrale exception in stemming: insufficient memory.\n");
  } catch (const ostrale::failure& f) {
    LogMsgf(state->logFile, "Stemming capability: %s\n", KitFailureText(f).c_str());
  } catch (...) {
    LogMsg(state->logFile, "Ostrale exception in stemming: unknown cause.\n");
  }
  return 0;
}

const ostrale::resource_configuration_interface* stemmer_configuration(
    const _LocaleDriverState* state, int32_t e) {
  if (e == LANG_ENGLISH) return state->derivConfig;
  if (e >= 2 && e <= LANG_KOREAN) return state->expandedConfig;
  if (e >= LANG_JAPANESE && e <= LANG_CJK_OTHER) return state->ccjStdConfig;
  if (e >= LANG_CZECH && e <= LANG_THAI) return state->stdConfig;
  return nullptr;
}

bool file_exists(const std::string& path) {
  struct stat st;
  return kos_stat(path.c_str(), &st) == 0;
}

}  // namespace

short GetAStem(_LocaleDriverState* state, const uchar* word, uchar** stems,
               uchar skip_compounds) {
  if (!state || !word || !stems || !state->stemmer ||
      !state->stemmer->resource || !state->stemsOn || !state->decoder ||
      !state->encoder)
    return 0;
  if (all_ideographs(word)) return 0;
  size_t length = strlen(reinterpret_cast<const char*>(word));
  if (length > STEM_WORD_MAX) return 0;
  unsigned cp = 0;
  if (UTF8_GetNextChar(word, nullptr, cp) <= 0) return 0;
  if (refused_first(cp) || UTF8_IsForeignChar(state->langCode, cp)) return 0;

  DiagScope scope(state->diag, "GetAStem", word, state->langName);
  short n = 0;
  try {
    ostrale::conversion_to_unicode_string decoded(
        *state->decoder, word, static_cast<ostrale::uint>(length), true);
    ostrale::text text = decoded.get_text();
    ostrale::word_stemmer_resource resource(state->stemmer->resource);
    ostrale::stem_word found(text, ostrale::input_case_folded, resource);
    for (auto it = found.first_stem(); it != found.end_stem(); ++it) {
      ostrale::conversion_to_byte_string bytes(*state->encoder, *it, false,
                                               true);
      bool compound = memchr(bytes.bytes(), '#', bytes.length()) != nullptr;
      if (skip_compounds && compound) continue;
      size_t size = static_cast<size_t>(bytes.length()) + 5;
      uchar* copy = new (std::nothrow) uchar[size];
      if (copy) {
        const size_t most = TOKEN_TEXT_MAX + 1;
        unsigned bound = static_cast<unsigned>(size < most ? size : most);
        UTF8_LowerCopy(nullptr, copy, bytes.bytes(), bound);
        stems[n++] = copy;
        if (state->tokenizeMode == 2 ||
            strchr(reinterpret_cast<char*>(copy), '#'))
          break;
      }
      if (!state->multiStems || n >= STEMS_MAX) break;
    }
  } catch (...) {
    free_stems(stems, n);
    throw;
  }
  return n;
}

short UTF8_StemCopy(_Locale* locale, uchar* dst, uchar* src,
                    unsigned int size) {
  if (!dst || size == 0) return 0;
  if (!src) {
    dst[0] = 0;
    return 0;
  }
  _LocaleDriverState* state = state_of(locale);
  unsigned n = copy_bounded(dst, src, size);
  if (!state) return static_cast<short>(n);
  DiagScope scope(state->diag, "UTF8_StemCopy", src, state->langName);
  size_t whole = strlen(reinterpret_cast<const char*>(src));
  if (state->checkUtf8 &&
      !Utf8Valid(src, static_cast<int>(whole < 0x7FFFFFF0u ? whole : 0x7FFFFFF0u))) {
    ReportToEngine(PEL_LEVEL_BAD_INPUT, "StemCpy received a word not in UTF-8:");
    ReportToEngine(PEL_LEVEL_BAD_INPUT, reinterpret_cast<const char*>(src));
    return static_cast<short>(n);
  }
  if (state->langCode > LANG_NO_KIT_DATA || n < 2 || n > 32 ||
      UTF8_IsForeignWord(state->langCode, dst) || !state->stemsOn)
    return static_cast<short>(n);
  // A word that already is a stem form goes back without its marker and
  // suffix, and is never stemmed again.
  if (n >= 6 && dst[n - 4] == 0xC2 && dst[n - 3] == 0x80) {
    if (state->tokenizeMode == 6) {
      char suffix[3] = {static_cast<char>(dst[n - 2]),
                        static_cast<char>(dst[n - 1]), 0};
      snprintf(state->langId, sizeof state->langId, "%s", suffix);
    }
    dst[n - 4] = 0;
    return static_cast<short>(n - 4);
  }
  if (state->logFile) UTF8_LogFormat(__LINE__, "StemCopy: src=<%s> ", src);
  uchar* stems[STEMS_MAX];
  short found = engine_stems(state, locale, src, stems);
  unsigned length = n;
  if (found > 0) length = copy_bounded(dst, stems[0], size);
  free_stems(stems, found);
  if (state->logFile)
    UTF8_LogFormat(__LINE__, "stem=<%s>\tin %s(%d).\n", dst, state->langName,
                   state->langCode);
  return static_cast<short>(length);
}

short UTF8_Stem(_Locale* locale, const uchar* word, _PelWordListOut** out) {
  if (!out) return 0;
  *out = nullptr;
  _LocaleDriverState* state = state_of(locale);
  if (!state || !word) return 0;
  uchar* stems[STEMS_MAX];
  short found = engine_stems(state, locale, word, stems);
  if (found < 1) return 0;
  const uchar* stem = stems[0];
  unsigned cp = 0;
  bool usable = UTF8_GetNextChar(stem, nullptr, cp) > 0 &&
                strcmp(state->langSuffix, "un") != 0 &&
                !UTF8_IsForeignChar(state->langCode, cp) &&
                (UTF8_CharClass(cp) & UNITAB_ALPHA);
  _PelWordListOut* list = nullptr;
  if (usable) {
    bool marked = state->langCode < LANG_KOREAN ||
                  state->langCode > LANG_TRADITIONAL_CHINESE;
    size_t len = strlen(reinterpret_cast<const char*>(stem));
    size_t suffix = strnlen(state->langSuffix, 2);
    list = static_cast<_PelWordListOut*>(kos_malloc(sizeof(_PelWordListOut)));
    char** words = static_cast<char**>(kos_malloc(2 * sizeof(char*)));
    char* text = static_cast<char*>(kos_malloc(len + 2 + suffix + 1));
    if (list && words && text) {
      memcpy(text, stem, len);
      if (marked) {
        memcpy(text + len, V_STEM_SUFFIX, 2);
        memcpy(text + len + 2, state->langSuffix, suffix);
        len += 2 + suffix;
      }
      text[len] = 0;
      words[0] = text;
      words[1] = nullptr;
      list->words = words;
      list->count = 1;
    } else {
      kos_free(list);
      kos_free(words);
      kos_free(text);
      list = nullptr;
    }
  }
  free_stems(stems, found);
  *out = list;
  return 0;
}

short UTF8_Root(_Locale* locale, const uchar* word, _PelWordListOut** out) {
  return UTF8_Stem(locale, word, out);
}

short UTF8_CharsetAutoRec(_Locale*, const uchar*, unsigned int, ...) {
  return 0;
}

bool IsMissingKitData(const ostrale::failure& f) {
  // The accessor says a file is not there with the load failure itself;
  // damaged data comes as one of its kinds (mangled, wrong syntax, ...).
  return f.error_number() == ostrale::resource_load_error ||
         f.error_number() == ostrale::file_not_found_error;
}

std::string KitFailureText(const ostrale::failure& f) {
  std::string text = f.what();
  const ostrale::resource_load_failure* load =
      dynamic_cast<const ostrale::resource_load_failure*>(&f);
  const char* file = load ? load->identification() : nullptr;
  if (file && *file && text.find(file) == std::string::npos)
    text += std::string(", file \"") + file + "\"";
  return text;
}

void DropWordStemmer(_LocaleDriverState* state) {
  if (!state || !state->stemmer) return;
  ostrale::delete_word_stemmer_resource(state->stemmer->resource);
  kos_free(state->stemmer);
  state->stemmer = nullptr;
}

int32_t PrepareWordStemmer(_LocaleDriverState* state, const char* dir) {
  int32_t e = state->langCode;
  if (state->stemmer) return e;
  std::string freq = std::string(dir ? dir : "") + "/ostdata/" +
                     state->langName + "-std.frequency-file";
  if (!file_exists(freq)) e = LANG_OTHER_SCRIPT;
  int slot = state->langIndex;
  if (slot >= 0 && slot < LANG_TABLE_ROWS && state->stemmerMissing[slot])
    return e;
  const ostrale::resource_configuration_interface* configuration =
      stemmer_configuration(state, e);
  if (!configuration || !glb_Platform) return e;
  auto* holder = static_cast<WordStemmerHolder*>(
      kos_malloc(sizeof(WordStemmerHolder)));
  if (!holder) {
    LogMsg(state->logFile,
           "Ostrale exception in UTF8_TokTokenize: insufficient memory.\n");
    return e;
  }
  try {
    holder->resource = ostrale::make_word_stemmer_resource(
        *glb_Platform, *configuration, state->langName, nullptr, false,
        ostrale::character('#'), false);
    state->stemmer = holder;
    return e;
  } catch (const std::bad_alloc&) {
    LogMsg(state->logFile,
           "Ostrale exception in UTF8_TokTokenize: insufficient memory.\n");
  } catch (const ostrale::failure& f) {
    char line[1200];
    snprintf(line, sizeof line, "Stemming capability: %s\n", KitFailureText(f).c_str());
    LogMsg(state->logFile, line);
    // Data that is not there will not come: the language goes without
    // stems, said once, instead of failing again for every buffer.
    if (IsMissingKitData(f) && slot >= 0 && slot < LANG_TABLE_ROWS) {
      state->stemmerMissing[slot] = 1;
      UTF8_LogLine(__LINE__, line);
    }
  } catch (...) {
    LogMsg(state->logFile,
           "Ostrale exception in UTF8_TokTokenize: unknown cause.\n");
  }
  kos_free(holder);
  return e;
}
