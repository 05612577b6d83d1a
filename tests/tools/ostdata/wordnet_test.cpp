// The English stemmer compiler on a tiny WordNet of its own (a few lemmas
// in the database's own line forms, a few exceptions, one derivational
// link) and a tiny word list: its file read back by the kit's lexicon and
// through "Stemcpy"; refusals of bad source lines; the same bytes from the
// same sources.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <string>
#include <vector>

#include "fsm_written.h"
#include "stemmer_source.h"
#include "wordnet.h"
#include "zoz_module_fixture.h"
#include "ostdata_run.h"
#include "zoz_tempdir.h"

namespace {

using namespace ostrale_data;
using ostrale_test::readable;
using ostrale_test::written_fsm;

// Index lines: LEMMA POS SENSES POINTERS [SYMBOL...] SENSES TAGGED OFFSET...
const char kIndexNoun[] =
    "  1 the licence, as WordNet's files open\n"
    "goose n 1 0 1 0 00000101\n"
    "happiness n 1 1 + 1 0 00000102\n"
    "king n 1 0 1 0 00000103\n"
    "kingdom n 1 0 1 0 00000104\n"
    "number n 1 0 1 9 00000105\n"
    "potato n 1 0 1 0 00000106\n"
    "caf\xC3\xA9 n 1 0 1 0 00000107\n"
    "ice_cream n 1 0 1 0 00000108\n";
const char kIndexVerb[] =
    "stop v 1 0 1 0 00000201\n"
    "visit v 1 0 1 0 00000202\n"
    "love v 1 0 1 0 00000203\n"
    "sing v 1 0 1 0 00000204\n"
    "singe v 1 0 1 0 00000205\n"
    "dream v 1 0 1 0 00000206\n"
    "go v 1 0 1 0 00000207\n"
    "shew v 1 0 1 0 00000208\n";
const char kIndexAdj[] =
    "happy a 1 1 + 1 0 00000301\n"
    "numb a 1 0 1 0 00000302\n"
    "big a 1 0 1 0 00000303\n";
const char kIndexAdv[] = "";
// Synset lines: OFFSET LEXFILE TYPE WORDS(hex) WORD LEXID ... POINTERS(3) [SYMBOL OFFSET POS SRC/TGT]... | gloss
const char kDataNoun[] =
    "  1 the licence\n"
    "00000102 07 n 01 happiness 0 001 + 00000301 a 0101 | the state of being happy\n"
    "00000104 14 n 01 kingdom 0 001 + 00000103 n 0101 | a king's domain\n"
    "00000103 18 n 01 king 0 000 | a ruler\n";
const char kDataAdj[] = "00000301 00 a 01 happy 0 001 + 00000102 n 0101 | glad\n";
const char kNounExc[] = "geese goose\n";
const char kVerbExc[] = "sang sing\nsung sing\ndreamt dream\nwent go\ngone go\nshewn shew\n";
const char kWordList[] = "happier\nhappiest\nbigger\nnumber\npotatoes\nthee\ndreamed\nsingeing\nking's\ncaf\xC3\xA9s\n";

wordnet_sources tiny(bool derivation = true) {
    wordnet_sources s;
    s.index = {{'n', {"index.noun", kIndexNoun}},
               {'v', {"index.verb", kIndexVerb}},
               {'a', {"index.adj", kIndexAdj}},
               {'r', {"index.adv", kIndexAdv}}};
    s.exceptions = {{'n', {"noun.exc", kNounExc}}, {'v', {"verb.exc", kVerbExc}}};
    s.data = {{'n', {"data.noun", kDataNoun}}, {'a', {"data.adj", kDataAdj}}};
    s.extra_exceptions = {{"archaic.exc", "# a comment\nhath have\n"}};
    s.word_lists = {{"words", kWordList}};
    s.derivation = derivation;
    return s;
}

std::u32string wide(const std::string& utf8) { return decode_utf8({"test", ""}, 1, utf8); }

// The stems the kit's reader finds for a form (in the decoder's form),
// sorted.
std::set<std::string> stems(written_fsm& fsm, const std::string& form) {
    std::set<std::string> out;
    for (const std::u32string& r : fsm.lookup(stemmer_form(wide(form)))) out.insert(readable(r));
    return out;
}

TEST(WordnetStemmer, FormsGetTheirLemmasAndDerivationalBases) {
    written_fsm fsm(compile_wordnet_stemmer(tiny()), "mem/english-deriv.stemmer");
    using S = std::set<std::string>;
    const struct {
        const char* form;
        S expected;
    } cases[] = {
        {"goose", {"goose"}},
        {"geese", {"goose"}},      // noun.exc
        {"gooses", {}},            // no regular plural beside an exception
        {"potatoes", {"potato"}},  // the word list picks the spelling
        {"potatos", {}},
        {"stopped", {"stop"}},  // one syllable: the consonant doubles
        {"stopping", {"stop"}},
        {"visited", {"visit"}},  // two: it does not
        {"loves", {"love"}},
        {"loving", {"love"}},
        {"loved", {"love"}},
        {"loveth", {"love"}},  // Early Modern English
        {"lovest", {"love"}},
        {"lovedst", {"love"}},
        {"wentest", {"go"}},                       // the second person of an irregular past
        {"shewed", {"shew"}},                      // a participle in -n leaves the regular past
        {"shewn", {"shew"}},
        {"goes", {"go"}},
        {"went", {"go"}},
        {"goed", {}},
        {"sang", {"sing"}},
        {"singing", {"sing"}},
        {"singed", {"singe"}},    // not sing's: it has its own past forms
        {"singeing", {"singe"}},  // the word list's spelling, not the rule's
        {"dreamt", {"dream"}},
        {"dreamed", {"dream"}},                 // a word-list form of a lemma
        {"happiness", {"happiness", "happy"}},  // a derivational link
        {"happier", {"happy"}},                 // comparatives only from the word list
        {"happiest", {"happy"}},
        {"bigger", {"big"}},
        {"biger", {}},
        {"number", {"number"}},  // a common noun, not numb's comparative
        {"kingdoms", {"king", "kingdom"}},
        {"king's", {}},                          // possessives are left out
        {"thee", {"thee"}},                 // a word-list word WordNet lacks
        {"hath", {"have"}},                 // a further exception list
        {"ice_cream", {}},                  // multiword lemmas never reach the stemmer
        {"caf\xC3\xA9s", {"caf\xC3\xA9"}},  // looked up and given in the decoder's form
    };
    for (const auto& c : cases) {
        S expected;
        for (const std::string& e : c.expected) expected.insert(readable(stemmer_form(wide(e))));
        EXPECT_EQ(expected, stems(fsm, c.form)) << c.form;
    }

    written_fsm plain(compile_wordnet_stemmer(tiny(false)), "mem/english-deriv.stemmer");
    EXPECT_EQ((S{"happiness"}), stems(plain, "happiness"));
    EXPECT_EQ((S{"kingdom"}), stems(plain, "kingdoms"));
}

// A source line the compiler cannot read is refused with its file and line.
TEST(WordnetStemmer, RefusesBadLinesWithFileAndLine) {
    const struct {
        const char* what;
        void (*spoil)(wordnet_sources&);
        const char* where;
    } cases[] = {
        {"index line of another part of speech",
         [](wordnet_sources& s) { s.index[1].second.text += "run n 1 0 1 0 00000209\n"; }, "index.verb:9: "},
        {"index line without its offsets",
         [](wordnet_sources& s) { s.index[0].second.text = "goose n 3 0 1 0 00000101\n"; }, "index.noun:1: "},
        {"exception line with no base", [](wordnet_sources& s) { s.exceptions[1].second.text += "rang\n"; },
         "verb.exc:7: "},
        {"synset with fewer words than it counts",
         [](wordnet_sources& s) { s.data[1].second.text = "00000301 00 a 03 happy 0 | glad\n"; }, "data.adj:1: "},
        {"pointer with a bad source/target",
         [](wordnet_sources& s) { s.data[1].second.text = "00000301 00 a 01 happy 0 001 + 00000102 n 01 | x\n"; },
         "data.adj:1: "},
        {"pointer from a word the synset lacks",
         [](wordnet_sources& s) { s.data[1].second.text = "00000301 00 a 01 happy 0 001 + 00000102 n 0201 | x\n"; },
         "data.adj:1: "},
        {"word-list line with two words", [](wordnet_sources& s) { s.word_lists[0].text += "two words\n"; },
         "words:11: "},
        {"word list not in UTF-8", [](wordnet_sources& s) { s.word_lists[0].text = "ok\ncaf\xE9\n"; }, "words:2: "},
        {"further exception list with a lone form", [](wordnet_sources& s) { s.extra_exceptions[0].text += "doth\n"; },
         "archaic.exc:3: "},
    };
    for (const auto& c : cases) {
        wordnet_sources s = tiny();
        c.spoil(s);
        try {
            compile_wordnet_stemmer(s);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const source_error& e) {
            EXPECT_EQ(0u, std::string(e.what()).find(c.where)) << c.what << ": " << e.what();
        }
    }
}

TEST(WordnetStemmer, SameSourcesGiveTheSameBytes) {
    std::string once = compile_wordnet_stemmer(tiny());
    EXPECT_EQ(once, compile_wordnet_stemmer(tiny()));
    // Neither the order of the word lists nor a repeated word changes it.
    wordnet_sources split = tiny();
    std::string list = kWordList;
    size_t half = list.find("thee\n");
    split.word_lists = {{"b", list.substr(half) + "thee\n"}, {"a", list.substr(0, half)}};
    EXPECT_EQ(once, compile_wordnet_stemmer(split));
}

// "Stemcpy" over a locale directory holding the compiled file: an accented
// word stems, as the kit's decoder splits its letters (the driver lowers
// stems without their accents: cafe; an unknown cafés would come back as
// cafes).
class WordnetStemcpy : public ZozModuleTest {};

TEST_F(WordnetStemcpy, TheCompiledFileStemsThroughTheModule) {
    ZozTempDir dir;
    mkdir((dir.dir() + "zoz").c_str(), 0755);
    mkdir((dir.dir() + "ostdata").c_str(), 0755);
    dir.Write("ostdata/english-deriv.stemmer", compile_wordnet_stemmer(tiny()));
    dir.Write("ostdata/english-std.frequency-file", "");
    _Locale* l = OpenLocale(dir.dir().substr(0, dir.dir().size() - 1), "en", "").first;
    ASSERT_NE(nullptr, l);
    const struct {
        const char* word;
        const char* stem;
    } cases[] = {
        {"geese", "goose"},   {"Stopped", "stop"}, {"caf\xC3\xA9s", "cafe"},     {"CAF\xC3\x89S", "cafe"},
        {"kingdoms", "king"}, {"loveth", "love"},  {"unknownish", "unknownish"},
    };
    for (const auto& c : cases) {
        std::string src = c.word;
        unsigned char dst[256] = {0};
        short n = m().stemCopy(l, dst, reinterpret_cast<unsigned char*>(&src[0]), sizeof dst);
        EXPECT_EQ(c.stem, std::string(reinterpret_cast<char*>(dst), n > 0 ? size_t(n) : 0)) << c.word;
    }
}

// The command: a refused source writes nothing and says where; two runs
// over the same files write the same bytes.
TEST(WordnetStemmerCommand, RefusalsAndRepeatedRuns) {
    ZozTempDir tmp;
    const OstdataRun ostdata(tmp);
    const std::pair<const char*, const char*> files[] = {
        {"index.noun", kIndexNoun}, {"index.verb", kIndexVerb}, {"index.adj", kIndexAdj}, {"index.adv", kIndexAdv},
        {"noun.exc", kNounExc},     {"verb.exc", kVerbExc},     {"adj.exc", ""},          {"adv.exc", ""},
        {"data.noun", kDataNoun},   {"data.verb", ""},          {"data.adj", kDataAdj},   {"data.adv", ""}};
    for (const auto& f : files) tmp.Write(f.first, f.second);
    std::string words = tmp.Write("words", kWordList);
    auto run = [&](const std::string& args) { return ostdata("wordnet-stemmer --wordnet " + tmp.dir() + " " + args); };
    auto read = [&](const std::string& name) { return ostdata.read(name); };
    EXPECT_EQ(0, run("--help"));
    EXPECT_NE(std::string::npos, read("out").find("wordnet-stemmer"));
    std::string bad = tmp.Write("bad-words", "fine\nnot fine\n");
    EXPECT_EQ(1, run("-o " + tmp.dir() + "never " + bad));
    EXPECT_NE(std::string::npos, read("err").find(bad + ":2: ")) << read("err");
    EXPECT_EQ("", read("never"));

    ASSERT_EQ(0, run("-o " + tmp.dir() + "one " + words)) << read("err");
    ASSERT_EQ(0, run("-o " + tmp.dir() + "two " + words)) << read("err");
    EXPECT_FALSE(read("one").empty());
    EXPECT_EQ(read("one"), read("two"));
    wordnet_sources s = tiny();
    s.extra_exceptions.clear();
    EXPECT_EQ(read("one"), compile_wordnet_stemmer(s));
}

}  // namespace
