/*
 * Runs tests against one module shared by the process, while the callback and the list of open
 * locales are set up anew for each test. OpenLocale files each locale with its driver state in
 * open_; Close and TearDown destroy the state and drop the entry, so neither destroys it a second
 * time.
 */
#include "zoz_module_fixture.h"

ZozModule& ZozModuleTest::Module() {
  static ZozModule module;
  return module;
}

void ZozModuleTest::SetUp() {
  ASSERT_TRUE(Module().loaded()) << Module().error();
  PelReports().clear();
  ASSERT_EQ(0, SetEngineCallback(m(), PelRecordReport));
}

void ZozModuleTest::TearDown() {
  // The callback is still set here, and each PelLocale outlives its localeDestroy call.
  for (auto& open : open_) m().localeDestroy(open.first->get(), open.second);
  open_.clear();
  SetEngineCallback(m(), nullptr);
}

std::pair<_Locale*, void*> ZozModuleTest::OpenLocale(const std::string& dir, const std::string& lang,
                                                     const std::string& options, const std::string& second) {
  auto loc = std::make_unique<PelLocale>(dir, lang, options, second);
  void* state = nullptr;
  EXPECT_EQ(0, m().localeInit(loc->get(), &state)) << lang << " " << options;
  _Locale* l = loc->get();
  open_.emplace_back(std::move(loc), state);
  return {l, state};
}

void ZozModuleTest::Close(std::pair<_Locale*, void*> loc) {
  for (auto it = open_.begin(); it != open_.end(); ++it) {
    if (it->second != loc.second) continue;
    EXPECT_EQ(0, m().localeDestroy(it->first->get(), it->second));
    open_.erase(it);
    return;
  }
}

void* ZozModuleTest::StateOf(_Locale* l) const {
  for (const auto& open : open_)
    if (open.first->get() == l) return open.second;
  return nullptr;
}
