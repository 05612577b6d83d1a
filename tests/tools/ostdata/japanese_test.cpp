// The Japanese compiler on a tiny dictionary source of its own: its files
// read by the kit's CJK engine, which segments hand-worked sentences; the
// reweighting on a lattice worked by hand; refusals of bad source lines;
// the same bytes from the same sources.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "analysis_fixture.h"
#include "cha-wseg.h"
#include "cjk_engine_fixture.h"
#include "codec_generator_support.h"
#include "japanese.h"

namespace {

using namespace ostrale_data;

// Contexts: 0 the sentence boundary, 1 nouns, 2 particles, 3 verbs, 4
// symbols. The costs are MeCab's: connection C(right, left) plus word.
// 東京 costs 500 as one word; 東 and 京 cost 300 each and the noun-noun
// connection -150, so MeCab prefers 東|京 by 50. The particle after a
// particle connects at -100, a cycle of に that loses 300 a turn, so no
// potentials alone make every cost non-negative: a shift is needed. Per
// morpheme it would cost the longer path 300 more and turn the choice; per
// character (the shift the compiler makes) both paths pay the same.
const char kWords[] =
    "東京,1,1,500,名詞,固有名詞,地域,一般,*,*,東京,トウキョウ,トーキョー\n"
    "東,1,1,300,名詞,一般,*,*,*,*,東,ヒガシ,ヒガシ\n"
    "京,1,1,300,名詞,一般,*,*,*,*,京,キョウ,キョー\n"
    "に,2,2,-200,助詞,格助詞,一般,*,*,*,に,ニ,ニ\n"
    "住む,3,3,800,動詞,自立,*,*,五段・マ行,基本形,住む,スム,スム\n"
    "住ん,3,3,800,動詞,自立,*,*,五段・マ行,連用タ接続,住む,スン,スン\n"
    "住ま,3,3,800,動詞,自立,*,*,五段・マ行,未然形,住む,スマ,スマ\n"
    "。,4,4,0,記号,句点,*,*,*,*,。,。,。\n";

std::string matrix_def() {
    // Rows: the earlier morpheme's right context; columns: the later's left.
    const int c[5][5] = {
        {0, 100, 400, 300, 200},     // from the sentence start
        {50, -150, -100, 300, 100},  // after a noun
        {50, 50, -100, 100, 100},    // after a particle
        {0, 200, 200, 300, 0},       // after a verb
        {0, 100, 100, 100, 100},     // after a symbol
    };
    std::string out = "5 5\n";
    for (int r = 0; r < 5; ++r)
        for (int l = 0; l < 5; ++l)
            out += std::to_string(r) + " " + std::to_string(l) + " " + std::to_string(c[r][l]) + "\n";
    return out;
}

const char kCharDef[] =
    "# categories\n"
    "DEFAULT 0 1 0\n"
    "SPACE 0 1 0\n"
    "KANJI 0 0 2\n"
    "KATAKANA 1 1 2\n"
    "ALPHA 1 1 0\n"
    "SYMBOL 1 1 0\n"
    "0x0020 SPACE\n"
    "0x30A1..0x30FE KATAKANA\n"
    "0x4E00..0x9FFF KANJI\n"
    "0x0021..0x002F SYMBOL\n";

const char kUnkDef[] =
    "DEFAULT,4,4,500,記号,一般,*,*,*,*,*\n"
    "SPACE,4,4,100,記号,空白,*,*,*,*,*\n"
    "KANJI,1,1,3000,名詞,一般,*,*,*,*,*\n"
    "KATAKANA,1,1,900,名詞,一般,*,*,*,*,*\n"
    "ALPHA,1,1,1200,名詞,一般,*,*,*,*,*\n"
    "SYMBOL,4,4,400,記号,一般,*,*,*,*,*\n";

const char kTags[] =
    "# a few tags\n"
    "Nn+G\t名詞,一般,*,*\n"
    "Nn+Kata\n"
    "Nn-Ascii\n"
    "Nn-Prop+LOC\t名詞,固有名詞,地域,一般\n"
    "Verb+G\t動詞,自立,*,*\n"
    "Case+G\t助詞,格助詞,一般,*\n"
    "Punct+G\t記号,一般,*,*\n"
    "Punct+Space\t記号,空白,*,*\n"
    "Punct-Sent\t記号,句点,*,*\n"
    "%guess\tNn+G\tKANJI,名詞,一般,*,*\n"
    "%guess\tPunct+Space\tSPACE,記号,空白,*,*\n"
    "%guess\tNn+Kata\tKATAKANA,名詞,一般,*,*\n"
    "%guess\tNn-Ascii\tALPHA,名詞,一般,*,*\n"
    "%ascii-symbols\tSYMBOL,記号,一般,*,*\n";

japanese_sources tiny(const std::string& words = kWords) {
    japanese_sources s;
    s.encoding = "UTF-8";
    s.csv = {{"words.csv", words}};
    s.matrix = {"matrix.def", matrix_def()};
    s.char_def = {"char.def", kCharDef};
    s.unk_def = {"unk.def", kUnkDef};
    s.tag_map = {"tags.txt", kTags};
    return s;
}

// The files in an engine's data directory, and each basic morpheme of the
// text as "surface/tag=stem".
std::vector<std::string> morphemes(const japanese_files& f, const std::string& text) {
    using namespace ostrale;
    ostrale_test::cjk_engine_data data("japanese");
    for (const auto& file : {std::make_pair("grammar", &f.grammar), std::make_pair("cforms", &f.cforms),
                             std::make_pair("matrix", &f.matrix), std::make_pair("matrix-table", &f.matrix_table),
                             std::make_pair("index", &f.index), std::make_pair("pat", &f.pat)})
        data.dir.write(std::string("japanese-std.") + file.first, *file.second);
    auto s = data.segment({{text, 0}});
    cha_wseg_implementation engine(data.configuration, *s, "japanese", nullptr, true, true, true);
    std::vector<std::string> out;
    for (const term* t = engine.first_term(); t; t = t->next) {
        std::string m = ostrale_test::utf8(t->name());
        if (t->number() < engine.tags_by_term().size() && engine.tags_by_term()[t->number()])
            m += "/" + ostrale_test::utf8(engine.tags_by_term()[t->number()]->tag);
        if (t->number() < engine.stems_by_term().size() && engine.stems_by_term()[t->number()])
            m += "=" + ostrale_test::utf8(engine.stems_by_term()[t->number()]->name());
        out.push_back(m);
    }
    return out;
}

TEST(JapaneseData, TheKitSegmentsHandWorkedSentences) {
    const japanese_files f = compile_japanese(tiny());
    EXPECT_EQ(f.stats.shift, 300);
    // The guesser's own costs are above what these unknown words cost: its
    // columns are cut to 0, but for the katakana word's (charged as twelve
    // characters of the shift).
    EXPECT_EQ(f.stats.clamped, 3u * 5u);
    struct sentence {
        std::string text;
        std::vector<std::string> morphemes;
    };
    const sentence cases[] = {
        // The cheaper path of the source's costs, not the one with fewer
        // morphemes; an inflected form stems to its base form.
        {"東京に住ん。", {"東/Nn=東", "京/Nn=京", "に/Case=に", "住ん/Verb=住む", "。/Punct-Sent=。"}},
        {"京に住む", {"京/Nn=京", "に/Case=に", "住む/Verb=住む"}},
        // The guesser's tags: an unknown katakana run and an ASCII word.
        {"テストにabc", {"テスト/Nn=テスト", "に/Case=に", "abc/Nn-Ascii=abc"}},
        // An ASCII symbol is a word of its own, not the start of a guessed
        // ASCII run.
        {"に-abc", {"に/Case=に", "-/Punct=-", "abc/Nn-Ascii=abc"}},
    };
    for (const sentence& c : cases) EXPECT_EQ(morphemes(f, c.text), c.morphemes) << c.text;
}

TEST(JapaneseData, ConjugationsHaveTheirStemForm) {
    const japanese_files f = compile_japanese(tiny());
    // One type, STEMFORM first with the base form's ending, then the
    // dictionary's forms in byte order; in EUC-JP.
    const std::string expected =
        ";; Japanese conjugation types and forms, made by ostdata from IPAdic.\n"
        "(五段・マ行\n  (\n    (STEMFORM む)\n    (基本形 む)\n    (未然形 ま)\n    (連用タ接続 ん)))\n";
    EXPECT_EQ(f.cforms, ostrale_test::encode_with_icu(expected, "EUC-JP"));
    EXPECT_EQ(f.stats.types, 1u);
}

TEST(JapaneseData, SourcesInEucJpGiveTheSameFiles) {
    japanese_sources euc = tiny();
    euc.encoding = "EUC-JP";
    euc.csv[0].text = ostrale_test::encode_with_icu(kWords, "EUC-JP");
    euc.unk_def.text = ostrale_test::encode_with_icu(kUnkDef, "EUC-JP");
    const japanese_files a = compile_japanese(tiny()), b = compile_japanese(euc);
    EXPECT_EQ(a.index, b.index);
    EXPECT_EQ(a.pat, b.pat);
    EXPECT_EQ(a.matrix, b.matrix);
}

TEST(JapaneseData, TheSameSourcesGiveTheSameBytes) {
    const japanese_files a = compile_japanese(tiny()), b = compile_japanese(tiny());
    EXPECT_EQ(a.grammar, b.grammar);
    EXPECT_EQ(a.cforms, b.cforms);
    EXPECT_EQ(a.matrix, b.matrix);
    EXPECT_EQ(a.matrix_table, b.matrix_table);
    EXPECT_EQ(a.index, b.index);
    EXPECT_EQ(a.pat, b.pat);
}

TEST(JapaneseData, BadSourceLinesAreRefusedWithFileAndLine) {
    struct bad {
        const char* name;
        std::function<void(japanese_sources&)> spoil;
        std::string message;
    };
    const bad cases[] = {
        {"unmapped part of speech",
         [](japanese_sources& s) { s.csv[0].text += "猫,1,1,10,名詞,固有名詞,人名,名,*,*,猫\n"; },
         "words.csv:9: the part of speech 名詞,固有名詞,人名,名 has no tag in tags.txt"},
        {"context out of range", [](japanese_sources& s) { s.csv[0].text = "猫,9,1,10,名詞,一般,*,*,*,*,猫\n"; },
         "words.csv:1: the left context 9 is out of range 0 to 4"},
        {"too few fields", [](japanese_sources& s) { s.csv[0].text = "猫,1,1,10\n"; },
         "words.csv:1: a word line has at least 11 fields"},
        {"cost not a number", [](japanese_sources& s) { s.csv[0].text = "猫,1,1,x,名詞,一般,*,*,*,*,猫\n"; },
         "words.csv:1: the cost is not a number: x"},
        {"not EUC-JP",
         [](japanese_sources& s) {
             s.encoding = "EUC-JP";
             s.unk_def.text = ostrale_test::encode_with_icu(kUnkDef, "EUC-JP");
             s.csv[0].text = "\xA4\xCB,2,2,1,x,x,x,x,*,*,x\n\xFF\xFF,2,2,1,x,x,x,x,*,*,x\n";
         },
         "words.csv:2: the line is not EUC-JP text"},
        {"matrix line", [](japanese_sources& s) { s.matrix.text = "5 5\n0 0 1\n0 1\n"; },
         "matrix.def:3: a cost line is RIGHT LEFT COST"},
        {"matrix number", [](japanese_sources& s) { s.matrix.text = "5 5\n0 0 66666666666666666666\n"; },
         "matrix.def:2: a number is too long"},
        {"matrix context", [](japanese_sources& s) { s.matrix.text = "5 5\n0 5 1\n"; },
         "matrix.def:2: a context number is outside the sizes"},
        {"char.def category", [](japanese_sources& s) { s.char_def.text += "0x3041..0x3096 HIRAGANA\n"; },
         "char.def:12: the category HIRAGANA is not defined"},
        {"unk.def category", [](japanese_sources& s) { s.unk_def.text += "GREEK,1,1,10,名詞,一般,*,*,*,*,*\n"; },
         "unk.def:7: the category GREEK is not in char.def"},
        {"tag name", [](japanese_sources& s) { s.tag_map.text += "Nn G\t名詞,数,*,*\n"; },
         "tags.txt:16: not a tag name (letters, digits, '+', '-', '_'): Nn G"},
        {"guess without unk.def line",
         [](japanese_sources& s) {
             s.tag_map.text = std::string(kTags).replace(std::string(kTags).find("ALPHA"), 5, "GREEK");
         },
         "tags.txt:14: unk.def has no line GREEK,名詞,一般,*,* for Nn-Ascii"},
    };
    for (const bad& c : cases) {
        japanese_sources s = tiny();
        c.spoil(s);
        try {
            compile_japanese(s);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const source_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.name;
        }
    }
}

// Two contexts; the dictionary's one word sits in context 1 at cost -100
// and the connection 1 -> 1 costs -50, so the cycle word, connection,
// word... loses 150 a turn: K is 150 and no less. Every reweighted cost is
// non-negative, and each path's cost is its own plus a constant plus K per
// morpheme, so the cheapest path among those of one length stays the
// cheapest.
TEST(JapaneseReweighting, TheLeastShiftAndPathsKeptByHand) {
    const std::vector<int> costs = {0, 40, 20, -50};
    const reweighting rw = reweight(costs, 2, 2, {{1, 1, 1, -100}});
    EXPECT_EQ(rw.shift, 150);
    for (unsigned r = 0; r < 2; ++r)
        for (unsigned l = 0; l < 2; ++l) EXPECT_GE(costs[r * 2 + l] + rw.row[r] - rw.column[l], 0) << r << l;
    EXPECT_GE(-100 - rw.row[1] + rw.column[1] + rw.shift, 0);
    EXPECT_EQ(reweight(costs, 2, 2, {{1, 1, 1, -10}}).shift, 60);
    // No negative cycle: no shift.
    EXPECT_EQ(reweight({0, 40, 20, -50}, 2, 2, {{1, 1, 1, 50}}).shift, 0);
    // A path of n words: the reweighted cost is the source's plus
    // row[0] - column[0] + n K, whatever the words.
    const auto path_cost = [&](int n, bool reweighted) {
        long long total = 0;
        unsigned state = 0;
        for (int i = 0; i < n; ++i) {
            total += costs[state * 2 + 1] - 100;
            if (reweighted) total += rw.row[state] - rw.column[1] + (-rw.row[1] + rw.column[1] + rw.shift);
            state = 1;
        }
        total += costs[state * 2 + 0] + (reweighted ? rw.row[state] - rw.column[0] : 0);
        return total;
    };
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(path_cost(n, true) - path_cost(n, false), rw.row[0] - rw.column[0] + n * rw.shift) << n;
}

}  // namespace
