// "ctype.cfg" and "langmap.cfg".
#include "zoz-config.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "kose.h"
#include "zoz-unitab.h"

namespace {

// Every version published, the built-in one first; none is freed before the
// process ends, as a tokenizing thread may still read any of them.
std::mutex g_versionsLock;
std::vector<std::unique_ptr<DriverTables>>& Versions() {
    static std::vector<std::unique_ptr<DriverTables>> versions;
    return versions;
}

DriverTables* BuiltInTables() {
    auto owned = std::make_unique<DriverTables>();
    DriverTables* t = owned.get();
    for (unsigned cp = 0; cp < UNITAB_SIZE; ++cp) t->ctype[cp] = unitab[cp].ctype;
    std::lock_guard<std::mutex> hold(g_versionsLock);
    Versions().push_back(std::move(owned));
    return t;
}

}  // namespace

std::atomic<const DriverTables*> glb_DriverTables{BuiltInTables()};
std::atomic<const uint8_t*> glb_CharClasses{glb_DriverTables.load()->ctype};

void UTF8_PublishTables(const DriverTables& tables) {
    std::lock_guard<std::mutex> hold(g_versionsLock);
    const DriverTables* chosen = nullptr;
    for (const auto& v : Versions()) {
        if (std::memcmp(v.get(), &tables, sizeof tables) == 0) {
            chosen = v.get();
            break;
        }
    }
    if (!chosen) {
        // Owned before the list grows, so that a failing growth frees it.
        Versions().push_back(std::make_unique<DriverTables>(tables));
        chosen = Versions().back().get();
    }
    glb_CharClasses.store(chosen->ctype, std::memory_order_release);
    glb_DriverTables.store(chosen, std::memory_order_release);
}

namespace {

// A version being built: a copy of the one in force, published when done.
// Value-initialised first, so that its padding compares equal as well.
std::unique_ptr<DriverTables> Draft() {
    auto draft = std::make_unique<DriverTables>();
    const DriverTables& now = UTF8_Tables();
    std::memcpy(draft.get(), &now, sizeof now);
    return draft;
}

enum { MAX_TABLE_CODE = 0xFFFF };

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A whole hexadecimal number in [s, end), with or without 0x.
bool ParseHex(const char* s, const char* end, uint32_t* out) {
    if (end - s >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s += 2;
    if (s >= end) return false;
    uint64_t value = 0;
    for (; s < end; ++s) {
        int d = HexDigit(*s);
        if (d < 0) return false;
        value = value * 16 + static_cast<unsigned>(d);
        if (value > 0xFFFFFFFFu) return false;
    }
    *out = static_cast<uint32_t>(value);
    return true;
}

// One item of a value list: a single number, or a range when it holds '~'.
struct Item {
    bool isRange = false;
    bool loOk = false, hiOk = false;
    uint32_t lo = 0, hi = 0;
};

Item ParseItem(const char* s, const char* end) {
    Item item;
    const char* tilde = static_cast<const char*>(std::memchr(s, '~', end - s));
    if (tilde == nullptr) {
        item.loOk = ParseHex(s, end, &item.lo);
    } else {
        item.isRange = true;
        item.loOk = ParseHex(s, tilde, &item.lo);
        item.hiOk = ParseHex(tilde + 1, end, &item.hi);
    }
    return item;
}

// Calls visit(item) for each item up to the end or the first empty item;
// visit returns false to end the list early.
template <class Visit>
void ForEachItem(const char* values, Visit visit) {
    if (values == nullptr) return;
    const char* s = values;
    for (;;) {
        const char* comma = std::strchr(s, ',');
        const char* end = comma ? comma : s + std::strlen(s);
        if (end == s) return;
        if (!visit(ParseItem(s, end))) return;
        if (comma == nullptr) return;
        s = comma + 1;
    }
}

void AppendNoLeading(DriverTables& t, uint32_t cp) {
    if (t.noleadingCount >= NOLEADING_MAX) return;
    // Every opening reads the file again: an entry already there is not
    // added twice, or the list would fill up and drop later entries.
    if (cp < 0x10000) {
        uint64_t bit = uint64_t{1} << (cp % 64);
        if (t.noleadingBits[cp / 64] & bit) return;
        t.noleadingBits[cp / 64] |= bit;
    } else {
        for (int i = 0; i < t.noleadingCount; ++i)
            if (t.noleading[i] == cp) return;
        t.noleadingWide = true;
    }
    t.noleading[t.noleadingCount++] = cp;
}

// The class of a key "0xN" or "0xNN", or -1 for any other key.
int ClassOfHexKey(const char* key) {
    size_t n = std::strlen(key);
    if ((n != 3 && n != 4) || key[0] != '0' || (key[1] != 'x' && key[1] != 'X')) return -1;
    uint32_t cls;
    if (!ParseHex(key + 2, key + n, &cls)) return -1;
    return static_cast<int>(cls & 0xFF);
}

// Reads path line by line in the common form and hands each key and value
// list on.  An over-long line keeps its first characters; its rest is
// skipped rather than read as a line of its own.
template <class Apply>
void ReadConfigFile(const std::string& path, Apply apply) {
    FILE* file = kos_fopen_regular(path.c_str());
    if (file == nullptr) {
        // A file that is there but could not be opened for want of memory is
        // no missing file: reading on without it would publish tables that
        // lack it.
        if (errno == ENOMEM) throw std::bad_alloc();
        return;
    }
    char line[CONFIG_LINE_CHARS + 1];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        size_t n = std::strlen(line);
        if (n == CONFIG_LINE_CHARS && line[n - 1] != '\n') {
            int c;
            while ((c = std::fgetc(file)) != EOF && c != '\n') {
            }
        }
        char* key;
        char* values;
        if (ParseConfigLine(line, &key, &values)) apply(key, values);
    }
    std::fclose(file);
}

void NoLeadingInto(DriverTables& t, const char* values) {
    ForEachItem(values, [&t](const Item& item) {
        if (t.noleadingCount >= NOLEADING_MAX) return false;
        if (!item.isRange) {
            if (item.loOk && item.lo >= 1) AppendNoLeading(t, item.lo);
            return true;
        }
        if (!item.loOk || item.lo == 0) return false;  // a range from 0 ends the list
        if (!item.hiOk || item.lo > item.hi) return true;
        for (uint64_t cp = item.lo; cp <= item.hi && t.noleadingCount < NOLEADING_MAX; ++cp) {
            AppendNoLeading(t, static_cast<uint32_t>(cp));
        }
        return true;
    });
}

void CtypeInto(DriverTables& t, const char* values, int cls) {
    uint8_t byte = static_cast<uint8_t>(cls);
    ForEachItem(values, [&t, byte](const Item& item) {
        if (!item.loOk || (item.isRange && !item.hiOk)) return true;
        uint32_t hi = item.isRange ? item.hi : item.lo;
        if (item.lo > hi || item.lo > MAX_TABLE_CODE) return true;
        if (hi > MAX_TABLE_CODE) hi = MAX_TABLE_CODE;
        for (uint32_t cp = item.lo; cp <= hi; ++cp) t.ctype[cp] = byte;
        return true;
    });
}

void ApplyCtypeLine(DriverTables& t, const char* key, const char* values) {
    if (std::strcmp(key, "NOLEADING") == 0) {
        NoLeadingInto(t, values);
    } else if (std::strcmp(key, "PUNCT") == 0) {
        CtypeInto(t, values, 16);
    } else if (std::strcmp(key, "ALPHA") == 0) {
        CtypeInto(t, values, 32);
    } else if (std::strcmp(key, "SYMBOL") == 0) {
        CtypeInto(t, values, 64);
    } else {
        int cls = ClassOfHexKey(key);
        if (cls >= 0) CtypeInto(t, values, cls);
    }
}

void ApplyLangMapLine(DriverTables& t, const char* key, const char* values) {
    if (std::strlen(key) != 2 || t.langNameCount >= LANGMAP_ROWS) return;
    _LangNameRow& row = t.langNames[t.langNameCount++];
    std::memcpy(row.code, key, 3);
    size_t n = 0;
    for (; values[n] != '\0' && n < LANGMAP_NAME_BYTES - 1; ++n) {
        row.names[n] = static_cast<char>(std::tolower(static_cast<unsigned char>(values[n])));
    }
    row.names[n] = '\0';
}

// Whether text stands as a whole item at its first occurrence in names.
bool ListsName(const char* names, const char* text) {
    const char* at = std::strstr(names, text);
    if (at == nullptr) return false;
    char after = at[std::strlen(text)];
    return (at == names || at[-1] == ',') && (after == ',' || after == '\0');
}

}  // namespace

bool ParseConfigLine(char* line, char** key, char** values) {
    char* s = line;
    while (IsBlank(*s)) ++s;
    if (*s == '#' || *s == '\n' || *s == '\r' || *s == '\0') return false;
    char* w = s;
    for (char* r = s; *r != '\0' && *r != '#'; ++r) {
        if (!IsBlank(*r) && *r != '\n' && *r != '\r') *w++ = *r;
    }
    *w = '\0';
    char* colon = std::strchr(s, ':');
    if (colon == nullptr) return false;
    *colon = '\0';
    *key = s;
    *values = colon + 1;
    return true;
}

void SetUpCtype(const char* values, int cls) {
    auto draft = Draft();
    CtypeInto(*draft, values, cls);
    UTF8_PublishTables(*draft);
}

void SetUpNoLeading(const char* values) {
    auto draft = Draft();
    NoLeadingInto(*draft, values);
    UTF8_PublishTables(*draft);
}

namespace {

void LangMapInto(DriverTables& t, const char* dir) {
    t.langNameCount = 0;
    std::memset(t.langNames, 0, sizeof t.langNames);
    if (dir == nullptr || dir[0] == '\0') return;
    ReadConfigFile(std::string(dir) + "langmap.cfg",
                   [&t](const char* key, const char* values) { ApplyLangMapLine(t, key, values); });
}

}  // namespace

void ReadLangMapping(const char* dir) {
    auto draft = Draft();
    LangMapInto(*draft, dir);
    UTF8_PublishTables(*draft);
}

void LocPostTokInit(const char* dir) {
    if (dir == nullptr || dir[0] == '\0') return;
    // Both files go into one version, published when both are read.
    auto draft = Draft();
    LangMapInto(*draft, dir);
    ReadConfigFile(std::string(dir) + "ctype.cfg",
                   [&](const char* key, const char* values) { ApplyCtypeLine(*draft, key, values); });
    UTF8_PublishTables(*draft);
}

int NormalizeLangName(char* name) {
    if (name == nullptr) return 0;
    char text[32];
    size_t n = 0;
    for (; name[n] != '\0' && n < sizeof text - 1; ++n) {
        text[n] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[n])));
    }
    text[n] = '\0';
    char* cut = std::strchr(text, '-');
    if (cut == nullptr) cut = std::strchr(text, '_');
    if (cut != nullptr) {
        *cut = '\0';
        if (cut - text == 2) {
            std::memcpy(name, text, 3);
            return 1;
        }
    }
    if (text[0] == '\0') return 0;  // an empty text names no language
    const DriverTables& t = UTF8_Tables();
    for (int row = 0; row < t.langNameCount; ++row) {
        if (ListsName(t.langNames[row].names, text)) {
            std::memcpy(name, t.langNames[row].code, 3);
            return 1;
        }
    }
    return 0;
}
