/*
 * Checks the reader for parenthesised expressions, the helpers that open and map files, and the
 * zeroed morpheme record. The expression tests write a file, parse it into cells with
 * s_read_main() and print the cells back with s_tostr_main(), so one string comparison covers both
 * directions. Printing appends to a buffer kept by the parser, which has to be reset between
 * expressions. Failures are checked by their text and by the path they carry.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "cha-itool.h"
#include "platform_data_dir.h"

namespace ostrale {
namespace {

// Reads every top-level expression of a file and prints each one back.
class LispParserTest : public ::testing::Test {
protected:
    std::vector<std::string> read_all(const std::string& contents) {
        std::string path = dir.write("lisp.txt", contents);
        lisp_parser reader(path.c_str());
        FILE* f = cha_fopen(path.c_str(), "r");
        std::vector<std::string> printed;
        try {
            // The end test also passes over blanks and comments. A file of nothing but comments
            // therefore ends the loop at once, without a read that would fail as premature end.
            while (!reader.cha_s_feof(f)) {
                _cell* cell = reader.s_read_main(f);
                // Printing adds to what the buffer already holds, so without the reset each string
                // would also contain the expressions before it.
                reader.reset_print_buffer();
                printed.push_back(reader.s_tostr_main(cell));
            }
        } catch (...) {
            // The parser does not own the file, so it is closed here before the failure is passed
            // on.
            std::fclose(f);
            throw;
        }
        std::fclose(f);
        return printed;
    }

    std::string failure_of(const std::string& contents) {
        try {
            read_all(contents);
        } catch (const resource_wrong_syntax& e) {
            // The failure has to name the file as well as the fault, because the text alone does
            // not say where the bad expression stands.
            EXPECT_NE(std::string(e.identification()).find("lisp.txt"), std::string::npos);
            return e.what();
        }
        return "no failure";
    }

    ostrale_test::platform_data_dir dir;
};

TEST_F(LispParserTest, ExpressionsReadAsWritten) {
    // An empty list and the atom NIL, quoted or not, all print as NIL. A carriage return is no
    // separator and stays part of the atom b. A closing quote ends its atom, so "ab"cd is two
    // atoms. After the byte 0xA4 the next byte belongs to the same character, so that parenthesis
    // closes nothing and that blank separates nothing.
    struct row {
        const char* file;
        std::vector<std::string> printed;
    } rows[] = {
        {"(a ; note\n (b c) d)", {"(a (b c) d)"}},
        {"() NIL \"NIL\" (NIL)", {"NIL", "NIL", "NIL", "(NIL)"}},
        {"; only a comment\n  \t\n; another\n", {}},
        {"(\"x y\" 'p\\q' a\\(b)", {"(x y p\\q a(b)"}},
        {"(a)(b;c\n)", {"(a)", "(b)"}},
        {"(a b\r\n c)", {"(a b\r c)"}},
        {"(\"t\\tn\\n\")", {"(t\tn\n)"}},
        {"(\"ab\"cd)", {"(ab cd)"}},
        {"(\"\")", {"()"}},
        // A lead byte keeps its follower, even a parenthesis or a blank.
        {"(\xA4) \xA4 )", {"(\xA4) \xA4 )"}},
        {"(\xA4\"x\")", {"(\xA4\"x\")"}},
    };
    for (const auto& r : rows) EXPECT_EQ(read_all(r.file), r.printed) << r.file;
}

TEST_F(LispParserTest, AnAtomAndAListAreTakenApartWithChecks) {
    std::string path = dir.write("lisp.txt", "(a (b c)) word");
    lisp_parser reader(path.c_str());
    FILE* f = cha_fopen(path.c_str(), "r");
    _cell* list = reader.s_read_main(f);
    _cell* atom = reader.s_read_main(f);
    // The cells remain valid after the second read and after the file is closed, so they can be
    // taken apart later.
    std::fclose(f);
    EXPECT_STREQ(reader.cha_s_atom(reader.cha_car(list)), "a");
    _cell* inner = reader.cha_car(reader.cha_cdr(list));
    EXPECT_EQ(reader.cha_cdr(reader.cha_cdr(list)), nullptr);
    // Null stands for the empty list, so taking it apart gives null again instead of a failure.
    EXPECT_EQ(reader.cha_car(nullptr), nullptr);
    EXPECT_EQ(reader.cha_cdr(nullptr), nullptr);
    struct row {
        std::function<void()> call;
        const char* text;
    } rows[] = {
        {[&] { reader.cha_car(atom); }, "word is not list "},
        {[&] { reader.cha_cdr(atom); }, "word is not list "},
        {[&] { reader.cha_s_atom(inner); }, "(b c) is not an atom "},
        {[&] { reader.cha_s_atom(nullptr); }, "NIL is not an atom "},
    };
    for (const auto& r : rows) {
        try {
            r.call();
            ADD_FAILURE() << r.text;
        } catch (const resource_wrong_syntax& e) {
            EXPECT_STREQ(e.what(), r.text);
            EXPECT_STREQ(e.identification(), path.c_str());
        }
    }
}

TEST_F(LispParserTest, UnfinishedInputFailsAsPrematureEnd) {
    // A closing parenthesis with nothing open is reported with the same text as a list, quote or
    // comment that the file cuts short.
    for (const char* file : {"(a (b c)", "(a ; open\n", ")", "(\"abc", "(a \"b\\", "(a 'b", "(((("}) {
        EXPECT_EQ(failure_of(file), "premature end of file or string\n") << file;
    }
}

TEST_F(LispParserTest, DeepNestingIsRefusedWithoutExhaustingTheStack) {
    // The depth is limited by a check in the parser, which has to fail before recursion uses up
    // the stack. 100000 levels are refused and 400 are still read.
    std::string deep(100000, '(');
    EXPECT_EQ(failure_of(deep + std::string(100000, ')')), "lists nested too deeply");
    EXPECT_EQ(read_all(std::string(400, '(') + "x" + std::string(400, ')')).size(), 1u);
}

TEST_F(LispParserTest, LongAtomsAndLongListsAreKeptWhole) {
    std::string atom(5000, 'k');
    std::string list = "(";
    for (int i = 0; i < 20000; ++i) list += "e ";
    list += ")";
    EXPECT_EQ(read_all(atom), std::vector<std::string>{atom});
    std::vector<std::string> printed = read_all(list);
    ASSERT_EQ(printed.size(), 1u);
    // Printing stops at the last whole piece that fits the buffer.
    EXPECT_EQ(printed[0].size(), 8191u);
    EXPECT_EQ(printed[0].substr(0, 6), "(e e e");
}

TEST_F(LispParserTest, PrintingCutsAtTheLastWholePiece) {
    std::string path = dir.write("lisp.txt", "(" + std::string(8000, 'a') + " " + std::string(300, 'b') + ")");
    lisp_parser reader(path.c_str());
    FILE* f = cha_fopen(path.c_str(), "r");
    _cell* cell = reader.s_read_main(f);
    std::fclose(f);
    std::string printed = reader.s_tostr_main(cell);
    // The parenthesis, the 8000 a's and the blank make 8002 characters. Adding 300 more would pass
    // 8191, so the b's are left out whole rather than cut in the middle.
    EXPECT_EQ(printed, "(" + std::string(8000, 'a') + " ");
    // NIL would fit in the 189 characters still free, but once a piece has been dropped nothing
    // more is added until the reset.
    EXPECT_EQ(std::string(reader.s_tostr_main(nullptr)), printed) << "later pieces are dropped";
    reader.reset_print_buffer();
    EXPECT_STREQ(reader.s_tostr_main(nullptr), "NIL");
    // A cell of no known kind prints as such, inside a list too.
    _cell odd{7, nullptr, nullptr};
    _cell list{_cell::list, &odd, nullptr};
    reader.reset_print_buffer();
    EXPECT_STREQ(reader.s_tostr_main(&list), "(INVALID_CELL)");
    EXPECT_STREQ(reader.lisp_strdup("copy"), "copy");
}

TEST(ChaFileTest, OpenAndMapFailuresNameThePath) {
    ostrale_test::platform_data_dir dir;
    std::string missing = dir.path() + "/missing";
    std::string empty = dir.write("empty", "");
    // A directory is refused by both helpers. The mapping helper tells two failures apart: a
    // missing file fails at opening, while an empty file and a directory open and then fail at
    // mapping, since a length of zero cannot be mapped.
    struct row {
        std::function<void()> call;
        std::string text;
        std::string path;
    } rows[] = {
        {[&] { cha_fopen(missing.c_str(), "r"); }, "file: " + missing + " could not be opened", missing},
        {[&] { cha_fopen(dir.path().c_str(), "r"); }, "file: " + dir.path() + " could not be opened", dir.path()},
        {[&] {
             void* p;
             cha_mmap_file(missing.c_str(), &p);
         },
         "Could not open file \"" + missing + "\"", missing},
        {[&] {
             void* p;
             cha_mmap_file(empty.c_str(), &p);
         },
         "Could not map file \"" + empty + "\"", empty},
        {[&] {
             void* p;
             cha_mmap_file(dir.path().c_str(), &p);
         },
         "Could not map file \"" + dir.path() + "\"", dir.path()},
    };
    for (const auto& r : rows) {
        try {
            r.call();
            ADD_FAILURE() << r.text;
        } catch (const resource_load_failure& e) {
            EXPECT_EQ(e.what(), r.text);
            EXPECT_EQ(e.identification(), r.path);
        }
    }
}

TEST(ChaFileTest, MappedFileHoldsItsBytes) {
    ostrale_test::platform_data_dir dir;
    // The length is given because the content holds a zero byte, at which a plain literal would
    // end.
    std::string path = dir.write("keys", std::string("ab\0cd", 5));
    void* p = nullptr;
    long n = cha_mmap_file(path.c_str(), &p);
    ASSERT_EQ(n, 5);
    EXPECT_EQ(std::string(static_cast<const char*>(p), 5), std::string("ab\0cd", 5));
    // Unmapping needs the length that the mapping call returned.
    cha_munmap_file(p, n);
    void* q = cha_malloc(16);
    std::free(q);
}

TEST(MorphTest, NewRecordIsAllZero) {
    suballocator arena(1024, 2.0f);
    // Moves the arena on by three bytes, so the record does not lie at its very start.
    arena.allocate(3);
    morph* m = allocate_morpheme(arena);
    EXPECT_EQ(m->base_form, nullptr);
    // The fields are joined with or, so the result is zero only if each of them is.
    EXPECT_EQ(m->stem_length | m->tag | m->cost | m->length | m->connection, 0);
    EXPECT_EQ(m->conjugation_type | m->conjugation_form | m->unknown_word | m->white_space | m->in_dictionary, 0);
    morph local;
    EXPECT_EQ(local.base_form, nullptr);
    EXPECT_EQ(local.length, 0);
}

}  // namespace
}  // namespace ostrale
