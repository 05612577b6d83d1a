// UTF-8 decoding, conversions, case mapping, classes, sort values and the
// four comparisons of the driver.
#include "zoz-text.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "zoz-state.h"

namespace {

// A NUL-terminated text placed at the very end of a readable page, followed
// by an unreadable one: a read past the NUL faults in any build.
class GuardedText {
 public:
  // Maps two adjacent pages and takes all access away from the second. Whatever is placed must end
  // at the last byte of the first page, or an overrun would go unnoticed.
  explicit GuardedText(const std::string& bytes) {
    page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* p = mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::runtime_error("mmap");
    base_ = static_cast<uchar*>(p);
    mprotect(base_ + page_, page_, PROT_NONE);
    Put(bytes);
  }
  // Releases both pages in one call, since they came from a single mapping.
  ~GuardedText() { munmap(base_, 2 * page_); }
  // The mapping has one owner. A copy would unmap the same pages a second time.
  GuardedText(const GuardedText&) = delete;
  GuardedText& operator=(const GuardedText&) = delete;
  // Points into the shared page, so the next Put overwrites the text that an earlier pointer
  // refers to.
  const uchar* get() const { return text_; }
  // Places other bytes (shorter than a page) against the guard instead.
  const uchar* Put(const std::string& bytes) {
    // The extra 1 is for the NUL, which lands on the last readable byte. With a page of 4096 bytes
    // and the text "Ab", the text starts at offset 4093 and its NUL is at 4095.
    text_ = base_ + page_ - bytes.size() - 1;
    std::memcpy(text_, bytes.data(), bytes.size());
    text_[bytes.size()] = 0;
    return text_;
  }

 private:
  size_t page_ = 0;
  uchar* base_ = nullptr;
  uchar* text_ = nullptr;
};

std::string Str(const uchar* s) { return reinterpret_cast<const char*>(s); }
const uchar* U(const char* s) { return reinterpret_cast<const uchar*>(s); }

// A negative result is minus the number of continuation bytes the lead byte asks for, wherever the
// sequence breaks: a three-byte lead gives -2 whether its second or its third byte is bad.
struct DecodeRow {
  const char* name;
  std::string bytes;
  int result;
  unsigned cp;         // expected when result > 0 or 0
  std::string copied;  // bytes copied out
};

// Larger than 0x1FFFFF, the most a four-byte sequence can carry, so finding it afterwards proves
// that the decoder stored nothing.
const unsigned kUntouched = 0xDEADBEEF;

TEST(TextGetNextChar, TableOfSequences) {
  // Overlong forms are accepted and simply computed: C0 AF gives (0 << 6) | 0x2F, which is '/'.
  // Stray bytes such as 0x80 or 0xFF come back as one character with the byte's own value.
  const DecodeRow rows[] = {
      {"empty", "", 0, 0, ""},
      {"ascii", "Ab", 1, 'A', "A"},
      {"two bytes", "\xC3\xA9x", 2, 0xE9, "\xC3\xA9"},
      {"three bytes", "\xE4\xB8\x80", 3, 0x4E00, "\xE4\xB8\x80"},
      {"four bytes", "\xF0\x9F\x98\x80", 4, 0x1F600, "\xF0\x9F\x98\x80"},
      {"overlong two", "\xC0\xAF", 2, '/', "\xC0\xAF"},
      {"overlong three", "\xE0\x80\xAF", 3, '/', "\xE0\x80\xAF"},
      {"lead then NUL", "\xC3", -1, kUntouched, ""},
      {"three cut at NUL", "\xE4\xB8", -2, kUntouched, ""},
      {"four cut at NUL", "\xF0\x9F\x98", -3, kUntouched, ""},
      {"bad continuation", "\xC3(", -1, kUntouched, ""},
      {"bad third byte", "\xE4\xB8(", -2, kUntouched, ""},
      {"bad fourth byte", "\xF0\x9F\x98 ", -3, kUntouched, ""},
      {"three-byte lead then NUL", "\xE4", -2, kUntouched, ""},
      {"four-byte lead then NUL", "\xF0", -3, kUntouched, ""},
      {"four cut after its second byte", "\xF0\x9F", -3, kUntouched, ""},
      {"three-byte lead, bad second byte", "\xE4(", -2, kUntouched, ""},
      {"four-byte lead, bad second byte", "\xF0(", -3, kUntouched, ""},
      {"four-byte lead, bad third byte", "\xF0\x9F(", -3, kUntouched, ""},
      {"highest lead", "\xF7\xBF\xBF\xBF", 4, 0x1FFFFF, "\xF7\xBF\xBF\xBF"},
      {"DEL", "\x7F", 1, 0x7F, "\x7F"},
      {"lone continuation", "\x80z", 1, 0x80, "\x80"},
      {"lone continuation BF", "\xBF", 1, 0xBF, "\xBF"},
      {"F8", "\xF8\x80\x80\x80\x80", 1, 0xF8, "\xF8"},
      {"FF", "\xFF", 1, 0xFF, "\xFF"},
  };
  for (const DecodeRow& r : rows) {
    GuardedText text(r.bytes);
    unsigned cp = kUntouched;
    // Filled with non-zero bytes, so the terminator that Str relies on must come from the decoder.
    // A failed decode has to leave an empty string here.
    uchar bytes[5] = {'?', '?', '?', '?', '?'};
    EXPECT_EQ(UTF8_GetNextChar(text.get(), bytes, cp), r.result) << r.name;
    EXPECT_EQ(cp, r.cp) << r.name;
    EXPECT_EQ(Str(bytes), r.copied) << r.name;
  }
  unsigned cp = kUntouched;
  // A null text acts like an empty one: the result is 0 and cp is set to 0, whereas a broken
  // sequence leaves cp alone.
  EXPECT_EQ(UTF8_GetNextChar(nullptr, nullptr, cp), 0);
  EXPECT_EQ(cp, 0u);
}

// The decoder's rules spelled out a byte at a time, as a second opinion.
int ReferenceDecode(const uchar* s, unsigned& cp, std::string& copied) {
  const unsigned b0 = s[0];
  copied.clear();
  // Continuation bytes 0x80 to 0xBF and the values from 0xF8 up cannot start a sequence, so each
  // stands for itself with length 1. NUL takes the same path but yields 0 and copies nothing.
  if (b0 < 0xC0 || b0 >= 0xF8) {  // ASCII, NUL or a stray byte
    cp = b0;
    if (b0 != 0) copied += static_cast<char>(b0);
    return b0 != 0;
  }
  const int len = b0 >= 0xF0 ? 4 : (b0 >= 0xE0 ? 3 : 2);
  // Keeps the payload bits of the lead byte: the mask is 0x1F for length 2, 0x0F for 3 and 0x07
  // for 4. For C3 A9 this gives 3, and the loop then makes (3 << 6) | 0x29 = 0xE9.
  unsigned v = b0 & (0x7Fu >> len);
  for (int k = 1; k < len; ++k) {
    // NUL is not a continuation byte either, so this test also ends the loop at the terminator,
    // before anything behind it is read. cp has not been assigned yet and keeps the caller's
    // value.
    if ((s[k] & 0xC0) != 0x80) {
      copied.clear();
      return -(len - 1);
    }
    v = (v << 6) | (s[k] & 0x3F);
  }
  cp = v;
  copied.assign(reinterpret_cast<const char*>(s), len);
  return len;
}

// Every sequence of four bytes drawn from the bytes that matter (NUL,
// ASCII, continuation bytes, each kind of lead byte, the stray bytes), at
// the end of a page: the decoder agrees with the rules and never reads past
// the NUL that ends a cut sequence.
TEST(TextGetNextChar, AgreesWithTheRulesOnEveryShortSequence) {
  const uchar kBytes[] = {0x00, 0x41, 0x7F, 0x80, 0x9F, 0xBF, 0xC0, 0xC3,
                          0xDF, 0xE0, 0xE4, 0xEF, 0xF0, 0xF4, 0xF7, 0xF8, 0xFF};
  const size_t m = sizeof kBytes;
  // One mapping serves all the sequences, and Put moves each new one against the guard. Mapping
  // pages for each of them would cost far more.
  GuardedText text("");
  int mismatches = 0;
  // k is read as a four-digit number in base 17, lowest digit first, which gives 83521
  // combinations. Five mismatches end the run so that a broken decoder does not flood the log.
  for (size_t k = 0; k < m * m * m * m && mismatches < 5; ++k) {
    std::string seq;
    for (size_t i = 0, r = k; i < 4; ++i, r /= m) {
      if (kBytes[r % m] == 0) break;  // the text ends at its first NUL
      seq += static_cast<char>(kBytes[r % m]);
    }
    const uchar* p = text.Put(seq);
    unsigned want_cp = kUntouched;
    std::string want_bytes;
    const int want = ReferenceDecode(p, want_cp, want_bytes);
    unsigned cp = kUntouched;
    uchar bytes[5] = {'?', '?', '?', '?', '?'};
    const int got = UTF8_GetNextChar(p, bytes, cp);
    // The output buffer is optional: with a null one, the result and the code point must be the
    // same as with a real one.
    unsigned cp_only = kUntouched;
    const int got_without_copy = UTF8_GetNextChar(p, nullptr, cp_only);
    if (got != want || cp != want_cp || Str(bytes) != want_bytes ||
        got_without_copy != want || cp_only != want_cp) {
      ++mismatches;
      std::string hex;
      for (uchar b : seq) hex += "0123456789ABCDEF"[b >> 4], hex += "0123456789ABCDEF"[b & 15];
      ADD_FAILURE() << "bytes " << hex << ": result " << got << " (want " << want
                    << "), cp " << std::hex << cp << " (want " << want_cp << ")";
    }
  }
}

// The output is a code point followed by a zero, so it needs two elements. The return value counts
// converted characters, and a broken or empty text gives 0.
TEST(TextConversions, ToUnicode) {
  unsigned out[2] = {7, 7};
  EXPECT_EQ(UTF8_ToUnicode(U("\xC3\xA9"), out), 1);
  EXPECT_EQ(out[0], 0xE9u);
  EXPECT_EQ(out[1], 0u);
  GuardedText broken("\xE4\xB8");
  EXPECT_EQ(UTF8_ToUnicode(broken.get(), out), 0);
  // out[0] still held 0xE9 from the call before, so this shows that a failure overwrites it.
  EXPECT_EQ(out[0], 0u);
  EXPECT_EQ(UTF8_ToUnicode(U(""), out), 0);
}

// The packed form is the UTF-8 bytes read as one big-endian number, so C3 A9 becomes 0xC3A9. The
// rows sit on both sides of each change in length; above 0x1FFFFF there are no bytes and the
// packed value is 0.
TEST(TextConversions, CodePointToBytesAndEngineForm) {
  const struct { unsigned cp; std::string bytes; unsigned packed; } rows[] = {
      {'A', "A", 'A'},
      {0x7F, "\x7F", 0x7F},
      {0x80, "\xC2\x80", 0xC280},
      {0xE9, "\xC3\xA9", 0xC3A9},
      {0x7FF, "\xDF\xBF", 0xDFBF},
      {0x800, "\xE0\xA0\x80", 0xE0A080},
      {0x4E00, "\xE4\xB8\x80", 0xE4B880},
      {0xFFFF, "\xEF\xBF\xBF", 0xEFBFBF},
      {0x10000, "\xF0\x90\x80\x80", 0xF0908080},
      {0x1FFFFF, "\xF7\xBF\xBF\xBF", 0xF7BFBFBF},
      {0x200000, "", 0},
      {0xFFFFFFFF, "", 0},
  };
  for (const auto& r : rows) {
    uchar out[5];
    EXPECT_EQ(UTF8_ToInternal(r.cp, out), static_cast<int>(r.bytes.size())) << std::hex << r.cp;
    EXPECT_EQ(Str(out), r.bytes) << std::hex << r.cp;
    // Starts at 1 so that the 0 expected for values out of range must really have been stored.
    unsigned packed = 1;
    UTF8_UnicodeToUTF8(r.cp, packed);
    EXPECT_EQ(packed, r.packed) << std::hex << r.cp;
    // A packed value of 0 stands for no character, so there is nothing to convert back.
    if (r.packed != 0) {
      uchar back[6];
      ICharToUTF8(r.packed, back);
      EXPECT_EQ(Str(back), r.bytes) << std::hex << r.cp;
    }
  }
  uchar out[6];
  EXPECT_EQ(ICharToUTF8(0xC300A9, out), 2);  // zero bytes are skipped
  EXPECT_EQ(Str(out), "\xC3\xA9");
  EXPECT_EQ(ICharToUTF8(0, out), 0);
  EXPECT_EQ(Str(out), "");
}

TEST(TextCtype, Rows) {
  // Characters are given in packed form, so 0xC280 is a whole character, while 0x80, 0xC3 or
  // 0xE4B8 are pieces of one and get class 16.
  const struct { unsigned ch; short cls; } rows[] = {
      {'A', 0x21},     {0xC3A9, 0x22}, {0xE4B880, 0x20}, {'5', 0x04},
      {' ', 0x08},     {0x80, 16},     {0xC3, 16},       {0xF0, 16},
      {0xFF, 16},      {0xE4B8, 16},   {0xF09F9880, 33}, {0xC280, 0x22},
      {0xEFBFBE, 0x40},
  };
  for (const auto& r : rows) EXPECT_EQ(UTF8_Ctype(nullptr, r.ch), r.cls) << std::hex << r.ch;
}

TEST(TextCase, OneCharacter) {
  // Both mappings drop the accent as well as changing the case: é becomes 'E' or 'e'. Final sigma
  // goes up to the ordinary capital but stays itself on the way down, so the two directions are
  // not inverses.
  const struct { unsigned ch, upper, lower; } rows[] = {
      {'a', 'A', 'a'},
      {0xC3A9, 'E', 'e'},                  // é
      {0xC389, 'E', 'e'},                  // É
      {0xC39F, 0xC39F, 0xC39F},            // ß
      {0xCF82, 0xCEA3, 0xCF82},            // ς
      {0x80, 0xC280, 0xC280},              // stray byte read as Latin-1
      {0xC3, 0, 0},                        // lead byte alone
      {0xF09F9880, 0xF09F9880, 0xF09F9880},  // beyond the table: unchanged
  };
  for (const auto& r : rows) {
    unsigned out = 1;
    // The return value is 0 for a lone lead byte too. That case can be told only from the 0 stored
    // in out.
    EXPECT_EQ(UTF8_ToUpper(nullptr, r.ch, &out), 0);
    EXPECT_EQ(out, r.upper) << std::hex << r.ch;
    EXPECT_EQ(UTF8_ToLower(nullptr, r.ch, &out), 0);
    EXPECT_EQ(out, r.lower) << std::hex << r.ch;
  }
  uchar bytes[5];
  // Takes a code point, not the packed form. The mapped code point is returned and its UTF-8 bytes
  // are written to the buffer.
  EXPECT_EQ(UTF8_2Upper(0xE9, bytes), static_cast<unsigned>('E'));
  EXPECT_EQ(Str(bytes), "E");
  EXPECT_EQ(UTF8_2Lower(0x1F600, bytes), 0x1F600u);
  EXPECT_EQ(Str(bytes), "\xF0\x9F\x98\x80");
  unsigned out = 1;
  // Reads just the first character of the text. The return value is that character unmapped, and
  // the mapped one goes to out.
  EXPECT_EQ(UTF8_CharToUpper(U("\xC3\xA9t\xC3\xA9"), &out), 0xE9u);
  EXPECT_EQ(out, static_cast<unsigned>('E'));
  GuardedText broken("\xE4");
  EXPECT_EQ(UTF8_CharToLower(broken.get(), &out), 0u);
  EXPECT_EQ(out, 0u);
}

// size counts the terminating NUL, so "stra..." with size 3 yields two letters. A character is
// written whole or not at all: ß after "ab" would need 5 bytes and is left out at size 4.
struct CopyRow {
  const char* name;
  std::string src;
  unsigned size;
  std::string upper;
  std::string lower;
};

TEST(TextCaseCopy, Rows) {
  // The literals are split after \x9F because a hex escape would otherwise swallow the 'e' that
  // follows. From the first byte that cannot be decoded, the rest is copied without case mapping,
  // still within size.
  const CopyRow rows[] = {
      {"sharp s stays", "stra\xC3\x9F" "e", 250, "STRA\xC3\x9F" "E", "stra\xC3\x9F" "e"},
      {"accents fold", "\xC3\x89t\xC3\xA9", 250, "ETE", "ete"},
      {"cut before the character that does not fit", "stra\xC3\x9F" "e", 3, "ST", "st"},
      {"multi-byte result must fit whole", "ab\xC3\x9F", 4, "AB", "ab"},
      {"room for the NUL only", "abc", 1, "", ""},
      {"empty", "", 10, "", ""},
      {"undecodable first: copied as it is", "\xC3(x", 10, "\xC3(x", "\xC3(x"},
      {"undecodable later: rest copied as it is", "ab\xE4(cd", 10, "AB\xE4(cd", "ab\xE4(cd"},
      {"raw rest bounded by size", "ab\xC3xyzw", 5, "AB\xC3x", "ab\xC3x"},
      {"beyond the table unchanged", "a\xF0\x9F\x98\x80", 10, "A\xF0\x9F\x98\x80", "a\xF0\x9F\x98\x80"},
      {"size taken as 16 bits", "abc", 0x10004, "ABC", "abc"},
  };
  for (const CopyRow& r : rows) {
    GuardedText src(r.src);
    // The buffer gets the size that remains after the cut to 16 bits: 0x10004 becomes 4, which
    // holds "abc" and its NUL.
    std::vector<uchar> dst(r.size & 0xFFFF, 0xAA);
    dst.push_back(0x55);  // sentinel: nothing is written beyond size bytes
    unsigned short n = UTF8_UpperCopy(nullptr, dst.data(), src.get(), r.size);
    EXPECT_EQ(Str(dst.data()), r.upper) << r.name;
    EXPECT_EQ(n, r.upper.size()) << r.name;
    EXPECT_EQ(dst.back(), 0x55) << r.name;
    n = UTF8_LowerCopy(nullptr, dst.data(), src.get(), r.size);
    EXPECT_EQ(Str(dst.data()), r.lower) << r.name;
    EXPECT_EQ(n, r.lower.size()) << r.name;
  }
  uchar dst[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(UTF8_UpperCopy(nullptr, dst, U("abc"), 0), 0);
  EXPECT_EQ(dst[0], 'x');  // size 0 leaves no room even for the NUL
  // A null source still writes the terminator, so the target is a valid empty string. A null
  // target just returns 0.
  EXPECT_EQ(UTF8_UpperCopy(nullptr, dst, nullptr, 4), 0);
  EXPECT_EQ(dst[0], 0);
  EXPECT_EQ(UTF8_UpperCopy(nullptr, nullptr, U("abc"), 4), 0);

  // Lengths above 32767 come back whole.
  std::string longText(40000, 'a');
  // 65535 is the largest size that survives the cut to 16 bits. A length of 40000 would turn into
  // -25536 if it passed through a signed 16-bit value.
  std::vector<uchar> big(65535);
  EXPECT_EQ(UTF8_UpperCopy(nullptr, big.data(), U(longText.c_str()), 65535), 40000);
  EXPECT_EQ(big[39999], 'A');
  EXPECT_EQ(big[40000], 0);
}

TEST(TextSortValue, Rows) {
  // Upper and lower case of a letter have neighbouring values, 282 and 283. Beyond the table the
  // low 16 bits of the code point are used, so U+1F600 gives 0xF600, and an incomplete character
  // gives 0.
  const struct { unsigned ch; unsigned sort; } rows[] = {
      {'A', 282}, {'a', 283}, {0xC3A9, 394}, {0xCE9C, 1508},
      {0xF09F9880, 0xF600}, {0xEFBFBE, 65535}, {0xC3, 0}, {0, 0},
  };
  for (const auto& r : rows) EXPECT_EQ(UTF8_SortValue(nullptr, r.ch), r.sort) << std::hex << r.ch;
}

// Each entry is "level:text", so one string shows both what was reported and how severe it was.
std::vector<std::string> g_reports;
void Collect(void*, int level, const char* text) {
  g_reports.push_back(std::to_string(level) + ":" + text);
}

// The way back from a sort value to a packed character. Where two characters share a value only
// one can be returned, so a round trip need not end at the character it began with.
TEST(TextOrdinalChar, Rows) {
  unsigned out = 1;
  EXPECT_EQ(UTF8_OrdinalChar(nullptr, 0, &out), 0);
  EXPECT_EQ(out, 0u);
  EXPECT_EQ(UTF8_OrdinalChar(nullptr, 282, &out), 0);
  EXPECT_EQ(out, static_cast<unsigned>('A'));
  EXPECT_EQ(UTF8_OrdinalChar(nullptr, 1508, &out), 0);
  EXPECT_EQ(out, 0xCEBCu);  // U+03BC, though U+039C has sort value 1508
  EXPECT_EQ(UTF8_OrdinalChar(nullptr, 0x1F600, &out), 0);
  EXPECT_EQ(out, 0xEF9880u);  // beyond the table: the low 16 bits
}

TEST(TextOrdinalChar, FailureIsReported) {
  g_reports.clear();
  PelErrorFunc saved = glb_msgFnc;
  glb_msgFnc = Collect;
  unsigned out = 1;
  EXPECT_EQ(UTF8_OrdinalChar(nullptr, 0x10000, &out), -2);
  // Put back before the checks, because a failing ASSERT leaves the test at once and would keep
  // the global callback pointing at Collect.
  glb_msgFnc = saved;
  EXPECT_EQ(out, 0u);
  ASSERT_EQ(g_reports.size(), 1u);
  EXPECT_NE(g_reports[0].find("2:"), std::string::npos);
  // The value is printed in hexadecimal: 10000 stands for 0x10000.
  EXPECT_NE(g_reports[0].find("_OrdinalChar() failed with 10000."), std::string::npos);
  EXPECT_EQ(UTF8_OrdinalChar(nullptr, 0x10000, &out), -2);  // no callback: dropped
}

enum Fn { Cmp, NCmp, ICmp, NICmp };
// n matters only to NCmp and NICmp; the rows for the other two functions pass 0.
struct CompareRow {
  Fn fn;
  std::string a, b;
  unsigned n;
  short expected;
};

short RunCompare(const CompareRow& r, const uchar* a, const uchar* b) {
  switch (r.fn) {
    case Cmp: return UTF8_StrCmp(nullptr, a, b);
    case NCmp: return UTF8_StrNCmp(nullptr, a, b, r.n);
    case ICmp: return UTF8_StrICmp(nullptr, a, b);
    case NICmp: return UTF8_StrNICmp(nullptr, a, b, r.n);
  }
  // Outside the range -1 to 1 that the rows expect, so a value of fn without a case would fail the
  // check.
  return 99;
}

TEST(TextCompare, TableOfPairs) {
  // Cmp works in two steps: letters are compared without case and accents, and these break the tie
  // only if all letters agree. So "éz" follows "ea" because z follows a. ICmp leaves out the
  // second step, and "Éa" equals "ea".
  const CompareRow rows[] = {
      {Cmp, "a", "A", 0, 1},  // same letter: lower case after upper case
      {Cmp, "A", "a", 0, -1},
      {Cmp, "abc", "abd", 0, -1},
      {Cmp, "ab", "a", 0, 1},
      {Cmp, "a", "ab", 0, -1},
      {Cmp, "\xC3\xA9", "f", 0, -1},       // é before f
      {Cmp, "\xC3\xA9", "e", 0, 1},        // é after e: tie-break
      {Cmp, "\xC3\xA9z", "ea", 0, 1},      // letters decide before accents
      {Cmp, "same", "same", 0, 0},
      {Cmp, "", "", 0, 0},
      {Cmp, "", "a", 0, -1},
      {Cmp, "\xC3", "x", 0, -1},           // a broken lead byte sorts first
      {Cmp, "x", "\xC3", 0, 1},
      {Cmp, "\xC3", "\xC3", 0, 0},         // byte-identical
      {Cmp, "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x81", 0, -1},  // numeric beyond the table
      {Cmp, "\xF0\x9F\x98\x80", "a", 0, 1},
      {NCmp, "abX", "abY", 2, 0},
      {NCmp, "abX", "abY", 3, -1},
      {NCmp, "x", "y", 0, 0},
      {NCmp, "abX", "abY", 0x10000, 0},    // n cut to 16 bits: 0
      {NCmp, "abX", "abY", 0x8000, -1},    // negative: the whole text
      {NCmp, "a", "ab", 5, -1},
      {ICmp, "\xC3\x89" "a", "ea", 0, 0},  // Éa = ea
      {ICmp, "a", "B", 0, -1},
      {ICmp, "B", "a", 0, 1},
      {ICmp, "HELLO", "hello", 0, 0},
      {ICmp, "stra\xC3\x9F" "e", "STRA\xC3\x9F" "E", 0, 0},
      {ICmp, "abc", "ab", 0, 1},
      {ICmp, "ab", "abc", 0, -1},
      {ICmp, "\xC3(", "\xC3(", 0, 0},      // broken bytes read as bytes
      {ICmp, "\xC3(", "a", 0, -1},
      {ICmp, "a", "\xC3(", 0, -1},         // -1 either way
      {ICmp, "\xCF\x82", "\xCE\xA3", 0, 0},  // ς = Σ
      {NICmp, "abX", "ABy", 2, 0},
      {NICmp, "abX", "ABy", 3, -1},
      {NICmp, "x", "y", 0, 0},
  };
  for (const CompareRow& r : rows) {
    // Each text has its own guard page, so reading past the end of either one faults.
    GuardedText a(r.a), b(r.b);
    EXPECT_EQ(RunCompare(r, a.get(), b.get()), r.expected)
        << "fn " << r.fn << " [" << r.a << "] [" << r.b << "] n=" << r.n;
  }
}

TEST(TextCompare, NullTextsCompareAsEmpty) {
  EXPECT_EQ(UTF8_StrCmp(nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(UTF8_StrCmp(nullptr, nullptr, U("a")), -1);
  EXPECT_EQ(UTF8_StrICmp(nullptr, U("a"), nullptr), 1);
  // nonTableCmp is a plain numeric comparison reduced to -1, 0 or 1.
  EXPECT_EQ(nonTableCmp(1, 2), -1);
  EXPECT_EQ(nonTableCmp(2, 2), 0);
  EXPECT_EQ(nonTableCmp(3, 2), 1);
}

}  // namespace
