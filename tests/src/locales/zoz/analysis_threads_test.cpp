// Locales on the analysis path, each tokenizing on its own thread over the
// one shared platform (its cache of indexes and models, its pools of
// lexicons and tagger workspaces): every thread sees what it sees alone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "analysis_locale.h"
#include "pel_locale.h"
#include "zoz_module.h"

namespace {

ZozModule& Module() {
  static ZozModule module;
  return module;
}

TEST(AnalysisPathThreads, EachLocaleOnItsThreadSeesWhatItSeesAlone) {
  ASSERT_TRUE(Module().loaded()) << Module().error();
  AnalysisLocale data;
  struct Job {
    const char* lang;
    const char* options;
    std::string text;
  };
  const Job jobs[] = {
      {"en", "", "The big dog saw a cat.\n\nIt sat on the mat ; a red dog runs!"},
      {"en", "-filter_punct", "Old cats saw the dog , it runs."},
      {"ja", "", "東京都に住。京都に住。十二月"},
      {"ja", "-no_nps", "京都に住。東京都に住。"},
  };
  std::vector<std::unique_ptr<PelLocale>> locales;
  std::vector<void*> states;
  std::vector<std::vector<std::string>> expected;
  for (const Job& j : jobs) {
    locales.push_back(std::make_unique<PelLocale>(data.dir(), j.lang, j.options));
    void* state = nullptr;
    ASSERT_EQ(0, Module().localeInit(locales.back()->get(), &state));
    states.push_back(state);
    expected.push_back(ModuleTokens(Module(), locales.back()->get(), state, j.text));
    ASSERT_GT(expected.back().size(), 4u) << j.lang;
  }
  std::vector<int> mismatches(locales.size(), 0);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < locales.size(); ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 30; ++round)
        if (ModuleTokens(Module(), locales[t]->get(), states[t], jobs[t].text) != expected[t])
          ++mismatches[t];
    });
  for (auto& t : threads) t.join();
  for (size_t t = 0; t < locales.size(); ++t) {
    EXPECT_EQ(0, mismatches[t]) << jobs[t].lang << " " << jobs[t].options;
    EXPECT_EQ(0, Module().localeDestroy(locales[t]->get(), states[t]));
  }
}

}  // namespace
