// The codecs through ICU: every byte of the single-byte pages against ICU
// itself, GB 18030 sequences cut across calls, offsets, and the failures
// of a name ICU cannot open.
#include "icu-converter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "codec_support.h"
#include "ostrale-failure.h"

using namespace codec_test;

namespace {

// These spellings go both to the library's converters and straight to ucnv_open. ICU ignores case
// and punctuation in names; the library's converters do not, as FactoriesBuildEveryName shows.
const char* const single_byte_pages[] = {
    "iso_8859_2", "iso_8859_5", "iso_8859_6", "iso_8859_7", "iso_8859_9",
    "cp_1250",    "cp_1251",    "cp_1253",    "cp_1256",    "koi8_r",
};

// ICU's own reading of the bytes, one call, flushed.
codes icu_decode(const char* name, const bytes& input)
{
    // Has to start as U_ZERO_ERROR, because ICU calls do nothing on a failing status. If the open
    // fails, the conversion returns 0 and ucnv_close accepts the null converter, so the one check
    // at the end covers both calls.
    UErrorCode status = U_ZERO_ERROR;
    UConverter* c = ucnv_open(name, &status);
    // The four extra units keep the buffer from being empty when there is no input and leave room
    // for the NUL that ICU appends. That NUL is not counted in n.
    std::vector<UChar> units(input.size() * 4 + 4);
    int32_t n = ucnv_toUChars(c, units.data(), units.size(),
                              reinterpret_cast<const char*>(input.data()),
                              input.size(), &status);
    ucnv_close(c);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    return codes(units.begin(), units.begin() + n);
}

bytes icu_encode(const char* name, const codes& input)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter* c = ucnv_open(name, &status);
    // Each code is narrowed to one 16-bit unit, so a supplementary character has to be passed as
    // its surrogate pair.
    std::vector<UChar> units(input.begin(), input.end());
    std::vector<char> out(input.size() * 6 + 1);
    int32_t n = ucnv_fromUChars(c, out.data(), out.size(), units.data(),
                                units.size(), &status);
    ucnv_close(c);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    return bytes(out.begin(), out.begin() + n);
}

class IcuSingleBytePage : public ::testing::TestWithParam<const char*> {};

TEST_P(IcuSingleBytePage, AllBytesAsIcuReadsAndWritesThem)
{
    const char* name = GetParam();
    bytes all;
    // The counter is wider than a byte: an unsigned char would wrap from 255 to 0 and the loop
    // would not end.
    for (unsigned b = 0; b < 256; ++b)
        all.push_back(static_cast<unsigned char>(b));
    ostrale::x_to_unicode_converter decoder(name);
    // The decoder asks for room for four characters per input byte, although these pages give one.
    EXPECT_EQ(4 * 256u, decoder.unicode_string_size(256));
    decoded d = decode(decoder, {all});
    codes expected = icu_decode(name, all);
    EXPECT_EQ(hex(expected), hex(d.characters));
    std::vector<uint32_t> offsets;
    // Offset k for character k holds only if every byte gives exactly one character, including
    // bytes the page leaves undefined.
    for (uint32_t k = 0; k < 256; ++k)
        offsets.push_back(k);
    EXPECT_EQ(offsets, d.offsets);

    ostrale::unicode_to_x_converter encoder(name);
    // The encoder is fed what the decoder produced, so it must also agree with ICU on the
    // substitutes that came from undefined bytes, such as those of iso_8859_6.
    EXPECT_EQ(hex(icu_encode(name, d.characters)),
              hex(encode(encoder, d.characters)));
}

// Turns each entry of the array into a test of its own; a page added there is covered without
// further change.
INSTANTIATE_TEST_SUITE_P(Pages, IcuSingleBytePage,
                         ::testing::ValuesIn(single_byte_pages));

TEST(IcuCodec, NoDecompositionOnTheWayIn)
{
    ostrale::x_to_unicode_converter decoder("iso_8859_2");
    // The letter stays one code. The folding in char_normalization would split the same 0xE9 into
    // 0x65 and 0x301.
    EXPECT_EQ(codes{0xE9}, decode_once(decoder, {0xE9}));
    ostrale::unicode_to_x_converter encoder("iso_8859_2");
    // No composition on the way out: the mark is written on its own.
    EXPECT_EQ(icu_encode("iso_8859_2", {0x65, 0x301}),
              encode(encoder, {0x65, 0x301}));
}

// U+1F600 in GB 18030 is 0x94 0x39 0xFC 0x36.
const bytes grinning = {0x94, 0x39, 0xFC, 0x36};

TEST(IcuCodec, Gb18030SupplementaryCharacterAsSurrogates)
{
    ostrale::x_to_unicode_converter decoder("gb_18030");
    codes pair = decode_once(decoder, grinning);
    // 0x1F600 - 0x10000 is 0xF600. Its upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x200,
    // give 0xDE00.
    EXPECT_EQ(codes({0xD83D, 0xDE00}), pair);
    ostrale::unicode_to_x_converter encoder("gb_18030");
    EXPECT_EQ(grinning, encode(encoder, pair));
}

// Any cut of the sequence gives the pair from the call that completes it,
// at the offset of the sequence's first byte.
TEST(IcuCodec, Gb18030SequenceCutAtEveryPoint)
{
    bytes text = {0x41};
    text.insert(text.end(), grinning.begin(), grinning.end());
    text.push_back(0x42);
    // Runs from 0 to the full size inclusive, so an empty first call and an empty second call are
    // covered too.
    for (size_t cut = 0; cut <= text.size(); ++cut) {
        // A new decoder for every cut, because held bytes and the running offset carry over from
        // call to call.
        ostrale::x_to_unicode_converter decoder("gb_18030");
        decoded d = decode(decoder, {bytes(text.begin(), text.begin() + cut),
                                     bytes(text.begin() + cut, text.end())});
        EXPECT_EQ(codes({0x41, 0xD83D, 0xDE00, 0x42}), d.characters) << cut;
        // The four-byte sequence starts at byte 1, so both surrogates take offset 1, and 0x42
        // follows at byte 5. Offsets count from the start of the stream, not of the second call.
        EXPECT_EQ(std::vector<uint32_t>({0, 1, 1, 5}), d.offsets) << cut;
    }
}

// Substitutes ICU writes for bytes it held, or keeps back while the unit
// buffer is full, come without offsets of their own; they take the offset
// of the character before them, so offsets stay in order and in range.
TEST(IcuCodec, OffsetsOfSubstitutesStayInOrder)
{
    bytes text = {0x69, 0x67, 0x35, 0xDB, 0x84, 0x76, 0x4C, 0x8E, 0x39, 0x29};
    text.insert(text.end(), 56, 0xFF);
    std::vector<bytes> chunks;
    // The 66 bytes make seven chunks of 9 and a last one of 3; std::min keeps that last one inside
    // the text.
    for (size_t at = 0; at < text.size(); at += 9)
        chunks.push_back(bytes(text.begin() + at,
                               text.begin() + std::min(at + 9, text.size())));
    ostrale::x_to_unicode_converter decoder("gb_18030");
    decoded d = decode(decoder, chunks);
    // Without this the loop below would pass on a decoder that returned nothing.
    ASSERT_FALSE(d.offsets.empty());
    for (size_t k = 0; k < d.offsets.size(); ++k) {
        EXPECT_LT(d.offsets[k], text.size()) << k;
        if (k > 0) {
            // Equal neighbours are allowed, since a substitute shares the offset of the character
            // before it.
            EXPECT_LE(d.offsets[k - 1], d.offsets[k]) << k;
        }
    }
}

TEST(IcuCodec, OffsetsCarryOverUntilReset)
{
    ostrale::x_to_unicode_converter decoder("cp_1251");
    decode(decoder, {{0x41, 0x42}});
    // The first call consumed two bytes, so the first byte of this one has offset 2.
    EXPECT_EQ(std::vector<uint32_t>{2}, decode(decoder, {{0x43}}).offsets);
    decoder.reset();
    EXPECT_EQ(std::vector<uint32_t>{0}, decode(decoder, {{0x43}}).offsets);
}

TEST(IcuCodec, ResetDropsACutSequence)
{
    ostrale::x_to_unicode_converter decoder("gb_18030");
    // These two bytes only begin a four-byte sequence, so the decoder holds them and returns
    // nothing. Unless reset dropped them, the 0x41 that follows would be taken as the next byte of
    // that sequence.
    EXPECT_TRUE(decode(decoder, {{0x95, 0x32}}).characters.empty());
    decoder.reset();
    EXPECT_EQ(codes{0x41}, decode(decoder, {{0x41}}).characters);
}

TEST(IcuCodec, EncodesTheLow16BitsOfEachCharacter)
{
    ostrale::unicode_to_x_converter encoder("gb_18030");
    // 0x1F600 loses its top bit and is written as 0xF600. To get the real character, the caller
    // passes the surrogate pair, as the supplementary test does.
    EXPECT_EQ(icu_encode("gb_18030", {0xF600}), encode(encoder, {0x1F600}));
    // Six bytes are asked for per character. The size comes from the length alone: the text here
    // has a null pointer and a length of 2.
    EXPECT_EQ(6u * 2, encoder.byte_string_size(ostrale::text(nullptr, 2)));
}

// The encoder writes its bytes and nothing after them: the rest of the
// caller's buffer, sized as the encoder asks, keeps what it held.
TEST(IcuCodec, EncodersLeaveTheBufferPastTheirBytesAlone)
{
    const codes text{0x41, 0x20, 0x7A, 0x30};
    std::vector<const char*> names(std::begin(single_byte_pages),
                                   std::end(single_byte_pages));
    names.push_back("gb_18030");
    for (const char* name : names) {
        ostrale::unicode_to_x_converter encoder(name);
        std::vector<ostrale::character> characters(text.begin(), text.end());
        const ostrale::text t(characters.data(), characters.size());
        // The filler shows up any byte written beyond the returned count, a terminating NUL
        // included.
        std::vector<unsigned char> out(encoder.byte_string_size(t), 0xA5);
        const unsigned n = encoder.convert_unicode_string(t, out.data(),
                                                          false, false);
        // Guarantees that some filler is left to compare and that the iterators below stay inside
        // the buffer.
        ASSERT_LT(n, out.size()) << name;
        EXPECT_EQ(icu_encode(name, text), bytes(out.begin(), out.begin() + n))
            << name;
        EXPECT_EQ(std::vector<unsigned char>(out.size() - n, 0xA5),
                  std::vector<unsigned char>(out.begin() + n, out.end()))
            << name;
    }
}

TEST(IcuCodec, EmptyInputs)
{
    ostrale::x_to_unicode_converter decoder("koi8_r");
    EXPECT_TRUE(decode_once(decoder, {}).empty());
    ostrale::unicode_to_x_converter encoder("koi8_r");
    EXPECT_TRUE(encode(encoder, {}).empty());
}

TEST(IcuCodec, NameIcuCannotOpen)
{
    try {
        // Unlike the encoder below, the decoder opens its ICU converter while it is being built,
        // so a bad name is reported here. U_FILE_ACCESS_ERROR is the status ucnv_open sets for a
        // name it does not know.
        ostrale::legacy_to_unicode decoder("no_such_page");
        FAIL() << "built a decoder";
    } catch (const ostrale::encoding_not_supported& e) {
        EXPECT_STREQ("no_such_page", e.encoding());
        EXPECT_NE(std::string::npos,
                  std::string(e.what()).find("\"no_such_page\""));
        EXPECT_NE(std::string::npos,
                  std::string(e.what()).find("U_FILE_ACCESS_ERROR"));
    }
    // The encoder is built and fails on every conversion.
    ostrale::unicode_to_legacy encoder("no_such_page");
    unsigned char out[8];
    const ostrale::character a(0x41);
    // The second round shows that a failed conversion does not change the encoder: it fails again
    // with the same report.
    for (int round = 0; round < 2; ++round) {
        try {
            encoder.convert_unicode_string(ostrale::text(&a, 1), out, false,
                                           false);
            FAIL() << "converted";
        } catch (const ostrale::encoding_conversion_failure& e) {
            EXPECT_STREQ("no_such_page", e.encoding());
            // No single character is to blame, so the code is 0 although the input held 0x41.
            EXPECT_EQ(0u, e.failed_character().code());
            const std::string text = e.what();
            // Position 0 means that the message starts with this text; the two spaces after
            // "converting" are part of it.
            EXPECT_EQ(0u, text.find("An internal error occurred while "
                                    "converting  a buffer from Unicode to "
                                    "\"no_such_page\""));
            EXPECT_NE(std::string::npos, text.find("U_FILE_ACCESS_ERROR"));
            EXPECT_EQ(" \n", text.substr(text.size() - 2));
        }
    }
}

// The factories reach ICU for exactly the eleven names.
TEST(IcuCodec, FactoriesBuildEveryName)
{
    // Building is itself the check here, as a constructor that throws ends the test as failed.
    for (const char* name : single_byte_pages) {
        ostrale::x_to_unicode_converter decoder(name);
        ostrale::unicode_to_x_converter encoder(name);
        EXPECT_EQ(4u, decoder.unicode_string_size(1)) << name;
    }
    ostrale::x_to_unicode_converter gb("gb_18030");
    // Names are matched exactly: a missing underscore or other letter case is refused, although
    // ICU would open both spellings.
    EXPECT_THROW(ostrale::x_to_unicode_converter("gb18030"),
                 ostrale::encoding_not_supported);
    EXPECT_THROW(ostrale::unicode_to_x_converter("KOI8_R"),
                 ostrale::encoding_not_supported);
}

}  // namespace
