/*
 * Writes small grammar, conjugation and matrix files into a fixture's directory, loads them
 * through tag_table, conjugation_table or matrix_table, and compares the result with values worked
 * out by hand or with the data written. The tables take paths, so a test writes first and
 * constructs afterwards; names are reused, and a later write replaces what the next construction
 * reads. The malformed-file tests share syntax_failure, which turns the thrown error into text and
 * checks which file it blames. Tags, conjugation types and forms are numbered from 1, while matrix
 * rows, columns and entries start at 0.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cjk_fixture.h"
#include "platform_data_dir.h"
#include "shared-resources.h"

namespace ostrale {
namespace {

using ostrale_test::cforms_type;
using ostrale_test::grammar_node;
using ostrale_test::matrix_cell;
using ostrale_test::table_record;

// Copies a list that ends at the first zero. Zero can serve as the end because it is the index of
// "BOS/EOS", which appears in no path or daughter list, not even as the root of a path. The
// pointer must not be null.
std::vector<ushort> list_of(const ushort* p) {
    std::vector<ushort> v;
    for (; *p; ++p) v.push_back(*p);
    return v;
}

// Runs make and returns the text of the resource_wrong_syntax it throws,
// checking that it names path.
std::string syntax_failure(const std::function<void()>& make, const std::string& path) {
    // Catches this one type. Any other exception passes through to the test and fails it, so a
    // wrong exception type cannot be mistaken for the expected text.
    try {
        make();
    } catch (const resource_wrong_syntax& e) {
        EXPECT_EQ(std::string(e.identification()), path);
        return e.what();
    }
    // Doubles as an expected value: tables of malformed input also hold rows that must load, and
    // these compare equal to this text. The path is not checked then.
    return "no failure";
}

class TagTableTest : public ::testing::Test {
protected:
    // One fixed name, so each call replaces the previous grammar. A test that needs two grammars
    // side by side calls dir.write with another name.
    std::string write(const std::string& contents) { return dir.write("japanese-std.grammar", contents); }
    // Builds the text from a tree of nodes; tests of broken syntax call write with raw text
    // instead.
    std::string grammar(const std::vector<grammar_node>& top) { return write(ostrale_test::grammar_file(top)); }
    ostrale_test::platform_data_dir dir;
};

TEST_F(TagTableTest, TagsAreNumberedInPreOrderWithTheirPaths) {
    // Numbering gives P 1, Q 2, R 3 and S 4. Slot 0 holds "BOS/EOS" and slot 5 an end marker with
    // a null name, and size() counts both, hence 6.
    std::string path = grammar({{"P", {{"Q", {}}, {"R", {}}}}, {"S", {}}});
    tag_table tags(path.c_str(), "japanese");
    ASSERT_EQ(tags.size(), 6u);
    EXPECT_STREQ(tags[0].name, "BOS/EOS");
    EXPECT_EQ(tags[0].depth, 0);
    EXPECT_EQ(tags[0].lookup_text.length(), 0u);
    EXPECT_EQ(list_of(tags[0].path), std::vector<ushort>{});
    // The top-level tags are daughters of slot 0.
    EXPECT_EQ(list_of(tags[0].daughters), (std::vector<ushort>{1, 4}));
    const char* names[] = {"P", "Q", "R", "S"};
    for (uint i = 1; i <= 4; ++i) EXPECT_STREQ(tags[i].name, names[i - 1]);
    EXPECT_EQ(tags[5].name, nullptr);
    EXPECT_EQ(list_of(tags[4].path), std::vector<ushort>{4});
    // A path runs from the top-level tag down to the tag itself, so R below P is 1, 3 and a
    // top-level tag has just its own index.
    EXPECT_EQ(list_of(tags[3].path), (std::vector<ushort>{1, 3}));
    EXPECT_EQ(list_of(tags[1].daughters), (std::vector<ushort>{2, 3}));
    EXPECT_EQ(list_of(tags[2].daughters), std::vector<ushort>{});
    EXPECT_EQ(tags[3].depth, 2);
    EXPECT_EQ(tags.get_pos_index("BOS/EOS"), 0u);
    EXPECT_EQ(tags.get_pos_index("S"), 4u);
}

TEST_F(TagTableTest, ConjugatingMarksAndCompositesAreTakenOffTheNameAndInherited) {
    // A trailing "%" marks a conjugating tag and passes down to every level below, here as far as
    // "Deep". What follows "/" is the composite: "Nn/Comp" becomes the name "Nn" with "Comp",
    // which "Nn+G" inherits, while "Nn+X/" sets "/" for itself and overrides the inherited one.
    std::string path = grammar({{"Verb%", {{"Verb+G", {{"Deep", {}}}}}},
                                {"Nn/Comp", {{"Nn+G", {}}, {"Nn+X/", {}}}},
                                {"Adj", {}},
                                {"Num+Card", {}}});
    tag_table tags(path.c_str(), "japanese");
    struct row {
        const char* name;
        bool conjugating;
        const char* composite;
        bool numeric;
    } rows[] = {
        {"Verb", true, nullptr, false}, {"Verb+G", true, nullptr, false}, {"Deep", true, nullptr, false},
        {"Nn", false, "Comp", false},   {"Nn+G", false, "Comp", false},   {"Nn+X", false, "/", false},
        {"Adj", false, nullptr, false}, {"Num+Card", false, nullptr, true},
    };
    for (const row& r : rows) {
        const pos_entry& e = tags[tags.get_pos_index(r.name)];
        // Lookup also accepts the part of a name before its first plus, so this confirms that the
        // entry found is the one the row means.
        EXPECT_STREQ(e.name, r.name);
        EXPECT_EQ(e.conjugating != 0, r.conjugating) << r.name;
        // A tag without a composite has a null pointer, which cannot be made into a std::string,
        // so both sides are mapped to a printable word.
        EXPECT_EQ(std::string(e.composite ? e.composite : "(none)"), r.composite ? r.composite : "(none)") << r.name;
        EXPECT_EQ(e.numeric != 0, r.numeric) << r.name;
    }
}

TEST_F(TagTableTest, LookupTextIsTheEmbeddedTagOfTheName) {
    std::string path = grammar({{"Nn\xC3\xA9", {}}});
    tag_table tags(path.c_str(), "japanese");
    // The lookup text wraps the name: one leading code, "^", the name's bytes, one closing code.
    // The name has 4 bytes, so the length is 3 + 4 = 7. Bytes above 127 are sign-extended, which
    // turns 0xC3 into 0xFFFFFFC3.
    const text& t = tags[1].lookup_text;
    ASSERT_EQ(t.length(), 7u);
    const uint expected[] = {0xFFFFFFFEu, '^', 'N', 'n', 0xFFFFFFC3u, 0xFFFFFFA9u, 0xFFFFFFFFu};
    for (uint i = 0; i < 7; ++i) EXPECT_EQ(t[i].code(), expected[i]) << i;
    // The text overload of get_pos_index takes the bare name without the wrapping codes, but its
    // characters need the same sign extension to match.
    const character name[] = {'N', 'n', 0xFFFFFFC3u, 0xFFFFFFA9u};
    EXPECT_EQ(tags.get_pos_index(text(name, 4)), 1u);
}

TEST_F(TagTableTest, NamesMatchWholeOrBeforeTheirFirstPlus) {
    // The order matters, because the first matching tag wins. "Nn" finds index 2, since "Nn+G+X"
    // cut at its first plus is "Nn" and stands before the plain "Nn" at 4. "Nn+G" passes over
    // index 2 and finds the whole name at 3.
    std::string path = grammar({{"Nn-Prop+G", {}}, {"Nn+G+X", {}}, {"Nn+G", {}}, {"Nn", {}}, {"P", {{"Nn+G", {}}}}});
    tag_table tags(path.c_str(), "japanese");
    struct row {
        const char* name;
        uint index;
    } rows[] = {{"Nn", 2}, {"Nn+G", 3}, {"Nn-Prop", 1}, {"Nn+G+X", 2}, {"P", 5}};
    for (const row& r : rows) {
        EXPECT_EQ(tags.get_pos_index(r.name), r.index) << r.name;
        // Builds the same name as characters, so the string and text overloads are held to the
        // same answer.
        std::vector<character> chars(r.name, r.name + std::strlen(r.name));
        EXPECT_EQ(tags.get_pos_index(text(chars.data(), static_cast<uint>(chars.size()))), r.index) << r.name;
    }
    // Being a prefix is not enough. "Nn+G" is neither the whole of "Nn+G+X" nor its part before
    // the first plus, and a hyphen does not end a name the way a plus does.
    EXPECT_FALSE(tag_table::match_tag("Nn+G", "Nn+G+X"));
    EXPECT_FALSE(tag_table::match_tag("Nn", "Nn-Prop+G"));
    // "Nn-" and "Nn+" are near misses: each begins an existing tag but equals neither a whole name
    // nor the part before a plus.
    for (const char* missing : {"Verb", "Nn-", "Nn+"}) {
        try {
            tags.get_pos_index(missing);
            ADD_FAILURE() << missing;
        } catch (const assertion_failure& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Tag \"") + missing + "\" does not belong to the tag set");
        }
    }
}

TEST_F(TagTableTest, HeadMarkingFlagsComeFromTheLanguagesLists) {
    // One grammar serves every language, so differences between rows come from the language
    // argument alone. "Cl" shows the spread: both searches on and not a proper word in Japanese,
    // the exact reverse in the two Chinese languages.
    std::string path = grammar({{"Nn+G", {}}, {"Num", {}}, {"Cl", {}}, {"Aux", {}}, {"Punct-Alpha", {}},
                                {"Punct+Space", {}}, {"Nn+Kata", {}}, {"Nn-Ascii", {}}});
    struct row {
        const char* language;
        const char* tag;
        bool tagger_head_search, stemmer_head_search, proper_word;
    } rows[] = {
        {"japanese", "Nn+G", false, false, false},
        {"japanese", "Num", true, false, false},
        {"japanese", "Aux", false, true, false},
        {"japanese", "Cl", true, true, false},
        {"simplified-chinese", "Cl", false, false, true},
        {"traditional-chinese", "Cl", false, false, true},
        {"traditional-chinese", "Num", true, false, true},
        {"traditional-chinese", "Punct-Alpha", true, true, false},
        {"korean", "Nn+G", true, true, false},
        {"english", "Cl", true, true, false},
    };
    for (const row& r : rows) {
        // The flags are worked out from the language given to the constructor, so each row needs
        // its own table.
        tag_table tags(path.c_str(), r.language);
        const pos_entry& e = tags[tags.get_pos_index(r.tag)];
        EXPECT_EQ(e.tagger_head_search != 0, r.tagger_head_search) << r.language << " " << r.tag;
        EXPECT_EQ(e.stemmer_head_search != 0, r.stemmer_head_search) << r.language << " " << r.tag;
        EXPECT_EQ(e.proper_word != 0, r.proper_word) << r.language << " " << r.tag;
    }
    tag_table tags(path.c_str(), "japanese");
    // The guesser's tags are found by name while reading, and the indices follow from the order of
    // the grammar above: 1, 6, 7 and 8.
    EXPECT_EQ(tags.noun_index(), 1u);
    EXPECT_EQ(tags.space_index(), 6u);
    EXPECT_EQ(tags.katakana_index(), 7u);
    EXPECT_EQ(tags.ascii_index(), 8u);
}

TEST_F(TagTableTest, GuesserTagsAreZeroWhenMissingAndTheLastOfANameWins) {
    // "A" is 1, its child "Nn+G" is 2 and the top-level "Nn+G" is 3. The guesser keeps the last
    // match, 3, while a lookup returns the first, 2. Zero can mean "missing" because that slot
    // belongs to "BOS/EOS".
    std::string path = grammar({{"A", {{"Nn+G", {}}}}, {"Nn+G", {}}});
    tag_table tags(path.c_str(), "japanese");
    EXPECT_EQ(tags.noun_index(), 3u);
    EXPECT_EQ(tags.ascii_index(), 0u);
    EXPECT_EQ(tags.get_pos_index("Nn+G"), 2u) << "lookups find the first";
}

TEST_F(TagTableTest, MalformedGrammarsFailNamingTheFile) {
    std::string many;
    // With slot 0 taken by "BOS/EOS", 4096 more tags are one too many. The row that cuts the text
    // at its last "(" drops "(T4095)", leaving 4095 tags, and that loads.
    for (int i = 0; i < 4096; ++i) many += "(T" + std::to_string(i) + ")";
    std::string deep;
    // Each step opens a list and leaves it open, so tag D199 sits 200 levels down; the closing
    // brackets are added together afterwards.
    for (int i = 0; i < 200; ++i) deep += "(D" + std::to_string(i) + " ";
    deep += std::string(200, ')');
    // A duplicate name is an error among the children of one parent only: Q twice under P fails, Q
    // under both P and S loads.
    struct row {
        std::string file;
        std::string text;
    } rows[] = {
        {"(P (Q) (Q))", "POS \"Q\" is already defined"},
        {"(P (Q) (R)) (S (Q))", "no failure"},
        {"(%)", "Empty string for POS name"},
        {"(/)", "Empty string for POS name"},
        {"(\"\")", "Empty string for POS name"},
        {"(P Q)", "Q is not list "},
        {"P", "P is not list "},
        {"((P))", "(P) is not an atom "},
        {"(P", "premature end of file or string\n"},
        {many, "No of part of speech tags exceed the maximum limit of 4096"},
        {many.substr(0, many.rfind('(')), "no failure"},
        {deep, "Part of speech tags nested deeper than 127 levels"},
    };
    for (const row& r : rows) {
        std::string path = write(r.file);
        // The file is rewritten for each row under the same path. Only the start of its text goes
        // into the message, as the generated rows are very long.
        EXPECT_EQ(syntax_failure([&] { tag_table t(path.c_str(), "japanese"); }, path), r.text) << r.file.substr(0, 40);
    }
}

TEST_F(TagTableTest, ManyChildrenAreKept) {
    std::vector<grammar_node> kids;
    // More children than a byte can count. P is tag 1 and K0 is tag 2, so K299 is tag 301.
    for (int i = 0; i < 300; ++i) kids.push_back({"K" + std::to_string(i), {}});
    std::string path = grammar({{"P", kids}});
    tag_table tags(path.c_str(), "japanese");
    EXPECT_EQ(list_of(tags[1].daughters).size(), 300u);
    EXPECT_EQ(tags.get_pos_index("K299"), 301u);
}

TEST_F(TagTableTest, MissingFileIsALoadFailure) {
    std::string path = dir.path() + "/none.grammar";
    // A file that cannot be opened raises a different type from one that is badly written, so
    // callers can tell the two apart.
    EXPECT_THROW(tag_table(path.c_str(), "japanese"), resource_load_failure);
}

// Reading another grammar into a table replaces its tags, the guesser's
// tags among them; a file that cannot be opened changes nothing, one that
// fails part-way leaves no tags.
TEST_F(TagTableTest, ReadingAGrammarReplacesTheTags) {
    std::string first = grammar({{"Nn", {{"Nn+G", {}}}}, {"Nn-Ascii", {}}});
    tag_table tags(first.c_str(), "japanese");
    // Checked as non-zero first; otherwise the zero expected after the second grammar would not
    // show that the old index was cleared.
    ASSERT_EQ(tags.ascii_index(), 3u);
    // Written under another name, so the path check below can tell the two grammars apart.
    std::string second =
        dir.write("japanese-other.grammar", ostrale_test::grammar_file({{"Verb%", {{"Verb+G", {}}}}, {"Nn+G", {}}}));
    tags.cha_read_grammar(second.c_str());
    // "BOS/EOS", "Verb", "Verb+G", "Nn+G" and the end marker make 5.
    ASSERT_EQ(tags.size(), 5u);
    EXPECT_STREQ(tags[1].name, "Verb");
    EXPECT_TRUE(tags[2].conjugating);
    EXPECT_EQ(list_of(tags[0].daughters), (std::vector<ushort>{1, 3}));
    EXPECT_EQ(tags.noun_index(), 3u);
    EXPECT_EQ(tags.ascii_index(), 0u);
    EXPECT_EQ(tags[4].name, nullptr);
    EXPECT_STREQ(tags.path(), second.c_str());
    // Its own file again, named by path() itself.
    tags.cha_read_grammar(tags.path());
    // The call above passed the table's own path string back to it, so the reader cannot discard
    // or overwrite that string before it has finished with the argument.
    EXPECT_EQ(tags.size(), 5u);

    std::string missing = dir.path() + "/none.grammar";
    try {
        tags.cha_read_grammar(missing.c_str());
        ADD_FAILURE();
    } catch (const resource_load_failure& f) {
        EXPECT_EQ(std::string(f.what()), "file: " + missing + " could not be opened");
    }
    // The failed open left both the tags and the path of the second grammar in place.
    EXPECT_EQ(tags.size(), 5u);
    EXPECT_STREQ(tags.path(), second.c_str());

    std::string broken = dir.write("japanese-broken.grammar", "(P (Q) (Q))");
    EXPECT_EQ(syntax_failure([&] { tags.cha_read_grammar(broken.c_str()); }, broken), "POS \"Q\" is already defined");
    // The file opened but failed while being parsed, so the old tags are gone and path() already
    // names the broken file. Code that catches this error holds an empty table.
    EXPECT_EQ(tags.size(), 0u);
    EXPECT_STREQ(tags.path(), broken.c_str());
}

class ConjugationTableTest : public ::testing::Test {
protected:
    std::string write(const std::string& contents) { return dir.write("japanese-std.cforms", contents); }
    ostrale_test::platform_data_dir dir;
};

TEST_F(ConjugationTableTest, FormsAreReadThroughTheLanguagesEncoding) {
    // In a form the name comes first, followed by up to three endings. "*" stands for an empty
    // ending.
    std::vector<cforms_type> types = {
        {"五段・カ行", {{"STEMFORM", "く"}, {"未然形", "か", "こ"}, {"連用形", "き", "い", "っ"}, {"STEMFORM", "*"}}},
        {"一段", {{"語幹", "*"}, {"STEMFORM", "る"}}},
    };
    struct row {
        const char* language;
        const char* icu;
    } rows[] = {{"japanese", "EUC-JP"}, {"traditional-chinese", "Big5"}, {"simplified-chinese", "GBK"}};
    for (const row& r : rows) {
        // A copy, since two of the languages replace it; the original list is written again after
        // the loop.
        std::vector<cforms_type> written = types;
        if (std::string(r.language) != "japanese") {
            // Texts every one of these encodings holds.
            written = {{"動詞", {{"STEMFORM", "了"}, {"形", "的", "*", "地"}}}};
        }
        std::string path = write(ostrale_test::cforms_file(written, r.icu));
        conjugation_table table(path.c_str(), r.language);
        ASSERT_EQ(table.type_count(), written.size()) << r.language;
        for (size_t t = 0; t < written.size(); ++t) {
            // Types and forms are numbered from 1, the vectors from 0, hence the added 1 here and
            // for the form below.
            const ktype_t& k = table.type(static_cast<uint>(t + 1));
            EXPECT_EQ(k.name, written[t].name);
            for (size_t f = 0; f < written[t].forms.size(); ++f) {
                const auto& w = written[t].forms[f];
                const kform_t& form = table.form(static_cast<uint>(t + 1), static_cast<uint>(f + 1));
                // Missing endings repeat the one before: a form written as name, a, b is expected
                // to give a, b, b. An explicit "*" does not repeat; it gives an empty text, so
                // name, a, *, c gives a, empty, c.
                std::string ending = w[1] == "*" ? "" : w[1];
                std::string second = w.size() > 2 ? (w[2] == "*" ? "" : w[2]) : ending;
                std::string third = w.size() > 3 ? (w[3] == "*" ? "" : w[3]) : second;
                EXPECT_EQ(form.name, w[0]);
                EXPECT_EQ(form.ending, ending);
                // The length is that of the converted text, not of the bytes in the file: a kana
                // takes two bytes in EUC-JP but three in UTF-8.
                EXPECT_EQ(form.ending_length, ending.size());
                EXPECT_EQ(form.second_ending, second);
                EXPECT_EQ(form.third_ending, third);
            }
            // One past the last form comes an entry with a null name, which lets a caller walk the
            // forms without knowing their number.
            EXPECT_EQ(table.form(static_cast<uint>(t + 1), static_cast<uint>(written[t].forms.size() + 1)).name,
                      nullptr);
        }
    }
    // Written again because the loop left the file of its last language under this name.
    std::string path = write(ostrale_test::cforms_file(types, "EUC-JP"));
    conjugation_table table(path.c_str(), "japanese");
    // basic holds the number of the form called "STEMFORM", counted from 1. The first type has one
    // at 1 and another at 4 and keeps the first; in the second type it is form 2.
    EXPECT_EQ(table.type(1).basic, 1) << "the first STEMFORM";
    EXPECT_EQ(table.type(2).basic, 2);
    EXPECT_EQ(table.type(3).name, nullptr);
    // Numbers past the end, of a form or of a type, give an entry with a null name instead of an
    // exception.
    EXPECT_EQ(table.form(1, 200).name, nullptr);
    EXPECT_EQ(table.form(300, 1).name, nullptr);
}

TEST_F(ConjugationTableTest, CommentsOnlyGiveAnEmptyTable) {
    std::string path = write("; nothing yet\n\n");
    conjugation_table table(path.c_str(), "japanese");
    EXPECT_EQ(table.type_count(), 0u);
    EXPECT_EQ(table.type(1).name, nullptr);
}

TEST_F(ConjugationTableTest, MalformedFilesFailNamingTheFile) {
    std::string many;
    // One more than the 255 types allowed; the next loop builds one more than the 127 forms
    // allowed.
    for (int i = 0; i < 256; ++i) many += "(T ((STEMFORM *)))";
    std::string forms = "(T (";
    for (int i = 0; i < 128; ++i) forms += "(STEMFORM *)";
    forms += "))";
    // Every type needs a "STEMFORM", and the message counts types from 1. A type with an empty
    // form list fails for the same reason as one whose forms have other names.
    struct row {
        std::string file;
        std::string text;
    } rows[] = {
        {"(A ((x *)))", "No basic form for entry #1"},
        {"(A ((STEMFORM *))) (B ())", "No basic form for entry #2"},
        {"()", "NIL is not an atom "},
        {"(A ((STEMFORM)))", "NIL is not an atom "},
        {"(A (STEMFORM))", "STEMFORM is not list "},
        {"(A B)", "B is not list "},
        {"(A ((STEMFORM *))", "premature end of file or string\n"},
        {many, "More than 255 conjugation types"},
        {forms, "More than 127 forms for entry #1"},
    };
    for (const row& r : rows) {
        std::string path = write(r.file);
        EXPECT_EQ(syntax_failure([&] { conjugation_table t(path.c_str(), "japanese"); }, path), r.text)
            << r.file.substr(0, 40);
    }
    // The file itself is well formed. The failure comes from the language, for which this table
    // has no encoding, yet it still names the file. tag_table accepts the same language.
    std::string path = write("(A ((STEMFORM *)))");
    EXPECT_EQ(syntax_failure([&] { conjugation_table t(path.c_str(), "korean"); }, path),
              "Bad language name korean in conjugation table ");
}

class MatrixTableTest : public ::testing::Test {
protected:
    // Takes a name because a matrix_table is built from two files, which must exist together.
    std::string write(const std::string& name, const std::string& contents) { return dir.write(name, contents); }
    ostrale_test::platform_data_dir dir;
    // The smallest table that loads, for tests that are about the matrix file.
    std::string one_record = ostrale_test::matrix_table_file({{0, 0, true, 1, 0, 0, ""}});
};

TEST_F(MatrixTableTest, MatrixLineRunsFillTheRow) {
    // The first line gives 1 row and 5 columns. "o2" stands for two cells of 0,0, "3,101" for one
    // cell, and "0,0x2" repeats its cell twice: 2 + 1 + 2 = 5, exactly the row.
    std::string matrix = write("matrix", "1 5\no2 3,101 0,0x2\n");
    std::string table = write("table", one_record);
    matrix_table m(matrix.c_str(), table.c_str());
    const int next[] = {0, 0, 3, 0, 0};
    const int cost[] = {0, 0, 101, 0, 0};
    for (uint c = 0; c < 5; ++c) {
        EXPECT_EQ(m.cell(0, c).next, next[c]) << c;
        EXPECT_EQ(m.cell(0, c).cost, cost[c]) << c;
    }
}

TEST_F(MatrixTableTest, WrittenMatrixReadsBackCellForCell) {
    const unsigned columns = 7;
    std::vector<std::vector<matrix_cell>> rows;
    for (int r = 0; r < 6; ++r) {
        std::vector<matrix_cell> row;
        // Dividing the column by 3 makes neighbours equal, which gives the writer runs to shorten,
        // with 0,0 cells between them. Costs from 40000 up do not fit a signed 16-bit number, so a
        // cell read back as signed would fail.
        for (unsigned c = 0; c < columns; ++c)
            row.push_back((r + c) % 3 == 0 ? matrix_cell{0, 0} : matrix_cell{r % 2, 40000 + static_cast<int>(c / 3)});
        rows.push_back(row);
    }
    rows.push_back({{0, 0}, {0, 0}, {0, 0}, {1, 2}, {0, 0}, {0, 0}, {0, 0}});
    // A row far longer than any fixed line buffer.
    const unsigned wide = 5000;
    std::vector<std::vector<matrix_cell>> wide_rows(2);
    // The first wide row has no two equal neighbours, so runs cannot shorten it; the second
    // alternates between two cells.
    for (unsigned c = 0; c < wide; ++c) {
        wide_rows[0].push_back({static_cast<int>(c % 7), static_cast<int>(c + 1)});
        wide_rows[1].push_back({0, c % 2 ? 0 : 9});
    }
    struct row {
        std::vector<std::vector<matrix_cell>> cells;
        unsigned columns;
    } cases[] = {{rows, columns}, {wide_rows, wide}};
    for (const row& k : cases) {
        std::string text = ostrale_test::matrix_file(k.cells, k.columns);
        std::string matrix = write("matrix", text);
        std::string table = write("table", one_record);
        matrix_table m(matrix.c_str(), table.c_str());
        // The sizes are asserted before the loops, which would otherwise index outside the
        // expected cells.
        ASSERT_EQ(m.rows(), k.cells.size());
        ASSERT_EQ(m.columns(), k.columns);
        for (uint r = 0; r < m.rows(); ++r)
            for (uint c = 0; c < m.columns(); ++c) {
                ASSERT_EQ(m.cell(r, c).next, static_cast<ushort>(k.cells[r][c].next)) << r << "," << c;
                ASSERT_EQ(m.cell(r, c).cost, static_cast<ushort>(k.cells[r][c].cost)) << r << "," << c;
            }
        if (k.columns == wide) {
            // Checks the test's own data: the second newline ends the first row, and unless it
            // lies this far out the wide case would say nothing about long lines.
            EXPECT_GT(text.find('\n', text.find('\n') + 1), 8192u);
        }
    }
}

TEST_F(MatrixTableTest, ConnectionCostAndStateFollowTheCells) {
    // connect looks up the cell at the state's row and the entry's column. A cost of 0 means no
    // connection and gives 10000; any other cost is reduced by 1. The state reached is the row of
    // the entry that lies next places further on. State 0 with entry 1 meets cell 1,51: cost 50,
    // and entry 1 + 1 = 2 has row 7.
    std::string matrix = write("matrix", "2 2\n0,0 1,51\n0,1 3,0\n");
    std::string table = write("table", ostrale_test::matrix_table_file({{0, 0, true, 1, 0, 0, ""},
                                                                         {1, 1, true, 2, 0, 0, ""},
                                                                         {7, 0, true, 3, 0, 0, ""}}));
    matrix_table m(matrix.c_str(), table.c_str());
    struct row {
        int state, entry, cost, reached;
    } rows[] = {{0, 0, 10000, 0}, {0, 1, 50, 7}, {1, 0, 0, 0}, {1, 2, 0, 7}, {0, 2, 10000, 7}};
    for (const row& r : rows) {
        matrix_table::connection c = m.connect(r.state, r.entry);
        EXPECT_EQ(c.cost, r.cost) << r.state << " " << r.entry;
        EXPECT_EQ(c.state, r.reached) << r.state << " " << r.entry;
    }
    // There are two states and three entries, both counted from 0, so 2 and 3 are the first values
    // out of range.
    EXPECT_THROW(m.connect(2, 0), resource_mangled);
    EXPECT_THROW(m.connect(0, 3), resource_mangled);
    EXPECT_THROW(m.connect(-1, 0), resource_mangled);
    // Entry 1 joined to state 1 would reach entry 1 + 3, which is not there.
    EXPECT_THROW(m.connect(1, 1), resource_mangled);
}

TEST_F(MatrixTableTest, TableRecordsTakeTheirForms) {
    std::string matrix = write("matrix", "1 1\n0,0\n");
    // The first line is the number of records. Each record then takes two lines: a free text line,
    // which may be empty and is not kept, and the line with its fields.
    std::string table = write("table", "4\nany text at all\n5 7 12 0 0 *\nx\n5 7 12 3 260 word here\n\n"
                                       "  3   4  Verb rest of line\n-\n1 -2 9 0 0 *tail\n");
    matrix_table m(matrix.c_str(), table.c_str());
    ASSERT_EQ(m.entry_count(), 4u);
    const connection_entry& a = m.entry(0);
    EXPECT_EQ(a.row, 5);
    EXPECT_EQ(a.column, 7);
    EXPECT_EQ(a.pos, 12);
    // A word field beginning with "*" means no word and is stored as null. The last record shows
    // that text after the star does not change this.
    EXPECT_EQ(a.word, nullptr);
    const connection_entry& b = m.entry(1);
    EXPECT_EQ(b.ctype, 3);
    // 260 is 256 + 4, so 4 remains.
    EXPECT_EQ(b.cform, 4) << "low 8 bits";
    EXPECT_STREQ(b.word, "word here");
    const connection_entry& c = m.entry(2);
    EXPECT_EQ(c.row, 3);
    EXPECT_EQ(c.column, 4);
    // When the third field is not a number, pos becomes 255 and the rest of the line, spaces
    // included, becomes the word.
    EXPECT_EQ(c.pos, 255);
    EXPECT_STREQ(c.word, "Verb rest of line");
    EXPECT_EQ(m.entry(3).word, nullptr);
    // The last record has column -2, which ends the searchable part after 3 entries.
    EXPECT_EQ(m.searchable_count(), 3u);
}

TEST_F(MatrixTableTest, SearchableEntriesEndAtTheFirstNegativeColumnAfterTheFirst) {
    std::string matrix = write("matrix", "1 1\n0,0\n");
    struct row {
        // The first entry's column is not tested: -1, 4, -1 still gives 2. Entries after the first
        // later negative one do not count, whatever their column, so 3, 4, -1, 2 gives 2 as well.
        std::vector<int> columns;
        uint searchable;
    } rows[] = {{{3, 4, -1, 2}, 2}, {{3, 4, 1, 2}, 4}, {{-1, 4, -1}, 2}, {{}, 0}};
    for (const row& r : rows) {
        std::vector<table_record> records;
        for (int c : r.columns) records.push_back({0, c, true, 1, 0, 0, ""});
        std::string table = write("table", ostrale_test::matrix_table_file(records));
        matrix_table m(matrix.c_str(), table.c_str());
        EXPECT_EQ(m.searchable_count(), r.searchable);
    }
}

TEST_F(MatrixTableTest, DefaultEntryOfAPartOfSpeechSkipsWordsAndUnsearchableEntries) {
    std::string matrix = write("matrix", "1 1\n0,0\n");
    // Entry 0 has the right part of speech 4 but carries a word, so the answer is 2. Entry 3 has a
    // negative column and ends the searchable part, which also hides entry 4, although its own
    // column is 1; nothing is found for 6.
    std::string table = write("table", ostrale_test::matrix_table_file({{0, 0, true, 4, 0, 0, "word"},
                                                                         {0, 1, true, 5, 0, 0, ""},
                                                                         {0, 1, true, 4, 0, 0, ""},
                                                                         {0, -1, true, 6, 0, 0, ""},
                                                                         {0, 1, true, 6, 0, 0, ""}}));
    matrix_table m(matrix.c_str(), table.c_str());
    EXPECT_EQ(m.check_table_for_undef(4), 2u);
    EXPECT_EQ(m.check_table_for_undef(5), 1u);
    for (uint pos : {6u, 7u}) {
        try {
            m.check_table_for_undef(pos);
            ADD_FAILURE() << pos;
        } catch (const assertion_failure& e) {
            EXPECT_EQ(std::string(e.what()), "No connection entry found for pos " + std::to_string(pos));
        }
    }
}

TEST_F(MatrixTableTest, MalformedFilesFailNamingTheFile) {
    std::string good_matrix = "1 2\n0,0 0,0\n";
    struct row {
        std::string matrix, table;
        // Tells which of the two files the error has to name. Both are written for every row, so
        // blaming the wrong one is caught.
        bool in_matrix;
        std::string text;
    } rows[] = {
        {"1 5\n0,0 1,1 2,2\n", one_record, true, "value should be between 0 and 9"},
        {"2 1\n0,0\n", one_record, true, "Illegal format"},
        {"1 2\n0 0,0\n", one_record, true, "Illegal format"},
        {"x y\n", one_record, true, "Illegal format"},
        {"1 2\no3\n", one_record, true, "A run of 3 cells passes the end of row 0"},
        {"1 2\n0,0x-1\n", one_record, true, "A run of -1 cells passes the end of row 0"},
        {"1 2\nq\n", one_record, true, "value should be between 0 and 9"},
        {"30000 30000\n", one_record, true, "A matrix of 30000 rows and 30000 columns is too large"},
        {"40000 1\n", one_record, true, "A matrix of 40000 rows and 1 columns is too large"},
        {good_matrix, "2\nh\n0 0 1 0 0 *\nh\n", false, "Illegal format"},
        {good_matrix, "1\nh\n", false, "Illegal format"},
        {good_matrix, "none\n", false, "Illegal format"},
        {good_matrix, "1\nh\nx 0 1 0 0 *\n", false, "value should be between 0 and 9"},
        {good_matrix, "1\nh\n0\n", false, "value should be between 0 and 9"},
        {good_matrix, "1\nh\n0 0 1 x\n", false, "value should be between 0 and 9"},
        {good_matrix, "-3\n", false, "no failure"},
        {good_matrix, "1\nh\n0 0 1 0 0 *", false, "no failure"},
    };
    for (const row& r : rows) {
        std::string matrix = write("matrix", r.matrix);
        std::string table = write("table", r.table);
        // Rows that must load pass an empty path, since there is no error whose identification
        // could be compared.
        EXPECT_EQ(syntax_failure([&] { matrix_table m(matrix.c_str(), table.c_str()); },
                                 r.text == "no failure" ? std::string() : r.in_matrix ? matrix : table),
                  r.text)
            << r.matrix << " / " << r.table;
    }
}

TEST_F(MatrixTableTest, NumbersSkipSpacesAndTakeASign) {
    struct row {
        const char* text;
        int value;
        const char* rest;
    } rows[] = {{"  12  x", 12, "x"}, {"-7,", -7, ","}, {"0", 0, ""}, {"99999999999999 ", 2147483647, ""}};
    for (const row& r : rows) {
        int v = 0;
        const char* rest = matrix_table::numtok(r.text, &v, "f");
        EXPECT_EQ(v, r.value) << r.text;
        EXPECT_STREQ(rest, r.rest) << r.text;
    }
    // Spaces are skipped but a tab is not, and a sign must be followed directly by a digit.
    for (const char* bad : {"", " -", "\t1", "- 1", "x"}) {
        int v = 0;
        EXPECT_THROW(matrix_table::numtok(bad, &v, "f"), resource_wrong_syntax) << bad;
    }
}

}  // namespace
}  // namespace ostrale
