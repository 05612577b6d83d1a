// Drives "TokTokenize" of the built module through its attribute table with
// arbitrary buffers.  The first byte picks the locale, the mode and the
// more-text flag; the rest is the buffer.  Two locales open on the tests'
// analysis data, so that English (and Japanese) text takes the kit's
// analysis path.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "analysis_locale.h"
#include "pel_locale.h"
#include "zoz_module.h"

namespace {

// Removed when the process ends.
AnalysisLocale& analysis_data() {
  static AnalysisLocale data;
  return data;
}

enum { kLocales = 5 };

struct Locales {
  ZozModule module;
  PelLocale plain{ShippedLocaleDir(), "en", ""};
  PelLocale simple{ShippedLocaleDir(), "ja", "-simple_tokens -single_character"};
  PelLocale strict{ShippedLocaleDir(), "de", "-no_badfiles -no_pos", "fr"};
  PelLocale analysed{analysis_data().dir(), "en", ""};
  PelLocale analysedJapanese{analysis_data().dir(), "ja", "-filter_punct -simple_tokens", "en"};
  PelLocale* all[kLocales] = {&plain, &simple, &strict, &analysed, &analysedJapanese};
  void* states[kLocales] = {};

  Locales() {
    if (!module.loaded()) {
      fprintf(stderr, "tokenize_fuzz: %s\n", module.error().c_str());
      abort();
    }
    // The first locale to open makes the shared platform over its data
    // directory: the analysis data's, which the others do not read.
    for (int i : {3, 4, 0, 1, 2})
      if (module.localeInit(all[i]->get(), &states[i]) != 0) abort();
  }
};

Locales& locales() {
  static Locales* l = new Locales();
  return *l;
}

const uint32_t kModes[4] = {0, 1, 2, 6};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Locales& l = locales();
  int pick = data[0] % kLocales;
  uint32_t mode = kModes[(data[0] >> 2) & 3];
  uint32_t flags = (data[0] >> 4) & 1;
  // The engine's buffers carry their own length; no NUL after it.
  std::string buffer(reinterpret_cast<const char*>(data + 1), size - 1);
  ModuleTokens(l.module, l.all[pick]->get(), l.states[pick], buffer, mode, flags);
  return 0;
}
