/*
 * Checks the records that the token builders append to a token array, covering kind, position,
 * length, mark, attribute and texts. The fixture supplies a driver state, an array and a running
 * count; a builder writes at the count and advances it, so tests find records by the order of
 * their calls. An ordinary word takes two slots, a feature record followed by the word itself.
 * Texts are released through UTF8_TokTokenizeOutFree, which needs the record count set first. The
 * remaining tests cover growth of the array, failed allocations, the text predicates and the
 * diagnostics record.
 */
#include "zoz-token.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "kose.h"
#include "zoz-diag.h"
#include "zoz-lang.h"
#include "zoz-stopword.h"
#include "zoz-unitab.h"
#include "zoz_tempdir.h"

namespace {

// Entries have the form "level:text". SetUp clears the list, so a test sees just its own reports.
std::vector<std::string> g_reports;
void record_report(void*, int level, const char* text) {
  g_reports.push_back(std::to_string(level) + ":" + text);
}

const uchar* u(const char* s) { return reinterpret_cast<const uchar*>(s); }

// A null pointer and an empty text both come out as "". Tests that must tell them apart compare
// the pointer itself.
std::string str(const uchar* s) {
  return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
}

// A state with a record array of its own, as TokTokenize leaves it.
class Tokens : public ::testing::Test {
 protected:
  // The builders receive the state and not the array, so they reach it through tokenOut.
  // tokenCapacity has to match the allocation, because it decides when the array grows.
  void SetUp() override {
    out_.tokens = static_cast<ZozToken*>(
        kos_malloc(TOKEN_ARRAY_INITIAL * sizeof(ZozToken)));
    st_.tokenOut = &out_;
    st_.tokenCapacity = TOKEN_ARRAY_INITIAL;
    SetLanguage(1, 1, "english", "en");
    // Parts of speech, stems and features start switched on; tests for the other settings turn
    // them off themselves.
    st_.posOn = st_.stemsOn = st_.pelFeatures = 1;
    g_reports.clear();
    glb_msgFnc = record_report;
  }
  // The records' texts go first, while the array that points to them still exists, then the text
  // pool and finally the array. A test that has already freed its records sets count_ to 0, so
  // that none are visited again here.
  void TearDown() override {
    glb_msgFnc = nullptr;
    out_.count = static_cast<uint16_t>(count_);
    UTF8_TokTokenizeOutFree(nullptr, &st_, nullptr, &out_);
    TokenTextPoolFree(&st_);
    kos_free(out_.tokens);
    if (st_.logFile) fclose(st_.logFile);
  }
  // The numeric code, the index and the two strings are separate fields. The index selects the
  // stop word list, the name appears in log lines and the suffix ends up in stem texts.
  void SetLanguage(int32_t code, int32_t index, const char* name,
                   const char* suffix) {
    st_.langCode = code;
    st_.langIndex = index;
    snprintf(st_.langName, sizeof st_.langName, "%s", name);
    snprintf(st_.langSuffix, sizeof st_.langSuffix, "%s", suffix);
  }
  // Looks the array up on each call, since growing may move it. A reference obtained before a
  // builder runs should not be used after it.
  const ZozToken& rec(int i) const { return out_.tokens[i]; }
  std::string text(int i) const { return str(rec(i).text); }
  std::vector<int> kinds() const {
    std::vector<int> k;
    for (int i = 0; i < count_; ++i) k.push_back(rec(i).kind);
    return k;
  }
  void Word(const char* w, unsigned short attribute = 1) {
    CreateAWordToken(&st_, u(w), static_cast<int>(strlen(w)), attribute,
                     count_);
  }

  // Zeroed, so options that SetUp does not mention, such as simpleTokens, singleCharacter and
  // tokenizeMode, start at 0.
  _LocaleDriverState st_ = {};
  _PelTokenizeOut out_ = {};
  // Builders take this by reference as the index of the next free record and move it forward.
  int count_ = 0;
};

// Both records carry position 5, and the position advances once for the pair, to 6.
TEST_F(Tokens, WordMakesFeatureThenWordRecord) {
  st_.position = 5;
  Word("house");
  ASSERT_EQ(2, count_);
  EXPECT_EQ(TOK_FEATURE, rec(0).kind);
  EXPECT_EQ(5u, rec(0).position);  // the position of the word that follows
  EXPECT_EQ(nullptr, rec(0).indexText);
  EXPECT_EQ(0u, rec(0).length);
  EXPECT_EQ(1, rec(0).mark);
  EXPECT_EQ(0, rec(0).noIndex);
  EXPECT_EQ("house", text(0));
  EXPECT_NE(rec(0).text, rec(1).text);  // a copy of its own
  EXPECT_EQ(TOK_WORD, rec(1).kind);
  EXPECT_EQ(5u, rec(1).position);
  EXPECT_EQ(5u, rec(1).length);
  // The word record uses one text for both pointers, so freeing must not release it twice.
  EXPECT_EQ(rec(1).text, rec(1).indexText);
  EXPECT_EQ(6, st_.position);
}

TEST_F(Tokens, NotIndexedRules) {
  struct Case {
    const char* word;
    int32_t lang;
    bool posOn;
    unsigned short attribute;
    bool notIndexed;
  };
  // Lengths are in bytes, not characters. One CJK character of 3 bytes is too short when parts of
  // speech are on, while the same character plus a stray lead byte reaches 4 and passes.
  const Case cases[] = {
      {"ab", 1, true, 1, true},         // shorter than 3 bytes
      {"abc", 1, true, 1, false},
      {"1,5", 1, true, 1, true},        // an ASCII number
      {"42", 1, true, 1, true},
      {"1,", 1, true, 1, true},         // too short anyway
      {"10,", 1, true, 1, false},       // ends in the comma: no number
      {"abc", 1, true, 16, true},       // attribute other than 1, 2, 4, 8
      {"abc", 1, true, 8, false},
      {"\xE6\x97\xA5", 14, true, 1, true},    // CJK with POS: under 4 bytes
      {"\xE6\x97\xA5", 14, false, 1, false},  // without POS: 3 bytes pass
      {"\xE6\x97\xA5\xE6", 14, true, 1, false},
      {"42", 14, true, 1, true},
  };
  for (const Case& c : cases) {
    // Going back to 0 makes the next word overwrite records 0 and 1, which is why their texts are
    // released at the end of each pass.
    count_ = 0;
    st_.langCode = c.lang;
    st_.posOn = c.posOn;
    Word(c.word, c.attribute);
    ASSERT_EQ(2, count_) << c.word;
    EXPECT_EQ(c.notIndexed ? TOK_NOT_INDEXED : 0, rec(0).noIndex)
        << c.word << " lang " << c.lang;
    // The comma expression sets the count before the address of out_ is passed. No state is needed
    // for freeing.
    UTF8_TokTokenizeOutFree(nullptr, nullptr, nullptr,
                            &(out_.count = 2, out_));
  }
  count_ = 0;
}

TEST_F(Tokens, FeatureAttributeRules) {
  struct Case {
    int32_t lang;
    bool posOn;
    bool pelFeatures;
    unsigned short expected;
  };
  // Each word is tagged with attribute 4, so an expected 4 means the tag was kept and 1 means it
  // was replaced by the plain feature value.
  const Case cases[] = {
      {1, true, true, 4},    // analysed language keeps the tag's attribute
      {1, false, true, 1},   // no POS: plain feature
      {18, true, true, 1},   // no analysis for Czech
      {17, false, true, 4},  // 17 is neither
      {18, true, false, 4},  // -no_pelfeatures keeps the attribute
  };
  for (const Case& c : cases) {
    count_ = 0;
    st_.langCode = c.lang;
    st_.posOn = c.posOn;
    st_.pelFeatures = c.pelFeatures;
    Word("word", 4);
    EXPECT_EQ(c.expected, rec(0).attribute) << c.lang;
    out_.count = 2;
    UTF8_TokTokenizeOutFree(nullptr, nullptr, nullptr, &out_);
  }
  count_ = 0;
}

TEST_F(Tokens, StopwordIsMarkedAndLogged) {
  ZozTempDir tmp;
  UTF8_StopWordsNew();
  // The index 1 must equal the langIndex from SetUp, or the lookup would not find this list.
  ASSERT_EQ(1, UTF8_LoadStopWords(tmp.Write("stopword.en", "the\n").c_str(),
                                  1));
  st_.logFile = tmpfile();
  Word("the");
  Word("cat");
  // Every word makes two records, so record 0 is the feature of "the" and record 2 that of "cat".
  EXPECT_EQ(TOK_NOT_INDEXED, rec(0).noIndex);
  EXPECT_EQ(0, rec(2).noIndex);
  // A stream that was just written must be repositioned before it is read; this also goes back to
  // the first line.
  rewind(st_.logFile);
  char line[128] = {};
  ASSERT_NE(nullptr, fgets(line, sizeof line, st_.logFile));
  EXPECT_STREQ("stopword: the (english)\n", line);
  // The stop word lists live outside the fixture, so the test that creates them has to release
  // them.
  UTF8_StopWordsFree();
}

TEST_F(Tokens, ShortStopwordIsLoggedThoughItsLengthMarksItAlready) {
  ZozTempDir tmp;
  UTF8_StopWordsNew();
  ASSERT_EQ(1, UTF8_LoadStopWords(tmp.Write("stopword.en", "of\n").c_str(),
                                  1));
  Word("of");  // no log file: marked by its length alone
  EXPECT_EQ(TOK_NOT_INDEXED, rec(0).noIndex);
  st_.logFile = tmpfile();
  // The record looks the same as the first time. Just the log line shows that the word was looked
  // up although its two bytes had already ruled it out.
  Word("of");
  EXPECT_EQ(TOK_NOT_INDEXED, rec(2).noIndex);
  rewind(st_.logFile);
  char line[128] = {};
  ASSERT_NE(nullptr, fgets(line, sizeof line, st_.logFile));
  EXPECT_STREQ("stopword: of (english)\n", line);
  UTF8_StopWordsFree();
}

// 300 bytes go in, and both the feature's copy and the word keep the first 250. The recorded
// length is that of the cut text.
TEST_F(Tokens, LongWordIsCutTo250Bytes) {
  std::string w(300, 'x');
  Word(w.c_str());
  EXPECT_EQ(std::string(250, 'x'), text(0));
  EXPECT_EQ(std::string(250, 'x'), text(1));
  EXPECT_EQ(250u, rec(1).length);
}

// A first byte that cannot start a character turns the whole word into a single punctuation
// record, without the usual feature in front.
TEST_F(Tokens, StrayByteBecomesPunctuation) {
  Word("\x80x");
  ASSERT_EQ(1, count_);
  EXPECT_EQ(TOK_PUNCT, rec(0).kind);
  EXPECT_EQ(rec(0).text, rec(0).indexText);
  EXPECT_EQ(0u, rec(0).position);
  CreateASubWordToken(&st_, u("\xFFy"), 2, 5, count_);
  EXPECT_EQ(1, count_);  // sub-words refuse it
}

TEST_F(Tokens, PunctNounPhraseAndSubWordRecords) {
  // The position starts at 3. The punctuation takes it and moves on to 4, the phrases record 4 + 1
  // without moving, and the sub-word records 0, so 4 remains at the end.
  st_.position = 3;
  // The length argument decides how much is taken: 1 byte of ",;" leaves the comma.
  CreateAPunctToken(&st_, u(",;"), 1, count_);
  CreateANPToken(&st_, 0, "big red house", count_);
  CreateANPToken(&st_, 1, nullptr, count_);
  // 4 is the byte length of "haus", while 7 is stored as the record's length.
  CreateASubWordToken(&st_, u("haus"), 4, 7, count_);
  ASSERT_EQ(4, count_);
  EXPECT_EQ(",", text(0));
  EXPECT_EQ(1u, rec(0).length);
  EXPECT_EQ(3u, rec(0).position);
  EXPECT_EQ(TOK_NOUN_PHRASE, rec(1).kind);
  EXPECT_EQ(5u, rec(1).position);  // current + 1, not advanced
  EXPECT_EQ(0, rec(1).mark);
  EXPECT_EQ("big red house", text(1));
  EXPECT_EQ(nullptr, rec(1).indexText);
  EXPECT_EQ(1, rec(2).mark);
  // A null phrase still takes a record, with no text; its mark is the second argument.
  EXPECT_EQ(nullptr, rec(2).text);
  EXPECT_EQ(TOK_FEATURE, rec(3).kind);
  EXPECT_EQ(7u, rec(3).length);
  EXPECT_EQ(16, rec(3).mark);
  EXPECT_EQ(0u, rec(3).position);
  EXPECT_EQ(4, st_.position);
}

// Allocated with new[] because MakeStemUnique takes the buffer over and frees it. The 6 extra
// bytes have room for the two-byte marker, a two-letter suffix and the NUL, with one to spare.
uchar* stem_buffer(const char* s) {
  size_t n = strlen(s);
  uchar* b = new uchar[n + 6];
  memcpy(b, s, n + 1);
  return b;
}

TEST_F(Tokens, StemRecordsCarryMarkerAndSuffix) {
  // The fifth argument chooses the kind of record. With 0 it is a feature that carries the given
  // length 6; with 1 it is a word whose length is that of the finished text, 5 + 2 + 2 = 9.
  MakeStemUnique(&st_, stem_buffer("house"), 5, 6, 0, 1, count_);
  MakeStemUnique(&st_, stem_buffer("house"), 5, 6, 1, 1, count_);
  ASSERT_EQ(2, count_);
  EXPECT_EQ("house\xC2\x80" "en", text(0));
  EXPECT_EQ(TOK_FEATURE, rec(0).kind);
  EXPECT_EQ(6u, rec(0).length);
  EXPECT_EQ(16, rec(0).mark);
  EXPECT_EQ(TOK_WORD, rec(1).kind);
  EXPECT_EQ(9u, rec(1).length);
  EXPECT_EQ(rec(1).text, rec(1).indexText);
}

TEST_F(Tokens, StemsThatAreRefused) {
  struct Case {
    const char* stem;
    int32_t lang;
    const char* suffix;
    bool stemsOn;
  };
  // Each row breaks one condition for a stem record. count_ is not reset between rows, because a
  // refused stem must leave it at 0.
  const Case cases[] = {
      {"4you", 1, "en", true},             // a digit is no letter
      {"house", 30, "un", true},           // language without data
      {"\xE0\xB8\x81", 27, "th", true},    // Thai makes no stem records
      {"\xCE\xB1\xCE\xB2", 1, "en", true}, // Greek letters in English
      {"house", 1, "en", false},           // -no_stems
      {"", 1, "en", true},
  };
  for (const Case& c : cases) {
    SetLanguage(c.lang, 1, "x", c.suffix);
    st_.stemsOn = c.stemsOn;
    // The buffer is handed over even when the stem is refused, so nothing is freed here.
    MakeStemUnique(&st_, stem_buffer(c.stem), static_cast<int>(strlen(c.stem)),
                   4, 0, 1, count_);
    EXPECT_EQ(0, count_) << c.stem;
  }
}

TEST_F(Tokens, CompoundStemIsSplitAtTheSeparator) {
  SetLanguage(7, 7, "german", "de");
  const char* stem = "haus#t\xC3\xBCr";
  // Returns true if the stem contains '#', and each non-empty part then becomes a stem record of
  // its own. The 9 is stored as the length in every part, not the length of the part.
  EXPECT_TRUE(makeCompounds(&st_, u(stem), static_cast<int>(strlen(stem)), 9,
                            1, count_));
  ASSERT_EQ(2, count_);
  EXPECT_EQ("haus\xC2\x80" "de", text(0));
  EXPECT_EQ("t\xC3\xBCr\xC2\x80" "de", text(1));
  EXPECT_EQ(9u, rec(1).length);
  EXPECT_FALSE(makeCompounds(&st_, u("haus"), 4, 4, 1, count_));
  // Nothing follows the separator here, so one record is added instead of two.
  EXPECT_TRUE(makeCompounds(&st_, u("tor#"), 4, 4, 1, count_));
  EXPECT_EQ(3, count_);
  EXPECT_EQ("tor\xC2\x80" "de", text(2));
}

TEST_F(Tokens, NumeralWordGetsLatinDigits) {
  SetLanguage(14, 15, "japanese", "ja");
  // Four characters of 3 bytes each, 12 bytes in all, which read as the digits 2004.
  const char* numeral = "\xE4\xBA\x8C\xE3\x80\x87\xE3\x80\x87\xE5\x9B\x9B";
  int n = static_cast<int>(strlen(numeral));
  // In the default mode the Latin form is an extra feature with mark 16 that keeps the length of
  // the original text. The usual pair for the original follows it.
  MakeNormalizedCJKWordToken(&st_, u(numeral), n, 1, count_);
  ASSERT_EQ(3, count_);
  EXPECT_EQ(TOK_FEATURE, rec(0).kind);
  EXPECT_EQ(16, rec(0).mark);
  EXPECT_EQ("2004", text(0));
  EXPECT_EQ(static_cast<uint32_t>(n), rec(0).length);
  EXPECT_EQ(numeral, text(2));

  UTF8_TokTokenizeOutFree(nullptr, nullptr, nullptr, &(out_.count = 3, out_));
  count_ = 0;
  // In mode 2 the Latin digits replace the original, so the pair is made from "2004" alone.
  st_.tokenizeMode = 2;
  MakeNormalizedCJKWordToken(&st_, u(numeral), n, 1, count_);
  ASSERT_EQ(2, count_);
  EXPECT_EQ("2004", text(1));
  EXPECT_EQ(TOK_WORD, rec(1).kind);

  UTF8_TokTokenizeOutFree(nullptr, nullptr, nullptr, &(out_.count = 2, out_));
  count_ = 0;
  st_.tokenizeMode = 1;  // no normalized forms
  MakeNormalizedCJKWordToken(&st_, u(numeral), n, 1, count_);
  EXPECT_EQ((std::vector<int>{TOK_FEATURE, TOK_WORD}), kinds());
  EXPECT_EQ(numeral, text(1));
}

TEST_F(Tokens, WhiteSpaceIsDroppedFromCJKWords) {
  SetLanguage(15, 13, "simplified-chinese", "zh");
  const char* word = "\xE4\xB8\xAD \xE5\x9B\xBD";
  // The 7 bytes are two characters of 3 bytes with a space between them. The result is a new[]
  // buffer that belongs to the caller, or null when nothing but white space was given.
  uchar* bare = CJKNormlization(&st_, 1, u(word), 7, count_);
  ASSERT_NE(nullptr, bare);
  EXPECT_EQ("\xE4\xB8\xAD\xE5\x9B\xBD", str(bare));
  delete[] bare;
  EXPECT_EQ(nullptr, CJKNormlization(&st_, 1, u("  "), 2, count_));
  MakeNormalizedCJKWordToken(&st_, u(word), 7, 1, count_);
  ASSERT_EQ(2, count_);
  EXPECT_EQ("\xE4\xB8\xAD\xE5\x9B\xBD", text(1));
}

TEST_F(Tokens, SingleCharacterAddsTheOtherHanziForm) {
  SetLanguage(15, 13, "simplified-chinese", "zh");
  st_.singleCharacter = 1;
  const char* wan = "\xE4\xB8\x87";  // 万 -> 萬, also a numeral
  // Null is returned, yet two records have been added through count_: first the value as a number,
  // then the other written form.
  uchar* bare = CJKNormlization(&st_, 1, u(wan), 3, count_);
  EXPECT_EQ(nullptr, bare);
  std::vector<std::string> texts;
  for (int i = 0; i < count_; ++i) texts.push_back(text(i));
  EXPECT_EQ((std::vector<std::string>{"10000", "\xE8\x90\xAC"}), texts);
}

TEST_F(Tokens, SimpleTokensSplitsATermIntoRuns) {
  st_.simpleTokens = 1;
  const char* term = "abc-def";
  // The letter runs become feature and word pairs, and the hyphen between them a single
  // punctuation record, which makes five in all.
  PostProcessToken(&st_, u(term), 7, 1, count_);
  EXPECT_EQ((std::vector<int>{TOK_FEATURE, TOK_WORD, TOK_PUNCT, TOK_FEATURE,
                              TOK_WORD}),
            kinds());
  EXPECT_EQ("abc", text(1));
  EXPECT_EQ("-", text(2));
  EXPECT_EQ("def", text(4));
}

TEST_F(Tokens, WithoutSimpleTokensATermStaysWhole) {
  PostProcessToken(&st_, u("abc-def"), 7, 1, count_);
  EXPECT_EQ((std::vector<int>{TOK_FEATURE, TOK_WORD}), kinds());
  EXPECT_EQ("abc-def", text(1));
  st_.simpleTokens = 1;
  PostProcessToken(&st_, u("12.5"), 4, 1, count_);  // numbers stay whole too
  // The first term took records 0 and 1, so the word record of "12.5" is number 3.
  EXPECT_EQ("12.5", text(3));
}

TEST_F(Tokens, BrokenSequenceEndsTheTermAsPunctuation) {
  st_.simpleTokens = 1;
  // The lead byte at the end has no continuation. The term is kept in one piece as punctuation,
  // and "ab" does not become a word of its own.
  PostProcessToken(&st_, u("ab\xC3"), 3, 1, count_);
  ASSERT_EQ(1, count_);
  EXPECT_EQ(TOK_PUNCT, rec(0).kind);
  EXPECT_EQ("ab\xC3", text(0));
}

// A term's last run of symbols makes its last record a word; when no record
// could be made for the run, the record before it keeps its kind.
TEST_F(Tokens, ASymbolRunWithoutRecordsLeavesTheRecordBeforeIt) {
  st_.simpleTokens = 1;
  // Makes sure of the premise: if '+' were not in the symbol class, the term would take another
  // path and the test would prove nothing.
  ASSERT_EQ(0x40, UTF8_CharClass('+'));
  CreateAPunctToken(&st_, u("-"), 1, count_);
  ASSERT_EQ(1, count_);
  // No text can be had: the text block is full and no memory is left.
  kos_fail_allocations_after(1);
  // Even an empty copy uses up some of the text block, so repeating it until null comes back
  // leaves no space for the text of '+'.
  while (TokenTextCopy(&st_, u(""), 0)) {
  }
  PostProcessToken(&st_, u("+"), 1, 1, count_);
  // 0 switches the forced failures off again, so the tests that follow can allocate.
  kos_fail_allocations_after(0);
  EXPECT_EQ((std::vector<int>{TOK_PUNCT}), kinds());
  EXPECT_EQ("-", text(0));
}

TEST_F(Tokens, ArrayGrowsAndReportsWhenItCannot) {
  // One record below the point where the array must grow. The first word still fits and moves the
  // count past that point, so the second one triggers the growth.
  count_ = TOKEN_ARRAY_INITIAL - TOKEN_ARRAY_SPARE - 1;
  // These slots were not written by a builder. They are cleared because TearDown frees every
  // record up to count_ and would follow stray pointers.
  for (int i = 0; i < count_; ++i) memset(&out_.tokens[i], 0, sizeof(ZozToken));
  Word("grow");
  EXPECT_EQ(TOKEN_ARRAY_INITIAL, st_.tokenCapacity);  // still room
  Word("grow");
  EXPECT_EQ(TOKEN_ARRAY_INITIAL + TOKEN_ARRAY_STEP, st_.tokenCapacity);
  int full = st_.tokenCapacity - TOKEN_ARRAY_SPARE;
  for (int i = count_; i < full; ++i) memset(&out_.tokens[i], 0, sizeof(ZozToken));
  count_ = full;
  // With the count at the limit and allocation failing, the next word cannot enlarge the array.
  // The capacity stays as it is, outOfMemory is set and the error is reported.
  kos_fail_allocations_after(1);
  Word("stop");
  kos_fail_allocations_after(0);
  EXPECT_EQ(1, st_.outOfMemory);
  EXPECT_EQ(TOKEN_ARRAY_INITIAL + TOKEN_ARRAY_STEP, st_.tokenCapacity);
  EXPECT_EQ(full, count_);  // two records given up, two written
  ASSERT_FALSE(g_reports.empty());
  EXPECT_EQ("2:Could not allocate more memory to generate tokens.",
            g_reports.back());
}

// A record's bytes with its text pointers replaced by what they point at.
std::string Flattened(const ZozToken& r) {
  ZozToken bare = r;
  bare.text = nullptr;
  bare.indexText = nullptr;
  return std::string(reinterpret_cast<const char*>(&bare), sizeof bare) + "|" +
         str(r.text) + "|" + str(r.indexText) +
         (r.text && r.text == r.indexText ? "|same" : "|apart");
}

TEST_F(Tokens, BlankRecordsAreTheGeneralBuildersOnes) {
  // Every language class and option the feature's attribute depends on,
  // with and without a text pool yet, with a log file, and at the edge of
  // the array, where the blank's records make it grow.
  struct Case {
    int32_t lang;
    bool posOn, pelFeatures, log;
    int at;  // records before the blank
  };
  // The count at which a builder has to enlarge the array. The last two cases start one below it
  // and exactly on it.
  const int edge = TOKEN_ARRAY_INITIAL - TOKEN_ARRAY_SPARE;
  const Case cases[] = {
      {1, true, true, false, 0},     {1, false, true, false, 7},
      {18, true, true, false, 3},    {17, false, true, false, 0},
      {18, false, false, false, 1},  {14, true, true, false, 2},
      {1, false, true, true, 0},     {1, false, true, false, edge - 1},
      {1, false, true, false, edge},
  };
  for (const Case& c : cases) {
    std::string made[2];
    int capacity[2], counts[2];
    // Pass 0 uses the general builder and pass 1 the one for blanks, both from the same starting
    // conditions.
    for (int fast = 0; fast < 2; ++fast) {
      // Dropping the pool gives both passes the same start; a block left over from the first would
      // hide a difference in how a new one is obtained.
      TokenTextPoolFree(&st_);
      st_.tokenCapacity = TOKEN_ARRAY_INITIAL;  // the storage may be larger
      count_ = 0;
      if (c.at > 0) Word("x");  // a pool block in use, unless at 0
      count_ = c.at;
      // Clears the slots before the blank, including what the word above wrote into them, so that
      // they hold no texts.
      for (int i = 0; i < count_; ++i) memset(&out_.tokens[i], 0, sizeof(ZozToken));
      st_.langCode = c.lang;
      st_.posOn = c.posOn;
      st_.pelFeatures = c.pelFeatures;
      st_.logFile = c.log ? tmpfile() : nullptr;
      st_.position = 9;
      if (fast)
        CreateABlankToken(&st_, count_);
      else
        CreateATokenAsWord(&st_, u(" "), 1, 16, TOK_SPACE, count_);
      for (int i = c.at; i < count_; ++i) made[fast] += Flattened(rec(i));
      // The position is part of the comparison, because both builders must leave the state at the
      // same place.
      made[fast] += "|" + std::to_string(st_.position);
      capacity[fast] = st_.tokenCapacity;
      counts[fast] = count_;
      if (st_.logFile) fclose(st_.logFile);
      st_.logFile = nullptr;
    }
    EXPECT_EQ(made[0], made[1]) << c.lang << " at " << c.at;
    EXPECT_EQ(capacity[0], capacity[1]) << c.at;
    EXPECT_EQ(c.at + 2, counts[1]) << c.at;
  }
  // Releases the texts of the last pass; count_ then goes to 0 so that TearDown skips these
  // records.
  out_.count = static_cast<uint16_t>(count_);
  UTF8_TokTokenizeOutFree(nullptr, nullptr, nullptr, &out_);
  count_ = 0;
}

TEST_F(Tokens, OutFreeReleasesEveryTextOnce) {
  Word("word");
  CreateAPunctToken(&st_, u("."), 1, count_);
  CreateANPToken(&st_, 0, "np", count_);
  out_.count = static_cast<uint16_t>(count_);
  // The four records cover the different cases: a text of its own, a text shared by both pointers,
  // and a text without an index text. TearDown frees the same records again, which works because
  // the pointers are now null.
  EXPECT_EQ(0, UTF8_TokTokenizeOutFree(nullptr, &st_, nullptr, &out_));
  for (int i = 0; i < count_; ++i) {
    EXPECT_EQ(nullptr, rec(i).text);
    EXPECT_EQ(nullptr, rec(i).indexText);
  }
  EXPECT_EQ(count_, out_.count);  // the count stays
  EXPECT_EQ(0, UTF8_TokTokenizeOutFree(nullptr, nullptr, nullptr, nullptr));
}

TEST(TokenTexts, Predicates) {
  struct Case {
    const char* s;
    int asciiNumber, ascii, allKanji;
  };
  // The empty text satisfies all three predicates, as it has no character that could break the
  // rule. A number may start with its separator but not end with it.
  const Case cases[] = {
      {"", 1, 1, 1},
      {"1,5", 1, 1, 0},
      {"42", 1, 1, 0},
      {"1,", 0, 1, 0},
      {".5", 1, 1, 0},
      {"a1", 0, 1, 0},
      {"\xC3\xA9", 0, 0, 0},
      {"\xE6\xBC\xA2\xE5\xAD\x97", 0, 0, 1},
      {"\xE6\xBC\xA2\xE3\x81\x8B", 0, 0, 0},
      {"\xE6\xBC\xA2\xC3", 0, 0, 1},  // decoding stops at the broken byte
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.asciiNumber, IsStringAsciiNumber(u(c.s))) << c.s;
    EXPECT_EQ(c.ascii, IsStringAscii(u(c.s))) << c.s;
    EXPECT_EQ(c.allKanji, IsStringAllKanji(u(c.s))) << c.s;
  }
  uchar dst[16];
  // The length includes the marker and the suffix: 4 + 2 + 2 = 8. On success the bare stem is
  // copied to dst.
  EXPECT_EQ(1, IsAStem(u("word\xC2\x80" "en"), dst, 8));
  EXPECT_STREQ("word", reinterpret_cast<char*>(dst));
  // One letter plus marker and suffix is 5 bytes, and that is refused although the marker is in
  // place.
  EXPECT_EQ(0, IsAStem(u("w\xC2\x80" "en"), dst, 5));
  EXPECT_EQ(0, IsAStem(u("wordxxen"), dst, 8));
}

}  // namespace

namespace {

// The crash-dump record never names a text that has gone: after a builder
// that frees its stem, or a split term whose runs lived on the builder's
// stack, it names again what it named before.
TEST_F(Tokens, DiagnosticsRecordOutlivesNoText) {
  _LocaleDiagStruct record = {};
  st_.diag = &record;
  const uchar outer[] = "the buffer";
  // Fills the record as an outer function would. Each builder below may enter its own name but has
  // to restore this one when it returns.
  UTF8_DiagEnter(&record, "POSTokenize", outer, "english");
  struct Step {
    const char* name;
    // A plain function pointer is enough, because the lambdas capture nothing and receive the
    // state and the count as arguments.
    void (*run)(_LocaleDriverState*, int&);
  };
  const Step steps[] = {
      {"MakeStemUnique", [](_LocaleDriverState* s, int& count) {
         // Exactly enough for "house", marker, suffix and NUL: 5 + 2 + 2 + 1 = 10 bytes.
         uchar* stem = new uchar[10];
         memcpy(stem, "house", 6);
         MakeStemUnique(s, stem, 5, 6, 0, 1, count);
       }},
      {"MakeStemUnique refused", [](_LocaleDriverState* s, int& count) {
         uchar* stem = new uchar[10];
         memcpy(stem, "1234", 5);
         MakeStemUnique(s, stem, 4, 4, 0, 1, count);
       }},
      {"PostProcessToken with a foreign run", [](_LocaleDriverState* s, int& count) {
         s->simpleTokens = 1;
         PostProcessToken(s, u("ab\xCE\xB1\xCE\xB2"), 6, 1, count);
         s->simpleTokens = 0;
       }},
  };
  for (const Step& step : steps) {
    step.run(&st_, count_);
    EXPECT_STREQ("POSTokenize", record.function) << step.name;
    // Compares addresses, not contents: the record must point at this very array, which is still
    // alive.
    EXPECT_EQ(outer, record.buffer) << step.name;
    EXPECT_STREQ("english", record.language) << step.name;
  }
  // The record is local to this test, while TearDown still uses the state, so the pointer must not
  // outlast it.
  st_.diag = nullptr;
}

}  // namespace
