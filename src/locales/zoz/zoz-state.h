// The per-locale driver state and the objects every open locale shares.
#ifndef ZOZ_STATE_H
#define ZOZ_STATE_H

#include <stdint.h>
#include <stdio.h>

#include "pel-records.h"
#include "zoz-lang.h"

typedef unsigned char uchar;

namespace ostrale {
class platform;
class file_accessor;
class file_configuration;
class cd_enabled_ccj_file_configuration;
class byte_array_byte_stream;
class plain_text_generator;
class x_to_unicode_converter;
class unicode_to_x_converter;
class word_stemmer_resource_interface;
}  // namespace ostrale

struct _LocaleDiagStruct;
struct infheap;
struct TokenTextPool;

// Holds the word-stemmer resource of the locale's current language.
struct WordStemmerHolder {
  ostrale::word_stemmer_resource_interface* resource;
};

// Zero-filled at set-up; every text field is NUL-terminated.
struct _LocaleDriverState {
  char* logFileName;              // temporary log file (kos_tempnam), or null
  FILE* logFile;                  // open log file, or null without "-log"
  char langName[32];              // kit language name of the current language
  int32_t langIndex;              // row in the language table, stopword slot
  int32_t langCode;               // LangCode of the current language
  char langId[32];                // language code of the current buffer
  char langSuffix[4];             // data suffix ("un" when no data)
  char defaultSuffix[32];         // data suffix of the default language
  char encodingName[12];          // "utf_8"
  int32_t tokenizeMode;           // mode of the last TokInit
  uint8_t simpleTokens;           // "-simple_tokens"
  uint8_t checkUtf8;              // "-no_badfiles"
  uint8_t singleCharacter;        // "-single_character"
  uint8_t stems501;               // "-501"
  uint8_t nounPhrases;            // cleared by "-no_nps"
  uint8_t pelFeatures;            // cleared by "-no_pelfeatures"
  uint8_t outOfMemory;            // the token array could not grow
  _PelTokenizeOut* tokenOut;      // output record, null until first tokenize
  int32_t tokenCapacity;          // capacity of tokenOut->tokens in records
  int32_t tokenStorage;           // records allocated (tokenCapacity or more)
  _LocaleDiagStruct* diag;        // diagnostics record
  infheap* heap;                  // private heap holding this state
  int32_t position;               // running token position in the buffer
  ostrale::cd_enabled_ccj_file_configuration* ccjStdConfig;
  ostrale::file_configuration* stdConfig;
  ostrale::file_configuration* expandedConfig;
  ostrale::file_configuration* derivConfig;
  ostrale::byte_array_byte_stream* byteStream;
  ostrale::plain_text_generator* generator;
  ostrale::x_to_unicode_converter* decoder;
  ostrale::unicode_to_x_converter* encoder;
  WordStemmerHolder* stemmer;     // made on first use for the language
  uint8_t multiStems;             // cleared by "-no_multistems"
  uint8_t stemsOn;                // cleared by "-no_stems"
  uint8_t posOn;                  // cleared by "-no_pos" and "-no_stems"
  uint8_t filterPunct;            // "-filter_punct"
  // What this locale holds of the shared objects, so that closing a locale
  // whose opening failed part way gives back exactly its own share.
  uint8_t diagRegistered;         // diagnostics package and dump callback
  uint8_t platformUser;           // counted in glb_Platform_cnt
  uint8_t stopwordUser;           // counted as a stopword-list user
  TokenTextPool* textPool;        // the record texts of the current buffer
  // This locale's default-language row (row 0 of the language table as it
  // sees it), set when it opens.
  _OstraleLang defaultLang;
  // Languages (by row) whose stemmer data is missing: they go without stems
  // and are not asked for again.
  uint8_t stemmerMissing[LANG_TABLE_ROWS];
  // Languages (by row) whose analysis failed once: the diagnostics log has
  // named the failure and is not told again.
  uint8_t analysisFailed[LANG_TABLE_ROWS];
};

// Process-wide objects, set while drivers and locales are set up and torn
// down (one thread at a time) and only read otherwise.
extern PelErrorFunc glb_msgFnc;
extern void* glb_msgArg;
extern ostrale::platform* glb_Platform;
extern ostrale::file_accessor* glb_Resources;
extern int glb_Platform_cnt;
extern int __zoz_debug;  // "-no_index" seen: tokenize hands back no records

// Writes text to a locale's log file; wraps the file after 1001 writes.
void LogMsg(FILE* file, const char* text);
// Formats a line (at most 4095 bytes) and writes it with LogMsg.
void LogMsgf(FILE* file, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// 1 when a and b are equal ignoring the case of ASCII letters, else 0.
int StrSame(const uchar* a, const uchar* b);

#endif
