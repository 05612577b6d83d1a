// Japanese word stems through the loaded module: "Stemcpy" and "Root" over
// a locale directory whose kit data holds the tiny Japanese data set, so the
// stems come from the CJK stemmer lexicon's lattice. (The driver leaves
// words of ideographs alone.)
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cjk_engine_fixture.h"
#include "kose.h"
#include "pel_locale.h"
#include "zoz_module.h"
#include "zoz_tempdir.h"

namespace {

ZozModule& Module() {
    static ZozModule module;
    return module;
}

class JapaneseStems : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Module().loaded()) << Module().error();
        mkdir((tmp_.dir() + "zoz").c_str(), 0755);
        mkdir((tmp_.dir() + "ostdata").c_str(), 0755);
        tmp_.Write("ostdata/japanese-std.frequency-file", "");
        // The stemmer's grammar makes the particle the head after a verb.
        ostrale_test::cjk_machines machines;
        machines.stemmer = {{"<^Verb+G><^Case+G>", "<^Verb+G><^Case+G>*"}};
        ostrale_test::write_cjk_data(
            [this](const std::string& name, const std::string& contents) { tmp_.Write("ostdata/" + name, contents); },
            "japanese", "std", machines);
        std::string dir = tmp_.dir().substr(0, tmp_.dir().size() - 1);
        locale_ = std::make_unique<PelLocale>(dir, "ja", "", "");
        ASSERT_EQ(0, Module().localeInit(locale_->get(), &state_));
    }
    void TearDown() override {
        if (locale_) Module().localeDestroy(locale_->get(), state_);
    }

    std::string StemCopy(const std::string& word) {
        std::vector<unsigned char> dst(256, 0);
        std::string src = word;
        short n = Module().stemCopy(locale_->get(), dst.data(), reinterpret_cast<unsigned char*>(&src[0]), 255);
        std::string out(reinterpret_cast<char*>(dst.data()));
        EXPECT_EQ(static_cast<int>(out.size()), n);
        return out;
    }
    std::string Root(const std::string& word) {
        _PelWordListOut* out = nullptr;
        EXPECT_EQ(0, Module().root(locale_->get(), reinterpret_cast<const unsigned char*>(word.c_str()), &out));
        if (!out) return "(null)";
        std::string s = out->words[0];
        kos_free(out->words[0]);
        kos_free(out->words);
        kos_free(out);
        return s;
    }

    ZozTempDir tmp_;
    std::unique_ptr<PelLocale> locale_;
    void* state_ = nullptr;
};

TEST_F(JapaneseStems, StemsComeFromTheHeadMorphemesBaseFormsAndEndings) {
    struct Case {
        std::string word, stem_copy, root;
    } cases[] = {
        {"行か", "行く", "行く"},        // stem and the basic ending, no stem-form marker
        {"みやこ", "都", "都"},          // a base form
        {"行かに", "に", "に"},          // the head morpheme's stem
        {"テスト", "テスト", "テスト"},  // a guessed katakana word: itself
        {"都", "都", "(null)"},          // ideographs only: not stemmed
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.stem_copy, StemCopy(c.word)) << c.word;
        EXPECT_EQ(c.root, Root(c.word)) << c.word;
    }
}

}  // namespace
