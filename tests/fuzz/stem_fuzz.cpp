// Drives "Stemcpy", "Root" and "TokTokenize" of the built module with
// arbitrary words, over a locale whose kit data holds a small English
// stemming lexicon.  The first byte picks the size of the copy's buffer
// (which is exactly that large, so a write past it is caught) and the
// options' locale; the rest is the word.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fsm_fixture.h"
#include "kose.h"
#include "pel_locale.h"
#include "zoz_module.h"
#include "zoz_tempdir.h"

namespace {

struct Stemming {
  ZozModule module;
  ZozTempDir data;
  std::unique_ptr<PelLocale> locales[2];
  void* states[2] = {};

  Stemming() {
    if (!module.loaded()) {
      fprintf(stderr, "stem_fuzz: %s\n", module.error().c_str());
      abort();
    }
    mkdir((data.dir() + "zoz").c_str(), 0755);
    mkdir((data.dir() + "ostdata").c_str(), 0755);
    data.Write("ostdata/english-std.frequency-file", "");
    ostrale_test::fsm_fixture f;
    f.transducer = true;
    for (const auto& p : std::vector<std::pair<std::string, std::string>>{
             {"runs", "run"}, {"runs", "ran"}, {"going", "go"}, {"a", "one"},
             {std::string(64, 'a'), "long"}})
      f.add_pair_path(12, f.word(p.first), f.word(p.second));
    data.Write("ostdata/english-deriv.stemmer", f.build());
    std::string dir = data.dir().substr(0, data.dir().size() - 1);
    locales[0].reset(new PelLocale(dir, "en", ""));
    locales[1].reset(new PelLocale(dir, "en", "-no_badfiles -no_multistems -501"));
    for (int i = 0; i < 2; ++i)
      if (module.localeInit(locales[i]->get(), &states[i]) != 0) abort();
  }
};

Stemming& stemming() {
  static Stemming* s = new Stemming();
  return *s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Stemming& s = stemming();
  int which = data[0] & 1;
  unsigned dstSize = 1 + (data[0] >> 1) * 3;  // 1 to 382 bytes
  _Locale* locale = s.locales[which]->get();
  std::string word(reinterpret_cast<const char*>(data + 1), size - 1);

  std::vector<unsigned char> src(word.begin(), word.end());
  src.push_back(0);
  std::unique_ptr<unsigned char[]> dst(new unsigned char[dstSize]);
  short n = s.module.stemCopy(locale, dst.get(), src.data(), dstSize);
  if (n < 0 || static_cast<unsigned>(n) >= dstSize || dst[n] != 0) abort();

  _PelWordListOut* out = nullptr;
  s.module.root(locale, src.data(), &out);
  if (out) {
    if (out->count != 1 || !out->words || !out->words[0]) abort();
    kos_free(out->words[0]);
    kos_free(out->words);
    kos_free(out);
  }

  ModuleTokens(s.module, locale, s.states[which], word, which ? 2 : 0);
  return 0;
}
