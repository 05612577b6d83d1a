// The character table: its telling rows, the sort permutation and the
// ordinal column.
#include "zoz-unitab.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// cp indexes unitab directly, so each code point listed here must be below UNITAB_SIZE.
struct SortRow {
  unsigned cp;
  unsigned sort;
};

TEST(UnitabSort, NamedPositions) {
  // The rows pin both ends of several runs. Around the letter A, the base pair takes 282 and 283,
  // U+00C0 to U+00C5 run from 284 to 289, and the lowercase forms start at 290.
  const SortRow rows[] = {
      {0x0000, 0},    {0x0020, 32},   {'-', 33},      {0x007F, 34},
      {0x0080, 35},   {0x0081, 36},   {0x00A0, 67},   {0x3000, 186},
      {0xFFFF, 188},  {'_', 189},     {',', 191},     {'.', 200},
      {'0', 269},     {'9', 278},     {0x00BC, 279},  {0x00BD, 280},
      {0x00BE, 281},  {'A', 282},     {'a', 283},     {0x00C0, 284},
      {0x00C5, 289},  {0x00E0, 290},  {0x00E5, 295},  {0x0100, 296},
      {0x0101, 297},  {'B', 349},     {'b', 350},     {'E', 387},
      {'e', 388},     {0x00C9, 390},  {0x00E9, 394},  {0x00DF, 693},
      {'Z', 823},     {'z', 824},     {0x03A3, 1420}, {0x03C3, 1421},
      {0x039C, 1508}, {0x03BC, 1509}, {0x03C2, 1510}, {0x03CF, 268},
      {0x0410, 1579}, {0x0430, 1580}, {0xAC00, 4917}, {0x3042, 23562},
      {0x30A2, 23658}, {0x3400, 24520}, {0x4E00, 31176}, {0x9FA5, 52367},
      {0xD800, 55622}, {0xE000, 57670}, {0xFF21, 65314}, {0xFF41, 65315},
      {0xFFFE, 65535},
  };
  for (const SortRow& r : rows)
    EXPECT_EQ(unitab[r.cp].sort, r.sort) << std::hex << "U+" << r.cp;
  // The rows above name just '0' and '9'; this also holds the digits between them to consecutive
  // slots, so '7' must be at 276.
  for (unsigned d = 0; d < 10; ++d) EXPECT_EQ(unitab['0' + d].sort, 269 + d);
}

TEST(UnitabSort, IsAPermutation) {
  // Sort values index this vector, so they must stay below UNITAB_SIZE. With as many code points
  // as slots, the absence of a duplicate also proves that no slot is left empty.
  std::vector<bool> seen(UNITAB_SIZE, false);
  for (unsigned cp = 0; cp < UNITAB_SIZE; ++cp) {
    ASSERT_FALSE(seen[unitab[cp].sort]) << "sort value used twice: " << unitab[cp].sort;
    seen[unitab[cp].sort] = true;
  }
}

// The ordinal column is read by sort position, not by code point: 'A' sorts at 282, so row 282
// must hold 'A' as its ordinal. Four slots are shifted by one in a cycle: U+039C sorts at 1508,
// yet row 1508 holds U+03BC, the character sorting at 1509.
TEST(UnitabSort, OrdinalInvertsSortBut4Slots) {
  struct { unsigned sort, ordinal; } exceptions[] = {
      {1508, 0x03BC}, {1509, 0x03C2}, {1510, 0x03CF}, {268, 0x039C}};
  for (auto& e : exceptions) EXPECT_EQ(unitab[e.sort].ordinal, e.ordinal);
  for (unsigned cp = 0; cp < UNITAB_SIZE; ++cp) {
    const unsigned s = unitab[cp].sort;
    // The round trip for these slots ends at another member of the cycle, so the equality below
    // would fail.
    if (s == 1508 || s == 1509 || s == 1510 || s == 268) continue;
    ASSERT_EQ(unitab[s].ordinal, cp) << std::hex << "U+" << cp;
  }
}

// Accented letters sit in their base letter's group: after the base pair and
// before the next base letter.
TEST(UnitabSort, AccentedLettersGroupWithTheirBase) {
  const struct { unsigned cp; char base; } rows[] = {
      {0x00C7, 'C'}, {0x00E7, 'C'}, {0x010F, 'D'}, {0x0110, 'D'},
      {0x00D1, 'N'}, {0x00F6, 'O'}, {0x015A, 'S'}, {0x0161, 'S'},
      {0x0166, 'T'}, {0x00FC, 'U'}, {0x0178, 'Y'}, {0x017E, 'Z'},
      {0x1EA0, 'A'}, {0x212B, 'A'}, {0x212A, 'K'},
  };
  for (const auto& r : rows) {
    // The base is given in uppercase even for lowercase accents, because both cases share one
    // group. Its lowercase letter is at lo + 1, so U+1EA0 must fall strictly between 283 ('a') and
    // 349 ('B').
    const unsigned lo = unitab[static_cast<unsigned char>(r.base)].sort;
    // The character after 'Z' in ASCII is no letter, so capital sigma at 1420 serves as the upper
    // bound there.
    const unsigned next = r.base == 'Z' ? unitab[0x03A3].sort
                                        : unitab[static_cast<unsigned char>(r.base + 1)].sort;
    EXPECT_GT(unitab[r.cp].sort, lo + 1) << std::hex << "U+" << r.cp;
    EXPECT_LT(unitab[r.cp].sort, next) << std::hex << "U+" << r.cp;
  }
}

TEST(UnitabSort, CompatibilityIdeographFollowsItsBase) {
  // U+F900 is canonically U+8C48.
  EXPECT_EQ(unitab[0xF900].sort, unitab[0x8C48].sort + 1);
}

// Both columns strip accents along with case, and characters without a mapping return themselves.
// They cannot be chained freely: U+03C2 is its own lower form, but its upper form U+03A3 lowers to
// U+03C3.
TEST(UnitabCase, FoldsAccents) {
  const struct { unsigned cp, upper, lower; } rows[] = {
      {'A', 'A', 'a'},          {'a', 'A', 'a'},          {0x00C9, 'E', 'e'},
      {0x00E9, 'E', 'e'},       {0x00DF, 0x00DF, 0x00DF}, {0x03C2, 0x03A3, 0x03C2},
      {0x03A3, 0x03A3, 0x03C3}, {0x0110, 'D', 'd'},       {0x01FA, 'A', 'a'},
      {0x0419, 0x0418, 0x0438}, {'5', '5', '5'},          {0x4E00, 0x4E00, 0x4E00},
      {0xF900, 0xF900, 0xF900}, {0xD800, 0xD800, 0xD800},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(unitab[r.cp].upper, r.upper) << std::hex << "U+" << r.cp;
    EXPECT_EQ(unitab[r.cp].lower, r.lower) << std::hex << "U+" << r.cp;
  }
}

// Cased letters add 1 (upper) or 2 (lower) to the 0x20 that caseless scripts carry alone. The
// whole byte is compared, so an extra bit fails too.
TEST(UnitabClass, Rows) {
  const struct { unsigned cp; unsigned char cls; } rows[] = {
      {'A', 0x21},    {'z', 0x22},    {0x00E9, 0x22}, {0x4E00, 0x20},
      {0x3042, 0x20}, {0xAC00, 0x20}, {0x0E01, 0x20}, {0x0627, 0x20},
      {'5', 0x04},    {0x00B2, 0x04}, {0x00BD, 0x04}, {0x2160, 0x04},
      {0x2460, 0x04}, {0x3007, 0x04}, {0x0000, 0x08}, {' ', 0x08},
      {0x007F, 0x08}, {0x0085, 0x08}, {0x00A0, 0x08}, {0x2003, 0x08},
      {0x200B, 0x08}, {0x2028, 0x08}, {0x202F, 0x08}, {0x3000, 0x08},
      {0xFEFF, 0x08}, {0x0080, 0x22}, {'.', 0x10},    {0x00BF, 0x10},
      {0x3001, 0x10}, {'+', 0x40},    {0x20AC, 0x40}, {0xD800, 0x40},
      {0xE000, 0x40}, {0xF8FF, 0x40},
  };
  for (const auto& r : rows) EXPECT_EQ(unitab[r.cp].ctype, r.cls) << std::hex << "U+" << r.cp;
  for (unsigned cp = 0; cp < UNITAB_SIZE; ++cp) ASSERT_EQ(unitab[cp].zero, 0);
}

}  // namespace
