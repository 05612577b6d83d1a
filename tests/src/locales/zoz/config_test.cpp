/*
 * Checks how the driver's configuration files are read: the form of a line, the character classes
 * and no-leading list of ctype.cfg, and the language names of langmap.cfg. The helpers write a
 * file into a temporary directory, run the reader on that directory and look at the tables it has
 * published. Those tables outlive a test, so the fixture copies them before each one and publishes
 * the copy afterwards.
 */
#include "zoz-config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "zoz-lang.h"
#include "zoz-unitab.h"
#include "zoz_tempdir.h"

namespace {

// The tables are process-wide: every test puts back what it changed.
class DriverConfig : public ::testing::Test {
protected:
    // The copy is taken before the list is cleared; the other way round, TearDown would publish
    // the emptied list.
    void SetUp() override {
        saved_ = std::make_unique<DriverTables>(UTF8_Tables());
        ClearNoLeading();
    }
    void TearDown() override { UTF8_PublishTables(*saved_); }
    // Starts the no-leading list afresh.
    static void ClearNoLeading() {
        // Published tables are read through a const reference, so a change is made on a copy that
        // is then published whole. Count, bits and wide flag describe one list and are reset
        // together; the old entries may stay, as only those below the count are read.
        auto empty = std::make_unique<DriverTables>(UTF8_Tables());
        empty->noleadingCount = 0;
        std::memset(empty->noleadingBits, 0, sizeof empty->noleadingBits);
        empty->noleadingWide = false;
        UTF8_PublishTables(*empty);
    }
    // Keeps the order of entry, which the tests compare as well.
    std::vector<uint32_t> NoLeading() const {
        const DriverTables& t = UTF8_Tables();
        return std::vector<uint32_t>(t.noleading, t.noleading + t.noleadingCount);
    }
    void ReadCtype(const std::string& content) {
        dir_.Write("ctype.cfg", content);
        LocPostTokInit(dir_.dir().c_str());
    }
    void ReadLangMap(const std::string& content) {
        dir_.Write("langmap.cfg", content);
        ReadLangMapping(dir_.dir().c_str());
    }
    std::string Normalized(const char* name) {
        // The name is rewritten in place, so it needs a writable buffer. With the closing zero it
        // must fit into 32 bytes.
        char buffer[32];
        std::strcpy(buffer, name);
        NormalizeLangName(buffer);
        return buffer;
    }

    ZozTempDir dir_;

private:
    std::unique_ptr<DriverTables> saved_;
};

// Blanks vanish even inside a key or value ("A B" becomes "AB"), the first colon divides the line,
// and # cuts off the rest. So "KEY:#only a comment" is a key with empty values, while "PUNCT#: 41"
// loses its colon and is ignored.
TEST_F(DriverConfig, LineForm) {
    const struct {
        const char* line;
        const char* key;  // null: the line is ignored
        const char* values;
    } cases[] = {
        {"PUNCT: 41, 61~63   # letters\n", "PUNCT", "41,61~63"},
        {"  \tALPHA:1\r\n", "ALPHA", "1"},
        {"A B\t:C D\n", "AB", "CD"},
        {"KEY:#only a comment", "KEY", ""},
        {"KEY:a:b", "KEY", "a:b"},
        {"# PUNCT: 41\n", nullptr, nullptr},
        {"   # PUNCT: 41\n", nullptr, nullptr},
        {"\n", nullptr, nullptr},
        {"\r\n", nullptr, nullptr},
        {"   \t", nullptr, nullptr},
        {"PUNCT 41\n", nullptr, nullptr},
        {"PUNCT#: 41\n", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The parser needs a writable line, and this copy stays alive until key and values have
        // been compared.
        std::string line = c.line;
        char* key = nullptr;
        char* values = nullptr;
        bool parsed = ParseConfigLine(line.data(), &key, &values);
        ASSERT_EQ(parsed, c.key != nullptr);
        if (parsed) {
            EXPECT_STREQ(key, c.key);
            EXPECT_STREQ(values, c.values);
        }
    }
}

// A key replaces the whole class byte: a to c go to 0x10 and not to a mix with the 0x22 that d
// still has. Unknown keys (FOO, ABCD, 0xZZ) leave 0, 1 and 2 at 0x04, and the backward range 39~38
// leaves 8 and 9 alone. A range that runs past FFFF is cut there, so FFFE~10005 still sets FFFE
// and FFFF.
TEST_F(DriverConfig, CtypeKeysSetWholeClassBytes) {
    ReadCtype("# classes\n"
              "PUNCT: 41, 61~63   # A and a to c\n"
              "0x04: 2160~216F\n"
              "0x8: 3001\n"
              "0x2a: 3002\n"
              "ALPHA: 0x24\n"
              "SYMBOL: 25\n"
              "FOO: 30\n"
              "ABCD: 31\n"
              "0xZZ: 32\n"
              "PUNCT: 39~38, 12345, 1FFFF~FFFFFFFF, FFFE~10005\n"
              "PUNCT: 33,,7A\n");
    const struct {
        uint32_t cp;
        uint8_t cls;
    } expect[] = {
        {'A', 0x10},    {'a', 0x10},    {'b', 0x10},    {'c', 0x10},    {'d', 0x22},
        {0x2160, 0x04}, {0x216F, 0x04}, {0x3001, 0x08}, {0x3002, 0x2A},
        {'$', 0x20},    {'%', 0x40},    {'0', 0x04},    {'1', 0x04},    {'2', 0x04},
        {'8', 0x04},    {'9', 0x04},    {0xFFFE, 0x10}, {0xFFFF, 0x10}, {'!', 0x10},
    };
    for (const auto& e : expect) {
        EXPECT_EQ(UTF8_CharClass(e.cp), e.cls) << std::hex << e.cp;
    }
    // 'z' (0x7A) follows an empty item: the list ended before it.
    EXPECT_EQ(UTF8_CharClass(0x7A), 0x22);
}

// A single item that is 0 or unreadable is skipped, and so is a backward range. A range whose
// start is 0 or unreadable ends the list, as an empty item does: "0~5,30FC" adds nothing, and in
// "1~2,qq~5,9" the 9 is lost.
TEST_F(DriverConfig, NoLeadingItems) {
    const struct {
        const char* values;
        std::vector<uint32_t> added;
    } cases[] = {
        {"0~5,30FC", {}},
        {"30FC,0,3005", {0x30FC, 0x3005}},
        {"zz,41,0x42", {0x41, 0x42}},
        {"3~1,7~8", {7, 8}},
        {"1~2,qq~5,9", {1, 2}},
        {"5,,6", {5}},
    };
    for (const auto& c : cases) {
        ClearNoLeading();
        SetUpNoLeading(c.values);
        EXPECT_EQ(NoLeading(), c.added) << c.values;
    }
}

// The range starts at 1, so entry i holds i + 1 and the last one equals the maximum. 30FC is
// 12540, beyond the entries taken in, so it is turned away because the list is full and not
// because it is a repeat.
TEST_F(DriverConfig, NoLeadingStopsAt4096) {
    SetUpNoLeading("1~FFFFFFFF");
    EXPECT_EQ(UTF8_Tables().noleadingCount, NOLEADING_MAX);
    EXPECT_EQ(UTF8_Tables().noleading[NOLEADING_MAX - 1], static_cast<uint32_t>(NOLEADING_MAX));
    SetUpNoLeading("30FC");
    EXPECT_EQ(UTF8_Tables().noleadingCount, NOLEADING_MAX);
}

// Each opening reads the file again; the list keeps one of each entry, so
// it never fills up with repeats and a later directory's entries still go in.
TEST_F(DriverConfig, RereadingAddsNoEntryTwice) {
    // The line names 89 code points, 3005 twice. Added again on each of 100 readings they would
    // come to 8900, far over the 4096 places; kept once, they are 88.
    dir_.Write("ctype.cfg", "NOLEADING: 30FC, 3005, 3041~3096, 3005\n");
    for (int i = 0; i < 100; ++i) LocPostTokInit(dir_.dir().c_str());
    std::vector<uint32_t> expected = {0x30FC, 0x3005};
    for (uint32_t cp = 0x3041; cp <= 0x3096; ++cp) expected.push_back(cp);
    EXPECT_EQ(NoLeading(), expected);
    // A second directory adds to the list and does not replace it: 30FC is already there, so only
    // 2010 is appended at the end.
    ZozTempDir other;
    other.Write("ctype.cfg", "NOLEADING: 2010, 30FC\n");
    LocPostTokInit(other.dir().c_str());
    expected.push_back(0x2010);
    EXPECT_EQ(NoLeading(), expected);
}

TEST_F(DriverConfig, OverLongLinesKeepTheirStartOnly) {
    // The tail of an over-long comment must not come back as a line of its own.
    std::string longComment = "#" + std::string(1100, 'x') + "PUNCT:42\n";
    // "SYMBOL:" and 1016 zeros make exactly 1023 characters, so the 43 is the first thing cut off.
    // The PUNCT:44 line that follows shows that reading goes on at the next real line.
    std::string longValues = "SYMBOL:" + std::string(1016, '0') + "43" + "\n";
    ReadCtype(longComment + longValues + "PUNCT:44\n");
    EXPECT_NE(UTF8_CharClass(0x42), 0x10);
    EXPECT_NE(UTF8_CharClass(0x43), 0x40);  // its value lay beyond 1023 characters
    EXPECT_EQ(UTF8_CharClass(0x44), 0x10);
}

// Neither a null or empty name nor a directory that does not exist may change the tables. SetUp
// does not clear the language names, so a count of 0 also depends on earlier tests having put the
// tables back.
TEST_F(DriverConfig, MissingDirectoryOrFilesArePassedOver) {
    LocPostTokInit(nullptr);
    LocPostTokInit("");
    LocPostTokInit("/nonexistent/zoz/");
    EXPECT_EQ(UTF8_Tables().noleadingCount, 0);
    EXPECT_EQ(UTF8_Tables().langNameCount, 0);
}

TEST_F(DriverConfig, LanguageNamesNormalize) {
    ReadLangMap("# map\n"
                "fr: French, francais\n"
                "eng: english\n"
                "xy: frenchy, wolof\n"
                "zz: wolof, x\n"
                "de:\n"
                "nl: nederlands\n");
    EXPECT_EQ(UTF8_Tables().langNameCount, 5);
    // A listed name must match whole, in any case of letters: "frenc" stays, and "frenchy" goes to
    // xy although fr comes first. For a name in two rows the first row wins, so "wolof" is xy. A
    // region is cut off after a two-letter code ("pt_BR") or a listed name ("nederlands-BE"), but
    // "EN_us-x" stays as it is.
    const struct {
        const char* name;
        const char* result;
    } cases[] = {
        {"French", "fr"},   {"francais", "fr"}, {"frenc", "frenc"}, {"english", "english"},
        {"en-US", "en"},    {"pt_BR", "pt"},    {"EN_us-x", "EN_us-x"},  {"wolof", "xy"},
        {"nederlands-BE", "nl"}, {"x", "zz"},   {"", ""},           {"frenchy", "xy"},
        {"fr", "fr"},       {"de", "de"},
    };
    for (const auto& c : cases) EXPECT_EQ(Normalized(c.name), c.result) << c.name;

    char name[32] = "frenc";
    // The result tells whether the name was changed; a null name gives 0.
    EXPECT_EQ(NormalizeLangName(name), 0);
    std::strcpy(name, "French");
    EXPECT_EQ(NormalizeLangName(name), 1);
    EXPECT_EQ(NormalizeLangName(nullptr), 0);
}

// In the xy row the search first meets "french" inside "frenchy", which is no whole match, and
// gives that row up. The fr row then decides.
TEST_F(DriverConfig, OnlyTheFirstOccurrenceOfANameIsExamined) {
    ReadLangMap("xy: frenchy,french\nfr: french\n");
    EXPECT_EQ(Normalized("french"), "fr");
}

TEST_F(DriverConfig, LanguageMapLimits) {
    std::string map;
    // More rows than the table holds. Codes repeat every 26 rows, so the first is renamed "qa" to
    // tell it from later "ra" rows. The last row kept is n127, with 127 % 26 = 23 and so the code
    // "rx"; n128 finds no row and stays unchanged.
    for (int i = 0; i < 140; ++i) map += "r" + std::string(1, static_cast<char>('a' + i % 26)) + ": n" + std::to_string(i) + "\n";
    map[0] = 'q';  // first row "qa"
    ReadLangMap(map + "zz: " + std::string(600, 'y') + "\n");
    EXPECT_EQ(UTF8_Tables().langNameCount, LANGMAP_ROWS);
    EXPECT_STREQ(UTF8_Tables().langNames[0].code, "qa");
    EXPECT_EQ(Normalized("n127"), std::string("r") + static_cast<char>('a' + 127 % 26));
    EXPECT_EQ(Normalized("n128"), "n128");

    // Read on its own, the same row is now kept: a new reading replaces the earlier map. Its 600
    // letters are cut to leave room for the closing zero.
    ReadLangMap("zz: " + std::string(600, 'y') + "\n");
    EXPECT_EQ(UTF8_Tables().langNameCount, 1);
    EXPECT_EQ(std::strlen(UTF8_Tables().langNames[0].names), static_cast<size_t>(LANGMAP_NAME_BYTES - 1));
}

TEST_F(DriverConfig, ShippedFilesGiveTheirListsAndClasses) {
    // One call reads both files, as the class checks and the name checks below rely on it.
    LocPostTokInit(ShippedZozDir().c_str());
    std::vector<uint32_t> noLeading = NoLeading();
    for (uint32_t cp : {0x3001u, 0x3002u, 0x3005u, 0x30FCu, 0x3063u, 0xFF70u, 0x31F0u, 0x31FFu}) {
        EXPECT_NE(std::find(noLeading.begin(), noLeading.end(), cp), noLeading.end()) << std::hex << cp;
    }
    EXPECT_EQ(std::find(noLeading.begin(), noLeading.end(), 0x3042u), noLeading.end());
    for (uint32_t cp : {0x2010u, 0x2014u, 0x2015u, 0x2018u, 0x201Cu, 0x201Fu}) {
        EXPECT_EQ(UTF8_CharClass(cp), 0x10) << std::hex << cp;
    }
    const struct {
        const char* name;
        const char* code;
    } names[] = {
        {"English", "en"}, {"deutsch", "de"}, {"simplified-chinese", "zh"},
        {"traditional-chinese", "zt"}, {"norwegian", "nb"}, {"pt-BR", "pt"},
        {"klingon", "klingon"},
    };
    for (const auto& n : names) EXPECT_EQ(Normalized(n.name), n.code) << n.name;
    // No code of the language table is taken for a name of another language.
    for (int row = 0; row < LANG_END_ROW; ++row) {
        EXPECT_EQ(Normalized(ostraleLang[row].code), ostraleLang[row].code);
    }
}

}  // namespace
