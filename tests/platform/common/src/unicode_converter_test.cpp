// Encoders and the composition they run first: composition checked against
// the installed Unicode data, encoders on the byte forms, round trips.
#include "unicode-converter.h"

#include <gtest/gtest.h>
#include <unicode/normalizer2.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <set>

#include "codec_support.h"
#include "encoding-converter.h"
#include "ostrale-failure.h"

using namespace codec_test;
using ostrale::unicode_to_x_converter;
using ostrale::x_to_unicode_converter;

namespace {

// Runs the composition step alone, without an encoder, so that the tests below can compare its
// result with ICU and use it as the reference for the encoders.
codes compose(const codes& in)
{
    // The spare element keeps target non-empty for an empty input, so data() still points at real
    // storage.
    std::vector<ostrale::character> source, target(in.size() + 1);
    for (uint32_t c : in)
        source.push_back(ostrale::character(c));
    ostrale::unicode_normalization composer;
    unsigned n = composer.normalize(
        ostrale::text(source.data(), source.size()), target.data());
    // Composition may shorten a text but must not lengthen it, which is why the target needs no
    // more room than the source. The check is EXPECT because the ASSERT macros return without a
    // value and cannot be used in a function that returns one.
    EXPECT_LE(n, in.size());
    codes out;
    for (unsigned k = 0; k < n; ++k)
        out.push_back(target[k].code());
    return out;
}

struct compose_case {
    codes in, out;
};

TEST(Composition, Cases)
{
    // Only some canonical pairs join: e with U+0301 gives U+00E9, but a with U+0304 stays apart
    // although Unicode has U+0101 for it. A second mark stays behind the joined character. In
    // Hangul, U+11A7 lies one before the first trailing consonant and joins nothing, so U+AC00 +
    // (0x11A8 - 0x11A7) = U+AC01 is the smallest step, and U+AC01, which already has a trailing
    // consonant, takes no other.
    const compose_case cases[] = {
        {{}, {}},
        {{0x65, 0x301}, {0xE9}},
        {{0x65, 0x301, 0x301}, {0xE9, 0x301}},
        {{0x59, 0x308}, {0x178}},
        {{0x79, 0x308}, {0xFF}},
        {{0x53, 0x30C}, {0x160}},
        {{0x61, 0x304}, {0x61, 0x304}},
        {{0x62, 0x301}, {0x62, 0x301}},
        {{0x78, 0x61}, {0x78, 0x61}},
        {{0x78, 0x61, 0x301, 0x65}, {0x78, 0xE1, 0x65}},
        {{0x1100, 0x1161}, {0xAC00}},
        {{0x1100, 0x1161, 0x11A8}, {0xAC01}},
        {{0xAC00, 0x11A8}, {0xAC01}},
        {{0xAC00, 0x11A7}, {0xAC00, 0x11A7}},
        {{0xAC01, 0x11A8}, {0xAC01, 0x11A8}},
        {{0x1100, 0x1100, 0x1161}, {0x1100, 0xAC00}},
        {{0xFFFFFFFE, 0x4C, 0xFFFFFFFF}, {0xFFFFFFFE, 0x4C, 0xFFFFFFFF}},
    };
    for (const compose_case& c : cases)
        EXPECT_EQ(hex(c.out), hex(compose(c.in))) << hex(c.in);
}

// The characters of Windows-1252, by ICU's converter.
std::set<uint32_t> windows_1252_characters()
{
    std::set<uint32_t> result;
    UErrorCode status = U_ZERO_ERROR;
    UConverter* cnv = ucnv_open("windows-1252", &status);
    EXPECT_TRUE(U_SUCCESS(status));
    for (int b = 0; b < 256; ++b) {
        char byte = static_cast<char>(b);
        UChar unit[4];
        // ICU functions return at once when the status passed in is already a failure, so one byte
        // that fails to convert would stop all later ones without this reset.
        status = U_ZERO_ERROR;
        int n = ucnv_toUChars(cnv, unit, 4, &byte, 1, &status);
        if (U_SUCCESS(status) && n == 1)
            result.insert(unit[0]);
    }
    ucnv_close(cnv);
    return result;
}

TEST(Composition, JoinsExactlyTheWindows1252PairsOfTheUnicodeData)
{
    UErrorCode status = U_ZERO_ERROR;
    // ICU owns this shared instance, so the test must not delete it.
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    ASSERT_TRUE(U_SUCCESS(status));
    std::set<uint32_t> cp1252 = windows_1252_characters();
    unsigned joined = 0;
    // Tries 560 bases with 112 combining marks each, 62720 pairs in all, so pairs that must stay
    // apart are tested as thoroughly as those that must join.
    for (uint32_t base = 0x20; base < 0x250; ++base) {
        for (uint32_t mark = 0x300; mark < 0x370; ++mark) {
            UChar32 pair = nfc->composePair(base, mark);
            // composePair returns a negative value when the two do not compose. A pair that does
            // compose counts only if the result is a Windows-1252 character: U+0065 with U+0301
            // gives U+00E9 and is expected to join, while U+0061 with U+0304 gives U+0101 and is
            // not.
            bool expected = pair >= 0 && cp1252.count(pair);
            codes got = compose({base, mark});
            if (expected) {
                ++joined;
                EXPECT_EQ(hex(codes{uint32_t(pair)}), hex(got));
            } else {
                EXPECT_EQ(hex(codes{base, mark}), hex(got));
            }
        }
    }
    // The fixed total guards against a loop that passes without testing any join, for instance if
    // the Windows-1252 set came back empty.
    EXPECT_EQ(58u, joined);
}

TEST(Composition, HangulAgainstTheUnicodeData)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    ASSERT_TRUE(U_SUCCESS(status));
    // Covers all 19 leading consonants and 21 vowels, but only every third trailing position.
    // Starting at U+11A7, the step of 3 gives ten values and ends exactly on U+11C2, the last
    // trailing consonant, so both ends of the range are tested.
    for (uint32_t l = 0x1100; l < 0x1113; ++l)
        for (uint32_t v = 0x1161; v < 0x1176; ++v)
            for (uint32_t t = 0x11A7; t < 0x11C3; t += 3) {
                codes in = {l, v};
                // U+11A7 serves here as "no trailing consonant": it is left out of the input,
                // which then composes to a two-part syllable.
                if (t != 0x11A7)
                    in.push_back(t);
                icu::UnicodeString s;
                for (uint32_t c : in)
                    s.append(UChar32(c));
                icu::UnicodeString expected = nfc->normalize(s, status);
                // Only the first code point of ICU's result is taken, but it is compared with the
                // whole output of compose, so jamo left over behind the syllable would fail the
                // test.
                EXPECT_EQ(hex(codes{uint32_t(expected.char32At(0))}),
                          hex(compose(in)));
            }
}

// Encodes into a buffer of exactly byte_string_size bytes, filled with a
// pattern that must survive behind the bytes written: the encoders write
// several characters at a time and overwrite their surplus bytes later.
bytes encode_within_bound(ostrale::unicode_to_x_converter_interface& encoder,
                          const codes& in)
{
    std::vector<ostrale::character> chars(in.begin(), in.end());
    ostrale::text t(chars.data(), chars.size());
    // The size must come from the encoder itself: a larger buffer would hide a bound that is too
    // small, and the pattern check below would no longer cover exactly the promised space.
    bytes out(encoder.byte_string_size(t), 0xA5);
    unsigned n = encoder.convert_unicode_string(t, out.data(), false, false);
    EXPECT_LE(n, out.size());
    for (unsigned k = n; k < out.size(); ++k)
        EXPECT_EQ(0xA5, out[k]) << "byte " << k << " of " << hex(in);
    out.resize(n);
    return out;
}

// The encoders compose piece by piece and write runs of characters that
// compose to nothing straight from the text; whatever the mix of letters,
// marks and jamo, and wherever a run ends (right before a mark, at the
// end of the text, inside a block of characters), that must equal
// composing the whole text at once and encoding its characters singly.
TEST(Composition, EncodersComposeAsTheWholeText)
{
    // U+10301 and U+11161 join nothing, though their low 16 bits would.
    const uint32_t alphabet[] = {'a', 'e', 'S', 'y', 'b', ' ', 0x301, 0x308,
                                 0x30C, 0x304, 0x1100, 0x1112, 0x1161,
                                 0x1175, 0x11A7, 0x11A8, 0x11C2, 0xAC00,
                                 0xAC01, 0xE9, 0x4E2D, 0x3B1, 0x20AC,
                                 0x1F600, 0x10301, 0x11161};
    const unsigned letters = sizeof alphabet / sizeof alphabet[0];
    // Characters that join nothing, one to three bytes in UTF-8 and each
    // side of the bounds; the stretches take them from the first two, the
    // first six (below U+0800) or all ten.
    const uint32_t plain_letters[] = {'a', ' ', 0x7F, 0x80, 0xE9, 0x7FF,
                                      0x800, 0x4E2D, 0xFFFF, 0x20AC};
    std::vector<codes> texts;
    // The fixed seed gives the same texts on every run, so a reported failure can be repeated.
    unsigned seed = 12345;
    for (int round = 0; round < 2000; ++round) {
        codes in;
        unsigned length = 1 + round % 90;
        // Long stretches of plain letters, then of anything.
        unsigned plain = round % 3 == 0 ? length / 2 : 0;
        for (unsigned k = 0; k < length; ++k) {
            seed = seed * 1103515245u + 12345u;
            // The low bits of this kind of generator repeat after short periods, so the letter is
            // picked from the upper half of the 32-bit state. The multiplication wraps, which is
            // well defined for unsigned values.
            unsigned pick = (seed >> 16) % letters;
            // A plain part exists only when round is a multiple of 3, so the remainders that
            // matter are 0, 3 and 6. They select 2, 6 and 10 kinds, which limits the stretch to
            // one, two or three UTF-8 bytes per character.
            unsigned kinds = round % 9 < 3 ? 2 : round % 9 < 6 ? 6 : 10;
            in.push_back(k < plain ? plain_letters[pick % kinds]
                                   : alphabet[pick]);
        }
        if (round % 500 == 0) {
            // A run of marks longer than any small buffer.
            in.insert(in.begin() + in.size() / 2, 150, 0x301);
        }
        texts.push_back(in);
    }
    // Plain text of every length up to a few blocks, ending in pieces
    // that compose to fewer bytes than characters.
    const codes endings[] = {{'e', 0x301},
                             {'e', 0x301, 'a', 0x308, 'o', 0x302, 'y', 0x308},
                             {0x1100, 0x1161, 0x11A8},
                             {'e', 0x301, 0x301},
                             {0x301}};
    for (const codes& ending : endings)
        for (unsigned length = 0; length < 48; ++length) {
            codes in(length, 'a');
            in.insert(in.end(), ending.begin(), ending.end());
            texts.push_back(in);
        }
    for (const char* name : {"ucs_4", "utf_8", "cp_1252"}) {
        unicode_to_x_converter encoder(name);
        for (const codes& in : texts) {
            bytes expected;
            // The reference composes the whole text first and then encodes one character per call.
            // A single character has no neighbour to join, so the encoder's own composition cannot
            // hide a mistake made between pieces.
            for (uint32_t c : compose(in)) {
                bytes one = encode(encoder, {c});
                expected.insert(expected.end(), one.begin(), one.end());
            }
            ASSERT_EQ(hex(expected), hex(encode_within_bound(encoder, in)))
                << name << ": " << hex(in);
        }
    }
}

// One encoder call and its exact bytes. With mark set, the Unicode encodings put a byte order mark
// in front, even for an empty text, while cp_1252 writes none. machine_order selects the host's
// byte order instead of big-endian and changes nothing for UTF-8.
struct encode_case {
    const char* encoding;
    codes in;
    bool mark, machine_order;
    bytes out;
};

TEST(Encoders, Cases)
{
    const bool le = ostrale::is_machine_little_endian();
    // U+1F600 in UTF-16 splits 0xF600 into 0xD800 + 0x3D and 0xDC00 + 0x200, hence D8 3D DE 00. A
    // lone surrogate such as U+D800 is encoded in UTF-8 like any other three-byte value, not
    // refused. In cp_1252 a character without a code of its own is written as its value, high byte
    // first and without leading zero bytes: U+0100 gives 01 00 and U+1F600 gives 01 F6 00.
    const encode_case cases[] = {
        {"utf_8", {0x65, 0x301}, false, false, {0xC3, 0xA9}},
        {"utf_8", {0x10FFFF}, false, false, {0xF4, 0x8F, 0xBF, 0xBF}},
        {"utf_8", {0xD800}, false, false, {0xED, 0xA0, 0x80}},
        {"utf_8", {0x7FF, 0x800}, false, false, {0xDF, 0xBF, 0xE0, 0xA0, 0x80}},
        {"utf_8", {}, true, false, {0xEF, 0xBB, 0xBF}},
        {"utf_8", {0x1100, 0x1161}, true, true, {0xEF, 0xBB, 0xBF, 0xEA, 0xB0,
                                                 0x80}},
        {"utf_16", {0x1F600}, false, false, {0xD8, 0x3D, 0xDE, 0x00}},
        {"utf_16", {0x1F600}, false, true,
         le ? bytes{0x3D, 0xD8, 0x00, 0xDE} : bytes{0xD8, 0x3D, 0xDE, 0x00}},
        {"utf_16", {}, true, false, {0xFE, 0xFF}},
        {"utf_16", {0x41}, true, true,
         le ? bytes{0xFF, 0xFE, 0x41, 0x00} : bytes{0xFE, 0xFF, 0x00, 0x41}},
        {"ucs_2", {}, true, false, {0xFE, 0xFF}},
        {"ucs_2", {0x41, 0x30A}, false, false, {0x00, 0xC5}},
        {"ucs_4", {0x10000}, false, false, {0x00, 0x01, 0x00, 0x00}},
        {"ucs_4", {}, true, false, {0x00, 0x00, 0xFE, 0xFF}},
        {"ucs_4", {0xFFFFFFFE}, true, true,
         le ? bytes{0xFF, 0xFE, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}
            : bytes{0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}},
        {"cp_1252", {0x65, 0x301}, true, true, {0xE9}},
        {"cp_1252", {0x20AC}, false, false, {0x80}},
        {"cp_1252", {0x80}, false, false, {0x80}},
        {"cp_1252", {0x100}, false, false, {0x01, 0x00}},
        {"cp_1252", {0x1F600}, false, false, {0x01, 0xF6, 0x00}},
        {"cp_1252", {0xFFFFFFFE}, false, false, {0xFF, 0xFF, 0xFF, 0xFE}},
        {"cp_1252", {}, true, true, {}},
    };
    for (const encode_case& c : cases) {
        unicode_to_x_converter encoder(c.encoding);
        EXPECT_EQ(hex(c.out), hex(encode(encoder, c.in, c.mark,
                                          c.machine_order)))
            << c.encoding << " " << hex(c.in);
    }
}

struct failure_case {
    const char* encoding;
    uint32_t c;
    const char* description;
    // The name the exception reports, which can differ from the name the encoder was created with:
    // utf_16 is reported as utf-16.
    const char* name;
    bytes letter_a;  // what the encoder writes for "A" afterwards
};

TEST(Encoders, UnencodableCharacters)
{
    // Each value is the first one past the encoding's range: 0x110000 is 1114112, just above
    // U+10FFFF, and 0x10000 is 65536, the first value that needs more than 16 bits.
    const failure_case cases[] = {
        {"utf_8", 0x110000,
         "the Unicode scalar value 1114112 cannot be encoded in UTF-8",
         "utf_8", {0x41}},
        {"utf_16", 0x110000,
         "the Unicode scalar value 1114112 cannot be encoded in UTF-16",
         "utf-16", {0x00, 0x41}},
        {"ucs_2", 0x10000,
         "the Unicode scalar value 65536 cannot be encoded in UCS-2",
         "ucs-2", {0x00, 0x41}},
    };
    for (const failure_case& c : cases) {
        unicode_to_x_converter encoder(c.encoding);
        try {
            // The bad character stands between two good ones, so the failure comes after the
            // encoder has already accepted a letter, and failed_character must still report the
            // middle one.
            encode(encoder, {0x41, c.c, 0x42});
            ADD_FAILURE() << c.encoding;
        } catch (const ostrale::encoding_conversion_failure& e) {
            EXPECT_STREQ(c.description, e.what());
            EXPECT_STREQ(c.name, e.encoding());
            EXPECT_EQ(c.c, e.failed_character().code());
            EXPECT_EQ(15, static_cast<int>(e.error_number()));
        }
        // The encoder stays usable.
        EXPECT_EQ(hex(c.letter_a), hex(encode(encoder, {0x41})));
    }
}

TEST(Encoders, SizesBoundTheOutput)
{
    // ucs_2 could not encode this text, yet it must still report a size: the bound follows from
    // the length alone. For these four characters utf_16 gives 4 * 4 + 2 = 18 bytes and ucs_4
    // gives 4 * 4 + 4 = 20, the extra being the size of their byte order marks.
    const codes worst = {0x10FFFF, 0xFFFFFFFE, 0x1F600, 0x41};
    const struct {
        const char* name;
        unsigned per_char, extra;
    } bounds[] = {{"utf_8", 4, 0}, {"utf_16", 4, 2}, {"ucs_2", 4, 2},
                  {"ucs_4", 4, 4}, {"cp_1252", 4, 0}};
    std::vector<ostrale::character> chars;
    for (uint32_t c : worst)
        chars.push_back(ostrale::character(c));
    ostrale::text t(chars.data(), chars.size());
    for (const auto& b : bounds) {
        unicode_to_x_converter encoder(b.name);
        EXPECT_EQ(b.per_char * t.length() + b.extra,
                  encoder.byte_string_size(t));
    }
}

TEST(EncoderFactory, UnknownNamesFail)
{
    // Names must match exactly: neither a different case, nor a hyphen for the underscore, nor a
    // missing underscore is accepted.
    for (const char* name : {"UTF-8", "cp1252", ""}) {
        try {
            unicode_to_x_converter encoder(name);
            ADD_FAILURE() << name;
        } catch (const ostrale::encoding_not_supported& e) {
            EXPECT_EQ(std::string("\"") + name +
                          "\" is not supported by Platform.",
                      e.what());
        }
    }
    unicode_to_x_converter encoder("utf_8");
    // A failed change does not keep the earlier encoding. The encoder that worked as utf_8 has
    // none afterwards, so the next call must throw as well.
    EXPECT_THROW(encoder.set_encoding(nullptr),
                 ostrale::encoding_not_supported);
    EXPECT_THROW(encode(encoder, {0x41}), ostrale::encoding_not_supported);
}

// Valid text in the internal form of each encoding comes back byte for byte.
TEST(RoundTrip, EncodeOfDecodeGivesTheInput)
{
    const std::string sample =
        "Grüße, déjà vu! Ελληνικά Русский 中文 日本語 한국어 ŠŽšžŸ €😀\n";
    const char* unicode_forms[] = {"utf_8", "utf_16", "ucs_4"};
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(sample);
    for (const char* name : unicode_forms) {
        bytes original;
        // The fifth character tells the three names apart: 8 for utf_8, 1 for utf_16 and 4 for
        // ucs_4.
        if (name[4] == '8') {
            original = from_string(sample);
        } else {
            // The explicit big-endian converters write no byte order mark, which matches what the
            // encoder produces when neither a mark nor machine order is requested.
            const char* icu_name = name[4] == '1' ? "UTF-16BE" : "UTF-32BE";
            UConverter* cnv = ucnv_open(icu_name, &status);
            char buf[1024];
            int n = ucnv_fromUChars(cnv, buf, sizeof buf, u.getBuffer(),
                                    u.length(), &status);
            ucnv_close(cnv);
            ASSERT_TRUE(U_SUCCESS(status));
            original.assign(buf, buf + n);
        }
        x_to_unicode_converter decoder(name);
        unicode_to_x_converter encoder(name);
        EXPECT_EQ(hex(original), hex(encode(encoder, decode_once(decoder,
                                                                 original))))
            << name;
    }
}

TEST(RoundTrip, Ucs2OnTheBmp)
{
    // Holds U+00E9, U+AC01, U+4E2D and U+20AC, big-endian. The first two have canonical
    // decompositions, so they come back only if anything the decoder splits is joined again by the
    // encoder.
    bytes original = {0x00, 0xE9, 0xAC, 0x01, 0x4E, 0x2D, 0x20, 0xAC};
    x_to_unicode_converter decoder("ucs_2");
    unicode_to_x_converter encoder("ucs_2");
    EXPECT_EQ(hex(original), hex(encode(encoder, decode_once(decoder,
                                                             original))));
}

TEST(Windows1252, AllBytesBothWays)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    UConverter* cnv = ucnv_open("windows-1252", &status);
    ASSERT_TRUE(U_SUCCESS(status));
    // These five bytes have no character in Windows-1252. They are expected to decode to the code
    // point of the same value, 0x81 to U+0081, so ICU is not consulted for them.
    const std::set<int> unassigned = {0x81, 0x8D, 0x8F, 0x90, 0x9D};
    x_to_unicode_converter decoder("cp_1252");
    unicode_to_x_converter encoder("cp_1252");
    for (int b = 0; b < 256; ++b) {
        bytes one = {static_cast<unsigned char>(b)};
        codes got = decode_once(decoder, one);
        codes expected;
        if (unassigned.count(b)) {
            expected = {uint32_t(b)};
        } else {
            char byte = static_cast<char>(b);
            UChar unit[2];
            status = U_ZERO_ERROR;
            ucnv_toUChars(cnv, unit, 2, &byte, 1, &status);
            // The decoder yields decomposed text: byte 0xE9 becomes U+0065 U+0301. The encoder
            // must compose that pair again to give back the single byte, so this loop also tests
            // composition for each accented letter of the code page.
            icu::UnicodeString d = nfd->normalize(icu::UnicodeString(unit[0]),
                                                  status);
            for (int k = 0; k < d.length(); ++k)
                expected.push_back(d.charAt(k));
        }
        EXPECT_EQ(hex(expected), hex(got)) << b;
        EXPECT_EQ(hex(one), hex(encode(encoder, got))) << b;
    }
    ucnv_close(cnv);
}

}  // namespace
