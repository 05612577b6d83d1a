// Stopword lists: one per row of the language table and one common list,
// each read from a text file on first use and kept in a small chained hash
// table while at least one locale uses the lists.
#ifndef ZOZ_STOPWORD_H
#define ZOZ_STOPWORD_H

#include <atomic>
#include <cstdint>
#include <cstdio>

// Key bytes of one entry: the upper-cased word, zero-padded.  A first byte 0
// marks a free home slot.
enum { STOPWORD_KEY_BYTES = 252 };

struct _HashEntry {
    char key[STOPWORD_KEY_BYTES];
    int32_t value;
    int32_t keyLength;
    int32_t next;  // index of the next entry of the chain, 0 for none
};
static_assert(sizeof(_HashEntry) == 264, "a stopword entry is 264 bytes");

// Entries 0..homeSlots-1 are home slots; overflow entries follow in the
// order of their insertion.
struct _Hash {
    int32_t homeSlots;
    int32_t capacity;   // entries allocated
    int32_t nextFree;   // next free overflow entry
    _HashEntry* entries;
    // 64 bits per home slot, a bit for each word whose chain starts there
    // (picked by the word's hash); 0 for a free slot.  A lookup whose bit is
    // clear is answered without reading the large entries.  May be null.
    uint64_t* homeMarks;
    // 2^64 / homeSlots rounded up: the home slot is then had with two
    // multiplications instead of a division (the same slot as h % homeSlots).
    uint64_t homeReciprocal;
    // Beside the entries, for the stopword test: every key of at most 16
    // bytes, none of them 0, whose value is not negative.  A key is two
    // words, its bytes in memory order zero-padded, in an open-addressed
    // table of shortSlots pairs (a power of two, at most half full); a pair
    // whose first word is 0 is free.  After the pairs, a filter of 16 bits
    // per pair, one set for each key.  A short word is then answered with a
    // multiplication and a load from the filter, most often, instead of
    // hashing it byte by byte and reading 264-byte entries.  Null when it
    // could not be had (the test then takes the entries' way);
    // strHashInsert keeps it in step.
    uint64_t* shortKeys;
    uint32_t shortSlots;
    uint32_t shortCount;
};

enum {
    STOPWORD_SLOTS = 150,
    STOPWORD_COMMON_SLOT = 149,  // "pel30.stp"
    STOPWORD_GROWTH = 200        // entries added when the overflow runs out
};

// Slot r holds the list of language-table row r; slot 149 the common list.
// Slots are published atomically so that a list loaded on first use by one
// locale's tokenizing is seen whole by the others. UTF8_LoadStopWords fills
// a slot and UTF8_StopWordsNew/Free empty them under the stopword lock
// (zoz-stopword.cpp); readers take no lock.
extern std::atomic<_Hash*> glb_UTF8_Stopword[STOPWORD_SLOTS];
// Read and written under the stopword lock only.
extern int glb_UTF8_User_Count;

// One more user of the lists; the first user starts with none loaded.
void UTF8_StopWordsNew();
// One user less; the last one leaving destroys every list.
void UTF8_StopWordsFree();

// Reads the list at path into slot (negative: the common list).  1 when the
// list was read now; 0 when the slot is already loaded, the file cannot be
// opened (or is no regular file: a FIFO, a directory, a device) or the list
// cannot be built.
int UTF8_LoadStopWords(const char* path, int slot);
// Reads size bytes of file and installs the list in slot; 1 when installed,
// 0 when the slot is already loaded or the list cannot be built.
int UTF8_ReadInWords(FILE* file, int slot, long size);

// 1 when word (NUL-terminated UTF-8) is in the slot's list or, when the slot
// holds a list, in the common list.
int UTF8_IsStopWord(int slot, const unsigned char* word);
// The same answer for a word whose length is known: word[length] is 0 (a 0
// before it ends the word there, as for UTF8_IsStopWord).
int UTF8_IsStopWordOfLength(int slot, const unsigned char* word, int length);

_Hash* strHashNew(int homeSlots);
unsigned HashFunc(const char* key, int homeSlots, int length);
// 0, or -1 for a null table or key, an unusable length or a failed growth.
int strHashInsert(_Hash* table, const char* key, int length, int value);
// The stored value, or -1 when absent.
int strHashSearch(const _Hash* table, const char* key, int length);
void strHashDestroy(_Hash* table);

// Copies src without any byte of value 0x20 or below; returns dst's length.
int UTF8_StripSpaces(const unsigned char* src, unsigned char* dst);

#endif
