// Generator of the driver's character table (src/locales/zoz/zoz-unitab-data.cpp).
//
// Built and run by the build target regenerate_tables; by hand:
//   g++ -std=c++17 -O2 tools/gen_unitab.cpp -o /tmp/gen_unitab -licui18n -licuuc
//   /tmp/gen_unitab src/locales/zoz
// (the argument is the directory the table is written into).
//
// For each of the 65536 code points of the Basic Multilingual Plane the table
// holds a class byte, accent-folded upper and lower forms, a collation
// position and the ordinal column (the code point at each position).  The
// character properties, case mappings and canonical decompositions come from
// the installed ICU; the output is a pure function of its data.
//
// Class (class_of): letters 0x21 upper / 0x22 lower / 0x20 caseless (marks
// too), numbers 0x04, controls, blanks and format characters 0x08,
// punctuation 0x10, symbols, surrogates, private use and unassigned 0x40;
// U+0080 is 0x22.
// Upper and lower (fold): the simple case mapping, then for a letter with
// case its canonical base letter (É -> E) or the letter of a stroke letter.
//
// Collation order (build_order), over the Unicode 3.0 repertoire; characters
// added later only pad sections up to their fixed starts, in code order:
//       0  U+0000-U+0020, '-', U+007F, U+0080, U+0081-U+00A0
//      68  the other blanks and format characters, combining diacritics
//     186  punctuation and symbols of ASCII, Latin-1 and Windows-1252 in
//          ICU's root collation order (U+3000, U+FFFF, '_', ',' and '.' at
//          fixed places, U+03CF last)
//     269  digits, then 1/4 1/2 3/4
//     282  Latin letter groups A..Z (capital, small, then the letters folding
//          to them in code order; Æ æ close A, ß closes S), the other Latin
//          letters
//    1223  Greek letter groups (Mu, mu and final sigma close them), the rest
//          of Greek
//    1579  Cyrillic letter groups, the rest of Cyrillic, the letters and marks
//          of the other alphabets, each followed by its presentation forms
//    4917  Hangul syllables, then every other code point below U+3042
//   23562  from U+3042 on in code order: kana, ideographs (each followed by
//          its compatibility ideographs), Yi, surrogates, private use, the
//          compatibility characters, fullwidth Latin letters in pairs,
//          U+FFFE last
// The ordinal column inverts the order but for positions 1508, 1509, 1510
// and 268, which hold U+03BC, U+03C2, U+03CF and U+039C.

#include <unicode/uchar.h>
#include <unicode/uvernum.h>
#include <unicode/ucol.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 0x10000;

[[noreturn]] void die(const char* what, long a = 0, long b = 0) {
  std::fprintf(stderr, "gen_unitab: %s (%lx, %lx)\n", what, a, b);
  std::exit(1);
}

bool in_repertoire(UChar32 c) {
  UVersionInfo v;
  u_charAge(c, v);
  bool assigned = u_charType(c) != U_UNASSIGNED;
  return assigned && (v[0] < 3 || (v[0] == 3 && v[1] == 0));
}

bool is_mark(UChar32 c) {
  int t = u_charType(c);
  return t == U_NON_SPACING_MARK || t == U_COMBINING_SPACING_MARK ||
         t == U_ENCLOSING_MARK;
}

bool is_letter(UChar32 c) {
  int t = u_charType(c);
  return t >= U_UPPERCASE_LETTER && t <= U_OTHER_LETTER;
}

bool is_cased_letter(UChar32 c) {
  int t = u_charType(c);
  return t == U_UPPERCASE_LETTER || t == U_LOWERCASE_LETTER ||
         t == U_TITLECASE_LETTER;
}

const UNormalizer2* nfd() {
  static const UNormalizer2* n = [] {
    UErrorCode e = U_ZERO_ERROR;
    const UNormalizer2* p = unorm2_getNFDInstance(&e);
    if (U_FAILURE(e)) die("no NFD data");
    return p;
  }();
  return n;
}

// First code point of the full canonical decomposition of c, when everything
// after it is a combining mark (É -> E, Ǻ -> A, Kelvin sign -> K,
// U+F900 -> U+8C48); otherwise c itself.  Hangul syllables keep themselves:
// their jamo are letters, not marks.
UChar32 canonical_base(UChar32 c) {
  UChar src[2];
  int32_t sl = 0;
  U16_APPEND_UNSAFE(src, sl, c);
  UChar out[32];
  UErrorCode e = U_ZERO_ERROR;
  int32_t ol = unorm2_normalize(nfd(), src, sl, out, 32, &e);
  if (U_FAILURE(e) || ol == 0) return c;
  UChar32 first;
  U16_GET(out, 0, 0, ol, first);
  for (int32_t i = U16_LENGTH(first); i < ol;) {
    UChar32 x;
    U16_NEXT(out, i, ol, x);
    if (!is_mark(x)) return c;
  }
  return first;
}

// Latin letters with a stroke across that Unicode does not decompose but that
// fold to their letter like an accented one does.
const std::map<UChar32, UChar32> kStrokeLetters = {
    {0x0110, 'D'}, {0x0111, 'd'},  // Đ đ
    {0x0166, 'T'}, {0x0167, 't'},  // Ŧ ŧ
};

UChar32 mapped(const std::map<UChar32, UChar32>& m, UChar32 c) {
  auto it = m.find(c);
  return it == m.end() ? c : it->second;
}

// Base letter used for the upper and lower fields: the canonical base, or the
// letter of a stroke letter.  Only letters with case fold; caseless
// characters (compatibility ideographs, marks, symbols) keep themselves.
UChar32 fold(UChar32 c) {
  if (!is_cased_letter(c)) return c;
  return mapped(kStrokeLetters, canonical_base(c));
}

// ---------------------------------------------------------------------------
// Class byte.
enum : uint8_t {
  kUpper = 0x01, kLower = 0x02, kDigit = 0x04, kSpace = 0x08,
  kPunct = 0x10, kAlpha = 0x20, kSymbol = 0x40,
};

uint8_t class_of(UChar32 c) {
  if (c == 0x80) return kAlpha | kLower;  // kept as the engine has always seen it
  if (c >= 0xD800 && c <= 0xF8FF) return kSymbol;  // surrogates, private use
  switch (u_charType(c)) {
    case U_UPPERCASE_LETTER:
    case U_TITLECASE_LETTER: return kAlpha | kUpper;
    case U_LOWERCASE_LETTER: return kAlpha | kLower;
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
    case U_NON_SPACING_MARK:        // marks belong to the letters they modify
    case U_COMBINING_SPACING_MARK:
    case U_ENCLOSING_MARK: return kAlpha;
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:           // Roman numerals, U+3007
    case U_OTHER_NUMBER: return kDigit;  // superscripts, fractions, circled numbers
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SPACE_SEPARATOR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR: return kSpace;
    case U_DASH_PUNCTUATION:
    case U_START_PUNCTUATION:
    case U_END_PUNCTUATION:
    case U_CONNECTOR_PUNCTUATION:
    case U_OTHER_PUNCTUATION:
    case U_INITIAL_PUNCTUATION:
    case U_FINAL_PUNCTUATION: return kPunct;
    default: return kSymbol;        // symbols, unassigned code points
  }
}

// ---------------------------------------------------------------------------
// Collation order.
//
// The order is built section by section.  A section that starts at a fixed
// position is reached by padding with fillers (code points below U+3042 that
// are outside the repertoire, in code order); a section that runs past the
// next start stops the generator.  A few characters have fixed positions
// inside their section (kAnchors); the others flow around them.
struct Anchor { int pos; UChar32 cp; };
const Anchor kAnchors[] = {
    {33, '-'}, {34, 0x7F}, {35, 0x80},
    {186, 0x3000}, {188, 0xFFFF}, {189, '_'}, {191, ','}, {200, '.'},
    {268, 0x03CF},
    {1508, 0x039C}, {1509, 0x03BC}, {1510, 0x03C2},
    {65535, 0xFFFE},
};
// Section starts.
constexpr int kIgnorableStart = 68, kPunctStart = 186, kDigitStart = 269;
constexpr int kLatinStart = 282, kGreekStart = 1223, kCyrillicStart = 1579;
constexpr int kHangulStart = 4917, kKanaStart = 23562;

struct Order {
  std::array<int32_t, kSize> at;      // position -> code point
  std::array<int32_t, kSize> pos;     // code point -> position
  std::array<int32_t, kSize> anchor;  // position -> anchored code point
  std::vector<bool> anchored = std::vector<bool>(kSize, false);
  int next = 0;
  std::vector<UChar32> fillers;
  size_t filler_next = 0;

  Order() {
    at.fill(-1);
    pos.fill(-1);
    anchor.fill(-1);
    for (const Anchor& a : kAnchors) {
      anchor[a.pos] = a.cp;
      anchored[a.cp] = true;
    }
  }
  bool placed(UChar32 c) const { return pos[c] >= 0; }
  void put_at(int p, UChar32 c) {
    if (at[p] >= 0 || pos[c] >= 0) die("slot or code point used twice", p, c);
    at[p] = c;
    pos[c] = p;
  }
  void flush_anchors() {
    while (next < kSize && anchor[next] >= 0) {
      put_at(next, anchor[next]);
      ++next;
    }
  }
  // Appends c unless it is anchored or already placed.
  void add(UChar32 c) {
    if (anchored[c] || placed(c)) return;
    flush_anchors();
    put_at(next++, c);
    flush_anchors();
  }
  void pad_to(int start, const char* section) {
    flush_anchors();
    if (next > start) die(section, next, start);
    int padded = 0;
    while (next < start) {
      while (filler_next < fillers.size() && placed(fillers[filler_next]))
        ++filler_next;
      if (filler_next == fillers.size()) die("out of fillers", next);
      add(fillers[filler_next++]);
      ++padded;
    }
    std::fprintf(stderr, "section %-12s starts at %5d after %3d fillers\n",
                 section, start, padded);
  }
};

// Characters of the repertoire at U+F900 and above whose canonical
// decomposition begins with a letter: they sort right after that letter
// (compatibility ideographs after their unified ideograph, Hebrew
// presentation forms after their Hebrew letter).
std::map<UChar32, std::vector<UChar32>> presentation_forms() {
  std::map<UChar32, std::vector<UChar32>> m;
  for (UChar32 c = 0xF900; c < kSize; ++c) {
    if (!in_repertoire(c)) continue;
    UChar32 b = canonical_base(c);
    if (b != c && is_letter(b)) m[b].push_back(c);
  }
  return m;
}

// A letter followed by its presentation forms.
void add_with_forms(Order& o, UChar32 c,
                    const std::map<UChar32, std::vector<UChar32>>& forms) {
  o.add(c);
  auto it = forms.find(c);
  if (it != forms.end())
    for (UChar32 f : it->second) o.add(f);
}

// Letter groups of one alphabet: for each capital of [first, last] with its
// small letter at +delta: the capital, the small letter, then every other
// character of the repertoire whose base letter is one of the two, in code
// order.  Base letter here: canonical base, stroke letters, and long s,
// whose upper form is S.
void add_letter_groups(Order& o, UChar32 first, UChar32 last, int delta,
                       const std::vector<UChar32>& skip) {
  static const std::map<UChar32, UChar32> kLongS = {{0x017F, 's'}};
  std::map<UChar32, std::vector<UChar32>> members;
  for (UChar32 c = 0x80; c < kSize; ++c) {
    if (!in_repertoire(c) || (c >= 0xFF00 && c <= 0xFFEF)) continue;
    const UChar32 b = mapped(kLongS, mapped(kStrokeLetters, canonical_base(c)));
    if (b == c) continue;
    UChar32 cap = (b >= first + delta && b <= last + delta) ? b - delta : b;
    if (cap >= first && cap <= last) members[cap].push_back(c);
  }
  for (UChar32 cap = first; cap <= last; ++cap) {
    if (!in_repertoire(cap) ||
        std::find(skip.begin(), skip.end(), cap) != skip.end())
      continue;
    o.add(cap);
    o.add(cap + delta);
    for (UChar32 m : members[cap]) o.add(m);
  }
}

// Every not yet placed character of the repertoire in [lo, hi] that pred
// accepts, in code order.
template <class Pred>
void add_range(Order& o, UChar32 lo, UChar32 hi, Pred pred,
               const std::map<UChar32, std::vector<UChar32>>* forms = nullptr) {
  for (UChar32 c = lo; c <= hi; ++c) {
    if (o.placed(c) || !in_repertoire(c) || !pred(c)) continue;
    if (forms) add_with_forms(o, c, *forms);
    else o.add(c);
  }
}

Order build_order() {
  Order o;
  auto forms = presentation_forms();
  for (UChar32 c = 0; c < 0x3042; ++c)
    if (!in_repertoire(c)) o.fillers.push_back(c);

  // Controls, the blank and the Latin-1 controls, in code order.
  for (UChar32 c = 0; c <= 0x20; ++c) o.add(c);
  for (UChar32 c = 0x81; c <= 0xA0; ++c) o.add(c);

  // Further ignorable characters: the other blanks and invisible format
  // characters, then the combining diacritical marks.
  o.pad_to(kIgnorableStart, "ignorable");
  add_range(o, 0x2000, 0x202F, [](UChar32 c) { return class_of(c) == kSpace; });
  o.add(0xFEFF);
  add_range(o, 0x0300, 0x036F, is_mark);

  // Punctuation and symbols of ASCII, Latin-1 and Windows-1252 (with the
  // superscript digits), in the root collation order of ICU.
  o.pad_to(kPunctStart, "punctuation");
  {
    std::vector<UChar32> set;
    auto want = [](UChar32 c) {
      uint8_t k = class_of(c);
      return k == kPunct || k == kSymbol || c == 0xB9 || c == 0xB2 || c == 0xB3 ||
             c == 0x02C6 || c == 0x02DC || c == 0xAD;
    };
    for (UChar32 c = 0x21; c <= 0xFF; ++c)
      if (c != 0x7F && (c < 0x80 || c > 0xA0) && want(c)) set.push_back(c);
    const UChar32 cp1252[] = {0x20AC, 0x201A, 0x201E, 0x2026, 0x2020, 0x2021,
                              0x02C6, 0x2030, 0x2039, 0x2018, 0x2019, 0x201C,
                              0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
                              0x203A};
    set.insert(set.end(), std::begin(cp1252), std::end(cp1252));
    UErrorCode e = U_ZERO_ERROR;
    UCollator* coll = ucol_open("", &e);
    if (U_FAILURE(e)) die("no root collator");
    auto key = [&](UChar32 c) {
      UChar s[2] = {0, 0};
      int32_t n = 0;
      U16_APPEND_UNSAFE(s, n, c);
      return std::pair<std::array<UChar, 2>, int32_t>{{s[0], s[1]}, n};
    };
    std::stable_sort(set.begin(), set.end(), [&](UChar32 a, UChar32 b) {
      auto ka = key(a), kb = key(b);
      UCollationResult r =
          ucol_strcoll(coll, ka.first.data(), ka.second, kb.first.data(), kb.second);
      return r == UCOL_LESS || (r == UCOL_EQUAL && a < b);
    });
    ucol_close(coll);
    for (UChar32 c : set) o.add(c);
  }

  // Digits, then the vulgar fractions of Latin-1.
  o.pad_to(kDigitStart, "digits");
  for (UChar32 c = '0'; c <= '9'; ++c) o.add(c);
  o.add(0xBC); o.add(0xBD); o.add(0xBE);

  // Latin letters grouped by base letter.  The letters that extend a base
  // letter without folding to it close its group: Æ æ (and Ǣ ǣ Ǽ ǽ, built
  // on them) after A, sharp s after S.
  o.pad_to(kLatinStart, "latin");
  for (UChar32 cap = 'A'; cap <= 'Z'; ++cap) {
    add_letter_groups(o, cap, cap, 0x20, {});
    if (cap == 'A')
      for (UChar32 c : {0x00C6, 0x00E6, 0x01E2, 0x01E3, 0x01FC, 0x01FD}) o.add(c);
    if (cap == 'S') o.add(0xDF);
  }

  // The other Latin letters: Latin-1, the extended Latin blocks, IPA, the
  // modifier letters and spacing modifiers, in code order.
  add_range(o, 0x00AA, 0x02FF, [](UChar32 c) {
    return is_letter(c) || (c >= 0x02B0 && u_charType(c) == U_MODIFIER_SYMBOL);
  });
  add_range(o, 0x1E00, 0x1EFF, is_letter);

  // Greek letters grouped by base letter; Mu, mu and final sigma close them.
  o.pad_to(kGreekStart, "greek");
  add_letter_groups(o, 0x0391, 0x03A9, 0x20, {0x039C});
  o.add(0x039C); o.add(0x03BC); o.add(0x03C2);

  // The rest of the Greek and Greek Extended blocks.
  add_range(o, 0x0370, 0x03FF, [](UChar32) { return true; });
  add_range(o, 0x1F00, 0x1FFF, [](UChar32) { return true; });

  // Cyrillic letters grouped by base letter, the rest of the Cyrillic block,
  // then the letters and marks of the other alphabets in code order, each
  // letter followed by its presentation forms.  Hangul jamo stay in code
  // order with the remaining characters.
  o.pad_to(kCyrillicStart, "cyrillic");
  add_letter_groups(o, 0x0410, 0x042F, 0x20, {});
  add_range(o, 0x0400, 0x052F, [](UChar32 c) { return is_letter(c) || is_mark(c); });
  auto letter_or_mark = [](UChar32 c) { return is_letter(c) || is_mark(c); };
  add_range(o, 0x0530, 0x10FF, letter_or_mark, &forms);
  add_range(o, 0x1200, 0x1DFF, letter_or_mark, &forms);

  // Hangul syllables.
  o.pad_to(kHangulStart, "hangul");
  for (UChar32 c = 0xAC00; c <= 0xD7A3; ++c) o.add(c);

  // Every remaining code point below U+3042 in code order (jamo, the other
  // punctuation and symbols, the blocks of general punctuation, arrows,
  // mathematical operators, ...).
  for (UChar32 c = 0; c < 0x3042; ++c) o.add(c);

  // From the kana on: code order, with the compatibility ideographs after
  // their unified ideograph and the fullwidth Latin letters in pairs
  // (capital, small).  Surrogates and private use come here too.
  o.pad_to(kKanaStart, "kana");
  for (UChar32 c = 0x3042; c < kSize; ++c) {
    if (c >= 0xFF41 && c <= 0xFF5A) continue;
    if (o.placed(c) || o.anchored[c]) continue;
    if (c >= 0xF900 && in_repertoire(c) && canonical_base(c) != c &&
        is_letter(canonical_base(c)))
      continue;  // placed with its base
    add_with_forms(o, c, forms);
    if (c >= 0xFF21 && c <= 0xFF3A) o.add(c + 0x20);
  }
  o.flush_anchors();
  if (o.next != kSize) die("order incomplete", o.next);
  for (UChar32 c = 0; c < kSize; ++c)
    if (!o.placed(c)) die("code point not placed", c);
  return o;
}

// Positions the order must have (checked after the build).
const Anchor kChecks[] = {
    {0, 0x00}, {32, 0x20}, {36, 0x81}, {67, 0xA0},
    {269, '0'}, {278, '9'}, {279, 0xBC}, {281, 0xBE},
    {282, 'A'}, {283, 'a'}, {284, 0xC0}, {289, 0xC5}, {290, 0xE0}, {295, 0xE5},
    {296, 0x100}, {297, 0x101}, {349, 'B'}, {350, 'b'}, {387, 'E'}, {388, 'e'},
    {390, 0xC9}, {394, 0xE9}, {693, 0xDF}, {823, 'Z'}, {824, 'z'},
    {1420, 0x03A3}, {1421, 0x03C3}, {1579, 0x0410}, {1580, 0x0430},
    {4917, 0xAC00}, {23562, 0x3042}, {23658, 0x30A2}, {24520, 0x3400},
    {31176, 0x4E00}, {52367, 0x9FA5}, {55622, 0xD800}, {57670, 0xE000},
    {65314, 0xFF21}, {65315, 0xFF41},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
    return 2;
  }
  const std::string path = std::string(argv[1]) + "/zoz-unitab-data.cpp";
  if (!std::freopen(path.c_str(), "w", stdout)) {
    std::perror(path.c_str());
    return 1;
  }
  Order o = build_order();
  for (const Anchor& a : kChecks)
    if (o.pos[a.cp] != a.pos) die("position check failed", a.cp, o.pos[a.cp]);

  // The ordinal column inverts the order, but for four slots that hold the
  // code point the engine has always been given there.
  std::array<uint16_t, kSize> ordinal;
  for (int p = 0; p < kSize; ++p) ordinal[p] = static_cast<uint16_t>(o.at[p]);
  ordinal[1508] = 0x03BC;
  ordinal[1509] = 0x03C2;
  ordinal[1510] = 0x03CF;
  ordinal[268] = 0x039C;

  std::printf(
      "// Generated by tools/gen_unitab.cpp from the character database of "
      "ICU %s (Unicode %s);\n// do not edit by hand (build target regenerate_tables).\n",
      U_ICU_VERSION, U_UNICODE_VERSION);
  std::printf("// Columns: class, 0, upper, lower, sort, ordinal.\n\n");
  std::printf("#include \"zoz-unitab.h\"\n\n");
  std::printf("UnitabEntry unitab[UNITAB_SIZE] = {\n");
  for (UChar32 c = 0; c < kSize; ++c) {
    UChar32 up = fold(u_toupper(c));
    UChar32 lo = fold(u_tolower(c));
    if (up >= kSize) up = c;  // a form outside the plane cannot be stored
    if (lo >= kSize) lo = c;
    std::printf("{0x%02X,0,0x%04X,0x%04X,%d,0x%04X},%s", class_of(c), up, lo,
                o.pos[c], ordinal[c], (c % 4 == 3) ? "\n" : "");
  }
  std::printf("};\n");
  return 0;
}
