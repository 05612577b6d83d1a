// zoztok over the locale directory the build writes (build/locale): its
// default when it exists, and its files at work: English on the analysis
// path, Japanese and Chinese on the CJK path, German stems. Each test is
// skipped, saying why, when the build made no data for it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_locale.h"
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

bool built() {
    struct stat st;
    return stat((kBuilt + "/ostdata/english-std.abbrev").c_str(), &st) == 0;
}

struct ZoztokRun {
    int status;
    std::string out, err;
};

ZoztokRun zoztok(const std::string& args, const std::string& input) {
    ZozTempDir tmp;
    std::string in = tmp.Write("in", input);
    int rc = system((kZoztok + " " + args + " < " + in + " > " + tmp.dir() + "out 2> " + tmp.dir() + "err").c_str());
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, read_file(tmp.dir() + "out"), read_file(tmp.dir() + "err")};
}

// The word and punctuation records as [text], a sentence end as |text.
std::string words(const std::string& out) {
    std::istringstream in(out);
    std::string line, all;
    while (std::getline(in, line)) {
        bool end = line.rfind("sentence-end\t", 0) == 0;
        if (line.rfind("word\t", 0) != 0 && line.rfind("punct\t", 0) != 0 && !end) continue;
        std::string rest = line.substr(line.find('\t') + 1);
        size_t a = rest.find('\t'), b = rest.find('\t', a + 1);
        std::string text = rest.substr(b + 1);
        text = text.substr(0, text.find('\t'));
        all += end ? "|" + text : "[" + text + "]";
    }
    return all;
}

TEST(ZoztokData, OpensTheBuiltDirectoryByDefault) {
    if (!built()) GTEST_SKIP() << "the build wrote no locale data (OSTRALE_DATA off or a source package missing)";
    ZoztokRun help = zoztok("--help", "");
    ASSERT_EQ(0, help.status);
    EXPECT_NE(std::string::npos, help.out.find("The default locale directory: " + kBuilt + "\n")) << help.out;
    // Opening it reads the generator's files: a damaged one fails here.
    ZoztokRun r = zoztok("-", "A short text.\n");
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("", r.err);
}

// The built English files with the tests' tiny tagging data: word
// segmentation cuts clitics off, keeps abbreviations whole, and sentences
// end at their periods but not after an abbreviation.
TEST(ZoztokData, EnglishSentencesAndWordsFromTheBuiltFiles) {
    if (!built()) GTEST_SKIP() << "the build wrote no locale data (OSTRALE_DATA off or a source package missing)";
    AnalysisLocale locale;
    for (const char* name : {"std.plaintext-config", "std.list-item", "std.wordseg-config",
                             "std.analysis-markup-config", "english-std.analysis-language-config", "english-std.abbrev",
                             "english-std.segmenter", "english-std.multiword"})
        locale.PutData(name, read_file(kBuilt + "/ostdata/" + name));
    ZoztokRun r =
        zoztok("--locale '" + locale.dir() + "' -", "Mr. Smith didn't go to the U.S. Navy. He can't, e.g. now.\n");
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ("[Mr.][Smith][did][n't][go][to][the][U.S.][Navy]|.[He][ca][n't][,][e.g.][now]|.", words(r.out)) << r.out;
}

// Each word with its stem records, as "word=stem|stem" (in record order).
std::string stems(const std::string& out) {
    std::istringstream in(out);
    std::string line, all, pending;
    while (std::getline(in, line)) {
        if (line.rfind("  stem\t", 0) == 0) {
            std::string stem = line.substr(line.rfind('\t') + 1);
            stem = stem.substr(0, stem.find("\\u0080"));
            pending += (pending.empty() ? "" : "|") + stem;
        } else if (line.rfind("word\t", 0) == 0) {
            std::string rest = line.substr(line.find('\t') + 1);
            size_t a = rest.find('\t'), b = rest.find('\t', a + 1);
            std::string text = rest.substr(b + 1);
            all += (all.empty() ? "" : " ") + text.substr(0, text.find('\t')) + "=" + pending;
            pending.clear();
        }
    }
    return all;
}

// Phrases as {TEXT}, and each word's part-of-speech record as WORD/ATTRIBUTE.
std::string tagged(const std::string& out) {
    std::istringstream in(out);
    std::string line, all;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::istringstream cells(line);
        for (std::string c; std::getline(cells, c, '\t');) f.push_back(c);
        if (f.size() >= 4 && f[0] == "phrase") all += "{" + f[3] + "}";
        if (f.size() >= 4 && f[0] == "  feature" && f[2].rfind("attr=", 0) == 0)
            all += f[3] + "/" + f[2].substr(5) + " ";
    }
    return all;
}

// The built English stemmer, through zoztok's default directory: lemmas of
// irregular and regular forms, the bases of derived words beside their
// lemmas, archaic forms, and words the word lists add.
TEST(ZoztokData, EnglishStemsFromTheBuiltStemmer) {
    struct stat st;
    if (!built() || stat((kBuilt + "/ostdata/english-deriv.stemmer").c_str(), &st) != 0)
        GTEST_SKIP() << "the build wrote no English stemmer (OSTRALE_DATA off or wordnet-base missing)";
    ZoztokRun r = zoztok("-", "The geese were running into kingdoms and thou lovest the children\n");
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ(
        "The=the geese=goose were=be running=run|running into=into kingdoms=king|kingdom and=and "
        "thou=thou lovest=love the=the children=child",
        stems(r.out))
        << r.out;
}

bool japanese_built() {
    struct stat st;
    return stat((kBuilt + "/ostdata/japanese-std.pat").c_str(), &st) == 0;
}

// Japanese through the built files: a word record per word the bunsetsu
// grammar makes, each with its stem, the base forms of its morphemes
// joined when they differ from the word, which shows the dictionary's segmentation (住ん is 住む, い is
// いる). The grammar shipped so far covers no sentence, so each sentence
// is one word.
TEST(ZoztokData, JapaneseWordsAndStemsFromTheBuiltFiles) {
    if (!japanese_built())
        GTEST_SKIP() << "the build wrote no Japanese data (OSTRALE_DATA off or mecab-ipadic missing)";
    ZoztokRun r = zoztok("--lang ja -", "東京都に住んでいます。今日は良い天気ですね。\n");
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ("", r.err);
    EXPECT_EQ("[東京都に住んでいます。][今日は良い天気ですね。]", words(r.out)) << r.out;
    std::vector<std::string> stems;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("  sub-word\t", 0) == 0) stems.push_back(line.substr(line.rfind('\t') + 1));
    // A stem equal to its word (every base form its surface) is not shown.
    EXPECT_EQ((std::vector<std::string>{"東京都に住むでいるます。"}), stems) << r.out;
}

bool chinese_built(const char* language) {
    struct stat st;
    return stat((kBuilt + "/ostdata/" + language + "-std.pat").c_str(), &st) == 0;
}

// Chinese through the built files: a word record per dictionary word, the
// most probable segmentation by jieba's frequencies (研究|生命, not
// 研究生|命), with the driver's attribute of each word's tag; the
// traditional files cut the same sentence in traditional characters alike.
TEST(ZoztokData, ChineseWordsFromTheBuiltFiles) {
    if (!chinese_built("simplified-chinese"))
        GTEST_SKIP() << "the build wrote no Chinese data (OSTRALE_DATA off or python3-jieba missing)";
    ZoztokRun r = zoztok("--lang zh -", "我们研究生命的起源。他来到了北京清华大学！\n");
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ("", r.err);
    EXPECT_EQ("[我们][研究][生命][的][起源]|。[他][来到][了][北京][清华大学]|！", words(r.out)) << r.out;
    EXPECT_NE(tagged(r.out).find("研究/2 生命/2 的/16 起源/1 "), std::string::npos) << r.out;
    if (!chinese_built("traditional-chinese"))
        GTEST_SKIP() << "the build wrote no traditional Chinese data (opencc or libopencc-data missing)";
    r = zoztok("--lang zt -", "我們研究生命的起源。他來到了北京清華大學！\n");
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ("[我們][研究][生命][的][起源]|。[他][來到][了][北京][清華大學]|！", words(r.out)) << r.out;
}

bool built_tagging() {
    struct stat st;
    for (const char* name : {"english-std.tagger-lexicon", "english-std.tagger-guesser", "english-std.hmm",
                             "english-std.grouper"})
        if (stat((kBuilt + "/ostdata/" + name).c_str(), &st) != 0) return false;
    return true;
}

// The built tagging files on the analysis path: nouns, verbs, adjectives
// and numbers keep indexable attributes, function words 16, and noun
// phrases of two or more words come out as phrase records.
TEST(ZoztokData, EnglishPartsOfSpeechAndNounPhrasesFromTheBuiltFiles) {
    if (!built() || !built_tagging())
        GTEST_SKIP() << "the build wrote no English tagging data (OSTRALE_DATA off or wordnet-base missing)";
    AnalysisLocale locale;
    for (const char* name : {"std.plaintext-config", "std.list-item", "std.wordseg-config",
                             "std.analysis-markup-config", "english-std.analysis-language-config", "english-std.abbrev",
                             "english-std.segmenter", "english-std.multiword", "english-std.tagger-lexicon",
                             "english-std.tagger-guesser", "english-std.hmm", "english-std.grouper"})
        locale.PutData(name, read_file(kBuilt + "/ostdata/" + name));
    ZoztokRun r = zoztok("--locale '" + locale.dir() + "' -",
                         "The big red dogs sat on the old mat. She didn't know what the children were doing in 1987.\n");
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ("{The big red dogs}The/16 big/4 red/4 dogs/1 sat/2 on/16 {the old mat}the/16 old/4 mat/1 ./16 "
              "She/16 did/2 n't/16 know/2 what/16 {the children}the/16 children/1 were/2 doing/2 in/16 1987/1 ./16 ",
              tagged(r.out))
        << r.out;
}

// German through the built stemmer compiled from the hunspell dictionary,
// an accented word among them.
// The stem records as "stem:word" pairs, one per word that has one.
std::string stem_pairs(const std::string& out) {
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

TEST(ZoztokData, GermanWordsGetTheirDictionaryStems) {
    struct stat st;
    if (stat((kBuilt + "/ostdata/german-expanded.stemmer").c_str(), &st) != 0)
        GTEST_SKIP() << "the build wrote no German stemmer (OSTRALE_DATA off or hunspell-de-de missing)";
    ZoztokRun r = zoztok("--lang de -", "Die H\u00e4user der Kinder\n");
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ(stem_pairs(r.out), "die:Die haus:H\u00e4user der:der kind:Kinder");
}

// "Stemcpy" through the module on the built directory: the stems of
// accented forms, which the decoder hands over decomposed.
TEST(ZoztokData, StemCopyOfAccentedForms) {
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
