// The language table and its three lookups.
#include "zoz-lang.h"

#include <strings.h>

#include "zoz-state.h"

// Rows are searched in order and the first match wins, so the later rows of
// a code that stands twice ("ar", "pa", "ne", "div") are reached by no code.
// The row number is also the language's stopword-list slot.
_OstraleLang ostraleLang[LANG_TABLE_ROWS] = {
    /*   0 */ {"all", 36, "ascii-based", "un"},
    /*   1 */ {"en", 1, "english", "en"},
    /*   2 */ {"nb", 2, "bokmal", "nb"},
    /*   3 */ {"da", 3, "danish", "da"},
    /*   4 */ {"nl", 4, "dutch", "nl"},
    /*   5 */ {"fi", 5, "finnish", "fi"},
    /*   6 */ {"fr", 6, "french", "fr"},
    /*   7 */ {"de", 7, "german", "de"},
    /*   8 */ {"it", 8, "italian", "it"},
    /*   9 */ {"nn", 9, "nynorsk", "nn"},
    /*  10 */ {"pt", 10, "portuguese", "pt"},
    /*  11 */ {"es", 11, "spanish", "es"},
    /*  12 */ {"sv", 12, "swedish", "sv"},
    /*  13 */ {"zh", 15, "simplified-chinese", "zh"},
    /*  14 */ {"zt", 16, "traditional-chinese", "zt"},
    /*  15 */ {"ja", 14, "japanese", "ja"},
    /*  16 */ {"ko", 13, "korean", "ko"},
    /*  17 */ {"ar", 25, "arabic", "ar"},
    /*  18 */ {"cs", 18, "czech", "cs"},
    /*  19 */ {"el", 19, "greek", "el"},
    /*  20 */ {"he", 26, "hebrew", "he"},
    /*  21 */ {"hu", 20, "hungarian", "hu"},
    /*  22 */ {"pl", 21, "polish", "pl"},
    /*  23 */ {"ro", 22, "romanian", "ro"},
    /*  24 */ {"ru", 23, "russian", "ru"},
    /*  25 */ {"tr", 24, "turkish", "tr"},
    /*  26 */ {"af", 31, "afrikaans", "un"},
    /*  27 */ {"sq", 30, "albanian", "un"},
    /*  28 */ {"ar", 37, "armenian", "un"},
    /*  29 */ {"bn", 34, "bengali", "un"},
    /*  30 */ {"eu", 30, "basque", "un"},
    /*  31 */ {"be", 33, "belarusian", "be"},
    /*  32 */ {"bg", 33, "bulgarian", "bg"},
    /*  33 */ {"ca", 30, "catalan", "ca"},
    /*  34 */ {"hr", 31, "croatian", "hr"},
    /*  35 */ {"chr", 37, "cherokee", "un"},
    /*  36 */ {"hi", 34, "hindi", "un"},
    /*  37 */ {"gez", 37, "ethiopic", "un"},
    /*  38 */ {"et", 32, "estonian", "un"},
    /*  39 */ {"ka", 37, "georgian", "un"},
    /*  40 */ {"gu", 37, "gujarati", "un"},
    /*  41 */ {"pa", 34, "panjabi", "un"},
    /*  42 */ {"is", 30, "icelandic", "un"},
    /*  43 */ {"id", 29, "indonesian", "un"},
    /*  44 */ {"kn", 34, "kannada", "un"},
    /*  45 */ {"km", 37, "khmer", "un"},
    /*  46 */ {"lo", 37, "lao", "un"},
    /*  47 */ {"lv", 32, "latvian", "un"},
    /*  48 */ {"lt", 32, "lithuanian", "un"},
    /*  49 */ {"ms", 29, "malay", "un"},
    /*  50 */ {"mk", 33, "macedonia", "un"},
    /*  51 */ {"ml", 34, "malayalm", "un"},
    /*  52 */ {"mm", 37, "mongolian", "un"},
    /*  53 */ {"bms", 37, "myanmar", "un"},
    /*  54 */ {"or", 34, "oriya", "un"},
    /*  55 */ {"phi", 37, "philippinese", "un"},
    /*  56 */ {"fa", 37, "farsi", "un"},
    /*  57 */ {"si", 34, "sinhala", "un"},
    /*  58 */ {"sr", 31, "serbian", "un"},
    /*  59 */ {"sk", 31, "slovak", "un"},
    /*  60 */ {"sl", 31, "slovenian", "un"},
    /*  61 */ {"sw", 31, "swahili", "un"},
    /*  62 */ {"syr", 37, "syriac", "un"},
    /*  63 */ {"ta", 34, "tamil", "un"},
    /*  64 */ {"te", 37, "tegulu", "un"},
    /*  65 */ {"th", 27, "thai", "th"},
    /*  66 */ {"div", 34, "dhivehi", "un"},
    /*  67 */ {"bo", 37, "tibetan", "un"},
    /*  68 */ {"uk", 33, "ukrainian", "un"},
    /*  69 */ {"vi", 35, "vietnamese", "un"},
    /*  70 */ {"zu", 31, "IsiZulu", "un"},
    /*  71 */ {"ts", 31, "XiTsonga", "un"},
    /*  72 */ {"nde", 31, "IsiNdebele", "un"},
    /*  73 */ {"xh", 31, "IsiXhosa", "un"},
    /*  74 */ {"st", 31, "Sesotho", "un"},
    /*  75 */ {"stl", 31, "SesothoSaLeboa", "un"},
    /*  76 */ {"tn", 31, "SeTswana", "un"},
    /*  77 */ {"ss", 31, "SiSwati", "un"},
    /*  78 */ {"ven", 31, "TsiVenda", "un"},
    /*  79 */ {"rm", 31, "Rhaeto-Romance", "un"},
    /*  80 */ {"ps", 37, "Pashto", "un"},
    /*  81 */ {"ur", 37, "Urdu", "un"},
    /*  82 */ {"fo", 31, "Faroese", "un"},
    /*  83 */ {"fy", 30, "Frisian", "un"},
    /*  84 */ {"mt", 30, "Maltese", "un"},
    /*  85 */ {"cy", 30, "Welsh", "un"},
    /*  86 */ {"lb", 31, "Luxembourgish", "un"},
    /*  87 */ {"kl", 30, "Greenlandic", "un"},
    /*  88 */ {"so", 30, "Somalia", "un"},
    /*  89 */ {"hau", 31, "Hausa", "un"},
    /*  90 */ {"se", 31, "Sami", "un"},
    /*  91 */ {"br", 30, "Breton", "un"},
    /*  92 */ {"ne", 34, "Nepali", "un"},
    /*  93 */ {"ne", 37, "Esperanto", "un"},
    /*  94 */ {"gl", 31, "Galician", "un"},
    /*  95 */ {"ku", 37, "Kurdish", "un"},
    /*  96 */ {"yi", 37, "Yiddish", "un"},
    /*  97 */ {"ga", 30, "Gaelic", "un"},
    /*  98 */ {"pa", 34, "Gurmukhi", "un"},
    /*  99 */ {"div", 37, "Thanna", "un"},
    /* 100 */ {"un", 30, "Unknown", "un"},
    /* 101 */ {"", 37, "", "un"},  // end marker
};

int FindLangRow(const char* code) {
    if (code == nullptr) return -1;
    for (int row = 0; row < LANG_END_ROW && ostraleLang[row].code[0] != '\0'; ++row) {
        if (strcasecmp(ostraleLang[row].code, code) == 0) return row;
    }
    return -1;
}

const char* GetLangSuffix(const char* code) {
    int row = FindLangRow(code);
    return ostraleLang[row < 0 ? 0 : row].suffix;
}

const char* GetLangName(const char* code) {
    int row = FindLangRow(code);
    return ostraleLang[row < 0 ? 0 : row].name;
}

const _OstraleLang& LangRowOf(const _LocaleDriverState* state, int row) {
    if (row <= 0 || row >= LANG_TABLE_ROWS) return state ? state->defaultLang : ostraleLang[0];
    return ostraleLang[row];
}

const char* GetLangSuffix(const _LocaleDriverState* state, const char* code) {
    return LangRowOf(state, FindLangRow(code)).suffix;
}

const char* GetLangName(const _LocaleDriverState* state, const char* code) {
    return LangRowOf(state, FindLangRow(code)).name;
}

LangCode GetLangID(_LocaleDriverState* state) {
    state->langIndex = 0;
    int row = FindLangRow(state->langId);
    if (row < 0) return LANG_OTHER_SCRIPT;
    state->langIndex = row;
    return LangRowOf(state, row).langCode;
}
