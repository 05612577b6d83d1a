/*
 * Checks how the bytes of an index file become an fsmindex, and how that index turns words and
 * tags into code bytes and back. The tests set up a fixture, build it into a file held in a
 * string, load that and compare the index's answers with bytes composed by the same fixture.
 * Fixture flags therefore have to be set before build(), and the tests of load failures change the
 * built string before it is loaded. Code strings are closed by a 0 byte, which the returned
 * lengths include; a returned length of 0 means that the text could not be coded.
 */
#include "fsmread.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fsm_fixture.h"
#include "ostrale-byte-stream.h"

namespace ostrale {
namespace {

using ostrale_test::bytes;
using ostrale_test::fsm_fixture;
namespace cls = ostrale_test::fsm_class;

const uint open_tag = character::tag_open, close_tag = character::tag_close;

std::unique_ptr<fsmindex> load(const std::string& file) { return ostrale_test::load_fsm(file); }

// A strict acceptor of a few tagged words.
fsm_fixture acceptor() {
    // Code 12 is the one name_to_code gives for "analyzer". The transducer flag stays unset, which
    // makes the index a strict one; tests that need another kind set the flag on the copy they
    // get.
    fsm_fixture f;
    f.add_tagged_word(12, "cat", {"N"});
    f.add_tagged_word(12, "run", {"N", "V"});
    return f;
}

std::vector<character> chars(const std::string& s) { return ostrale_test::fsm_chars(s); }

// The length goes along with the pointer, so a character of code 0 counts as part of the text. The
// tag names with a 0 before or after N depend on that.
text as_text(const std::vector<character>& c) { return text(c.data(), static_cast<uint>(c.size())); }

std::string show(const text& t) { return ostrale_test::fsm_show(t); }

// Codes into a buffer of 256 bytes and cuts it to the length returned. The closing 0 is part of
// the result, so "a" without terminators gives 2 bytes, while a word that cannot be coded gives an
// empty result.
bytes encode(const fsmindex& index, const std::string& word, bool add_eos, bool add_tagsep) {
    std::vector<character> c = chars(word);
    bytes out(256);
    uint n = index.string_to_codes(as_text(c), out.data(), 256, add_eos, add_tagsep);
    out.resize(n);
    return out;
}

// Joins the parts in order with nothing between them, so that expected codes can mix the fixture's
// words and tags with single class bytes.
bytes cat(std::initializer_list<bytes> parts) {
    bytes out;
    for (const bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Filled by position in the instantiation below, so the order of the fields has to stay in step
// with those lists.
struct form {
    bool long_form, word_wide, class_first;
};

class FsmIndexFormTest : public ::testing::TestWithParam<form> {};

// Both address forms, code arrays stored big-endian (swapped) or in host
// order (not swapped), class-first and class-last symbols: the same index.
TEST_P(FsmIndexFormTest, LoadsAndCodesAlike) {
    // The parameter reaches the index only through the fixture's flags; the expectations after the
    // load are the same for all forms except where they consult GetParam() again.
    fsm_fixture f = acceptor();
    f.long_form = GetParam().long_form;
    f.word_wide_alphatables = GetParam().word_wide;
    f.class_first = GetParam().class_first;
    std::unique_ptr<fsmindex> index = load(f.build());
    EXPECT_EQ(index->long_form(), GetParam().long_form);
    EXPECT_EQ(index->address_width(), GetParam().long_form ? 4 : 3);
    EXPECT_EQ(index->tagsep_class(), cls::tagsep);
    // The acceptor is built without with_eos, and a special symbol the alphabet lacks has the
    // class absent. Asking for EOS further down therefore adds no byte.
    EXPECT_EQ(index->eos_class(), fsmindex::absent);
    EXPECT_TRUE(index->strict_with_tags());
    EXPECT_EQ(index->number_of_tags_in_sigma(), 5u);
    EXPECT_TRUE(index->start_state_code_valid(12));
    EXPECT_EQ(index->start_state(12).diacritic_threshold(), cls::threshold);
    EXPECT_EQ(index->start_state(12).instr_class(), cls::instr);

    // U+00E9 shares its class with the letter e and is told apart by a second byte, the index.
    // class_first decides only which of the two bytes comes first.
    bytes e_acute = GetParam().class_first ? bytes{cls::letter('e'), cls::filler} : bytes{cls::filler, cls::letter('e')};
    std::vector<character> word = {'c', 'a', 'f', 0xE9};
    bytes out(64);
    uint n = index->string_to_codes(as_text(word), out.data(), 64, true, true);
    out.resize(n);
    EXPECT_EQ(out, cat({f.word("caf"), e_acute, {cls::tagsep, 0}}));

    suballocator arena(1024, 2.0f);
    text back = index->codes_to_string(out.data(), arena);
    // Seven bytes went in: three for "caf", two for the accented letter, the separator and the 0.
    // A separator with no tag after it decodes to nothing, which leaves four characters.
    ASSERT_EQ(back.length(), 4u);
    EXPECT_EQ(back.characters()[3].code(), 0xE9u);

    // A run of tags gets one separator before its first tag and one after its last, none between
    // <N> and <PL>. Both terminator flags are off, so only the 0 follows the c.
    bytes tagged = encode(*index, "ab<N><PL>c", false, false);
    EXPECT_EQ(tagged, cat({f.word("ab"), {cls::tagsep}, f.tag("N"), f.tag("PL"), {cls::tagsep}, f.word("c"), {0}}));
    EXPECT_EQ(show(index->codes_to_string(tagged.data(), arena)), "ab<N><PL>c");
}

// Four of the eight combinations. Each flag takes both values, though class-last symbols are tried
// only together with long addresses.
INSTANTIATE_TEST_SUITE_P(Forms, FsmIndexFormTest,
                         ::testing::Values(form{false, true, true}, form{true, true, true}, form{false, false, true},
                                           form{true, false, false}));

TEST(FsmIndexTest, StartStateNamesAndCodes) {
    // Hyphen and underscore are interchangeable, as the two spellings with code 26 show, but case
    // counts: "Analyzer" is unknown. An unknown or empty name gives 255.
    const std::vector<std::pair<const char*, start_state_code>> rows = {
        {"main", 1},         {"analyzer", 12},      {"text-normalizer", 26}, {"text_normalizer", 26},
        {"stemmer", 27},     {"tokenizer", 28},     {"class_lexicon", 60},   {"class-guesser", 61},
        {"max_grouper", 62}, {"subgrouper", 63},    {"generator", 23},       {"Analyzer", 255},
        {"", 255},
    };
    for (const auto& row : rows) EXPECT_EQ(fsmindex::name_to_code(row.first), row.second) << row.first;

    fsm_fixture f = acceptor();
    // A second machine at 14 stretches the vector of start states over 13, which has no machine.
    // That gives a gap inside the vector to test beside the codes that lie outside it.
    f.add_tagged_word(14, "cat", {"V"});
    std::unique_ptr<fsmindex> index = load(f.build());
    EXPECT_TRUE(index->start_state_code_valid(14));
    EXPECT_FALSE(index->start_state_code_valid(13)) << "an entry of 255";
    EXPECT_FALSE(index->start_state_code_valid(15)) << "above the highest code";
    EXPECT_FALSE(index->start_state_code_valid(0));
    try {
        // Asking for a state that is not there breaks a precondition, so it raises an assertion
        // quoting the condition. Callers test start_state_code_valid first.
        index->start_state(13);
        ADD_FAILURE();
    } catch (const internal_assertion_failure& f) {
        EXPECT_STREQ(f.what(), "assertion failed (start_state_code_valid(code)) in fsmread");
    }
}

TEST(FsmIndexTest, WordsOutsideTheAlphabetEncodeToNothing) {
    std::unique_ptr<fsmindex> index = load(acceptor().build());
    // Four of these words begin with an 'a' that can be coded, so the expected 0 shows that one
    // bad symbol voids the whole word and that no partial length is returned.
    const std::vector<std::vector<character>> words = {
        {'a', 0x1F600},  // above U+FFFF
        {'a', 0x0101},   // a block beyond the last charset block
        {'A'},           // below the block's first low byte
        {'a', 0xEA},     // above its last
        {'{'},           // inside the range with code 0
        chars("a<ZZ>"),  // a tag the map does not know
    };
    bytes out(64);
    for (const auto& w : words) EXPECT_EQ(index->string_to_codes(as_text(w), out.data(), 64, true, false), 0u);
}

TEST(FsmIndexTest, TerminatorsFollowTheSpecialSymbols) {
    struct row {
        bool eos, tb, end, add_eos, add_tagsep;
        bytes tail;
    };
    // The order is EOS, END, *TAGSEP*, then 0. EOS and *TAGSEP* come on request, but END depends
    // on the index alone: the last row has it with both requests off. TB is used only where there
    // is no EOS, as the first row has both and yields EOS.
    const std::vector<row> rows = {
        {true, true, false, true, false, {cls::eos, 0}},
        {false, true, false, true, false, {cls::tb, 0}},  // TB stands in for EOS
        {false, false, false, true, false, {0}},
        {true, false, true, true, true, {cls::eos, cls::end, cls::tagsep, 0}},
        {true, false, true, false, false, {cls::end, 0}},
    };
    for (const row& r : rows) {
        fsm_fixture f = acceptor();
        f.with_eos = r.eos;
        f.with_tb = r.tb;
        f.with_end = r.end;
        std::unique_ptr<fsmindex> index = load(f.build());
        EXPECT_EQ(encode(*index, "a", r.add_eos, r.add_tagsep), cat({f.word("a"), r.tail}));
    }
}

TEST(FsmIndexTest, CodingFailures) {
    std::unique_ptr<fsmindex> index = load(acceptor().build());
    // The tag is opened and never closed. The message prints the opening character as its decimal
    // code, 4294967294, which is 0xFFFFFFFE, followed by the N.
    std::vector<character> open_only = {open_tag, 'N'};
    bytes out(64);
    try {
        index->string_to_codes(as_text(open_only), out.data(), 64, false, false);
        ADD_FAILURE();
    } catch (const wrong_tag_syntax& f) {
        EXPECT_STREQ(f.what(), "Wrong tag syntax in \"4294967294N\"");
        EXPECT_TRUE(f.offending_text() == as_text(open_only));
        EXPECT_EQ(f.error_number(), general_error);
    }
    std::vector<character> abc = chars("abc");
    // Each symbol asks for room for itself and three more bytes.
    EXPECT_EQ(index->string_to_codes(as_text(abc), out.data(), 6, false, false), 4u);
    try {
        index->string_to_codes(as_text(abc), out.data(), 5, false, false);
        ADD_FAILURE();
    } catch (const buffer_overflow& f) {
        EXPECT_STREQ(f.what(), "string_to_codes: output buffer overflow");
    }
    fsm_fixture f = acceptor();
    f.with_eos = f.with_end = true;
    std::unique_ptr<fsmindex> ended = load(f.build());
    bytes tail(4);
    std::vector<character> a = chars("a");
    // The letter itself passes, as 0 + 1 + 3 = 4 fits. EOS, END, the separator and the 0 would
    // make 5 bytes, so the overflow has to come from the terminators' own check.
    EXPECT_THROW(ended->string_to_codes(as_text(a), tail.data(), 4, true, true), buffer_overflow) << "terminators";

    suballocator arena(64, 2.0f);
    extensible_array<character> tag(arena, 4);
    try {
        // The message gives class and index as one number with the class in the high byte: 0xC003
        // is 49155.
        index->tagcode_to_string(cls::tag, 3, tag);
        ADD_FAILURE();
    } catch (const unknown_code& f) {
        EXPECT_STREQ(f.what(), "Unknown index code (49155)");
    }
}

TEST(FsmIndexTest, TagStrings) {
    fsm_fixture f = acceptor();
    f.with_end = true;
    // This flag brings OTHERSYMBOL into the index, the code that unknown tags fall back on. The
    // index without it is tested further down.
    f.with_type = true;
    std::unique_ptr<fsmindex> index = load(f.build());
    bytes out(64);
    std::vector<character> tags = chars("<N><ZZZ><V>");
    uint n = index->tag_string_to_codes(as_text(tags), out.data(), 64, false, false);
    out.resize(n);
    // An unknown tag is OTHERSYMBOL.
    bytes other = {cls::tag2, cls::filler};
    EXPECT_EQ(out, cat({{cls::tagsep}, f.tag("N"), other, f.tag("V"), {cls::end, 0}}));
    bytes empty(8);
    // No tags still leaves the separator, END and 0, which are 3 bytes. A capacity of 4 is refused
    // all the same, so a buffer has to be larger than the exact result.
    EXPECT_EQ(index->tag_string_to_codes(text(), empty.data(), 8, false, false), 3u);
    EXPECT_THROW(index->tag_string_to_codes(text(), empty.data(), 4, false, false), buffer_overflow);
    std::vector<character> plain = chars("<N>a");
    // The buffer was cut to the first result's length above and must be full size again before a
    // capacity of 64 is claimed for it.
    out.resize(64);
    EXPECT_THROW(index->tag_string_to_codes(as_text(plain), out.data(), 64, false, false), internal_assertion_failure);
    // Without *TYPE* there is no OTHERSYMBOL: the unknown tag becomes a byte
    // that matches nothing.
    std::unique_ptr<fsmindex> plain_index = load(acceptor().build());
    std::vector<character> unknown = chars("<ZZZ>");
    // The three bytes are the separator, the byte that matches nothing and the closing 0. Unlike
    // string_to_codes, an unknown tag does not make the length 0 here.
    EXPECT_EQ(plain_index->tag_string_to_codes(as_text(unknown), out.data(), 64, false, false), 3u);
    EXPECT_EQ(out[1], fsmindex::absent);
    // An index without tags has no table of short names to probe.
    fsm_fixture untagged = acceptor();
    untagged.with_tagmode = false;
    std::unique_ptr<fsmindex> untagged_index = load(untagged.build());
    std::vector<character> short_name = chars("<N>");
    EXPECT_EQ(untagged_index->tag_string_to_codes(as_text(short_name), out.data(), 64, false, false), 3u);
    EXPECT_EQ(out[1], fsmindex::absent);
}

// Names of every length and alphabet, names that share a prefix or a low
// byte, a name given twice: each tag finds its own code (the first entry of a
// name given twice), and a name the map lacks is OTHERSYMBOL.
TEST(FsmIndexTest, TagStringsFindEveryKindOfName) {
    fsm_fixture f = acceptor();
    f.with_type = true;
    // The high byte of a code is its class and the low byte its index, and the coded tag takes 1 +
    // index bytes: 0xD400 is one byte long, 0xDC06 seven.
    f.extra_tags = {{"NN", 0xC800},       {"NNN", 0xC801},        {"ABCDEFGH", 0xCC00}, {"ABCDEFGHI", 0xCC01},
                    {"ABCDEFGHIJKL", 0xCC02}, {"\xC4", 0xD000},     {"\xFF\x01", 0xD001}, {"DUP", 0xD400},
                    {"DUP", 0xD401},      {"", 0xD800},           {"SIX", 0xDC06},      {"SEVEN", 0xDC07}};
    std::unique_ptr<fsmindex> index = load(f.build());
    bytes other = {cls::tag2, cls::filler};
    struct row {
        std::vector<character> tag;  // the name, without tag_open and tag_close
        bytes codes;
    };
    auto name = [](const std::string& s) {
        std::vector<character> out;
        // The cast through uchar keeps "\xC4" at 0xC4. Where char is signed, a direct conversion
        // would start from a negative number and give another character.
        for (char c : s) out.push_back(character(static_cast<uchar>(c)));
        return out;
    };
    // The misses lie close to real names: one letter more or less, a missing first letter, a
    // character equal only in its low byte, a 0 at either end. A lookup that packs or truncates
    // names would take some of them for the real tag.
    const row rows[] = {
        {name("N"), f.tag("N")},
        {name("NN"), f.tag("NN")},
        {name("NNN"), f.tag("NNN")},
        {name("NNNN"), other},
        {name("ADJ"), f.tag("ADJ")},
        {name("ABCDEFGH"), f.tag("ABCDEFGH")},
        {name("ABCDEFGHI"), f.tag("ABCDEFGHI")},
        {name("ABCDEFGHIJKL"), f.tag("ABCDEFGHIJKL")},
        {name("ABCDEFGHIJK"), other},
        {name("BCDEFGHI"), other},
        {name("\xC4"), f.tag("\xC4")},
        {{character(0x1C4)}, other},  // the same low byte
        {{character(0x10000 + 'N')}, other},
        {name("\xFF\x01"), f.tag("\xFF\x01")},
        {{character(0x1FF), character(1)}, other},
        {{character('N'), character(0)}, other},
        {{character(0), character('N')}, other},
        {name("DUP"), {0xD4}},
        {name(""), f.tag("")},
        {name("SIX"), f.tag("SIX")},
        {name("SEVEN"), f.tag("SEVEN")},
    };
    std::vector<character> all;
    // One separator opens the whole string, however many tags follow, so it is put here once and
    // each row then adds only its tag's codes.
    bytes all_codes = {cls::tagsep};
    for (const row& r : rows) {
        std::vector<character> tags(1, character::tag_open);
        tags.insert(tags.end(), r.tag.begin(), r.tag.end());
        tags.push_back(character::tag_close);
        bytes out(64);
        uint n = index->tag_string_to_codes(as_text(tags), out.data(), 64, false, false);
        out.resize(n);
        EXPECT_EQ(out, cat({{cls::tagsep}, r.codes, {0}})) << show(as_text(tags));
        all.insert(all.end(), tags.begin(), tags.end());
        all_codes.insert(all_codes.end(), r.codes.begin(), r.codes.end());
    }
    // All in one string: a tag's code follows the one before it exactly.
    all_codes.push_back(0);
    bytes out(256);
    out.resize(index->tag_string_to_codes(as_text(all), out.data(), 256, false, false));
    EXPECT_EQ(out, all_codes);
    // A symbol needs room for itself and three bytes more, however it is
    // found: SIX is 7 bytes after the separator.
    std::vector<character> six = {character::tag_open, 'S', 'I', 'X', character::tag_close};
    // The buffer holds 16 bytes, more than either capacity passed below, so it is the argument
    // that sets the limit and not the vector's size.
    out.assign(16, 0);
    EXPECT_THROW(index->tag_string_to_codes(as_text(six), out.data(), 10, false, false), buffer_overflow);
    // The check asks for 1 + 7 + 3 = 11 bytes; the result is the separator, the seven bytes and
    // the 0, which makes 9.
    EXPECT_EQ(index->tag_string_to_codes(as_text(six), out.data(), 11, false, false), 9u);
}

TEST(FsmIndexTest, DecodingReadsSeparatorsEndsAndFillers) {
    fsm_fixture f = acceptor();
    f.with_eos = true;
    std::unique_ptr<fsmindex> index = load(f.build());
    suballocator arena(1024, 2.0f);
    struct row {
        // The codes are handed over as a bare pointer, so each row has to end in 0 for the decoder
        // to know where to stop.
        bytes codes;
        std::string expected;
    };
    const std::vector<row> rows = {
        {cat({f.word("ab"), {cls::eos}, f.word("c"), {0}}), "ab"},                // EOS stops
        {cat({f.word("a"), {cls::tagsep}, f.tag("V"), {0}}), "a<V>"},             // a tag run to the end
        {cat({f.word("a"), {cls::tagsep, cls::filler}, f.word("b"), {0}}), "axb"},  // *TAGSEP* with a filler is a symbol
        {{0}, ""},
    };
    // The fixture's column of *TAGSEP* with index 1 holds no character: make
    // one so the third row decodes.
    fsm_fixture g = f;
    // A strict index refuses to load when *TAGSEP* is not immune, so the fixture has to become a
    // transducer along with this change.
    g.tagsep_immune = false;
    g.transducer = true;
    std::unique_ptr<fsmindex> with_x = load(g.build());
    for (const row& r : rows) EXPECT_EQ(show(with_x->codes_to_string(r.codes.data(), arena)), r.expected);
}

TEST(FsmIndexTest, TagMapAndImmunity) {
    fsm_fixture f = acceptor();
    f.with_tagmode = false;
    f.add_tagged_word(12, "a", {});
    // Without TAGMODE the index loads with an empty map of 53 slots and
    // encodes no tags.
    std::unique_ptr<fsmindex> index = load(f.build());
    // The same 53 that nearest_prime(0) returns below: an empty map still gets the smallest table.
    EXPECT_EQ(index->tag_map().size(), 53u);
    EXPECT_EQ(index->number_of_tags_in_sigma(), 0u);
    EXPECT_EQ(encode(*index, "a<N>", false, false).size(), 0u);
    EXPECT_TRUE(index->symbol_immune(cls::tagsep));
    // Tag classes whose codes carry an index are not immune.
    std::unique_ptr<fsmindex> tagged = load(acceptor().build());
    EXPECT_FALSE(tagged->symbol_immune(cls::tag));
    EXPECT_TRUE(tagged->symbol_immune(cls::tag2 + 4));
    EXPECT_FALSE(tagged->symbol_immune(cls::letter('e'))) << "its column holds U+00E9 at index 1";

    // The result is the first prime of a fixed series that is large enough, so 54 skips from 53 to
    // 97. A request above the largest prime gets that prime, which is then smaller than the
    // request.
    EXPECT_EQ(bidirectional_hashtable::nearest_prime(0), 53u);
    EXPECT_EQ(bidirectional_hashtable::nearest_prime(54), 97u);
    EXPECT_EQ(bidirectional_hashtable::nearest_prime(0xFFFFFFFFu), 1610612741u);
    std::vector<character> name = chars("OTHERSYMBOL");
    // An independent copy of the ELF hash. The top four bits are folded into bits 4 to 7 and then
    // cleared; eleven letters are enough to make that happen.
    uint h = 0;
    for (char c : std::string("OTHERSYMBOL")) {
        h = (h << 4) + uchar(c);
        uint g = h & 0xF0000000u;
        if (g) h ^= (g >> 24) ^ g;
    }
    EXPECT_EQ(bidirectional_hashtable::hash_text(as_text(name)), h);
}

TEST(FsmIndexTest, OthersymbolOfGrouperIndexes) {
    fsm_fixture f = acceptor();
    f.with_type = true;
    std::unique_ptr<fsmindex> with_tag = load(f.build());
    EXPECT_EQ(with_tag->othersymbol_class(), cls::tag2);
    EXPECT_EQ(with_tag->othersymbol_index(), 1u);
    // Without the tag the pair comes from elsewhere: the class is the analyzer's diacritic
    // threshold and the index is header byte 54 plus one. The index is 1 either way, so the class
    // is what tells the two sources apart.
    f.with_othersymbol_tag = false;
    std::unique_ptr<fsmindex> without = load(f.build());
    EXPECT_EQ(without->othersymbol_class(), cls::threshold) << "the analyzer's diacritic threshold";
    EXPECT_EQ(without->othersymbol_index(), 1u) << "header byte 54 + 1";
}

// --- load failures -----------------------------------------------------------------------

void put16(std::string& file, size_t at, unsigned v) {
    // High byte first, the order in which the table length and the table locations are read back
    // in these tests. Only the low 16 bits of v are stored.
    file[at] = char(v >> 8);
    file[at + 1] = char(v);
}

size_t find_name(const std::string& file, const std::string& name) {
    // Names are stored with two bytes to a character, a 0 before each ASCII byte. The offset
    // returned is that of the first 0, so the first letter itself is at offset + 1.
    std::string wide;
    for (char c : name) wide += std::string(1, '\0') + c;
    return file.find(wide);
}

TEST(FsmIndexTest, DamagedFilesFailNamingThemselves) {
    const std::string good = acceptor().build();
    // Header bytes 18 and 19 hold the length of the table block, which starts right after the
    // 92-byte header. The "short table" row uses it to cut the file ten bytes before the block's
    // end.
    uint table_end = (uchar(good[18]) << 8) | uchar(good[19]);
    struct row {
        const char* what;
        std::string file;
        std::string message;
    };
    std::string wrong_type = good, huge_table = good, bad_location = good, no_diacritics = good, odd_vector = good;
    wrong_type[4] = 'X';
    put16(huge_table, 18, 0xFFFF);
    put16(bad_location, 56, 0xFFF0);
    // Turns the leading asterisk into a d. The table keeps its size and layout, and only the
    // search for the name fails.
    no_diacritics[find_name(good, "*DIACRITICS*") + 1] = 'd';
    std::vector<row> rows = {
        {"empty", "", "Reached end-of-stream trying to read in the 92-byte index header"},
        {"short header", good.substr(0, 91), "Reached end-of-stream trying to read in the 92-byte index header"},
        {"file type", wrong_type, "The file type byte (X) is not correct"},
        {"short table", good.substr(0, 92 + table_end - 10), "Reached end-of-stream reading index table block"},
        {"table beyond the file", huge_table, "Reached end-of-stream reading index table block"},
        {"short machine", good.substr(0, good.size() - 1), "Reached end-of-stream reading FSM block"},
        {"location outside", bad_location, "An index table lies outside the table block"},
        {"no diacritics", no_diacritics, "Failed to find mode block \"*DIACRITICS*\" in the index"},
    };
    for (const row& r : rows) {
        try {
            load(r.file);
            ADD_FAILURE() << r.what;
        } catch (const resource_mangled& f) {
            EXPECT_EQ(std::string(f.what()), r.message) << r.what;
            EXPECT_STREQ(f.identification(), "mem/english-std.segmenter") << r.what;
        }
    }
}

TEST(FsmIndexTest, MisalignedStartStateBlockFailsWhenAskedFor) {
    fsm_fixture f = acceptor();
    std::string file = f.build();
    // The vector follows the one start-state block; its entry is made to
    // point into the character table, off the four-byte grid.
    size_t vector = 92 + 36;
    unsigned dict = (uchar(file[56]) << 8) | uchar(file[57]);
    // Either step keeps the entry off the grid: a multiple of four such as 100 becomes 102, and
    // 101 becomes 105, still one past a multiple.
    put16(file, vector, dict + (dict % 4 == 0 ? 2 : 4));
    // The load has to succeed: alignment is checked only when the start state is asked for.
    std::unique_ptr<fsmindex> index = load(file);
    try {
        index->start_state(12);
        ADD_FAILURE();
    } catch (const resource_mangled& e) {
        EXPECT_NE(std::string(e.what()).find("fsmindex start state block data are not aligned in memory."),
                  std::string::npos) << e.what();
    }
}

TEST(FsmIndexTest, StrictIndexNeedsImmuneTagsep) {
    fsm_fixture f = acceptor();
    f.tagsep_immune = false;
    try {
        load(f.build());
        ADD_FAILURE();
    } catch (const assertion_failure& e) {
        EXPECT_NE(std::string(e.what()).find("requires *TAGSEP* to be made immune"), std::string::npos);
    }
    // A transducer is not strict: no immunity is asked of it.
    f.transducer = true;
    // *TAGSEP* is still not immune here; the transducer flag is the only difference from the load
    // refused above.
    EXPECT_NO_THROW(load(f.build()));
}

}  // namespace
}  // namespace ostrale
