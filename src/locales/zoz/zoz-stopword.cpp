// Stopword lists and their hash tables.
#include "zoz-stopword.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "zoz-text.h"

std::atomic<_Hash*> glb_UTF8_Stopword[STOPWORD_SLOTS];
int glb_UTF8_User_Count = 0;

namespace {

// Loading happens on first use during tokenizing, possibly from several
// locales' threads at once; one lock keeps a slot from being built twice.
std::mutex& StopwordLock() {
    static std::mutex lock;
    return lock;
}

// Stored words keep at most 249 bytes, as the upper-cased copy is made
// within 250 bytes.
enum { UPPER_BYTES = 250 };

int NormalizeSlot(int slot) { return slot < 0 ? STOPWORD_COMMON_SLOT : slot; }

void DestroyAllLists() {
    for (auto& slot : glb_UTF8_Stopword) {
        strHashDestroy(slot.exchange(nullptr));
    }
}

int UpperCase(const unsigned char* word, unsigned char* out) {
    out[0] = '\0';
    return UTF8_UpperCopy(nullptr, out, word, UPPER_BYTES);
}

// HashFunc before its modulo, one byte at a time: each byte is taken as a
// signed value widened with its sign.
constexpr uint32_t kHashSeed = 0x9E3779B9u;

inline uint32_t HashStep(uint32_t h, unsigned char byte) {
    uint32_t b = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(byte)));
    return b ^ (h + (h << 26) + (h >> 6));
}

inline uint32_t HashOf(const char* key, int length) {
    uint32_t h = kHashSeed;
    for (int i = 0; i < length; ++i) h = HashStep(h, static_cast<unsigned char>(key[i]));
    return h;
}

// Whether the n bytes at a and b are the same; short keys, the common case,
// are compared as two overlapping words that read only the keys' own bytes.
template <typename Word>
inline bool SameWords(const char* a, const char* b, size_t n) {
    Word a0, b0, a1, b1;
    std::memcpy(&a0, a, sizeof a0);
    std::memcpy(&b0, b, sizeof b0);
    std::memcpy(&a1, a + n - sizeof a1, sizeof a1);
    std::memcpy(&b1, b + n - sizeof b1, sizeof b1);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}

inline bool SameBytes(const char* a, const char* b, size_t n) {
    if (n >= 8 && n <= 16) return SameWords<uint64_t>(a, b, n);
    if (n >= 4 && n < 8) return SameWords<uint32_t>(a, b, n);
    if (n >= 2 && n < 4) return SameWords<uint16_t>(a, b, n);
    if (n == 1) return a[0] == b[0];
    return n == 0 || std::memcmp(a, b, n) == 0;
}

// The bytes first: they share a cache line with the key's start, the length
// lies 256 bytes on, so a key that differs costs one line.  Every entry's
// key array is whole and readable, whatever its length.
inline bool SameKey(const _HashEntry& entry, const char* key, int length) {
    return SameBytes(entry.key, key, static_cast<size_t>(length)) && entry.keyLength == length;
}

void StoreKey(_HashEntry& entry, const char* key, int length, int value) {
    std::memset(entry.key, 0, sizeof entry.key);
    std::memcpy(entry.key, key, length);
    entry.keyLength = length;
    entry.value = value;
    entry.next = 0;
}

bool Grow(_Hash* table) {
    if (table->capacity > INT_MAX - STOPWORD_GROWTH) return false;
    int capacity = table->capacity + STOPWORD_GROWTH;
    void* grown = std::realloc(table->entries, sizeof(_HashEntry) * static_cast<size_t>(capacity));
    if (grown == nullptr) return false;
    table->entries = static_cast<_HashEntry*>(grown);
    std::memset(table->entries + table->capacity, 0, sizeof(_HashEntry) * STOPWORD_GROWTH);
    table->capacity = capacity;
    return true;
}

bool UsableKey(const char* key, int length) {
    return key != nullptr && length > 0 && length <= STOPWORD_KEY_BYTES && key[0] != '\0';
}

// A word's bit in the marks of its home slot, from the hash's top 6 bits
// (the home slot comes from its remainder).
inline uint64_t MarkOf(uint32_t h) { return UINT64_C(1) << (h >> 26); }

uint64_t ReciprocalOf(int homeSlots) { return UINT64_C(0xFFFFFFFFFFFFFFFF) / static_cast<uint32_t>(homeSlots) + 1; }

// h % homeSlots by the table's reciprocal: the low 64 bits of reciprocal * h
// are the fraction h / homeSlots, and that fraction times homeSlots has the
// remainder in its upper 64 bits (exact for every 32-bit h and divisor).
int HomeOf(const _Hash* table, uint32_t h) {
    if (table->homeSlots <= 0) return 0;
    const uint64_t fraction = table->homeReciprocal * h;
    return static_cast<int>((static_cast<unsigned __int128>(fraction) * static_cast<uint32_t>(table->homeSlots)) >> 64);
}

// Each byte's upper-case ASCII byte, for the stopword test's loop over
// ASCII letters: 0 for the end, for bytes not ASCII and for characters whose
// upper case is not one ASCII byte, all of which go the general way.
struct AsciiUpperTable {
    unsigned char of[256];
    AsciiUpperTable() : of() {
        for (unsigned b = 1; b < 0x80; ++b) {
            const unsigned mapped = unitab[b].upper;
            of[b] = mapped - 1u < 0x7Fu ? static_cast<unsigned char>(mapped) : 0;
        }
    }
};
const AsciiUpperTable kAsciiUpper;

// The stored value of key, whose unreduced hash is h; -1 when absent.
inline int FindKey(const _Hash* table, const char* key, int length, uint32_t h) {
    int at = HomeOf(table, h);
    if (table->homeMarks != nullptr && (table->homeMarks[at] & MarkOf(h)) == 0) return -1;
    const _HashEntry* entries = table->entries;
    if (entries[at].key[0] == '\0') return -1;
    for (;;) {
        if (SameKey(entries[at], key, length)) return entries[at].value;
        if (entries[at].next == 0) return -1;
        at = entries[at].next;
    }
}

}  // namespace

void UTF8_StopWordsNew() {
    std::lock_guard<std::mutex> hold(StopwordLock());
    if (glb_UTF8_User_Count <= 0) {
        glb_UTF8_User_Count = 0;
        DestroyAllLists();  // lists loaded without any user are dropped, not leaked
    }
    ++glb_UTF8_User_Count;
}

void UTF8_StopWordsFree() {
    std::lock_guard<std::mutex> hold(StopwordLock());
    --glb_UTF8_User_Count;
    if (glb_UTF8_User_Count <= 0) {
        glb_UTF8_User_Count = 0;
        DestroyAllLists();
    }
}

int UTF8_LoadStopWords(const char* path, int slot) {
    slot = NormalizeSlot(slot);
    if (slot >= STOPWORD_SLOTS || path == nullptr) return 0;
    // Every tokenize call asks; once a list is in, the answer needs no lock.
    if (glb_UTF8_Stopword[slot].load(std::memory_order_acquire) != nullptr) return 0;
    std::lock_guard<std::mutex> hold(StopwordLock());
    if (glb_UTF8_Stopword[slot].load(std::memory_order_acquire) != nullptr) return 0;
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return 0;
    int result = 0;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        long size = std::ftell(file);
        if (size >= 0 && std::fseek(file, 0, SEEK_SET) == 0) {
            result = UTF8_ReadInWords(file, slot, size);
        }
    }
    std::fclose(file);
    return result;
}

int UTF8_ReadInWords(FILE* file, int slot, long size) {
    slot = NormalizeSlot(slot);
    if (file == nullptr || slot >= STOPWORD_SLOTS || size < 0 || size > INT_MAX - 1) return 0;
    unsigned char* buffer = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size) + 1));
    if (buffer == nullptr) return 0;
    size_t got = std::fread(buffer, 1, static_cast<size_t>(size), file);
    buffer[got] = '\0';

    _Hash* table = strHashNew(static_cast<int>(got / 4) + STOPWORD_GROWTH);
    if (table == nullptr) {
        std::free(buffer);
        return 0;
    }
    unsigned char upper[UPPER_BYTES];
    int running = 0;
    unsigned char* end = buffer + got;
    for (unsigned char* line = buffer; line < end;) {
        unsigned char* stop = static_cast<unsigned char*>(std::memchr(line, '\n', end - line));
        if (stop == nullptr) stop = end;
        if (stop > line && line[0] != '#' && line[0] != '!') {
            // The line's bytes, NUL-terminated in place ('\n' or the final NUL
            // is overwritten at most), with every control and blank removed.
            unsigned char* w = line;
            for (unsigned char* r = line; r < stop; ++r) {
                if (*r > 0x20) *w++ = *r;
            }
            *w = '\0';
            if (w > line) {
                int length = UpperCase(line, upper);
                if (length > 0 && strHashInsert(table, reinterpret_cast<char*>(upper), length, running) < 0) {
                    break;  // the table cannot grow: keep the words read so far
                }
                ++running;
            }
        }
        line = stop + 1;
    }
    std::free(buffer);
    glb_UTF8_Stopword[slot].store(table, std::memory_order_release);
    return 1;
}

int UTF8_IsStopWord(int slot, const unsigned char* word) {
    slot = NormalizeSlot(slot);
    if (slot >= STOPWORD_SLOTS || word == nullptr) return 0;
    const _Hash* list = glb_UTF8_Stopword[slot].load(std::memory_order_acquire);
    if (list == nullptr) return 0;
    // The word is upper-cased as the stored words were and hashed on the
    // way; both lists are then searched with that one hash.  ASCII letters,
    // most words' whole text, go through a loop of their own; from the first
    // other character on, the general copy goes on where it stopped.
    unsigned char upper[UPPER_BYTES];
    uint32_t h = kHashSeed;
    int length = 0;
    for (;;) {
        const unsigned mapped = kAsciiUpper.of[word[length]];
        if (mapped == 0 || length + 1 >= UPPER_BYTES) break;
        upper[length++] = static_cast<unsigned char>(mapped);
        h = mapped ^ (h + (h << 26) + (h >> 6));  // HashStep of a byte below 0x80
    }
    if (word[length] != 0) {
        length += static_cast<int>(UTF8_CaseCopyBytes<&UnitabEntry::upper>(
            upper + length, word + length, UPPER_BYTES - length, [&h](unsigned char b) { h = HashStep(h, b); }));
    } else {
        upper[length] = 0;
    }
    const char* key = reinterpret_cast<const char*>(upper);
    if (!UsableKey(key, length)) return 0;
    if (FindKey(list, key, length, h) >= 0) return 1;
    const _Hash* common = glb_UTF8_Stopword[STOPWORD_COMMON_SLOT].load(std::memory_order_acquire);
    return common != nullptr && FindKey(common, key, length, h) >= 0 ? 1 : 0;
}

_Hash* strHashNew(int homeSlots) {
    if (homeSlots <= 0 || homeSlots > INT_MAX - STOPWORD_GROWTH) return nullptr;
    _Hash* table = static_cast<_Hash*>(std::malloc(sizeof(_Hash)));
    if (table == nullptr) return nullptr;
    table->homeSlots = homeSlots;
    table->capacity = homeSlots + STOPWORD_GROWTH;
    table->nextFree = homeSlots;
    table->homeReciprocal = ReciprocalOf(homeSlots);
    table->entries = static_cast<_HashEntry*>(std::calloc(static_cast<size_t>(table->capacity), sizeof(_HashEntry)));
    if (table->entries == nullptr) {
        std::free(table);
        return nullptr;
    }
    // Without its marks the table still works, only each lookup reads entries.
    table->homeMarks = static_cast<uint64_t*>(std::calloc(static_cast<size_t>(homeSlots), sizeof(uint64_t)));
    return table;
}

unsigned HashFunc(const char* key, int homeSlots, int length) {
    uint32_t h = HashOf(key, length);
    return homeSlots > 0 ? h % static_cast<uint32_t>(homeSlots) : 0;
}

int strHashInsert(_Hash* table, const char* key, int length, int value) {
    if (table == nullptr || !UsableKey(key, length)) return -1;
    uint32_t h = HashOf(key, length);
    int at = HomeOf(table, h);
    int home = at;
    _HashEntry* entries = table->entries;
    if (entries[at].key[0] == '\0') {
        StoreKey(entries[at], key, length, value);
        if (table->homeMarks != nullptr) table->homeMarks[home] |= MarkOf(h);
        return 0;
    }
    for (;;) {
        if (SameKey(entries[at], key, length)) {
            ++entries[at].value;
            return 0;
        }
        if (entries[at].next == 0) break;
        at = entries[at].next;
    }
    // A free overflow entry is made sure of before anything is linked, so a
    // failed growth leaves the table as it was.
    if (table->nextFree >= table->capacity && !Grow(table)) return -1;
    entries = table->entries;
    int slot = table->nextFree++;
    StoreKey(entries[slot], key, length, value < 1 ? 1 : value);
    entries[at].next = slot;
    if (table->homeMarks != nullptr) table->homeMarks[home] |= MarkOf(h);
    return 0;
}

int strHashSearch(const _Hash* table, const char* key, int length) {
    if (table == nullptr || !UsableKey(key, length)) return -1;
    return FindKey(table, key, length, HashOf(key, length));
}

void strHashDestroy(_Hash* table) {
    if (table == nullptr) return;
    std::free(table->homeMarks);
    std::free(table->entries);
    std::free(table);
}

int UTF8_StripSpaces(const unsigned char* src, unsigned char* dst) {
    int n = 0;
    for (; *src != '\0'; ++src) {
        if (*src > 0x20) dst[n++] = *src;
    }
    dst[n] = '\0';
    return n;
}
