// zoztok over the built locale directory: German words get the stems of
// the stemmer compiled from the hunspell dictionary, an accented word
// among them. Skipped, saying why, when the build made no German stemmer.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>

#include "pel_locale.h"
#include "zoz_module.h"
#include "zoz_tempdir.h"

namespace {

const std::string kZoztok = std::string(OSTRALE_BINARY_DIR) + "/zoztok";
const std::string kBuilt = std::string(OSTRALE_BINARY_DIR) + "/locale";

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The stem records as "stem:word" pairs, one per word that has one.
std::string stems(const std::string& out) {
    std::istringstream in(out);
    std::string line, stem, all;
    while (std::getline(in, line)) {
        if (line.rfind("  stem\t", 0) == 0) {
            stem = line.substr(line.rfind('\t') + 1);
            stem = stem.substr(0, stem.find("\\u0080"));
        } else if (line.rfind("word\t", 0) == 0) {
            std::string rest = line.substr(5);
            rest = rest.substr(rest.find('\t') + 1);
            rest = rest.substr(rest.find('\t') + 1);
            all += (all.empty() ? "" : " ") + stem + ":" + rest.substr(0, rest.find('\t'));
            stem.clear();
        }
    }
    return all;
}

TEST(ZoztokHunspellStems, GermanWordsGetTheirDictionaryStems) {
    struct stat st;
    if (stat((kBuilt + "/ostdata/german-expanded.stemmer").c_str(), &st) != 0)
        GTEST_SKIP() << "the build wrote no German stemmer (OSTRALE_DATA off or hunspell-de-de missing)";
    ZozTempDir tmp;
    std::string in = tmp.Write("in", "Die H\u00e4user der Kinder\n");
    int rc = system((kZoztok + " --lang de < " + in + " > " + tmp.dir() + "out 2> " + tmp.dir() + "err").c_str());
    ASSERT_EQ(0, WIFEXITED(rc) ? WEXITSTATUS(rc) : -1) << read_file(tmp.dir() + "err");
    EXPECT_EQ(stems(read_file(tmp.dir() + "out")), "die:Die haus:H\u00e4user der:der kind:Kinder");
}

// "Stemcpy" through the module on the built directory: the stems of
// accented forms, which the decoder hands over decomposed.
TEST(ZoztokHunspellStems, StemCopyOfAccentedForms) {
    struct stat st;
    if (stat((kBuilt + "/ostdata/german-expanded.stemmer").c_str(), &st) != 0)
        GTEST_SKIP() << "the build wrote no German stemmer (OSTRALE_DATA off or hunspell-de-de missing)";
    ZozModule m;
    ASSERT_TRUE(m.loaded()) << m.error();
    struct Case {
        const char *lang, *word, *stem;
    } cases[] = {{"de", "H\u00e4user", "haus"}, {"de", "B\u00e4ume", "baum"}, {"de", "Kinder", "kind"}};
    for (const Case& c : cases) {
        PelLocale loc(kBuilt, c.lang, "");
        void* state = nullptr;
        ASSERT_EQ(0, m.localeInit(loc.get(), &state));
        unsigned char dst[256] = {0};
        std::string src = c.word;
        m.stemCopy(loc.get(), dst, reinterpret_cast<unsigned char*>(&src[0]), sizeof dst);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(dst)), c.stem) << c.word;
        m.localeDestroy(loc.get(), state);
    }
}

}  // namespace
