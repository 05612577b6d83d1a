// Word stems through the loaded module: "Stemcpy", "Root" and the stem
// records of tokenized words, over a locale directory whose kit data holds a
// tiny stemming lexicon.
#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fsm_writer.h"
#include "kose.h"
#include "pel_locale.h"
#include "zoz_module.h"
#include "zoz_module_fixture.h"
#include "zoz_tempdir.h"

namespace {

const std::string kLong64(64, 'a');
const std::string kLong65(65, 'a');
// A stem longer than any token text: its bytes are more than a short
// stem's room.
const std::string kHugeStem(300, 'h');

// A word-to-stems transducer from its pairs (UTF-8), searched from
// "analyzer", written by the index writer.
std::string stemmer_lexicon(
    const std::vector<std::pair<std::string, std::string>>& pairs) {
  ostrale_fsm::fsm_writer writer(ostrale_fsm::fsm_kind::transducer);
  unsigned analyzer = ostrale_fsm::start_code_of("analyzer");
  for (const auto& p : pairs)
    writer.add_pair(analyzer, ostrale_fsm::fsm_text(p.first), ostrale_fsm::fsm_text(p.second));
  return writer.build();
}

// A locale directory: English with its frequency file and a stemming
// lexicon; German with a frequency file but no stemming lexicon.
class StemData {
 public:
  StemData() {
    mkdir((tmp_.dir() + "zoz").c_str(), 0755);
    mkdir((tmp_.dir() + "ostdata").c_str(), 0755);
    tmp_.Write("ostdata/english-std.frequency-file", "");
    tmp_.Write("ostdata/german-std.frequency-file", "");
    tmp_.Write("ostdata/english-deriv.stemmer",
               stemmer_lexicon({{"runs", "run"}, {"runs", "ran"}, {"a", "one"},
                                {kLong64, "long"}, {kLong65, "longer"},
                                {"going", "go"}, {"overruns", "over\\#run"},
                                {"shouts", "SHOUT"}, {"huge", kHugeStem},
                                {"upsets", "up\\#set"}, {"upsets", "upsetx"},
                                {"\xE6\x97\xA5runs", "sun"},
                                {"caf\xC3\xA9s", "Caf\xC3\xA9"},
                                {"na\xC3\xAFve", "NAIVE"},
                                {"ideas", "\xC3\x89" "clair"},
                                {"edges", std::string(249, 'E')},
                                {"ledges", std::string(250, 'E')},
                                // As the kit's data holds them: letters
                                // decomposed, é as e and U+0301.
                                {"e\xCC\x81" "te\xCC\x81", "e\xCC\x82" "tre"},
                                {"u\xCC\x88" "ber", "U\xCC\x88" "ber"},
                                {"hongs", "ho\xCC\x8B" "ng"}}));
  }
  std::string dir() const { return tmp_.dir().substr(0, tmp_.dir().size() - 1); }
  const ZozTempDir& files() const { return tmp_; }

 private:
  ZozTempDir tmp_;
};

class Stems : public ZozModuleTest {
 protected:
  _Locale* Open(const std::string& lang, const std::string& options,
                const std::string& second = "") {
    return OpenLocale(data_.dir(), lang, options, second).first;
  }
  void* state(_Locale* l) const { return StateOf(l); }
  // "Stemcpy" into a buffer of size bytes: the copy and the length.
  std::pair<std::string, int> StemCopy(_Locale* l, const std::string& word,
                                       unsigned size = 256) {
    std::vector<unsigned char> dst(size + 8, 0xEE);
    std::string src = word;
    short n = m().stemCopy(l, dst.data(),
                           reinterpret_cast<unsigned char*>(&src[0]), size);
    for (unsigned i = size; i < size + 8; ++i)
      EXPECT_EQ(0xEE, dst[i]) << "written past the buffer at " << i;
    return {std::string(reinterpret_cast<char*>(dst.data())), n};
  }
  // "Root": the word of the list handed out, or "(null)".
  std::string Root(_Locale* l, const std::string& word) {
    _PelWordListOut* out = reinterpret_cast<_PelWordListOut*>(1);
    EXPECT_EQ(0, m().root(l, reinterpret_cast<const unsigned char*>(word.c_str()), &out));
    if (!out) return "(null)";
    EXPECT_EQ(1, out->count);
    std::string s = out->words[0];
    EXPECT_EQ(nullptr, out->words[1]);
    kos_free(out->words[0]);
    kos_free(out->words);
    kos_free(out);
    return s;
  }
  // The stem records (kind 344, mark 16) of a tokenized text, in order.
  std::vector<std::string> StemRecords(_Locale* l, const std::string& text,
                                       uint32_t mode = 0) {
    std::vector<std::string> stems;
    for (const std::string& r : ModuleTokens(m(), l, state(l), text, mode)) {
      if (r.rfind("status", 0) == 0) return {r};
      if (r.rfind("344 ", 0) == 0 && r.find(" mark=16 ") != std::string::npos)
        stems.push_back(r.substr(r.find(" attr=") + 8));
      else if (r.rfind("303 ", 0) == 0 && r.find("\xC2\x80") != std::string::npos)
        stems.push_back("word " + r.substr(r.find(" attr=") + 8));
    }
    return stems;
  }

  StemData data_;
};

TEST_F(Stems, StemCopyGivesTheFirstStemOrTheWord) {
  struct Case {
    const char* lang;
    const char* options;
    std::string word;
    std::string dst;
  };
  const Case cases[] = {
      {"en", "", "runs", "ran"},
      {"en", "", "Runs", "ran"},         // looked up in lower case
      {"en", "", "RUNS", "ran"},
      {"en", "", "going", "go"},
      {"en", "", "unknown", "unknown"},  // not in the lexicon: the word
      {"en", "", "a", "a"},              // one byte: never stemmed
      {"en", "", "runs\xC2\x80" "en", "runs"},  // a stem form loses its marker
      {"en", "", "\xEF\xBC\x81runs", "\xEF\xBC\x81runs"},  // U+FF01 first
      {"en", "", "overruns", "over#run"},  // a compound stem is the only one
      {"en", "", "shouts", "shout"},       // stems come in lower case
      {"en", "", "huge", std::string(250, 'h')},  // cut to a token text
      {"en", "-no_stems", "runs", "runs"},
      {"hr", "", "runs", "runs"},        // language code above 28
      {"xx", "", "runs", "runs"},        // no language of the table
  };
  for (const Case& c : cases) {
    _Locale* l = Open(c.lang, c.options);
    auto got = StemCopy(l, c.word);
    EXPECT_EQ(c.dst, got.first) << c.lang << " " << c.options << " " << c.word;
    EXPECT_EQ(static_cast<int>(c.dst.size()), got.second) << c.word;
  }
}

// Stems come in lower case without accents whatever their characters and
// the word's: ASCII or not, at the longest token text and just below it.
TEST_F(Stems, StemsOfEveryKindOfCharacterAreLowered) {
  struct Case {
    std::string word;
    std::string stem;
  };
  const Case cases[] = {
      {"caf\xC3\xA9s", "cafes"},        // neither word nor stem ASCII
      {"na\xC3\xAFve", "naive"},        // an ASCII stem of another word
      {"ideas", "eclair"},              // the other way round
      {"edges", std::string(249, 'e')},
      {"ledges", std::string(250, 'e')},
  };
  _Locale* l = Open("en", "");
  for (const Case& c : cases) {
    EXPECT_EQ(std::make_pair(c.stem, static_cast<int>(c.stem.size())), StemCopy(l, c.word))
        << c.word;
    EXPECT_EQ(std::vector<std::string>{c.stem + "\xC2\x80" "en"}, StemRecords(l, c.word))
        << c.word;
  }
}

// A stem of the kit's decomposed letters is composed by the locale's
// encoder before it is lowered, so it folds as the word's own letters do:
// no combining mark is left behind.  A mark with no precomposed letter
// stays where it is.
TEST_F(Stems, DecomposedStemsAreComposedThenLowered) {
  struct Case {
    std::string word, stem;
  };
  const Case cases[] = {
      {"\xC3\xA9t\xC3\xA9", "etre"},  // été
      {"\xC3\xBC" "ber", "uber"},     // über
      {"hongs", "ho\xCC\x8B" "ng"},
  };
  _Locale* l = Open("en", "");
  for (const Case& c : cases) {
    EXPECT_EQ(std::make_pair(c.stem, static_cast<int>(c.stem.size())), StemCopy(l, c.word))
        << c.word;
    EXPECT_EQ(std::vector<std::string>{c.stem + "\xC2\x80" "en"}, StemRecords(l, c.word))
        << c.word;
    EXPECT_EQ(c.stem + "\xC2\x80" "en", Root(l, c.word)) << c.word;
  }
}

TEST_F(Stems, StemCopyStaysWithinTheGivenSize) {
  _Locale* l = Open("en", "");
  EXPECT_EQ(std::make_pair(std::string("ra"), 2), StemCopy(l, "runs", 3));
  EXPECT_EQ(std::make_pair(std::string(""), 0), StemCopy(l, "runs", 1));
  std::string huge(300, 'b');
  EXPECT_EQ(std::make_pair(std::string(250, 'b'), 250), StemCopy(l, huge, 400));
  // A stem cut at every size, around the lengths its copy takes in words.
  for (unsigned size = 1; size <= 260; ++size) {
    const unsigned kept = size - 1 < 250 ? size - 1 : 250;
    EXPECT_EQ(std::make_pair(std::string(kept, 'h'), static_cast<int>(kept)),
              StemCopy(l, "huge", size))
        << size;
  }
  for (unsigned size = 1; size <= 12; ++size) {
    const std::string stem = std::string("over#run").substr(0, size - 1);
    EXPECT_EQ(std::make_pair(stem, static_cast<int>(stem.size())), StemCopy(l, "overruns", size))
        << size;
  }
  EXPECT_EQ(0, m().stemCopy(l, nullptr, nullptr, 10));
  // In place: the word's own buffer gets its stem.
  unsigned char word[16] = "runs";
  EXPECT_EQ(3, m().stemCopy(l, word, word, sizeof word));
  EXPECT_STREQ("ran", reinterpret_cast<char*>(word));
}

TEST_F(Stems, StemCopyRefusesBrokenUtf8WithTheCheck) {
  _Locale* l = Open("en", "-no_badfiles");
  auto got = StemCopy(l, "ru\xC3" "ns");
  EXPECT_EQ(std::string("ru\xC3" "ns"), got.first);
  ASSERT_EQ(2u, PelReports().size());
  EXPECT_EQ(32, PelReports()[0].level);
  EXPECT_EQ("StemCpy received a word not in UTF-8:", PelReports()[0].text);
  EXPECT_EQ("ru\xC3" "ns", PelReports()[1].text);
}

TEST_F(Stems, RootHandsOutOneStemForm) {
  struct Case {
    const char* lang;
    std::string word;
    std::string root;
  };
  const Case cases[] = {
      {"en", "runs", "ran\xC2\x80" "en"},
      {"en", kLong64, "long\xC2\x80" "en"},  // 64 bytes are stemmed
      {"en", kLong65, "(null)"},             // 65 are not
      {"en", "unknown", "unknown\xC2\x80" "en"},  // the word is its own stem
      {"en", "huge", std::string(250, 'h') + "\xC2\x80" "en"},
      {"en", "\xEF\xBC\x81runs", "(null)"},
      {"en", "\xE6\x97\xA5\xE6\x9C\xAC", "(null)"},   // ideographs only
      {"en", "\xE6\x97\xA5runs", "(null)"},  // a foreign first character
      {"en", "\xC3runs", "(null)"},        // a first byte that does not decode
      {"en", "", "(null)"},
      {"xx", "runs", "(null)"},  // the default row's suffix is "un"
      {"hr", "runs", "(null)"},
  };
  for (const Case& c : cases) {
    _Locale* l = Open(c.lang, "");
    EXPECT_EQ(c.root, Root(l, c.word)) << c.lang << " " << c.word.size();
  }
  _Locale* l = Open("en", "");
  EXPECT_EQ(0, m().root(l, reinterpret_cast<const unsigned char*>("runs"), nullptr));
  _PelWordListOut* out = nullptr;
  EXPECT_EQ(0, m().root(nullptr, reinterpret_cast<const unsigned char*>("runs"), &out));
  EXPECT_EQ(nullptr, out);
}

TEST_F(Stems, TokenizedWordsCarryTheirStems) {
  struct Case {
    const char* options;
    uint32_t mode;
    std::vector<std::string> stems;
  };
  const Case cases[] = {
      {"", 0, {"ran\xC2\x80" "en", "run\xC2\x80" "en", "go\xC2\x80" "en",
               "over\xC2\x80" "en", "run\xC2\x80" "en"}},  // a compound in its parts
      {"-no_multistems", 0, {"ran\xC2\x80" "en", "go\xC2\x80" "en", "over\xC2\x80" "en",
                             "run\xC2\x80" "en"}},
      {"-no_stems", 0, {}},
      {"", 1, {}},                 // mode 1 makes no stems
      {"", 2, {}},                 // mode 2 only with "-501"
      {"-501", 2, {"ran\xC2\x80" "en", "go\xC2\x80" "en", "over\xC2\x80" "en",
                   "run\xC2\x80" "en"}},  // the first only
  };
  for (const Case& c : cases) {
    _Locale* l = Open("en", c.options);
    EXPECT_EQ(c.stems, StemRecords(l, "runs going overruns", c.mode))
        << c.options << " mode " << c.mode;
  }
}

// A compound stem is the last one a word gets: "up#set" sorts before
// "upsetx", which is then left out.
TEST_F(Stems, NoStemFollowsACompound) {
  _Locale* l = Open("en", "");
  EXPECT_EQ((std::vector<std::string>{"up\xC2\x80" "en", "set\xC2\x80" "en"}),
            StemRecords(l, "upsets"));
  EXPECT_EQ("up#set", StemCopy(l, "upsets").first);
}

// A stem longer than a token text is cut to one in its record.
TEST_F(Stems, ALongStemIsCutInItsRecord) {
  _Locale* l = Open("en", "");
  const std::vector<std::string> stems = {std::string(250, 'h') + "\xC2\x80" "en",
                                          "ran\xC2\x80" "en", "run\xC2\x80" "en"};
  EXPECT_EQ(stems, StemRecords(l, "huge runs"));
}

// The stemmer follows the buffer's language: a German buffer is not stemmed
// with the English lexicon, and English buffers are again afterwards.
TEST_F(Stems, LanguageChangeReplacesTheStemmer) {
  _Locale* l = Open("en", "-501", "de");
  const std::vector<std::string> english = {"ran\xC2\x80" "en", "run\xC2\x80" "en"};
  EXPECT_EQ(english, StemRecords(l, "runs", 3));
  EXPECT_EQ(std::vector<std::string>{}, StemRecords(l, "runs", 2));  // German
  EXPECT_EQ("runs", StemCopy(l, "runs").first);
  EXPECT_EQ(english, StemRecords(l, "runs", 3));
  EXPECT_EQ("ran", StemCopy(l, "runs").first);
}

// In mode 6 a stem form given to "Stemcpy" tells the language of what
// follows: the next mode-6 buffer takes the stem's language.
TEST_F(Stems, StemFormSetsTheLanguageInMode6) {
  _Locale* l = Open("en", "");
  const std::vector<std::string> english = {"ran\xC2\x80" "en", "run\xC2\x80" "en"};
  EXPECT_EQ(english, StemRecords(l, "runs", 6));
  _PelTokInitArg init = {6, 0, 0, state(l)};
  void* back = nullptr;
  ASSERT_EQ(0, m().tokInit(l, &init, &back));
  EXPECT_EQ("word", StemCopy(l, "word\xC2\x80" "de").first);
  EXPECT_EQ(std::vector<std::string>{}, StemRecords(l, "runs", 6));  // German
  EXPECT_EQ(english, StemRecords(l, "runs", 0));
}

std::string ReadLog(const std::string& dir) {
  std::string text;
  DIR* d = opendir(dir.c_str());
  if (!d) return text;
  while (dirent* e = readdir(d)) {
    if (strncmp(e->d_name, "Morvl", 5) != 0) continue;
    FILE* f = fopen((dir + e->d_name).c_str(), "rb");
    if (!f) continue;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
    fclose(f);
  }
  closedir(d);
  return text;
}

int Occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// German has a frequency file but no stemming lexicon: the locale opens and
// tokenizes, its words go without stems, and the missing lexicon is told
// once, not for every buffer.
TEST_F(Stems, MissingStemmerDataLeavesWordsWithoutStems) {
  ZozTempDir logs;
  const char* saved = getenv("TMPDIR");
  std::string savedDir = saved ? saved : "";
  setenv("TMPDIR", logs.dir().c_str(), 1);
  _Locale* l = Open("de", "-log");
  if (saved) setenv("TMPDIR", savedDir.c_str(), 1); else unsetenv("TMPDIR");
  for (int i = 0; i < 3; ++i) {
    std::vector<std::string> records = ModuleTokens(m(), l, state(l), "runs schnell");
    ASSERT_FALSE(records.empty());
    EXPECT_NE(0u, records[0].rfind("status", 0));
  }
  EXPECT_EQ(std::vector<std::string>{}, StemRecords(l, "runs schnell"));
  EXPECT_EQ(std::make_pair(std::string("runs"), 4), StemCopy(l, "runs"));
  EXPECT_EQ("(null)", Root(l, "runs"));
  EXPECT_EQ(1, Occurrences(ReadLog(logs.dir()), "Stemming capability:"));
}

// A generator whose data is there but damaged ends the opening with -199.
TEST_F(Stems, DamagedGeneratorDataFailsTheOpening) {
  data_.files().Write("ostdata/std.list-item", "not an index at all");
  PelLocale loc(data_.dir(), "en", "");
  void* st = nullptr;
  EXPECT_EQ(-199, m().localeInit(loc.get(), &st));
  EXPECT_NE(nullptr, st);
  EXPECT_EQ(0, m().localeDestroy(loc.get(), st));
}

}  // namespace
