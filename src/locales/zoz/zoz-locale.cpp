// Driver entry, locale set-up and tear-down, and the small services every
// driver part uses (log file, ASCII-case comparison).
#include "zoz-locale.h"

#include <ctype.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "kose.h"
#include "ostrale-byte-stream.h"
#include "ostrale-converter.h"
#include "ostrale-facades.h"
#include "ostrale-failure.h"
#include "ostrale-file-access.h"
#include "ostrale-resource-configuration.h"
#include "zoz-config.h"
#include "zoz-diag.h"
#include "zoz-heap.h"
#include "zoz-lang.h"
#include "zoz-stem.h"
#include "zoz-stopword.h"
#include "zoz-text.h"
#include "zoz-token.h"
#include "zoz-tokenize.h"

PelErrorFunc glb_msgFnc = nullptr;
void* glb_msgArg = nullptr;
ostrale::platform* glb_Platform = nullptr;
ostrale::file_accessor* glb_Resources = nullptr;
int glb_Platform_cnt = 0;
int __zoz_debug = 0;

namespace {

// Which state belongs to which of the engine's locale records: "Stemcpy"
// and "Root" are given the record only.  Locked, as those calls may come
// while another thread opens or closes a locale.
std::mutex g_localesLock;
std::vector<std::pair<const _Locale*, _LocaleDriverState*>> g_locales;
// Counts the changes of g_locales (written under the lock): an answer found
// for a count still in force is still the answer.
std::atomic<uint64_t> g_localesVersion{0};

// Answers already found, so that "Stemcpy", called for every word, takes
// no lock: a few slots picked by the record's address, each holding a
// record, its state and the version it was found in.  A slot is written
// under the lock only; its sequence is odd while it is written, so a reader
// that sees the same even sequence before and after has read one whole
// answer.
struct KnownLocale {
  std::atomic<unsigned> sequence{0};
  std::atomic<const _Locale*> locale{nullptr};
  std::atomic<_LocaleDriverState*> state{nullptr};
  std::atomic<uint64_t> version{~uint64_t(0)};
};
constexpr unsigned kKnownSlots = 16;
KnownLocale g_known[kKnownSlots];

KnownLocale& known_slot(const _Locale* locale) {
  const uint64_t a = reinterpret_cast<uintptr_t>(locale);
  return g_known[(a * 0x9E3779B97F4A7C15ull) >> 60];  // 4 bits: 16 slots
}

// Under the lock.
void remember_answer(KnownLocale& slot, const _Locale* locale,
                     _LocaleDriverState* state, uint64_t version) {
  const unsigned s = slot.sequence.load(std::memory_order_relaxed);
  slot.sequence.store(s + 1, std::memory_order_relaxed);
  // Release stores: a reader that sees one of them also sees the odd sequence.
  slot.locale.store(locale, std::memory_order_release);
  slot.state.store(state, std::memory_order_release);
  slot.version.store(version, std::memory_order_release);
  slot.sequence.store(s + 2, std::memory_order_release);
}

// True with *state when the slot holds the record's answer of the version
// in force.
bool known_answer(const KnownLocale& slot, const _Locale* locale,
                  _LocaleDriverState** state) {
  const uint64_t version = g_localesVersion.load(std::memory_order_acquire);
  const unsigned before = slot.sequence.load(std::memory_order_acquire);
  if (before & 1u) return false;
  // Acquire loads: the second reading of the sequence stays after them.
  const _Locale* l = slot.locale.load(std::memory_order_acquire);
  _LocaleDriverState* s = slot.state.load(std::memory_order_acquire);
  const uint64_t v = slot.version.load(std::memory_order_acquire);
  if (slot.sequence.load(std::memory_order_relaxed) != before) return false;
  if (l != locale || v != version) return false;
  *state = s;
  return true;
}

void remember_locale(const _Locale* locale, _LocaleDriverState* state) {
  std::lock_guard<std::mutex> hold(g_localesLock);
  g_locales.emplace_back(locale, state);
  g_localesVersion.fetch_add(1, std::memory_order_release);
}

void forget_locale(const _LocaleDriverState* state) {
  std::lock_guard<std::mutex> hold(g_localesLock);
  g_locales.erase(std::remove_if(g_locales.begin(), g_locales.end(),
                                 [state](const auto& e) { return e.second == state; }),
                  g_locales.end());
  g_localesVersion.fetch_add(1, std::memory_order_release);
}

}  // namespace

_LocaleDriverState* UTF8_StateOfLocale(const _Locale* locale) {
  KnownLocale& slot = known_slot(locale);
  _LocaleDriverState* state = nullptr;
  if (known_answer(slot, locale, &state)) return state;
  std::lock_guard<std::mutex> hold(g_localesLock);
  // The latest opening of a record wins.
  for (auto it = g_locales.rbegin(); it != g_locales.rend(); ++it)
    if (it->first == locale) {
      state = it->second;
      break;
    }
  remember_answer(slot, locale, state,
                  g_localesVersion.load(std::memory_order_relaxed));
  return state;
}

namespace {
// Writes since the log file last wrapped, shared by every locale.  Atomic so
// that locales logging from several threads do not race on it.
std::atomic<int> g_logWrites{0};
}  // namespace

void LogMsg(FILE* file, const char* text) {
  if (!file || !text || !*text) return;
  if (g_logWrites.load() > 1000) {
    // Wrap: overwrite from the start, without truncating.
    g_logWrites.store(0);
    fseek(file, 0, SEEK_SET);
    fflush(file);
  }
  ++g_logWrites;
  fprintf(file, "%s", text);
  fflush(file);
}

void LogMsgf(FILE* file, const char* format, ...) {
  if (!file) return;
  char line[4096];
  va_list ap;
  va_start(ap, format);
  vsnprintf(line, sizeof line, format, ap);
  va_end(ap);
  LogMsg(file, line);
}

int StrSame(const uchar* a, const uchar* b) {
  if (!a || !b) return a == b;
  for (; *a && *b; ++a, ++b) {
    if (*a == *b) continue;
    if (*a < 0x80 && *b < 0x80 && tolower(*a) == tolower(*b)) continue;
    return 0;
  }
  return *a == *b;
}

namespace {

template <typename F>
PelAttrWord fn(F* f) {
  return reinterpret_cast<PelAttrWord>(f);
}

PelAttrWord text(const char* t) { return reinterpret_cast<PelAttrWord>(t); }

}  // namespace

PelAttrWord UTF8_LocAttributes[] = {
    text("Locale"),
    text("Multithreading"), 2,
    text("DriverNew"), fn(UTF8_DrvNew),
    text("DriverFree"), fn(UTF8_DrvFree),
    text("MajorVersion"), 5,
    text("MinorVersion"), 0,
    text("Name"), text(ZOZ_DRIVER_NAME),
    text("APIVersion"), 17,
    text("TokenizeCap"), 0x22ae,
    text("LocaleInit"), fn(UTF8_LocaleInit),
    text("LocaleDestroy"), fn(UTF8_LocaleDestroy),
    text("Ctype"), fn(UTF8_Ctype),
    text("Uppercpy"), fn(UTF8_UpperCopy),
    text("Lowercpy"), fn(UTF8_LowerCopy),
    text("ToUpper"), fn(UTF8_ToUpper),
    text("ToLower"), fn(UTF8_ToLower),
    text("TokInit"), fn(UTF8_TokInit),
    text("TokTokenize"), fn(UTF8_TokTokenize),
    text("TokTokenFree"), fn(UTF8_TokTokenizeOutFree),
    text("TokFree"), fn(UTF8_TokFree),
    text("strcmp"), fn(UTF8_StrCmp),
    text("strncmp"), fn(UTF8_StrNCmp),
    text("stricmp"), fn(UTF8_StrICmp),
    text("strnicmp"), fn(UTF8_StrNICmp),
    text("Root"), fn(UTF8_Root),
    text("Stemcpy"), fn(UTF8_StemCopy),
    text("SortValue"), fn(UTF8_SortValue),
    text("OrdinalChar"), fn(UTF8_OrdinalChar),
    text("CharsetAutoRec"), fn(UTF8_CharsetAutoRec),
    0,
};

short UTF8_DrvNew(void**, short, const char**, const char** pairs) {
  if (!pairs) return 0;
  for (; pairs[0]; pairs += 2) {
    if (strcmp(pairs[0], "ERRFUNC") == 0)
      glb_msgFnc = reinterpret_cast<PelErrorFunc>(
          reinterpret_cast<uintptr_t>(pairs[1]));
    else if (strcmp(pairs[0], "ERRARG") == 0)
      glb_msgArg = const_cast<char*>(pairs[1]);
  }
  return 0;
}

short UTF8_DrvFree(void*) { return 0; }

namespace {

const char* record_text(const _PelTextRec* rec) {
  return rec && rec->text ? rec->text : "";
}

const char* locale_dir(const _Locale* locale) {
  return locale ? record_text(locale->directoryRec) : "";
}

const char* locale_language(const _Locale* locale) {
  if (!locale || !locale->languageRec || !locale->languageRec->language)
    return "";
  return locale->languageRec->language;
}

void copy_field(char* dst, size_t size, const char* src) {
  snprintf(dst, size, "%s", src ? src : "");
}

void log_both(_LocaleDriverState* state, int sourceLine, const char* line) {
  LogMsg(state->logFile, line);
  UTF8_LogLine(sourceLine, line);
}

void read_options(_LocaleDriverState* state, const char* options,
                  const std::string& driverDir) {
  auto has = [options](const char* o) { return strstr(options, o) != nullptr; };
  if (has("-no_index")) __zoz_debug = 1;
  state->simpleTokens = has("-simple_tokens");
  LocPostTokInit(driverDir.c_str());
  state->checkUtf8 = has("-no_badfiles");
  state->stems501 = has("-501");
  state->singleCharacter = has("-single_character");
  state->pelFeatures = !has("-no_pelfeatures");
  state->posOn = !has("-no_pos");
  state->stemsOn = 1;
  if (has("-no_stems")) state->stemsOn = state->posOn = 0;
  state->multiStems = !has("-no_multistems");
  state->nounPhrases = !has("-no_nps");
  if (has("-log")) {
    state->logFileName = kos_tempnam(nullptr, "Morvl", nullptr);
    if (state->logFileName) state->logFile = fopen(state->logFileName, "wb");
  }
  state->filterPunct = has("-filter_punct");
}

// A language whose frequency file is missing is tokenized without the kit.
void check_frequency_files(const char* dir) {
  for (int row = 1; row < LANG_END_ROW && ostraleLang[row].code[0]; ++row) {
    if (ostraleLang[row].langCode >= LANG_NO_KIT_DATA) continue;
    std::string path = std::string(dir) + "/ostdata/" + ostraleLang[row].name +
                       "-std.frequency-file";
    struct stat st;
    if (kos_stat(path.c_str(), &st) == 0) continue;
    char line[1200];
    snprintf(line, sizeof line, "couldn't find required files at %s%c%s for %s.",
             dir, '/', "ostdata", ostraleLang[row].name);
    UTF8_LogLine(__LINE__, line);
  }
}

// The locale's own default-language row: other locales tokenizing while
// this one opens keep theirs.
void choose_default_language(_LocaleDriverState* state, const char* language) {
  _OstraleLang& row0 = state->defaultLang;
  row0 = ostraleLang[0];
  for (int row = 0; row < LANG_END_ROW && ostraleLang[row].code[0]; ++row) {
    if (strcasecmp(ostraleLang[row].suffix, language) != 0) continue;
    row0.langCode = ostraleLang[row].langCode;
    row0.name = ostraleLang[row].name;
    row0.suffix = ostraleLang[row].suffix;
    return;
  }
}

// The kit's platform over a file accessor on the kit data directory, shared
// by every locale and counted by its users; every lock of it is enabled.
void acquire_shared_platform(_LocaleDriverState* state, const char* dir) {
  if (!glb_Platform) {
    std::string data = std::string(dir) + "/ostdata";
    glb_Resources = new ostrale::file_accessor(data.c_str());
    try {
      glb_Platform = new ostrale::platform(*glb_Resources,
                                           ostrale::platform_threading_enabled);
    } catch (...) {
      delete glb_Resources;
      glb_Resources = nullptr;
      throw;
    }
    glb_Platform_cnt = 0;
  }
  ++glb_Platform_cnt;
  state->platformUser = 1;
}

void release_shared_platform(_LocaleDriverState* state) {
  if (!state->platformUser) return;
  state->platformUser = 0;
  if (--glb_Platform_cnt > 0) return;
  glb_Platform_cnt = 0;
  delete glb_Platform;
  glb_Platform = nullptr;
  delete glb_Resources;
  glb_Resources = nullptr;
}

void make_locale_objects(_LocaleDriverState* state) {
  state->ccjStdConfig = new ostrale::cd_enabled_ccj_file_configuration("std");
  state->stdConfig = new ostrale::file_configuration("std");
  state->expandedConfig = new ostrale::file_configuration("expanded");
  state->derivConfig = new ostrale::file_configuration("deriv");
  state->decoder = new ostrale::x_to_unicode_converter("utf_8");
  state->encoder = new ostrale::unicode_to_x_converter("utf_8");
  state->byteStream = new ostrale::byte_array_byte_stream();
  try {
    state->generator = new ostrale::plain_text_generator(
        *state->stdConfig, *glb_Platform, *state->byteStream, false);
  } catch (const ostrale::failure& f) {
    // A data directory without the generator's files still serves the
    // driver's own tokenizer; only damaged data ends the opening.
    if (!IsMissingKitData(f)) throw;
    char line[1200];
    snprintf(line, sizeof line, "Ostrale code %s\n", KitFailureText(f).c_str());
    LogMsg(state->logFile, line);
    UTF8_LogLine(__LINE__, line);
  }
}

// The kit's part of the opening: 0, -22 or -199.
short open_kit(_LocaleDriverState* state, const char* dir) {
  try {
    acquire_shared_platform(state, dir);
    make_locale_objects(state);
    if (UTF8_OpenKitHook) UTF8_OpenKitHook();
    return 0;
  } catch (const std::bad_alloc&) {
    ReportInternalError(state, "Ostrale code: insufficient memory.");
    return ZOZ_NO_MEMORY;
  } catch (const ostrale::failure& f) {
    LogMsgf(state->logFile, "Ostrale code %s\n", KitFailureText(f).c_str());
    return ZOZ_KIT_FAILURE;
  } catch (...) {
    ReportInternalError(state, "Language data init failed. ");
    return ZOZ_KIT_FAILURE;
  }
}

// *made receives the state as soon as it exists, so that the caller can
// clear its record when the opening fails part way.
short locale_init(_Locale* locale, void** context, _LocaleDriverState** made) {
  infheap* heap = INF_HEAP_get("morvel", 0, 0);
  if (!heap) return ZOZ_NO_MEMORY;
  auto* state = static_cast<_LocaleDriverState*>(
      INF_HEAP_alloc(heap, sizeof(_LocaleDriverState)));
  if (!state) {
    ReportInternalError(nullptr, "UTF8_LocaleInit ");
    INF_HEAP_destroy(heap);  // no state holds it
    return ZOZ_NO_MEMORY;
  }
  memset(state, 0, sizeof *state);
  if (context) *context = state;
  *made = state;
  state->heap = heap;
  state->outOfMemory = 0;
  remember_locale(locale, state);

  auto* diag = static_cast<_LocaleDiagStruct*>(kos_malloc(sizeof(_LocaleDiagStruct)));
  if (!diag) {
    ReportInternalError(nullptr, "UTF8_LocaleInit ");
    return ZOZ_NO_MEMORY;
  }
  memset(diag, 0, sizeof *diag);
  char options[ZOZ_OPTION_TEXT_MAX + 1];
  copy_field(options, sizeof options,
             locale ? record_text(locale->optionRec) : "");
  ZDiagPkgInit(0, "UTF8_LocaleInit ");
  ZDiagInitSignalHandler();
  ZDiagRegisterCallback(ZOZ_DIAG_PACKAGE, UTF8_DiagDumpStatus, diag);
  state->diag = diag;
  state->diagRegistered = 1;
  UTF8_DiagEnter(diag, "UTF8_LocaleInit",
                 reinterpret_cast<const uchar*>(locale ? record_text(locale->optionRec) : ""),
                 nullptr);

  copy_field(state->encodingName, sizeof state->encodingName, "utf_8");
  const char* dir = locale_dir(locale);
  read_options(state, options, std::string(dir) + "/zoz/");
  check_frequency_files(dir);
  choose_default_language(state, locale_language(locale));
  const _OstraleLang& row0 = state->defaultLang;
  copy_field(state->defaultSuffix, sizeof state->defaultSuffix, row0.suffix);
  copy_field(state->langId, sizeof state->langId, state->defaultSuffix);
  copy_field(state->langName, sizeof state->langName, row0.name);
  copy_field(state->langSuffix, sizeof state->langSuffix, row0.suffix);
  state->langCode = row0.langCode;
  state->langIndex = 0;
  UTF8_LogLine(__LINE__, "Initializing Ostrale code...\n");

  short status = open_kit(state, dir);
  if (status != 0) return status;

  char line[256];
  snprintf(line, sizeof line,
           "Zoz locale uses <%s>, which is <%s>, as the default language.\n",
           state->defaultSuffix, state->langName);
  log_both(state, __LINE__, line);
  UTF8_StopWordsNew();
  state->stopwordUser = 1;
  UTF8_DiagExit(diag);
  return 0;
}

template <typename T>
void delete_kit_object(T*& object) {
  delete object;
  object = nullptr;
}

}  // namespace

void (*UTF8_OpenKitHook)(void) = nullptr;

short UTF8_LocaleInit(_Locale* locale, void** context) {
  _LocaleDriverState* state = nullptr;
  short status;
  try {
    status = locale_init(locale, context, &state);
  } catch (const std::bad_alloc&) {
    // Out of memory in the option and path handling is no failure of the
    // kit's data.
    ReportInternalError(state, "Ostrale code: insufficient memory.");
    status = ZOZ_NO_MEMORY;
  } catch (...) {
    ReportInternalError(state, "Language data init failed. ");
    status = ZOZ_KIT_FAILURE;
  }
  // The record named the engine's option text, which the engine may free
  // once the opening has failed; the registered dump must not read it.
  if (status != 0 && state) UTF8_DiagClear(state->diag);
  return status;
}

short UTF8_LocaleDestroy(_Locale*, void* context) {
  UTF8_LogLine(__LINE__, "UTF8_LocaleDestroy, closing locale session...\n");
  auto* state = static_cast<_LocaleDriverState*>(context);
  if (!state) {
    // Without a state this locale took no share of anything.
    return 0;
  }
  bool stopwordUser = state->stopwordUser;
  bool diagRegistered = state->diagRegistered;
  try {
    UTF8_DiagEnter(state->diag, "UTF8_LocaleDestroy",
                   reinterpret_cast<const uchar*>(""), state->langName);
    LogMsg(state->logFile, "UTF8_LocaleDestroy closes locale session.\n");
    if (state->logFile) {
      fclose(state->logFile);
      state->logFile = nullptr;
    }
    if (state->logFileName) {
      remove(state->logFileName);
      kos_free(state->logFileName);
      state->logFileName = nullptr;
    }
    TokenTextPoolFree(state);
    if (state->tokenOut) {
      kos_free(state->tokenOut->tokens);
      kos_free(state->tokenOut);
      state->tokenOut = nullptr;
    }
    DropWordStemmer(state);
    delete_kit_object(state->generator);
    delete_kit_object(state->byteStream);
    release_shared_platform(state);
    delete_kit_object(state->ccjStdConfig);
    delete_kit_object(state->stdConfig);
    delete_kit_object(state->expandedConfig);
    delete_kit_object(state->derivConfig);
    delete_kit_object(state->decoder);
    delete_kit_object(state->encoder);
  } catch (...) {
    ReportInternalError(nullptr, "UTF8_LocaleDestroy");
  }
  forget_locale(state);
  _LocaleDiagStruct* diag = state->diag;
  state->diag = nullptr;
  if (diagRegistered) ZDiagUnRegisterCallback(ZOZ_DIAG_PACKAGE, diag);
  kos_free(diag);
  infheap* heap = state->heap;
  if (heap && heap->magic == INF_HEAP_MAGIC) {
    INF_HEAP_free(heap, state);
    INF_HEAP_destroy(heap);
  }
  if (stopwordUser) UTF8_StopWordsFree();
  if (diagRegistered) ZDiagPkgTerm();
  return 0;
}
