// The driver's two configuration files in its directory: "ctype.cfg"
// (character classes and the characters that may not lead a token) and
// "langmap.cfg" (language names to two-letter codes).
#ifndef ZOZ_CONFIG_H
#define ZOZ_CONFIG_H

#include <cstdint>

enum {
    NOLEADING_MAX = 4096,
    LANGMAP_ROWS = 128,
    LANGMAP_CODE_BYTES = 3,    // two letters and the NUL
    LANGMAP_NAME_BYTES = 512,  // comma-separated names, NUL-terminated
    CONFIG_LINE_CHARS = 1023   // longer lines keep their first 1023 characters
};

// Code points that may not lead a token.  Every read of "ctype.cfg" appends
// the entries not yet listed; entries beyond NOLEADING_MAX are dropped.
extern uint32_t UTF8_noleading[NOLEADING_MAX];
extern int UTF8_noleading_count;

// Bitmap of the no-leading code points below 0x10000, kept beside the list
// by SetUpNoLeading; it answers while glb_NoLeadingMapped equals the list's
// count (code points above it are searched when glb_NoLeadingWide is set).
extern uint64_t glb_NoLeadingBits[0x10000 / 64];
extern int glb_NoLeadingMapped;
extern bool glb_NoLeadingWide;

// Searches the list itself.
bool UTF8_SearchNoLeading(uint32_t cp);

// Whether cp is in the no-leading list.  Never writes, so tokenizing
// threads may ask.
inline bool UTF8_IsNoLeading(uint32_t cp) {
    if (glb_NoLeadingMapped == UTF8_noleading_count) {
        if (cp < 0x10000) return (glb_NoLeadingBits[cp / 64] >> (cp % 64)) & 1;
        if (!glb_NoLeadingWide) return false;
    }
    return UTF8_SearchNoLeading(cp);
}

struct _LangNameRow {
    char code[LANGMAP_CODE_BYTES];
    char names[LANGMAP_NAME_BYTES];
};
static_assert(sizeof(_LangNameRow) == 515, "a language-map row is 515 bytes");

extern _LangNameRow glb_LangNames[LANGMAP_ROWS];
extern int glb_LangNameCount;

// Reads dir + "langmap.cfg", then dir + "ctype.cfg" (dir ends with the path
// separator).  A null or empty dir, or a missing file, is passed over.
void LocPostTokInit(const char* dir);
void ReadLangMapping(const char* dir);

// Applies one value list (comma-separated hexadecimal numbers, with or
// without 0x, and lo~hi ranges), as the keys of "ctype.cfg" do.
void SetUpNoLeading(const char* values);
void SetUpCtype(const char* values, int cls);

// Replaces name (a buffer of at least 3 bytes) by a two-letter code: the part
// before '-' or '_' when it has two letters, else the code of the first map
// row that lists the name.  1 when replaced, 0 when left as it was.
int NormalizeLangName(char* name);

// One line of either file in its common form: leading blanks skipped,
// comments and blanks removed.  Splits it into key and values at the first
// ':' and returns false for a line that holds none.  Exposed for the tests.
bool ParseConfigLine(char* line, char** key, char** values);

#endif
