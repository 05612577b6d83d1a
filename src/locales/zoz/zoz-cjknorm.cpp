// CJK normalization: numerals, okurigana, prolonged sound marks, Hanzi.
#include "zoz-cjknorm.h"

namespace {

struct Numeral {
    unsigned code;
    unsigned value;
};

// Numeral characters and their digits; power characters and their powers.
const Numeral DIGITS[] = {
    {0x3007, 0}, {0x4E00, 1}, {0x4E8C, 2}, {0x4E09, 3}, {0x56DB, 4},
    {0x4E94, 5}, {0x516D, 6}, {0x4E03, 7}, {0x516B, 8}, {0x4E5D, 9},
};
const Numeral POWERS[] = {
    {0x5341, 1}, {0x767E, 2}, {0x5343, 3}, {0x4E07, 4}, {0x842C, 4},
    {0x5104, 8}, {0x4EBF, 8}, {0x5146, 12}, {0x4EAC, 16},
};
const unsigned TEN = 0x5341;
const unsigned ZERO = 0x3007;

bool IsIdeograph(unsigned c) {
    return (c >= 0x3400 && c <= 0x4DFF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF);
}
bool IsKana(unsigned c) { return c >= 0x3040 && c <= 0x30FF; }

// Shared end of the two dropping conversions: a form only when something
// was dropped and something is left.
int FinishDropped(unsigned walked, unsigned* out, unsigned& count) {
    if (count > 0 && count < walked) {
        out[count] = 0;
        return 1;
    }
    count = 0;
    out[0] = 0;
    return 0;
}

}  // namespace

unsigned getLatinDigit(unsigned c) {
    for (const Numeral& d : DIGITS) {
        if (d.code == c) return '0' + d.value;
    }
    return 0;
}

unsigned getPower(unsigned c) {
    for (const Numeral& p : POWERS) {
        if (p.code == c) return p.value;
    }
    return 0;
}

bool addInDigit(unsigned digit, unsigned* out, unsigned& count) {
    if (count >= CJK_NUMBER_MAX) return false;
    out[count++] = digit;
    return true;
}

bool putInPower(unsigned power, unsigned* out, unsigned& count) {
    if (power > CJK_NUMBER_MAX - count) return false;
    for (unsigned i = 0; i < power; ++i) out[count++] = '0';
    return true;
}

bool addInNumber(unsigned digit, unsigned power, unsigned* out, unsigned& count) {
    if (count == 0) return addInDigit(digit, out, count) && putInPower(power, out, count);
    if (power >= count) return putInPower(power, out, count);  // scales the number so far
    unsigned at = count - power - 1;
    if (at == 0) {
        count = 0;
    } else {
        out[at] = digit;
    }
    return true;
}

int getLatinNumberEquiv(const unsigned* in, unsigned n, unsigned* out, unsigned& count) {
    count = 0;
    bool positional = false;
    unsigned largest = 0;  // largest power placed so far
    bool ok = true;
    unsigned i = 0;
    while (ok && i < n && in[i] != 0) {
        unsigned c = in[i];
        unsigned digit = getLatinDigit(c);
        unsigned power = getPower(c);
        if (digit != 0) {
            // The powers that follow place the digit, as long as they stay
            // within the largest power placed so far.
            unsigned place = 0;
            unsigned j = i + 1;
            for (; j < n && in[j] != 0; ++j) {
                unsigned p = getPower(in[j]);
                if (p == 0) break;
                positional = true;
                if (place + p > largest) break;
                place += p;
            }
            ok = positional ? addInNumber(digit, place, out, count) : addInDigit(digit, out, count);
            i = j;
        } else if (c == TEN && i + 1 < n && in[i + 1] != ZERO && getLatinDigit(in[i + 1]) != 0) {
            unsigned units = getLatinDigit(in[i + 1]);
            if (positional) {
                ok = addInNumber('1', 1, out, count) && addInNumber(units, 0, out, count);
            } else {
                ok = addInDigit('1', out, count) && addInDigit(units, out, count);
            }
            if (largest == 0) largest = 1;
            i += 2;
        } else if (power != 0) {
            positional = true;
            ok = addInNumber('1', power, out, count);
            if (power > largest) largest = power;
            ++i;
        } else {
            ++i;
        }
    }
    if (!ok) count = 0;
    return count > 0 ? 1 : 0;
}

int getKanjiOkuriganaEquiv(const unsigned* in, unsigned n, unsigned* out, unsigned& count) {
    count = 0;
    unsigned i = 0;
    for (; i < n && in[i] != 0; ++i) {
        if (IsIdeograph(in[i])) {
            out[count++] = in[i];
        } else if (!IsKana(in[i])) {
            count = 0;
            out[0] = 0;
            return 0;
        }
    }
    return FinishDropped(i, out, count);
}

int getProlongedSoundKanaEquiv(const unsigned* in, unsigned n, unsigned* out, unsigned& count) {
    count = 0;
    unsigned i = 0;
    for (; i < n && in[i] != 0; ++i) {
        if (in[i] == 0xFF70) {
            count = 0;
            out[0] = 0;
            return 0;
        }
        if (in[i] != 0x30FC) out[count++] = in[i];
    }
    return FinishDropped(i, out, count);
}

int convertHanzi(const unsigned* in, unsigned n, unsigned* out, const uint16_t* const* table) {
    int replaced = 0;
    unsigned i = 0;
    for (; i < n && in[i] != 0; ++i) {
        unsigned c = in[i];
        const uint16_t* page = c <= 0xFFFF ? table[c >> 8] : nullptr;
        unsigned to = page != nullptr ? page[c & 0xFF] : 0;
        if (to != 0) replaced = 1;
        out[i] = to != 0 ? to : c;
    }
    for (; i < n; ++i) out[i] = 0;
    return replaced;
}

int getNewKanjiEquiv(const unsigned* in, unsigned n, unsigned* out) {
    return convertHanzi(in, n, out, TRAD2SIMPTABLE);
}

int getSimplifiedHanziEquiv(const unsigned* in, unsigned n, unsigned* out) {
    return convertHanzi(in, n, out, TRAD2SIMPTABLE);
}

int getTraditionalHanziEquiv(const unsigned* in, unsigned n, unsigned* out) {
    return convertHanzi(in, n, out, SIMP2TRADTABLE);
}
