// The Chinese, Korean and Japanese encoders: the code each kind of
// character gets, the fallbacks for characters without one, and the
// Korean encoder's composition of jamo.
#include "cjk-converter.h"

#include <gtest/gtest.h>

#include "codec_support.h"

using namespace codec_test;

namespace {

struct encode_case {
    const char* label;
    const char* encoding;
    codes characters;
    bytes expected;
};

// GoogleTest finds this function through the namespace of its argument and prints the label for a
// failing row. It has to stay in the same namespace as encode_case.
void PrintTo(const encode_case& c, std::ostream* os) { *os << c.label; }

class CjkEncoderCase : public ::testing::TestWithParam<encode_case> {};

TEST_P(CjkEncoderCase, Bytes)
{
    const encode_case& c = GetParam();
    ostrale::unicode_to_x_converter encoder(c.encoding);
    EXPECT_EQ(hex(c.expected), hex(encode(encoder, c.characters, true, true)));
}

// A character without a code falls back to its own value: one byte up to 0xFF, as Big5 writes E9
// for 0xE9, and otherwise the low 16 bits with the high byte first. So 0x1F600 becomes F6 00, and
// 0x10041 becomes 00 41 rather than a single 41. For Korean, 0x1100, 0x1161 and 0x11A8 compose to
// 0xAC00 + 1 = 0xAC01, written B0 A2. 0x11A7 stands for no final and is not joined, nor is a final
// after a syllable that already has one; both are written by the fallback, as 11 A7 and 11 A8.
const encode_case chinese_korean_cases[] = {
    {"ASCII GBK", "euc_cn", {0x41, 0x24}, {0x41, 0x24}},
    {"ASCII Big5", "big5", {0x41, 0x24}, {0x41, 0x24}},
    {"ASCII UHC", "euc_kr", {0x41, 0x24}, {0x41, 0x24}},
    {"GBK ideograph", "euc_cn", {0x4E00}, {0xD2, 0xBB}},
    {"Big5 ideograph", "big5", {0x4E00}, {0xA4, 0x40}},
    {"UHC hanja", "euc_kr", {0x4E00}, {0xEC, 0xE9}},
    {"GBK low table", "euc_cn", {0x4E02}, {0x81, 0x40}},
    {"GBK high table", "euc_cn", {0x9CE3}, {0xF8, 0x40}},
    {"GBK hanzi outside GB 2312 below the high table", "euc_cn",
     {0x76C4, 0x5B0A}, {0xB1, 0x40, 0x8B, 0xC7}},
    {"GBK yen and overline", "euc_cn", {0xA5, 0x203E}, {0x24, 0x7E}},
    {"GBK Latin letter from the map", "euc_cn", {0xE9}, {0xA8, 0xA6}},
    {"GBK ideographic space", "euc_cn", {0x3000}, {0xA1, 0xA1}},
    {"Big5 yen from the map", "big5", {0xA5}, {0xA2, 0x44}},
    {"Big5 Latin letter without a code", "big5", {0xE9}, {0xE9}},
    {"Big5 ideographic space", "big5", {0x3000}, {0xA1, 0x40}},
    {"Big5 duplicate ideograph takes its own code", "big5", {0x5341, 0x5345},
     {0xA4, 0x51, 0xA4, 0xCA}},
    {"Big5 kana block", "big5", {0x30FE, 0x3041}, {0xC6, 0xA1, 0xC6, 0xA5}},
    {"UHC jamo composed", "euc_kr", {0x1100, 0x1161}, {0xB0, 0xA1}},
    {"UHC jamo with final composed", "euc_kr", {0x1100, 0x1161, 0x11A8},
     {0xB0, 0xA2}},
    {"UHC syllable", "euc_kr", {0xAC01}, {0xB0, 0xA2}},
    {"UHC filler final not joined", "euc_kr", {0xAC00, 0x11A7},
     {0xB0, 0xA1, 0x11, 0xA7}},
    {"UHC final on a syllable that has one not joined", "euc_kr",
     {0xAC01, 0x11A8}, {0xB0, 0xA2, 0x11, 0xA8}},
    {"UHC won and backslash", "euc_kr", {0x20A9, 0x5C}, {0x5C, 0x5C}},
    {"UHC fullwidth A", "euc_kr", {0xFF21}, {0xA3, 0xC1}},
    {"UHC fullwidth backslash from the map", "euc_kr", {0xFF3C}, {0xA1, 0xAC}},
    {"UHC compatibility jamo", "euc_kr", {0x3131}, {0xA4, 0xA1}},
    {"UHC hiragana and katakana", "euc_kr", {0x3041, 0x30F6},
     {0xAA, 0xA1, 0xAB, 0xF6}},
    {"UHC compatibility ideograph", "euc_kr", {0xF900}, {0xCB, 0xD0}},
    {"UHC euro without a code", "euc_kr", {0x20AC}, {0x20, 0xAC}},
    {"UHC extension syllable", "euc_kr", {0xAC02}, {0x81, 0x41}},
    {"supplementary character keeps its low 16 bits, GBK", "euc_cn",
     {0x1F600}, {0xF6, 0x00}},
    {"supplementary character keeps its low 16 bits, Big5", "big5",
     {0x1F600}, {0xF6, 0x00}},
    {"supplementary character keeps its low 16 bits, UHC", "euc_kr",
     {0x1F600}, {0xF6, 0x00}},
    {"above 0xFF but low byte only is still two bytes", "euc_cn", {0x10041},
     {0x00, 0x41}},
    {"empty GBK", "euc_cn", {}, {}},
    {"empty Big5", "big5", {}, {}},
    {"empty UHC", "euc_kr", {}, {}},
};

INSTANTIATE_TEST_SUITE_P(ChineseKorean, CjkEncoderCase,
                         ::testing::ValuesIn(chinese_korean_cases));

// Here a character without a code becomes FF FD, not its own value as in the Chinese and Korean
// rows. Several characters may share a byte: backslash and yen are both written 5C, tilde and
// overline both 7E, so the bytes no longer tell them apart. Both encodings use the same JIS X 0208
// cell: 0x4E9C is B0 A1 in EUC-JP, row 0x30 and cell 0x21, which Shift_JIS writes as lead 0x18 +
// 0x70 = 0x88 and trail 0x21 + 0x7E = 0x9F. JIS X 0212 characters take three bytes beginning with
// 8F in EUC-JP and have no code in Shift_JIS.
const encode_case japanese_cases[] = {
    {"EUC-JP hiragana", "euc_jp", {0x3042}, {0xA4, 0xA2}},
    {"Shift_JIS hiragana", "shift_jis", {0x3042}, {0x82, 0xA0}},
    {"EUC-JP kanji", "euc_jp", {0x4E9C}, {0xB0, 0xA1}},
    {"Shift_JIS kanji", "shift_jis", {0x4E9C}, {0x88, 0x9F}},
    {"EUC-JP backslash and yen", "euc_jp", {0x5C, 0xA5}, {0x5C, 0x5C}},
    {"Shift_JIS tilde and overline", "shift_jis", {0x7E, 0x203E},
     {0x7E, 0x7E}},
    {"EUC-JP halfwidth katakana", "euc_jp", {0xFF76}, {0x8E, 0xB6}},
    {"Shift_JIS halfwidth katakana", "shift_jis", {0xFF76}, {0xB6}},
    {"EUC-JP JIS X 0212 kanji", "euc_jp", {0x4E02}, {0x8F, 0xB0, 0xA1}},
    {"Shift_JIS has no JIS X 0212", "shift_jis", {0x4E02}, {0xFF, 0xFD}},
    {"EUC-JP JIS X 0212 Latin", "euc_jp", {0xE9}, {0x8F, 0xAB, 0xB1}},
    {"Shift_JIS JIS X 0212 Latin", "shift_jis", {0xE9}, {0xFF, 0xFD}},
    {"EUC-JP JIS X 0212 Cyrillic", "euc_jp", {0x0402}, {0x8F, 0xA7, 0xC2}},
    {"EUC-JP wave dash", "euc_jp", {0x301C}, {0xA1, 0xC1}},
    {"Shift_JIS wave dash", "shift_jis", {0x301C}, {0x81, 0x60}},
    {"EUC-JP fullwidth tilde and backslash", "euc_jp", {0xFF5E, 0xFF3C},
     {0xFF, 0xFD, 0xFF, 0xFD}},
    {"Shift_JIS fullwidth tilde and backslash", "shift_jis", {0xFF5E, 0xFF3C},
     {0xFF, 0xFD, 0xFF, 0xFD}},
    {"EUC-JP fullwidth A and colon", "euc_jp", {0xFF21, 0xFF1A},
     {0xA3, 0xC1, 0xA1, 0xA7}},
    {"Shift_JIS fullwidth A and colon", "shift_jis", {0xFF21, 0xFF1A},
     {0x82, 0x60, 0x81, 0x46}},
    {"EUC-JP row-1 ideograph", "euc_jp", {0x4EDD}, {0xA1, 0xB8}},
    {"Shift_JIS row-1 ideograph", "shift_jis", {0x4EDD}, {0x81, 0x57}},
    {"EUC-JP Cyrillic io", "euc_jp", {0x0451}, {0xA7, 0xD7}},
    {"Shift_JIS Cyrillic io", "shift_jis", {0x0451}, {0x84, 0x76}},
    {"Shift_JIS Greek and second-level kanji", "shift_jis", {0x03A3, 0x7199},
     {0x83, 0xB0, 0xEA, 0xA4}},
    {"EUC-JP supplementary character", "euc_jp", {0x1F600}, {0xFF, 0xFD}},
    {"Shift_JIS tag marker", "shift_jis", {0xFFFFFFFE}, {0xFF, 0xFD}},
    {"EUC-JP NUL", "euc_jp", {0}, {0}},
    {"empty EUC-JP", "euc_jp", {}, {}},
    {"empty Shift_JIS", "shift_jis", {}, {}},
};

INSTANTIATE_TEST_SUITE_P(Japanese, CjkEncoderCase,
                         ::testing::ValuesIn(japanese_cases));

TEST(CjkEncoderSize, BoundsPerCharacter)
{
    // The bound comes from the number of characters, not from what they need: these three are
    // control characters, yet 3 * 2 = 6 bytes are asked for. EUC-JP needs 3 * 3 = 9 because of its
    // codes beginning with 8F.
    const ostrale::character chars[3] = {ostrale::character(1),
                                         ostrale::character(2),
                                         ostrale::character(3)};
    const ostrale::text t(chars, 3);
    for (const char* name : {"euc_cn", "big5", "euc_kr", "shift_jis"}) {
        ostrale::unicode_to_x_converter encoder(name);
        EXPECT_EQ(6u, encoder.byte_string_size(t)) << name;
    }
    ostrale::unicode_to_x_converter euc_jp("euc_jp");
    EXPECT_EQ(9u, euc_jp.byte_string_size(t));
}

// The Korean encoder composes jamo only in convert_unicode_string.
TEST(CjkEncoderHangul, HangulStringWritesCharactersAsTheyStand)
{
    ostrale::unicode_to_uhc uhc;
    const ostrale::character jamo[2] = {ostrale::character(0x1100),
                                        ostrale::character(0x1161)};
    // Four bytes are enough for two characters at two bytes each, the larger of the two results.
    unsigned char out[4];
    // Written singly, the jamo have no code of their own and fall back to their 16-bit values. The
    // same text gives the two bytes of 0xAC00 when convert_unicode_string composes it first.
    EXPECT_EQ(4u, uhc.get_hangul_string(ostrale::text(jamo, 2), out));
    EXPECT_EQ("11 00 11 61", hex(bytes(out, out + 4)));
    EXPECT_EQ(2u, uhc.convert_unicode_string(ostrale::text(jamo, 2), out,
                                             false, false));
    EXPECT_EQ("B0 A1", hex(bytes(out, out + 2)));
}

// Long jamo runs grow the composition array; every syllable comes out.
TEST(CjkEncoderHangul, LongJamoRunComposesThroughout)
{
    codes jamo;
    bytes expected;
    for (int i = 0; i < 1000; ++i) {
        // The letter after each syllable checks that other characters keep their place between
        // composed ones. The 4000 characters of the input shrink to 3000 bytes, three for every
        // group of four.
        jamo.insert(jamo.end(), {0x1100, 0x1161, 0x11A8, 0x41});
        expected.insert(expected.end(), {0xB0, 0xA2, 0x41});
    }
    ostrale::unicode_to_x_converter encoder("euc_kr");
    // Comparing the complete byte strings also catches a syllable lost or doubled where the array
    // grows.
    EXPECT_EQ(expected, encode(encoder, jamo));
}

}  // namespace
