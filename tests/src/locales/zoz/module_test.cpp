// The module end to end, loaded and called the way the engine does.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <dirent.h>

#include <algorithm>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "pel_locale.h"
#include "zoz_module.h"
#include "zoz_module_fixture.h"
#include "zoz_tempdir.h"

namespace {

class ModuleTest : public ZozModuleTest {
 protected:
  void TearDown() override {
    ZozModuleTest::TearDown();
    m().drvFree(nullptr);
  }
  // Opens a locale; it is closed at the end of the test.
  std::pair<_Locale*, void*> Open(const std::string& lang,
                                  const std::string& options,
                                  const std::string& dir = ShippedLocaleDir()) {
    return OpenLocale(dir, lang, options);
  }
  std::vector<std::string> Tokens(std::pair<_Locale*, void*> loc,
                                  const std::string& text, uint32_t mode = 0) {
    return ModuleTokens(m(), loc.first, loc.second, text, mode);
  }
};

TEST_F(ModuleTest, ExportsOnlyItsEntry) {
  EXPECT_NE(nullptr, dlsym(m().handle(), "morvel"));
  for (const char* hidden : {"UTF8_LocaleInit", "UTF8_LocAttributes",
                             "kos_malloc", "INF_HEAP_get", "unitab"})
    EXPECT_EQ(nullptr, dlsym(m().handle(), hidden)) << hidden;
  EXPECT_EQ(0, m().entryResult());
}

TEST_F(ModuleTest, AttributeTable) {
  const PelAttrWord* t = m().table();
  EXPECT_STREQ("Locale", reinterpret_cast<const char*>(t[0]));
  struct Number {
    const char* name;
    PelAttrWord value;
  };
  const Number numbers[] = {{"Multithreading", 2}, {"MajorVersion", 5},
                            {"MinorVersion", 0},   {"APIVersion", 17},
                            {"TokenizeCap", 0x22ae}};
  for (const Number& n : numbers) {
    PelAttrWord v = 99;
    ASSERT_TRUE(m().Attribute(n.name, v)) << n.name;
    EXPECT_EQ(n.value, v) << n.name;
  }
  PelAttrWord name = 0;
  ASSERT_TRUE(m().Attribute("Name", name));
  EXPECT_STREQ("Ostrale_Locale_Zoz", reinterpret_cast<const char*>(name));
  for (const char* fn : {"DriverNew", "DriverFree", "LocaleInit", "LocaleDestroy",
                         "Ctype", "Uppercpy", "Lowercpy", "ToUpper", "ToLower",
                         "TokInit", "TokTokenize", "TokTokenFree", "TokFree",
                         "strcmp", "strncmp", "stricmp", "strnicmp", "Root",
                         "Stemcpy", "SortValue", "OrdinalChar", "CharsetAutoRec"}) {
    PelAttrWord v = 0;
    ASSERT_TRUE(m().Attribute(fn, v)) << fn;
    EXPECT_NE(0u, v) << fn;
    Dl_info info;
    ASSERT_NE(0, dladdr(reinterpret_cast<void*>(v), &info)) << fn;
    EXPECT_NE(nullptr, strstr(info.dli_fname, "libzoz.so")) << fn;
  }
  // The last pair is "CharsetAutoRec", then the zero word.
  int pairs = 0;
  while (t[1 + 2 * pairs]) ++pairs;
  EXPECT_EQ(28, pairs);
  EXPECT_STREQ("CharsetAutoRec", reinterpret_cast<const char*>(t[1 + 2 * 27]));
  EXPECT_EQ(0, m().charsetAutoRec(nullptr, reinterpret_cast<const unsigned char*>("x"), 1));
}

TEST_F(ModuleTest, LocalesOpenTogetherAndAgain) {
  auto en = Open("en", "");
  auto de = Open("de", "");
  EXPECT_FALSE(Tokens(en, "Haus und Hof").empty());
  EXPECT_FALSE(Tokens(de, "Haus und Hof").empty());
  Close(en);
  EXPECT_FALSE(Tokens(de, "noch offen").empty());
  Close(de);
  auto again = Open("en", "");
  EXPECT_FALSE(Tokens(again, "reopened").empty());
}

TEST_F(ModuleTest, StatusesAtTheBoundary) {
  auto en = Open("en", "-no_badfiles");
  _PelTokInitArg noState = {0, 0, 0, nullptr};
  void* back = nullptr;
  EXPECT_EQ(-2, m().tokInit(en.first, &noState, &back));
  _PelTokenizeArg arg = {reinterpret_cast<const unsigned char*>("x"), 1, 0, 0, nullptr};
  _PelTokenizeOut* out = nullptr;
  EXPECT_EQ(-2, m().tokTokenize(en.first, &arg, &out));
  EXPECT_EQ((std::vector<std::string>{"status -2"}), Tokens(en, ""));
  EXPECT_EQ((std::vector<std::string>{"status -140"}), Tokens(en, "a\xC3z"));
  ASSERT_FALSE(PelReports().empty());
  EXPECT_EQ(32, PelReports().back().level);
  EXPECT_EQ(0, m().localeDestroy(nullptr, nullptr));
}

TEST_F(ModuleTest, EveryModeTokenizes) {
  auto de = Open("de", "");
  for (uint32_t mode : {0u, 1u, 2u, 3u, 6u}) {
    std::vector<std::string> records = Tokens(de, "Zwei Wörter.", mode);
    ASSERT_FALSE(records.empty()) << mode;
    EXPECT_NE(records[0].rfind("status", 0), 0u) << mode;
  }
}

TEST_F(ModuleTest, SplitDocumentMatchesOneBuffer) {
  auto en = Open("en", "");
  std::string text = "One two three four five six seven eight nine ten.\n";
  std::vector<std::string> whole = Tokens(en, text);
  std::vector<std::string> pieces;
  size_t at = 0;
  while (at < text.size()) {
    std::string buffer = text.substr(at, 12);
    bool more = at + buffer.size() < text.size();
    uint32_t covered = 0;
    for (const std::string& r : ModuleTokens(m(), en.first, en.second, buffer, 0,
                                             more ? PEL_TOK_MORE_TEXT : 0, &covered))
      pieces.push_back(r.substr(r.find(" len=")));  // positions restart
    ASSERT_GT(covered, 0u);
    at += covered;
  }
  std::vector<std::string> expected;
  for (const std::string& r : whole) expected.push_back(r.substr(r.find(" len=")));
  EXPECT_EQ(expected, pieces);
}

TEST_F(ModuleTest, LogFileWrittenWrappedAndRemoved) {
  ZozTempDir tmp;
  const char* saved = getenv("TMPDIR");
  std::string savedDir = saved ? saved : "";
  setenv("TMPDIR", tmp.dir().c_str(), 1);
  auto en = Open("en", "-log");
  if (saved) setenv("TMPDIR", savedDir.c_str(), 1); else unsetenv("TMPDIR");
  std::string log;
  DIR* d = opendir(tmp.dir().c_str());
  ASSERT_NE(nullptr, d);
  while (dirent* e = readdir(d))
    if (strncmp(e->d_name, "Morvl", 5) == 0) log = tmp.dir() + e->d_name;
  closedir(d);
  ASSERT_FALSE(log.empty());
  // Each call writes a handful of lines; the file is rewound after 1001.
  struct stat st;
  off_t largest = 0;
  bool wrapped = false;
  for (int i = 0; i < 400 && !wrapped; ++i) {
    Tokens(en, "a few words here");
    ASSERT_EQ(0, stat(log.c_str(), &st));
    largest = std::max(largest, st.st_size);
    // The file is not truncated: after a wrap its size stops growing
    // while its start is written again.
    FILE* f = fopen(log.c_str(), "rb");
    char head[32] = {};
    ASSERT_NE(nullptr, f);
    size_t n = fread(head, 1, sizeof head - 1, f);
    fclose(f);
    wrapped = i > 0 && n > 0 && strncmp(head, "Zoz locale uses", 15) != 0;
  }
  EXPECT_TRUE(wrapped);
  Close(en);
  EXPECT_NE(0, stat(log.c_str(), &st));
}

TEST_F(ModuleTest, GarbageConfigurationFiles) {
  ZozTempDir tmp;
  mkdir((tmp.dir() + "zoz").c_str(), 0755);
  tmp.Write("zoz/ctype.cfg", std::string("\xFF\xFE:::\n#\n0x41:\nnoleading: zz~\n", 28));
  tmp.Write("zoz/langmap.cfg", std::string(5000, ':') + "\n\x01\x02");
  tmp.Write("zoz/pel30.stp", std::string("\0\0\0", 3));
  auto loc = Open("en", "", tmp.dir().substr(0, tmp.dir().size() - 1));
  EXPECT_FALSE(Tokens(loc, "still tokenizes").empty());
  auto missing = Open("en", "", tmp.dir() + "nothing-here");
  EXPECT_FALSE(Tokens(missing, "no files at all").empty());
}

TEST_F(ModuleTest, ThreadsTokenizeOnTheirOwnLocales) {
  const int n = 4;
  std::vector<std::pair<_Locale*, void*>> locales;
  for (int i = 0; i < n; ++i) locales.push_back(Open(i % 2 ? "de" : "en", ""));
  std::string text =
      "Many threads tokenize at once, each on a locale of its own; the "
      "platform and the tables are shared.\n";
  std::vector<std::string> expected = Tokens(locales[0], text);
  std::vector<std::vector<std::string>> got(n);
  std::vector<std::thread> threads;
  for (int i = 0; i < n; ++i)
    threads.emplace_back([&, i] {
      for (int round = 0; round < 20; ++round) got[i] = Tokens(locales[i], text);
    });
  for (auto& t : threads) t.join();
  for (int i = 0; i < n; i += 2) EXPECT_EQ(expected, got[i]) << i;
}

}  // namespace
