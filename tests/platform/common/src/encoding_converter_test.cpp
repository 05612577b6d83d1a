// Decoders: every byte shape the Unicode forms and Windows-1252 meet, fed
// whole and in pieces, with the characters and offsets each call gives.
#include "encoding-converter.h"

#include <gtest/gtest.h>

#include <memory>

#include "codec_support.h"
#include "ostrale-failure.h"

using namespace codec_test;
using ostrale::x_to_unicode_converter;

namespace {

// Carries one table row into the shared test body. Each of the four tables below is bound to it by
// its own instantiation, so a new byte shape needs only a new row.
class DecoderTable : public ::testing::TestWithParam<decode_case> {};

TEST_P(DecoderTable, CharactersAndOffsets)
{
    expect_decodes(GetParam());
}

// A row gives a label, the encoding name, the bytes of each call, then the characters and offsets
// expected from all the calls together. Offsets count source bytes from the start of the input and
// run on over calls. For 41 C3 then A9 42, the A is at 0, both halves of the split letter are at
// 1, where C3 stood, and the B is at 3. Overlong forms are worked out like valid ones: E0 83 80 is
// 3 × 64 = 0xC0, which then splits into 0x41 and 0x300.
const decode_case utf8_cases[] = {
    {"ascii", "utf_8", {{0x41, 0x42}}, {0x41, 0x42}, {0, 1}},
    {"mark skipped", "utf_8", {{0xEF, 0xBB, 0xBF, 0x41}}, {0x41}, {3}},
    {"mark split is a character", "utf_8", {{0xEF, 0xBB}, {0xBF, 0x41}},
     {0xFEFF, 0x41}, {0, 3}},
    {"mark only at the start", "utf_8", {{0x41}, {0xEF, 0xBB, 0xBF}},
     {0x41, 0xFEFF}, {0, 1}},
    {"latin letter decomposed", "utf_8", {{0xC3, 0xA9}}, {0x65, 0x301},
     {0, 0}},
    {"two-byte split", "utf_8", {{0xC3}, {0xA9}}, {0x65, 0x301}, {0, 0}},
    {"three-byte split", "utf_8", {{0x41, 0xE3, 0x81}, {0x82}},
     {0x41, 0x3042}, {0, 1}},
    {"four-byte over three calls", "utf_8", {{0xF0}, {0x9F, 0x98}, {0x80}},
     {0x1F600}, {0}},
    {"empty call keeps held bytes", "utf_8", {{0xE3}, {}, {0x81, 0x82}},
     {0x3042}, {0}},
    {"lone continuation", "utf_8", {{0x80}}, {0xFFFD}, {0}},
    {"C0 overlong lead", "utf_8", {{0xC0, 0xAF}}, {0xFFFD, 0xFFFD}, {0, 1}},
    {"C1 lead", "utf_8", {{0xC1, 0xBF}}, {0xFFFD, 0xFFFD}, {0, 1}},
    {"bad continuation", "utf_8", {{0xE3, 0x41, 0x42}},
     {0xFFFD, 0x41, 0x42}, {0, 1, 2}},
    {"bad continuation decided after refill", "utf_8",
     {{0xE3, 0x41}, {0x42}}, {0xFFFD, 0x41, 0x42}, {0, 1, 2}},
    {"bad continuation inside held bytes", "utf_8",
     {{0xF0, 0x9F, 0x41}, {0x42, 0x43}}, {0xFFFD, 0xFFFD, 0x41, 0x42, 0x43},
     {0, 1, 2, 3, 4}},
    {"three-byte overlong kept", "utf_8", {{0xE0, 0x80, 0x80}}, {0x0}, {0}},
    {"four-byte overlong kept", "utf_8", {{0xF0, 0x80, 0x80, 0x80}}, {0x0},
     {0}},
    // Overlong forms of Latin-1 letters get the normal form like any other.
    {"three-byte overlong of U+00C0 decomposed", "utf_8",
     {{0xE0, 0x83, 0x80, 0x41}}, {0x41, 0x300, 0x41}, {0, 0, 3}},
    {"three-byte overlong of U+00FF decomposed", "utf_8",
     {{0xE0, 0x83, 0xBF}}, {0x79, 0x308}, {0, 0}},
    {"three-byte overlong of U+00D7 kept", "utf_8", {{0xE0, 0x83, 0x97}},
     {0xD7}, {0}},
    {"four-byte overlong of U+00C0 decomposed", "utf_8",
     {{0xF0, 0x80, 0x83, 0x80}}, {0x41, 0x300}, {0, 0}},
    {"three-byte overlong of U+0100 kept", "utf_8", {{0xE0, 0x84, 0x80}},
     {0x100}, {0}},
    {"three-byte overlong of U+00BF kept", "utf_8", {{0xE0, 0x82, 0xBF}},
     {0xBF}, {0}},
    {"surrogate kept", "utf_8", {{0xED, 0xA0, 0x80}}, {0xD800}, {0}},
    {"above U+10FFFF kept", "utf_8", {{0xF4, 0x90, 0x80, 0x80}}, {0x110000},
     {0}},
    {"largest four-byte value", "utf_8", {{0xF4, 0xBF, 0xBF, 0xBF}},
     {0x13FFFF}, {0}},
    {"F5 lead", "utf_8", {{0xF5, 0x80, 0x80, 0x80}},
     {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}, {0, 1, 2, 3}},
    {"FF byte", "utf_8", {{0xFF, 0x41}}, {0xFFFD, 0x41}, {0, 1}},
    {"truncated at the end gives nothing", "utf_8", {{0x41, 0xE3, 0x81}},
     {0x41}, {0}},
    {"hangul syllable", "utf_8", {{0xEA, 0xB0, 0x80}}, {0x1100, 0x1161},
     {0, 0}},
    {"hangul with final", "utf_8", {{0xED, 0x9E, 0xA3}},
     {0x1112, 0x1175, 0x11C2}, {0, 0, 0}},
    {"fullwidth folded", "utf_8", {{0xEF, 0xBD, 0x81}}, {0x61}, {0}},
    {"halfwidth ka with voiced mark", "utf_8",
     {{0xEF, 0xBD, 0xB6, 0xEF, 0xBE, 0x9E}}, {0x30AC}, {0}},
    {"halfwidth a with voiced mark", "utf_8",
     {{0xEF, 0xBD, 0xB1, 0xEF, 0xBE, 0x9E}}, {0x30A2, 0x3099}, {0, 3}},
    {"kana and mark in separate calls", "utf_8",
     {{0xEF, 0xBD, 0xB6}, {0xEF, 0xBE, 0x9E}}, {0x30AB, 0x3099}, {0, 3}},
    {"offsets after the seam", "utf_8", {{0x41, 0xC3}, {0xA9, 0x42}},
     {0x41, 0x65, 0x301, 0x42}, {0, 1, 1, 3}},
};

// The first argument prefixes the test names, and must differ between instantiations of the same
// fixture.
INSTANTIATE_TEST_SUITE_P(Utf8, DecoderTable, ::testing::ValuesIn(utf8_cases));

// Bytes of a mark give no character but still count, so the first character after one is at offset
// 2. D83D DE00 gives 0x10000 + 0x3D × 0x400 + 0x200 = 0x1F600. A high surrogate followed by any
// other unit uses up both and gives a single U+FFFD, while a low surrogate alone comes through
// unchanged. An unfinished unit or pair is held for the next call, and the character keeps the
// offset of its first byte, even if that came in an earlier call.
const decode_case utf16_cases[] = {
    {"little-endian mark", "utf_16", {{0xFF, 0xFE, 0x41, 0x00}}, {0x41}, {2}},
    {"big-endian mark", "utf_16", {{0xFE, 0xFF, 0x00, 0x41}}, {0x41}, {2}},
    {"no mark reads big-endian", "utf_16", {{0x00, 0x41, 0x00, 0xE9}},
     {0x41, 0x65, 0x301}, {0, 2, 2}},
    {"surrogate pair", "utf_16", {{0xD8, 0x3D, 0xDE, 0x00}}, {0x1F600}, {0}},
    {"high surrogate then other unit", "utf_16", {{0xD8, 0x3D, 0x00, 0x41}},
     {0xFFFD}, {0}},
    {"lone low surrogate", "utf_16", {{0xDC, 0x00}}, {0xDC00}, {0}},
    {"odd length holds a byte", "utf_16", {{0x00, 0x41, 0x00}}, {0x41}, {0}},
    {"held byte completed", "utf_16", {{0x00, 0x41, 0x00}, {0x42}},
     {0x41, 0x42}, {0, 2}},
    {"pair split over calls", "utf_16", {{0xD8, 0x3D, 0xDE}, {0x00, 0x00, 0x41}},
     {0x1F600, 0x41}, {0, 4}},
    {"pair split after three bytes held", "utf_16",
     {{0x00, 0x41, 0xD8}, {0x3D}, {0xDE, 0x00}}, {0x41, 0x1F600}, {0, 2}},
    {"little-endian mark holds for later calls", "utf_16",
     {{0xFF, 0xFE, 0x41, 0x00}, {0x42, 0x00}}, {0x41, 0x42}, {2, 4}},
    {"hangul split", "utf_16", {{0xAC, 0x01}}, {0x1100, 0x1161, 0x11A8},
     {0, 0, 0}},
};

INSTANTIATE_TEST_SUITE_P(Utf16, DecoderTable,
                         ::testing::ValuesIn(utf16_cases));

// Unlike utf_16, these two decoders do not hold a cut unit for the next call. The dropped bytes
// still count in the offsets: after three bytes with one left over, the next character of ucs_2 is
// at 3, and after six bytes that of ucs_4 is at 6. Surrogates are not joined in ucs_2, and ucs_4
// passes on any 32-bit value.
const decode_case fixed_width_cases[] = {
    {"ucs2 drops the odd byte", "ucs_2", {{0x00, 0x41, 0x00}, {0x00, 0x42}},
     {0x41, 0x42}, {0, 3}},
    {"ucs2 keeps surrogates apart", "ucs_2", {{0xD8, 0x3D, 0xDE, 0x00}},
     {0xD83D, 0xDE00}, {0, 2}},
    {"ucs2 little-endian mark", "ucs_2", {{0xFF, 0xFE, 0xE9, 0x00}},
     {0x65, 0x301}, {2, 2}},
    {"ucs4 big-endian mark", "ucs_4",
     {{0x00, 0x00, 0xFE, 0xFF, 0x00, 0x01, 0xF6, 0x00}}, {0x1F600}, {4}},
    {"ucs4 little-endian mark", "ucs_4",
     {{0xFF, 0xFE, 0x00, 0x00, 0x41, 0x00, 0x00, 0x00}}, {0x41}, {4}},
    {"ucs4 stores any value", "ucs_4", {{0xFF, 0xFF, 0xFF, 0xFF}},
     {0xFFFFFFFF}, {0}},
    {"ucs4 drops a cut unit", "ucs_4", {{0x00, 0x00, 0x00, 0x41, 0x00, 0x00},
                                        {0x00, 0x00, 0x00, 0x42}},
     {0x41, 0x42}, {0, 6}},
};

INSTANTIATE_TEST_SUITE_P(FixedWidth, DecoderTable,
                         ::testing::ValuesIn(fixed_width_cases));

// When one byte splits in two, the mark's offset is one more than the letter's, where the UTF-8
// rows give both the same offset: 61 E9 gives 0, 1, 2. A byte without an assigned character keeps
// its own value.
const decode_case cp1252_cases[] = {
    {"letter split", "cp_1252", {{0x61, 0xE9}}, {0x61, 0x65, 0x301},
     {0, 1, 2}},
    {"Y with diaeresis", "cp_1252", {{0x9F}}, {0x59, 0x308}, {0, 1}},
    {"ae stays whole", "cp_1252", {{0xC6}}, {0xC6}, {0}},
    {"euro", "cp_1252", {{0x80}}, {0x20AC}, {0}},
    {"unassigned byte", "cp_1252", {{0x81}}, {0x81}, {0}},
    {"offsets continue over calls", "cp_1252", {{0x41, 0x42, 0x43}, {0x44}},
     {0x41, 0x42, 0x43, 0x44}, {0, 1, 2, 3}},
};

INSTANTIATE_TEST_SUITE_P(Cp1252, DecoderTable,
                         ::testing::ValuesIn(cp1252_cases));

TEST(DecoderMachineOrder, Utf16WithoutMarkReadsMachineOrder)
{
    x_to_unicode_converter decoder("utf_16");
    // With the last argument true, input without a mark is read in the byte order of the machine,
    // so 41 00 is 0x0041 on a little-endian one and 0x4100 on a big-endian one.
    codes got = decode_once(decoder, {0x41, 0x00}, true);
    EXPECT_EQ(hex(codes{ostrale::is_machine_little_endian() ? 0x41u
                                                            : 0x4100u}),
              hex(got));
    decoder.reset();
    // Without that argument the same decoder reads big-endian on every machine, so the expected
    // value here does not depend on the host.
    EXPECT_EQ(hex(codes{0x41}), hex(decode_once(decoder, {0x00, 0x41})));
}

// On a little-endian machine the flag alone would turn 00 41 into 0x4100, so 0x41 shows that the
// mark decided.
TEST(DecoderMachineOrder, BigEndianMarkWinsOverMachineOrder)
{
    for (const char* name : {"utf_16", "ucs_2"}) {
        x_to_unicode_converter decoder(name);
        EXPECT_EQ(hex(codes{0x41}),
                  hex(decode_once(decoder, {0xFE, 0xFF, 0x00, 0x41}, true)))
            << name;
    }
}

TEST(DecoderReset, ForgetsHeldBytesOffsetsAndMark)
{
    x_to_unicode_converter decoder("utf_8");
    decode_once(decoder, {0x41, 0xE3, 0x81});
    decoder.reset();
    // EF BB BF is skipped only at the very start of the input, so its absence from the result
    // shows that the decoder is back there. The 82 has no lead byte left to complete and gives
    // U+FFFD. Offsets 3 and 4 count from the new start; the three bytes fed before the reset would
    // have made them 6 and 7.
    decoded d = decode(decoder, {{0xEF, 0xBB, 0xBF, 0x82, 0x42}});
    EXPECT_EQ(hex(codes{0xFFFD, 0x42}), hex(d.characters));
    EXPECT_EQ((std::vector<uint32_t>{3, 4}), d.offsets);
}

TEST(DecoderReset, Cp1252OffsetsRestart)
{
    x_to_unicode_converter decoder("cp_1252");
    decode(decoder, {{0x41, 0x42, 0x43}});
    decoder.reset();
    // Without the reset the offset would be 3, after the three bytes already converted.
    EXPECT_EQ((std::vector<uint32_t>{0}), decode(decoder, {{0x44}}).offsets);
}

// The decoder takes ASCII many bytes at a time and widens more than it
// keeps; byte by byte, every split letter anywhere in a buffer of any
// length, with buffers split anywhere, must give what each byte gives
// alone, and nothing may be left behind the characters and offsets
// written.
TEST(DecoderBlocks, Cp1252AsEachByteAlone)
{
    // Two of these split in two, E9 and 9F, and two give a single character, 80 and C6, so the
    // output may be longer than the input or just as long.
    const unsigned char others[] = {0xE9, 0x80, 0xC6, 0x9F};
    for (unsigned length = 1; length < 40; ++length)
        for (unsigned at = 0; at < length; ++at) {
            bytes input(length, 'a');
            for (unsigned k = 0; k < length; ++k)
                input[k] = static_cast<unsigned char>('a' + k % 26);
            // The sum picks another special byte from one position or length to the next. For
            // length 3 and position 1 it is (3 + 1) % 4 = 0, so E9, and the input is 61 E9 63.
            input[at] = others[(length + at) % 4];
            // Where there is room, a second splitting byte follows seven places on, so some inputs
            // have an ASCII run between two special bytes.
            if (at + 7 < length)
                input[at + 7] = 0xE8;
            codes expected_characters;
            std::vector<uint32_t> expected_offsets;
            // Builds the expected result with a new decoder for each byte, so that no state or
            // block of bytes can play a part. Each of those decoders starts at offset 0, so k is
            // added: 61 E9 63 gives the characters 61 65 301 63 at offsets 0, 1, 2, 2.
            for (unsigned k = 0; k < length; ++k) {
                x_to_unicode_converter alone("cp_1252");
                decoded one = decode(alone, {{input[k]}});
                for (unsigned m = 0; m < one.characters.size(); ++m) {
                    expected_characters.push_back(one.characters[m]);
                    expected_offsets.push_back(k + one.offsets[m]);
                }
            }
            x_to_unicode_converter decoder("cp_1252");
            unsigned size = decoder.unicode_string_size(length);
            // Both arrays are filled with a value that the input cannot produce, so a write beyond
            // the returned count can be seen. Their size is the decoder's own bound, the room it
            // may ask of a caller.
            std::vector<ostrale::character> out(size, 0xA5A5u);
            std::vector<unsigned> offsets(size, 0xA5A5u);
            unsigned n = decoder.convert_byte_string(
                input.data(), length, out.data(), offsets.data(), false);
            codes characters;
            for (unsigned k = 0; k < n; ++k)
                characters.push_back(out[k].code());
            // Stops at the first mismatch, as the checks below mean little with wrong characters
            // and would repeat the failure for many inputs.
            ASSERT_EQ(hex(expected_characters), hex(characters))
                << "length " << length << ", other byte at " << at;
            EXPECT_EQ(expected_offsets,
                      std::vector<uint32_t>(offsets.begin(),
                                            offsets.begin() + n));
            // Checks everything from the returned count up to the bound: a wide store that spilled
            // over the last character would have replaced the fill value.
            for (unsigned k = n; k < size; ++k) {
                EXPECT_EQ(0xA5A5u, out[k].code()) << k;
                EXPECT_EQ(0xA5A5u, offsets[k]) << k;
            }
            // Split in two anywhere, the offsets run on.
            decoder.reset();
            // Gives a cut from 0 to length inclusive, so a part may be empty: at position 0 the
            // first part is, at position 1 the second. For length 3 and position 2 it is 6 % 4 =
            // 2.
            unsigned half = (length * at) % (length + 1);
            decoded split = decode(
                decoder, {bytes(input.begin(), input.begin() + half),
                          bytes(input.begin() + half, input.end())});
            EXPECT_EQ(hex(expected_characters), hex(split.characters));
            EXPECT_EQ(expected_offsets, split.offsets);
        }
}

TEST(DecoderSizes, BoundEveryOutput)
{
    // Worst cases per byte: Hangul with final consonant in 3 bytes, a
    // decomposed Latin letter in 2, one U+FFFD per bad byte.
    const bytes samples[] = {
        {0xED, 0x9E, 0xA3, 0xED, 0x9E, 0xA3},
        {0xC3, 0xA9, 0xC3, 0xA9, 0xC3},
        {0x80, 0x80, 0xFF, 0xC3},
        {0xD7, 0xA3, 0xD7, 0xA3, 0x00},
        {0xE9, 0xE9, 0xE9},
    };
    for (const char* name : {"utf_8", "utf_16", "ucs_2", "ucs_4", "cp_1252"}) {
        for (const bytes& b : samples) {
            x_to_unicode_converter decoder(name);
            // The second round starts with whatever the first left held, such as the final C3 in
            // UTF-8. The bound must therefore be asked for again before each call, because held
            // bytes can raise it.
            for (int round = 0; round < 2; ++round) {
                unsigned bound = decoder.unicode_string_size(b.size());
                EXPECT_LE(decode_once(decoder, b).size(), bound) << name;
            }
        }
    }
}

TEST(DecoderSizes, TableOfBounds)
{
    x_to_unicode_converter utf8("utf_8"), utf16("utf_16"), ucs2("ucs_2"),
        ucs4("ucs_4"), cp1252("cp_1252");
    // The bounds follow the worst case for each encoding. Ten UTF-8 bytes give at most ten
    // characters; five 16-bit units of three jamo each give 15; two whole 32-bit units give 6, the
    // cut one nothing; and each cp_1252 byte may split in two, giving 20.
    EXPECT_EQ(10u, utf8.unicode_string_size(10));
    EXPECT_EQ(15u, utf16.unicode_string_size(10));
    EXPECT_EQ(15u, ucs2.unicode_string_size(10));
    EXPECT_EQ(6u, ucs4.unicode_string_size(10));
    EXPECT_EQ(20u, cp1252.unicode_string_size(10));
    decode_once(utf8, {0xF0, 0x9F});
    // The two held bytes add to the ten to come, which makes 12. In utf_16 one held byte makes 11,
    // still only five whole units, so the bound stays 15.
    EXPECT_EQ(12u, utf8.unicode_string_size(10));
    decode_once(utf16, {0x00, 0x41, 0x00});
    EXPECT_EQ(15u, utf16.unicode_string_size(10));
}

// Names must match exactly: case, hyphens, a trailing space and extra letters all count. The
// exception is caught by hand, and not with EXPECT_THROW, because its text, name and error number
// are checked too.
TEST(DecoderFactory, UnknownNamesFail)
{
    for (const char* name : {"UTF-8", "utf-8", "utf8", "utf_8 ", "", "ucs_4x"}) {
        try {
            x_to_unicode_converter decoder(name);
            ADD_FAILURE() << name;
        } catch (const ostrale::encoding_not_supported& e) {
            EXPECT_EQ(std::string("\"") + name +
                          "\" is not supported by Platform.",
                      e.what());
            EXPECT_STREQ(name, e.encoding());
            EXPECT_EQ(12, static_cast<int>(e.error_number()));
        }
    }
}

// A null name must reach the same exception as an empty one and not be read through, so the
// message shows empty quotes.
TEST(DecoderFactory, NullNameIsTheEmptyName)
{
    try {
        x_to_unicode_converter decoder(nullptr);
        ADD_FAILURE();
    } catch (const ostrale::encoding_not_supported& e) {
        EXPECT_STREQ("\"\" is not supported by Platform.", e.what());
    }
}

TEST(DecoderFactory, SetEncodingRebuildsTheDecoder)
{
    x_to_unicode_converter decoder("utf_8");
    decode_once(decoder, {0x41, 0xC3});
    // A copy with the same text in another buffer. Equal text is not enough to keep the state: the
    // decoder is built anew, so A9 arrives with no lead byte and gives U+FFFD at offset 0.
    std::string same = "utf_8";
    decoder.set_encoding(same.c_str());
    // The held C3 is gone and offsets start again.
    decoded d = decode(decoder, {{0xA9}});
    EXPECT_EQ(hex(codes{0xFFFD}), hex(d.characters));
    EXPECT_EQ((std::vector<uint32_t>{0}), d.offsets);
}

TEST(DecoderFactory, SetEncodingWithItsOwnNameChangesNothing)
{
    x_to_unicode_converter decoder("utf_8");
    decode_once(decoder, {0xC3});
    // Handing back the decoder's own name pointer is the one case here that keeps the state: the
    // C3 is still held, and A9 completes the letter.
    decoder.set_encoding(decoder.encoding());
    EXPECT_EQ(hex(codes{0x65, 0x301}), hex(decode_once(decoder, {0xA9})));
}

// The old decoder is given up even though the new name is refused. The refused name is kept, so
// encoding() returns it and each conversion throws the same exception until a supported name is
// set.
TEST(DecoderFactory, FailedSetEncodingLeavesNoDecoder)
{
    x_to_unicode_converter decoder("utf_8");
    EXPECT_THROW(decoder.set_encoding("latin1"),
                 ostrale::encoding_not_supported);
    EXPECT_STREQ("latin1", decoder.encoding());
    EXPECT_THROW(decode_once(decoder, {0x41}),
                 ostrale::encoding_not_supported);
    decoder.set_encoding("cp_1252");
    EXPECT_EQ(hex(codes{0x65, 0x301}), hex(decode_once(decoder, {0xE9})));
}

TEST(Cp1252Reader, SignalsTheEndOfTheBuffer)
{
    ostrale::latin1_to_unicode decoder;
    std::vector<ostrale::character> out(4);
    const unsigned char one[] = {0xE9};
    // One byte in, two characters out. This call also gives the decoder the buffer that get_char
    // goes on reading, which is now used up.
    EXPECT_EQ(2u, decoder.convert_byte_string(one, 1, out.data(), false));
    ostrale::character c;
    // The end of the input is reported by an exception and not by a return value, so code that
    // calls get_char directly must catch it.
    EXPECT_THROW(decoder.get_char(c), ostrale::end_of_string);
    EXPECT_STREQ("ostrale::end_of_string", ostrale::end_of_string().what());
}

}  // namespace
