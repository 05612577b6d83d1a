// The entity table and the numeric reading of character references.
#include <gtest/gtest.h>

#include <string>

#include "html-reference-map.h"

namespace {

using ostrale::character;
using ostrale::text;
using ostrale::uint;

// The text from get() points into codes, so the holder must live as long as the text is used; a
// temporary in a call's argument lasts until that call has returned. Reading the string as
// unsigned char keeps bytes above 127 from turning negative.
struct characters {
    explicit characters(const std::string& s) {
        for (unsigned char c : s) codes.push_back(character(c));
    }
    text get() const { return text(codes.data(), static_cast<uint>(codes.size())); }
    std::vector<character> codes;
};

// The map is built on the arena, so the arena has to be declared first: members are constructed in
// this order and destroyed in reverse.
class HtmlReferenceMap : public ::testing::Test {
protected:
    HtmlReferenceMap() : arena(1024, 2.0f), map(arena) {}
    ostrale::suballocator arena;
    ostrale::html_reference_map map;
};

// The fixed count notices a row added or lost, and the loop notices a name that leads to another
// row's code.
TEST_F(HtmlReferenceMap, HoldsEveryRowOfTheTable) {
    EXPECT_EQ(260u, map.size());
    for (uint i = 0; i < ostrale::number_entity_references; ++i) {
        const ostrale::entity_reference& row = ostrale::entity_reference_array[i];
        EXPECT_EQ(row.code, map.map_entity_string(characters(row.name).get())) << row.name;
    }
}

struct entity_case {
    const char* name;
    uint code;  // 0: not in the table
};

class HtmlEntityNames : public HtmlReferenceMap, public ::testing::WithParamInterface<entity_case> {};

// A missing name is reported in two ways: map_entity_string throws, and find_entity returns false.
TEST_P(HtmlEntityNames, AreCaseSensitive) {
    const entity_case& c = GetParam();
    if (c.code) {
        EXPECT_EQ(c.code, map.map_entity_string(characters(c.name).get()));
    } else {
        EXPECT_THROW(map.map_entity_string(characters(c.name).get()), ostrale::invalid_reference);
        uint code = 0;
        EXPECT_FALSE(map.find_entity(characters(c.name).get(), code));
    }
}

// Both amp and AMP are entries of their own, but Amp is not. Folding case would merge eacute, 233,
// with Eacute, 201. Longer names such as ampx do not match by their beginning.
INSTANTIATE_TEST_SUITE_P(
    Names, HtmlEntityNames,
    ::testing::Values(entity_case{"amp", 38}, entity_case{"AMP", 38}, entity_case{"Amp", 0}, entity_case{"lt", 60},
                      entity_case{"LT", 60}, entity_case{"Lt", 0}, entity_case{"quot", 34}, entity_case{"QUOT", 34},
                      entity_case{"apos", 39}, entity_case{"APOS", 39}, entity_case{"copy", 169},
                      entity_case{"COPY", 169}, entity_case{"REG", 174}, entity_case{"nbsp", 160},
                      entity_case{"eacute", 233}, entity_case{"Eacute", 201}, entity_case{"euro", 0x20AC},
                      entity_case{"thetasym", 0x3D1}, entity_case{"lang", 0x2329}, entity_case{"rang", 0x232A},
                      entity_case{"diams", 0x2666}, entity_case{"yuml", 255}, entity_case{"Yuml", 376},
                      entity_case{"", 0}, entity_case{"ampx", 0}, entity_case{"#65", 0}));

// The body keeps its '#', and start is the index of the first digit: 1 after "#", 2 after "#x".
// When valid is false, code is not looked at.
struct numeric_case {
    const char* body;
    int start;
    int base;
    bool cp1252;
    uint code;
    bool valid;
};

class HtmlNumericReferences : public HtmlReferenceMap, public ::testing::WithParamInterface<numeric_case> {};

TEST_P(HtmlNumericReferences, ReadDigitsOfTheirBase) {
    const numeric_case& c = GetParam();
    characters held(c.body);
    text body = held.get();
    if (c.valid) {
        EXPECT_EQ(c.code, map.map_numeric_string(body, c.start, c.base, c.cp1252)) << c.body;
    } else {
        EXPECT_THROW(map.map_numeric_string(body, c.start, c.base, c.cp1252), ostrale::invalid_reference) << c.body;
    }
}

// A body without digits, "#x", is valid and gives 0, although the generator leaves "&#x;" in text
// as written. One wrong character spoils the whole body. Overflow wraps at 32 bits, 4294967361 to
// 65. The cp1252 flag decides between 0x2013 and 150 for "#150", and 127 and 160 check that the
// values next to the range stay as they are.
INSTANTIATE_TEST_SUITE_P(
    Bodies, HtmlNumericReferences,
    ::testing::Values(numeric_case{"#65", 1, 10, true, 65, true}, numeric_case{"#0065", 1, 10, true, 65, true},
                      numeric_case{"#x41", 2, 16, true, 65, true}, numeric_case{"#Xff", 2, 16, true, 255, true},
                      numeric_case{"#x", 2, 16, true, 0, true}, numeric_case{"#12a", 1, 10, true, 0, false},
                      numeric_case{"#x4G", 2, 16, true, 0, false}, numeric_case{"#4294967361", 1, 10, true, 65, true},
                      // Windows-1252 reading of 128 to 159, unassigned bytes standing for themselves.
                      numeric_case{"#150", 1, 10, true, 0x2013, true}, numeric_case{"#150", 1, 10, false, 150, true},
                      numeric_case{"#x80", 2, 16, true, 0x20AC, true}, numeric_case{"#129", 1, 10, true, 0x81, true},
                      numeric_case{"#x9F", 2, 16, true, 0x178, true}, numeric_case{"#160", 1, 10, true, 160, true},
                      numeric_case{"#127", 1, 10, true, 127, true}));

}  // namespace
