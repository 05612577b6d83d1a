// Locales opening and closing on one thread while other threads tokenize on
// their own locales, through the loaded module: the tokenizing threads see
// exactly what they see alone.  Every opening reads the driver's files again
// (character classes, no-leading list, language map) and sets its own
// default language.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fsm_fixture.h"
#include "pel_locale.h"
#include "zoz_module.h"
#include "zoz_tempdir.h"

namespace {

// The local static is built on the first call, which the test makes before it starts a thread, and
// every thread then shares this one loaded module.
ZozModule& Module() {
  static ZozModule module;
  return module;
}

// A file that cannot be opened gives an empty string and no error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The shipped driver files, and kit data with an English stemmer.
class SharedData {
 public:
  // The two subdirectories must exist before files are written into them. The temporary
  // directory's name ends in a slash, which dir() below takes off again for the locale records.
  SharedData() {
    mkdir((tmp_.dir() + "zoz").c_str(), 0755);
    mkdir((tmp_.dir() + "ostdata").c_str(), 0755);
    for (const char* f : {"ctype.cfg", "langmap.cfg", "pel30.stp", "stopword.en",
                          "stopword.de", "stopword.fr"})
      tmp_.Write(std::string("zoz/") + f, ReadFile(ShippedZozDir() + f));
    tmp_.Write("ostdata/english-std.frequency-file", "");
    ostrale_test::fsm_fixture f;
    f.transducer = true;
    // Each path leads from an inflected form to its base. The test depends on "runs" giving "run".
    for (const auto& p : std::vector<std::pair<std::string, std::string>>{
             {"runs", "run"}, {"going", "go"}, {"words", "word"}})
      f.add_pair_path(12, f.word(p.first), f.word(p.second));
    tmp_.Write("ostdata/english-deriv.stemmer", f.build());
  }
  std::string dir() const { return tmp_.dir().substr(0, tmp_.dir().size() - 1); }

 private:
  ZozTempDir tmp_;
};

std::vector<std::string> Tokenize(_Locale* locale, void* state,
                                  const std::string& text) {
  return ModuleTokens(Module(), locale, state, text);
}

std::string StemOf(_Locale* locale, const std::string& word) {
  unsigned char dst[64];
  // stemCopy takes a non-const pointer, so it gets a copy of the word and not the caller's string.
  std::string src = word;
  Module().stemCopy(locale, dst, reinterpret_cast<unsigned char*>(&src[0]),
                    sizeof dst);
  return reinterpret_cast<char*>(dst);
}

// Works in three steps: record what each locale gives while nothing else runs, repeat the same
// calls in one thread per locale while another thread opens and closes locales, then count the
// differences.
TEST(ConcurrentOpening, ThreadsTokenizeWhileLocalesOpenAndClose) {
  ASSERT_TRUE(Module().loaded()) << Module().error();
  SharedData data;
  // The tokenizing locales name their language as the language map does,
  // so every buffer's language goes through the map.
  const std::vector<std::string> languages = {"english", "english", "de"};
  const std::string text =
      "The runs were going well: words, more words and a few numbers 12 "
      "and 3.5 follow.\nÜber die Brücke gehen wir. ¿Qué? Ja.\n";
  // Held by pointer, so a record keeps its address when the vector grows; the threads use these
  // addresses later.
  std::vector<std::unique_ptr<PelLocale>> records;
  std::vector<void*> states;
  std::vector<std::vector<std::string>> expected;
  std::vector<std::string> expectedStem;
  for (const std::string& lang : languages) {
    records.push_back(std::make_unique<PelLocale>(data.dir(), lang, ""));
    void* state = nullptr;
    ASSERT_EQ(0, Module().localeInit(records.back()->get(), &state));
    states.push_back(state);
    expected.push_back(Tokenize(records.back()->get(), state, text));
    expectedStem.push_back(StemOf(records.back()->get(), "runs"));
  }
  // Makes sure the stemmer is really at work. Otherwise a word that was never stemmed would match
  // itself in every round.
  ASSERT_EQ("run", expectedStem[0]);

  std::atomic<bool> stop{false};
  std::atomic<int> rounds{0};
  std::thread opener([&] {
    const char* others[] = {"de", "fr", "ja", "xx", "english", "ru"};
    // At least 60 openings, and more until the tokenizing threads have done 20 rounds between
    // them, so that the two kinds of work overlap. The break below ends the loop if the rounds do
    // not come. Since i % 6 and i % 2 run in step, "fr", "xx" and "ru" are the ones opened with
    // "-no_pos".
    for (int i = 0; i < 60 || rounds.load() < 20; ++i) {
      PelLocale other(data.dir(), others[i % 6], i % 2 ? "-no_pos" : "");
      void* state = nullptr;
      EXPECT_EQ(0, Module().localeInit(other.get(), &state));
      Tokenize(other.get(), state, text);
      StemOf(other.get(), "going");
      EXPECT_EQ(0, Module().localeDestroy(other.get(), state));
      if (i > 2000) break;
    }
    // The tokenizing threads run until this is set, so nothing in the loop above may return early:
    // the joins would then wait for ever.
    stop = true;
  });
  std::vector<std::thread> tokenizers;
  // Sized before the threads start. Each thread writes only its own element and the totals are
  // read after the joins, so no lock is needed.
  std::vector<int> mismatches(languages.size(), 0);
  // The lambda takes t by value, because the loop goes on changing it while the threads run.
  for (size_t t = 0; t < languages.size(); ++t)
    tokenizers.emplace_back([&, t] {
      while (!stop.load()) {
        if (Tokenize(records[t]->get(), states[t], text) != expected[t]) ++mismatches[t];
        if (StemOf(records[t]->get(), "runs") != expectedStem[t]) ++mismatches[t];
        ++rounds;
      }
    });
  opener.join();
  for (auto& t : tokenizers) t.join();
  for (size_t t = 0; t < languages.size(); ++t)
    EXPECT_EQ(0, mismatches[t]) << languages[t];
  // The states are destroyed only after every thread that uses them has been joined.
  for (size_t t = 0; t < languages.size(); ++t)
    EXPECT_EQ(0, Module().localeDestroy(records[t]->get(), states[t]));
}

}  // namespace
