// The decoding normal form: per-character folding and the katakana pass,
// checked on the listed cases and against the installed Unicode data.
#include "normalize.h"

#include <gtest/gtest.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "codec_support.h"
#include "ostrale-failure.h"

using namespace codec_test;

namespace {

// Returns what normalize writes for one character. Three places are enough for the longest result
// in these tests, a Hangul syllable with a trailing consonant.
codes normal_form(uint32_t c)
{
    ostrale::char_normalization n;
    ostrale::character out[3];
    unsigned count = n.normalize(ostrale::character(c), out);
    codes result;
    for (unsigned k = 0; k < count; ++k)
        result.push_back(out[k].code());
    return result;
}

struct normal_case {
    uint32_t in;
    codes out;
};

TEST(CharNormalization, Cases)
{
    // Many rows sit on the edge of a range: 0xFF5E folds and 0xFF5F does not, 0xD7A3 is the last
    // syllable and 0xD7A4 is left alone. 0xD7A3 has index 11171 = 18 x 588 + 20 x 28 + 27, which
    // gives 0x1100 + 18, 0x1161 + 20 and 0x11A7 + 27. 0xFF76 also stays, as halfwidth katakana is
    // the work of the separate pass.
    const normal_case cases[] = {
        {0xE9, {0x65, 0x301}},    {0xC5, {0x41, 0x30A}},
        {0xFF, {0x79, 0x308}},    {0xC6, {0xC6}},
        {0xD7, {0xD7}},           {0xD8, {0xD8}},
        {0xDF, {0xDF}},           {0xF7, {0xF7}},
        {0x80, {0x80}},           {0x9F, {0x9F}},
        {0x160, {0x160}},         {0xFF21, {0x41}},
        {0xFF5E, {0x7E}},         {0xFF00, {0xFF00}},
        {0xFF5F, {0xFF5F}},       {0xFFE7, {0xFFE7}},
        {0xFFE6, {0x20A9}},       {0xFFE0, {0xA2}},
        {0xAC00, {0x1100, 0x1161}},
        {0xAC01, {0x1100, 0x1161, 0x11A8}},
        {0xD7A3, {0x1112, 0x1175, 0x11C2}},
        {0xD7A4, {0xD7A4}},       {0xFF76, {0xFF76}},
        {0xFFFFFFFF, {0xFFFFFFFF}},
    };
    for (const normal_case& c : cases)
        EXPECT_EQ(hex(c.out), hex(normal_form(c.in))) << hex(codes{c.in});
}

TEST(CharNormalization, FullwidthFoldingIsTheWideMapping)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
    // Checked before the loop, since nfkd cannot be used if getting the instance failed.
    ASSERT_TRUE(U_SUCCESS(status));
    for (uint32_t c = 0xFF01; c <= 0xFFE6; ++c) {
        // Skips the halfwidth forms between the two folded ranges, 0xFF01 to 0xFF5E and 0xFFE0 to
        // 0xFFE6.
        if (c > 0xFF5E && c < 0xFFE0)
            continue;
        icu::UnicodeString d;
        // Takes one mapping step only. Full NFKD would carry 0xFFE3 past 0xAF to a space and a
        // combining mark, which is not the folded form.
        ASSERT_TRUE(nfkd->getRawDecomposition(c, d));
        // Wide mappings are one character; the folded form is that
        // character in the normal form (none of them decomposes further).
        EXPECT_EQ(hex(codes{uint32_t(d.char32At(0))}), hex(normal_form(c)));
    }
}

TEST(CharNormalization, LatinLettersAreTheCanonicalDecomposition)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    for (uint32_t c = 0xC0; c <= 0xFF; ++c) {
        // The UChar32 cast picks the constructor that makes a string of one code point. Characters
        // without a decomposition, such as 0xD7, come back unchanged and are expected so.
        icu::UnicodeString d = nfd->normalize(icu::UnicodeString(UChar32(c)),
                                              status);
        codes expected;
        for (int k = 0; k < d.length(); ++k)
            expected.push_back(d.charAt(k));
        EXPECT_EQ(hex(expected), hex(normal_form(c)));
    }
}

TEST(HangulDecomposition, RefusesOtherCharacters)
{
    ostrale::hangul_syllable_decomposition h;
    // The number of syllables for each leading consonant: 21 vowels times 28 trailing positions,
    // the empty one included.
    EXPECT_EQ(588u, h.NCount);
    ostrale::character out[3];
    try {
        // decompose requires a syllable and throws on anything else; 0xD7A4 is the first code past
        // the last one.
        h.decompose(ostrale::character(0xD7A4), out);
        ADD_FAILURE();
    } catch (const ostrale::internal_assertion_failure& e) {
        EXPECT_STREQ("assertion failed (is_hangul_syllable(syllable)) in "
                     "../common/src/normalize",
                     e.what());
    }
}

struct katakana_case {
    codes in;
    codes out;
};

// Runs the pass in place on a copy of the input. If offsets are given, they need one entry per
// input character; they are rewritten along with the text and cut to the new length.
codes katakana(const codes& in, std::vector<unsigned>* offsets = nullptr)
{
    std::vector<ostrale::character> t;
    for (uint32_t c : in)
        t.push_back(ostrale::character(c));
    unsigned n = ostrale::process_katakana::normalize_halfwidth_katakana(
        t.data(), t.size(), offsets ? offsets->data() : nullptr);
    codes out;
    for (unsigned k = 0; k < n; ++k)
        out.push_back(t[k].code());
    if (offsets)
        offsets->resize(n);
    return out;
}

TEST(HalfwidthKatakana, Cases)
{
    // A mark joins only a halfwidth base that has a composed form. 0xFF76 with 0xFF9E gives
    // 0x30AC, but with 0xFF9F there is none, so the mark follows as the combining 0x309A. A base
    // that is already fullwidth, 0x30AB, is not joined either.
    const katakana_case cases[] = {
        {{0xFF76, 0xFF9E}, {0x30AC}},
        {{0xFF8A, 0xFF9F}, {0x30D1}},
        {{0xFF76, 0xFF9F}, {0x30AB, 0x309A}},
        {{0xFF71, 0xFF9E}, {0x30A2, 0x3099}},
        {{0xFF9E}, {0x3099}},
        {{0x30AB, 0xFF9E}, {0x30AB, 0x3099}},
        {{0xFF73, 0xFF9E}, {0x30F4}},
        {{0xFF9C, 0xFF9E}, {0x30F7}},
        {{0xFF66, 0xFF9E}, {0x30FA}},
        {{0xFF61, 0xFF65, 0xFF70, 0xFF9D}, {0x3002, 0x30FB, 0x30FC, 0x30F3}},
        {{}, {}},
    };
    for (const katakana_case& c : cases)
        EXPECT_EQ(hex(c.out), hex(katakana(c.in))) << hex(c.in);
}

TEST(HalfwidthKatakana, OffsetsFollowTheJoin)
{
    std::vector<unsigned> offsets = {0, 3, 6, 9, 12};
    EXPECT_EQ(hex(codes{0x30AC, 0x30AC, 0x41}),
              hex(katakana({0xFF76, 0xFF9E, 0xFF76, 0xFF9E, 0x41}, &offsets)));
    // A joined character keeps the offset of its base: the marks at 3 and 9 vanish, leaving 0, 6
    // and 12.
    EXPECT_EQ((std::vector<unsigned>{0, 6, 12}), offsets);
}

TEST(HalfwidthKatakana, TablesAreTheUnicodeMappings)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    // The tables are indexed by distance from 0xFF61, and entry 62 is 0xFF9F, the last mark.
    for (uint32_t k = 0; k < 63; ++k) {
        icu::UnicodeString d;
        ASSERT_TRUE(nfkd->getRawDecomposition(0xFF61 + k, d));
        uint32_t wide = d.char32At(0);
        EXPECT_EQ(wide, ostrale::process_katakana::halfwidth_to_fullwidth[k]);
        // composePair returns a negative value if the pair has no composed form, where the tables
        // hold 0. Entry 0x15 stands for 0xFF76: its wide form 0x30AB gives 0x30AC in table one and
        // 0 in table two.
        UChar32 one = nfc->composePair(wide, 0x3099);
        UChar32 two = nfc->composePair(wide, 0x309A);
        EXPECT_EQ(one < 0 ? 0u : uint32_t(one),
                  ostrale::process_katakana::katakana_composition_table_one[k]);
        EXPECT_EQ(two < 0 ? 0u : uint32_t(two),
                  ostrale::process_katakana::katakana_composition_table_two[k]);
    }
}

}  // namespace
