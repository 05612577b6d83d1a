// The driver's language table: engine language codes, the driver's language
// numbers (LangCode), the kit's language names and the data suffixes.
#ifndef ZOZ_LANG_H
#define ZOZ_LANG_H

#include <cstdint>

// The driver's language number; it decides how a buffer is tokenized, which
// stemmer configuration serves it and which characters are foreign to it.
typedef int32_t LangCode;

// Numbers the driver branches on by name.
enum : LangCode {
    LANG_ENGLISH = 1,
    LANG_LAST_WESTERN = 12,      // 2-12: the other Western European languages
    LANG_KOREAN = 13,
    LANG_JAPANESE = 14,
    LANG_SIMPLIFIED_CHINESE = 15,
    LANG_TRADITIONAL_CHINESE = 16,
    LANG_CJK_OTHER = 17,         // no row holds it
    LANG_CZECH = 18,
    LANG_GREEK = 19,
    LANG_RUSSIAN = 23,
    LANG_TURKISH = 24,
    LANG_ARABIC = 25,
    LANG_HEBREW = 26,
    LANG_THAI = 27,
    LANG_NO_KIT_DATA = 28,       // 28 and above: no kit data, no stemmer
    LANG_LATIN_EXT_A = 31,       // Latin scripts with extended letters
    LANG_LATIN_EXT_B = 32,       // as 31, with the Baltic letters
    LANG_CYRILLIC = 33,
    LANG_ASCII_BASED = 36,
    LANG_OTHER_SCRIPT = 37       // also the answer for an unknown code
};

// One row of the table.  Row 0 is the default-language row: each locale
// holds its own copy of it, into which its set-up copies the number, name
// and suffix of the row of its language; the table's row 0 stays as built.
struct _OstraleLang {
    const char* code;    // engine language code, compared case-insensitively
    LangCode langCode;
    const char* name;    // kit language name ("english")
    const char* suffix;  // data suffix; "un" for no data of its own
};

enum { LANG_TABLE_ROWS = 102, LANG_END_ROW = LANG_TABLE_ROWS - 1 };

extern _OstraleLang ostraleLang[LANG_TABLE_ROWS];

struct _LocaleDriverState;

// Row of the buffer's language code state->langId: stores the row in
// state->langIndex (0 when none matches) and returns its LangCode (row 0's
// from the state's default-language row), or 37.
LangCode GetLangID(_LocaleDriverState* state);

// Suffix / kit name of the first row whose code equals code, else row 0's:
// the table's own, or, given a state, the state's default-language row.
const char* GetLangSuffix(const char* code);
const char* GetLangName(const char* code);
const char* GetLangSuffix(const _LocaleDriverState* state, const char* code);
const char* GetLangName(const _LocaleDriverState* state, const char* code);

// The row as a locale sees it: row 0 is the state's default-language row.
const _OstraleLang& LangRowOf(const _LocaleDriverState* state, int row);

// First row whose code equals code (case-insensitively), or -1; the end
// marker is never compared.
int FindLangRow(const char* code);

#endif
