#include "zoz-locale.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kose.h"
#include "ostrale-failure.h"
#include "pel_locale.h"
#include "zoz_tempdir.h"
#include "zoz-config.h"
#include "zoz-diag.h"
#include "zoz-lang.h"
#include "zoz-stopword.h"
#include "zoz-text.h"
#include "zoz-token.h"
#include "zoz-tokenize.h"
#include "zoz-unitab.h"

namespace {

_LocaleDriverState* as_state(void* context) {
  return static_cast<_LocaleDriverState*>(context);
}

// Keeps the process-wide objects the driver rewrites as they were.
class Locale : public ::testing::Test {
 protected:
  void SetUp() override {
    row0_ = ostraleLang[0];
    PelReports().clear();
    glb_msgFnc = PelRecordReport;
  }
  void TearDown() override {
    ostraleLang[0] = row0_;
    glb_msgFnc = nullptr;
    glb_msgArg = nullptr;
    __zoz_debug = 0;
    kos_fail_allocations_after(0);
    UTF8_OpenKitHook = nullptr;
  }
  _OstraleLang row0_;
};

std::string attribute_name(int pair) {
  return reinterpret_cast<const char*>(UTF8_LocAttributes[1 + 2 * pair]);
}

TEST(AttributeTable, NamesValuesAndEnd) {
  EXPECT_STREQ("Locale", reinterpret_cast<const char*>(UTF8_LocAttributes[0]));
  const char* names[] = {
      "Multithreading", "DriverNew", "DriverFree", "MajorVersion",
      "MinorVersion", "Name", "APIVersion", "TokenizeCap", "LocaleInit",
      "LocaleDestroy", "Ctype", "Uppercpy", "Lowercpy", "ToUpper", "ToLower",
      "TokInit", "TokTokenize", "TokTokenFree", "TokFree", "strcmp",
      "strncmp", "stricmp", "strnicmp", "Root", "Stemcpy", "SortValue",
      "OrdinalChar", "CharsetAutoRec"};
  int pairs = sizeof names / sizeof names[0];
  for (int i = 0; i < pairs; ++i) EXPECT_EQ(names[i], attribute_name(i));
  EXPECT_EQ(0u, UTF8_LocAttributes[1 + 2 * pairs]);

  auto value = [](int pair) { return UTF8_LocAttributes[2 + 2 * pair]; };
  EXPECT_EQ(2u, value(0));
  EXPECT_EQ(5u, value(3));
  EXPECT_EQ(0u, value(4));
  EXPECT_STREQ("Ostrale_Locale_Zoz", reinterpret_cast<const char*>(value(5)));
  EXPECT_EQ(17u, value(6));
  EXPECT_EQ(0x22aeu, value(7));
  EXPECT_EQ(reinterpret_cast<PelAttrWord>(UTF8_LocaleInit), value(8));
  EXPECT_EQ(reinterpret_cast<PelAttrWord>(UTF8_Ctype), value(10));
  EXPECT_EQ(reinterpret_cast<PelAttrWord>(UTF8_TokTokenize), value(16));
  EXPECT_EQ(reinterpret_cast<PelAttrWord>(UTF8_TokTokenizeOutFree), value(17));
  EXPECT_EQ(reinterpret_cast<PelAttrWord>(UTF8_OrdinalChar), value(26));
}

TEST_F(Locale, DriverNewTakesTheCallbackAndItsArgument) {
  glb_msgFnc = nullptr;
  const char* empty[] = {nullptr, nullptr};
  EXPECT_EQ(0, UTF8_DrvNew(nullptr, 0, nullptr, empty));
  EXPECT_EQ(nullptr, glb_msgFnc);
  static char arg[] = "arg";
  const char* pairs[] = {"OTHER", "x",
                         "ERRFUNC", reinterpret_cast<const char*>(PelRecordReport),
                         "ERRARG", arg,
                         nullptr, nullptr};
  EXPECT_EQ(0, UTF8_DrvNew(nullptr, 0, nullptr, pairs));
  EXPECT_EQ(PelRecordReport, glb_msgFnc);
  EXPECT_EQ(arg, glb_msgArg);
  EXPECT_EQ(0, UTF8_DrvFree(nullptr));
}

TEST_F(Locale, OptionsSetTheirFlags) {
  struct Case {
    const char* options;
    uint8_t simple, check, single, s501, nps, pel, multi, stems, pos, filter;
  };
  const Case cases[] = {
      {"", 0, 0, 0, 0, 1, 1, 1, 1, 1, 0},
      {"-no_pos,-log", 0, 0, 0, 0, 1, 1, 1, 1, 0, 0},
      {"-no_stems", 0, 0, 0, 0, 1, 1, 1, 0, 0, 0},
      {"-simple_tokens -no_badfiles -single_character -501", 1, 1, 1, 1, 1, 1,
       1, 1, 1, 0},
      {"x-no_npsx-no_pelfeatures-no_multistems-filter_punct", 0, 0, 0, 0, 0, 0,
       0, 1, 1, 1},
      {"-unknown", 0, 0, 0, 0, 1, 1, 1, 1, 1, 0},
  };
  for (const Case& c : cases) {
    PelLocale loc(ShippedLocaleDir(), "en", c.options);
    void* ctx = nullptr;
    ASSERT_EQ(0, UTF8_LocaleInit(loc.get(), &ctx)) << c.options;
    const _LocaleDriverState* s = as_state(ctx);
    EXPECT_EQ(c.simple, s->simpleTokens) << c.options;
    EXPECT_EQ(c.check, s->checkUtf8) << c.options;
    EXPECT_EQ(c.single, s->singleCharacter) << c.options;
    EXPECT_EQ(c.s501, s->stems501) << c.options;
    EXPECT_EQ(c.nps, s->nounPhrases) << c.options;
    EXPECT_EQ(c.pel, s->pelFeatures) << c.options;
    EXPECT_EQ(c.multi, s->multiStems) << c.options;
    EXPECT_EQ(c.stems, s->stemsOn) << c.options;
    EXPECT_EQ(c.pos, s->posOn) << c.options;
    EXPECT_EQ(c.filter, s->filterPunct) << c.options;
    EXPECT_EQ(strstr(c.options, "-log") != nullptr, s->logFile != nullptr);
    EXPECT_STREQ("utf_8", s->encodingName);
    EXPECT_EQ(0, __zoz_debug);
    EXPECT_EQ(0, UTF8_LocaleDestroy(loc.get(), ctx));
  }
}

TEST_F(Locale, NoIndexIsProcessWide) {
  PelLocale loc(ShippedLocaleDir(), "en", "-no_index");
  void* ctx = nullptr;
  ASSERT_EQ(0, UTF8_LocaleInit(loc.get(), &ctx));
  EXPECT_EQ(1, __zoz_debug);
  UTF8_LocaleDestroy(loc.get(), ctx);
  EXPECT_EQ(1, __zoz_debug);  // never cleared
}

// Each locale has its own default-language row: opening one never changes
// the language another one falls back to.
TEST_F(Locale, DefaultLanguageIsTheLocalesOwn) {
  struct Case {
    const char* language;
    int32_t code;
    const char* name;
    const char* suffix;
  };
  const Case cases[] = {
      {"xx", 36, "ascii-based", "un"},  // no row: row 0 as it is
      {"EN", 1, "english", "en"},
      {"de", 7, "german", "de"},
      {"zz", 36, "ascii-based", "un"},  // nothing of the previous locale
  };
  const _OstraleLang built = ostraleLang[0];
  for (const Case& c : cases) {
    PelLocale loc(ShippedLocaleDir(), c.language, "");
    void* ctx = nullptr;
    ASSERT_EQ(0, UTF8_LocaleInit(loc.get(), &ctx));
    const _LocaleDriverState* s = as_state(ctx);
    EXPECT_EQ(c.code, s->langCode) << c.language;
    EXPECT_STREQ(c.name, s->langName);
    EXPECT_STREQ(c.suffix, s->langSuffix);
    EXPECT_STREQ(c.suffix, s->defaultSuffix);
    EXPECT_STREQ(c.suffix, s->langId);
    EXPECT_EQ(0, s->langIndex);
    EXPECT_EQ(c.code, s->defaultLang.langCode);
    EXPECT_EQ(built.langCode, ostraleLang[0].langCode);
    EXPECT_STREQ(built.name, ostraleLang[0].name);
    UTF8_LocaleDestroy(loc.get(), ctx);
  }
}

TEST_F(Locale, SharedObjectsAreCountedAndFreedOnce) {
  PelLocale a(ShippedLocaleDir(), "en", ""), b(ShippedLocaleDir(), "de", "");
  void* ca = nullptr;
  void* cb = nullptr;
  ASSERT_EQ(0, UTF8_LocaleInit(a.get(), &ca));
  ostrale::file_accessor* shared = glb_Resources;
  ostrale::platform* platform = glb_Platform;
  ASSERT_NE(nullptr, shared);
  ASSERT_NE(nullptr, platform);
  ASSERT_EQ(0, UTF8_LocaleInit(b.get(), &cb));
  EXPECT_EQ(shared, glb_Resources);
  EXPECT_EQ(platform, glb_Platform);
  EXPECT_EQ(2, glb_Platform_cnt);
  UTF8_LocaleDestroy(a.get(), ca);
  EXPECT_EQ(1, glb_Platform_cnt);
  EXPECT_EQ(platform, glb_Platform);
  UTF8_LocaleDestroy(b.get(), cb);
  EXPECT_EQ(0, glb_Platform_cnt);
  EXPECT_EQ(nullptr, glb_Resources);
  EXPECT_EQ(nullptr, glb_Platform);
  ASSERT_EQ(0, UTF8_LocaleInit(a.get(), &ca));
  EXPECT_NE(nullptr, glb_Platform);
  EXPECT_EQ(1, glb_Platform_cnt);
  UTF8_LocaleDestroy(a.get(), ca);
}

TEST_F(Locale, MemoryExhaustedWhileOpening) {
  // 1: the heap record, 2: its first segment, 3: the diagnostics record.
  for (int failing = 1; failing <= 3; ++failing) {
    PelLocale loc(ShippedLocaleDir(), "en", "");
    void* ctx = nullptr;
    kos_fail_allocations_after(failing);
    EXPECT_EQ(ZOZ_NO_MEMORY, UTF8_LocaleInit(loc.get(), &ctx)) << failing;
    kos_fail_allocations_after(0);
    EXPECT_EQ(failing == 3, ctx != nullptr) << failing;
    EXPECT_EQ(0, UTF8_LocaleDestroy(loc.get(), ctx));
    EXPECT_EQ(0, glb_Platform_cnt);
  }
  ASSERT_FALSE(PelReports().empty());
  EXPECT_EQ("Locale zoz internal message:  UTF8_LocaleInit .\n",
            PelReports().back().text);
  EXPECT_EQ(2, PelReports().back().level);
}

TEST_F(Locale, KitFailureWhileOpening) {
  // A kit failure ends the opening with -199 and is written to the log file;
  // closing that half-open locale gives the shared platform back, and the
  // next opening works.
  UTF8_OpenKitHook = [] {
    throw ostrale::resource_load_failure("Cannot open resource file",
                                         "ostdata/std.plaintext-config");
  };
  PelLocale bad(ShippedLocaleDir(), "en", "-log");
  void* ctx = nullptr;
  EXPECT_EQ(ZOZ_KIT_FAILURE, UTF8_LocaleInit(bad.get(), &ctx));
  UTF8_OpenKitHook = nullptr;
  ASSERT_NE(nullptr, ctx);
  std::string name = as_state(ctx)->logFileName;
  fflush(as_state(ctx)->logFile);
  std::ifstream log(name);
  std::stringstream text;
  text << log.rdbuf();
  EXPECT_NE(std::string::npos, text.str().find("Cannot open resource file"));
  EXPECT_EQ(0, UTF8_LocaleDestroy(bad.get(), ctx));
  EXPECT_EQ(0, glb_Platform_cnt);
  EXPECT_EQ(nullptr, glb_Platform);

  PelLocale good(ShippedLocaleDir(), "en", "");
  void* again = nullptr;
  ASSERT_EQ(0, UTF8_LocaleInit(good.get(), &again));
  EXPECT_EQ(1, glb_Platform_cnt);
  EXPECT_EQ(0, UTF8_LocaleDestroy(good.get(), again));
}

TEST_F(Locale, LogFileIsRemovedOnClose) {
  PelLocale loc(ShippedLocaleDir(), "en", "-log");
  void* ctx = nullptr;
  ASSERT_EQ(0, UTF8_LocaleInit(loc.get(), &ctx));
  std::string name = as_state(ctx)->logFileName;
  EXPECT_NE(std::string::npos, name.find("Morvl"));
  fflush(as_state(ctx)->logFile);
  EXPECT_EQ(0, access(name.c_str(), F_OK));
  UTF8_LocaleDestroy(loc.get(), ctx);
  EXPECT_NE(0, access(name.c_str(), F_OK));
}

TEST_F(Locale, DestroyWithoutStateIsHarmless) {
  EXPECT_EQ(0, UTF8_LocaleDestroy(nullptr, nullptr));
  // A locale record with no texts at all still opens.
  _Locale empty = {};
  void* ctx = nullptr;
  EXPECT_EQ(0, UTF8_LocaleInit(&empty, &ctx));
  EXPECT_EQ(0, UTF8_LocaleDestroy(&empty, ctx));
}

TEST_F(Locale, OpeningLogsMissingFrequencyFilesAndTheDefaultLanguage) {
  ZozTempDir tmp;
  std::string dir = tmp.dir().substr(0, tmp.dir().size() - 1);
  mkdir((dir + "/ostdata").c_str(), 0755);
  tmp.Write("ostdata/english-std.frequency-file", "");
  std::string log = tmp.dir() + "diag.log";
  setenv("ZDIAG_LOG_FILE", log.c_str(), 1);
  int32_t level = gDiagInfo.level;
  gDiagInfo.level = 2;
  PelLocale loc(dir, "en", "");
  void* ctx = nullptr;
  ASSERT_EQ(0, UTF8_LocaleInit(loc.get(), &ctx));
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  UTF8_LocaleDestroy(loc.get(), ctx);
  gDiagInfo.level = level;
  unsetenv("ZDIAG_LOG_FILE");
  std::string out = text.str();
  EXPECT_NE(std::string::npos,
            out.find("couldn't find required files at " + dir + "/ostdata for german."));
  EXPECT_EQ(std::string::npos, out.find("for english."));
  EXPECT_EQ(std::string::npos, out.find("for korean-x."));
  EXPECT_NE(std::string::npos, out.find("Initializing Ostrale code..."));
  EXPECT_NE(std::string::npos,
            out.find("Zoz locale uses <en>, which is <english>, as the default language."));
}

// "Stemcpy" and "Root" find the state by the record alone: the latest
// opening of a record, the earlier one again once that closes, nothing once
// all are closed; a record never opened has none.
TEST_F(Locale, StateOfLocaleFollowsOpeningsOfARecord) {
  PelLocale loc(ShippedLocaleDir(), "en", ""), never(ShippedLocaleDir(), "en", "");
  EXPECT_EQ(nullptr, UTF8_StateOfLocale(loc.get()));
  void* first = nullptr;
  void* second = nullptr;
  ASSERT_EQ(0, UTF8_LocaleInit(loc.get(), &first));
  EXPECT_EQ(first, UTF8_StateOfLocale(loc.get()));
  EXPECT_EQ(first, UTF8_StateOfLocale(loc.get()));  // a known answer
  ASSERT_EQ(0, UTF8_LocaleInit(loc.get(), &second));
  EXPECT_EQ(second, UTF8_StateOfLocale(loc.get()));
  EXPECT_EQ(nullptr, UTF8_StateOfLocale(never.get()));
  UTF8_LocaleDestroy(loc.get(), second);
  EXPECT_EQ(first, UTF8_StateOfLocale(loc.get()));
  UTF8_LocaleDestroy(loc.get(), first);
  EXPECT_EQ(nullptr, UTF8_StateOfLocale(loc.get()));
  EXPECT_EQ(nullptr, UTF8_StateOfLocale(loc.get()));
}

// Threads asking for their records' states while another thread opens and
// closes records (more records than the driver keeps answers for, so they
// share its slots): each asker always gets its own state, and the opener
// sees each opening at once and nothing once it is closed.
TEST_F(Locale, StateOfLocaleFromThreadsWhileRecordsOpenAndClose) {
  constexpr int kAskers = 3, kOthers = 40, kRounds = 120;
  std::vector<std::unique_ptr<PelLocale>> mine, others;
  std::vector<void*> states(kAskers, nullptr);
  for (int t = 0; t < kAskers; ++t) {
    mine.push_back(std::make_unique<PelLocale>(ShippedLocaleDir(), "en", ""));
    ASSERT_EQ(0, UTF8_LocaleInit(mine[t]->get(), &states[t]));
  }
  for (int i = 0; i < kOthers; ++i)
    others.push_back(std::make_unique<PelLocale>(ShippedLocaleDir(), "en", ""));
  std::atomic<bool> stop{false};
  std::atomic<int> openerFaults{0};
  std::thread opener([&] {
    for (int i = 0; i < kRounds; ++i) {
      _Locale* rec = others[i % kOthers]->get();
      void* ctx = nullptr;
      if (UTF8_LocaleInit(rec, &ctx) != 0 || UTF8_StateOfLocale(rec) != ctx)
        ++openerFaults;
      UTF8_LocaleDestroy(rec, ctx);
      if (UTF8_StateOfLocale(rec) != nullptr) ++openerFaults;
    }
    stop = true;
  });
  std::vector<int> faults(kAskers, 0);
  std::vector<std::thread> askers;
  for (int t = 0; t < kAskers; ++t)
    askers.emplace_back([&, t] {
      while (!stop.load())
        for (int k = 0; k < 64; ++k) {
          if (UTF8_StateOfLocale(mine[t]->get()) != states[t]) ++faults[t];
          // Records being opened and closed: any answer, never a fault.
          UTF8_StateOfLocale(others[k % kOthers]->get());
        }
    });
  opener.join();
  for (auto& a : askers) a.join();
  EXPECT_EQ(0, openerFaults.load());
  for (int t = 0; t < kAskers; ++t) {
    EXPECT_EQ(0, faults[t]) << t;
    UTF8_LocaleDestroy(mine[t]->get(), states[t]);
  }
}

// A locale directory whose driver files each leave a mark: a class for
// U+2603, a language name, a common and a German stopword.  Nothing of the
// kit's, which the opening does without.
class DriverFiles {
 public:
  static constexpr const char* kFiles[] = {"ctype.cfg", "langmap.cfg",
                                           "pel30.stp", "stopword.de"};
  // fifo: the file, if any, that stands there as a FIFO instead.
  explicit DriverFiles(const std::string& fifo = "") {
    mkdir((tmp_.dir() + "zoz").c_str(), 0755);
    const char* contents[] = {"PUNCT: 2603\n", "de: german\nxx: klingon\n",
                              "the\n", "und\n"};
    for (int i = 0; i < 4; ++i) {
      std::string name = std::string("zoz/") + kFiles[i];
      if (fifo == kFiles[i])
        fifo_ = tmp_.MakeFifo(name);
      else
        tmp_.Write(name, contents[i]);
    }
  }
  std::string dir() const {
    return tmp_.dir().substr(0, tmp_.dir().size() - 1);
  }
  const std::string& fifo() const { return fifo_; }

 private:
  ZozTempDir tmp_;
  std::string fifo_;
};
constexpr const char* DriverFiles::kFiles[];

std::string NormalizedName(const char* name) {
  char buffer[32];
  snprintf(buffer, sizeof buffer, "%s", name);
  NormalizeLangName(buffer);
  return buffer;
}

// Puts back the character classes and the language map that openings on
// other directories publish.
class LocaleFiles : public Locale {
 protected:
  void SetUp() override {
    Locale::SetUp();
    saved_ = std::make_unique<DriverTables>(UTF8_Tables());
  }
  void TearDown() override {
    UTF8_PublishTables(*saved_);
    kos_fail_opens_after(0, 0);
    Locale::TearDown();
  }

 private:
  std::unique_ptr<DriverTables> saved_;
};

// A FIFO in place of a driver file, with no writer ever coming, is passed
// over as a file that cannot be read: the opening and the first tokenizing
// (which reads the stopword lists) go on with the other files.
TEST_F(LocaleFiles, AFifoInPlaceOfADriverFileIsPassedOver) {
  const std::unique_ptr<DriverTables> start =
      std::make_unique<DriverTables>(UTF8_Tables());
  ASSERT_NE(0x10, UTF8_CharClass(0x2603));
  for (const char* fifo : DriverFiles::kFiles) {
    UTF8_PublishTables(*start);
    DriverFiles files(fifo);
    bool finished = FinishesWithoutWaitingOn(files.fifo(), [&] {
      PelLocale loc(files.dir(), "de", "");
      void* ctx = nullptr;
      ASSERT_EQ(0, UTF8_LocaleInit(loc.get(), &ctx)) << fifo;
      const std::string text = "und the";
      _PelTokenizeArg arg = {reinterpret_cast<const uchar*>(text.c_str()),
                             static_cast<uint32_t>(text.size()), 0, 0, ctx};
      _PelTokenizeOut* out = nullptr;
      EXPECT_EQ(0, UTF8_TokTokenize(loc.get(), &arg, &out)) << fifo;
      if (out) UTF8_TokTokenizeOutFree(loc.get(), ctx, nullptr, out);
      const std::string file = fifo;
      EXPECT_EQ(file != "ctype.cfg", UTF8_CharClass(0x2603) == 0x10) << fifo;
      EXPECT_EQ(file != "langmap.cfg", NormalizedName("klingon") == "xx")
          << fifo;
      EXPECT_EQ(file != "pel30.stp",
                UTF8_IsStopWord(-1, reinterpret_cast<const uchar*>("the")) == 1)
          << fifo;
      EXPECT_EQ(file != "stopword.de",
                UTF8_IsStopWord(as_state(ctx)->langIndex,
                                reinterpret_cast<const uchar*>("und")) == 1)
          << fifo;
      EXPECT_EQ(0, UTF8_LocaleDestroy(loc.get(), ctx));
    });
    EXPECT_TRUE(finished) << "waited on the FIFO " << fifo;
  }
}

// Out of memory while a driver file is opened is no missing file: -22, and
// the tables in force stay as they were (the language map with them).
TEST_F(LocaleFiles, OutOfMemoryOpeningADriverFileAnswersMinus22) {
  const std::unique_ptr<DriverTables> start =
      std::make_unique<DriverTables>(UTF8_Tables());
  DriverFiles files;
  const struct {
    int open;  // the failing one, counting from 1
    const char* file;
  } cases[] = {{1, "langmap.cfg"}, {2, "ctype.cfg"}};
  for (const auto& c : cases) {
    UTF8_PublishTables(*start);
    PelLocale shipped(ShippedLocaleDir(), "en", "");
    void* ctx = nullptr;
    ASSERT_EQ(0, UTF8_LocaleInit(shipped.get(), &ctx));
    UTF8_LocaleDestroy(shipped.get(), ctx);
    ASSERT_EQ("de", NormalizedName("german"));
    const DriverTables* before = &UTF8_Tables();
    ASSERT_NE(0x10, UTF8_CharClass(0x2603));

    PelLocale loc(files.dir(), "en", "");
    PelReports().clear();
    kos_fail_opens_after(c.open, ENOMEM);
    EXPECT_EQ(ZOZ_NO_MEMORY, UTF8_LocaleInit(loc.get(), &ctx)) << c.file;
    kos_fail_opens_after(0, 0);
    EXPECT_EQ(before, &UTF8_Tables()) << c.file << ": nothing is published";
    EXPECT_EQ("de", NormalizedName("german")) << c.file;
    EXPECT_EQ("klingon", NormalizedName("klingon")) << c.file;
    EXPECT_NE(0x10, UTF8_CharClass(0x2603)) << c.file;
    ASSERT_FALSE(PelReports().empty()) << c.file;
    EXPECT_EQ(
        "Locale zoz internal message:  Ostrale code: insufficient memory..\n",
        PelReports().back().text);
    EXPECT_EQ(0, UTF8_LocaleDestroy(loc.get(), ctx));
    EXPECT_EQ(0, glb_Platform_cnt);

    ASSERT_EQ(0, UTF8_LocaleInit(loc.get(), &ctx)) << c.file;
    EXPECT_EQ("de", NormalizedName("german")) << c.file;
    EXPECT_EQ("xx", NormalizedName("klingon")) << c.file;
    EXPECT_EQ(0x10, UTF8_CharClass(0x2603)) << c.file;
    UTF8_LocaleDestroy(loc.get(), ctx);
  }
}

// Whatever ends an opening, the record the crash dump reads names nothing
// afterwards: the option text it named is the engine's and may be gone.
TEST_F(LocaleFiles, AFailedOpeningLeavesTheRecordNamingNothing) {
  ZozTempDir tmp;
  const std::string log = tmp.dir() + "dump.log";
  setenv("ZDIAG_LOG_FILE", log.c_str(), 1);
  const struct {
    const char* what;
    void (*hook)(void);
    int failOpen;  // the driver file open that fails, 0 for none
    short status;
  } cases[] = {
      {"kit failure",
       [] { throw ostrale::resource_load_failure("Cannot open", "std.x"); }, 0,
       ZOZ_KIT_FAILURE},
      {"other failure", [] { throw 5; }, 0, ZOZ_KIT_FAILURE},
      {"kit out of memory", [] { throw std::bad_alloc(); }, 0, ZOZ_NO_MEMORY},
      {"driver file out of memory", nullptr, 1, ZOZ_NO_MEMORY},
  };
  for (const auto& c : cases) {
    auto loc = std::make_unique<PelLocale>(
        ShippedLocaleDir(), "en",
        "-no_pos and the other options of the engine");
    void* ctx = nullptr;
    UTF8_OpenKitHook = c.hook;
    if (c.failOpen) kos_fail_opens_after(c.failOpen, ENOMEM);
    EXPECT_EQ(c.status, UTF8_LocaleInit(loc->get(), &ctx)) << c.what;
    kos_fail_opens_after(0, 0);
    UTF8_OpenKitHook = nullptr;
    ASSERT_NE(nullptr, ctx) << c.what;
    _LocaleDiagStruct* diag = as_state(ctx)->diag;
    ASSERT_NE(nullptr, diag) << c.what;
    loc.reset();  // the engine lets its records go
    EXPECT_EQ(nullptr, diag->function) << c.what;
    EXPECT_EQ(nullptr, diag->buffer) << c.what;
    EXPECT_EQ(nullptr, diag->language) << c.what;
    EXPECT_EQ(nullptr, diag->message) << c.what;
    ZDiagCallbackRec rec = {ZOZ_DIAG_PACKAGE, diag, 1, 11};
    UTF8_DiagDumpStatus(&rec);
    EXPECT_EQ(0, UTF8_LocaleDestroy(nullptr, ctx));
    std::ifstream in(log);
    std::stringstream dump;
    dump << in.rdbuf();
    EXPECT_EQ("Some call outside locale is about to dump: 11\n", dump.str())
        << c.what;
    remove(log.c_str());
  }
  unsetenv("ZDIAG_LOG_FILE");
}

TEST(LogMsg, WrapsAfter1001Writes) {
  FILE* f = tmpfile();
  ASSERT_NE(nullptr, f);
  const char* line = "0123456789\n";
  // The write counter is shared: write until the file wraps once.
  long last = 0;
  for (int i = 0; i < 1100; ++i) {
    LogMsg(f, line);
    long at = ftell(f);
    if (at < last) break;
    last = at;
  }
  ASSERT_EQ(11, ftell(f));  // the wrap wrote from the start
  for (int i = 1; i < 1001; ++i) LogMsg(f, line);
  EXPECT_EQ(1001 * 11, ftell(f));
  LogMsg(f, line);
  EXPECT_EQ(11, ftell(f));
  LogMsg(nullptr, line);
  LogMsg(f, "");
  LogMsg(f, nullptr);
  EXPECT_EQ(11, ftell(f));
  fclose(f);
}

TEST(StrSame, FoldsOnlyAsciiLetters) {
  struct Case {
    const char* a;
    const char* b;
    int same;
  };
  const Case cases[] = {
      {"Abc", "aBC", 1}, {"\xC3\xA9", "\xC3\x89", 0}, {"ab", "abc", 0},
      {"", "", 1},       {"a1-", "A1-", 1},           {"abc", "ab", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.same, StrSame(reinterpret_cast<const uchar*>(c.a),
                              reinterpret_cast<const uchar*>(c.b)))
        << c.a << " / " << c.b;
}

}  // namespace
