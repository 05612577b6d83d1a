// The compiled-in property tables: spot values of Unicode 3.2.0, the
// literal range ends, case partners and their exceptions.
#include "ostrale-character-utils.h"

#include <gtest/gtest.h>

namespace {

typedef ostrale::unicode_character_utils utils;

TEST(CharacterCategories, Values)
{
    // Where neighbouring codes share a category, the table may hold it at the two range ends
    // alone: 0x4E00 and 0x9FA5 give 5, but 0x4E01 between them gives 0. A zero therefore does not
    // prove that a character is unassigned.
    const struct {
        unsigned c, category;
    } cases[] = {
        {'A', 1},      {'a', 2},      {0x1C5, 3},    {'0', 9},
        {0x20, 23},    {0x2028, 24},  {0x2029, 25},  {0x09, 26},
        {0xFEFF, 27},  {0x20AC, 20},  {0xFFFD, 22},  {0x4E00, 5},
        {0x9FA5, 5},   {0x4E01, 0},   {0xAC00, 5},   {0xAC01, 0},
        {0xD7A3, 5},   {0xD800, 28},  {0xD801, 0},   {0xDBFF, 28},
        {0xE000, 29},  {0xE001, 0},   {0xF8FF, 29},  {0xFFFF, 0},
        {0x220, 1},    {0x221, 0},    {0xAD, 13},    {0x200B, 23},
        {0x3400, 5},   {0x4DB5, 5},   {0x3401, 0},   {0x205F, 23},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.category, utils::char_attribute_array[c.c]) << std::hex
                                                                 << c.c;
    EXPECT_EQ(65536u, utils::CHAR_ATTR_ARRAY_SIZE);
    EXPECT_EQ(65536u, utils::CASE_ARRAY_SIZE);
}

TEST(CharacterCategories, UnassignedCount)
{
    // The totals guard entries that the spot values miss: 65536 - 53901 leaves 11635 codes with a
    // category. One entry lost and another gained would still cancel out.
    unsigned zeros = 0, partners = 0;
    for (unsigned c = 0; c < utils::CHAR_ATTR_ARRAY_SIZE; ++c) {
        zeros += utils::char_attribute_array[c] == 0;
        partners += utils::case_array[c] != 0;
    }
    EXPECT_EQ(53901u, zeros);
    EXPECT_EQ(1428u, partners);
}

TEST(CasePartners, Values)
{
    // Zero means no partner, as for 0xDF. 0x3C2 and 0x3F2 both name 0x3A3, which has room for one
    // partner, so the relation cannot be symmetric.
    const struct {
        unsigned c, partner;
    } cases[] = {
        {0x41, 0x61},     {0x61, 0x41},     {0xFF, 0x178},   {0x178, 0xFF},
        {0xDF, 0},        {0x1C4, 0x1C6},   {0x1C6, 0x1C4},  {0x2160, 0x2170},
        {0x24D0, 0x24B6}, {0x10A0, 0},      {0x130, 0x69},   {0x131, 0x49},
        {0x17F, 0x53},    {0xB5, 0x39C},    {0x1C5, 0x1C6},  {0x345, 0x399},
        {0x3C2, 0x3A3},   {0x3F2, 0x3A3},   {0x212A, 0x6B},  {0x212B, 0xE5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.partner, utils::case_array[c.c]) << std::hex << c.c;
}

TEST(CasePartners, TwentyFourDoNotReturn)
{
    unsigned exceptions = 0;
    for (unsigned c = 0; c < utils::CASE_ARRAY_SIZE; ++c) {
        unsigned p = utils::case_array[c];
        // 0x1C5 counts here: its partner is 0x1C6, whose own partner is 0x1C4. The test for zero
        // keeps codes without a partner out of the count.
        exceptions += p != 0 && utils::case_array[p] != c;
    }
    EXPECT_EQ(24u, exceptions);
}

TEST(CharacterUppercase, Values)
{
    EXPECT_TRUE(utils::is_uppercase('A'));
    EXPECT_TRUE(utils::is_uppercase(0x1C5));
    EXPECT_FALSE(utils::is_uppercase('a'));
    EXPECT_FALSE(utils::is_uppercase(0xDF));
    // Having a case partner is not enough: 0x2160 has 0x2170 and is still not uppercase.
    EXPECT_FALSE(utils::is_uppercase(0x2160));
    // The tables end at 0xFFFF, so larger codes give false whatever their case; 0x1D400 is a
    // mathematical capital A.
    EXPECT_FALSE(utils::is_uppercase(0x10000));
    EXPECT_FALSE(utils::is_uppercase(0x1D400));
    EXPECT_FALSE(utils::is_uppercase(0xFFFFFFFF));
}

}  // namespace
