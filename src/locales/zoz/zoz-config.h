// The driver's two configuration files in its directory: "ctype.cfg"
// (character classes and the characters that may not lead a token) and
// "langmap.cfg" (language names to two-letter codes).
#ifndef ZOZ_CONFIG_H
#define ZOZ_CONFIG_H

#include <atomic>
#include <cstdint>

#include "zoz-unitab.h"

enum {
    NOLEADING_MAX = 4096,
    LANGMAP_ROWS = 128,
    LANGMAP_CODE_BYTES = 3,    // two letters and the NUL
    LANGMAP_NAME_BYTES = 512,  // comma-separated names, NUL-terminated
    CONFIG_LINE_CHARS = 1023   // longer lines keep their first 1023 characters
};

struct _LangNameRow {
    char code[LANGMAP_CODE_BYTES];
    char names[LANGMAP_NAME_BYTES];
};
static_assert(sizeof(_LangNameRow) == 515, "a language-map row is 515 bytes");

// The driver's tables that its configuration files change: the character
// classes, the code points that may not lead a token and the language map.
// Process-wide and shared by every locale.  Each reading of the files builds
// a new version off to the side from the one in force and publishes it
// whole; a published version is never written again and stays until the
// process ends (an equal one already published is taken instead), so a
// thread tokenizing while a locale opens always reads one consistent table.
struct DriverTables {
    uint8_t ctype[UNITAB_SIZE];
    // No-leading code points in the order first read, each once; entries
    // beyond NOLEADING_MAX are dropped.  The bitmap holds those below
    // 0x10000; wide tells whether any lies above.
    uint32_t noleading[NOLEADING_MAX];
    int noleadingCount;
    uint64_t noleadingBits[0x10000 / 64];
    bool noleadingWide;
    // The rows of the last language map read.
    _LangNameRow langNames[LANGMAP_ROWS];
    int langNameCount;
};

// The version in force.
extern std::atomic<const DriverTables*> glb_DriverTables;
inline const DriverTables& UTF8_Tables() {
    return *glb_DriverTables.load(std::memory_order_acquire);
}
// Puts a copy of tables in force (the tests put back what they changed).
void UTF8_PublishTables(const DriverTables& tables);

// Whether cp is in the no-leading list.
inline bool UTF8_IsNoLeading(uint32_t cp) {
    const DriverTables& t = UTF8_Tables();
    if (cp < 0x10000) return (t.noleadingBits[cp / 64] >> (cp % 64)) & 1;
    if (!t.noleadingWide) return false;
    for (int i = 0; i < t.noleadingCount; ++i)
        if (t.noleading[i] == cp) return true;
    return false;
}

// Reads dir + "langmap.cfg", then dir + "ctype.cfg" (dir ends with the path
// separator).  A null or empty dir, or a missing file, is passed over; so is
// a file that is not a regular one (a FIFO, a directory, a device).  Running
// out of memory, also while a file is opened, throws std::bad_alloc and
// publishes nothing.
void LocPostTokInit(const char* dir);
void ReadLangMapping(const char* dir);

// Applies one value list (comma-separated hexadecimal numbers, with or
// without 0x, and lo~hi ranges), as the keys of "ctype.cfg" do, and
// publishes the result.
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
