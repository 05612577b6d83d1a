// The Chinese compiler on a tiny jieba-style dictionary of its own: its
// files read by the kit's CJK engine as the analysis path builds it, which
// segments hand-worked sentences into one term per dictionary word;
// refusals of bad source lines; the same bytes from the same sources.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "analysis_fixture.h"
#include "cha-wseg.h"
#include "chinese.h"
#include "cjk_engine_fixture.h"
#include "codec_generator_support.h"

namespace {

using namespace ostrale_data;

// Total frequency 1000. 研究生命起源 is the classic ambiguity: 研究|生命
// has probability 100 x 80 / 1000^2, 研究生|命 only 50 x 10, so the first
// wins though both have two words; 研|究 (5 x 5) loses to 研究.
const char kDictionary[] =
    "研究 100 vn\n"
    "研究生 50 n\n"
    "生命 80 n\n"
    "命 10 n\n"
    "起源 60 n\n"
    "研 5 n\n"
    "究 5 n\n"
    "生 30 v\n"
    "起 20 v\n"
    "源 10 n\n"
    "的 425 uj\n"
    "很 100 d\n"
    "好 100 a\n"
    "很好 5\n";

const char kTags[] =
    "# a few tags\n"
    "Nn+G\tn\n"
    "Verb+G\tv\n"
    "Verb+Nn\tvn\n"
    "Part+De\tuj\n"
    "Adv+G\td\n"
    "Adj\ta\n"
    "Misc\tx\n"
    "Punct+G\n"
    "Punct-Sent\n"
    "Punct+Space\n";

chinese_sources tiny(const std::string& dictionary = kDictionary) {
    return {{"dict.txt", dictionary}, {"tags.txt", kTags}};
}

// Each term of the text as the analysis path makes it: "surface/tag".
std::vector<std::string> terms(const chinese_files& c, const std::string& text,
                               const std::string& language = "simplified-chinese") {
    using namespace ostrale;
    const japanese_files& f = c.files;
    ostrale_test::cjk_engine_data data(language);
    for (const auto& file : {std::make_pair("grammar", &f.grammar), std::make_pair("cforms", &f.cforms),
                             std::make_pair("matrix", &f.matrix), std::make_pair("matrix-table", &f.matrix_table),
                             std::make_pair("index", &f.index), std::make_pair("pat", &f.pat)})
        data.dir.write(language + "-std." + file.first, *file.second);
    auto s = data.segment({{text, 0}});
    cha_wseg_implementation engine(data.configuration, *s, language.c_str(), nullptr, true, false, false);
    std::vector<std::string> out;
    for (const term* t = engine.first_term(); t; t = t->next) {
        std::string m = ostrale_test::utf8(t->name());
        if (t->number() < engine.tags_by_term().size() && engine.tags_by_term()[t->number()])
            m += "/" + ostrale_test::utf8(engine.tags_by_term()[t->number()]->tag);
        out.push_back(m);
    }
    return out;
}

TEST(ChineseData, TheKitSegmentsHandWorkedSentences) {
    const chinese_files c = compile_chinese(tiny());
    EXPECT_EQ(c.stats.words, 14u);
    EXPECT_EQ(c.stats.total, 1000);
    EXPECT_EQ(c.stats.punctuation, 101u);
    struct sentence {
        std::string text;
        std::vector<std::string> terms;
    };
    const sentence cases[] = {
        {"研究生命起源", {"研究/Verb", "生命/Nn", "起源/Nn"}},
        // The more probable path, not the one with fewer words: 很|好
        // (100 x 100 / 1000^2) beats 很好 (5 / 1000).
        {"很好的起源", {"很/Adv", "好/Adj", "的/Part", "起源/Nn"}},
        // A character the dictionary lacks is a term of its own.
        {"猫的生命", {"猫/Nn", "的/Part", "生命/Nn"}},
        // Punctuation the dictionary lacks is tagged as such, not guessed.
        {"研究，起源。", {"研究/Verb", "，/Punct", "起源/Nn", "。/Punct-Sent"}},
    };
    for (const sentence& s : cases) EXPECT_EQ(terms(c, s.text), s.terms) << s.text;
    // The traditional language reads the same files under its own name.
    EXPECT_EQ(terms(c, "研究生命起源", "traditional-chinese"),
              (std::vector<std::string>{"研究/Verb", "生命/Nn", "起源/Nn"}));
}

TEST(ChineseData, WordsCostTheirNegativeLogProbability) {
    const chinese_files c = compile_chinese(tiny("甲 1 n\n乙 999 n\n"));
    // -ln(1/1000) and -ln(999/1000), in thousandths: 6908 and 1, in the
    // key records' two-byte numbers (base 245, from 11) after the surface,
    // its empty strings, the tag and the conjugation type and form.
    const auto cost_of = [&](const std::string& word) {
        const size_t at = c.files.index.find(word + std::string(5, '\0'));
        EXPECT_NE(at, std::string::npos) << word;
        const std::string& x = c.files.index;
        const size_t p = at + word.size() + 5 + 4;
        return (static_cast<unsigned char>(x[p]) - 11) * 245 + (static_cast<unsigned char>(x[p + 1]) - 11);
    };
    EXPECT_EQ(cost_of("甲"), 6908);
    EXPECT_EQ(cost_of("乙"), 1);
    EXPECT_EQ(c.files.stats.shift, 0);
    EXPECT_EQ(c.files.stats.clamped, 4u);  // the guesser's two columns, in both rows
}

TEST(ChineseData, RepeatedWordsAreJoined) {
    const chinese_files c = compile_chinese(tiny("研究 100 vn\n研究 50 n\n研 5 n\n"));
    EXPECT_EQ(c.stats.words, 2u);
    EXPECT_EQ(c.stats.joined, 1u);
    EXPECT_EQ(terms(c, "研究"), (std::vector<std::string>{"研究/Verb"}));
}

TEST(ChineseData, TheSameSourcesGiveTheSameBytes) {
    const chinese_files a = compile_chinese(tiny()), b = compile_chinese(tiny());
    EXPECT_EQ(a.files.grammar, b.files.grammar);
    EXPECT_EQ(a.files.cforms, b.files.cforms);
    EXPECT_EQ(a.files.matrix, b.files.matrix);
    EXPECT_EQ(a.files.matrix_table, b.files.matrix_table);
    EXPECT_EQ(a.files.index, b.files.index);
    EXPECT_EQ(a.files.pat, b.files.pat);
}

TEST(ChineseData, BadSourceLinesAreRefusedWithFileAndLine) {
    struct bad {
        const char* name;
        std::string dictionary, tags, message;
    };
    const bad cases[] = {
        {"unnamed tag", "研究 100 vn\n猫 3 zz\n", kTags, "dict.txt:2: the tag zz has no name in tags.txt"},
        {"no frequency", "研究 100 vn\n猫\n", kTags, "dict.txt:2: the word has no frequency"},
        {"bad frequency", "猫 3x n\n", kTags, "dict.txt:1: the frequency is not a number up to 10^12: 3x"},
        {"too many fields", "猫 3 n n\n", kTags, "dict.txt:1: a line is WORD FREQUENCY [TAG]"},
        {"not UTF-8", "猫 3 n\n\xFF 3 n\n", kTags, "dict.txt:2: the line is not UTF-8"},
        {"NUL in a word", std::string("猫 3 n\n猫\0 3 n\n", 17), kTags, "dict.txt:2: the word holds a control character"},
        {"guess line in the map", "猫 3 n\n", std::string(kTags) + "%guess\tNn+G\tX,n,*,*,*\n",
         "tags.txt:12: a tag line is TAG or TAG<TAB>JIEBA-TAG"},
        {"bad tag name", "猫 3 n\n", std::string(kTags) + "Nn G\tq\n",
         "tags.txt:12: not a tag name (letters, digits, '+', '-', '_'): Nn G"},
        {"no space tag", "猫 3 n\n", "Nn+G\tn\nMisc\tx\n", "tags.txt: the guesser's tag Punct+Space is missing"},
    };
    for (const bad& c : cases) {
        try {
            compile_chinese({{"dict.txt", c.dictionary}, {"tags.txt", c.tags}});
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const source_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.name;
        }
    }
}

}  // namespace
