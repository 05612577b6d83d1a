#include "zoz-lang.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "zoz-state.h"

namespace {

struct LangCase {
    const char* id;
    LangCode code;
    int row;
};

class LangTable : public ::testing::Test {
protected:
    LangTable() { state.defaultLang = ostraleLang[0]; }
    _LocaleDriverState state{};
    LangCode Lookup(const char* id) {
        std::strcpy(state.langId, id);
        state.langIndex = 99;
        return GetLangID(&state);
    }
};

TEST_F(LangTable, GetLangIdFindsFirstRowCaseInsensitively) {
    const LangCase cases[] = {
        {"EN", 1, 1},   {"en", 1, 1},     {"all", 36, 0}, {"xx", 37, 0},
        {"ar", 25, 17}, {"pa", 34, 41},   {"ne", 34, 92}, {"div", 34, 66},
        {"un", 30, 100}, {"th", 27, 65},  {"ko", 13, 16}, {"zt", 16, 14},
        {"", 37, 0},
    };
    for (const LangCase& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Lookup(c.id), c.code);
        EXPECT_EQ(state.langIndex, c.row);
    }
}

TEST_F(LangTable, UnknownCodesFallBackToTheDefaultRow) {
    EXPECT_STREQ(GetLangName("xx"), ostraleLang[0].name);
    EXPECT_STREQ(GetLangSuffix("xx"), ostraleLang[0].suffix);
    EXPECT_STREQ(GetLangName(nullptr), ostraleLang[0].name);
    EXPECT_STREQ(GetLangSuffix("un"), "un");
    EXPECT_STREQ(GetLangName("De"), "german");
    EXPECT_STREQ(GetLangSuffix("be"), "be");
    EXPECT_STREQ(GetLangSuffix("af"), "un");
}

// Row 0 as a locale sees it is the locale's own default-language row.
TEST_F(LangTable, DefaultRowIsTheStatesOwn) {
    state.defaultLang.langCode = ostraleLang[6].langCode;
    state.defaultLang.name = ostraleLang[6].name;
    state.defaultLang.suffix = ostraleLang[6].suffix;
    EXPECT_EQ(Lookup("all"), 6);
    EXPECT_STREQ(GetLangName(&state, "xx"), "french");
    EXPECT_STREQ(GetLangSuffix(&state, "xx"), "fr");
    EXPECT_STREQ(GetLangName(&state, "de"), "german");
    // The table itself is untouched.
    EXPECT_STREQ(GetLangName("xx"), "ascii-based");
    EXPECT_EQ(ostraleLang[0].langCode, 36);
}

TEST_F(LangTable, EndMarkerIsNeverMatched) {
    EXPECT_EQ(FindLangRow(""), -1);
    EXPECT_STREQ(ostraleLang[LANG_END_ROW].code, "");
    EXPECT_EQ(ostraleLang[LANG_END_ROW].langCode, 37);
}

TEST_F(LangTable, ShadowedRowsAreReachedByNoCode) {
    // Every row but the duplicates of an earlier code is found by its code.
    std::set<std::string> seen;
    for (int row = 0; row < LANG_END_ROW; ++row) {
        std::string code = ostraleLang[row].code;
        if (seen.insert(code).second) {
            EXPECT_EQ(FindLangRow(code.c_str()), row) << code;
        } else {
            EXPECT_LT(FindLangRow(code.c_str()), row) << code;
        }
        EXPECT_EQ(std::strlen(ostraleLang[row].suffix), 2u) << code;
    }
    EXPECT_EQ(seen.size(), 97u);  // "ar", "pa", "ne" and "div" stand twice
}

}  // namespace
