// The Chinese, Korean and Japanese decoders: byte shapes with their
// characters and offsets, characters cut by every buffer boundary, held
// lead bytes, reset and the size bound.
#include "cjk-converter.h"

#include <gtest/gtest.h>

#include "codec_support.h"

using namespace codec_test;
using ostrale::x_to_unicode_converter;

namespace {

class CjkDecoderCase : public ::testing::TestWithParam<decode_case> {};

// A row holds a label, the encoding, the buffers passed one after another, the expected characters
// and the offset of each. Offsets count bytes from the start of the first buffer, not of the
// current one.
TEST_P(CjkDecoderCase, CharactersAndOffsets)
{
    expect_decodes(GetParam());
}

// Characters made from one code share the offset of its lead byte: B0 A2 becomes three jamo with
// offsets 0, 0, 0. An invalid pair gives one 0xFFFD and takes both bytes, even when the second is
// a letter or a line feed, so 80 41 FF 42 gives two characters at 0 and 2. When B0 and A2 come in
// different buffers, the jamo still get the offset of B0, which is 1 after a leading 0x41.
const decode_case chinese_korean_cases[] = {
    {"GBK ideographic space", "euc_cn", {{0xA1, 0xA1}}, {0x3000}, {0}},
    {"GBK 0x24 is yen, 0x7E overline", "euc_cn", {{0x24, 0x7E, 0x41}},
     {0x00A5, 0x203E, 0x41}, {0, 1, 2}},
    {"GBK fullwidth A folded", "euc_cn", {{0xA3, 0xC1}}, {0x41}, {0}},
    {"GBK low table", "euc_cn", {{0x81, 0x40}}, {0x4E02}, {0}},
    {"GBK beyond the upper limit", "euc_cn", {{0xFE, 0x40, 0xFD, 0x9C}},
     {0xFFFD, 0xFFFD}, {0, 2}},
    {"GBK user-defined area empty", "euc_cn", {{0xAA, 0xA1, 0xF8, 0xA1}},
     {0xFFFD, 0xFFFD}, {0, 2}},
    {"GBK lead 0x80 and 0xFF take the next byte", "euc_cn",
     {{0x80, 0x41, 0xFF, 0x42}}, {0xFFFD, 0xFFFD}, {0, 2}},
    {"Big5 0x24 stays", "big5", {{0x24}}, {0x24}, {0}},
    {"Big5 lead before line feed", "big5", {{0xA4, 0x0A, 0x41}},
     {0xFFFD, 0x41}, {0, 2}},
    {"Big5 ideograph", "big5", {{0xA4, 0x40}}, {0x4E00}, {0}},
    {"Big5 beyond the upper limit", "big5", {{0xF9, 0xD6}}, {0xFFFD}, {0}},
    {"Big5 fullwidth comma folded", "big5", {{0xA1, 0x41}}, {0x2C}, {0}},
    {"Big5 yen from its own symbol", "big5", {{0xA2, 0x44}}, {0xA5}, {0}},
    {"UHC syllable as two jamo, one offset", "euc_kr", {{0x41, 0xB0, 0xA1}},
     {0x41, 0x1100, 0x1161}, {0, 1, 1}},
    {"UHC syllable with final as three jamo", "euc_kr", {{0xB0, 0xA2}},
     {0x1100, 0x1161, 0x11A8}, {0, 0, 0}},
    {"UHC 0x5C is won, 0x7E overline", "euc_kr", {{0x5C, 0x7E}},
     {0x20A9, 0x203E}, {0, 1}},
    {"UHC euro and registered empty", "euc_kr", {{0xA2, 0xE6, 0xA2, 0xE7}},
     {0xFFFD, 0xFFFD}, {0, 2}},
    {"UHC fullwidth won folded", "euc_kr", {{0xA3, 0xDC}}, {0x20A9}, {0}},
    {"UHC extension syllable", "euc_kr", {{0x81, 0x41}},
     {0x1100, 0x1161, 0x11A9}, {0, 0, 0}},
    {"UHC lead split from its trail", "euc_kr", {{0x41, 0xB0}, {0xA2, 0x42}},
     {0x41, 0x1100, 0x1161, 0x11A8, 0x42}, {0, 1, 1, 1, 3}},
    {"GBK empty call keeps the lead", "euc_cn", {{0xD2}, {}, {0xBB}},
     {0x4E00}, {0}},
};

// The prefix ChineseKorean must differ from the one of the Japanese rows, because both instantiate
// the same fixture.
INSTANTIATE_TEST_SUITE_P(ChineseKorean, CjkDecoderCase,
                         ::testing::ValuesIn(chinese_korean_cases));

// Shift_JIS treats bad pairs in two ways. After a valid lead, a trail out of range is read again
// as a character, so 81 20 gives 0xFFFD and 0x20 at 0 and 1; after a bad lead such as F0 or A0 the
// next byte is swallowed. A voiced mark joins the kana before it when both are in the same buffer:
// B6 DE 41 gives 0x30AC at 0 and 0x41 at 2. In EUC-JP the same pair takes four bytes, since kana
// and mark both carry 0x8E. Three-byte codes can be cut twice, so one or two bytes may be held.
const decode_case japanese_cases[] = {
    {"EUC-JP hiragana", "euc_jp", {{0xA4, 0xA2}}, {0x3042}, {0}},
    {"Shift_JIS hiragana", "shift_jis", {{0x82, 0xA0}}, {0x3042}, {0}},
    {"EUC-JP kanji", "euc_jp", {{0xB0, 0xA1}}, {0x4E9C}, {0}},
    {"Shift_JIS kanji", "shift_jis", {{0x88, 0x9F}}, {0x4E9C}, {0}},
    {"EUC-JP reverse solidus", "euc_jp", {{0xA1, 0xC0}}, {0x5C}, {0}},
    {"Shift_JIS wave dash", "shift_jis", {{0x81, 0x60}}, {0x301C}, {0}},
    {"EUC-JP fullwidth A folded", "euc_jp", {{0xA3, 0xC1}}, {0x41}, {0}},
    {"Shift_JIS fullwidth A folded", "shift_jis", {{0x82, 0x60}}, {0x41},
     {0}},
    {"EUC-JP empty row-3 cell", "euc_jp", {{0xA3, 0xBA}}, {0x3A}, {0}},
    {"EUC-JP yen and overline", "euc_jp", {{0x5C, 0x7E}}, {0xA5, 0x203E},
     {0, 1}},
    {"Shift_JIS yen and overline", "shift_jis", {{0x5C, 0x7E}},
     {0xA5, 0x203E}, {0, 1}},
    {"EUC-JP JIS X 0212 tilde", "euc_jp", {{0x8F, 0xA2, 0xB7, 0x41}},
     {0x7E, 0x41}, {0, 3}},
    {"EUC-JP JIS X 0212 Cyrillic", "euc_jp", {{0x8F, 0xA7, 0xC2}}, {0x0402},
     {0}},
    {"EUC-JP JIS X 0212 row out of range", "euc_jp",
     {{0x8F, 0xF0, 0xA1, 0x41}}, {0xFFFD, 0x41}, {0, 3}},
    {"EUC-JP empty row-2 cell", "euc_jp", {{0xA2, 0xAF}}, {0xFFFD}, {0}},
    {"EUC-JP vendor row", "euc_jp", {{0xAD, 0xA1}}, {0xFFFD}, {0}},
    {"EUC-JP ASCII trail consumed", "euc_jp", {{0xA4, 0x41, 0x42}},
     {0xFFFD, 0x42}, {0, 2}},
    {"Shift_JIS halfwidth ka", "shift_jis", {{0xB6}}, {0x30AB}, {0}},
    {"Shift_JIS ka with voiced mark joined", "shift_jis",
     {{0xB6, 0xDE, 0x41}}, {0x30AC, 0x41}, {0, 2}},
    {"Shift_JIS ha with semi-voiced mark joined", "shift_jis", {{0xCA, 0xDF}},
     {0x30D1}, {0}},
    {"Shift_JIS ka with semi-voiced mark apart", "shift_jis", {{0xB6, 0xDF}},
     {0x30AB, 0x309A}, {0, 1}},
    {"EUC-JP ka with voiced mark joined", "euc_jp",
     {{0x8E, 0xB6, 0x8E, 0xDE, 0x41}}, {0x30AC, 0x41}, {0, 4}},
    {"EUC-JP bare 0x8E before a non-kana", "euc_jp", {{0x8E, 0xE0, 0x41}},
     {0xFFFD, 0x41}, {0, 2}},
    {"kana mark in the next buffer not joined", "shift_jis",
     {{0xB6}, {0xDE}}, {0x30AB, 0x3099}, {0, 1}},
    {"Shift_JIS trail out of range read again", "shift_jis",
     {{0x81, 0x20}}, {0xFFFD, 0x20}, {0, 1}},
    {"Shift_JIS bad lead takes its trail", "shift_jis", {{0xF0, 0x40}},
     {0xFFFD}, {0}},
    {"Shift_JIS lead 0xA0", "shift_jis", {{0xA0, 0x41, 0x42}},
     {0xFFFD, 0x42}, {0, 2}},
    {"EUC-JP 0x8F cut after its first byte", "euc_jp",
     {{0x41, 0x8F}, {0xA2, 0xB7}}, {0x41, 0x7E}, {0, 1}},
    {"EUC-JP 0x8F cut after its second byte", "euc_jp",
     {{0x8F, 0xA2}, {0xB7}}, {0x7E}, {0}},
    {"Shift_JIS cut lead", "shift_jis", {{0x41, 0x88}, {0x9F}},
     {0x41, 0x4E9C}, {0, 1}},
};

INSTANTIATE_TEST_SUITE_P(Japanese, CjkDecoderCase,
                         ::testing::ValuesIn(japanese_cases));

// One text per encoding with single bytes, double bytes, fullwidth forms,
// syllables and (EUC-JP) three-byte characters; every split into two
// buffers, and one byte per buffer, must read as the whole buffer does.
struct split_case {
    const char* encoding;
    bytes text;
};

class CjkDecoderSplit : public ::testing::TestWithParam<split_case> {};

TEST_P(CjkDecoderSplit, EveryBoundaryReadsAsOneBuffer)
{
    const split_case& c = GetParam();
    x_to_unicode_converter whole(c.encoding);
    decoded expected = decode(whole, {c.text});
    // The cuts 0 and size() are included, so an empty buffer before and after the text is tried
    // too.
    for (size_t cut = 0; cut <= c.text.size(); ++cut) {
        // A decoder keeps held bytes and its running offset between calls, so each cut needs a new
        // one.
        x_to_unicode_converter decoder(c.encoding);
        decoded d = decode(decoder,
                           {bytes(c.text.begin(), c.text.begin() + cut),
                            bytes(c.text.begin() + cut, c.text.end())});
        EXPECT_EQ(hex(expected.characters), hex(d.characters)) << cut;
        EXPECT_EQ(expected.offsets, d.offsets) << cut;
    }
    // One byte per call makes a three-byte EUC-JP code pass through both held states, first 8F
    // alone and then 8F with its second byte.
    std::vector<bytes> singles;
    for (unsigned char b : c.text)
        singles.push_back({b});
    x_to_unicode_converter decoder(c.encoding);
    decoded d = decode(decoder, singles);
    EXPECT_EQ(hex(expected.characters), hex(d.characters));
    EXPECT_EQ(expected.offsets, d.offsets);
}

// A text here must not have a kana followed by a voiced mark: the two join within one buffer but
// stay apart across a cut, so the results would differ by design. For that reason B6 is followed
// by 0x41. The texts also end on a complete character, so no byte is still held when the results
// are compared.
INSTANTIATE_TEST_SUITE_P(
    Texts, CjkDecoderSplit,
    ::testing::Values(
        split_case{"euc_cn", {0x41, 0xD2, 0xBB, 0xA3, 0xC1, 0x81, 0x40, 0x80,
                              0x0A, 0x24, 0xB0, 0xA1}},
        split_case{"big5", {0xA4, 0x40, 0x41, 0xA1, 0x41, 0xC6, 0xA1, 0xA4,
                            0x0A, 0xF9, 0xD6}},
        split_case{"euc_kr", {0xB0, 0xA2, 0x5C, 0xA3, 0xC1, 0x81, 0x41, 0xEC,
                              0xE9, 0xA2, 0xE6}},
        split_case{"euc_jp", {0xA4, 0xA2, 0x8F, 0xA2, 0xB7, 0x8E, 0xB6, 0x41,
                              0x8F, 0xB0, 0xA1, 0xA3, 0xC1, 0x8F, 0xF0, 0xA1}},
        split_case{"shift_jis", {0x82, 0xA0, 0xB6, 0x41, 0x81, 0x20, 0x88,
                                 0x9F, 0xF0, 0x40, 0x82, 0x60}}));

// Long runs of single bytes, the remapped ones among them, at every
// alignment: each byte is one character at its own offset.
TEST(CjkDecoderSingleBytes, LongRunsAtEveryAlignment)
{
    // Big5 lists 0x24 and 0x7E with themselves as values, so its row checks that nothing is
    // remapped there.
    const struct {
        const char* encoding;
        unsigned char first, second;  // the bytes read as other characters
        uint32_t first_value, second_value;
    } pages[] = {
        {"euc_cn", 0x24, 0x7E, 0x00A5, 0x203E},
        {"big5", 0x24, 0x7E, 0x24, 0x7E},
        {"euc_kr", 0x5C, 0x7E, 0x20A9, 0x203E},
        {"euc_jp", 0x5C, 0x7E, 0x00A5, 0x203E},
        {"shift_jis", 0x5C, 0x7E, 0x00A5, 0x203E},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.encoding);
        // Shifts 0 to 8 put the remapped bytes at every position within a group of eight, and 8
        // starts the next group.
        for (unsigned shift = 0; shift < 9; ++shift) {
            // The parentheses matter: they make shift copies of 0x41, whereas braces would make a
            // list of two bytes.
            bytes text(shift, 0x41);
            for (int round = 0; round < 3; ++round)
                for (unsigned b = 0; b < 0x80; ++b)
                    text.push_back(static_cast<unsigned char>(b));
            // The tail makes the run go on beyond the last 0x7F; with shift 0 the text has 3 * 128
            // + 20 = 404 bytes.
            text.insert(text.end(), 20, 0x20);
            codes expected;
            std::vector<uint32_t> offsets;
            for (size_t k = 0; k < text.size(); ++k) {
                uint32_t b = text[k];
                expected.push_back(b == p.first    ? p.first_value
                                   : b == p.second ? p.second_value
                                                   : b);
                offsets.push_back(k);
            }
            x_to_unicode_converter decoder(p.encoding);
            decoded d = decode(decoder, {text});
            ASSERT_EQ(hex(expected), hex(d.characters)) << shift;
            ASSERT_EQ(offsets, d.offsets) << shift;
            // The first decoder has already counted this text in its offset, so the second pass
            // starts with a new one. decode_once returns the characters without offsets, and they
            // must be the same.
            x_to_unicode_converter plain(p.encoding);
            ASSERT_EQ(hex(expected), hex(decode_once(plain, text))) << shift;
        }
    }
}

// A lead byte at the end of the input is neither reported nor counted
// until the byte after it arrives; reset drops it.
TEST(CjkDecoderHeldByte, LoneLeadAtTheEndWaitsAndResetDropsIt)
{
    for (const char* name : {"euc_cn", "big5", "euc_kr", "shift_jis",
                             "euc_jp"}) {
        SCOPED_TRACE(name);
        x_to_unicode_converter decoder(name);
        decoded first = decode(decoder, {{0x41, 0x88}});
        EXPECT_EQ(codes{0x41}, first.characters);
        // An empty call must neither report the held 0x88 nor drop it.
        EXPECT_TRUE(decode(decoder, {{}}).characters.empty());
        decoder.reset();
        // Were 0x88 still held, 0x42 would be taken as the byte after it. The offset 0 shows that
        // reset also restarts the count, which stood past the 0x41.
        decoded after = decode(decoder, {{0x42}});
        EXPECT_EQ(codes{0x42}, after.characters);
        EXPECT_EQ(std::vector<uint32_t>{0}, after.offsets);
    }
}

TEST(CjkDecoderHeldByte, OffsetsCarryAcrossCallsUntilReset)
{
    x_to_unicode_converter decoder("big5");
    decode(decoder, {{0x41, 0x42, 0x43}});
    // Three bytes went before, so the first byte of this call has offset 3.
    EXPECT_EQ(std::vector<uint32_t>{3}, decode(decoder, {{0x44}}).offsets);
    decoder.reset();
    EXPECT_EQ(std::vector<uint32_t>{0}, decode(decoder, {{0x44}}).offsets);
}

TEST(CjkDecoderSize, BoundCountsAHeldLeadForUhc)
{
    ostrale::uhc_to_unicode uhc;
    // The bound is two characters for each byte, with a held lead counted as a byte: 1 gives 2,
    // and 1 with B0 held gives 4. The pair B0 A2 then yields three jamo, which would overrun a
    // bound of 2. A caller must therefore ask for the size after the previous call and not reuse
    // an older answer.
    EXPECT_EQ(2u, uhc.unicode_string_size(1));
    ostrale::character out[4];
    const unsigned char lead = 0xB0, trail = 0xA2;
    EXPECT_EQ(0u, uhc.convert_byte_string(&lead, 1, out, false));
    EXPECT_EQ(4u, uhc.unicode_string_size(1));
    EXPECT_EQ(3u, uhc.convert_byte_string(&trail, 1, out, false));
    ostrale::euc_cn_to_unicode gbk(false);
    ostrale::big5_to_unicode big5;
    ostrale::euc_jp_to_unicode euc_jp;
    ostrale::shift_jis_to_unicode shift_jis;
    // With nothing held, these four need no more than one character for each byte.
    EXPECT_EQ(7u, gbk.unicode_string_size(7));
    EXPECT_EQ(7u, big5.unicode_string_size(7));
    EXPECT_EQ(7u, euc_jp.unicode_string_size(7));
    EXPECT_EQ(7u, shift_jis.unicode_string_size(7));
}

// A Shift_JIS lead held from one call and an invalid trail in the next
// give two characters for one byte; the bound makes room for both.
TEST(CjkDecoderSize, HeldShiftJisLeadWithInvalidTrailFitsTheBound)
{
    ostrale::shift_jis_to_unicode decoder;
    const unsigned char lead = 0x83, trail = 0x00;
    std::vector<ostrale::character> out(decoder.unicode_string_size(1));
    EXPECT_EQ(0u, decoder.convert_byte_string(&lead, 1, out.data(), false));
    // The room has to be asked for again here, since holding 0x83 raised the bound for one byte to
    // 2. The bad trail 0x00 then gives 0xFFFD for the lead and is read again as NUL.
    out.resize(decoder.unicode_string_size(1));
    ASSERT_EQ(2u, out.size());
    EXPECT_EQ(2u, decoder.convert_byte_string(&trail, 1, out.data(), false));
    EXPECT_EQ(0xFFFDu, out[0].code());
    EXPECT_EQ(0u, out[1].code());
}

// Any byte string stays within the bound the decoder gives, whatever the
// buffer cut; offsets never decrease.
TEST(CjkDecoderSize, AllBytePairsStayWithinTheBound)
{
    for (const char* name : {"euc_cn", "big5", "euc_kr", "shift_jis",
                             "euc_jp"}) {
        SCOPED_TRACE(name);
        // One decoder serves all 256 rounds, so a byte held at the end of one input is joined to
        // the start of the next. The bound is therefore taken inside the loop, just before the
        // call it is meant for.
        x_to_unicode_converter decoder(name);
        for (unsigned first = 0; first < 256; ++first) {
            // The input alternates the fixed first byte with each possible second byte, 512 bytes
            // in a round. Because invalid sequences can shift the pairing, a second byte may also
            // be read as a lead.
            bytes input;
            for (unsigned second = 0; second < 256; ++second) {
                input.push_back(static_cast<unsigned char>(first));
                input.push_back(static_cast<unsigned char>(second));
            }
            unsigned bound = decoder.unicode_string_size(input.size());
            std::vector<ostrale::character> out(bound);
            std::vector<unsigned> offsets(bound);
            unsigned n = decoder.convert_byte_string(
                input.data(), input.size(), out.data(), offsets.data(), false);
            ASSERT_LE(n, bound);
            // Equal neighbours are allowed because the jamo of one syllable share an offset.
            // Starting at 1 leaves nothing to compare when fewer than two characters came out.
            for (unsigned k = 1; k < n; ++k)
                ASSERT_LE(offsets[k - 1], offsets[k]);
        }
    }
}

}  // namespace
