// The analysis path through the loaded module, over the tiny English locale
// directory of tests/data/analysis-locale: tagged terms with their
// part-of-speech attributes, the white space between them, punctuation,
// noun phrases, buffers that continue, and the fall-back to the character
// tokenizer when the kit's data fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "analysis_locale.h"
#include "fsm_writer.h"
#include "pel_locale.h"
#include "zoz-state.h"
#include "zoz_module.h"

namespace {

ZozModule& Module() {
  static ZozModule module;
  return module;
}

struct Rec {
  int kind;
  unsigned length, mark, noIndex, attribute;
  std::string text;
};

// "kind text", the way the assertions below read records.
std::vector<std::string> Brief(const std::vector<Rec>& recs, bool withNounPhrases = true) {
  std::vector<std::string> out;
  for (const Rec& r : recs) {
    if (r.kind == 343 && !withNounPhrases) continue;
    out.push_back(std::to_string(r.kind) + " " + r.text);
  }
  return out;
}

// The records the engine indexes (words, punctuation, breaks), "kind text".
std::vector<std::string> Surface(const std::vector<Rec>& recs) {
  std::vector<std::string> out;
  for (const Rec& r : recs)
    if (r.kind >= 301 && r.kind <= 306) out.push_back(std::to_string(r.kind) + " " + r.text);
  return out;
}

class AnalysisPath : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Module().loaded()) << Module().error();
    PelReports().clear();
    ASSERT_EQ(0, SetEngineCallback(Module(), PelRecordReport));
  }
  void TearDown() override {
    CloseAll();
    SetEngineCallback(Module(), nullptr);
  }
  // The locales share one platform over the first one's data directory
  // until the last of them closes.
  void CloseAll() {
    for (auto& open : open_) Module().localeDestroy(open.first->get(), open.second);
    open_.clear();
  }
  void* Open(const std::string& options = "") {
    auto loc = std::make_unique<PelLocale>(data_.dir(), "en", options);
    void* state = nullptr;
    EXPECT_EQ(0, Module().localeInit(loc->get(), &state)) << options;
    open_.emplace_back(std::move(loc), state);
    return state;
  }
  _Locale* LocaleOf(void* state) {
    for (auto& open : open_)
      if (open.second == state) return open.first->get();
    return nullptr;
  }
  // One TokTokenize of the locale: its status, records and bytes covered.
  short Run(void* state, const std::string& text, std::vector<Rec>& recs,
            uint32_t flags = 0, uint32_t* covered = nullptr, uint32_t mode = 0) {
    recs.clear();
    _Locale* l = LocaleOf(state);
    _PelTokInitArg init = {mode, 0, 0, state};
    void* back = nullptr;
    EXPECT_EQ(0, Module().tokInit(l, &init, &back));
    _PelTokenizeArg arg = {reinterpret_cast<const unsigned char*>(text.c_str()),
                           static_cast<uint32_t>(text.size()), flags, 0, state};
    _PelTokenizeOut* out = nullptr;
    short s = Module().tokTokenize(l, &arg, &out);
    if (s == 0 && out) {
      for (int i = 0; i < out->count; ++i) {
        const _PelToken& t = out->tokens[i];
        recs.push_back({t.kind, t.length, t.mark, t.noIndex, t.attribute,
                        t.text ? reinterpret_cast<const char*>(t.text) : ""});
      }
      if (covered) *covered = out->bytes;
    }
    if (out) Module().tokTokenFree(l, state, nullptr, out);
    Module().tokFree(l, state, nullptr);
    return s;
  }
  // The engine's way with a document: buffers of `size` bytes, each but the
  // last marked as continuing, and the next one from the bytes covered; a
  // buffer that covers nothing is handed over again twice as long.  The
  // records of every call in order; calls, when given, the (records, bytes
  // covered) of each call.
  std::vector<Rec> Feed(void* state, const std::string& text, size_t size,
                        std::vector<std::pair<std::vector<Rec>, uint32_t>>* calls = nullptr) {
    std::vector<Rec> all, part;
    for (size_t at = 0, n = size; at < text.size();) {
      std::string buffer = text.substr(at, n);
      bool more = at + buffer.size() < text.size();
      uint32_t covered = 0;
      EXPECT_EQ(0, Run(state, buffer, part, more ? 1 : 0, &covered)) << at;
      if (calls) calls->push_back({part, covered});
      if (covered == 0) {
        EXPECT_TRUE(more) << "the last buffer covers nothing at " << at;
        if (!more) break;
        n *= 2;
        continue;
      }
      all.insert(all.end(), part.begin(), part.end());
      at += covered;
      n = size;
    }
    return all;
  }
  std::vector<Rec> Tokens(const std::string& text, const std::string& options = "") {
    std::vector<Rec> recs;
    EXPECT_EQ(0, Run(Open(options), text, recs)) << text;
    return recs;
  }
  // The feature record (344, mark 1) of each word, as "word:attribute".
  static std::vector<std::string> Attributes(const std::vector<Rec>& recs) {
    std::vector<std::string> out;
    for (const Rec& r : recs)
      if (r.kind == 344 && r.mark == 1) out.push_back(r.text + ":" + std::to_string(r.attribute));
    return out;
  }
  static std::string LogOf(void* state) {
    const char* name = static_cast<_LocaleDriverState*>(state)->logFileName;
    if (!name) return "";
    std::ifstream in(name, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }

  AnalysisLocale data_;
  std::vector<std::pair<std::unique_ptr<PelLocale>, void*>> open_;
};

// Japanese over the CJK engine's tiny data: its words and sentence ends,
// noun phrases without blanks, and a numeral with a date unit as two words.
TEST_F(AnalysisPath, JapaneseTermsPhrasesAndDateWords) {
  auto loc = std::make_unique<PelLocale>(data_.dir(), "ja", "");
  void* state = nullptr;
  ASSERT_EQ(0, Module().localeInit(loc->get(), &state));
  open_.emplace_back(std::move(loc), state);
  std::vector<Rec> recs;
  ASSERT_EQ(0, Run(state, "東京都に住。京都に住。十二月", recs));
  std::vector<std::string> got;
  for (const Rec& r : recs)
    got.push_back(std::to_string(r.kind) + "/" + std::to_string(r.mark) + " " + r.text);
  EXPECT_EQ(got, (std::vector<std::string>{
                     "343/0 東京都に住", "344/1 東京都に", "303/0 東京都に", "344/1 住", "303/0 住",
                     "343/1 ", "344/1 。", "302/0 。",
                     "343/0 京都に住", "344/1 京都に", "303/0 京都に", "344/1 住", "303/0 住",
                     "343/1 ", "344/1 。", "302/0 。",
                     // The numeral's digits, then the numeral and the unit.
                     "344/16 12", "344/1 十二", "303/0 十二", "344/1 月", "303/0 月"}));
}

TEST_F(AnalysisPath, WhiteSpaceBetweenTermsIsAGapRecordOfItsKind) {
  struct Case {
    const char* text;
    const char* gap;
    int kind;
  } const cases[] = {
      {"dog cat", " ", 306},     {"dog \t cat", " \t ", 306},
      {"dog \ncat", " \n", 305}, {"dog\n\ncat", "\n\n", 301},
      {"dog\r\ncat", "\r\n", 301},
  };
  for (const Case& c : cases) {
    std::vector<Rec> recs = Tokens(c.text);
    size_t i = 0;
    while (i < recs.size() && !(recs[i].kind == 303 && recs[i].text == "dog")) ++i;
    ASSERT_LT(i + 1, recs.size()) << c.text;
    const Rec& gap = recs[i + 1];
    EXPECT_EQ(c.kind, gap.kind) << c.text;
    EXPECT_EQ(c.gap, gap.text) << c.text;
    EXPECT_EQ(std::string(c.gap).size(), gap.length) << c.text;
    EXPECT_EQ(16u, gap.attribute) << c.text;
  }
}

// A segmenter that drops the hyphen of so-so: each so is a word record of
// its own, with a gap for the hyphen between them.
TEST_F(AnalysisPath, WordsAfterACharacterTheSegmenterDropsAreRecords) {
  std::istringstream source("%kind transducer\nso-so\tso so\n");
  data_.PutData("english-std.segmenter", ostrale_fsm::compile_fsm_source(source));
  EXPECT_EQ(Surface(Tokens("a so-so dog")),
            (std::vector<std::string>{"303 a", "306  ", "303 so", "306 -", "303 so", "306  ", "303 dog"}));
}

TEST_F(AnalysisPath, PunctuationTermsTakeTheirKindFromTheTag) {
  struct Case {
    const char* text;
    const char* options;
    const char* punct;
    int kind;
  } const cases[] = {
      {"The dog runs.", "", ".", 302},
      {"The dog runs.", "-filter_punct", ".", 302},
      {"dog , cat", "", ",", 304},
      {"dog ; cat", "", ";", 304},
      // Only "Punct-Sent" is punctuation now: the comma is a word.
      {"dog , cat", "-filter_punct", ",", 303},
  };
  for (const Case& c : cases) {
    std::vector<Rec> recs = Tokens(c.text, c.options);
    size_t i = 0;
    while (i < recs.size() && recs[i].text != c.punct) ++i;
    ASSERT_LT(i + 1, recs.size()) << c.text << " " << c.options;
    // The feature record first, then the record of the term's kind.
    EXPECT_EQ(344, recs[i].kind) << c.text << " " << c.options;
    EXPECT_EQ(c.kind, recs[i + 1].kind) << c.text << " " << c.options;
    EXPECT_EQ(c.punct, recs[i + 1].text) << c.text << " " << c.options;
  }
}

TEST_F(AnalysisPath, WordsCarryTheAttributeOfTheirTag) {
  std::vector<Rec> recs = Tokens("The big dog saw a cat. It runs.");
  EXPECT_EQ(Attributes(recs),
            (std::vector<std::string>{"The:16", "big:4", "dog:1", "saw:2", "a:16",
                                      "cat:1", ".:16", "It:1", "runs:2", ".:16"}));
  // Short words stay unindexed whatever their tag.
  for (const Rec& r : recs) {
    if (r.kind == 344 && r.mark == 1 && r.text.size() >= 3) {
      EXPECT_EQ(r.attribute == 16 ? 8u : 0u, r.noIndex) << r.text;
    }
  }
}

TEST_F(AnalysisPath, NounPhrasesEncloseTheRecordsOfTheirTerms) {
  std::vector<Rec> recs = Tokens("The big dog saw a cat.");
  std::vector<std::string> words;
  for (const Rec& r : recs)
    if (r.kind == 343 || r.kind == 303 || r.kind == 302)
      words.push_back(std::to_string(r.kind) + "/" + std::to_string(r.mark) + " " + r.text);
  EXPECT_EQ(words, (std::vector<std::string>{
                       "343/0 The big dog", "303/0 The", "303/0 big", "303/0 dog",
                       "343/1 ", "303/0 saw", "343/0 a cat", "303/0 a", "303/0 cat",
                       "343/1 ", "302/0 ."}));
  EXPECT_EQ(343, recs.front().kind) << "the phrase opens before its first term's records";
}

TEST_F(AnalysisPath, NounPhraseRecordsOnlyForGroupsOfSeveralTermsAndAtMost25) {
  std::string thirty;
  for (int i = 0; i < 30; ++i) thirty += "a dog ; ";
  thirty += "a cat.";
  struct Case {
    std::string text;
    const char* options;
    int phrases;
  } const cases[] = {
      {"It saw dogs.", "", 0},  // a one-term group
      {"The big dog saw a cat.", "-no_nps", 0},
      {thirty, "", 25},
  };
  for (const Case& c : cases) {
    int starts = 0, ends = 0;
    for (const Rec& r : Tokens(c.text, c.options)) {
      if (r.kind != 343) continue;
      if (r.mark == 0) {
        ++starts;
        EXPECT_EQ("a dog", r.text);
      } else {
        ++ends;
        EXPECT_EQ("", r.text);
      }
    }
    EXPECT_EQ(c.phrases, starts) << c.text;
    EXPECT_EQ(c.phrases, ends) << c.text;
  }
}

// A phrase is written as its words stand: a blank between words, numbers
// and words ending in a letter of any script; none around a sign that the
// segmenter split off the word it was written with.
TEST_F(AnalysisPath, NounPhraseTextsKeepTheBlanksBetweenWordsAndNumbers) {
  const std::string euro = "\xE2\x82\xAC";
  const std::string cafe = "caf\xC3\xA9", small = "\xD0\xBC\xD0\xB0\xD0\xBB";  // мал
  // Numbers, signs and words of other scripts that the data tags as
  // adjectives (the kit's texts are decomposed: é is e and U+0301).
  std::istringstream lexicon(AnalysisLocale::Source("english-std.tagger-lexicon.fsm") +
                             "42\tAdj\n-\tAdj\n" + euro + "\tAdj\ncafe\xCC\x81\tAdj\n" + small +
                             "\tAdj\n");
  data_.PutData("english-std.tagger-lexicon", ostrale_fsm::compile_fsm_source(lexicon));
  std::istringstream grammar(AnalysisLocale::Source("english-std.grouper.fsm") +
                             "Dt Adj Adj Nn => NP\nAdj Adj Nn => NP\n");
  data_.PutData("english-std.grouper", ostrale_fsm::compile_fsm_source(grammar));
  std::istringstream segmenter("%kind transducer\nbig-cat\tbig - cat\n" + euro + "42\t" + euro +
                               " 42\n");
  data_.PutData("english-std.segmenter", ostrale_fsm::compile_fsm_source(segmenter));
  struct Case {
    std::string text, phrase;
  } const cases[] = {
      {"The 42 dogs saw a cat.", "The 42 dogs"},
      {"a big 42 cat.", "a big 42 cat"},
      {"the " + cafe + " dog.", "the " + cafe + " dog"},
      {"a " + small + " cat.", "a " + small + " cat"},
      {"the big-cat dog.", "the big-cat"},  // a hyphen joins both sides
      {"the " + euro + "42 dog.", "the " + euro + "42 dog"},
  };
  for (const Case& c : cases) {
    std::vector<Rec> recs = Tokens(c.text);
    auto first = std::find_if(recs.begin(), recs.end(),
                              [](const Rec& r) { return r.kind == 343 && r.mark == 0; });
    ASSERT_NE(recs.end(), first) << c.text;
    EXPECT_EQ(c.phrase, first->text) << c.text;
  }
}

// A long term is cut to 249 bytes, at the last character boundary within
// them.
TEST_F(AnalysisPath, LongTermsAreCutTo249Bytes) {
  const std::string e = "\xC3\xA9";  // é
  auto times = [](const std::string& unit, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += unit;
    return out;
  };
  struct Case {
    std::string word;
    unsigned kept;
  } const cases[] = {
      {times("x", 249), 249}, {times("x", 250), 250},       {times("x", 251), 249},
      {times("x", 260), 249}, {times(e, 125), 250},         {times(e, 130), 248},
      {"x" + times(e, 130), 249},
  };
  for (const Case& c : cases) {
    std::vector<Rec> recs = Tokens("the " + c.word + " runs.");
    bool seen = false;
    for (const Rec& r : recs)
      if (r.kind == 303 && r.text[0] == c.word[0]) {
        seen = true;
        EXPECT_EQ(c.kept, r.length) << c.word;
        EXPECT_EQ(c.word.substr(0, c.kept), r.text) << c.word;
      }
    EXPECT_TRUE(seen) << c.word;
  }
}

// In mode 2 (query terms) with "-501" a word's stem stands for it; a word
// whose stem is refused (here, one that starts with a digit) stands for
// itself.
TEST_F(AnalysisPath, QueryTermsWhoseStemIsRefusedStayAsWords) {
  struct Case {
    const char* text;
    std::vector<std::string> surface;
  } const cases[] = {
      {"42", {"303 42"}},
      {"The 42 dogs sat.",
       {"303 the\xC2\x80" "en", "306  ", "303 42", "306  ", "303 dog\xC2\x80" "en", "306  ",
        "303 sat\xC2\x80" "en", "302 ."}},
  };
  for (const Case& c : cases) {
    std::vector<Rec> recs;
    ASSERT_EQ(0, Run(Open("-501"), c.text, recs, 0, nullptr, 2)) << c.text;
    EXPECT_EQ(c.surface, Surface(recs)) << c.text;
    auto word = std::find_if(recs.begin(), recs.end(), [](const Rec& r) { return r.text == "42"; });
    ASSERT_NE(recs.end(), word) << c.text;
    EXPECT_EQ(344, word->kind) << "the word's feature record first: " << c.text;
  }
}

// The engine hands the rest of a document on from the bytes covered.
TEST_F(AnalysisPath, ADocumentOverSeveralBuffersGivesTheSameRecords) {
  const std::string document = "The big dog saw a cat. It sat on the mat.";
  std::vector<Rec> whole = Tokens(document);
  struct Case {
    size_t cut;
    bool phrases;  // a cut inside a sentence parts its phrases
  } const cases[] = {{23, true}, {22, true}, {20, false}, {5, false}};
  for (const Case& c : cases) {
    void* state = Open();
    std::vector<Rec> joined, part;
    uint32_t covered = 0;
    ASSERT_EQ(0, Run(state, document.substr(0, c.cut), part, 1, &covered));
    ASSERT_LE(covered, c.cut);
    joined = part;
    ASSERT_EQ(0, Run(state, document.substr(covered), part));
    joined.insert(joined.end(), part.begin(), part.end());
    EXPECT_EQ(Brief(whole, c.phrases), Brief(joined, c.phrases)) << "cut at " << c.cut;
  }
}

// A word cut by the end of a continuing buffer waits for the next one, also
// when it ends a noun phrase: then the phrase goes back whole, since its
// text and its end record come with the word.  Fed in buffers that cut a
// phrase's last word (or end with a phrase), the records read as those of
// the document in one buffer.
TEST_F(AnalysisPath, BuffersCuttingAPhrasesLastWordGiveTheRecordsOfOne) {
  const std::string dogs = "The big dogs bark.", mats = "It saw the red cats. A dog sat on the mats.";
  struct Case {
    const std::string& document;
    size_t size;
  } const cases[] = {
      {dogs, 11},  // "dog|s": the phrase from the start goes back
      {dogs, 12},  // the phrase ends the buffer: it may go on
      {dogs, 13}, {dogs, 14}, {dogs, 16},
      {mats, 40},
      {mats, 41},  // "mat|s" after "sat on"
      {mats, 42},
  };
  for (const Case& c : cases) {
    std::vector<Rec> whole = Tokens(c.document);
    std::vector<Rec> fed = Feed(Open(), c.document, c.size);
    EXPECT_EQ(Brief(whole), Brief(fed)) << c.document << " in buffers of " << c.size;
    EXPECT_EQ(Attributes(whole), Attributes(fed)) << c.document << " in buffers of " << c.size;
  }
}

// The count the engine reads is 16 bits: a buffer whose records would not
// fit stops after the last whole term that fits, covers up to there, and
// the engine hands the rest over again.
TEST_F(AnalysisPath, ABufferOfMoreRecordsThanTheCountHoldsStopsAtAWholeTerm) {
  std::string text;
  for (int i = 0; i < 17000; ++i) text += "a ";  // four records each
  std::vector<std::pair<std::vector<Rec>, uint32_t>> calls;
  std::vector<Rec> all = Feed(Open(), text, text.size(), &calls);
  ASSERT_GE(calls.size(), 2u);
  size_t at = 0;
  for (const auto& call : calls) {
    // The surface records of a call are the bytes it covered.
    std::string surface;
    for (const Rec& r : call.first)
      if (r.kind == 303 || r.kind == 305 || r.kind == 306) surface += r.text;
    EXPECT_EQ(call.second, surface.size()) << "at " << at;
    EXPECT_EQ(0, text.compare(at, surface.size(), surface)) << "at " << at;
    EXPECT_LE(call.first.size(), 0xFFFFu) << "at " << at;
    at += call.second;
  }
  size_t words = 0;
  for (const Rec& r : all) words += r.kind == 303 && r.text == "a";
  EXPECT_EQ(17000u, words);
}

// The generator may cut a buffer into several segments: each is analysed
// on its own, and the records read the same as from one segment.
TEST_F(AnalysisPath, SegmentsOfOneBufferGiveTheRecordsOfTheWhole) {
  const std::string text = "The big dog saw a cat.\n\nIt sat on the mat.\n\nA red dog runs!";
  std::vector<Rec> whole = Tokens(text);
  CloseAll();
  AnalysisLocale cut;
  cut.PutData("std.plaintext-config",
              "<maximum-segment-size><item key=\"100000\"/></maximum-segment-size>\n"
              "<paragraphs-in-segment><item key=\"1\"/></paragraphs-in-segment>\n");
  auto loc = std::make_unique<PelLocale>(cut.dir(), "en", "");
  void* state = nullptr;
  ASSERT_EQ(0, Module().localeInit(loc->get(), &state));
  open_.emplace_back(std::move(loc), state);
  std::vector<Rec> parts;
  ASSERT_EQ(0, Run(state, text, parts));
  EXPECT_EQ(Brief(whole), Brief(parts));
}

// The kit failing part way through a buffer: the records of the part it
// analysed are kept and the character tokenizer takes the rest. Here the
// grouper's brackets for the second paragraph's sentence do not pair.
TEST_F(AnalysisPath, AKitFailurePartWayKeepsWhatWasAnalysed) {
  AnalysisLocale broken;
  broken.PutData("std.plaintext-config",
                 "<maximum-segment-size><item key=\"100000\"/></maximum-segment-size>\n"
                 "<paragraphs-in-segment><item key=\"1\"/></paragraphs-in-segment>\n");
  std::istringstream grammar(
      "%kind transducer\n"
      "<Dt><Adj><Nn><Vb><Dt><Nn><Punct-Sent>\t<(NP><Dt><Adj><Nn><)NP><Vb><Dt><Nn><Punct-Sent>\n"
      "<Pron><Vb><Nn><Punct-Sent>\t<Pron><Vb><Nn><)NP><Punct-Sent>\n");
  broken.PutData("english-std.grouper", ostrale_fsm::compile_fsm_source(grammar));
  auto loc = std::make_unique<PelLocale>(broken.dir(), "en", "-log");
  void* state = nullptr;
  ASSERT_EQ(0, Module().localeInit(loc->get(), &state));
  open_.emplace_back(std::move(loc), state);
  const std::string text = "The big dog saw a cat.\n\nIt saw dogs.";
  std::vector<Rec> recs;
  uint32_t covered = 0;
  ASSERT_EQ(0, Run(state, text, recs, 0, &covered));
  EXPECT_EQ(text.size(), covered);
  std::vector<std::string> words;
  int phrases = 0;
  for (const Rec& r : recs) {
    if (r.kind == 303) words.push_back(r.text);
    phrases += r.kind == 343;
  }
  EXPECT_EQ(words, (std::vector<std::string>{"The", "big", "dog", "saw", "a", "cat", "It", "saw",
                                             "dogs"}));
  EXPECT_EQ(2, phrases) << "the first paragraph's phrase, opened and closed";
  EXPECT_NE(std::string::npos, LogOf(state).find("ostrale tokenization failed: no corresponding group"));
}

// Missing or broken data of the analysis path: the locale opens, buffers
// go to the character tokenizer, and the log file names what failed.
TEST_F(AnalysisPath, FailingDataFallsBackToTheCharacterTokenizer) {
  const std::string text = "The big dog saw a cat.\nIt sat.";
  std::vector<Rec> characters = Tokens(text, "-no_pos");
  CloseAll();
  const std::string model = AnalysisLocale::EnglishModel();
  struct Case {
    const char* file;
    bool removed;
    std::string content;
    const char* logged;  // in the log file's line; null: no analysis tried
  } const cases[] = {
      {"english-std.segmenter", true, "", "english-std.segmenter"},
      // The readers say what broke; the line names the file as well.
      {"english-std.hmm", false, "POSM\x0e not a model", "end of file"},
      {"english-std.hmm", false, model.substr(0, model.size() / 2), "end of file"},
      {"english-std.grouper", true, "", "english-std.grouper"},
      {"english-std.grouper", false, "garbage", "index header"},
      {"english-std.tagger-lexicon", false, "garbage", "index header"},
      {"english-std.frequency-file", true, "", nullptr},
  };
  for (const Case& c : cases) {
    AnalysisLocale broken;
    if (c.removed)
      broken.RemoveData(c.file);
    else
      broken.PutData(c.file, c.content);
    auto loc = std::make_unique<PelLocale>(broken.dir(), "en", "-log");
    void* state = nullptr;
    ASSERT_EQ(0, Module().localeInit(loc->get(), &state)) << c.file;
    open_.emplace_back(std::move(loc), state);
    std::vector<Rec> recs;
    for (int twice = 0; twice < 2; ++twice) {
      ASSERT_EQ(0, Run(state, text, recs)) << c.file;
      EXPECT_EQ(Surface(characters), Surface(recs)) << c.file;
      for (const Rec& r : recs) EXPECT_NE(343, r.kind) << c.file;
    }
    std::string log = LogOf(state);
    size_t failed = log.find("ostrale tokenization failed: ");
    if (!c.logged) {
      EXPECT_EQ(std::string::npos, failed) << c.file;
      CloseAll();
      continue;
    }
    ASSERT_NE(std::string::npos, failed) << c.file << "\n" << log;
    std::string line = log.substr(failed, log.find('\n', failed) - failed);
    EXPECT_NE(std::string::npos, line.find(c.logged)) << line;
    const std::string path = broken.dir() + "/ostdata/" + c.file;
    EXPECT_NE(std::string::npos, line.find(path)) << line;
    EXPECT_EQ(line.find(path), line.rfind(path)) << "named once: " << line;
    CloseAll();
  }
}

}  // namespace
