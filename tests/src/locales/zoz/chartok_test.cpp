#include "zoz-chartok.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "pel-records.h"
#include "zoz-config.h"

namespace {

struct Tok {
    int kind;
    std::string text;  // the bytes the token covers
    bool operator==(const Tok& o) const { return kind == o.kind && text == o.text; }
};

std::ostream& operator<<(std::ostream& os, const Tok& t) { return os << t.kind << " '" << t.text << "'"; }

const uchar* U(const std::string& s) { return reinterpret_cast<const uchar*>(s.c_str()); }

// Scans text the way the driver's character-based path does: skips a byte
// that does not decode (recorded as kind -1), stops at the end or at a NUL.
// Checks on the way that every token's text is the bytes it covers, except
// the sentence-end and opening-mark tokens, which carry no text, and that
// the scan by a word-byte table of the classes in force finds the same token.
std::vector<Tok> Scan(const std::string& text, LangCode lang, uchar mode) {
    std::vector<Tok> tokens;
    const uchar* buffer = U(text);
    const WordByteTable wordBytes(lang);
    size_t pos = 0;
    while (pos < text.size()) {
        uchar out[GENERIC_TOKEN_BUFFER];
        std::memset(out, 0xAA, sizeof out);
        int len = 99, kind = 0;
        uchar* result = UTF8_GetAGenericToken(lang, buffer + pos, len, kind, out, mode);
        EXPECT_EQ(result, out);
        int byTableKind = 0;
        bool byTableTextless = false;
        EXPECT_EQ(ScanAGenericToken(lang, buffer + pos, byTableKind, mode, byTableTextless, wordBytes.bits), len)
            << "at " << pos << " of " << text;
        EXPECT_EQ(byTableKind, kind) << "at " << pos << " of " << text;
        if (len == 0) break;
        if (len < 0) {
            EXPECT_EQ(kind, GENERIC_TOKEN_NONE);
            EXPECT_EQ(out[0], 0);
            tokens.push_back({-1, text.substr(pos, 1)});
            ++pos;
            continue;
        }
        EXPECT_LT(len, GENERIC_TOKEN_BUFFER);
        // The table's shortcuts, where they apply, find the scanner's token.
        const uchar* at = buffer + pos;
        if (at[0] == ' ' && (wordBytes.bits[at[1]] & WORD_BYTE_ENDS_BLANK)) {
            EXPECT_EQ(kind, PEL_TOK_SPACE) << "at " << pos << " of " << text;
            EXPECT_EQ(len, 1) << "at " << pos << " of " << text;
        }
        if (at[0] == '\n' && (wordBytes.bits[at[1]] & WORD_BYTE_ENDS_LINE)) {
            EXPECT_EQ(kind, PEL_TOK_LINE_BREAK) << "at " << pos << " of " << text;
            EXPECT_EQ(len, 1) << "at " << pos << " of " << text;
        }
        if ((wordBytes.bits[at[0]] & WORD_BYTE_MARK) && (wordBytes.bits[at[1]] & WORD_BYTE_ENDS_SENTENCE)) {
            EXPECT_EQ(kind, PEL_TOK_SENTENCE_END) << "at " << pos << " of " << text;
            EXPECT_EQ(len, 1) << "at " << pos << " of " << text;
        }
        if (mode == 0 && (wordBytes.bits[at[0]] & WORD_BYTE_STARTS)) {
            EXPECT_EQ(kind, PEL_TOK_WORD) << "at " << pos << " of " << text;
            int inside = 1;
            while (inside + 1 < GENERIC_TOKEN_BUFFER && (wordBytes.bits[at[inside]] & WORD_BYTE_INSIDE)) ++inside;
            const uchar stop = at[inside];
            if (inside + 1 < GENERIC_TOKEN_BUFFER &&
                ((wordBytes.bits[stop] & WORD_BYTE_ENDS) ||
                 ((stop == '.' || stop == '!') && (wordBytes.bits[at[inside + 1]] & WORD_BYTE_ENDS_SENTENCE)))) {
                EXPECT_EQ(len, inside) << "at " << pos << " of " << text;
            }
        }
        std::string covered = text.substr(pos, len);
        std::string written = reinterpret_cast<char*>(out);
        bool textless = kind == PEL_TOK_SENTENCE_END || (kind == PEL_TOK_PUNCT && written.empty());
        EXPECT_EQ(written, textless ? "" : covered) << "at " << pos << " of " << text;
        tokens.push_back({kind, covered});
        pos += len;
    }
    return tokens;
}

enum : int { PARA = 301, EOS = 302, WORD = 303, PUNCT = 304, LINE = 305, SPACE = 306, BAD = -1 };

struct ScanCase {
    const char* what;
    LangCode lang;
    uchar mode;
    std::string text;
    std::vector<Tok> tokens;
};

class GenericTokenizer : public ::testing::TestWithParam<ScanCase> {};

TEST_P(GenericTokenizer, GivesTheTokensOfEachFamily) {
    const ScanCase& c = GetParam();
    EXPECT_EQ(Scan(c.text, c.lang, c.mode), c.tokens) << c.what;
}

const ScanCase kCases[] = {
    {"sentence ends, mode 0", 1, 0, "Why? Because.",
     {{WORD, "Why"}, {EOS, "?"}, {SPACE, " "}, {WORD, "Because"}, {EOS, "."}}},
    {"full stop leading a word", 1, 0, "end.)", {{WORD, "end"}, {WORD, ".)"}}},
    {"sentence end inside a word", 1, 0, "e.g. v1.2", {{WORD, "e.g"}, {EOS, "."}, {SPACE, " "}, {WORD, "v1.2"}}},
    {"numbers and punctuation, mode 1", 1, 1, "U2 3.14abc -- x",
     {{WORD, "U2"}, {SPACE, " "}, {WORD, "3.14"}, {WORD, "abc"}, {SPACE, " "}, {PUNCT, "--"}, {SPACE, " "}, {WORD, "x"}}},
    {"number forms, mode 1", 1, 1, "1,000.50 2x 5.,7 8., 9...",
     {{WORD, "1,000.50"}, {SPACE, " "}, {WORD, "2x"}, {SPACE, " "}, {WORD, "5.,7"}, {SPACE, " "}, {WORD, "8"},
      {PUNCT, ".,"}, {SPACE, " "}, {WORD, "9"}, {PUNCT, "..."}}},
    {"punctuation runs, mode 1", 1, 1, "(a)... b",
     {{PUNCT, "("}, {WORD, "a"}, {PUNCT, ")..."}, {SPACE, " "}, {WORD, "b"}}},
    {"accents and apostrophes, mode 0", 6, 0, "L'été s'achève.",
     {{WORD, "L'été"}, {SPACE, " "}, {WORD, "s'achève"}, {EOS, "."}}},
    {"accents and apostrophes, mode 1", 6, 1, "L'été",
     {{WORD, "L"}, {PUNCT, "'"}, {WORD, "été"}}},
    {"opening question mark", 11, 0, "¿Qué? Sí",
     {{PUNCT, "¿"}, {WORD, "Qué"}, {EOS, "?"}, {SPACE, " "}, {WORD, "Sí"}}},
    {"Cyrillic, mode 0", 23, 0, "Привет, мир!",
     {{WORD, "Привет,"}, {SPACE, " "}, {WORD, "мир"}, {EOS, "!"}}},
    {"Cyrillic, mode 1", 23, 1, "Привет, мир!",
     {{WORD, "Привет"}, {PUNCT, ","}, {SPACE, " "}, {WORD, "мир"}, {EOS, "!"}}},
    {"Greek, mode 1", 19, 1, "Καλημέρα κόσμε", {{WORD, "Καλημέρα"}, {SPACE, " "}, {WORD, "κόσμε"}}},
    {"Arabic question mark", 25, 0, "مرحبا بالعالم؟",
     {{WORD, "مرحبا"}, {SPACE, " "}, {WORD, "بالعالم"}, {EOS, "؟"}}},
    {"Thai: one character each", 27, 0, "สวัสดี",
     {{WORD, "ส"}, {WORD, "ว"}, {WORD, "ั"}, {WORD, "ส"}, {WORD, "ด"}, {WORD, "ี"}}},
    {"Hangul", 13, 0, "한국 어", {{WORD, "한"}, {WORD, "국"}, {SPACE, " "}, {WORD, "어"}}},
    {"kana", 14, 0, "ひらカナー", {{WORD, "ひ"}, {WORD, "ら"}, {WORD, "カ"}, {WORD, "ナ"}, {WORD, "ー"}}},
    {"ideographs", 15, 0, "一二。", {{WORD, "一"}, {WORD, "二"}, {EOS, "。"}}},
    {"ideographic space", 14, 0, "日\u3000本", {{WORD, "日"}, {SPACE, "\u3000"}, {WORD, "本"}}},
    {"mixed scripts, mode 0", 1, 0, "abc日本def", {{WORD, "abc日本def"}}},
    {"mixed scripts, mode 1", 1, 1, "abc日本def", {{WORD, "abc"}, {WORD, "日"}, {WORD, "本"}, {WORD, "def"}}},
    {"fullwidth Latin", 1, 1, "ＡＢ１ x", {{WORD, "ＡＢ１"}, {SPACE, " "}, {WORD, "x"}}},
    {"emoji", 1, 0, "hi 😀!", {{WORD, "hi"}, {SPACE, " "}, {WORD, "😀"}, {EOS, "!"}}},
    {"emoji inside a word, mode 1", 1, 1, "a😀b", {{WORD, "a"}, {WORD, "😀"}, {WORD, "b"}}},
    {"line breaks", 1, 0, "a\n\nb\r\nc \nd\n \ne",
     {{WORD, "a"}, {PARA, "\n\n"}, {WORD, "b"}, {LINE, "\r\n"}, {WORD, "c"}, {SPACE, " "}, {LINE, "\n"},
      {WORD, "d"}, {LINE, "\n"}, {SPACE, " "}, {LINE, "\n"}, {WORD, "e"}}},
    {"line separator and next line", 1, 0, "a\u2028b\xC2\x85", {{WORD, "a"}, {LINE, "\u2028"}, {WORD, "b"}, {LINE, "\xC2\x85"}}},
    {"white space run", 1, 0, " \t\xC2\xA0x", {{SPACE, " \t\xC2\xA0"}, {WORD, "x"}}},
    {"broken sequence inside a word", 1, 0, "ab\xC3z", {{WORD, "ab"}, {BAD, "\xC3"}, {WORD, "z"}}},
    {"stray bytes decode as one-byte characters", 1, 0, "\xFF\x80", {{WORD, "\xFF\x80"}}},
    {"truncated sequence at the end", 1, 1, "ab\xE6\x97", {{WORD, "ab"}, {BAD, "\xE6"}, {SPACE, "\x97"}}},
    {"NUL inside the buffer ends the scan", 1, 0, std::string("ab\0cd", 5), {{WORD, "ab"}}},
};

INSTANTIATE_TEST_SUITE_P(Families, GenericTokenizer, ::testing::ValuesIn(kCases));

class NoLeadingTokenizer : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = std::make_unique<DriverTables>(UTF8_Tables());
        SetUpNoLeading("71");  // 'q'
    }
    void TearDown() override { UTF8_PublishTables(*saved_); }
    std::unique_ptr<DriverTables> saved_;
};

TEST_F(NoLeadingTokenizer, CannotLeadAWordAndEndsANumber) {
    EXPECT_EQ(Scan("qa 7q1", 1, 1),
              (std::vector<Tok>{{PUNCT, "q"}, {WORD, "a"}, {SPACE, " "}, {WORD, "7"}, {PUNCT, "q"}, {WORD, "1"}}));
    // A possible sentence end followed by such a character ends a word.
    EXPECT_EQ(Scan("a.q", 1, 0), (std::vector<Tok>{{WORD, "a"}, {WORD, ".q"}}));
    EXPECT_EQ(IsLeadAlnum(1, 'q'), 0);
    EXPECT_EQ(UTF8_IsLeadAlnum('q'), 0);
    EXPECT_EQ(IsAlnum(1, 'q'), 1);
}

// ASCII made white space by the character classes ends a word, on the
// table's path as on the other (Scan checks both).
TEST_F(NoLeadingTokenizer, AsciiMadeWhiteSpaceEndsAWord) {
    SetUpCtype("5F", UNITAB_SPACE);  // '_'
    EXPECT_EQ(Scan("snake_case", 1, 0), (std::vector<Tok>{{WORD, "snake"}, {SPACE, "_"}, {WORD, "case"}}));
}

// The blank, sentence marks and the line feed made other classes change
// which of them are tokens of their own; the shortcuts for them follow
// (Scan checks the table's against the scanner).
TEST_F(NoLeadingTokenizer, BlanksMarksAndLineFeedsOfOtherClasses) {
    SetUpCtype("5F", UNITAB_SPACE);  // '_' after a blank
    EXPECT_EQ(Scan("a _b", 1, 0), (std::vector<Tok>{{WORD, "a"}, {SPACE, " _"}, {WORD, "b"}}));
    SetUpCtype("20", UNITAB_PUNCT);  // a blank that is no white space
    EXPECT_EQ(Scan("a b", 1, 0), (std::vector<Tok>{{WORD, "a b"}}));
    EXPECT_EQ(Scan(" b", 1, 0), (std::vector<Tok>{{WORD, " b"}}));
    SetUpCtype("20", UNITAB_SPACE);
    SetUpCtype("2E", UNITAB_SYMBOL);  // '.'
    EXPECT_EQ(Scan("a. b!\n", 1, 0),
              (std::vector<Tok>{{WORD, "a"}, {WORD, "."}, {SPACE, " "}, {WORD, "b"}, {EOS, "!"}, {LINE, "\n"}}));
    SetUpCtype("0A", UNITAB_SYMBOL);  // '\n'
    EXPECT_EQ(Scan("a\nb \nc", 1, 0), (std::vector<Tok>{{WORD, "a\nb"}, {SPACE, " "}, {WORD, "\n"}, {WORD, "c"}}));
    SetUpCtype("0A", UNITAB_ALPHA);  // a line feed that may lead a word
    EXPECT_EQ(Scan("a!\nb", 1, 0), (std::vector<Tok>{{WORD, "a!\nb"}}));
}

TEST(GenericTokenizerLimits, LongRunsAreCutBelow250Bytes) {
    std::string letters(300, 'x');
    std::vector<Tok> tokens = Scan(letters, 1, 0);
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].text.size(), 249u);
    EXPECT_EQ(tokens[1].text.size(), 51u);

    // A multi-byte character that would reach 250 bytes starts the next token.
    std::string cyrillic;
    for (int i = 0; i < 130; ++i) cyrillic += "ж";
    tokens = Scan(cyrillic, 23, 1);
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].text.size(), 248u);

    std::string spaces(260, ' ');
    tokens = Scan(spaces, 1, 0);
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].kind, SPACE);
    EXPECT_EQ(tokens[0].text.size(), 249u);
}

TEST(GenericTokenizerLimits, EmptyAndNullTexts) {
    uchar out[GENERIC_TOKEN_BUFFER] = {'z'};
    int len = 9, kind = 0;
    UTF8_GetAGenericToken(1, U(""), len, kind, out, 0);
    EXPECT_EQ(len, 0);
    EXPECT_EQ(kind, GENERIC_TOKEN_NONE);
    EXPECT_EQ(out[0], 0);
    UTF8_GetAGenericToken(1, nullptr, len, kind, out, 1);
    EXPECT_EQ(len, 0);
}

TEST(CharacterPredicates, ForeignCharacters) {
    const struct {
        LangCode lang;
        unsigned c;
        int foreign;
    } cases[] = {
        {19, 'a', 1},     {1, 0x03B1, 1},   {1, 'a', 0},      {19, 0x03B1, 0},  {19, 0x1F00, 0},
        {14, 0x3042, 0},  {14, 'a', 1},     {14, 0xFF21, 1},  {27, 0x0E01, 0},  {13, 0xAC00, 0},
        {23, 0x0430, 0},  {33, 0x0500, 0},  {23, 'a', 1},     {25, 0x0627, 0},  {25, 0x05D0, 1},
        {26, 0x05D0, 0},  {1, 0xFF21, 0},   {1, 0x2014, 1},   {1, 0x0E01, 1},   {1, 0, 1},
        {14, 0, 1},       {1, 0x1F600, 1},  {14, 0x1F600, 1}, {30, 0x00E9, 0},  {36, 0x0627, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UTF8_IsForeignChar(c.lang, c.c), c.foreign) << c.lang << " " << std::hex << c.c;
    }
    EXPECT_EQ(UTF8_IsForeignWord(1, U("abc")), 0);
    EXPECT_EQ(UTF8_IsForeignWord(1, U("")), 1);
    EXPECT_EQ(UTF8_IsForeignWord(1, U("\xC3")), 1);
    EXPECT_EQ(UTF8_IsForeignWord(19, U("αβ")), 0);
    EXPECT_EQ(UTF8_IsForeignWord(1, U("a\xCE\xB1")), 0);  // only the first character counts
}

TEST(CharacterPredicates, Classes) {
    const struct {
        unsigned c;
        int newLine, space, symbol, digit, qdDues, eos, possibleEos;
    } cases[] = {
        {'\n', 1, 1, 0, 0, 0, 0, 0},   {'\r', 1, 1, 0, 0, 0, 0, 0},    {0x85, 1, 1, 0, 0, 0, 0, 0},
        {0x2028, 1, 1, 0, 0, 0, 0, 0}, {' ', 0, 1, 0, 0, 0, 0, 0},     {0x3000, 0, 1, 0, 0, 0, 0, 0},
        {'a', 0, 0, 0, 0, 0, 0, 0},    {'7', 0, 0, 0, 1, 0, 0, 0},     {0xFF10, 0, 0, 0, 1, 0, 0, 0},
        {'?', 0, 0, 0, 0, 1, 0, 1},    {'!', 0, 0, 0, 0, 0, 0, 1},     {'.', 0, 0, 0, 0, 0, 0, 1},
        {0xBF, 0, 0, 0, 0, 1, 0, 0},   {0x061F, 0, 0, 0, 0, 1, 1, 1},  {0x3002, 0, 0, 0, 0, 0, 1, 1},
        {0xFF1F, 0, 0, 0, 0, 1, 1, 1}, {'$', 0, 0, 1, 0, 0, 0, 0},     {0x4E00, 0, 0, 1, 0, 0, 0, 0},
        {0x0E01, 0, 0, 1, 0, 0, 0, 0}, {0x2014, 0, 0, 0, 0, 0, 0, 0},  {0x2190, 0, 0, 1, 0, 0, 0, 0},
        {0x1F600, 0, 0, 1, 0, 0, 0, 0}, {0xFF21, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.c);
        EXPECT_EQ(IsNewLine(c.c), c.newLine);
        EXPECT_EQ(IsSpace(c.c), c.space);
        EXPECT_EQ(IsSymbol(c.c), c.symbol);
        EXPECT_EQ(IsDigit(c.c), c.digit);
        EXPECT_EQ(IsQdDues(c.c), c.qdDues);
        EXPECT_EQ(IsEOSen(c.c), c.eos);
        EXPECT_EQ(IsPossibleEOSen(c.c), c.possibleEos);
    }
    EXPECT_EQ(IsDecimalPoint('.') + IsDecimalPoint(',') + IsDecimalPoint(';'), 2);
    EXPECT_EQ(IsDictionaryBased(27), 1);
    EXPECT_EQ(IsDictionaryBased(1), 0);
}

TEST(CharacterPredicates, LeadingAndAlphanumeric) {
    const struct {
        LangCode lang;
        unsigned c;
        int lead, alnum;
    } cases[] = {
        {1, 'a', 1, 1},     {1, '7', 1, 1},     {1, '.', 0, 0},      {1, ' ', 0, 0},
        {1, 0x00E9, 1, 1},  {1, 0x00D7, 0, 0},  {1, 0x4E00, 0, 0},   {1, 0x0E01, 0, 0},
        {1, 0xFF21, 1, 1},  {1, 0x1F600, 0, 0}, {23, 0x0436, 1, 1},  {31, 0x0180, 1, 1},
        {37, 0x0561, 1, 1}, {1, '$', 0, 0},     {1, 0x2014, 0, 0},   {1, 0x0300, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lang << " " << std::hex << c.c);
        EXPECT_EQ(IsLeadAlnum(c.lang, c.c), c.lead);
        EXPECT_EQ(IsAlnum(c.lang, c.c), c.alnum);
    }
    EXPECT_EQ(UTF8_IsLeadAlnum(0x10000), 0);
    EXPECT_EQ(UTF8_IsLeadAlnum(0x4E00), 1);  // only the class and the list decide here
}

TEST(CharacterPredicates, FirstCharacterFromTheDictionaryPath) {
    uchar out[8];
    EXPECT_EQ(GetTokenFromDictionary(27, U("สวัสดี"), out), 3);
    EXPECT_STREQ(reinterpret_cast<char*>(out), "ส");
    EXPECT_EQ(GetTokenFromDictionary(27, U("\xE0\xB8"), out), -2);
    EXPECT_EQ(out[0], 0);
}

}  // namespace
