// Stopword lists and their hash tables.
#include "zoz-stopword.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "kose.h"
#include "zoz-text.h"

std::atomic<_Hash*> glb_UTF8_Stopword[STOPWORD_SLOTS];
int glb_UTF8_User_Count = 0;

namespace {

// Loading happens on first use during tokenizing, possibly from several
// locales' threads at once; one lock keeps a slot from being filled twice.
// It is held to put lists in and take them out, never while a file is read.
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
    // Whether '!' to '~' map as in plain ASCII ('a'-'z' to 'A'-'Z', the
    // others to themselves), so that a word of them is upper-cased eight
    // bytes at a time.
    bool plain;
    AsciiUpperTable() : of(), plain(true) {
        for (unsigned b = 1; b < 0x80; ++b) {
            const unsigned mapped = unitab[b].upper;
            of[b] = mapped - 1u < 0x7Fu ? static_cast<unsigned char>(mapped) : 0;
            const unsigned ascii = b >= 'a' && b <= 'z' ? b - 0x20 : b;
            if (b >= 0x21 && b <= 0x7E && of[b] != ascii) plain = false;
        }
    }
};
const AsciiUpperTable kAsciiUpper;

// The upper case of each two-byte character (lead 0xC0-0xDF, continuation
// 0x80-0xBF) whose upper case is two bytes as well, as the general copy
// makes it (the decoder's code point, its upper case, that encoded), bytes
// in memory order; 0 for the others, which go the general way.  Letters of
// accented Latin, Greek and Cyrillic take no decoding then.
struct TwoByteUpperTable {
    uint16_t of[32 * 64];
    TwoByteUpperTable() : of() {
        for (unsigned lead = 0xC0; lead < 0xE0; ++lead) {
            for (unsigned next = 0x80; next < 0xC0; ++next) {
                const unsigned char bytes[5] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(next), 0,
                                                0, 0};
                unsigned cp = 0;
                if (UTF8_GetNextChar(bytes, nullptr, cp) != 2) continue;
                const unsigned mapped = cp < UNITAB_SIZE ? unitab[cp].upper : cp;
                unsigned char upper[5];
                if (mapped == 0 || UTF8_ToInternal(mapped, upper) != 2) continue;
                std::memcpy(&of[(lead - 0xC0) * 64 + (next - 0x80)], upper, 2);
            }
        }
    }
};
const TwoByteUpperTable kTwoByteUpper;

// The short keys beside the entries (see _Hash).
enum { SHORT_KEY_BYTES = 16, SHORT_SLOTS_FIRST = 64 };

constexpr bool kLittleEndian =
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    true;
#else
    false;
#endif

// A short key's 64-bit hash; its top bits pick the filter bit.
inline uint64_t ShortHashOf(uint64_t lo, uint64_t hi) {
    return (lo ^ (hi * UINT64_C(0x9E3779B97F4A7C15))) * UINT64_C(0xBF58476D1CE4E5B9);
}

// The pair a key's probe starts at, from its hash mixed once more, so that
// the slot is not tied to the filter bit.
inline uint32_t ShortSlotOf(uint64_t x, uint32_t slots) {
    return static_cast<uint32_t>(((x ^ (x >> 31)) * UINT64_C(0x94D049BB133111EB)) >> 32) & (slots - 1);
}

// The filter: 16 bits per pair (so 32 or more per key), after the pairs.
inline uint32_t FilterBitsLog(uint32_t slots) { return static_cast<uint32_t>(__builtin_ctz(slots)) + 4; }
inline size_t ShortWords(uint32_t slots) { return 2 * static_cast<size_t>(slots) + slots / 4; }

// The two words of a key of at most 16 bytes.
inline void ShortKeyOf(const char* key, int length, uint64_t& lo, uint64_t& hi) {
    unsigned char bytes[SHORT_KEY_BYTES] = {0};
    std::memcpy(bytes, key, static_cast<size_t>(length));
    std::memcpy(&lo, bytes, sizeof lo);
    std::memcpy(&hi, bytes + sizeof lo, sizeof hi);
}

// Zero-padding tells keys apart by their length only when no key byte is 0.
inline bool IsShortKey(const char* key, int length) {
    return length <= SHORT_KEY_BYTES && std::memchr(key, 0, static_cast<size_t>(length)) == nullptr;
}

// Most words looked up are no stopwords: their filter bit, in a few
// kilobytes that stay cached, is clear, and the pairs are not read.
inline bool HasShortKey(const _Hash* table, uint64_t lo, uint64_t hi) {
    const uint32_t slots = table->shortSlots;
    const uint64_t x = ShortHashOf(lo, hi);
    const uint64_t bit = x >> (64 - FilterBitsLog(slots));
    const uint64_t* filter = table->shortKeys + 2 * static_cast<size_t>(slots);
    if ((filter[bit >> 6] & (UINT64_C(1) << (bit & 63))) == 0) return false;
    for (uint32_t at = ShortSlotOf(x, slots);; at = (at + 1) & (slots - 1)) {
        const uint64_t* pair = table->shortKeys + 2 * static_cast<size_t>(at);
        if (pair[0] == lo && pair[1] == hi) return true;
        if (pair[0] == 0) return false;
    }
}

// Puts a pair not yet there into a table with room for it.
void PlaceShortKey(uint64_t* keys, uint32_t slots, uint64_t lo, uint64_t hi) {
    const uint64_t x = ShortHashOf(lo, hi);
    const uint64_t bit = x >> (64 - FilterBitsLog(slots));
    keys[2 * static_cast<size_t>(slots) + (bit >> 6)] |= UINT64_C(1) << (bit & 63);
    uint32_t at = ShortSlotOf(x, slots);
    while (keys[2 * static_cast<size_t>(at)] != 0) at = (at + 1) & (slots - 1);
    keys[2 * static_cast<size_t>(at)] = lo;
    keys[2 * static_cast<size_t>(at) + 1] = hi;
}

void DropShortKeys(_Hash* table) {
    std::free(table->shortKeys);
    table->shortKeys = nullptr;
    table->shortSlots = 0;
    table->shortCount = 0;
}

bool GrowShortKeys(_Hash* table) {
    if (table->shortSlots > (UINT32_MAX >> 6)) return false;
    const uint32_t slots = table->shortSlots * 2;
    uint64_t* keys = static_cast<uint64_t*>(std::calloc(ShortWords(slots), sizeof(uint64_t)));
    if (keys == nullptr) return false;
    for (uint32_t i = 0; i < table->shortSlots; ++i) {
        const uint64_t* pair = table->shortKeys + 2 * static_cast<size_t>(i);
        if (pair[0] != 0) PlaceShortKey(keys, slots, pair[0], pair[1]);
    }
    std::free(table->shortKeys);
    table->shortKeys = keys;
    table->shortSlots = slots;
    return true;
}

// Called after key was stored or its value raised: a short key with a value
// the test counts goes beside the entries.  When the side table cannot grow
// it goes whole, so that it never answers for a key it lacks.
void KeepShortKey(_Hash* table, const char* key, int length, int value) {
    if (table->shortKeys == nullptr || value < 0 || !IsShortKey(key, length)) return;
    uint64_t lo, hi;
    ShortKeyOf(key, length, lo, hi);
    if (HasShortKey(table, lo, hi)) return;
    if (2 * (static_cast<uint64_t>(table->shortCount) + 1) > table->shortSlots && !GrowShortKeys(table)) {
        DropShortKeys(table);
        return;
    }
    PlaceShortKey(table->shortKeys, table->shortSlots, lo, hi);
    ++table->shortCount;
}

// The lanes of a word's first n bytes (1 to 8), as the top bit of each.
constexpr uint64_t kHighBits = UINT64_C(0x8080808080808080);
constexpr uint64_t kLaneOnes = UINT64_C(0x0101010101010101);
inline uint64_t LanesOf(int n) { return kHighBits >> (64 - 8 * n); }

// Upper-cases the bytes of w in lanes as plain ASCII; false when one of them
// is not within '!' to '~' (so not for a 0, a blank, DEL or a byte of a
// character beyond ASCII).  Once no lane byte has its top bit set, no sum
// below carries from one lane into the next.
inline bool UpperAsciiLanes(uint64_t& w, uint64_t lanes) {
    if ((w & lanes) != 0) return false;
    if (((w + kLaneOnes * (0x80 - '!')) & lanes) != lanes) return false;
    if (((w + kLaneOnes * (0x80 - 0x7F)) & lanes) != 0) return false;
    const uint64_t lower = (w + kLaneOnes * (0x80 - 'a')) & ~(w + kLaneOnes * (0x80 - 'z' - 1)) & lanes;
    w -= lower >> 2;  // 0x80 >> 2 is the case bit
    return true;
}

// The n bytes (1 to 16) at p as two words, zero-padded, reading no byte
// past them.
inline void LoadShortWord(const unsigned char* p, int n, uint64_t& lo, uint64_t& hi) {
    hi = 0;
    if (n >= 8) {
        std::memcpy(&lo, p, sizeof lo);
        if (n > 8) {
            std::memcpy(&hi, p + n - 8, sizeof hi);
            hi >>= 8 * (16 - n);
        }
    } else if (n >= 4) {
        uint32_t a, b;
        std::memcpy(&a, p, sizeof a);
        std::memcpy(&b, p + n - 4, sizeof b);
        lo = a | static_cast<uint64_t>(b) << (8 * (n - 4));
    } else {
        lo = p[0] | static_cast<uint64_t>(p[n >> 1]) << (8 * (n >> 1)) | static_cast<uint64_t>(p[n - 1]) << (8 * (n - 1));
    }
}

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

// Upper-cases the length bytes of word (1 to 16) into key, zero-padded to
// 16 bytes, when they are ASCII and two-byte characters whose upper cases
// are one and two bytes (so of the same length); false for any other word.
inline bool UpperShortWord(const unsigned char* word, int length, unsigned char* key) {
    std::memset(key, 0, SHORT_KEY_BYTES);
    for (int i = 0; i < length;) {
        const unsigned b = word[i];
        if (b < 0x80) {
            const unsigned mapped = kAsciiUpper.of[b];
            if (mapped == 0) return false;
            key[i++] = static_cast<unsigned char>(mapped);
            continue;
        }
        const unsigned next = word[i + 1];  // word[length] is readable
        if (b < 0xC0 || b >= 0xE0 || (next & 0xC0) != 0x80 || i + 2 > length) return false;
        const uint16_t upper = kTwoByteUpper.of[(b - 0xC0) * 64 + (next - 0x80)];
        if (upper == 0) return false;
        std::memcpy(key + i, &upper, 2);
        i += 2;
    }
    return true;
}

// Whether any of the bytes in lanes is 0.
inline bool HasZeroLane(uint64_t w, uint64_t lanes) { return ((w - (lanes >> 7)) & ~w & lanes) != 0; }

// Whether key (upper-cased, length bytes, 0 after them up to 16 bytes at
// least) is in list or, when there is one, in common: by the short keys
// where both tables have them, else by the entries.
bool InLists(const _Hash* list, const _Hash* common, const char* key, int length) {
    if (length <= SHORT_KEY_BYTES && list->shortKeys != nullptr && (common == nullptr || common->shortKeys != nullptr)) {
        uint64_t lo, hi;
        std::memcpy(&lo, key, sizeof lo);
        std::memcpy(&hi, key + sizeof lo, sizeof hi);
        const bool zero = length <= 8 ? HasZeroLane(lo, LanesOf(length))
                                      : HasZeroLane(lo, kHighBits) || HasZeroLane(hi, LanesOf(length - 8));
        if (!zero) return HasShortKey(list, lo, hi) || (common != nullptr && HasShortKey(common, lo, hi));
    }
    const uint32_t h = HashOf(key, length);
    return FindKey(list, key, length, h) >= 0 || (common != nullptr && FindKey(common, key, length, h) >= 0);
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

namespace {

// The list of the first size bytes of file, or null when it cannot be built.
_Hash* ReadList(FILE* file, long size) {
    if (size < 0 || size > INT_MAX - 1) return nullptr;
    unsigned char* buffer = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size) + 1));
    if (buffer == nullptr) return nullptr;
    size_t got = std::fread(buffer, 1, static_cast<size_t>(size), file);
    buffer[got] = '\0';

    _Hash* table = strHashNew(static_cast<int>(got / 4) + STOPWORD_GROWTH);
    if (table == nullptr) {
        std::free(buffer);
        return nullptr;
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
    return table;
}

// Puts table into the slot unless a list came there first, which then stays
// (readers may hold it): 1 when table went in, else 0 and table is gone.
int Install(int slot, _Hash* table) {
    std::lock_guard<std::mutex> hold(StopwordLock());
    if (glb_UTF8_Stopword[slot].load(std::memory_order_acquire) != nullptr) {
        strHashDestroy(table);
        return 0;
    }
    glb_UTF8_Stopword[slot].store(table, std::memory_order_release);
    return 1;
}

}  // namespace

int UTF8_LoadStopWords(const char* path, int slot) {
    slot = NormalizeSlot(slot);
    if (slot >= STOPWORD_SLOTS || path == nullptr) return 0;
    // Every tokenize call asks; once a list is in, the answer needs no lock.
    if (glb_UTF8_Stopword[slot].load(std::memory_order_acquire) != nullptr) return 0;
    // The file is opened and read without the lock, so that no locale waits
    // on another one's file; two first uses at once may both read it, and the
    // first list installed is kept.
    FILE* file = kos_fopen_regular(path);
    if (file == nullptr) return 0;
    _Hash* table = nullptr;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        long size = std::ftell(file);
        if (size >= 0 && std::fseek(file, 0, SEEK_SET) == 0) table = ReadList(file, size);
    }
    std::fclose(file);
    return table != nullptr ? Install(slot, table) : 0;
}

int UTF8_ReadInWords(FILE* file, int slot, long size) {
    slot = NormalizeSlot(slot);
    if (file == nullptr || slot >= STOPWORD_SLOTS) return 0;
    _Hash* table = ReadList(file, size);
    return table != nullptr ? Install(slot, table) : 0;
}

int UTF8_IsStopWord(int slot, const unsigned char* word) {
    slot = NormalizeSlot(slot);
    if (slot >= STOPWORD_SLOTS || word == nullptr) return 0;
    const _Hash* list = glb_UTF8_Stopword[slot].load(std::memory_order_acquire);
    if (list == nullptr) return 0;
    // The word is upper-cased as the stored words were.  ASCII letters, most
    // words' whole text, go through a loop of their own; from the first
    // other character on, the general copy goes on where it stopped.
    unsigned char upper[UPPER_BYTES];
    std::memset(upper, 0, SHORT_KEY_BYTES);  // a short key's padding
    int length = 0;
    for (;;) {
        const unsigned mapped = kAsciiUpper.of[word[length]];
        if (mapped == 0 || length + 1 >= UPPER_BYTES) break;
        upper[length++] = static_cast<unsigned char>(mapped);
    }
    if (word[length] != 0) {
        length += static_cast<int>(UTF8_CaseCopyBytes<&UnitabEntry::upper>(upper + length, word + length,
                                                                          UPPER_BYTES - length, [](unsigned char) {}));
    } else {
        upper[length] = 0;
    }
    const char* key = reinterpret_cast<const char*>(upper);
    if (!UsableKey(key, length)) return 0;
    return InLists(list, glb_UTF8_Stopword[STOPWORD_COMMON_SLOT].load(std::memory_order_acquire), key, length) ? 1 : 0;
}

int UTF8_IsStopWordOfLength(int slot, const unsigned char* word, int length) {
    // A short word of plain ASCII, most words of most texts, is upper-cased
    // and looked up as two words; one of ASCII and two-byte letters is
    // upper-cased by table; any other goes the general way.
    if (word != nullptr && length >= 1 && length <= SHORT_KEY_BYTES) {
        const int at = NormalizeSlot(slot);
        if (at >= STOPWORD_SLOTS) return 0;
        const _Hash* list = glb_UTF8_Stopword[at].load(std::memory_order_acquire);
        if (list == nullptr) return 0;
        const _Hash* common = glb_UTF8_Stopword[STOPWORD_COMMON_SLOT].load(std::memory_order_acquire);
        if (list->shortKeys != nullptr && (common == nullptr || common->shortKeys != nullptr)) {
            uint64_t lo, hi;
            bool found = false;
            if (kLittleEndian && kAsciiUpper.plain) {
                LoadShortWord(word, length, lo, hi);
                found = length <= 8 ? UpperAsciiLanes(lo, LanesOf(length))
                                    : UpperAsciiLanes(lo, kHighBits) && UpperAsciiLanes(hi, LanesOf(length - 8));
            }
            if (!found) {
                unsigned char key[SHORT_KEY_BYTES];
                found = UpperShortWord(word, length, key);
                std::memcpy(&lo, key, sizeof lo);
                std::memcpy(&hi, key + sizeof lo, sizeof hi);
            }
            if (found) return HasShortKey(list, lo, hi) || (common != nullptr && HasShortKey(common, lo, hi)) ? 1 : 0;
        }
    }
    return UTF8_IsStopWord(slot, word);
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
    // Without its marks the table still works, only each lookup reads entries;
    // so without its short keys.
    table->homeMarks = static_cast<uint64_t*>(std::calloc(static_cast<size_t>(homeSlots), sizeof(uint64_t)));
    table->shortKeys = static_cast<uint64_t*>(std::calloc(ShortWords(SHORT_SLOTS_FIRST), sizeof(uint64_t)));
    table->shortSlots = table->shortKeys != nullptr ? SHORT_SLOTS_FIRST : 0;
    table->shortCount = 0;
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
        KeepShortKey(table, key, length, value);
        return 0;
    }
    for (;;) {
        if (SameKey(entries[at], key, length)) {
            KeepShortKey(table, key, length, ++entries[at].value);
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
    KeepShortKey(table, key, length, entries[slot].value);
    return 0;
}

int strHashSearch(const _Hash* table, const char* key, int length) {
    if (table == nullptr || !UsableKey(key, length)) return -1;
    return FindKey(table, key, length, HashOf(key, length));
}

void strHashDestroy(_Hash* table) {
    if (table == nullptr) return;
    std::free(table->shortKeys);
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
