// Broken data files read through the platform's getters, over a data
// directory as the engine's locale has one: whatever the failure's class,
// it names the file that broke, so the log can say which one to mend.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client-dictionary.h"
#include "cjk_fixture.h"
#include "dict_fixture.h"
#include "file-failure.h"
#include "fsm_fixture.h"
#include "fsmread.h"
#include "hmm.h"
#include "hmm_fixture.h"
#include "ostrale-platform-implementation.h"
#include "pat-tree.h"
#include "platform_data_dir.h"
#include "shared-resources.h"

namespace ostrale {
namespace {

// How a failure names a file: in its text, or as its identification (a
// load failure's, a data file's end or a check on its contents; the
// driver's log adds that one after the text).
struct outcome {
    std::string kind;  // "loaded", "failure N", "internal check"
    std::string text;
    std::string identification;
};

// Runs a load and flattens whatever it throws into strings that a table row can be compared with.
// Handlers are tried in order, so the types that carry an identification stand before the general
// failure and internal_assertion_failure. Those two return an empty identification, which means
// that their text itself has to hold the path. An exception of another type passes through and
// fails the test.
outcome run(const std::function<void()>& load) {
    try {
        load();
        return {"loaded", "", ""};
    } catch (const resource_load_failure& f) {
        return {"failure " + std::to_string(f.error_number()), f.what(), f.identification()};
    } catch (const end_of_data_file& f) {
        return {"failure " + std::to_string(f.error_number()), f.what(), f.identification()};
    } catch (const failure& f) {
        return {"failure " + std::to_string(f.error_number()), f.what(), ""};
    } catch (const data_file_check& a) {
        return {"internal check", a.what(), a.identification()};
    } catch (const internal_assertion_failure& a) {
        return {"internal check", a.what(), ""};
    }
}

// One broken file: which file of the directory, its contents, the getter
// that reads it and the class of the failure (its error number, or an
// internal check).
struct broken_file {
    const char* label;
    // The bare name inside the directory; check() gets the full path back when it writes the file.
    std::string file;
    std::string contents;
    // Receives the platform as an argument because check() builds a new one for every row.
    std::function<void(platform_implementation&)> get;
    // Compared whole with outcome::kind, so it must be spelled exactly as run() builds it, for
    // example "failure 17" or "internal check".
    std::string kind;
    // Entries the getter leaves in the cache: the good tables a dictionary
    // stands on.
    uint cached = 0;
};

class DataFileFailureTest : public ::testing::Test {
protected:
    DataFileFailureTest() : files(dir.path().c_str()) {}

    // Every row against a directory of good files: the failure has the
    // expected class and names the broken file exactly once, and nothing
    // broken stays in the cache.
    void check(const std::vector<broken_file>& rows) {
        for (const broken_file& r : rows) {
            // Restores every file first, which undoes the damage of the row before. Exactly one
            // file is then broken, and a failure naming another one is a real error.
            write_good_files();
            // Must come after the good files are written, or the broken contents would be
            // overwritten. The returned path is the one the failure has to name.
            const std::string path = dir.write(r.file, r.contents);
            // A new platform for each row starts with an empty cache, so no table of an earlier
            // row can stand in for the broken file and the cache count at the end belongs to this
            // row alone.
            platform_implementation platform(heap, files, platform_threading_enabled);
            outcome o = run([&] { r.get(platform); });
            EXPECT_EQ(o.kind, r.kind) << r.label << ": " << o.text;
            // The path may be in the text or in the identification. In the text its first and last
            // occurrence must coincide, so a name added by two layers on the way up is caught;
            // otherwise the identification must equal the path exactly.
            const bool in_text = o.text.find(path) != std::string::npos;
            if (in_text) {
                EXPECT_EQ(o.text.find(path), o.text.rfind(path)) << r.label << ": " << o.text;
            } else {
                EXPECT_EQ(o.identification, path) << r.label << ": " << o.text;
            }
            // Usually zero. Rows for a getter that needs other tables first state how many of
            // those good tables remain.
            EXPECT_EQ(platform.cache_size(), r.cached) << r.label;
        }
    }

    // Covers every file that some getter in this fixture reads. A getter needing a further kind of
    // file has to have a good one added here, or its rows would fail over the absent file instead
    // of the broken one.
    void write_good_files() {
        dir.write("english-std.segmenter", fsm_good);
        dir.write("english-std.hmm", hmm_good);
        dir.write("english-std.sample-cd", dict_good);
        dir.write("japanese-std.grammar", grammar_good);
        dir.write("japanese-std.cforms", cforms_good);
        dir.write("japanese-std.matrix", matrix_good);
        dir.write("japanese-std.matrix-table", matrix_table_good);
        dir.write("japanese-std.index", pat_good.key_text);
        dir.write("japanese-std.pat", pat_good.tree);
        dir.write("japanese-std.sample-cd", cj_dict_good);
    }

    // Static because it runs in a member initializer, while the fixture is still being built; it
    // depends on no member.
    static std::string fsm_file() {
        ostrale_test::fsm_fixture f;
        f.add_tagged_word(12, "cat", {"N"});
        f.add_tagged_word(12, "run", {"N", "V"});
        return f.build();
    }

    // Declared ahead of the accessor, whose initializer in the constructor reads the directory's
    // path.
    ostrale_test::platform_data_dir dir;
    file_accessor files;
    new_delete_memory_allocator heap;
    file_configuration configuration{"std"};
    file_spec segmenter{"std", "segmenter"};
    file_spec client_dictionary{"std", "sample-cd"};

    // The contents below are kept as strings and not only as files, because the tests derive their
    // broken versions from them by cutting or changing a copy.
    const std::string fsm_good = fsm_file();
    const std::string hmm_good = ostrale_test::three_tag_model("Dt", "Nn", "Vb").build();
    const std::string dict_good = ostrale_test::dict_file(
        {ostrale_test::dict_list("explicit-pair-list", {ostrale_test::analysed("went", "go[Vb]")})});
    // The tag names matter to the Japanese dictionary too: its good entry uses Nn, which is listed
    // here, while a broken row uses Xx, which is not.
    const std::string grammar_good =
        ostrale_test::grammar_file({{"Nn", {{"Nn+G", {}}, {"Nn+U", {}}}}, {"Verb%", {{"Verb+G", {}}}}});
    const std::string cforms_good =
        ostrale_test::cforms_file({{"五段", {{"STEMFORM", "く"}, {"未然形", "か"}}}}, "EUC-JP");
    // The two broken matrix files further down are beginnings of this text: one stops after the
    // first character, the other after the "0,0 0,5" line.
    const std::string matrix_good = "2 2\n0,0 0,5\no2\n";
    const std::string matrix_table_good =
        ostrale_test::matrix_table_file({{0, 0, true, 0, 0, 0, ""}, {1, 1, true, 3, 0, 0, ""}});
    const ostrale_test::pat_files pat_good = ostrale_test::pat_tree_files(
        {{"日本", "日本", 1, 0, 0, 10, 0}, {"日", "日", 1, 0, 0, 20, 0}, {"本", "本", 1, 0, 0, 30, 0}});
    // Its entry needs both a stem before the bracket and a tag known to grammar_good. The broken
    // rows take away one of these at a time.
    const std::string cj_dict_good = ostrale_test::dict_file(
        {ostrale_test::dict_list("explicit-pair-list", {ostrale_test::analysed("日本", "にほん[Nn]")})}, "utf-8");
};

// These match the strings run() builds from error_number(), so they must keep the "failure "
// prefix followed by the plain number.
const std::string mangled = "failure 7";
const std::string wrong_syntax = "failure 8";
const std::string plain = "failure 1";

// Cuts the file at several depths, down to the loss of a single final byte, and also tries two
// files of full length whose contents are wrong.
TEST_F(DataFileFailureTest, FiniteStateIndexNamesItself) {
    auto get = [this](platform_implementation& p) { p.get_fsmindex(segmenter, "english", nullptr); };
    const std::string good = fsm_good;
    // Reads a 16-bit offset stored high byte first; bytes 0x01 and 0x2C would give 300. The casts
    // keep a byte of 0x80 or more from being sign-extended. The offset counts from byte 92, so the
    // short table below keeps 92 + 300 - 10 = 382 bytes in that example and ends ten bytes before
    // the table does.
    const uint table_end = (uchar(good[18]) << 8) | uchar(good[19]);
    std::string wrong_type = good;
    // Changes one byte and leaves the length alone, so the refusal is due to the contents and not
    // to an early end of the file.
    wrong_type[4] = 'X';
    ostrale_test::fsm_fixture not_immune;
    not_immune.add_tagged_word(12, "cat", {"N"});
    // Set after the word is added but before build(), which writes the file. The result is
    // complete, and it fails with a different number from the cut files.
    not_immune.tagsep_immune = false;
    check({
        {"empty", "english-std.segmenter", "", get, mangled},
        {"short header", "english-std.segmenter", good.substr(0, 91), get, mangled},
        {"file type", "english-std.segmenter", wrong_type, get, mangled},
        {"short table", "english-std.segmenter", good.substr(0, 92 + table_end - 10), get, mangled},
        {"short machine", "english-std.segmenter", good.substr(0, good.size() - 1), get, mangled},
        {"tag separator not immune", "english-std.segmenter", not_immune.build(), get, "failure 2"},
    });
}

// Each variant starts from the same model as the good file and differs in one field, so the
// expected failure can be traced to that field.
TEST_F(DataFileFailureTest, ModelNamesItself) {
    auto get = [this](platform_implementation& p) { p.get_hmm_network(configuration.hmm(), "english", nullptr); };
    const std::string good = hmm_good;
    ostrale_test::hmm_model wrong_type = ostrale_test::three_tag_model("Dt", "Nn", "Vb");
    wrong_type.file_type = 13;
    ostrale_test::hmm_model nul_line = ostrale_test::three_tag_model("Dt", "Nn", "Vb");
    // The length is given because the constructor taking only a pointer would stop at the NUL.
    // Four letters, the NUL and five letters make 10.
    nul_line.description = std::string("test\0model", 10);
    ostrale_test::hmm_model open_class = ostrale_test::three_tag_model("Dt", "Nn", "Vb");
    // The class name is given with only one of its two brackets, here the opening one and in the
    // next variant the closing one. Both are caught by a check on the contents, not by a numbered
    // failure.
    open_class.classes[0].name = "[Dt";
    ostrale_test::hmm_model no_bracket = ostrale_test::three_tag_model("Dt", "Nn", "Vb");
    no_bracket.classes[0].name = "Dt]";
    ostrale_test::hmm_model wrong_initial = ostrale_test::three_tag_model("Dt", "Nn", "Vb");
    wrong_initial.stated_initial = 7;
    // A vector and not a braced list in the call, since the loop below appends more rows. The
    // expected kinds differ: a file that ends early gives failure 1, a bad class name an internal
    // check and a wrong initial vector failure 7.
    std::vector<broken_file> rows = {
        {"empty", "english-std.hmm", "", get, plain},
        {"in the header", "english-std.hmm", good.substr(0, 5), get, plain},
        {"in the description", "english-std.hmm", good.substr(0, 15), get, plain},
        {"one byte short", "english-std.hmm", good.substr(0, good.size() - 1), get, plain},
        {"file type", "english-std.hmm", wrong_type.build(), get, plain},
        {"NUL in the description", "english-std.hmm", nul_line.build(), get, plain},
        {"class without its close", "english-std.hmm", open_class.build(), get, "internal check"},
        {"class without its open", "english-std.hmm", no_bracket.build(), get, "internal check"},
        {"initial vector", "english-std.hmm", wrong_initial.build(), get, mangled},
    };
    // Every length short of the whole file ends the stream somewhere else.
    for (size_t n = 20; n < good.size(); n += 7)
        rows.push_back({"cut short", "english-std.hmm", good.substr(0, n), get, plain});
    // The added rows cut at 20, 27, 34 and so on. As the step is odd, the cuts fall on even and
    // odd offsets alike, inside multi-byte values as well as between them.
    check(rows);
}

TEST_F(DataFileFailureTest, ClientDictionaryNamesItself) {
    auto get = [this](platform_implementation& p) { p.get_dictionary(client_dictionary, "english", nullptr); };
    const std::string good = dict_good;
    // The first cut keeps "we" of the key "went" and so ends inside an attribute value; the second
    // stops right before the last end tag. Both give failure 17. In the last two rows the markup
    // is well formed and an attribute name is wrong: stem where key must come first, then "steam"
    // in second place.
    check({
        {"cut in an item", "english-std.sample-cd", good.substr(0, good.find("went") + 2), get,
         "failure 17"},
        {"cut before the end tags", "english-std.sample-cd", good.substr(0, good.rfind("</")), get,
         "failure 17"},
        {"unknown declared encoding", "english-std.sample-cd",
         ostrale_test::dict_file({ostrale_test::dict_list("explicit-pair-list", {ostrale_test::key_only("a")})},
                                 "klingon"),
         get, "failure 12"},
        {"item without a key", "english-std.sample-cd",
         ostrale_test::dict_file({"<explicit-pair-list><item stem=\"x\"/></explicit-pair-list>"}), get,
         "internal check"},
        {"stem named otherwise", "english-std.sample-cd",
         ostrale_test::dict_file({"<tag-stem-list><item key=\"a\" steam=\"b\"/></tag-stem-list>"}), get,
         "internal check"},
    });
}

TEST_F(DataFileFailureTest, CjkTablesNameTheBrokenFile) {
    // The return type is spelled out because a lambda with a deduced type would return the table
    // by value. The reference has to lead to the cached table, which the dictionary getter below
    // takes as an argument.
    auto tags = [](platform_implementation& p, const file_configuration& c) -> const tag_table& {
        return p.get_tag_table(c.tag_table_spec(), "japanese", nullptr);
    };
    // Reads two files, the matrix and its connection table, but leaves a single entry in the
    // cache.
    auto matrix = [](platform_implementation& p, const file_configuration& c) -> const matrix_table& {
        return p.get_matrix_table(c.matrix_spec(), c.matrix_table_spec(), "japanese", nullptr);
    };
    auto get_tags = [&](platform_implementation& p) { tags(p, configuration); };
    auto get_forms = [this](platform_implementation& p) {
        p.get_conjugation_table(configuration.conjugation_form_spec(), "japanese", nullptr);
    };
    auto get_matrix = [&](platform_implementation& p) { matrix(p, configuration); };
    // The key text and the tree are separate files behind one getter, so the rows break them in
    // turn and expect the name of the broken one, not of its partner.
    auto get_pat = [this](platform_implementation& p) {
        p.get_pat_index(configuration.pat_lexicon_spec(), configuration.pat_index_spec(), "japanese", nullptr);
    };
    // Its arguments fetch the tag table and the matrix table before the dictionary is read. Both
    // are good and stay cached when the dictionary fails, hence the 2 at the end of the dictionary
    // rows.
    auto get_cj_dictionary = [&](platform_implementation& p) {
        p.get_cj_dictionary(tags(p, configuration), matrix(p, configuration), client_dictionary, "japanese",
                            nullptr);
    };
    // Rows that break a table itself leave the cached count at zero, even where the getter has
    // already read a good partner file. The shifted tree drops the first byte, so everything after
    // it sits one place too early. The "[Nn]" entry has a tag with nothing before it, and "[Xx]"
    // names a tag the grammar does not list; both are well-formed markup and fail with number 2,
    // whereas the cut dictionary fails with 17 in the markup reader.
    check({
        {"grammar cut in a list", "japanese-std.grammar", grammar_good.substr(0, grammar_good.size() / 2),
         get_tags, wrong_syntax},
        {"grammar with a stray close", "japanese-std.grammar", ")", get_tags, wrong_syntax},
        {"conjugations cut", "japanese-std.cforms", cforms_good.substr(0, cforms_good.size() / 2), get_forms,
         wrong_syntax},
        {"matrix cut in its size line", "japanese-std.matrix", "2", get_matrix, wrong_syntax},
        {"matrix cut in a row", "japanese-std.matrix", "2 2\n0,0 0,5\n", get_matrix, wrong_syntax},
        {"connection table cut", "japanese-std.matrix-table",
         matrix_table_good.substr(0, matrix_table_good.size() / 2), get_matrix, wrong_syntax},
        {"tree cut", "japanese-std.pat", pat_good.tree.substr(0, pat_good.tree.size() / 2), get_pat, mangled},
        {"tree shifted", "japanese-std.pat", pat_good.tree.substr(1), get_pat, mangled},
        {"key text cut", "japanese-std.index", pat_good.key_text.substr(0, pat_good.key_text.size() / 2),
         get_pat, mangled},
        {"dictionary entry without a stem", "japanese-std.sample-cd",
         ostrale_test::dict_file(
             {ostrale_test::dict_list("explicit-pair-list", {ostrale_test::analysed("日本", "[Nn]")})}, "utf-8"),
         get_cj_dictionary, "failure 2", 2},
        {"dictionary tag outside the tag set", "japanese-std.sample-cd",
         ostrale_test::dict_file(
             {ostrale_test::dict_list("explicit-pair-list", {ostrale_test::analysed("日本", "にほん[Xx]")})}, "utf-8"),
         get_cj_dictionary, "failure 2", 2},
        {"dictionary cut", "japanese-std.sample-cd", cj_dict_good.substr(0, cj_dict_good.size() - 5),
         get_cj_dictionary, "failure 17", 2},
    });
}

}  // namespace
}  // namespace ostrale
