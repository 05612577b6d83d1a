#include "zoz-stem.h"

#include <string.h>
#include <sys/stat.h>

#include <new>
#include <optional>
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
  if (cp < kRefused[0].lo) return false;  // ASCII and most Latin letters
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
  unsigned n = static_cast<unsigned>(strnlen(reinterpret_cast<const char*>(src), limit));
  memmove(dst, src, n);  // the engine may stem a word in place
  dst[n] = 0;
  return n;
}

// copy_bounded for a src of known length without a NUL before its end, in
// storage of its own.
unsigned copy_known(uchar* dst, const uchar* src, unsigned length, unsigned size) {
  const unsigned most = TOKEN_TEXT_MAX;
  unsigned limit = size - 1 < most ? size - 1 : most;
  unsigned n = length < limit ? length : limit;
  // In words, the last one overlapping: a stem is a few words long, and the
  // string instruction the compiler picks for memcpy costs more to start.
  if (n >= 8) {
    uint64_t w;
    for (unsigned i = 0; i + 8 < n; i += 8) {
      memcpy(&w, src + i, 8);
      memcpy(dst + i, &w, 8);
    }
    memcpy(&w, src + n - 8, 8);
    memcpy(dst + n - 8, &w, 8);
  } else {
    for (unsigned i = 0; i < n; ++i) dst[i] = src[i];
  }
  dst[n] = 0;
  return n;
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

namespace {

// A word's characters from the locale's decoder: on the stack for a word
// within the stemmer's length limit (at most two characters a byte), else
// through the kit's conversion.
class DecodedWord {
 public:
  DecodedWord(ostrale::x_to_unicode_converter& decoder, const uchar* bytes,
              ostrale::uint length) {
    ostrale::character* local = reinterpret_cast<ostrale::character*>(local_);
    // The locale's decoder is UTF-8's, whose characters of ASCII bytes are
    // the bytes: such a word, as most are, is widened without it.
    if (length <= kLocal) {
      unsigned high = 0;
      for (ostrale::uint i = 0; i < length; ++i) {
        high |= bytes[i];
        local[i] = ostrale::character(bytes[i]);
      }
      if (high < 0x80) {
        text_ = ostrale::text(local, length);
        return;
      }
    }
    decoder.reset();
    if (decoder.unicode_string_size(length) <= kLocal) {
      text_ = ostrale::text(local,
                            decoder.convert_byte_string(bytes, length, local, true));
    } else {
      heap_.emplace(decoder, bytes, length, true);
      text_ = heap_->get_text();
    }
  }
  const ostrale::text& text() const { return text_; }

 private:
  static constexpr ostrale::uint kLocal = 2 * STEM_WORD_MAX;
  // Raw bytes: an array of characters would be zeroed for every word.
  alignas(ostrale::character) uchar local_[kLocal * sizeof(ostrale::character)];
  std::optional<ostrale::conversion_to_unicode_string> heap_;
  ostrale::text text_;
};

// One stem's bytes from the locale's encoder, a NUL after them: on the
// stack when they fit, as nearly every stem does, else through the kit's
// conversion.
class EncodedStem {
 public:
  EncodedStem(ostrale::unicode_to_x_converter& encoder, const ostrale::text& t) {
    if (encoder.byte_string_size(t) < sizeof local_) {
      length_ = encoder.convert_unicode_string(t, local_, false, true);
      local_[length_] = 0;
      bytes_ = local_;
    } else {
      heap_.emplace(encoder, t, false, true);
      bytes_ = heap_->bytes();
      length_ = heap_->length();
    }
  }
  const uchar* bytes() const { return bytes_; }
  ostrale::uint length() const { return length_; }

 private:
  uchar local_[256];
  std::optional<ostrale::conversion_to_byte_string> heap_;
  const uchar* bytes_;
  ostrale::uint length_;
};

// What a store did with a stem.
enum class Kept { kNone, kPlain, kCompound };

// A stem of ASCII characters whose lower-case forms are ASCII too, as
// nearly every stem is, lowered straight from its characters: the locale's
// encoder (UTF-8's) would write each as its byte, and UTF8_LowerCopy maps
// each byte through its table's lower-case column.  Empty (ok() false) for
// any other stem, which goes the general way.  The copy is written into
// the store's room (TOKEN_TEXT_MAX bytes), where the store takes it as it is.
class AsciiStem {
 public:
  AsciiStem(const ostrale::text& t, uchar* room) : lowered_(room) {
    const ostrale::uint n = t.length();
    // Within the copy's bound (the longest token text): the copy is whole.
    if (n == 0 || n >= TOKEN_TEXT_MAX) return;
    const ostrale::character* c = t.characters();
    bool mark = false, lowered_mark = false;
    for (ostrale::uint i = 0; i < n; ++i) {
      const unsigned code = c[i].code();
      if (code - 1u >= 0x7Fu) return;
      const unsigned lower = unitab[code].lower;
      if (lower - 1u >= 0x7Fu) return;
      lowered_[i] = static_cast<uchar>(lower);
      mark |= code == '#';
      lowered_mark |= lower == '#';
    }
    lowered_[n] = 0;
    length_ = n;
    compound_ = mark;
    lowered_compound_ = lowered_mark;
  }
  bool ok() const { return length_ != 0; }
  ostrale::uint length() const { return length_; }
  // Whether the stem's bytes hold the compound mark.
  bool compound() const { return compound_; }
  // The lower-case copy, its NUL after it, and whether it holds the mark.
  const uchar* lowered() const { return lowered_; }
  Kept kept() const { return lowered_compound_ ? Kept::kCompound : Kept::kPlain; }

 private:
  uchar* lowered_;
  ostrale::uint length_ = 0;
  bool compound_ = false;
  bool lowered_compound_ = false;
};

// The stem's lower-case copy into copy, as UTF8_LowerCopy makes it within
// its copy's size (at most the longest token text and its NUL), and
// whether the copy holds the compound mark, seen as it is written; its
// length into length.
Kept LowerCopyOfStem(uchar* copy, const uchar* bytes, size_t size, unsigned& length) {
  const size_t most = TOKEN_TEXT_MAX + 1;
  bool compound = false;
  length = UTF8_CaseCopyBytes<&UnitabEntry::lower>(
      copy, bytes, static_cast<unsigned>(size < most ? size : most),
      [&compound](uchar b) { compound = compound || b == '#'; });
  return compound ? Kept::kCompound : Kept::kPlain;
}

// GetAStem's store: each stem in a new[] copy of its size, the caller's to
// free; a copy that cannot be had leaves the stem out.
class NewStems {
 public:
  explicit NewStems(uchar** stems) : stems_(stems) {}
  short count() const { return n_; }
  Kept keep(const uchar* bytes, size_t size) {
    uchar* copy = new (std::nothrow) uchar[size];
    if (!copy) return Kept::kNone;
    stems_[n_++] = copy;
    unsigned length = 0;
    return LowerCopyOfStem(copy, bytes, size, length);
  }
  uchar* room() { return room_; }
  Kept keep(const AsciiStem& stem) {
    uchar* copy = new (std::nothrow) uchar[stem.length() + 5];
    if (!copy) return Kept::kNone;
    stems_[n_++] = copy;
    memcpy(copy, stem.lowered(), stem.length() + 1);
    return stem.kept();
  }
  void drop() {
    free_stems(stems_, n_);
    n_ = 0;
  }

 private:
  uchar** stems_;
  short n_ = 0;
  uchar room_[TOKEN_TEXT_MAX];
};

// The store of the engine's calls, which use the first stem only: it is
// kept on the stack, the others only counted, so a word takes no heap
// block for its stems.  Each stem's copy is made all the same, as
// GetAStem's next steps look at it.
class FirstStem {
 public:
  short count() const { return n_; }
  Kept keep(const uchar* bytes, size_t size) {
    uchar* copy = n_ == 0 ? first_ : other_;
    unsigned length = 0;
    const Kept kept = LowerCopyOfStem(copy, bytes, size, length);
    if (n_++ == 0) length_ = length;
    return kept;
  }
  // The first stem's copy is written in its place.
  uchar* room() { return n_ == 0 ? first_ : other_; }
  Kept keep(const AsciiStem& stem) {
    if (n_++ == 0) length_ = stem.length();
    return stem.kept();
  }
  void drop() { n_ = 0; }
  // The first stem's copy and its length: it holds no NUL before its end.
  const uchar* text() const { return first_; }
  unsigned length() const { return length_; }

 private:
  uchar first_[TOKEN_TEXT_MAX + 1];
  uchar other_[TOKEN_TEXT_MAX + 1];
  short n_ = 0;
  unsigned length_ = 0;
};

// GetAStem over a store: store.keep(bytes, size) takes each stem's encoded
// bytes and the size of its copy (its length and 5), makes the stem's
// lower-case copy and says whether it kept one and what it holds.
template <class Store>
short CollectStems(_LocaleDriverState* state, const uchar* word,
                   uchar skip_compounds, Store& store) {
  if (!state || !word || !state->stemmer ||
      !state->stemmer->resource || !state->stemsOn || !state->decoder ||
      !state->encoder)
    return 0;
  // Words not stemmed: one of ideographs only, a long one, one whose first
  // character does not decode or is refused.  That character is decoded
  // once for all these tests.
  unsigned cp = 0;
  const int first = UTF8_GetNextChar(word, nullptr, cp);
  if (first <= 0 || (is_ideograph(cp) && all_ideographs(word + first)))
    return 0;
  size_t length = strlen(reinterpret_cast<const char*>(word));
  if (length > STEM_WORD_MAX) return 0;
  if (refused_first(cp) || UTF8_IsForeignChar(state->langCode, cp)) return 0;

  DiagScope scope(state->diag, "GetAStem", word, state->langName);
  try {
    DecodedWord decoded(*state->decoder, word,
                        static_cast<ostrale::uint>(length));
    ostrale::word_stemmer_resource resource(state->stemmer->resource);
    ostrale::stem_word found(decoded.text(), ostrale::input_case_folded,
                             resource);
    for (auto it = found.first_stem(); it != found.end_stem(); ++it) {
      Kept kept;
      const AsciiStem ascii(*it, store.room());
      if (ascii.ok()) {
        if (skip_compounds && ascii.compound()) continue;
        kept = store.keep(ascii);
      } else {
        EncodedStem bytes(*state->encoder, *it);
        bool compound = memchr(bytes.bytes(), '#', bytes.length()) != nullptr;
        if (skip_compounds && compound) continue;
        kept = store.keep(bytes.bytes(), static_cast<size_t>(bytes.length()) + 5);
      }
      if (kept != Kept::kNone &&
          (state->tokenizeMode == 2 || kept == Kept::kCompound))
        break;
      if (!state->multiStems || store.count() >= STEMS_MAX) break;
    }
  } catch (...) {
    store.drop();
    throw;
  }
  return store.count();
}

// The stems of a word for the engine's calls: the state's stemmer is made
// first when the state holds none.
short engine_stems(_LocaleDriverState* state, _Locale* locale,
                   const uchar* word, FirstStem& stems) {
  if (!state->stemmer) PrepareWordStemmer(state, locale_dir(locale));
  try {
    return CollectStems(state, word, 0, stems);
  } catch (const std::bad_alloc&) {
    LogMsg(state->logFile, "Ostrale exception in stemming: insufficient memory.\n");
  } catch (const ostrale::failure& f) {
    LogMsgf(state->logFile, "Stemming capability: %s\n", KitFailureText(f).c_str());
  } catch (...) {
    LogMsg(state->logFile, "Ostrale exception in stemming: unknown cause.\n");
  }
  return 0;
}

}  // namespace

short GetAStem(_LocaleDriverState* state, const uchar* word, uchar** stems,
               uchar skip_compounds) {
  if (!stems) return 0;
  NewStems store(stems);
  return CollectStems(state, word, skip_compounds, store);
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
  if (state->checkUtf8) {
    size_t whole = strlen(reinterpret_cast<const char*>(src));
    if (!Utf8Valid(src, static_cast<int>(whole < 0x7FFFFFF0u ? whole : 0x7FFFFFF0u))) {
      ReportToEngine(PEL_LEVEL_BAD_INPUT, "StemCpy received a word not in UTF-8:");
      ReportToEngine(PEL_LEVEL_BAD_INPUT, reinterpret_cast<const char*>(src));
      return static_cast<short>(n);
    }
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
  FirstStem stems;
  short found = engine_stems(state, locale, src, stems);
  unsigned length = n;
  if (found > 0) length = copy_known(dst, stems.text(), stems.length(), size);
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
  FirstStem stems;
  short found = engine_stems(state, locale, word, stems);
  if (found < 1) return 0;
  const uchar* stem = stems.text();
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
  const char* file = nullptr;
  if (auto* load = dynamic_cast<const ostrale::resource_load_failure*>(&f))
    file = load->identification();
  else if (auto* end = dynamic_cast<const ostrale::end_of_data_file*>(&f))
    file = end->identification();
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
