// The static code tables and code-point maps: their entry counts, the
// kit's differences from the published code pages, and map buckets.
#include "cjk-converter.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

using namespace ostrale;

// Counts the cells that are not zero, zero being the mark for a code with no mapping. The table is
// taken by reference so that its length comes from its type; a pointer would not compile here.
template <class T, size_t n>
size_t filled(const T (&table)[n])
{
    size_t count = 0;
    for (const T& v : table)
        count += v != 0;
    return count;
}

// Looks for a value from U+E000 to U+F8FF, the private use area of the basic plane, and stops at
// the first one. Empty cells are zero and so never count.
template <class T, size_t n>
bool any_private_use(const T (&table)[n])
{
    for (const T& v : table)
        if (v >= 0xE000 && v <= 0xF8FF)
            return true;
    return false;
}

TEST(CjkTables, DecodingCounts)
{
    // The decoder splits this code page over two tables, so only the sum of the two can be held
    // against one total.
    EXPECT_EQ(21770u, filled(euc_cn_to_unicode::non_cjk_mapping_table) +
                          filled(euc_cn_to_unicode::gbk_mapping_table));
    EXPECT_EQ(17046u, filled(uhc_to_unicode::uhc_mapping_table));
    EXPECT_FALSE(any_private_use(euc_cn_to_unicode::non_cjk_mapping_table));
    EXPECT_FALSE(any_private_use(euc_cn_to_unicode::gbk_mapping_table));
    EXPECT_FALSE(any_private_use(uhc_to_unicode::uhc_mapping_table));
    EXPECT_FALSE(any_private_use(big5_to_unicode::big5_mapping_table));
}

// JIS0208.TXT's 6,879 characters and the 13 empty row-3 cells the decoder
// fills; JIS0212.TXT's 6,067.
TEST(CjkTables, JisDecodingCounts)
{
    euc_jp_to_unicode jis;
    size_t jis0208 = 0, jis0212 = 0;
    // Walks the whole 94 by 94 grid, 8,836 cells for each set. These decoders answer U+FFFD for an
    // empty cell, so that value is tested here and not zero.
    for (unsigned r = 0x21; r <= 0x7E; ++r)
        for (unsigned c = 0x21; c <= 0x7E; ++c) {
            jis0208 += jis.map_jis0208_to_unicode(r, c).code() != 0xFFFD;
            jis0212 += jis.map_jis0212_to_unicode(r, c).code() != 0xFFFD;
        }
    EXPECT_EQ(6879u + 13u, jis0208);
    EXPECT_EQ(6067u, jis0212);
}

// Each code packs a row and a cell: 0x2140 is row 0x21, cell 0x40. The rows that expect 0xFFFD are
// cells that must stay empty.
TEST(CjkTables, JisCellsWhereMappingsDiffer)
{
    euc_jp_to_unicode jis;
    const struct {
        unsigned code, value;
    } cells[] = {
        {0x2140, 0x005C}, {0x2141, 0x301C}, {0x2142, 0x2016}, {0x215D, 0x2212},
        {0x2171, 0x00A2}, {0x2172, 0x00A3}, {0x224C, 0x00AC}, {0x2138, 0x4EDD},
        {0x233A, 0xFF1A}, {0x2340, 0xFF20}, {0x235B, 0xFF3B}, {0x2360, 0xFF40},
        {0x7426, 0x7199}, {0x2D21, 0xFFFD}, {0x7521, 0xFFFD}, {0x4F54, 0xFFFD},
    };
    for (const auto& c : cells)
        EXPECT_EQ(c.value, jis.map_jis0208_to_unicode(c.code >> 8, c.code & 0xFF).code())
            << std::hex << c.code;
    EXPECT_EQ(0x007Eu, jis.map_jis0212_to_unicode(0x22, 0x37).code());
    EXPECT_EQ(0x02D8u, jis.map_jis0212_to_unicode(0x22, 0x2F).code());
    EXPECT_EQ(0x040Fu, jis.map_jis0212_to_unicode(0x27, 0x4E).code());
    EXPECT_EQ(0xFFFDu, jis.map_jis0212_to_unicode(0x6D, 0x64).code());
}

// Reads one cell of the linear Big5 table, which keeps 256 places for each lead byte: 0xA240 is at
// index 0x100. Codes below 0xA140 must not be passed, as the unsigned subtraction would wrap to an
// index far outside the table.
unsigned big5(unsigned code)
{
    return big5_to_unicode::big5_mapping_table[code - 0xA140];
}

// A value of 0 demands that the cell be empty. Because the table is linear, 0xA1FF has a cell of
// its own between 0xA1FE and 0xA240, and it is checked too.
TEST(CjkTables, Big5DifferencesFromCodePage950)
{
    const struct {
        unsigned code, value;
    } changes[] = {
        {0xA145, 0x2022}, {0xA14E, 0xFF64}, {0xA15A, 0xFF3F}, {0xA1C2, 0x203E},
        {0xA1C3, 0},      {0xA1C5, 0},      {0xA1E3, 0x223C}, {0xA1F2, 0x2641},
        {0xA1F3, 0x2609}, {0xA1FE, 0x2571}, {0xA1FF, 0x2572}, {0xA240, 0},
        {0xA241, 0xFF0F}, {0xA242, 0xFF3C}, {0xA244, 0x00A5}, {0xA246, 0x00A2},
        {0xA247, 0x00A3}, {0xA3E1, 0},
    };
    for (const auto& c : changes)
        EXPECT_EQ(c.value, big5(c.code)) << std::hex << c.code;
}

// 249 codes of 0xC6A1..0xC7FC in runs; 0xC7FD, 0xC7FE and row 0xC8 empty.
TEST(CjkTables, Big5KanaCyrillicAndNumeralBlock)
{
    size_t block = 0;
    // Counts straight through the gaps between trail byte ranges as well, so those cells must be
    // empty for the total to hold: 94 codes from 0xC6A1, 63 from 0xC740 and 92 from 0xC7A1 make
    // 249.
    for (unsigned code = 0xC6A1; code <= 0xC8FE; ++code)
        block += big5(code) != 0;
    EXPECT_EQ(249u, block);
    // Checks the ends of each run, so a shift inside one shows up. 0xC6F8 to 0xC6FE take seven
    // katakana from U+30A1, which is why 0xC740 continues at 0x30A1 + 7.
    const struct {
        unsigned code, value;
    } runs[] = {
        {0xC6A1, 0x30FE}, {0xC6A3, 0x309E}, {0xC6A4, 0x3005}, {0xC6A5, 0x3041},
        {0xC6F7, 0x3093}, {0xC6F8, 0x30A1}, {0xC740, 0x30A1 + 7},
        {0xC7B0, 0x30F6}, {0xC7B1, 0x0414}, {0xC7B3, 0x0401}, {0xC7BA, 0x041C},
        {0xC7BB, 0x0423}, {0xC7CE, 0x0451}, {0xC7E8, 0x044F}, {0xC7E9, 0x2460},
        {0xC7F2, 0x2469}, {0xC7F3, 0x2474}, {0xC7FC, 0x247D}, {0xC7FD, 0},
        {0xC7FE, 0},      {0xC8A1, 0},
    };
    for (const auto& r : runs)
        EXPECT_EQ(r.value, big5(r.code)) << std::hex << r.code;
}

TEST(CjkTables, EncodingArrayCounts)
{
    EXPECT_EQ(6763u, filled(unicode_to_euc_cn::gb_mapping_table));
    EXPECT_EQ(6752u, filled(unicode_to_euc_cn::low_gbk_mapping_table));
    EXPECT_EQ(6816u, filled(unicode_to_euc_cn::middle_gbk_mapping_table));
    EXPECT_EQ(571u, filled(unicode_to_euc_cn::high_gbk_mapping_table));
    EXPECT_EQ(13061u, filled(unicode_to_big5::big5_mapping_table));
    EXPECT_EQ(4620u, filled(unicode_to_uhc::uhc_mapping_table));
    // 11,172 is 19 × 21 × 28, every precomposed Hangul syllable, so this table may have no empty
    // cell among them.
    EXPECT_EQ(11172u, filled(unicode_to_uhc::hangul_mapping_table));
    EXPECT_EQ(6356u, filled(unicode_to_jis::jis0208_mapping_table));
    EXPECT_EQ(5801u, filled(unicode_to_jis::jis0212_mapping_table));
}

struct map_count {
    const char* label;
    size_t entries;
    unsigned buckets;
};

// Pins the bucket count as well as the size, so a change in how the map grows fails even when the
// entries are right. The label tells which map failed.
void expect_map(const code_point_map& map, const map_count& expected)
{
    EXPECT_EQ(expected.entries, map.size()) << expected.label;
    EXPECT_EQ(expected.buckets, map.bucket_count()) << expected.label;
}

TEST(CjkTables, CodePointMapsAfterConstruction)
{
    unicode_to_euc_cn gbk(false);
    unicode_to_big5 big5_encoder;
    unicode_to_uhc uhc;
    unicode_to_euc_jp jis;
    // In each row the buckets outnumber the entries: 642 entries sit in 769 buckets, while 868 are
    // already in 1,543.
    expect_map(gbk.code_map(), {"GBK", 868, 1543});
    expect_map(big5_encoder.code_map(), {"Big5", 642, 769});
    expect_map(uhc.code_map(), {"UHC", 900, 1543});
    expect_map(jis.jis0208_map(), {"JIS X 0208", 179, 193});
    expect_map(jis.jis0212_map(), {"JIS X 0212", 240, 389});
}

// Gives 0 for an absent code point. It uses find on a const map, so asking cannot add an entry and
// disturb the sizes checked elsewhere.
unsigned lookup(const code_point_map& map, unsigned c)
{
    code_point_map::const_iterator found = map.find(c);
    return found != map.end() ? (*found).second : 0;
}

TEST(CjkTables, CodePointMapEntries)
{
    unicode_to_euc_cn gbk(false);
    unicode_to_big5 big5_encoder;
    unicode_to_uhc uhc;
    unicode_to_euc_jp jis;
    // The rows hold references to maps inside the four encoders above, so those must be declared
    // first and outlive the array.
    const struct {
        const code_point_map& map;
        unsigned c, code;  // code 0: absent
    } entries[] = {
        {gbk.code_map(), 0x3000, 0xA1A1},
        {gbk.code_map(), 0x00B7, 0xA1A4},
        {gbk.code_map(), 0x2014, 0xA1AA},
        {gbk.code_map(), 0xF92C, 0},
        {big5_encoder.code_map(), 0xFF0C, 0xA141},
        {big5_encoder.code_map(), 0xFF3F, 0xA1C4},
        {big5_encoder.code_map(), 0x2571, 0xA2AC},
        {big5_encoder.code_map(), 0x2572, 0xA2AD},
        {big5_encoder.code_map(), 0xFA0C, 0xC94A},
        {big5_encoder.code_map(), 0xFA0D, 0xDDFC},
        {big5_encoder.code_map(), 0x2574, 0},
        {big5_encoder.code_map(), 0x02CD, 0},
        {uhc.code_map(), 0xF900, 0xCBD0},
        {uhc.code_map(), 0xCD5F, 0xACA0},
        {uhc.code_map(), 0x20AC, 0},
        {jis.jis0208_map(), 0x301C, 0x2141},
        {jis.jis0208_map(), 0x005C, 0x2140},
        {jis.jis0208_map(), 0xFF3C, 0},
        {jis.jis0208_map(), 0xFF5E, 0},
        {jis.jis0212_map(), 0x02D8, 0x222F},
        {jis.jis0212_map(), 0x007E, 0x2237},
        {gbk.code_map(), 0x1F600, 0},
        {uhc.code_map(), 0xFFFFFFFE, 0},
    };
    for (const auto& e : entries)
        EXPECT_EQ(e.code, lookup(e.map, e.c)) << std::hex << e.c;
}

// The encoders look up ideographs and kana before the maps; that gives
// the maps' answers only while the maps keep out of those ranges.
TEST(CjkTables, JisMapsAgreeWithTheDirectLookups)
{
    unicode_to_euc_jp jis;
    for (const auto& e : jis.jis0208_map()) {
        EXPECT_EQ(e.second, jis.get_jis0208_char(e.first)) << std::hex << e.first;
        // Leaves U+3094 to U+30A0 open to the map, since the direct kana ranges end at U+3093 and
        // start again at U+30A1. An entry for U+309B is allowed, one for U+3042 is not.
        EXPECT_FALSE(e.first >= 0x3041 && e.first <= 0x30F6 &&
                     (e.first <= 0x3093 || e.first >= 0x30A1))
            << std::hex << e.first;
    }
    // This map must keep out of more: the kana range without a gap, the ideographs, and U+0402 to
    // U+045F.
    for (const auto& e : jis.jis0212_map()) {
        EXPECT_EQ(e.second, jis.get_jis0212_char(e.first)) << std::hex << e.first;
        EXPECT_FALSE(e.first >= 0x3041 && e.first <= 0x30F6) << std::hex << e.first;
        EXPECT_FALSE(e.first >= 0x4E00 && e.first <= 0x9FA5) << std::hex << e.first;
        EXPECT_FALSE(e.first >= 0x0402 && e.first <= 0x045F) << std::hex << e.first;
    }
}

}  // namespace
