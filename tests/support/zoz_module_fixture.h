// A test through the loaded module, as the engine uses it: the engine's
// error callback is handed over for each test, and every locale a test
// opens is closed after it.
#ifndef ZOZ_MODULE_FIXTURE_H
#define ZOZ_MODULE_FIXTURE_H

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pel_locale.h"
#include "zoz_module.h"

class ZozModuleTest : public ::testing::Test {
 protected:
  // The module, loaded once for the test binary.
  static ZozModule& Module();

  void SetUp() override;
  void TearDown() override;
  const ZozModule& m() const { return Module(); }

  // Opens a locale of dir; it is closed at the end of the test.
  std::pair<_Locale*, void*> OpenLocale(const std::string& dir, const std::string& lang,
                                        const std::string& options, const std::string& second = "");
  // Closes a locale before the end of the test.
  void Close(std::pair<_Locale*, void*> loc);
  // The driver state of an open locale; null when it is not open.
  void* StateOf(_Locale* l) const;

 private:
  std::vector<std::pair<std::unique_ptr<PelLocale>, void*>> open_;
};

#endif
