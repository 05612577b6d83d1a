/*
 * Exercises message, a byte buffer filled through << and read back as a C string: how it writes
 * characters, texts, numbers and pointers, and how it supplies the text of a failure. Most tests
 * compare raw bytes, because the conversion to const char* itself changes the buffer.
 */
#include "ostrale-message.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "ostrale-failure.h"

namespace ostrale {
namespace {

// Goes by the iterators, so NUL bytes count and none is added.
std::string bytes(message& m) { return std::string(m.begin(), m.end()); }

TEST(Message, CharactersAsUtf8OrDigits) {
    struct row {
        uint code;
        std::string expected;
    };
    // Codes up to 0xFFFF, surrogates included, become one to three UTF-8 bytes; from 0x10000 on
    // the code is written in decimal.
    const row rows[] = {
        {0x41, "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0xE9, "\xC3\xA9"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xD800, "\xED\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "65536"},
        {0xFFFFFFFE, "4294967294"},
        {0xFFFFFFFF, "4294967295"},
    };
    for (const row& r : rows) {
        message m(0);
        m << character(r.code);
        EXPECT_EQ(r.expected, bytes(m)) << std::hex << r.code;
    }
}

TEST(Message, TextAfterPrefix) {
    character chars[2] = {character('l'), character(0xE9)};
    message m(256);
    m << "Unable to release lexicon " << text(chars, 2) << text();
    EXPECT_EQ("Unable to release lexicon l\xC3\xA9", bytes(m));
}

TEST(Message, Numbers) {
    message m(0);
    // As a uint, -5 is 2^32 - 5 = 4294967291. A uchar goes in as one raw byte, neither as digits
    // nor as UTF-8.
    m << -5 << " " << static_cast<uint>(-5) << " " << 0u << " " << static_cast<uchar>(0xE9)
      << reinterpret_cast<const uchar*>("!");
    EXPECT_EQ("-5 4294967291 0 \xE9!", bytes(m));
    message p(0);
    int x = 0;
    p << static_cast<const void*>(&x);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%p", static_cast<const void*>(&x));
    EXPECT_EQ(expected, bytes(p));
}

TEST(Message, ConversionAppendsANulEachTime) {
    message m(0);
    m << "lexicon";
    const char* first = m;
    EXPECT_STREQ("lexicon", first);
    const char* second = m;
    EXPECT_STREQ("lexicon", second);
    // Seven letters and one NUL for each of the two conversions.
    EXPECT_EQ(9u, m.size());
    EXPECT_EQ('\0', m[7]);
    EXPECT_EQ('\0', m[8]);
}

TEST(Message, FeedsAFailure) {
    message m(0);
    m << "Language " << "klingon" << " is not supported";
    language_not_supported f(m, "klingon");
    EXPECT_STREQ("Language klingon is not supported", f.what());
}

}  // namespace
}  // namespace ostrale
