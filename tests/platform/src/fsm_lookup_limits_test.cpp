// Lookups over machines at the edges: sound machines that are large or long
// words must be read, malformed items must be refused as a corrupt index.
#include "fsmlexicon.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fsm_fixture.h"
#include "fsm_written.h"

namespace ostrale {
namespace {

using ostrale_test::fsm_block_length;
using ostrale_test::fsm_block_start;
using ostrale_test::fsm_fixture;
using ostrale_test::fsm_node;
using ostrale_test::written_fsm;
namespace cls = ostrale_test::fsm_class;

typedef std::vector<std::u32string> texts;


std::u32string ascii(const std::string& s) { return std::u32string(s.begin(), s.end()); }

// A sound transducer whose first arc from the start is followed in place
// by a path of more than a million nodes: reaching the second arc skips
// over all of it.
TEST(FsmLookupLimitsTest, LongSkipsOverSoundMachinesAreNotTakenForCycles) {
    fsm_fixture f;
    f.transducer = true;
    f.add_pair_path(12, f.word("ac"), f.word("ac"));
    f.add_pair_path(12, f.word("b"), f.word("b"));
    std::string file = f.build();
    size_t fsm = fsm_block_start(file);
    // Start node, a*, c$, 0, b$, 0: more c nodes go before the final one.
    ASSERT_EQ(uchar(file[fsm + 1]), cls::letter('a') | 2);
    const size_t extra = 1200000;
    file.insert(fsm + 2, std::string(extra, char(cls::letter('c'))));
    uint length = fsm_block_length(file) + uint(extra);
    for (int i = 0; i < 4; ++i) file[68 + i] = char(length >> (24 - 8 * i));
    written_fsm m(file);
    EXPECT_EQ(m.lookup(U"b"), texts({U"b"}));
    std::u32string longest = U"a" + std::u32string(extra + 1, U'c');
    EXPECT_EQ(m.lookup(longest), texts({longest}));
}

// A word too long for the walk's buffers is refused as the word's fault,
// not the index's.
TEST(FsmLookupLimitsTest, AWordTooLongToLookUpIsNotBlamedOnTheIndex) {
    fsm_fixture f;
    f.transducer = true;
    f.add_pair_path(12, f.word("ab"), f.word("ab"));
    written_fsm m(f.build());
    std::u32string word(9u << 20, U'\u00e9');  // two code bytes each
    try {
        m.lookup(word);
        ADD_FAILURE();
    } catch (const buffer_overflow& e) {
        EXPECT_NE(std::string(e.what()).find("too long"), std::string::npos) << e.what();
    }
}

// A table of b and c, whose entry b has the child d: a lookup of d lands,
// past the table's last entry, on b's child list. Without a range byte the
// table must still end at its last entry.
TEST(FsmLookupLimitsTest, TableLookupsStayInsideTheirTable) {
    fsm_fixture f;
    f.transducer = true;
    fsm_node& root = f.machines[12];
    root.cls = cls::filler;
    fsm_node& table = root.add(cls::tablelabel);
    table.add(cls::letter('b')).add(cls::letter('d'), true);
    table.add(cls::letter('c'), true);
    written_fsm m(f.build());
    EXPECT_EQ(m.lookup(U"bd"), texts({U"bd"}));
    EXPECT_EQ(m.lookup(U"c"), texts({U"c"}));
    EXPECT_EQ(m.lookup(U"d"), texts()) << "d is no entry of the table";
    EXPECT_EQ(m.lookup(U"e"), texts());
}

struct malformed {
    const char* what;
    fsm_fixture machine;
    size_t at;  // FSM-block offset of the byte to damage
    uchar byte;
    std::string word;
    const char* message;
};

fsm_fixture two_words() {
    fsm_fixture f;
    f.transducer = true;
    f.add_pair_path(12, f.word("a"), f.word("a"));
    f.add_pair_path(12, f.word("b"), f.word("b"));
    return f;
}

fsm_fixture table_of_b() {
    fsm_fixture f;
    f.transducer = true;
    fsm_node& root = f.machines[12];
    root.cls = cls::filler;
    fsm_node& table = root.add(cls::tablelabel);
    table.add(cls::letter('b'), true);
    return f;
}

fsm_fixture referenced() {
    fsm_fixture f = two_words();
    f.machines[12].reference = fsm_node::one_byte;
    return f;
}

fsm_fixture eighth_register() {
    fsm_fixture f;
    f.transducer = true;
    fsm_node& root = f.machines[12];
    root.cls = cls::filler;
    root.add(cls::instr).add(cls::operand(7, 1)).add(cls::letter('a'), true);
    return f;
}

// Items of the FSM block that no sound index holds are refused naming the
// file, where they used to be passed over.
TEST(FsmLookupLimitsTest, MalformedItemsAreRefusedAsACorruptIndex) {
    const std::vector<malformed> rows = {
        // start, a*$, 0, b$, 0: the sibling a promises becomes a 0 byte.
        {"sibling flag before a zero byte", two_words(), 3, 0, "b", "announces a sibling that is not there"},
        // start, TABLELABEL, its address (3), range, b$ and its address.
        {"table entry without an inline address", table_of_b(), 7, cls::letter('x'), "b",
         "holds no inline address"},
        // start, one-byte reference to its child list: the reference names slot 3.
        {"pointer-table index past the table", referenced(), 1, 0x04 + 3, "a",
         "names a pointer-table entry the index does not have"},
        // start, INSTR, the operand: register 8 is one past the last.
        {"flag operand on a ninth register", eighth_register(), 2, uchar(cls::operand(7, 1) + 16), "a",
         "names a register beyond the eighth"},
    };
    for (const malformed& r : rows) {
        std::string file = r.machine.build();
        size_t fsm = fsm_block_start(file);
        written_fsm sound(file);
        EXPECT_EQ(sound.lookup(ascii(r.word)), texts({ascii(r.word)})) << r.what << ": the sound machine";
        file[fsm + r.at] = char(r.byte);
        written_fsm m(file);
        try {
            m.lookup(ascii(r.word));
            ADD_FAILURE() << r.what;
        } catch (const resource_mangled& e) {
            EXPECT_NE(std::string(e.what()).find(r.message), std::string::npos) << r.what << ": " << e.what();
            EXPECT_STREQ(e.identification(), "mem/english-std.segmenter") << r.what;
        }
    }
}

// A file of the fixture's tables whose FSM block is the given bytes.
std::string with_block(const fsm_fixture& f, const std::vector<uchar>& block) {
    std::string file = f.build();
    file.resize(fsm_block_start(file));
    file.append(block.begin(), block.end());
    for (int i = 0; i < 4; ++i) file[68 + i] = char(uint(block.size()) >> (24 - 8 * i));
    return file;
}

struct damaged_sibling {
    const char* what;
    fsm_fixture machine;
    std::vector<uchar> block;  // sound: the sibling's inline address leads to a node
    size_t at;                 // the address's last byte
    uchar empty;               // where a 0 byte of the block is
    std::string word;
    bool inverse;
    texts sound;
};

fsm_fixture acceptor_of_a() {
    fsm_fixture f;
    f.add_tagged_word(12, "a", {"N"});
    return f;
}

std::u32string tagged(const std::u32string& name) { return char32_t(0xFFFFFFFEu) + name + char32_t(0xFFFFFFFFu); }

// A sibling flag followed by a reference that leads to a 0 byte promises
// a node that is not there, as a 0 byte in its place does: every walk
// refuses it as a corrupt index. One damaged address byte makes it.
TEST(FsmLookupLimitsTest, ASiblingReferenceToAnEmptyListIsRefusedAsACorruptIndex) {
    const uchar a = cls::letter('a'), b = cls::letter('b'), n = cls::tag, adj = cls::tag2;
    const uchar start = cls::filler, tagsep = cls::tagsep, address = 0x0C;
    // start, a*$, 0, -> b$, 0
    const std::vector<uchar> pairs = {start, uchar(a | 3), 0, address, 0, 6, uchar(b | 1), 0};
    // start, a*, *TAGSEP*, N$, 0, -> b, *TAGSEP*, N$, 0
    const std::vector<uchar> words = {start,  uchar(a | 2), tagsep, uchar(n | 1), 0, address, 0, 8, b,
                                      tagsep, uchar(n | 1), 0};
    // start, a, *TAGSEP*, N*$, 0, -> ADJ$, 0
    const std::vector<uchar> tags = {start, a, tagsep, uchar(n | 3), 0, address, 0, 8, uchar(adj | 1), 0};
    const std::vector<damaged_sibling> rows = {
        {"forward", two_words(), pairs, 5, 2, "b", false, {U"b"}},
        {"inverse", two_words(), pairs, 5, 2, "b", true, {U"b"}},
        {"strict, matching", acceptor_of_a(), words, 7, 4, "b", false, {tagged(U"N")}},
        {"strict, listing tags", acceptor_of_a(), tags, 7, 4, "a", false, {tagged(U"N"), tagged(U"ADJ")}},
    };
    for (const damaged_sibling& r : rows) {
        std::vector<uchar> block = r.block;
        written_fsm sound(with_block(r.machine, block));
        EXPECT_EQ(sound.lookup(ascii(r.word), 12, r.inverse), r.sound) << r.what << ": the sound machine";
        ASSERT_EQ(block[r.empty], 0) << r.what;
        block[r.at] = r.empty;
        written_fsm m(with_block(r.machine, block));
        EXPECT_EQ(m.index->decoded_form(), nullptr) << r.what << ": decoded all the same";
        try {
            m.lookup(ascii(r.word), 12, r.inverse);
            ADD_FAILURE() << r.what << ": no failure";
        } catch (const resource_mangled& e) {
            EXPECT_NE(std::string(e.what()).find("announces a sibling that is not there"), std::string::npos)
                << r.what << ": " << e.what();
        }
    }
}

}  // namespace
}  // namespace ostrale
