#include "zoz-tokenize.h"

#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kose.h"
#include "pel_locale.h"
#include "zoz-chartok.h"
#include "zoz-lang.h"
#include "zoz-locale.h"
#include "zoz-token.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
const bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
const bool kSanitized = true;
#else
const bool kSanitized = false;
#endif
#else
const bool kSanitized = false;
#endif

// One open locale on the shipped locale directory, tokenizing as the engine
// does: TokInit, TokTokenize, TokTokenFree.
class Tokenize : public ::testing::Test {
 protected:
  void Open(const std::string& language, const std::string& options,
            const std::string& second = "") {
    loc_.reset(new PelLocale(ShippedLocaleDir(), language, options, second));
    ASSERT_EQ(0, UTF8_LocaleInit(loc_->get(), &ctx_));
  }
  void SetUp() override {
    row0_ = ostraleLang[0];
    PelReports().clear();
    glb_msgFnc = PelRecordReport;
  }
  void Close() {
    Free();
    if (loc_) UTF8_LocaleDestroy(loc_->get(), ctx_);
    loc_.reset();
    ctx_ = nullptr;
  }
  void TearDown() override {
    Close();
    ostraleLang[0] = row0_;
    glb_msgFnc = nullptr;
    __zoz_debug = 0;
    kos_fail_allocations_after(0);
  }
  _LocaleDriverState* state() { return static_cast<_LocaleDriverState*>(ctx_); }
  short Init(uint32_t mode) {
    _PelTokInitArg arg = {mode, 0, 0, ctx_};
    void* back = nullptr;
    short s = UTF8_TokInit(loc_->get(), &arg, &back);
    if (s == 0) {
      EXPECT_EQ(ctx_, back);
    }
    return s;
  }
  short Run(const std::string& text, uint32_t flags = 0, int length = -1) {
    Free();
    _PelTokenizeArg arg = {reinterpret_cast<const uchar*>(text.c_str()),
                           static_cast<uint32_t>(length < 0 ? text.size() : length),
                           flags, 0, ctx_};
    return UTF8_TokTokenize(loc_->get(), &arg, &out_);
  }
  void Free() {
    if (out_) UTF8_TokTokenizeOutFree(loc_->get(), ctx_, nullptr, out_);
    out_ = nullptr;
  }
  int count() const { return out_ ? out_->count : 0; }
  const ZozToken& rec(int i) const { return out_->tokens[i]; }
  std::vector<std::string> Texts(int kind) const {
    std::vector<std::string> t;
    for (int i = 0; i < count(); ++i)
      if (rec(i).kind == kind && rec(i).indexText)
        t.push_back(reinterpret_cast<const char*>(rec(i).indexText));
    return t;
  }

  std::unique_ptr<PelLocale> loc_;
  void* ctx_ = nullptr;
  _PelTokenizeOut* out_ = nullptr;
  _OstraleLang row0_;
};

TEST_F(Tokenize, StatusesWithoutStateOrText) {
  Open("en", "");
  _PelTokInitArg noState = {0, 0, 0, nullptr};
  void* back = nullptr;
  EXPECT_EQ(ZOZ_NO_STATE, UTF8_TokInit(loc_->get(), &noState, &back));
  EXPECT_EQ(ZOZ_NO_STATE, UTF8_TokInit(loc_->get(), nullptr, &back));
  _PelTokenizeArg arg = {reinterpret_cast<const uchar*>("abc"), 3, 0, 0, nullptr};
  _PelTokenizeOut* out = reinterpret_cast<_PelTokenizeOut*>(&arg);
  EXPECT_EQ(ZOZ_NO_STATE, UTF8_TokTokenize(loc_->get(), &arg, &out));
  EXPECT_EQ(nullptr, out);
  EXPECT_EQ(ZOZ_NO_STATE, UTF8_TokTokenize(loc_->get(), nullptr, &out));
  EXPECT_EQ(ZOZ_NO_STATE, Run("", 0));
  EXPECT_EQ(nullptr, out_);
  EXPECT_EQ(ZOZ_NO_STATE, Run("abc", 0, 0));
  EXPECT_EQ(ZOZ_NO_STATE, Run(std::string("\0abc", 4)));
  EXPECT_EQ(0, UTF8_TokFree(loc_->get(), ctx_, nullptr));
}

TEST_F(Tokenize, ModeIsKept) {
  Open("en", "");
  for (uint32_t mode : {0u, 1u, 2u, 6u}) {
    EXPECT_EQ(0, Init(mode));
    EXPECT_EQ(static_cast<int32_t>(mode), state()->tokenizeMode);
  }
}

TEST_F(Tokenize, BlanksInEveryNeighbourhoodAreTheScannersTokens) {
  // Blanks before other blanks, tabs, line breaks, white space beyond ASCII
  // (U+00A0, U+3000), punctuation, sentence ends and the end: each token
  // record has the kind and length the scanner gives, in its order.
  const char* texts[] = {
      "a b",        "a  b",         "a \tb",     "a \nb",  "a \r\nb",
      "a \xC2\xA0" "b", "a \xE3\x80\x80" "b", "a ",   " a",      "a , b",
      "a . b",      "a ?b",         " \xC2\xA0 ", "a \x01" "b", "x \xC3\xA9 y",
  };
  Open("en", "-no_pos");
  for (const char* text : texts) {
    std::vector<std::pair<int, uint32_t>> scanned, built;
    uchar out[GENERIC_TOKEN_BUFFER];
    const uchar* at = reinterpret_cast<const uchar*>(text);
    for (int len = 0, kind = 0; *at; at += len) {
      UTF8_GetAGenericToken(state()->langCode, at, len, kind, out, 0);
      ASSERT_GT(len, 0) << text;
      scanned.push_back({kind, static_cast<uint32_t>(len)});
    }
    ASSERT_EQ(0, Run(text)) << text;
    for (int i = 0; i < count(); ++i)
      if (rec(i).kind != TOK_FEATURE) built.push_back({rec(i).kind, rec(i).length});
    EXPECT_EQ(scanned, built) << text;
  }
}

// Every record of the last call, its text pointers replaced by their texts.
std::vector<std::string> FlatRecords(const _PelTokenizeOut* out) {
  std::vector<std::string> flat;
  for (int i = 0; out && i < out->count; ++i) {
    ZozToken r = out->tokens[i];
    auto text = [](const uchar* t) {
      return t ? std::string(reinterpret_cast<const char*>(t)) : std::string("(null)");
    };
    std::string shown = text(r.text) + "|" + text(r.indexText) +
                        (r.text && r.text == r.indexText ? "|same" : "|apart");
    r.text = r.indexText = nullptr;
    flat.push_back(std::string(reinterpret_cast<const char*>(&r), sizeof r) + shown);
  }
  return flat;
}

TEST_F(Tokenize, PlainTokensGetTheRecordsOfTheGeneralBuilders) {
  // Blanks and plain ASCII words are built by a loop of their own, which a
  // log file turns off: with one, every token goes the general way.  Both
  // must give the same records, for words ending every way, numbers,
  // stopwords, short and cut words, words beyond ASCII and foreign ones, in
  // languages and options the attributes depend on; and over a text long
  // enough to grow the array, fill text blocks and meet the record limit.
  const std::string text =
      "The cat sat on the mat, and the dog? ran! away. 1,5 10, 42 4.5. ab "
      "abc THE Then\ttheir\r\nwent  up;  caf\xC3\xA9 Stra\xC3\x9F" "e "
      "\xCE\xB1\xCE\xB2\xCE\xB3 \xE6\x97\xA5\xE6\x9C\xAC a?b ?what !x .y "
      "e.g. end.\n\n" + std::string(260, 'w') + " " + std::string(248, 'v') +
      " x \xC2\xA0y z \x01q "
      // Cyrillic, Polish, German, symbols of two bytes, Hebrew, Greek
      "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD0\xBC\xD0\xB8\xD1\x80, "
      "\xD0\xBA\xD0\xB0\xD0\xBA \xD0\xB4\xD0\xB5\xD0\xBB\xD0\xB0? za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 "
      "g\xC4\x99\xC5\x9Bl\xC4\x85 \xC3\x9C" "ber \xC3\xA4pfel \xC3\x97" "5 a\xC3\x97" "b "
      "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xCE\x91\xCE\x92\xCE\x93 \xCF\x89\xCF\x89. \xC3\xBC" "ber"
      "\xC2\xA0x \xC3\xA9\xE2\x80\x83y "
      // sentence ends and line breaks of every neighbourhood
      "one.\ntwo!\rthree?\n\nfour. . ! ? x.y x!y .z !\n?\r\n\n\xC2\xA0\n\xC2\x85 a.\xC2\x85 b!\xC2\xA0 "
      "c.\t d!\x01e \xD0\xB0\xD0\xB1. \xD0\xB2? \xC3\xA9!\n " +
      [] {  // two-byte words about the scanner's limit
        std::string cut;
        for (int i = 0; i < 130; ++i) cut += "\xC3\xA9";
        return cut + " a" + cut.substr(0, 246) + " ab" + cut.substr(0, 246) + " ";
      }();
  // Long texts that meet the record limit: the mixed one, and plain words
  // alone after one punctuation record or none, so that the limit is met
  // inside the plain loop at an odd count and at an even one.
  std::string longTexts[3] = {"", "", "?x "};
  while (longTexts[0].size() < (700u << 10)) longTexts[0] += text + " ";
  longTexts[0] += "last.";  // a sentence end at the very end
  for (int i = 1; i < 3; ++i)
    while (longTexts[i].size() < (300u << 10)) longTexts[i] += "word ";
  struct Case {
    const char* language;
    const char* options;
    const std::string* text;
  };
  const Case cases[] = {
      {"en", "", &text},           {"en", "-no_pelfeatures", &text},
      {"en", "-no_pos", &text},    {"el", "", &text},
      {"cs", "", &text},           {"ru", "-no_pos", &text},
      {"zh", "", &text},           {"ja", "-no_pos", &text},
      {"en", "", &longTexts[0]},   {"en", "", &longTexts[1]},
      {"en", "", &longTexts[2]},
  };
  for (const Case& c : cases) {
    std::vector<std::string> records[2];
    uint32_t bytes[2] = {0, 0};
    for (int general = 0; general < 2; ++general) {
      Open(c.language, std::string(c.options) + (general ? " -log" : ""));
      ASSERT_EQ(0, Run(*c.text)) << c.language << " " << c.options;
      records[general] = FlatRecords(out_);
      bytes[general] = out_->bytes;
      Close();
    }
    EXPECT_EQ(bytes[0], bytes[1]) << c.language << " " << c.options;
    if (c.text->size() > text.size()) {
      EXPECT_LT(bytes[0], c.text->size());  // the limit was met
    }
    ASSERT_EQ(records[0].size(), records[1].size()) << c.language << " " << c.options;
    for (size_t i = 0; i < records[0].size(); ++i)
      ASSERT_EQ(records[0][i], records[1][i]) << c.language << " " << c.options << " record " << i;
  }
}

TEST_F(Tokenize, WordsPunctuationAndBreaks) {
  Open("en", "");
  Init(0);
  ASSERT_EQ(0, Run("The cat sat.\n\nNew line"));
  EXPECT_EQ((std::vector<std::string>{"The", "cat", "sat", "New", "line"}),
            Texts(TOK_WORD));
  EXPECT_EQ(1u, Texts(TOK_PARAGRAPH).size());
  EXPECT_EQ(22u, out_->bytes);
  // Positions advance by one per word, punctuation and break record.
  int expected = 0;
  for (int i = 0; i < count(); ++i) {
    if (rec(i).kind == TOK_FEATURE) {
      EXPECT_EQ(static_cast<uint32_t>(expected), rec(i).position);
      continue;
    }
    EXPECT_EQ(static_cast<uint32_t>(expected++), rec(i).position) << i;
  }
  // "The" is on the shipped English stopword list.
  EXPECT_EQ(TOK_NOT_INDEXED, rec(0).noIndex);
  EXPECT_EQ(0, rec(4).noIndex);  // cat
}

TEST_F(Tokenize, WordAttributesOfTheCharacterTokenizer) {
  struct Case {
    const char* options;
    const char* language;
    const char* word;
    unsigned short attribute;
    bool notIndexed;
  };
  const Case cases[] = {
      {"", "en", "house", 1, false},
      {"-no_pelfeatures", "en", "house", 16, true},  // every word gets 16
      {"", "en", "\xCE\xB1\xCE\xB2\xCE\xB3", 16, true},  // foreign to English
      {"", "el", "\xCE\xB1\xCE\xB2\xCE\xB3", 1, false},
      {"", "en", "2004", 16, true},  // an ASCII number
  };
  for (const Case& c : cases) {
    Open(c.language, c.options);
    ASSERT_EQ(0, Run(c.word)) << c.options << " " << c.word;
    ASSERT_EQ(2, count());
    EXPECT_EQ(TOK_FEATURE, rec(0).kind);
    EXPECT_EQ(c.attribute, rec(0).attribute) << c.options << " " << c.word;
    EXPECT_EQ(c.notIndexed ? TOK_NOT_INDEXED : 0, rec(0).noIndex) << c.word;
    Close();
  }
}

TEST_F(Tokenize, CharacterTokenizerResumesWhereItIsTold) {
  Open("en", "");
  Init(0);
  ASSERT_EQ(0, Run("warm"));  // sets up the record array
  Free();
  uchar text[] = "first second";
  int pos = 6, count = 0;
  state()->tokenOut->count = 0;
  EXPECT_EQ(0, CharBasedTokenize(state(), text, 12, pos, count));
  EXPECT_EQ(12, pos);
  ASSERT_EQ(2, count);
  EXPECT_STREQ("second", reinterpret_cast<const char*>(state()->tokenOut->tokens[1].text));
  pos = 12;
  EXPECT_EQ(0, CharBasedTokenize(state(), text, 12, pos, count));  // at the NUL
  EXPECT_EQ(2, count);
  EXPECT_EQ(0, DorneTokenize(state(), text, 12, pos, count));
}

TEST_F(Tokenize, BlankBufferIsOneLineBreak) {
  Open("en", "-log");
  ASSERT_EQ(0, Run("   \n"));
  ASSERT_EQ(1, count());
  EXPECT_EQ(TOK_LINE_BREAK, rec(0).kind);
  EXPECT_EQ(4u, rec(0).length);
  EXPECT_EQ("   \n", std::string(reinterpret_cast<const char*>(rec(0).text)));
  EXPECT_EQ(rec(0).text, rec(0).indexText);
  EXPECT_EQ(4u, out_->bytes);
}

TEST_F(Tokenize, BadUtf8WithAndWithoutTheCheck) {
  Open("en", "-no_badfiles");
  EXPECT_EQ(ZOZ_NOT_UTF8, Run("ab\xC3z"));
  EXPECT_EQ(0, count());
  ASSERT_GE(PelReports().size(), 3u);
  EXPECT_EQ("Tokenizer received a buffer not in UTF-8:", PelReports()[0].text);
  EXPECT_EQ(2, PelReports()[0].level);
  EXPECT_EQ(32, PelReports().back().level);
  EXPECT_EQ("locale received a non-UTF8 buffer.\n", PelReports().back().text);
  EXPECT_EQ(0, Run("ab \xFF cd"));  // a stray byte passes the check
  EXPECT_EQ(ZOZ_NOT_UTF8, Run("abcd\xE2\x82"));  // cut at the end

  Close();
  Open("en", "");
  PelReports().clear();
  ASSERT_EQ(0, Run("ab \xC3z cdefgh"));
  ASSERT_EQ(1u, PelReports().size());
  EXPECT_EQ(32, PelReports()[0].level);
  EXPECT_EQ("Skip 1 bad byte at 3 of 12 the input buffer.", PelReports()[0].text);
  EXPECT_EQ((std::vector<std::string>{"ab", "z", "cdefgh"}), Texts(TOK_WORD));
  // In the last buffer a cut character is never completed: its bytes are
  // skipped like any broken byte, and the whole buffer is covered.
  PelReports().clear();
  ASSERT_EQ(0, Run("abc \xE2\x82"));
  EXPECT_EQ(6u, out_->bytes);
  // (the lone continuation byte left over passes as a character of its own)
  ASSERT_EQ(1u, PelReports().size());
  EXPECT_EQ("Skip 1 bad byte at 4 of 6 the input buffer.", PelReports()[0].text);
  EXPECT_EQ((std::vector<std::string>{"abc"}), Texts(TOK_WORD));
}

TEST_F(Tokenize, WordCutByTheBufferEndWaitsForMoreText) {
  Open("en", "");
  ASSERT_EQ(0, Run("hello wor", PEL_TOK_MORE_TEXT));
  EXPECT_EQ((std::vector<std::string>{"hello"}), Texts(TOK_WORD));
  EXPECT_EQ(6u, out_->bytes);
  EXPECT_NE(TOK_FEATURE, rec(count() - 1).kind);
  ASSERT_EQ(0, Run("hello wor"));
  EXPECT_EQ((std::vector<std::string>{"hello", "wor"}), Texts(TOK_WORD));
  EXPECT_EQ(9u, out_->bytes);
  // A character cut by the buffer's end: the word before it waits too.
  ASSERT_EQ(0, Run("hello caf\xC3", PEL_TOK_MORE_TEXT));
  EXPECT_EQ((std::vector<std::string>{"hello"}), Texts(TOK_WORD));
  EXPECT_EQ(6u, out_->bytes);
  ASSERT_EQ(0, Run("hello caf\xC3"));
  EXPECT_EQ((std::vector<std::string>{"hello", "caf"}), Texts(TOK_WORD));
  EXPECT_EQ(10u, out_->bytes);
}

// Feeds text the way the engine does: each buffer starts where the records
// of the last one stopped, and all but the last say more text follows.
TEST_F(Tokenize, DocumentSplitOverBuffersGivesTheSameWords) {
  Open("en", "");
  std::string text =
      "Alpha beta, gamma delta.\nEpsilon zeta eta theta iota kappa lambda; "
      "mu nu xi omicron pi rho sigma tau upsilon phi chi psi omega.\n";
  ASSERT_EQ(0, Run(text));
  std::vector<std::string> whole = Texts(TOK_WORD);
  for (size_t size : {10u, 16u, 33u}) {
    std::vector<std::string> pieces;
    size_t at = 0;
    while (at < text.size()) {
      std::string buffer = text.substr(at, size);
      bool more = at + buffer.size() < text.size();
      ASSERT_EQ(0, Run(buffer, more ? PEL_TOK_MORE_TEXT : 0));
      for (const std::string& w : Texts(TOK_WORD)) pieces.push_back(w);
      ASSERT_GT(out_->bytes, 0u) << "no progress at " << at;
      at += out_->bytes;
    }
    EXPECT_EQ(whole, pieces) << size;
  }
}

// "-no_badfiles" accepts every cut of valid text into buffers: a buffer may
// end inside a character that the next one completes, as the engine splits
// a document without looking at characters.
TEST_F(Tokenize, CheckedDocumentSplitAnywhereIsAccepted) {
  Open("en", "-no_badfiles");
  std::string text;
  for (int i = 0; i < 6; ++i) text += "caf\xC3\xA9 na\xC3\xAFve \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80 ";
  ASSERT_EQ(0, Run(text));
  std::vector<std::string> whole = Texts(TOK_WORD);
  for (size_t size : {7u, 8u, 9u, 10u, 11u, 13u}) {
    std::vector<std::string> pieces;
    size_t at = 0;
    while (at < text.size()) {
      std::string buffer = text.substr(at, size);
      bool more = at + buffer.size() < text.size();
      ASSERT_EQ(0, Run(buffer, more ? PEL_TOK_MORE_TEXT : 0)) << size << " at " << at;
      for (const std::string& w : Texts(TOK_WORD)) pieces.push_back(w);
      ASSERT_GT(out_->bytes, 0u) << "no progress at " << at;
      at += out_->bytes;
    }
    EXPECT_EQ(whole, pieces) << size;
  }
}

// Only the start of a character that more text completes waits; anything
// else broken near the end is skipped and the text after it is kept.
TEST_F(Tokenize, BrokenBytesNearTheEnd) {
  struct Case {
    const char* options;
    std::string text;
    uint32_t flags;
    short status;
    uint32_t covered;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"", "abc \xC3zy", 0, 0, 7, {"abc", "zy"}},
      {"", "abc \xC3zy", PEL_TOK_MORE_TEXT, 0, 5, {"abc"}},  // zy may go on
      {"", "abc z\xE2\x82", 0, 0, 7, {"abc", "z"}},
      {"", "abc z\xE2\x82", PEL_TOK_MORE_TEXT, 0, 4, {"abc"}},
      {"", "abc z\xE2y", PEL_TOK_MORE_TEXT, 0, 6, {"abc", "z"}},  // y may go on
      {"-no_badfiles", "abc caf\xC3", PEL_TOK_MORE_TEXT, 0, 4, {"abc"}},
      {"-no_badfiles", "abc caf\xC3", 0, ZOZ_NOT_UTF8, 0, {}},
      {"-no_badfiles", "abc \xC3zy", PEL_TOK_MORE_TEXT, ZOZ_NOT_UTF8, 0, {}},
  };
  for (const Case& c : cases) {
    Open("en", c.options);
    SCOPED_TRACE(c.options + (" " + c.text));
    ASSERT_EQ(c.status, Run(c.text, c.flags));
    if (c.status == 0) {
      EXPECT_EQ(c.covered, out_->bytes);
      EXPECT_EQ(c.words, Texts(TOK_WORD));
    }
    Close();
  }
}

// Sentence ends and punctuation that the scanner gives without a text carry
// zeros, never the bytes of the token before them.
TEST_F(Tokenize, TextlessRecordsHoldNoLeftovers) {
  Open("en", "");
  ASSERT_EQ(0, Run("abcdefgh. Why?"));
  int checked = 0;
  for (int i = 0; i < count(); ++i) {
    const ZozToken& r = rec(i);
    bool textless = r.kind == TOK_SENTENCE_END ||
                    (r.kind == TOK_FEATURE && i + 1 < count() &&
                     rec(i + 1).kind == TOK_SENTENCE_END);
    if (!textless) continue;
    ASSERT_NE(nullptr, r.text);
    for (uint32_t k = 0; k <= 1; ++k) EXPECT_EQ(0, r.text[k]) << i << " byte " << k;
    ++checked;
  }
  EXPECT_EQ(4, checked);
  Close();
  Open("en", "-simple_tokens");
  ASSERT_EQ(0, Run("abcdefgh \xC2\xBF" "abc"));  // U+00BF before a word: 304
  bool seen = false;
  for (int i = 0; i < count(); ++i) {
    if (rec(i).kind != TOK_PUNCT || rec(i).length != 2) continue;
    seen = true;
    EXPECT_EQ(0, rec(i).text[0]);
    EXPECT_EQ(0, rec(i).text[1]);
  }
  EXPECT_TRUE(seen);
}

TEST_F(Tokenize, LanguageByMode) {
  Open("de", "", "fr");
  Init(0);
  ASSERT_EQ(0, Run("Haus"));
  EXPECT_EQ(7, state()->langCode);
  EXPECT_STREQ("german", state()->langName);
  Init(2);  // the second language
  ASSERT_EQ(0, Run("maison"));
  EXPECT_EQ(6, state()->langCode);
  EXPECT_EQ(6, state()->langIndex);
  Init(6);  // keeps the last buffer's language
  ASSERT_EQ(0, Run("encore"));
  EXPECT_EQ(6, state()->langCode);
  Close();
  Open("de", "", "");
  Init(2);  // no second language: the default
  ASSERT_EQ(0, Run("Haus"));
  EXPECT_EQ(7, state()->langCode);
}

TEST_F(Tokenize, ArrayIsCutBackAfterABigBuffer) {
  Open("en", "");
  std::string many;
  for (int i = 0; i < 1300; ++i) many += "ab ";  // 4 records a word
  ASSERT_EQ(0, Run(many));
  EXPECT_GT(state()->tokenCapacity, TOKEN_ARRAY_INITIAL);
  EXPECT_EQ(5200, count());
  ASSERT_EQ(0, Run("small"));
  EXPECT_EQ(TOKEN_ARRAY_INITIAL, state()->tokenCapacity);
  EXPECT_EQ(2, count());
}

TEST_F(Tokenize, CutBackArrayKeepsTheStorageOfUsualBuffers) {
  Open("en", "");
  std::string usual, huge;
  for (int i = 0; i < 1300; ++i) usual += "ab ";  // 5200 records
  for (int i = 0; i < 5000; ++i) huge += "ab ";   // 20000 records
  ASSERT_EQ(0, Run(usual));
  const ZozToken* array = out_->tokens;
  ASSERT_EQ(0, Run("small"));
  EXPECT_EQ(TOKEN_ARRAY_INITIAL, state()->tokenCapacity);
  EXPECT_GE(state()->tokenStorage, 5200);
  ASSERT_EQ(0, Run(usual));  // grows into the storage it kept
  // The system's allocator leaves a block reallocated to its own size where
  // it is; the sanitizers' allocators move every block they reallocate.
  if (!kSanitized) {
    EXPECT_EQ(array, out_->tokens);
  }
  EXPECT_EQ(5200, count());
  EXPECT_EQ("ab", std::string(reinterpret_cast<const char*>(rec(5199 - 2).text)));
  // Storage beyond what usual buffers take goes back.
  ASSERT_EQ(0, Run(huge));
  EXPECT_EQ(20000, count());
  ASSERT_EQ(0, Run("small"));
  EXPECT_EQ(TOKEN_ARRAY_INITIAL, state()->tokenCapacity);
  EXPECT_EQ(TOKEN_ARRAY_INITIAL, state()->tokenStorage);
}

TEST_F(Tokenize, RecordsNeverOverflowTheCountField) {
  Open("en", "");
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "a b ";  // 160000 records
  ASSERT_EQ(0, Run(text));
  ASSERT_GT(count(), 60000);
  EXPECT_LT(out_->bytes, text.size());
  // Every record handed out is counted: the last one is complete.
  EXPECT_NE(nullptr, rec(count() - 1).text);
  size_t covered = out_->bytes;
  ASSERT_EQ(0, Run(text.substr(covered)));
  EXPECT_GT(out_->bytes, 0u);
}

TEST_F(Tokenize, NoIndexBuildsButHandsBackNothing) {
  Open("en", "-no_index -log");
  ASSERT_EQ(0, Run("some words here"));
  EXPECT_EQ(0, count());
  EXPECT_EQ(15u, out_->bytes);
}

TEST_F(Tokenize, MemoryExhausted) {
  Open("en", "");
  kos_fail_allocations_after(1);  // the output record on first use
  EXPECT_EQ(ZOZ_NO_MEMORY, Run("words"));
  kos_fail_allocations_after(0);
  ASSERT_FALSE(PelReports().empty());
  EXPECT_EQ("Could not allocate more memory to generate tokens.",
            PelReports().back().text);

  std::string many;
  for (int i = 0; i < 1100; ++i) many += "ab ";
  ASSERT_EQ(0, Run(many));
  ASSERT_EQ(0, Run("x"));  // the array must be cut back now
  ASSERT_EQ(0, Run(many));
  kos_fail_allocations_after(1);
  EXPECT_EQ(ZOZ_NO_MEMORY, Run("x"));
  kos_fail_allocations_after(0);
  EXPECT_EQ("Locale zoz internal message:  UTF8_TokTokenize Reallocate.\n",
            PelReports().back().text);

  // Growth failing in the middle of a buffer ends the call with -22; the
  // next call starts afresh.
  ASSERT_EQ(0, Run("x"));
  kos_fail_allocations_after(1);
  EXPECT_EQ(ZOZ_NO_MEMORY, Run(many));
  kos_fail_allocations_after(0);
  EXPECT_EQ("Tokenization failed.", PelReports().back().text);
  EXPECT_EQ(0, Run("fine again"));
  EXPECT_EQ((std::vector<std::string>{"fine", "again"}), Texts(TOK_WORD));
}

TEST_F(Tokenize, LengthBoundsEveryRead) {
  Open("en", "-no_badfiles");
  // The engine's length ends the text although no NUL follows it.
  std::string text = "alpha beta";
  ASSERT_EQ(0, Run(text, 0, 5));
  EXPECT_EQ((std::vector<std::string>{"alpha"}), Texts(TOK_WORD));
  // A NUL inside the buffer ends it; a huge length stops there too.
  std::string nul("one two\0three", 13);
  ASSERT_EQ(0, Run(nul));
  EXPECT_EQ((std::vector<std::string>{"one", "two"}), Texts(TOK_WORD));
  ASSERT_EQ(0, Run(std::string("abc", 3) + '\0', 0, 0x7FFFFFFF));
  EXPECT_EQ((std::vector<std::string>{"abc"}), Texts(TOK_WORD));
}

TEST_F(Tokenize, RandomBytesNeverBreakIt) {
  for (const char* options : {"", "-simple_tokens", "-no_badfiles"}) {
    Open("en", options);
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
      std::string buffer(rng() % 64 + 1, '\0');
      for (char& c : buffer) c = static_cast<char>(rng() % 256);
      short s = Run(buffer, rng() % 2);
      EXPECT_TRUE(s == 0 || s == ZOZ_NOT_UTF8 || s == ZOZ_NO_STATE) << s;
      if (s == 0) {
        EXPECT_LE(out_->bytes, buffer.size());
      }
    }
    Close();
  }
}

TEST_F(Tokenize, LogFileShowsTheRecords) {
  Open("en", "-log");
  Init(0);
  ASSERT_EQ(0, Run("Hello"));
  FILE* log = state()->logFile;
  fflush(log);
  std::string content;
  FILE* in = fopen(state()->logFileName, "rb");
  ASSERT_NE(nullptr, in);
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, in)) > 0) content.append(buf, n);
  fclose(in);
  EXPECT_NE(std::string::npos,
            content.find("tokenize init: mode=0 lang=en(english)"));
  EXPECT_NE(std::string::npos,
            content.find("STRING TO TokTokenize API:\nHello\nEND OF INPUT BUFFER.\n"));
  EXPECT_NE(std::string::npos, content.find("Tokenizer uses <english>(1) for 5 bytes."));
  EXPECT_NE(std::string::npos,
            content.find("THE FOLLOWING 2 TOKENS WERE SENT BACK TO PEL:\n1<Hello> "));
}

}  // namespace
