/*
 * Checks the numeral, Japanese and Han conversions, which work on arrays of code points. Words are
 * written as UTF-8 literals and turned into code points by one helper and back by another, so the
 * cases stay readable. Two more helpers run a conversion with a filled-in count and tie its 0 or 1
 * result to the form that comes out. The Han converters report no count, so their tests call them
 * directly and compare the output array.
 */
#include "zoz-cjknorm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <unicode/unistr.h>

namespace {

std::vector<unsigned> Codes(const char* utf8) {
    std::vector<unsigned> codes;
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(utf8);
    // moveIndex32 steps by code point, so a surrogate pair gives one entry and not two.
    for (int32_t i = 0; i < s.length(); i = s.moveIndex32(i, 1)) codes.push_back(s.char32At(i));
    return codes;
}

std::string Utf8(const unsigned* codes, unsigned n) {
    icu::UnicodeString s;
    // Stops at a zero as well as at n, because the converters treat zero as the end of a word.
    for (unsigned i = 0; i < n && codes[i] != 0; ++i) s.append(static_cast<UChar32>(codes[i]));
    std::string out;
    return s.toUTF8String(out);
}

std::string Number(const char* word) {
    std::vector<unsigned> in = Codes(word);
    unsigned out[CJK_NUMBER_MAX];
    // 99 is a marker: a call that returned 0 without setting the count would fail the check below.
    unsigned count = 99;
    int result = getLatinNumberEquiv(in.data(), static_cast<unsigned>(in.size()), out, count);
    EXPECT_EQ(result, count > 0 ? 1 : 0);
    return std::string(out, out + count);
}

// Digits without a unit are read by position (二〇〇三 is 2003), while units multiply and add: 三万五千 is
// 3 * 10000 + 5 * 1000. 千二 is 1002, not 1200, and 第 before a number is passed over.
TEST(CjkNumerals, ConvertToDigits) {
    const struct {
        const char* word;
        const char* digits;
    } cases[] = {
        {"一二三", "123"},      {"二〇〇三", "2003"},     {"十", "10"},
        {"十五", "15"},         {"二十", "20"},           {"九十九", "99"},
        {"三百五十六", "356"},  {"二千三百四十五", "2345"}, {"三万五千", "35000"},
        {"十万", "100000"},     {"一億", "100000000"},    {"百二十", "120"},
        {"千二", "1002"},       {"二〇〇四", "2004"},     {"十〇", "10"},
        {"第三", "3"},          {"abc", ""},              {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Number(c.word), c.digits) << c.word;
}

TEST(CjkNumerals, NumberBeyondTheBufferGivesNoForm) {
    // Without units each 一 would give one digit, so the result would need 3000 places. The answer
    // is no form at all, not a shortened number.
    std::vector<unsigned> in(3000, 0x4E00);  // 一 three thousand times
    unsigned out[CJK_NUMBER_MAX];
    unsigned count = 0;
    EXPECT_EQ(getLatinNumberEquiv(in.data(), static_cast<unsigned>(in.size()), out, count), 0);
    EXPECT_EQ(count, 0u);
}

TEST(CjkNumerals, ZeroEndsTheInputEarly) {
    // n is 3, yet the third element must not be read: otherwise the result would be "33".
    const unsigned in[] = {0x4E09, 0, 0x4E09};
    unsigned out[CJK_NUMBER_MAX];
    unsigned count = 0;
    EXPECT_EQ(getLatinNumberEquiv(in, 3, out, count), 1);
    EXPECT_EQ(std::string(out, out + count), "3");
}

struct DropCase {
    const char* word;
    const char* form;  // empty: no form
};

// Shared by both conversions that shorten a word. The output has one element more than the input
// because a zero is written after the form, even for an empty word; the 0xDEAD filling makes a
// missing zero show up in the last check.
void CheckDrop(int (*convert)(const unsigned*, unsigned, unsigned*, unsigned&), const DropCase& c) {
    std::vector<unsigned> in = Codes(c.word);
    std::vector<unsigned> out(in.size() + 1, 0xDEAD);
    unsigned count = 99;
    int result = convert(in.data(), static_cast<unsigned>(in.size()), out.data(), count);
    EXPECT_EQ(result, c.form[0] != '\0' ? 1 : 0) << c.word;
    EXPECT_EQ(Utf8(out.data(), count), c.form) << c.word;
    EXPECT_EQ(out[count], 0u) << c.word;
}

// A form needs something to drop and something to keep: 漢字 has no kana at its end, ひらがな has
// nothing but kana, and in 送りa the kana is not at the end.
TEST(CjkJapanese, OkuriganaForm) {
    const DropCase cases[] = {
        {"送り", "送"}, {"食べる", "食"}, {"漢字", ""}, {"ひらがな", ""},
        {"送りa", ""},  {"", ""},
    };
    for (const DropCase& c : cases) CheckDrop(getKanjiOkuriganaEquiv, c);
}

// Each ー is dropped wherever it stands, so コーヒー becomes コヒ. ーー would leave nothing, and the
// half-width mark does not count.
TEST(CjkJapanese, ProlongedSoundForm) {
    const DropCase cases[] = {
        {"コーヒー", "コヒ"}, {"ーー", ""}, {"カタカナ", ""}, {"ｺｰﾋｰ", ""}, {"", ""},
    };
    for (const DropCase& c : cases) CheckDrop(getProlongedSoundKanaEquiv, c);
}

TEST(CjkJapanese, TrailingZerosAreNoDroppedCharacters) {
    // n counts two spare zeros: nothing was dropped, so no form.
    const unsigned in[] = {0x6F22, 0x5B57, 0, 0};
    unsigned out[5];
    unsigned count = 0;
    EXPECT_EQ(getKanjiOkuriganaEquiv(in, 4, out, count), 0);
    EXPECT_EQ(getProlongedSoundKanaEquiv(in, 4, out, count), 0);
}

TEST(CjkHanzi, TellingPairsBothWays) {
    const struct {
        unsigned from, to;
        bool toTraditional;
    } pairs[] = {
        {0x4E07, 0x842C, true},  {0x4E1A, 0x696D, true},  {0x4E1C, 0x6771, true},
        {0x4E1D, 0x7D72, true},  {0x4E24, 0x5169, true},  {0x4E1F, 0x4E22, false},
        {0x4E26, 0x5E76, false}, {0x4E7E, 0x5E72, false}, {0x4E82, 0x4E71, false},
    };
    for (const auto& p : pairs) {
        unsigned out[2] = {0, 0};
        int result = p.toTraditional ? getTraditionalHanziEquiv(&p.from, 1, out)
                                     : getSimplifiedHanziEquiv(&p.from, 1, out);
        EXPECT_EQ(result, 1) << std::hex << p.from;
        EXPECT_EQ(out[0], p.to) << std::hex << p.from;
    }
    const unsigned old = 0x4E7E;  // old forms take their new forms as simplified ones
    unsigned out[1];
    EXPECT_EQ(getNewKanjiEquiv(&old, 1, out), 1);
    EXPECT_EQ(out[0], 0x5E72u);
}

// A result of 0 still fills the output with a copy of the input, so a caller can use it either
// way. The input mixes a letter, a kana, a code point whose page number lies past the 256 table
// entries (0x1F600 >> 8 is 0x1F6), the last code of page 0xFF and an ideograph without another
// form.
TEST(CjkHanzi, UnconvertibleWordsComeBackUnchanged) {
    const unsigned in[] = {'a', 0x3042, 0x1F600, 0xFFFF, 0x4E00};
    unsigned out[5];
    EXPECT_EQ(getTraditionalHanziEquiv(in, 5, out), 0);
    EXPECT_EQ(std::vector<unsigned>(out, out + 5), std::vector<unsigned>(in, in + 5));
    EXPECT_EQ(getSimplifiedHanziEquiv(in, 0, out), 0);
}

TEST(CjkHanzi, TablesHoldOnlyPagesOfTheIdeographBlock) {
    // The index is the high byte of a code point, so 0x4E to 0x9F stand for U+4E00 to U+9FFF.
    for (int page = 0; page < 256; ++page) {
        if (page < 0x4E || page > 0x9F) {
            EXPECT_EQ(SIMP2TRADTABLE[page], nullptr) << page;
            EXPECT_EQ(TRAD2SIMPTABLE[page], nullptr) << page;
        }
    }
    EXPECT_NE(TRAD2SIMPTABLE[0x4E], nullptr);
}

// One changed character is enough for a result of 1: 西 stays as it is. The output needs only the
// input's length, as no zero is added.
TEST(CjkHanzi, ConvertsWholeWords) {
    std::vector<unsigned> in = Codes("东西两万");
    std::vector<unsigned> out(in.size());
    EXPECT_EQ(getTraditionalHanziEquiv(in.data(), static_cast<unsigned>(in.size()), out.data()), 1);
    EXPECT_EQ(Utf8(out.data(), static_cast<unsigned>(out.size())), "東西兩萬");
}

}  // namespace
