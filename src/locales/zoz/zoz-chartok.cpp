// The generic character tokenizer.
#include "zoz-chartok.h"

#include <cstring>

#include "pel-records.h"
#include "zoz-config.h"
#include "zoz-text.h"
#include "zoz-unitab.h"

namespace {

// The scanner's small helpers are wanted inline in every loop.
#define ZOZ_HOT inline __attribute__((always_inline))

inline unsigned ClassOf(unsigned c) { return c < UNITAB_SIZE ? UTF8_CharClass(c) : ZOZ_CTYPE_ABOVE_BMP; }
inline bool In(unsigned c, unsigned lo, unsigned hi) { return c >= lo && c <= hi; }
inline bool IsThai(unsigned c) { return In(c, 0x0E01, 0x0E7F); }
// Ideographs, kana, Hangul, general punctuation and the other characters
// from U+2000 on, but not the fullwidth forms of ASCII.
inline bool IsWide(unsigned c) { return c >= 0x2000 && !In(c, 0xFF01, 0xFF57); }
inline bool IsLetterOrDigit(unsigned cls) { return (cls & UNITAB_ALPHA) != 0 || cls == UNITAB_DIGIT; }

// One decoded character; n is 0 at the end of the text and negative for a
// byte that does not decode.
struct Char {
    int n;
    unsigned cp;
};

ZOZ_HOT Char Decode(const uchar* p) {
    Char ch{0, 0};
    ch.n = UTF8_GetNextChar(p, nullptr, ch.cp);
    if (ch.n <= 0) ch.cp = 0;
    return ch;
}

// Ranges in which a character leads a token only when it is a letter or a
// digit: accented Latin, Greek, Cyrillic, Hebrew, Arabic, the Indic scripts
// and Vietnamese.
ZOZ_HOT bool InCheckedLeadRange(LangCode lang, unsigned c) {
    if (lang == LANG_OTHER_SCRIPT) return true;
    if (c < 0x00C1) return false;
    if (In(c, 0x00C1, 0x00FF) || In(c, 0x0101, 0x017F) || In(c, 0x0371, 0x03FF) || In(c, 0x0401, 0x04FF) ||
        In(c, 0x0591, 0x05FF) || In(c, 0x0601, 0x06FF) || In(c, 0x0901, 0x0DFF) || In(c, 0x1EA1, 0x1EF9)) {
        return true;
    }
    if (lang == LANG_LATIN_EXT_A) return In(c, 0x0180, 0x024F);
    if (lang == LANG_LATIN_EXT_B) return c == 0x0100 || In(c, 0x0180, 0x024F);
    return false;
}

// The predicates, inlined into the scanner; the exported functions below
// forward to them.
inline int kIsNewLine(unsigned c) { return c == 0x0D || c == 0x0A || c == 0x85 || c == 0x2028; }

inline int kIsSpace(unsigned c) { return c < UNITAB_SIZE && UTF8_CharClass(c) == UNITAB_SPACE; }

inline int kIsSymbol(unsigned c) {
    if (c >= UNITAB_SIZE) return 1;
    unsigned cls = UTF8_CharClass(c);
    // White space from U+2000 on (the wide spaces, the line separator,
    // U+3000, U+FEFF) stays white space rather than becoming a word.
    if (cls == UNITAB_PUNCT || cls == UNITAB_SPACE) return 0;
    if (cls == UNITAB_SYMBOL) return 1;
    return IsWide(c) || IsThai(c);
}

inline int kIsDecimalPoint(unsigned c) { return c == '.' || c == ','; }

inline int kIsDigit(unsigned c) { return ClassOf(c) == UNITAB_DIGIT; }

inline int kIsQdDues(unsigned c) {
    return c == '?' || c == 0x00A1 || c == 0x00BF || c == 0x061F || c == 0xFE56 || c == 0xFF1F;
}

inline int kIsEOSen(unsigned c) {
    switch (c) {
    case 0x201A: case 0x060C: case 0x061F: case 0x2024: case 0x3002:
    case 0xFE52: case 0xFE56: case 0xFE57: case 0xFF01: case 0xFF0C:
    case 0xFF0E: case 0xFF1F: case 0xFF61: case 0xFF64: case 0xFF65:
        return 1;
    default:
        return 0;
    }
}

inline int kIsPossibleEOSen(unsigned c) { return c == '?' || c == '!' || c == '.' || kIsEOSen(c); }

inline int kIsAlnum(LangCode, unsigned c) {
    return (c < 0x2000 || In(c, 0xFF01, 0xFF57)) && !IsThai(c) && IsLetterOrDigit(ClassOf(c));
}

ZOZ_HOT int kUtf8IsLeadAlnum(unsigned c) {
    if (c >= UNITAB_SIZE) return 0;
    unsigned cls = UTF8_CharClass(c);
    return cls != UNITAB_PUNCT && cls != UNITAB_SPACE && !UTF8_IsNoLeading(c);
}

ZOZ_HOT int kIsLeadAlnum(LangCode lang, unsigned c) {
    if (!kUtf8IsLeadAlnum(c) || kIsSymbol(c)) return 0;
    if (InCheckedLeadRange(lang, c)) return IsLetterOrDigit(ClassOf(c));
    return 1;
}

// What the scanner asks first about a token's first character, as bits; 0
// for the common case, a character that starts a word or punctuation.
constexpr unsigned T_SYMBOL = 1, T_NEWLINE = 2, T_SPACE = 4, T_QDDUES = 8, T_POSSIBLE_END = 16;

// The traits of ASCII characters that do not depend on the classes in force.
struct AsciiTraits {
    unsigned char of[0x80];
    constexpr AsciiTraits() : of() {
        of['\n'] = of['\r'] = T_NEWLINE;
        of['?'] = T_QDDUES | T_POSSIBLE_END;
        of['!'] = of['.'] = T_POSSIBLE_END;
    }
};
constexpr AsciiTraits kAsciiTraits;

inline unsigned TraitsOf(unsigned c) {
    if (c < 0x80) {
        unsigned cls = UTF8_CharClass(c);
        return kAsciiTraits.of[c] | (cls == UNITAB_SYMBOL ? T_SYMBOL : 0) | (cls == UNITAB_SPACE ? T_SPACE : 0);
    }
    if (c > 0x00BF && c < 0x060C) {
        // Accented Latin, Greek, Cyrillic, Armenian, Hebrew: no newline, '?'
        // or sentence end among them, and none is wide.
        unsigned cls = UTF8_CharClass(c);
        return (cls == UNITAB_SYMBOL ? T_SYMBOL : 0) | (cls == UNITAB_SPACE ? T_SPACE : 0);
    }
    return (kIsSymbol(c) ? T_SYMBOL : 0) | (kIsNewLine(c) ? T_NEWLINE : 0) | (kIsSpace(c) ? T_SPACE : 0) |
           (kIsQdDues(c) ? T_QDDUES : 0) | (kIsPossibleEOSen(c) ? T_POSSIBLE_END : 0);
}

// Copies a token of len bytes and terminates it.  Short tokens go as two
// overlapping fixed-size copies, which read only the token's own bytes.
inline void CopyToken(uchar* out, const uchar* src, int len) {
    if (len >= 8 && len <= 16) {
        std::memcpy(out, src, 8);
        std::memcpy(out + len - 8, src + len - 8, 8);
    } else if (len >= 4 && len < 8) {
        std::memcpy(out, src, 4);
        std::memcpy(out + len - 4, src + len - 4, 4);
    } else if (len >= 2 && len < 4) {
        std::memcpy(out, src, 2);
        std::memcpy(out + len - 2, src + len - 2, 2);
    } else if (len == 1) {
        out[0] = src[0];
    } else if (len > 16) {
        std::memcpy(out, src, len);
    }
    out[len] = '\0';
}

// A scan in progress: the token is src[0..used).
class Scan {
public:
    explicit Scan(const uchar* src, int first) : src_(src), used_(first) {}
    int used() const { return used_; }
    Char Next() const { return Decode(src_ + used_); }
    Char After(const Char& ch) const { return Decode(src_ + used_ + ch.n); }
    // Whether ch is a character that still fits the token buffer.
    bool Fits(const Char& ch) const { return ch.n > 0 && used_ + ch.n < GENERIC_TOKEN_BUFFER; }
    void Take(const Char& ch) { used_ += ch.n; }
    void GiveBack(int n) { used_ -= n; }
    uchar Last() const { return src_[used_ - 1]; }
    // Takes the run of ASCII characters for which take(byte) holds, as far as
    // the token buffer allows.  Returns the ASCII byte it stopped at, or -1
    // when it stopped at the end, a non-ASCII byte or the buffer's limit.
    template <class Take>
    int TakeAscii(Take take) {
        int used = used_;  // kept in a register through the run
        int stop = -1;
        while (used + 1 < GENERIC_TOKEN_BUFFER) {
            uchar b = src_[used];
            if (static_cast<uchar>(b - 1) >= 0x7F) break;  // the end, or not ASCII
            if (!take(b)) {
                stop = b;
                break;
            }
            ++used;
        }
        used_ = used;
        return stop;
    }

    // TakeAscii over the bytes that a WordByteTable marks inside a word, by
    // table alone.
    int TakeMarked(const uchar* bits) {
        int used = used_;
        while (used + 1 < GENERIC_TOKEN_BUFFER && (bits[src_[used]] & WORD_BYTE_INSIDE)) ++used;
        used_ = used;
        const uchar b = src_[used];
        return used + 1 < GENERIC_TOKEN_BUFFER && static_cast<uchar>(b - 1) < 0x7F ? b : -1;
    }

private:
    const uchar* src_;
    int used_;
};

int ScanNewLines(Scan& scan, unsigned first) {
    int lineFeeds = first == 0x0A;
    for (Char d = scan.Next(); scan.Fits(d) && kIsNewLine(d.cp); d = scan.Next()) {
        lineFeeds += d.cp == 0x0A;
        scan.Take(d);
    }
    return lineFeeds >= 2 ? PEL_TOK_PARAGRAPH : PEL_TOK_LINE_BREAK;
}

void ScanSpaces(Scan& scan) {
    // A line break ends a run of blanks, so that it becomes a break token.
    for (;;) {
        if (scan.TakeAscii([](uchar b) { return b != '\n' && b != '\r' && UTF8_CharClass(b) == UNITAB_SPACE; }) >= 0) {
            return;  // an ASCII character that is no blank
        }
        Char d = scan.Next();
        if (!scan.Fits(d) || !kIsSpace(d.cp) || kIsNewLine(d.cp)) return;
        scan.Take(d);
    }
}

// ASCII characters that never end a word: no white space, no '?' and no
// possible sentence end.
inline bool InsideAsciiWord(uchar b) {
    // One branch per byte: the tests are combined bitwise.
    return (b != '?') & (b != '!') & (b != '.') & (UTF8_CharClass(b) != UNITAB_SPACE);
}

void ScanWord(LangCode lang, Scan& scan, const uchar* wordBytes) {
    for (;;) {
        int stop = wordBytes ? scan.TakeMarked(wordBytes) : scan.TakeAscii(InsideAsciiWord);
        if (stop == '?' || (stop >= 0 && UTF8_CharClass(stop) == UNITAB_SPACE)) return;
        Char d = scan.Next();
        if (!scan.Fits(d)) return;
        if (kIsSpace(d.cp)) return;
        // Accented Latin, Greek, Cyrillic, Armenian and Hebrew letters hold no
        // '?' and no sentence end: only white space stops the word there.
        if (d.cp > 0x00BF && d.cp < 0x060C) {
            scan.Take(d);
            continue;
        }
        if (kIsQdDues(d.cp)) return;
        if (kIsPossibleEOSen(d.cp)) {
            Char e = scan.After(d);
            if (e.n <= 0 || !kIsLeadAlnum(lang, e.cp)) return;
        }
        scan.Take(d);
    }
}

// Whether d continues a number; after the first decimal point only digits
// and decimal points do.
inline bool InNumber(LangCode lang, unsigned d, bool& afterPoint) {
    if (kIsDecimalPoint(d)) {
        afterPoint = true;
        return true;
    }
    return afterPoint ? kIsDigit(d) : kIsLeadAlnum(lang, d);
}

void ScanNumber(LangCode lang, Scan& scan) {
    bool afterPoint = false;
    for (;;) {
        if (scan.TakeAscii([&](uchar b) { return InNumber(lang, b, afterPoint); }) >= 0) return;
        Char d = scan.Next();
        if (!scan.Fits(d) || !InNumber(lang, d.cp, afterPoint)) return;
        scan.Take(d);
    }
}

void ScanAlnum(LangCode lang, Scan& scan) {
    for (;;) {
        if (scan.TakeAscii([](uchar b) { return IsLetterOrDigit(UTF8_CharClass(b)); }) >= 0) return;
        Char d = scan.Next();
        if (!scan.Fits(d) || !kIsAlnum(lang, d.cp)) return;
        scan.Take(d);
    }
}

inline bool InPunct(LangCode lang, unsigned d) {
    return !(kIsSymbol(d) || kIsAlnum(lang, d) || kIsSpace(d) || kIsEOSen(d));
}

void ScanPunct(LangCode lang, Scan& scan) {
    for (;;) {
        if (scan.TakeAscii([lang](uchar b) { return InPunct(lang, b); }) >= 0) return;
        Char d = scan.Next();
        if (!scan.Fits(d) || !InPunct(lang, d.cp)) return;
        scan.Take(d);
    }
}

}  // namespace

int IsNewLine(unsigned c) { return kIsNewLine(c); }
int IsSpace(unsigned c) { return kIsSpace(c); }
int IsSymbol(unsigned c) { return kIsSymbol(c); }
int IsDecimalPoint(unsigned c) { return kIsDecimalPoint(c); }
int IsDigit(unsigned c) { return kIsDigit(c); }
int IsQdDues(unsigned c) { return kIsQdDues(c); }
int IsEOSen(unsigned c) { return kIsEOSen(c); }
int IsPossibleEOSen(unsigned c) { return kIsPossibleEOSen(c); }
int IsAlnum(LangCode lang, unsigned c) { return kIsAlnum(lang, c); }
int UTF8_IsLeadAlnum(unsigned c) { return kUtf8IsLeadAlnum(c); }
int IsLeadAlnum(LangCode lang, unsigned c) { return kIsLeadAlnum(lang, c); }

namespace {

inline int kIsForeignChar(LangCode lang, unsigned c) {
    if (c == 0 || c >= UNITAB_SIZE) return 1;
    switch (lang) {
    case LANG_KOREAN: case LANG_JAPANESE: case LANG_SIMPLIFIED_CHINESE:
    case LANG_TRADITIONAL_CHINESE: case LANG_THAI:
        return !(IsWide(c) || IsThai(c));
    case LANG_GREEK:
        return !(In(c, 0x0370, 0x03FF) || In(c, 0x1F00, 0x1FFF));
    case LANG_RUSSIAN: case LANG_CYRILLIC:
        return !In(c, 0x0400, 0x052F);
    case LANG_ARABIC:
        return !In(c, 0x0600, 0x06FF);
    case LANG_HEBREW:
        return !In(c, 0x0590, 0x05FF);
    default:
        return In(c, 0x0370, 0x03FF) || In(c, 0x0400, 0x052F) || In(c, 0x0590, 0x05FF) ||
               In(c, 0x0600, 0x06FF) || IsThai(c) || In(c, 0x1F00, 0x1FFF) || IsWide(c);
    }
}

}  // namespace

int UTF8_IsForeignChar(LangCode lang, unsigned c) { return kIsForeignChar(lang, c); }

int UTF8_IsForeignWord(LangCode lang, const uchar* text) {
    Char first = Decode(text);
    return first.n < 0 || kIsForeignChar(lang, first.cp);
}

int IsDictionaryBased(LangCode lang) { return lang == LANG_THAI; }

int GetTokenFromDictionary(LangCode, const uchar* text, uchar* out) {
    unsigned cp = 0;
    out[0] = '\0';
    return UTF8_GetNextChar(text, out, cp);
}

WordByteTable::WordByteTable(LangCode lang) : bits() {
    const bool blankIsSpace = UTF8_CharClass(' ') == UNITAB_SPACE;
    const bool lineFeedBreaks = UTF8_CharClass('\n') != UNITAB_SYMBOL;
    bits[0] = WORD_BYTE_ENDS | (blankIsSpace ? WORD_BYTE_ENDS_BLANK : 0) | (lineFeedBreaks ? WORD_BYTE_ENDS_LINE : 0) |
              WORD_BYTE_ENDS_SENTENCE;
    for (unsigned b = 1; b < 0x80; ++b) {
        const unsigned cls = UTF8_CharClass(b);
        const bool space = cls == UNITAB_SPACE;
        const bool lineBreak = b == '\n' || b == '\r';
        unsigned flags = (InsideAsciiWord(static_cast<uchar>(b)) ? WORD_BYTE_INSIDE : 0) |
                         (TraitsOf(b) == 0 ? WORD_BYTE_STARTS : 0) | (b == '?' || space ? WORD_BYTE_ENDS : 0) |
                         (blankIsSpace && (lineBreak || !space) ? WORD_BYTE_ENDS_BLANK : 0) |
                         (lineFeedBreaks && !lineBreak ? WORD_BYTE_ENDS_LINE : 0) |
                         ((space || lineBreak) && !kIsLeadAlnum(lang, b) ? WORD_BYTE_ENDS_SENTENCE : 0) |
                         ((b == '.' || b == '!' || b == '?') && cls != UNITAB_SYMBOL && !space ? WORD_BYTE_MARK : 0);
        bits[b] = static_cast<uchar>(flags);
    }
}

int ScanAGenericToken(LangCode lang, const uchar* src, int& kind, uchar mode, bool& textless,
                      const uchar* wordBytes) {
    textless = false;
    // A blank alone, the most frequent token of running text: white space,
    // and the next byte ends the run (the end, a line break, ASCII that is
    // no white space), as the run's scan below would find.
    if (src != nullptr && src[0] == ' ') {
        const uint8_t* classes = glb_CharClasses.load(std::memory_order_acquire);
        const uchar next = src[1];
        if (classes[' '] == UNITAB_SPACE && next < 0x80 &&
            (next == 0 || next == '\n' || next == '\r' || classes[next] != UNITAB_SPACE)) {
            kind = PEL_TOK_SPACE;
            return 1;
        }
    }
    Char c = Decode(src);
    if (c.n <= 0) {
        kind = GENERIC_TOKEN_NONE;
        return c.n;
    }
    unsigned t = TraitsOf(c.cp);
    Scan scan(src, c.n);
    if (t & T_SYMBOL) {
        kind = PEL_TOK_WORD;  // ideographs, kana, Hangul, Thai, symbols: one character each
    } else if (t & T_NEWLINE) {
        kind = ScanNewLines(scan, c.cp);
    } else if (t & T_SPACE) {
        ScanSpaces(scan);
        kind = PEL_TOK_SPACE;
    } else {
        // Only '?' and the sentence ends look at the character that follows.
        if (t != 0) {
            Char d = scan.Next();
            if ((t & T_QDDUES) && d.n > 0 && kIsLeadAlnum(lang, d.cp)) {
                kind = PEL_TOK_PUNCT;
                textless = true;
                return c.n;
            }
            if ((t & T_POSSIBLE_END) && (d.n == 0 || (d.n > 0 && (kIsSpace(d.cp) || kIsNewLine(d.cp))))) {
                kind = PEL_TOK_SENTENCE_END;
                textless = true;
                return c.n;
            }
        }
        kind = PEL_TOK_WORD;
        if (mode == 0) {
            ScanWord(lang, scan, wordBytes);
        } else if (kIsDigit(c.cp)) {
            ScanNumber(lang, scan);
            // Decimal points at the end of a number are not part of it.
            while (scan.used() > c.n && kIsDecimalPoint(scan.Last())) scan.GiveBack(1);
        } else if (kIsLeadAlnum(lang, c.cp)) {
            ScanAlnum(lang, scan);
        } else {
            ScanPunct(lang, scan);
            kind = PEL_TOK_PUNCT;
        }
    }
    return scan.used();
}

uchar* UTF8_GetAGenericToken(LangCode lang, const uchar* src, int& len, int& kind, uchar* out, uchar mode) {
    out[0] = '\0';
    bool textless = false;
    len = ScanAGenericToken(lang, src, kind, mode, textless);
    if (len > 0 && !textless) CopyToken(out, src, len);
    return out;
}
