#include "zoz-token.h"

#include <stddef.h>
#include <string.h>

#include <new>

#include "kose.h"
#include "ostrale-failure.h"
#include "zoz-chartok.h"
#include "zoz-cjknorm.h"
#include "zoz-diag.h"
#include "zoz-stem.h"
#include "zoz-stopword.h"
#include "zoz-text.h"
#include "zoz-tokenize.h"
#include "zoz-unitab.h"

namespace {

enum { WORD_BUFFER = 256 };

bool in_cjk_range(int32_t code) {
  return code >= LANG_KOREAN && code <= LANG_TRADITIONAL_CHINESE;
}

// Decodes the first character of the n bytes at text without reading past
// them; the result of UTF8_GetNextChar (0 for an empty text).
int first_char(const uchar* text, int n, unsigned& cp) {
  uchar head[5] = {0, 0, 0, 0, 0};
  if (n > 4) n = 4;
  if (n > 0) memcpy(head, text, static_cast<size_t>(n));
  uchar bytes[8];
  cp = 0;
  return UTF8_GetNextChar(head, bytes, cp);
}

// A lone byte from 0x80 up (a stray continuation or 0xF8-0xFF byte): the
// bytes the decoder takes as a one-byte character although they are no
// ASCII.  A lead byte decodes to more bytes or to nothing.
bool is_stray_byte(const uchar* text, int n) {
  return n > 0 && ((text[0] >= 0x80 && text[0] < 0xC0) || text[0] >= 0xF8);
}

unsigned char char_class(unsigned cp) {
  return cp < 0x10000 ? UTF8_CharClass(cp) : 0;
}

uchar* copy_text(const uchar* text, int n, int spare = 0) {
  if (n < 0) n = 0;
  uchar* copy = new (std::nothrow) uchar[static_cast<size_t>(n) + 1 + spare];
  if (!copy) return nullptr;
  if (n > 0) memcpy(copy, text, static_cast<size_t>(n));
  copy[n] = '\0';
  return copy;
}

}  // namespace

// Blocks of record texts, filled front to back; nothing is freed one by one.
// The chain outlives a buffer, so that a locale's next buffer writes its
// texts into blocks it already holds.
struct TokenTextPool {
  struct Block {
    Block* next;
    size_t size;
    size_t used;
    uchar* bytes() { return reinterpret_cast<uchar*>(this + 1); }
  };
  Block* first;
  Block* current;
};

namespace {

constexpr size_t kPoolBlock = 64 * 1024;
// What a locale keeps of its chain between buffers; a buffer that needed
// more gives the rest back.
constexpr size_t kPoolKept = 16 * kPoolBlock;

TokenTextPool::Block* new_block(size_t size) {
  auto* b = static_cast<TokenTextPool::Block*>(
      kos_malloc(sizeof(TokenTextPool::Block) + size));
  if (!b) return nullptr;
  b->next = nullptr;
  b->size = size;
  b->used = 0;
  return b;
}

// The pool's first block, or a further one when the current block is full.
__attribute__((noinline)) uchar* pool_alloc_slow(_LocaleDriverState* state,
                                                 size_t n) {
  TokenTextPool* pool = state->textPool;
  if (!pool) {
    pool = static_cast<TokenTextPool*>(kos_malloc(sizeof(TokenTextPool)));
    if (!pool) return nullptr;
    pool->first = pool->current = new_block(kPoolBlock);
    if (!pool->first) {
      kos_free(pool);
      return nullptr;
    }
    state->textPool = pool;
  }
  TokenTextPool::Block* b = pool->current;
  if (b->used + n > b->size) {
    TokenTextPool::Block* more = b->next;
    if (!more || more->size < n) {
      // A new block goes in after the current one; kept blocks follow it.
      more = new_block(n > kPoolBlock ? n : kPoolBlock);
      if (!more) return nullptr;
      more->next = b->next;
      b->next = more;
    }
    pool->current = b = more;
  }
  uchar* p = b->bytes() + b->used;
  b->used += n;
  return p;
}

// Texts are bytes: packed without alignment, a buffer's texts take fewer
// cache lines.
inline uchar* pool_alloc(_LocaleDriverState* state, size_t n) {
  TokenTextPool* pool = state->textPool;
  if (pool) {
    TokenTextPool::Block* b = pool->current;
    if (b->used + n <= b->size) {
      uchar* p = b->bytes() + b->used;
      b->used += n;
      return p;
    }
  }
  return pool_alloc_slow(state, n);
}

// Makes room and hands out the record at count, not yet written, or null
// when there is no array (or no room left after a failed growth).
inline ZozToken* room_for_record(_LocaleDriverState* state, int& count) {
  if (count >= state->tokenCapacity - TOKEN_ARRAY_SPARE)
    MayExpandTokenArray(state, count);
  _PelTokenizeOut* out = state->tokenOut;
  if (!out || !out->tokens || count < 0 || count >= state->tokenCapacity)
    return nullptr;
  return &out->tokens[count];
}

// The same, zeroed.
ZozToken* next_record(_LocaleDriverState* state, int& count) {
  ZozToken* rec = room_for_record(state, count);
  if (rec) memset(rec, 0, sizeof *rec);
  return rec;
}

// Whether a record is the 64-bit little-endian layout of eight 64-bit words,
// which put_record writes word by word.
constexpr bool kRecordOfWords =
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    sizeof(ZozToken) == 64 && sizeof(void*) == 8 &&
    offsetof(ZozToken, indexText) == 8 && offsetof(ZozToken, length) == 16 &&
    offsetof(ZozToken, position) == 20 && offsetof(ZozToken, kind) == 26 &&
    offsetof(ZozToken, text) == 32 && offsetof(ZozToken, mark) == 40 &&
    offsetof(ZozToken, noIndex) == 42 && offsetof(ZozToken, attribute) == 44;
#else
    false;
#endif

inline void store_word(ZozToken* rec, size_t at, uint64_t w) {
  memcpy(reinterpret_cast<unsigned char*>(rec) + at, &w, sizeof w);
}

// Writes a whole record: every field not given is 0, as in a zeroed
// record, and each byte is stored once.
inline void put_record(ZozToken* rec, int16_t kind, uint32_t position,
                       uint32_t length, uchar* indexText, uchar* text,
                       uint16_t mark, uint16_t noIndex, uint16_t attribute) {
  if (kRecordOfWords) {
    store_word(rec, 0, 0);
    store_word(rec, 8, reinterpret_cast<uintptr_t>(indexText));
    store_word(rec, 16, length | static_cast<uint64_t>(position) << 32);
    store_word(rec, 24, static_cast<uint64_t>(static_cast<uint16_t>(kind)) << 16);
    store_word(rec, 32, reinterpret_cast<uintptr_t>(text));
    store_word(rec, 40, mark | static_cast<uint64_t>(noIndex) << 16 |
                            static_cast<uint64_t>(attribute) << 32);
    store_word(rec, 48, 0);
    store_word(rec, 56, 0);
    return;
  }
  memset(rec, 0, sizeof *rec);
  rec->kind = kind;
  rec->position = position;
  rec->length = length;
  rec->indexText = indexText;
  rec->text = text;
  rec->mark = mark;
  rec->noIndex = noIndex;
  rec->attribute = attribute;
}

// The texts themselves belong to the pool; the record lets go of them.
void release_record_texts(ZozToken* rec) {
  rec->text = nullptr;
  rec->indexText = nullptr;
}

}  // namespace

bool IsCJKNumeral(unsigned cp) {
  static const unsigned kNumerals[] = {
      0x3007, 0x4E00, 0x4E8C, 0x4E09, 0x56DB, 0x4E94, 0x516D,
      0x4E03, 0x516B, 0x4E5D, 0x5341, 0x767E, 0x5343, 0x4E07,
      0x842C, 0x5104, 0x4EBF, 0x5146, 0x4EAC};
  for (unsigned n : kNumerals)
    if (n == cp) return true;
  return false;
}

namespace {

bool is_cjk_numeral(unsigned cp) { return IsCJKNumeral(cp); }

// Writes code points as UTF-8 into out (capacity bytes, NUL included);
// the byte length, or -1 when they do not fit or do not encode.
int encode_utf8(const unsigned* cps, unsigned n, uchar* out, int capacity) {
  int len = 0;
  for (unsigned i = 0; i < n && cps[i]; ++i) {
    uchar bytes[8];
    int k = UTF8_ToInternal(cps[i], bytes);
    if (k <= 0 || len + k >= capacity) return -1;
    memcpy(out + len, bytes, static_cast<size_t>(k));
    len += k;
  }
  out[len] = '\0';
  return len;
}

// Appends a converted form as a word (mode 2) or as a sub-word.
void append_form(_LocaleDriverState* state, const unsigned* cps, unsigned n,
                 int wordLength, unsigned short attribute, int& count,
                 bool asWord) {
  uchar text[4 * 1024 + 1];
  int len = encode_utf8(cps, n, text, sizeof text);
  if (len <= 0) return;
  if (asWord)
    CreateAWordToken(state, text, len, attribute, count);
  else
    CreateASubWordToken(state, text, len, wordLength, count);
}

// Every non-ASCII character of cps as a sub-word of its own.
void append_characters(_LocaleDriverState* state, const unsigned* cps,
                       unsigned n, int wordLength, int& count) {
  for (unsigned i = 0; i < n && cps[i]; ++i)
    if (cps[i] >= 0x80) append_form(state, &cps[i], 1, wordLength, 0, count,
                                    false);
}

}  // namespace

uchar* TokenTextCopy(_LocaleDriverState* state, const uchar* text, int n,
                     int spare) {
  if (!state || n < 0 || spare < 0) return nullptr;
  uchar* copy = pool_alloc(state, static_cast<size_t>(n) + 1 + spare);
  if (!copy) return nullptr;
  if (n > 0) memcpy(copy, text, static_cast<size_t>(n));
  copy[n] = '\0';
  return copy;
}

namespace {

// Empties the chain; blocks beyond `keep` bytes (the first block always
// stays) go back to the system.
void pool_trim(TokenTextPool* pool, size_t keep) {
  size_t kept = 0;
  TokenTextPool::Block* last = pool->first;
  for (TokenTextPool::Block* b = pool->first; b; b = b->next) {
    b->used = 0;
    kept += b->size;
    last = b;
    if (kept >= keep) break;
  }
  for (TokenTextPool::Block* b = last->next; b;) {
    TokenTextPool::Block* next = b->next;
    kos_free(b);
    b = next;
  }
  last->next = nullptr;
  pool->current = pool->first;
}

}  // namespace

namespace {

// Copies n bytes (sizeof(Word) to 2 * sizeof(Word)) as two overlapping
// moves, which read only the text's own bytes.
template <typename Word>
inline void copy_overlapping(uchar* dst, const uchar* src, size_t n) {
  Word head, tail;
  memcpy(&head, src, sizeof head);
  memcpy(&tail, src + n - sizeof tail, sizeof tail);
  memcpy(dst, &head, sizeof head);
  memcpy(dst + n - sizeof tail, &tail, sizeof tail);
}

// Copies n bytes; the short texts most words have go without a call.
inline void copy_bytes(uchar* dst, const uchar* src, size_t n) {
  if (n >= 8 && n <= 16)
    copy_overlapping<uint64_t>(dst, src, n);
  else if (n >= 4 && n < 8)
    copy_overlapping<uint32_t>(dst, src, n);
  else if (n >= 2 && n < 4)
    copy_overlapping<uint16_t>(dst, src, n);
  else if (n == 1)
    dst[0] = src[0];
  else if (n > 16)
    memcpy(dst, src, n);
}

// A word's two texts, A for the word record and B for its feature record,
// taken from the pool at once.  B is null when only A could be had.
uchar* text_pair(_LocaleDriverState* state, const uchar* text, int len,
                 uchar*& b) {
  size_t each = static_cast<size_t>(len) + 1;
  uchar* a = pool_alloc(state, 2 * each);
  if (!a) {
    b = nullptr;
    return TokenTextCopy(state, text, len);
  }
  b = a + each;
  // Both from the source: reading A back right after writing it would wait
  // for its stores.
  copy_bytes(a, text, static_cast<size_t>(len));
  copy_bytes(b, text, static_cast<size_t>(len));
  a[len] = '\0';
  b[len] = '\0';
  return a;
}

}  // namespace

void TokenTextPoolReset(_LocaleDriverState* state) {
  TokenTextPool* pool = state ? state->textPool : nullptr;
  if (pool) pool_trim(pool, kPoolKept);
}

void TokenTextPoolFree(_LocaleDriverState* state) {
  if (!state || !state->textPool) return;
  pool_trim(state->textPool, 0);
  kos_free(state->textPool->first);
  kos_free(state->textPool);
  state->textPool = nullptr;
}

void MayExpandTokenArray(_LocaleDriverState* state, int& count) {
  if (!state || !state->tokenOut) return;
  if (count < state->tokenCapacity - TOKEN_ARRAY_SPARE) return;
  int capacity = state->tokenCapacity + TOKEN_ARRAY_STEP;
  DiagScope scope(state->diag, "ExpandTokenArray",
                  reinterpret_cast<const uchar*>(""), state->langName);
  ZOZ_LOG("Need to expand tokenArray from %d to %d.\n", count, capacity);
  // Storage kept from an earlier buffer is asked for as it is (the block
  // stays where it is, its pages mapped); only more than that grows it.
  int storage = capacity > state->tokenStorage ? capacity : state->tokenStorage;
  void* grown = kos_realloc(state->tokenOut->tokens,
                            static_cast<size_t>(storage) * sizeof(ZozToken));
  if (grown) {
    state->tokenOut->tokens = static_cast<ZozToken*>(grown);
    state->tokenCapacity = capacity;
    state->tokenStorage = storage;
  } else {
    state->outOfMemory = 1;
    ReportToEngine(PEL_LEVEL_ERROR,
                   "Could not allocate more memory to generate tokens.");
    // The last two records give way; their texts go with them.
    for (int i = 0; i < 2 && count > 0; ++i)
      release_record_texts(&state->tokenOut->tokens[--count]);
  }
}

void CreateAPunctToken(_LocaleDriverState* state, const uchar* text, int n,
                       int& count) {
  ZozToken* rec = room_for_record(state, count);
  if (!rec) return;
  int len = n < TOKEN_TEXT_MAX ? n : TOKEN_TEXT_MAX;
  uchar* copy = TokenTextCopy(state, text, len);
  if (!copy) {
    memset(rec, 0, sizeof *rec);  // the slot stays zeroed
    return;
  }
  put_record(rec, TOK_PUNCT, static_cast<uint32_t>(state->position++),
             static_cast<uint32_t>(len), copy, copy, 0, 0, 0);
  ++count;
}


void CreateATokenAsWord(_LocaleDriverState* state, const uchar* text, int n,
                        unsigned short attribute, int16_t kind, int& count) {
  if (is_stray_byte(text, n)) {
    int before = count;
    CreateAPunctToken(state, text, n, count);
    if (kind != 0 && count > before)
      state->tokenOut->tokens[count - 1].kind = kind;
    return;
  }
  if (count >= state->tokenCapacity - TOKEN_ARRAY_SPARE)
    MayExpandTokenArray(state, count);
  _PelTokenizeOut* out = state->tokenOut;
  if (!out || !out->tokens || count < 0 || count + 1 >= state->tokenCapacity)
    return;
  ZozToken* feature = &out->tokens[count];
  int len = n < TOKEN_TEXT_MAX ? n : TOKEN_TEXT_MAX;
  uchar* b = nullptr;
  uchar* a = text_pair(state, text, len, b);
  if (!a) {
    memset(feature, 0, sizeof *feature);  // the slot stays zeroed
    return;
  }

  bool plain = state->pelFeatures &&
               (state->langCode >= 18 ||
                (state->langCode < 17 && !state->posOn));
  bool noIndex;
  if (state->posOn && in_cjk_range(state->langCode))
    noIndex = len < 4;
  else
    noIndex = len < 3 || IsAsciiNumberText(a, len);
  if (attribute != 1 && attribute != 2 && attribute != 4 && attribute != 8)
    noIndex = true;
  // The stopword test changes the mark only for a word still indexed; with
  // a log file it runs for every word, since a stopword is logged.
  // The answer is about as often yes as no in running text: it goes into
  // the mark by arithmetic, not by a branch that would be mispredicted.
  if (!noIndex || state->logFile) {
    int stop = UTF8_IsStopWordOfLength(state->langIndex, a, len);
    if (state->logFile && stop)
      LogMsgf(state->logFile, "stopword: %s (%s)\n",
              reinterpret_cast<const char*>(a), state->langName);
    noIndex |= stop != 0;
  }

  uint32_t position = static_cast<uint32_t>(state->position++);
  put_record(feature, TOK_FEATURE, position, 0, nullptr, b, 1,
             noIndex ? TOK_NOT_INDEXED : 0, plain ? 1 : attribute);
  put_record(feature + 1, kind != 0 ? kind : int16_t{TOK_WORD}, position, static_cast<uint32_t>(len), a, a, 0,
             0, 0);
  count += 2;
}

void CreateAWordToken(_LocaleDriverState* state, const uchar* text, int n,
                      unsigned short attribute, int& count) {
  CreateATokenAsWord(state, text, n, attribute, 0, count);
}

void CreateABlankToken(_LocaleDriverState* state, int& count) {
  static const uchar kBlank[] = " ";
  // The records CreateATokenAsWord makes of a blank, written at once: a
  // blank is never indexed, and without a log file no stopword test is
  // asked for.  Whatever is out of the common way (a log file, an array to
  // grow, no text block at hand) goes the general way.
  _PelTokenizeOut* out = state->tokenOut;
  TokenTextPool* pool = state->textPool;
  if (state->logFile || !out || !out->tokens || !pool || count < 0 ||
      count >= state->tokenCapacity - TOKEN_ARRAY_SPARE ||
      pool->current->used + 4 > pool->current->size) {
    CreateATokenAsWord(state, kBlank, 1, 16, TOK_SPACE, count);
    return;
  }
  TokenTextPool::Block* block = pool->current;
  uchar* a = block->bytes() + block->used;
  block->used += 4;
  static const uchar kTexts[4] = {' ', 0, ' ', 0};  // the word's text, the feature's
  memcpy(a, kTexts, sizeof kTexts);
  bool plain = state->pelFeatures &&
               (state->langCode >= 18 ||
                (state->langCode < 17 && !state->posOn));
  ZozToken* feature = &out->tokens[count];
  uint32_t position = static_cast<uint32_t>(state->position++);
  put_record(feature, TOK_FEATURE, position, 0, nullptr, a + 2, 1,
             TOK_NOT_INDEXED, plain ? 1 : 16);
  put_record(feature + 1, TOK_SPACE, position, 1, a, a, 0, 0, 0);
  count += 2;
}

namespace {

// A character of two bytes from U+00C0 to U+05FF at p (lead 0xC3 to 0xD7);
// the byte after a lead is readable, since a lead is no NUL.
inline bool is_two_byte_letter(const uchar* p) {
  return p[0] - 0xC3u <= 0xD7u - 0xC3u && (p[1] & 0xC0) == 0x80;
}

// Its code point, as the decoder gives it.
inline unsigned two_byte_code(const uchar* p) {
  return (p[0] & 0x1Fu) << 6 | (p[1] & 0x3Fu);
}

// Whether the scanner's word loop, stopped at p (no byte inside a word),
// ends the word there: at white space, '?' or the end, or at a '.' or '!'
// that is a sentence end of its own.
inline bool ends_word_at(const uchar* p, const uchar* bits) {
  return (bits[p[0]] & WORD_BYTE_ENDS) ||
         ((p[0] == '.' || p[0] == '!') && (bits[p[1]] & WORD_BYTE_ENDS_SENTENCE));
}

// The scanner's word loop from p on, within a word token at token, over
// ASCII and the letters of two bytes from U+00C0 to U+05FF (accented Latin,
// Greek, Cyrillic, Armenian, Hebrew), which hold no sentence end: the word's
// length, or 0 when the scanner would go on past '!', '.' or another
// character, or meets one of these letters that is white space in the
// classes in force.  Out of line: most words are plain ASCII and end in
// the caller's own loop.
__attribute__((noinline)) int word_length_on(const uchar* token,
                                             const uchar* p,
                                             const uchar* bits,
                                             const uint8_t* classes) {
  // The scanner's bound: a token ends within GENERIC_TOKEN_BUFFER - 1 bytes.
  const uchar* const bound = token + GENERIC_TOKEN_BUFFER - 1;
  for (;;) {
    while (p < bound && (bits[*p] & WORD_BYTE_INSIDE)) ++p;
    if (!is_two_byte_letter(p)) break;
    if (p + 2 >= bound || classes[two_byte_code(p)] == UNITAB_SPACE) return 0;
    p += 2;
  }
  if (p >= bound || !ends_word_at(p, bits)) return 0;
  return static_cast<int>(p - token);
}

}  // namespace

void CreatePlainTokens(_LocaleDriverState* state, const uchar* buffer,
                       int length, int& pos, int& count, int limit,
                       const uchar* bits, bool asciiForeign) {
  _PelTokenizeOut* out = state->tokenOut;
  TokenTextPool* pool = state->textPool;
  if (!out || !out->tokens || !pool || count < 0) return;
  // What CharBasedTokenize and CreateATokenAsWord ask of every token, asked
  // once: the records are those they make, written from locals.
  ZozToken* const tokens = out->tokens;
  const int room = state->tokenCapacity - TOKEN_ARRAY_SPARE;
  const bool plainLanguage = state->pelFeatures &&
                             (state->langCode >= 18 ||
                              (state->langCode < 17 && !state->posOn));
  const bool cjkAnalysed = state->posOn && in_cjk_range(state->langCode);
  const uint8_t* classes = glb_CharClasses.load(std::memory_order_acquire);
  const bool features = state->pelFeatures;
  const LangCode language = state->langCode;
  const int slot = state->langIndex;
  TokenTextPool::Block* block = pool->current;
  uchar* free = block->bytes() + block->used;
  uchar* const end = block->bytes() + block->size;
  uint32_t position = static_cast<uint32_t>(state->position);
  int at = pos, n = count;
  while (at < length && n < limit && n < room) {
    const uchar* token = buffer + at;
    // A blank, a line break or a sentence end of one byte: two records
    // over copies of the byte, or of no byte for the sentence end.
    int16_t gap = 0;
    uchar gapByte = token[0];
    if (token[0] == ' ') {
      if (bits[token[1]] & WORD_BYTE_ENDS_BLANK) gap = TOK_SPACE;
    } else if (token[0] == '\n') {
      if (bits[token[1]] & WORD_BYTE_ENDS_LINE) gap = TOK_LINE_BREAK;
    } else if ((bits[token[0]] & WORD_BYTE_MARK) &&
               (bits[token[1]] & WORD_BYTE_ENDS_SENTENCE)) {
      gap = TOK_SENTENCE_END;
      gapByte = 0;
    }
    if (gap != 0) {
      if (end - free < 4) break;
      free[0] = free[2] = gapByte;
      free[1] = free[3] = 0;
      put_record(&tokens[n], TOK_FEATURE, position, 0, nullptr, free + 2, 1,
                 TOK_NOT_INDEXED, plainLanguage ? 1 : 16);
      put_record(&tokens[n + 1], gap, position, 1, free, free, 0, 0, 0);
      free += 4;
      n += 2;
      ++position;
      ++at;
      continue;
    }
    // A word of ASCII, the most frequent token after the blank, is scanned
    // here as the scanner's word loop does it; two-byte letters out of line.
    int len;
    bool foreign = asciiForeign;
    if (bits[token[0]] & WORD_BYTE_STARTS) {
      len = 1;
      while (len + 1 < GENERIC_TOKEN_BUFFER && (bits[token[len]] & WORD_BYTE_INSIDE))
        ++len;
      if (len + 1 >= GENERIC_TOKEN_BUFFER || !ends_word_at(token + len, bits)) {
        len = word_length_on(token, token + len, bits, classes);
        if (len == 0) break;
      }
    } else {
      // The scanner's first character: a letter that is no symbol or space.
      if (!is_two_byte_letter(token)) break;
      const unsigned cp = two_byte_code(token);
      if (classes[cp] == UNITAB_SYMBOL || classes[cp] == UNITAB_SPACE) break;
      len = word_length_on(token, token + 2, bits, classes);
      if (len == 0) break;
      foreign = UTF8_IsForeignChar(language, cp) != 0;
    }
    const size_t each = static_cast<size_t>(len) + 1;
    if (static_cast<size_t>(end - free) < 2 * each) break;
    uchar* a = free;
    uchar* b = free + each;
    copy_bytes(a, token, static_cast<size_t>(len));
    copy_bytes(b, token, static_cast<size_t>(len));
    a[len] = '\0';
    b[len] = '\0';
    const bool number = IsAsciiNumberText(token, len);
    const bool plain = features && !foreign && len >= 2 && !number;
    bool noIndex = !plain || (cjkAnalysed ? len < 4 : (len < 3 || number));
    if (!noIndex) noIndex = UTF8_IsStopWordOfLength(slot, a, len) != 0;
    put_record(&tokens[n], TOK_FEATURE, position, 0, nullptr, b, 1,
               noIndex ? TOK_NOT_INDEXED : 0, plainLanguage || plain ? 1 : 16);
    put_record(&tokens[n + 1], TOK_WORD, position, static_cast<uint32_t>(len),
               a, a, 0, 0, 0);
    free += 2 * each;
    n += 2;
    ++position;
    at += len;
  }
  block->used = static_cast<size_t>(free - block->bytes());
  state->position = static_cast<int32_t>(position);
  pos = at;
  count = n;
}

void CreateANPToken(_LocaleDriverState* state, unsigned short mark,
                    const char* text, int& count) {
  uchar* copy = nullptr;
  if (text) {
    copy = TokenTextCopy(state, reinterpret_cast<const uchar*>(text),
                         static_cast<int>(strlen(text)));
    if (!copy) return;
  }
  ZozToken* rec = next_record(state, count);
  if (!rec) return;
  rec->kind = TOK_NOUN_PHRASE;
  rec->position = static_cast<uint32_t>(state->position + 1);
  rec->mark = mark;
  rec->text = copy;
  ++count;
}

void CreateASubWordToken(_LocaleDriverState* state, const uchar* text, int n,
                         int wordLength, int& count) {
  if (is_stray_byte(text, n)) return;
  uchar* copy = TokenTextCopy(state, text, n);
  if (!copy) {
    ReportInternalError(state, "CreateASubWordToken() failed");
    return;
  }
  ZozToken* rec = next_record(state, count);
  if (!rec) return;
  rec->kind = TOK_FEATURE;
  rec->length = static_cast<uint32_t>(wordLength);
  rec->text = copy;
  rec->mark = 16;
  ++count;
}

void MakeStemUnique(_LocaleDriverState* state, uchar* stem, int stemLength,
                    int wordLength, uchar asWord, unsigned short /*attribute*/,
                    int& count) {
  if (!stem) return;
  if (!state->stemsOn) {
    delete[] stem;
    return;
  }
  DiagScope scope(state->diag, "MakeStemUnique", stem, state->langName);
  unsigned cp;
  bool refused = first_char(stem, stemLength, cp) <= 0 ||
                 !(char_class(cp) & 0x20) ||
                 strcmp(state->langSuffix, "un") == 0 ||
                 state->langCode == LANG_THAI ||
                 UTF8_IsForeignChar(state->langCode, cp);
  ZozToken* rec = refused ? nullptr : next_record(state, count);
  // The record's text: the stem, the marker and the suffix.
  size_t suffix = strnlen(state->langSuffix, 2);
  uchar* text = rec ? TokenTextCopy(state, stem, stemLength, 2 + suffix) : nullptr;
  // The record names the stem: it lets go of it before the stem goes.
  scope.Leave();
  delete[] stem;
  if (!text) return;
  stem = text;
  memcpy(stem + stemLength, V_STEM_SUFFIX, 2);
  memcpy(stem + stemLength + 2, state->langSuffix, suffix);
  stem[stemLength + 2 + suffix] = '\0';
  if (asWord) {
    rec->kind = TOK_WORD;
    rec->position = static_cast<uint32_t>(state->position++);
    rec->length = static_cast<uint32_t>(stemLength + 4);
    rec->indexText = rec->text = stem;
  } else {
    rec->kind = TOK_FEATURE;
    rec->length = static_cast<uint32_t>(wordLength);
    rec->text = stem;
    rec->mark = 16;
  }
  ++count;
}

bool makeCompounds(_LocaleDriverState* state, const uchar* stem,
                   int stemLength, int wordLength, unsigned short attribute,
                   int& count) {
  const uchar* end = stem + stemLength;
  const uchar* hash = static_cast<const uchar*>(
      memchr(stem, '#', static_cast<size_t>(stemLength)));
  if (!hash) return false;
  bool handed = false;
  for (const uchar* piece = stem; piece < end;) {
    const uchar* stop = static_cast<const uchar*>(
        memchr(piece, '#', static_cast<size_t>(end - piece)));
    if (!stop) stop = end;
    int len = static_cast<int>(stop - piece);
    uchar* copy = copy_text(piece, len, 5);
    if (copy) {
      MakeStemUnique(state, copy, len, wordLength, 0, attribute, count);
      handed = true;
    }
    if (stop == end) break;
    piece = stop + 1;
  }
  return handed;
}

namespace {

// The stem records of a word that may have stems; kept out of line, so that
// the common call without a stemmer returns at once.
__attribute__((noinline)) void stem_records(_LocaleDriverState* state,
                                            const uchar* word, int wordLength,
                                            int& count,
                                            unsigned short attribute,
                                            uchar asWord, bool stemming) {
  if (memchr(word, '\n', static_cast<size_t>(wordLength))) return;
  uchar* found[STEMS_MAX];
  int n = 0;
  if (stemming) {
    uchar term[WORD_BUFFER];
    int len = wordLength < WORD_BUFFER - 1 ? wordLength : WORD_BUFFER - 1;
    memcpy(term, word, static_cast<size_t>(len));
    term[len] = '\0';
    try {
      n = GetAStem(state, term, found, asWord);
    } catch (const ostrale::failure& f) {
      // A word the kit cannot stem goes without stems; the buffer goes on.
      LogMsgf(state->logFile, "Stemming capability: %s\n", KitFailureText(f).c_str());
      n = 0;
    }
  }
  if (n < 1) {
    if (asWord == 1) CreateAWordToken(state, word, wordLength, attribute, count);
    return;
  }
  if (in_cjk_range(state->langCode)) {
    for (int i = 0; i < n; ++i) {
      int len = static_cast<int>(strlen(reinterpret_cast<char*>(found[i])));
      if (asWord) {
        if (i == 0) MakeNormalizedCJKWordToken(state, found[i], len, attribute,
                                               count);
      } else if (!makeCompounds(state, found[i], len, wordLength, attribute,
                                count) &&
                 (len != wordLength ||
                  memcmp(found[i], word, static_cast<size_t>(len)) != 0)) {
        CreateASubWordToken(state, found[i], len, wordLength, count);
      }
      delete[] found[i];
    }
    return;
  }
  for (int i = 0; i < n; ++i) {
    int len = static_cast<int>(strlen(reinterpret_cast<char*>(found[i])));
    if (asWord) {
      if (i == 0) {
        // A stem that cannot stand for the word leaves the word itself.
        int before = count;
        MakeStemUnique(state, found[i], len, wordLength, 1, attribute, count);
        if (count == before && !state->outOfMemory)
          CreateAWordToken(state, word, wordLength, attribute, count);
      } else {
        delete[] found[i];
      }
    } else if (makeCompounds(state, found[i], len, wordLength, attribute,
                             count)) {
      delete[] found[i];
    } else {
      MakeStemUnique(state, found[i], len, wordLength, 0, attribute, count);
    }
  }
}

}  // namespace

void CreateStemForPostProcessedTokens(_LocaleDriverState* state,
                                      const uchar* word, int wordLength,
                                      int& count, unsigned short attribute,
                                      uchar asWord) {
  if (state->tokenizeMode == 1 || !word) return;
  // Without a stemmer there are no stems; only a word wanted as such is left.
  bool stemming = state->stemmer &&
               (state->tokenizeMode != 2 || state->stems501);
  if (!stemming && !asWord) return;
  stem_records(state, word, wordLength, count, attribute, asWord, stemming);
}

namespace {

enum RunType { RUN_PUNCT, RUN_SYMBOL, RUN_LETTER };

// Builds the records of one run of a split term.
void build_run(_LocaleDriverState* state, uchar* run, int len, RunType type,
               bool foreign, bool wide, bool last, unsigned short attribute,
               int& count) {
  run[len] = '\0';
  switch (type) {
    case RUN_PUNCT:
      CreateAPunctToken(state, run, len, count);
      return;
    case RUN_SYMBOL: {
      int before = count;
      CreateAWordToken(state, run, len, 16, count);
      // Only a record of this run: none may have been made.
      if (last && count > before)
        state->tokenOut->tokens[count - 1].kind = TOK_WORD;
      return;
    }
    case RUN_LETTER:
      break;
  }
  if (foreign) {
    int pos = 0;
    CharBasedTokenize(state, run, len, pos, count);
  } else if (state->tokenizeMode == 2) {
    CreateStemForPostProcessedTokens(state, run, len, count, attribute, 1);
  } else {
    CreateStemForPostProcessedTokens(state, run, len, count, attribute, 0);
    if (in_cjk_range(state->langCode) && wide)
      MakeNormalizedCJKWordToken(state, run, len, attribute, count);
    else
      CreateAWordToken(state, run, len, attribute, count);
  }
}

}  // namespace

void PostProcessToken(_LocaleDriverState* state, const uchar* word, int n,
                      unsigned short attribute, int& count) {
  uchar text[WORD_BUFFER];
  if (n < 0) n = 0;
  if (n > WORD_BUFFER - 1) n = WORD_BUFFER - 1;
  memcpy(text, word, static_cast<size_t>(n));
  text[n] = '\0';
  if (!state->simpleTokens || IsStringAsciiNumber(text)) {
    if (state->tokenizeMode == 2) {
      CreateStemForPostProcessedTokens(state, text, n, count, attribute, 1);
    } else {
      CreateStemForPostProcessedTokens(state, text, n, count, attribute, 0);
      CreateAWordToken(state, text, n, attribute, count);
    }
    return;
  }
  if (is_stray_byte(text, n)) {
    CreateAPunctToken(state, text, n, count);
    return;
  }
  int start = 0, at = 0;
  RunType type = RUN_LETTER;
  bool wide = false, foreign = false;
  while (at < n && !state->outOfMemory) {
    uchar bytes[8];
    unsigned cp = 0;
    int k = UTF8_GetNextChar(text + at, bytes, cp);
    if (k <= 0) break;
    unsigned char cls = char_class(cp);
    RunType t = (cls == 0x10 || cls == 0x08) ? RUN_PUNCT
                : cls == 0x40                ? RUN_SYMBOL
                                             : RUN_LETTER;
    bool w = cp >= 0x2000 || (cp >= 0x0E01 && cp <= 0x0E7F);
    bool begins = at == start || t != type || w != wide;
    if (begins && at != start) {
      uchar run[WORD_BUFFER];
      int len = at - start;
      memcpy(run, text + start, static_cast<size_t>(len));
      build_run(state, run, len, type, foreign, wide, false, attribute, count);
      start = at;
    }
    if (begins) {
      if (t == RUN_LETTER && !UTF8_IsLeadAlnum(cp)) t = RUN_PUNCT;
      foreign = t == RUN_LETTER && UTF8_IsForeignChar(state->langCode, cp);
      type = t;
      wide = w;
    }
    at += k;
  }
  if (state->outOfMemory || start >= n) return;
  // The rest of the word: a broken sequence makes it punctuation.
  uchar run[WORD_BUFFER];
  int len = n - start;
  memcpy(run, text + start, static_cast<size_t>(len));
  run[len] = '\0';
  if (at < n) type = RUN_PUNCT;
  if (type == RUN_LETTER)
    foreign = UTF8_IsForeignWord(state->langCode, run) != 0;
  build_run(state, run, len, type, foreign, wide, true, attribute, count);
}

uchar* CJKNormlization(_LocaleDriverState* state, unsigned short attribute,
                       const uchar* word, int n, int& count) {
  enum { MAX_CHARS = 1023 };
  static thread_local unsigned kept[MAX_CHARS + 1];
  uchar text[WORD_BUFFER];
  int len = n < WORD_BUFFER - 1 ? (n < 0 ? 0 : n) : WORD_BUFFER - 1;
  memcpy(text, word, static_cast<size_t>(len));
  text[len] = '\0';

  unsigned k = 0;
  bool dropped = false, numeral = true;
  for (int at = 0; at < len && k < MAX_CHARS;) {
    uchar bytes[8];
    unsigned cp = 0;
    int step = UTF8_GetNextChar(text + at, bytes, cp);
    if (step <= 0) break;
    at += step;
    if (char_class(cp) == 0x08) {
      dropped = true;
      continue;
    }
    if (!is_cjk_numeral(cp)) numeral = false;
    kept[k++] = cp;
  }
  kept[k] = 0;
  if (k == 0) return nullptr;

  uchar* result = nullptr;
  if (dropped) {
    result = new (std::nothrow) uchar[static_cast<size_t>(n) + 1];
    if (!result) {
      ReportInternalError(state, "Creating no-WhiteSpace token failed");
    } else if (encode_utf8(kept, k, result, n + 1) < 0) {
      delete[] result;
      result = nullptr;
    }
  }
  bool mode2 = state->tokenizeMode == 2;
  static thread_local unsigned form[CJK_NUMBER_MAX + 1];
  if (numeral) {
    unsigned digits = 0;
    getLatinNumberEquiv(kept, k, form, digits);
    if (digits > MAX_CHARS) digits = MAX_CHARS;
    form[digits] = 0;
    if (mode2) {
      if (digits > 0) append_form(state, form, digits, n, attribute, count, true);
      return result;
    }
    append_form(state, form, digits, n, attribute, count, false);
  }
  switch (state->langCode) {
    case LANG_JAPANESE: {
      if (numeral) break;
      unsigned m = 0;
      bool got = getKanjiOkuriganaEquiv(kept, k, form, m) ||
                 getProlongedSoundKanaEquiv(kept, k, form, m);
      if (got && m > 0) append_form(state, form, m, n, attribute, count, mode2);
      break;
    }
    case LANG_SIMPLIFIED_CHINESE:
    case LANG_TRADITIONAL_CHINESE: {
      if (!state->singleCharacter || mode2) break;
      bool converted = getSimplifiedHanziEquiv(kept, k, form) ||
                       getTraditionalHanziEquiv(kept, k, form);
      if (converted) {
        form[k] = 0;
        append_form(state, form, k, n, attribute, count, false);
      }
      if (state->simpleTokens) {
        append_characters(state, kept, k, n, count);
        if (converted) append_characters(state, form, k, n, count);
      }
      break;
    }
    default:
      break;
  }
  return result;
}

void MakeNormalizedCJKWordToken(_LocaleDriverState* state, const uchar* word,
                                int n, unsigned short attribute, int& count) {
  uchar* bare = nullptr;
  if (state->tokenizeMode != 1) {
    int before = count;
    bare = CJKNormlization(state, attribute, word, n, count);
    if (state->tokenizeMode == 2 && count != before) {
      delete[] bare;
      return;
    }
  }
  if (bare && *bare)
    CreateAWordToken(state, bare,
                     static_cast<int>(strlen(reinterpret_cast<char*>(bare))),
                     attribute, count);
  else
    CreateAWordToken(state, word, n, attribute, count);
  delete[] bare;
}

uchar IsAStem(const uchar* src, uchar* dst, int n) {
  if (n < 6 || src[n - 4] != 0xC2 || src[n - 3] != 0x80) return 0;
  memcpy(dst, src, static_cast<size_t>(n - 4));
  dst[n - 4] = '\0';
  return 1;
}

uchar IsStringAsciiNumber(const uchar* s) {
  for (; *s; ++s) {
    if (*s >= '0' && *s <= '9') continue;
    if ((*s == '.' || *s == ',') && s[1] != '\0') continue;
    return 0;
  }
  return 1;
}

uchar IsStringAscii(const uchar* s) {
  for (; *s; ++s)
    if (*s >= 0x80) return 0;
  return 1;
}

uchar IsStringAllKanji(const uchar* s) {
  while (*s) {
    uchar bytes[8];
    unsigned cp = 0;
    int k = UTF8_GetNextChar(const_cast<uchar*>(s), bytes, cp);
    if (k <= 0) return 1;
    bool kanji = (cp >= 0x3400 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF);
    if (!kanji) return 0;
    s += k;
  }
  return 1;
}

bool CreateAGapToken(_LocaleDriverState* state, const uchar* text, int n,
                     int16_t kind, int& count) {
  ZozToken* rec = next_record(state, count);
  if (!rec) return false;
  uchar* copy = TokenTextCopy(state, text, n);
  if (!copy) return false;
  rec->kind = kind;
  rec->position = static_cast<uint32_t>(state->position++);
  rec->length = static_cast<uint32_t>(n);
  rec->indexText = rec->text = copy;
  rec->attribute = 16;
  ++count;
  return true;
}

void ReleaseRecords(_LocaleDriverState* state, int from, int& count) {
  if (!state->tokenOut || !state->tokenOut->tokens) return;
  if (from < 0) from = 0;
  for (int i = from; i < count; ++i)
    release_record_texts(&state->tokenOut->tokens[i]);
  if (count > from) count = from;
}

short UTF8_TokTokenizeOutFree(_Locale*, void*, void*, _PelTokenizeOut* out) {
  ZOZ_LOG("UTF8_TokTokenizeOutFree is called.");
  if (!out || !out->tokens) return 0;
  for (int i = 0; i < out->count; ++i) release_record_texts(&out->tokens[i]);
  return 0;
}
