// Index files laid out byte by byte in this file, from the format's tables
// and not by any writer, for what the writer never produces: a location
// base in header byte 3 or 7 with the other byte holding something else,
// several charset blocks, an EPS symbol, code arrays in either storage
// form, four-byte addresses with a table of arcs, and the inverse walk's
// a:EPS reading.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "fsm_fixture.h"
#include "fsm_written.h"

namespace ostrale {
namespace {

typedef std::vector<uchar> bytes;
typedef std::vector<std::u32string> texts;

void put16(bytes& b, size_t at, uint v) {
    b[at] = uchar(v >> 8);
    b[at + 1] = uchar(v);
}
void put32(bytes& b, size_t at, uint v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uchar(v >> (24 - 8 * i));
}

// Classes: EPS 0x24 and INSTR 0x28 below the threshold 0x30; NID 0x30,
// TABLELABEL 0x34, filler 0x3C; 'a' 0x40, 'b' 0x44, U+0436 0x48 (all of
// index 0). References: T1 0x04, T2 0x08, inline addresses from 0x0C,
// labels from 0x20.
const uchar eps = 0x24, instr = 0x28, nid = 0x30, tablelabel = 0x34, filler = 0x3C, a = 0x40, b = 0x44,
            zhe = 0x48;

struct layout_case {
    bool long_form;   // four-byte addresses, location base in header byte 7
    bool word_wide;   // code arrays big-endian words (index flags bit 1), else host order
    uint tag_copies;  // entries of a TAGMODE that all name one tag
};

// The machine of code 12, from the start node: a TABLELABEL whose table
// holds a, b and U+0436 (range byte 8).
//   a -> b -> NID -> EPS$      ab : a
//   b$                         b : b
//   U+0436 -> NID -> b$        U+0436 : b
bytes machine(uint w) {
    bytes f;
    auto address = [&](uint target) {  // an inline address of w bytes
        f.push_back(uchar(0x0C + (target >> (8 * (w - 1)))));
        for (uint i = 1; i < w; ++i) f.push_back(uchar(target >> (8 * (w - 1 - i))));
    };
    uint first = 1 + 1 + w + 1;          // start, TABLELABEL, its address, the range byte
    uint entry = 1 + w;                   // label and inline address
    uint after_a = first + 3 * entry;     // a's child list
    uint after_zhe = after_a + 4;         // U+0436's child list
    uint empty = after_zhe + 3;           // b's (empty) child list
    f.push_back(filler);                  // the start node
    f.push_back(tablelabel);              // no sibling, not final
    address(first);
    f.push_back(zhe - a);                 // range byte
    f.push_back(a | 2), address(after_a);
    f.push_back(b | 2 | 1), address(empty);
    f.push_back(zhe), address(after_zhe);
    f.insert(f.end(), {b, nid, uchar(eps | 1), 0});  // a's list
    f.insert(f.end(), {nid, uchar(b | 1), 0});       // U+0436's list
    f.push_back(0);                                  // b's list
    return f;
}

std::string hand_laid(const layout_case& c) {
    const uint base = 8;  // the location of the table block's first byte
    bytes t;
    auto loc = [&t] { return uint(t.size()) + base; };
    // Start-state block, at a location that is a multiple of 4.
    t.resize(36, 0);
    put32(t, 8, 0);  // the machine starts at FSM-block address 0
    t[21] = 0x30;    // diacritic threshold
    t[32] = instr;
    uint vector_loc = loc();
    t.resize(t.size() + 2), put16(t, t.size() - 2, base);
    uint function_loc = loc();
    t.push_back(12);  // highest code
    for (uint code = 1; code <= 12; ++code) t.push_back(code == 12 ? 0 : 255);
    t.push_back(0);  // to an even location
    // Code table: 11 columns (0x20 to 0x48), one row.
    t.resize(t.size() + 2), put16(t, t.size() - 2, 11);
    uint dict_loc = loc();
    for (uint col = 0; col < 11; ++col) {
        uint ch = col == 8 ? 'a' : col == 9 ? 'b' : col == 10 ? 0x436 : 0;
        t.resize(t.size() + 2), put16(t, t.size() - 2, ch);
    }
    // String space: "*DIACRITICS*" (id 1), "TAGMODE" (id 14), "N" (id 22).
    uint string_loc = loc();
    size_t strings_at = t.size();
    t.resize(t.size() + 2);
    auto string = [&t](const std::string& s) {
        t.resize(t.size() + 2), put16(t, t.size() - 2, uint(s.size()));
        for (char ch : s) t.resize(t.size() + 2), put16(t, t.size() - 2, uchar(ch));
    };
    string("*DIACRITICS*");
    string("TAGMODE");
    string("N");
    put16(t, strings_at, uint(t.size() - strings_at));
    // Mode table and blocks: *DIACRITICS* without symbols; TAGMODE whose
    // entries all name the tag N with code 0x4000.
    uint modes = c.tag_copies ? 2 : 1;
    t.resize(t.size() + 2), put16(t, t.size() - 2, modes);
    uint mode_loc = loc();
    size_t mode_table = t.size();
    t.resize(t.size() + 2 * modes);
    put16(t, mode_table, loc());
    size_t block = t.size();
    t.resize(t.size() + 10);
    put16(t, block, 1);
    put16(t, block + 4, loc());
    put16(t, block + 8, loc());
    if (c.tag_copies) {
        put16(t, mode_table + 2, loc());
        block = t.size();
        t.resize(t.size() + 10);
        size_t names = t.size();
        t.resize(t.size() + 2 * c.tag_copies);
        size_t codes = t.size();
        t.resize(t.size() + 2 * c.tag_copies);
        put16(t, block, 14);
        put16(t, block + 4, uint(names) + base);
        put16(t, block + 6, c.tag_copies);
        put16(t, block + 8, uint(codes) + base);
        for (uint i = 0; i < c.tag_copies; ++i) put16(t, names + 2 * i, 22), put16(t, codes + 2 * i, 0x4000);
    }
    // Five charset blocks, 16 bytes apart: 'a' and 'b' in block 0, U+0436
    // in block 4, blocks 1 to 3 empty.
    uint charset_loc = loc();
    size_t charsets = t.size();
    t.resize(t.size() + 5 * 16, 0);
    for (uint i = 1; i <= 3; ++i) t[charsets + 16 * i + 5] = 1;  // first 1, last 0: nothing
    auto code_array = [&](size_t at, uint first, uint last, std::vector<uint> codes) {
        t[at + 1] = uchar(last);
        t[at + 5] = uchar(first);
        put16(t, at + 6, uint(codes.size()));
        put16(t, at + 8, loc());
        for (uint v : codes) {
            if (c.word_wide) {
                t.resize(t.size() + 2), put16(t, t.size() - 2, v);
            } else {  // host order, which the reader leaves as it is (this host is little-endian)
                t.push_back(uchar(v)), t.push_back(uchar(v >> 8));
            }
        }
    };
    code_array(charsets, 'a', 'b', {uint(a) << 8, uint(b) << 8});
    code_array(charsets + 4 * 16, 0x36, 0x36, {uint(zhe) << 8});
    uint end = loc();

    uint w = c.long_form ? 4 : 3;
    bytes fsm = machine(w);
    bytes h(92, 0);
    h[3] = c.long_form ? 0x55 : base;  // the other form's byte holds something else
    h[7] = c.long_form ? base : 0x66;
    h[4] = 1;
    h[5] = c.long_form ? 1 : 0;
    put16(h, 12, end);
    put16(h, 14, end);
    put16(h, 18, end);
    put16(h, 20, charset_loc);
    h[23] = filler;
    h[24] = 0x04, h[25] = 0x08, h[26] = 0x0C, h[27] = 0x20;
    put16(h, 30, mode_loc);
    h[34] = c.word_wide ? 2 : 0;
    h[35] = tablelabel;
    put16(h, 42, vector_loc);
    h[46] = 11;
    h[47] = 1;
    h[51] = 0xC0;  // class first, tables have a range byte
    h[52] = eps;
    put16(h, 56, dict_loc);
    h[58] = uchar(w);
    put16(h, 62, function_loc);
    put32(h, 68, uint(fsm.size()));
    h[82] = 5;
    h[86] = nid;
    put16(h, 90, string_loc);
    std::string file(h.begin(), h.end());
    file.append(t.begin(), t.end());
    file.append(fsm.begin(), fsm.end());
    return file;
}

class FsmHandLaidTest : public ::testing::TestWithParam<layout_case> {};

TEST_P(FsmHandLaidTest, ReadsAndWalksTheFile) {
    const layout_case& c = GetParam();
    ostrale_test::written_fsm m(hand_laid(c));
    EXPECT_EQ(m.index->long_form(), c.long_form);
    EXPECT_EQ(m.index->address_width(), c.long_form ? 4 : 3);
    EXPECT_EQ(m.index->eps_class(), eps);
    EXPECT_FALSE(m.index->strict_with_tags());
    EXPECT_EQ(m.lookup(U"ab"), texts({U"a"})) << "b : EPS";
    EXPECT_EQ(m.lookup(U"b"), texts({U"b"}));
    EXPECT_EQ(m.lookup(U"\u0436"), texts({U"b"})) << "a character of the fifth charset block";
    EXPECT_EQ(m.lookup(U"a"), texts());
    EXPECT_EQ(m.lookup(U"\u0437"), texts()) << "outside the block's range";
    EXPECT_EQ(m.lookup(U"\u0136"), texts()) << "an empty block";
    EXPECT_EQ(m.lookup(U"a", 12, true), texts({U"ab"})) << "the inverse walk's a:EPS path";
    std::vector<std::u32string> both = m.lookup(U"b", 12, true);
    EXPECT_EQ(std::set<std::u32string>(both.begin(), both.end()), std::set<std::u32string>({U"b", U"\u0436"}));
}

INSTANTIATE_TEST_SUITE_P(Forms, FsmHandLaidTest,
                         ::testing::Values(layout_case{false, true, 0}, layout_case{true, true, 0},
                                           layout_case{false, false, 0}, layout_case{true, false, 0}));

// A TAGMODE of 3000 entries that all name one tag with one code: the tag
// map is sized by the one tag, not by the count the block declares.
TEST(FsmHandLaidTest, TagMapSizedByWhatTheFileHolds) {
    ostrale_test::written_fsm m(hand_laid({false, true, 3000}));
    EXPECT_EQ(m.index->number_of_tags_in_sigma(), 3000u);
    EXPECT_EQ(m.index->tag_map().size(), 53u);
    EXPECT_EQ(m.lookup(U"ab"), texts({U"a"}));
}

}  // namespace
}  // namespace ostrale
