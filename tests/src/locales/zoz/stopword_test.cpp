#include "zoz-stopword.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "zoz-text.h"
#include "zoz_tempdir.h"

namespace {

const unsigned char* U(const char* s) { return reinterpret_cast<const unsigned char*>(s); }

int Search(const _Hash* table, const char* key) {
    return strHashSearch(table, key, static_cast<int>(std::strlen(key)));
}

// Each test is one user of the lists from start to end, so lists it loads
// go when it ends.
class Stopwords : public ::testing::Test {
protected:
    void SetUp() override { UTF8_StopWordsNew(); }
    void TearDown() override {
        while (glb_UTF8_User_Count > 0) UTF8_StopWordsFree();
    }
    ZozTempDir dir_;
};

TEST_F(Stopwords, ReadingAFileSkipsCommentsAndFoldsCase) {
    std::string path = dir_.Write("stopword.fr", "#comment\n!note\n\nthe\r\nThe\nÉTÉ\n  a b \n");
    EXPECT_EQ(UTF8_LoadStopWords(path.c_str(), 6), 1);
    const _Hash* list = glb_UTF8_Stopword[6].load();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Search(list, "THE"), 1);  // stored with 0, raised once by "The"
    EXPECT_EQ(Search(list, "ETE"), 2);
    EXPECT_EQ(Search(list, "AB"), 3);   // blanks inside a line go too
    EXPECT_EQ(Search(list, "#COMMENT"), -1);
    EXPECT_EQ(Search(list, "!NOTE"), -1);

    const struct {
        const char* word;
        int stop;
    } words[] = {
        {"été", 1}, {"ÉTÉ", 1}, {"ete", 1}, {"the", 1}, {"tHe", 1}, {"ab", 1},
        {"a", 0},   {"thee", 0}, {"", 0},   {"th", 0},
    };
    for (const auto& w : words) EXPECT_EQ(UTF8_IsStopWord(6, U(w.word)), w.stop) << w.word;
    EXPECT_EQ(UTF8_IsStopWord(6, nullptr), 0);
}

TEST_F(Stopwords, SlotIsLoadedOnce) {
    std::string first = dir_.Write("one", "alpha\n");
    std::string second = dir_.Write("two", "beta\n");
    EXPECT_EQ(UTF8_LoadStopWords(first.c_str(), 3), 1);
    EXPECT_EQ(UTF8_LoadStopWords(second.c_str(), 3), 0);
    EXPECT_EQ(UTF8_IsStopWord(3, U("alpha")), 1);
    EXPECT_EQ(UTF8_IsStopWord(3, U("beta")), 0);
}

TEST_F(Stopwords, MissingFileLeavesTheSlotEmptyAndRetries) {
    std::string path = dir_.dir() + "stopword.da";
    EXPECT_EQ(UTF8_LoadStopWords(path.c_str(), 3), 0);
    EXPECT_EQ(glb_UTF8_Stopword[3].load(), nullptr);
    dir_.Write("stopword.da", "og\n");
    EXPECT_EQ(UTF8_LoadStopWords(path.c_str(), 3), 1);
    EXPECT_EQ(UTF8_IsStopWord(3, U("og")), 1);
}

TEST_F(Stopwords, CommonListServesOnlyLanguagesWithAListOfTheirOwn) {
    std::string common = dir_.Write("pel30.stp", "the\n");
    std::string german = dir_.Write("stopword.de", "und\n");
    std::string empty = dir_.Write("stopword.nl", "# none\n");
    EXPECT_EQ(UTF8_LoadStopWords(common.c_str(), -1), 1);
    EXPECT_NE(glb_UTF8_Stopword[STOPWORD_COMMON_SLOT].load(), nullptr);
    EXPECT_EQ(UTF8_LoadStopWords(german.c_str(), 7), 1);
    EXPECT_EQ(UTF8_LoadStopWords(empty.c_str(), 4), 1);
    EXPECT_EQ(UTF8_IsStopWord(7, U("und")), 1);
    EXPECT_EQ(UTF8_IsStopWord(7, U("the")), 1);
    EXPECT_EQ(UTF8_IsStopWord(4, U("the")), 1);   // an empty list still counts
    EXPECT_EQ(UTF8_IsStopWord(1, U("the")), 0);   // no list of its own
    EXPECT_EQ(UTF8_IsStopWord(-1, U("the")), 1);  // the common list itself
}

TEST_F(Stopwords, SlotsOutsideTheTableAreRefused) {
    std::string path = dir_.Write("w", "x\n");
    EXPECT_EQ(UTF8_LoadStopWords(path.c_str(), STOPWORD_SLOTS), 0);
    EXPECT_EQ(UTF8_IsStopWord(STOPWORD_SLOTS, U("x")), 0);
    EXPECT_EQ(UTF8_LoadStopWords(nullptr, 2), 0);
}

TEST_F(Stopwords, LastUserLeavingDropsEveryList) {
    std::string path = dir_.Write("stopword.en", "the\n");
    UTF8_StopWordsNew();  // a second locale
    ASSERT_EQ(UTF8_LoadStopWords(path.c_str(), 1), 1);
    UTF8_StopWordsFree();
    EXPECT_EQ(UTF8_IsStopWord(1, U("the")), 1);  // one user is left
    UTF8_StopWordsFree();
    EXPECT_EQ(glb_UTF8_User_Count, 0);
    EXPECT_EQ(glb_UTF8_Stopword[1].load(), nullptr);
    UTF8_StopWordsFree();  // one leave too many keeps the count at 0
    EXPECT_EQ(glb_UTF8_User_Count, 0);

    UTF8_StopWordsNew();
    EXPECT_EQ(UTF8_IsStopWord(1, U("the")), 0);
    dir_.Write("stopword.en", "a\n");  // the file changed: the reload sees it
    EXPECT_EQ(UTF8_LoadStopWords(path.c_str(), 1), 1);
    EXPECT_EQ(UTF8_IsStopWord(1, U("the")), 0);
    EXPECT_EQ(UTF8_IsStopWord(1, U("a")), 1);
}

TEST_F(Stopwords, LongWordsAreCutLikeTheStoredOnes) {
    std::string word(300, 'w');
    std::string path = dir_.Write("long", word + "\n");
    ASSERT_EQ(UTF8_LoadStopWords(path.c_str(), 2), 1);
    EXPECT_EQ(Search(glb_UTF8_Stopword[2].load(), std::string(249, 'W').c_str()), 0);
    EXPECT_EQ(UTF8_IsStopWord(2, U(word.c_str())), 1);
}

// The stopword test upper-cases and hashes a word in one pass; it must find
// exactly what a search for the upper-cased copy finds, whatever the bytes.
TEST_F(Stopwords, TestAgreesWithASearchOfTheUpperCasedCopy) {
    const std::string list = "stra\xC3\x9F" "e\n\xC3\xA9t\xC3\xA9\nab\xC3\n\xF0\x9F\x98\x80x\n\x80z\n" +
                             std::string(248, 'q') + "\xC3\xA9\n";
    ASSERT_EQ(UTF8_LoadStopWords(dir_.Write("mixed", list).c_str(), 4), 1);
    const _Hash* table = glb_UTF8_Stopword[4].load();
    ASSERT_NE(table, nullptr);
    const std::string words[] = {
        "Stra\xC3\x9F" "e", "STRASSE", "\xC3\x89T\xC3\x89", "ete", "AB\xC3", "ab\xC3\xA9",
        "\xF0\x9F\x98\x80X", "\x80Z", "\x80z", std::string(248, 'Q') + "\xC3\xA9",
        std::string(248, 'q') + "e", std::string(249, 'q'), "\xC3", "",
    };
    for (const std::string& w : words) {
        unsigned char upper[250];
        int n = UTF8_UpperCopy(nullptr, upper, U(w.c_str()), sizeof upper);
        int expected = n > 0 && strHashSearch(table, reinterpret_cast<char*>(upper), n) >= 0;
        EXPECT_EQ(UTF8_IsStopWord(4, U(w.c_str())), expected) << w;
    }
    EXPECT_EQ(UTF8_IsStopWord(4, U("stra\xC3\x9F" "e")), 1);
    EXPECT_EQ(UTF8_IsStopWord(4, U("\x80z")), 1);
}

// The answer by the entries alone: the upper-cased copy searched in the
// slot's table and then in the common one.
int ByTheEntries(int slot, const std::string& word) {
    const _Hash* list = glb_UTF8_Stopword[slot].load();
    const _Hash* common = glb_UTF8_Stopword[STOPWORD_COMMON_SLOT].load();
    unsigned char upper[250];
    int n = UTF8_UpperCopy(nullptr, upper, U(word.c_str()), sizeof upper);
    if (list == nullptr || n <= 0) return 0;
    const char* key = reinterpret_cast<const char*>(upper);
    return strHashSearch(list, key, n) >= 0 || (common != nullptr && strHashSearch(common, key, n) >= 0);
}

// Short words are answered from the keys kept beside the entries, plain
// ASCII ones upper-cased eight bytes at a time: every length up to and past
// 16, the bytes at the edges of the letters, bytes that are no plain ASCII,
// keys with negative values and keys holding a 0 byte must all get the
// entries' answer.
TEST_F(Stopwords, ShortWordsGetTheAnswerOfTheEntries) {
    _Hash* list = strHashNew(7);
    _Hash* common = strHashNew(3);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(common, nullptr);
    // Each first in its table, so in its home slot, where a negative value
    // is kept as it is.
    ASSERT_EQ(strHashInsert(list, "NEG", 3, -1), 0);
    ASSERT_EQ(strHashInsert(common, "RAISED", 6, -1), 0);
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTU";
    for (int n = 1; n <= 18; n += 2) {
        ASSERT_EQ(strHashInsert(list, alphabet.c_str(), n, 0), 0);
    }
    const std::pair<std::string, int> keys[] = {
        {"@[`{~!", 0}, {"XYZ", 0}, {"X\x7FY", 0}, {"\xC3\x89T\xC3\x89", 0}, {std::string("Z\0", 2), 0},
        {"\xD0\x98", 0}, {"S", 0}, {"\xCE\xA9\xCE\xA9", 0},
    };
    for (const auto& k : keys) ASSERT_EQ(strHashInsert(list, k.first.data(), static_cast<int>(k.first.size()), k.second), 0);
    ASSERT_EQ(strHashSearch(list, "NEG", 3), -1);
    ASSERT_EQ(strHashInsert(common, "RAISED", 6, 0), 0);  // -1 raised to 0
    ASSERT_EQ(strHashSearch(common, "RAISED", 6), 0);
    ASSERT_EQ(strHashInsert(common, "THE", 3, 0), 0);
    glb_UTF8_Stopword[5].store(list);
    glb_UTF8_Stopword[STOPWORD_COMMON_SLOT].store(common);

    std::vector<std::string> words;
    for (int n = 1; n <= 18; ++n) {
        words.push_back(alphabet.substr(0, n));
        std::string lower = alphabet.substr(0, n);
        for (char& c : lower) c = static_cast<char>(c + 0x20);
        words.push_back(lower);
    }
    for (const char* w : {"@[`{~!", "@[`{~!x", "@{`[~!", "x\x7Fy", "\xC3\xA9t\xC3\xA9", "neg", "raised", "z", "xyz", "xYz",
                          "the", "The", "thE\x01", "ab\xC3\x89", "\x80", "\x01", "abc\x7F", "abcd\x80", "ABCDEFGHI\x01",
                          // two-byte letters, one whose upper case is ASCII, an overlong 'a', cut and
                          // broken sequences, a character of three bytes
                          "\xD0\xB8", "\xD0\x98", "\xD0\xB8\xD0\xB8", "\xCF\x89\xCE\xA9", "\xC5\xBF", "\xC1\x81",
                          "ab\xC3", "\xC3z", "\xE2\x82\xAC", "\xC3\xA9t\xC3\xA9\xC3\xA9t\xC3\xA9\xC3\xA9t\xC3\xA9"}) {
        words.push_back(w);
    }
    for (const std::string& w : words) {
        const int expected = ByTheEntries(5, w);
        EXPECT_EQ(UTF8_IsStopWord(5, U(w.c_str())), expected) << w;
        EXPECT_EQ(UTF8_IsStopWordOfLength(5, U(w.c_str()), static_cast<int>(w.size())), expected) << w;
    }
    // A 0 inside the length ends the word there.
    EXPECT_EQ(UTF8_IsStopWordOfLength(5, reinterpret_cast<const unsigned char*>("a\0cd"), 4), 1);
    EXPECT_EQ(UTF8_IsStopWordOfLength(5, reinterpret_cast<const unsigned char*>("ab\0d"), 4), 0);
    EXPECT_EQ(UTF8_IsStopWordOfLength(5, U("neg"), 3), 0);
    EXPECT_EQ(UTF8_IsStopWordOfLength(5, U("raised"), 6), 1);
    EXPECT_EQ(UTF8_IsStopWordOfLength(5, U("the"), 3), 1);
    EXPECT_EQ(UTF8_IsStopWordOfLength(5, U("abcdefghijklmnopq"), 17), 1);

    // Without the short keys of either table the entries answer alike.
    for (_Hash* table : {common, list}) {
        std::free(table->shortKeys);
        table->shortKeys = nullptr;
        for (const std::string& w : words) {
            EXPECT_EQ(UTF8_IsStopWordOfLength(5, U(w.c_str()), static_cast<int>(w.size())), ByTheEntries(5, w)) << w;
        }
    }
}

// Every character of two bytes (overlong forms included), upper-cased by
// the table or the general way, in short words up to the short keys' 16
// bytes and in longer ones up to and past the copy's limit, finds what the
// general copy finds.
TEST_F(Stopwords, EveryTwoByteCharacterIsUpperCasedAsTheGeneralCopyDoes) {
    _Hash* list = strHashNew(1000);
    ASSERT_NE(list, nullptr);
    std::vector<std::string> words;
    std::string e247;  // Cyrillic letters, whose upper cases have two bytes too
    for (int i = 0; i < 123; ++i) e247 += "\xD0\xB6";
    e247 += "x";
    for (unsigned lead = 0xC0; lead < 0xE0; ++lead) {
        for (unsigned next = 0x80; next < 0xC0; ++next) {
            const std::string c = std::string(1, static_cast<char>(lead)) + static_cast<char>(next);
            for (const std::string& word : {"q" + c, std::string(14, 'q') + c, std::string(15, 'q') + c, e247 + c, e247 + "y" + c}) {
                words.push_back(word);
                unsigned char upper[250];
                int n = UTF8_UpperCopy(nullptr, upper, U(word.c_str()), sizeof upper);
                ASSERT_EQ(strHashInsert(list, reinterpret_cast<char*>(upper), n, 0), 0) << word;
            }
        }
    }
    glb_UTF8_Stopword[5].store(list);
    int stops = 0;
    for (const std::string& w : words) {
        const int expected = ByTheEntries(5, w);
        stops += expected;
        EXPECT_EQ(UTF8_IsStopWordOfLength(5, U(w.c_str()), static_cast<int>(w.size())), expected) << w;
        const std::string other = w.substr(1) + "Q";  // the character first, no key of the list
        EXPECT_EQ(UTF8_IsStopWordOfLength(5, U(other.c_str()), static_cast<int>(other.size())), ByTheEntries(5, other))
            << other;
    }
    EXPECT_EQ(stops, static_cast<int>(words.size()));
}

TEST(StopwordHash, ShortKeysGrowWithTheTable) {
    _Hash* table = strHashNew(3);
    ASSERT_NE(table, nullptr);
    std::vector<std::string> words;
    for (int i = 0; i < 700; ++i) words.push_back("W" + std::to_string(i * 7));
    for (size_t i = 0; i < words.size(); ++i) {
        ASSERT_EQ(strHashInsert(table, words[i].c_str(), static_cast<int>(words[i].size()), static_cast<int>(i)), 0);
    }
    ASSERT_NE(table->shortKeys, nullptr);
    EXPECT_EQ(table->shortCount, 700u);
    EXPECT_GE(table->shortSlots, 1400u);  // at most half full
    UTF8_StopWordsNew();
    glb_UTF8_Stopword[9].store(table);
    for (int i = 0; i < 4900; ++i) {
        std::string w = "w" + std::to_string(i);
        EXPECT_EQ(UTF8_IsStopWordOfLength(9, U(w.c_str()), static_cast<int>(w.size())), i % 7 == 0) << w;
    }
    UTF8_StopWordsFree();
}

TEST_F(Stopwords, ConcurrentFirstUseLoadsOneList) {
    std::string path = dir_.Write("stopword.sv", "och\n");
    std::vector<std::thread> threads;
    std::vector<int> loaded(8, 0), found(8, 0);
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&, i] {
            loaded[i] = UTF8_LoadStopWords(path.c_str(), 12);
            found[i] = UTF8_IsStopWord(12, U("och"));
        });
    }
    for (std::thread& t : threads) t.join();
    int total = 0;
    for (int i = 0; i < 8; ++i) {
        total += loaded[i];
        EXPECT_EQ(found[i], 1);
    }
    EXPECT_EQ(total, 1);
}

TEST_F(Stopwords, ShippedListsHoldTheirWords) {
    const std::string zoz = ShippedZozDir();
    ASSERT_EQ(UTF8_LoadStopWords((zoz + "pel30.stp").c_str(), -1), 1);
    const struct {
        const char* file;
        int slot;
        const char* word;
    } lists[] = {
        {"stopword.en", 1, "The"}, {"stopword.fr", 6, "ETE"}, {"stopword.de", 7, "und"},
        {"stopword.ru", 24, "\xD0\x98"}, {"stopword.zh", 13, "\xE7\x9A\x84"},
    };
    for (const auto& l : lists) {
        EXPECT_EQ(UTF8_LoadStopWords((zoz + l.file).c_str(), l.slot), 1) << l.file;
        EXPECT_EQ(UTF8_IsStopWord(l.slot, U(l.word)), 1) << l.file;
        EXPECT_EQ(UTF8_IsStopWord(l.slot, U("zyzzyva")), 0) << l.file;
    }
    EXPECT_EQ(UTF8_IsStopWord(7, U("the")), 1);  // from the common list
}

TEST(StopwordHash, HashFunctionTakesBytesAsSigned) {
    // h = b ^ (h + (h << 26) + (h >> 6)) from 0x9E3779B9, a byte widened with its sign.
    auto reference = [](const std::string& key, int n) {
        uint32_t h = 0x9E3779B9u;
        for (unsigned char c : key) {
            uint32_t b = c < 0x80 ? c : 0xFFFFFF00u | c;
            h = b ^ (h + (h << 26) + (h >> 6));
        }
        return h % static_cast<uint32_t>(n);
    };
    for (const std::string key : {"", "THE", "ETE", "\xC3\x89T\xC3\x89", "\xFF"}) {
        for (int n : {1, 7, 201, 1000}) {
            EXPECT_EQ(HashFunc(key.data(), n, static_cast<int>(key.size())), reference(key, n)) << key << " " << n;
        }
    }
    EXPECT_EQ(HashFunc("", 1000, 0), 0x9E3779B9u % 1000);
}

TEST(StopwordHash, GrowsBy200EntriesAndKeepsEveryWord) {
    _Hash* table = strHashNew(3);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->capacity, 203);
    EXPECT_EQ(table->nextFree, 3);
    std::vector<std::string> words;
    for (int i = 0; i < 700; ++i) words.push_back("W" + std::to_string(i));
    for (size_t i = 0; i < words.size(); ++i) {
        ASSERT_EQ(strHashInsert(table, words[i].c_str(), static_cast<int>(words[i].size()), static_cast<int>(i)), 0);
    }
    EXPECT_GE(table->capacity, 703);
    EXPECT_EQ((table->capacity - 203) % 200, 0);
    EXPECT_LT(table->capacity - table->nextFree, 200 + 1);
    for (size_t i = 0; i < words.size(); ++i) EXPECT_EQ(Search(table, words[i].c_str()), static_cast<int>(i)) << words[i];
    EXPECT_EQ(Search(table, "W700"), -1);
    strHashDestroy(table);
}

TEST(StopwordHash, FirstWordOfAChainSitsInTheHomeSlotOfItsHash) {
    // Home slot sizes of every kind: one slot, powers of two and their
    // neighbours, primes, and the sizes real lists give (bytes / 4 + 200).
    for (int n : {1, 2, 3, 7, 64, 255, 256, 257, 1000, 2178, 4093, 65537}) {
        _Hash* table = strHashNew(n);
        ASSERT_NE(table, nullptr);
        for (int i = 0; i < 300; ++i) {
            std::string key = "K" + std::to_string(i * 7919) + "\xC3\x89";
            int len = static_cast<int>(key.size());
            unsigned home = HashFunc(key.c_str(), n, len);
            bool free = table->entries[home].key[0] == '\0';
            ASSERT_EQ(strHashInsert(table, key.c_str(), len, i), 0);
            if (free) {
                EXPECT_EQ(std::string(table->entries[home].key), key) << n;
            }
            EXPECT_EQ(strHashSearch(table, key.c_str(), len), i) << key << " in " << n;
        }
        strHashDestroy(table);
    }
}

TEST(StopwordHash, KeysThatArePrefixesOfOneAnotherStayApart) {
    // One home slot: every key shares one chain, so each search meets the
    // others' entries, whose bytes agree with it as far as the shorter goes.
    _Hash* table = strHashNew(1);
    ASSERT_NE(table, nullptr);
    const std::string stored[] = {"THE", "THEM", "THEMSELVES", "THEMSELVESTHEMSELVES", "A"};
    for (size_t i = 0; i < sizeof stored / sizeof stored[0]; ++i) {
        ASSERT_EQ(strHashInsert(table, stored[i].c_str(), static_cast<int>(stored[i].size()), static_cast<int>(i)), 0);
    }
    const struct {
        const char* key;
        int length;
        int value;
    } cases[] = {
        {"THE", 3, 0},   {"THEM", 4, 1},  {"THEMSELVES", 10, 2}, {"THEMSELVESTHEMSELVES", 20, 3},
        {"A", 1, 4},     {"TH", 2, -1},   {"THEMS", 5, -1},      {"THEMSELVESTHEMSELVE", 19, -1},
        {"THEMX", 4, 1}, {"AB", 1, 4},    {"AB", 2, -1},         {"THEMSELVESTHEMSELVESX", 21, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(strHashSearch(table, c.key, c.length), c.value) << c.key << " " << c.length;
    strHashDestroy(table);
}

TEST(StopwordHash, TableWithoutHomeMarksStillFindsEveryWord) {
    // The marks are an aid only: a table that could not have them (or lost
    // them) reads its entries for every lookup.
    _Hash* table = strHashNew(5);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(strHashInsert(table, "ONE", 3, 0), 0);
    std::free(table->homeMarks);
    table->homeMarks = nullptr;
    ASSERT_EQ(strHashInsert(table, "TWO", 3, 1), 0);
    EXPECT_EQ(Search(table, "ONE"), 0);
    EXPECT_EQ(Search(table, "TWO"), 1);
    EXPECT_EQ(Search(table, "SIX"), -1);
    strHashDestroy(table);
}

TEST(StopwordHash, RejectsUnusableInput) {
    _Hash* table = strHashNew(5);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(strHashInsert(nullptr, "A", 1, 0), -1);
    EXPECT_EQ(strHashInsert(table, nullptr, 1, 0), -1);
    EXPECT_EQ(strHashInsert(table, "", 0, 0), -1);
    std::string tooLong(STOPWORD_KEY_BYTES + 1, 'K');
    EXPECT_EQ(strHashInsert(table, tooLong.c_str(), static_cast<int>(tooLong.size()), 0), -1);
    EXPECT_EQ(strHashSearch(table, tooLong.c_str(), static_cast<int>(tooLong.size())), -1);
    EXPECT_EQ(strHashSearch(nullptr, "A", 1), -1);
    EXPECT_EQ(strHashNew(0), nullptr);
    EXPECT_EQ(strHashNew(-4), nullptr);
    strHashDestroy(table);
    strHashDestroy(nullptr);
}

TEST(StopwordHash, StripSpacesDropsControlsAndBlanks) {
    unsigned char out[32];
    EXPECT_EQ(UTF8_StripSpaces(U(" a\tb\r\nc \x01"), out), 3);
    EXPECT_STREQ(reinterpret_cast<char*>(out), "abc");
}

}  // namespace
