/*
 * Checks the segmentation of Japanese and Chinese sentences by a lattice of dictionary words and
 * guessed words, from which a search picks the cheapest path. lattice_env loads a lexicon, a tag
 * table and a connection matrix from a small data set and runs the tokenizer over them; read()
 * then follows the chosen path from its head and looks up the morpheme of each step. The expected
 * path comes from an exhaustive search or from rows worked out by hand. Positions, lengths and
 * breaks count bytes, three for each kana or kanji.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "cha-lattice.h"
#include "cha-lexicon.h"
#include "cjk_engine_fixture.h"
#include "shared-resources.h"

namespace ostrale {
namespace {

using namespace ostrale_test;

// The lattice of one language over the tiny data set.
class lattice_env {
public:
    // entries in place of the data set's dictionary; rewrite changes the data
    // directory's files before the tables are read.
    explicit lattice_env(const std::string& language = "japanese", const std::vector<pat_entry>* entries = nullptr,
                         const std::function<void(cjk_engine_data&)>& rewrite = {})
        : data(language, {}, entries) {
        // Has to come before the tables are fetched below, since they are read from the files that
        // rewrite replaces.
        if (rewrite) rewrite(data);
        const resource_configuration_interface& c = data.configuration;
        lexicon = &data.platform.get_cha_lexicon(c, c.segmenter(), language.c_str(), nullptr);
        tags = &data.platform.get_tag_table(c.tag_table_spec(), language.c_str(), nullptr);
        matrix = &data.platform.get_matrix_table(c.matrix_spec(), c.matrix_table_spec(), language.c_str(), nullptr);
        // The tokenizer works on the lexicon and tables fetched above and does not own them.
        tokenizer.reset(new cha_morph_tokenizer(*lexicon, *tags, *matrix, language.c_str(), nullptr));
    }
    ~lattice_env() {
        // The tokenizer is destroyed first because it still refers to the lexicon that the next
        // line gives back. The platform inside data lives on until the members are destroyed.
        tokenizer.reset();
        data.platform.release_cha_lexicon(*lexicon);
    }

    struct piece {
        std::string surface;
        std::string tag;
        int length, stem_length, form;
        bool unknown, space, dictionary;
    };

    // The chosen path of text[start, end) with the breaks (end alone when
    // none are given).
    std::vector<piece> chosen(const std::string& text, uint start = 0, uint end = UINT_MAX,
                              std::vector<uint> breaks = {}) {
        // The end is settled before the breaks, because the default break is the end itself. The
        // tokenizer is given the end of the text as its last break in each call made here.
        if (end == UINT_MAX) end = static_cast<uint>(text.size());
        if (breaks.empty()) breaks.push_back(end);
        tokenizer->tokenize(reinterpret_cast<const uchar*>(text.c_str()), start, end, breaks.data(),
                            static_cast<uint>(breaks.size()));
        return read(text);
    }

    std::vector<std::string> chosen_surfaces(const std::string& text) { return surfaces(chosen(text)); }
    std::vector<std::string> chosen_tags(const std::string& text) {
        std::vector<std::string> out;
        for (const piece& p : chosen(text)) out.push_back(p.tag);
        return out;
    }

    std::vector<piece> read(const std::string& text) {
        std::vector<piece> out;
        // Steps of the path hold positions in the whole buffer, not relative to the sentence
        // start, so they cut the surface straight out of text. Each step names its morpheme by
        // index into morphs().
        for (const path* p = tokenizer->hmm().head(); p; p = p->next) {
            const morph* m = tokenizer->morphs()[static_cast<size_t>(p->morph_index)];
            out.push_back({text.substr(p->start, p->end - p->start), (*tags)[static_cast<uint>(m->tag)].name, m->length,
                           m->stem_length, m->conjugation_form, m->unknown_word != 0, m->white_space != 0,
                           m->in_dictionary != 0});
        }
        return out;
    }

    static std::vector<std::string> surfaces(const std::vector<piece>& pieces) {
        std::vector<std::string> out;
        for (const piece& p : pieces) out.push_back(p.surface);
        return out;
    }

    cjk_engine_data data;
    cha_lexicon* lexicon;
    const tag_table* tags;
    const matrix_table* matrix;
    std::unique_ptr<cha_morph_tokenizer> tokenizer;
};

// Every segmentation of text into dictionary words that cuts at each
// break, with its cost recomputed from the data set's own tables.
struct brute_force {
    brute_force(std::vector<pat_entry> w, std::string t, std::vector<size_t> b)
        : words(std::move(w)), text(std::move(t)), breaks(std::move(b)) {}
    std::vector<pat_entry> words;
    std::string text;
    std::vector<size_t> breaks;
    int best = INT_MAX;
    int best_count = 0;
    std::vector<std::string> best_path;

    // Tries each word that fits at this position and recurses behind it. The state is the matrix
    // row left by the previous word, with 0 at the sentence start. so_far holds the words of the
    // current branch and is the same again when the call returns.
    void walk(size_t at, int state, int cost, std::vector<std::string>& so_far) {
        if (at == text.size()) {
            // The sentence closes with a connection to column 0 and one more unit of cost. That
            // unit is the same for each path, so it does not affect which one is cheapest.
            const int total = cost + cjk_connection_cost(state, 0) + 1;
            if (total < best) {
                best = total;
                best_count = 1;
                best_path = so_far;
            } else if (total == best) {
                // Ties are counted so that the caller can tell whether the cheapest path is the
                // only one.
                ++best_count;
            }
            return;
        }
        // A word may reach up to the first break behind its start but not across it, so a break
        // inside a word rules that word out.
        size_t limit = text.size();
        for (size_t b : breaks)
            if (b > at) {
                limit = b;
                break;
            }
        for (const pat_entry& w : words) {
            // Conjugated entries are left out, because their key is not the whole surface. Texts
            // compared with this search must not depend on them.
            if (w.conjugation_type || at + w.key.size() > limit || text.compare(at, w.key.size(), w.key) != 0) continue;
            const cjk_connection& e = cjk_connections()[w.connection];
            so_far.push_back(w.key);
            walk(at + w.key.size(), e.row, cost + cjk_connection_cost(state, e.column) + static_cast<int>(w.cost),
                 so_far);
            // Takes the word off again before the next one is tried at the same position.
            so_far.pop_back();
        }
    }
};

TEST(ChaLatticeTest, ChosenPathIsTheCheapestOfEverySegmentation) {
    lattice_env env;
    // Breaks are byte positions. With a break at 3, 東京都に住 is cut after 東, so neither 東京 nor 東京都
    // can be used there.
    struct row {
        std::string text;
        std::vector<size_t> breaks;
    } rows[] = {
        {"東京都に住", {}},   {"京都に東京", {}},  {"東京都東京都", {}}, {"住東京京都に", {}},
        {"都東京都京東", {}}, {"東京都に住", {3}}, {"京都京都", {6}},    {"東京東京都に京都", {9, 15}},
        {"三つに住", {}},     {"に", {}},
    };
    for (const row& r : rows) {
        brute_force b(japanese_entries(), r.text, r.breaks);
        std::vector<std::string> none;
        b.walk(0, 0, 0, none);
        // With two equally cheap paths the tokenizer could rightly choose either, and comparing
        // with one of them would prove nothing.
        ASSERT_EQ(b.best_count, 1) << r.text << ": the data set must make one path cheapest";
        std::vector<uint> breaks;
        for (size_t x : r.breaks) breaks.push_back(static_cast<uint>(x));
        // The search above takes the end of the text as its own limit, while the tokenizer must
        // have it as a break.
        breaks.push_back(static_cast<uint>(r.text.size()));
        EXPECT_EQ(lattice_env::surfaces(env.chosen(r.text, 0, UINT_MAX, breaks)), b.best_path) << r.text;
    }
}

TEST(ChaLatticeTest, SentenceInsideALargerBufferStartsFreshAtItsOwnStart) {
    lattice_env env;
    const std::string text = "京都に東京都に住";
    // Bytes 9 to 21 of the buffer are the four characters 東京都に. The search gets them as a text of
    // their own, so the paths agree only if nothing before byte 9 affects the costs.
    brute_force b(japanese_entries(), "東京都に", {});
    std::vector<std::string> none;
    b.walk(0, 0, 0, none);
    EXPECT_EQ(lattice_env::surfaces(env.chosen(text, 9, 21)), b.best_path);
    // An empty range gives no path, and the path of the call before must not remain.
    EXPECT_TRUE(env.chosen(text, 9, 9).empty());
    EXPECT_EQ(env.tokenizer->hmm().head(), nullptr);
}

TEST(ChaLatticeTest, GuesserMakesWordsWhereTheDictionaryHasNone) {
    struct expect {
        std::string surface, tag;
        bool unknown, space;
        int stem_length;
    };
    // The unknown flag is set only on single characters guessed as Nn+G; runs of ASCII or katakana
    // are guessed too but count as known. White space gets stem length 0. A combining accent stays
    // in the ASCII run, and the middle dot ends a katakana run. In Chinese there are no katakana
    // runs, so each character stands alone. Of malformed bytes, the cut character 0xE6 0x97 is one
    // word of two bytes, while 0x80 and 0xFF are a word each.
    struct row {
        const char* language;
        std::string text;
        std::vector<expect> pieces;
    } rows[] = {
        {"japanese", "abc", {{"abc", "Nn-Ascii", false, false, 3}}},
        {"japanese", "abc123", {{"abc", "Nn-Ascii", false, false, 3}, {"123", "Nn-Ascii", false, false, 3}}},
        {"japanese", "-abc", {{"-abc", "Nn-Ascii", false, false, 4}}},
        {"japanese", "(abc", {{"(", "Nn+G", true, false, 1}, {"abc", "Nn-Ascii", false, false, 3}}},
        {"japanese", "  a", {{"  ", "Punct+Space", false, true, 0}, {"a", "Nn-Ascii", false, false, 1}}},
        {"japanese", "e\xCC\x81t", {{"e\xCC\x81t", "Nn-Ascii", false, false, 4}}},
        {"japanese",
         "アイ・ウ",
         {{"アイ", "Nn+Kata", false, false, 6}, {"・", "Nn+G", true, false, 3}, {"ウ", "Nn+Kata", false, false, 3}}},
        {"simplified-chinese", "アイ", {{"ア", "Nn+G", true, false, 3}, {"イ", "Nn+G", true, false, 3}}},
        {"japanese", "１２", {{"１", "Nn+G", true, false, 3}, {"２", "Nn+G", true, false, 3}}},
        {"japanese", "東京abc", {{"東京", "Nn+G", false, false, 6}, {"abc", "Nn-Ascii", false, false, 3}}},
        {"japanese", "\xF0\x9F\x98\x80", {{"\xF0\x9F\x98\x80", "Nn+G", true, false, 4}}},
        {"japanese", "\xE6\x97", {{"\xE6\x97", "Nn+G", true, false, 2}}},
        {"japanese", "\x80\xFF", {{"\x80", "Nn+G", true, false, 1}, {"\xFF", "Nn+G", true, false, 1}}},
    };
    for (const row& r : rows) {
        // The language chooses the tables and the guessing rules, so each row loads its own
        // environment.
        lattice_env env(r.language);
        std::vector<lattice_env::piece> got = env.chosen(r.text);
        ASSERT_EQ(got.size(), r.pieces.size()) << r.text;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].surface, r.pieces[i].surface) << r.text;
            EXPECT_EQ(got[i].tag, r.pieces[i].tag) << r.text << " " << i;
            EXPECT_EQ(got[i].unknown, r.pieces[i].unknown) << r.text << " " << i;
            EXPECT_EQ(got[i].space, r.pieces[i].space) << r.text << " " << i;
            EXPECT_EQ(got[i].stem_length, r.pieces[i].stem_length) << r.text << " " << i;
        }
    }
}

TEST(ChaLatticeTest, KatakanaRunStopsBeforeACharacterCutByThePieceEnd) {
    lattice_env env;
    const std::string text = "アイ";
    // The break at 5 falls inside イ, which takes bytes 3 to 6. The katakana run from 0 may not
    // take half a character, so it ends at 3. How the bytes behind it are divided is left open;
    // they only have to be covered.
    std::vector<lattice_env::piece> got = env.chosen(text, 0, 6, {5, 6});
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0].surface, "ア");
    EXPECT_EQ(got[0].tag, "Nn+Kata");
    size_t covered = 0;
    for (const auto& p : got) covered += p.surface.size();
    EXPECT_EQ(covered, text.size());
}

TEST(ChaLatticeTest, ConjugatedFormsAreFoundThroughTheExpandedStem) {
    lattice_env env;
    // Both words share the stem 行 of three bytes, followed by a different ending of three bytes.
    // The form number tells which ending was found, length covers the whole word, and stem_length
    // covers only the stem.
    struct row {
        std::string text;
        int form;
    } rows[] = {{"行く", 1}, {"行か", 2}};
    for (const row& r : rows) {
        std::vector<lattice_env::piece> got = env.chosen(r.text);
        ASSERT_EQ(got.size(), 1u) << r.text;
        EXPECT_EQ(got[0].tag, "Verb+G");
        EXPECT_EQ(got[0].form, r.form);
        EXPECT_EQ(got[0].stem_length, 3);
        EXPECT_EQ(got[0].length, 6);
        EXPECT_TRUE(got[0].dictionary);
    }
}

TEST(ChaLatticeTest, QueueYieldsEachPositionOnceSmallestFirst) {
    end_index_queue q;
    // 5 is added twice and out of order. Taking it twice would make the lattice extend the same
    // position again.
    for (uint v : {5u, 3u, 5u, 9u}) q.add(v);
    std::vector<uint> out;
    while (!q.empty()) out.push_back(q.take());
    EXPECT_EQ(out, (std::vector<uint>{3, 5, 9}));
}

TEST(ChaLatticeTest, AllPathsModeExtendsEachPathByTheFirstMorphemeAtItsEnd) {
    lattice_env env;
    const std::string word = "東京都";
    // This call takes only a length and a flag: the text is one word, and paths are collected
    // instead of being searched for the cheapest.
    env.tokenizer->tokenize(reinterpret_cast<const uchar*>(word.c_str()), static_cast<uint>(word.size()), true);
    std::vector<std::vector<std::string>> paths;
    for (const auto& p : env.tokenizer->collected_paths()) {
        std::vector<std::string> one;
        // A path is an array whose first step has index 0. Each step gives the index of the next,
        // and a negative one ends the path.
        for (int i = 0; i >= 0; i = p[static_cast<size_t>(i)].next)
            one.push_back(word.substr(p[static_cast<size_t>(i)].start,
                                      p[static_cast<size_t>(i)].end - p[static_cast<size_t>(i)].start));
        paths.push_back(one);
    }
    // 東 is followed by 京 and not also by 京都, because a path is extended only by the first morpheme
    // that starts at its end. So three paths come out, not every combination.
    EXPECT_EQ(paths, (std::vector<std::vector<std::string>>{{"東", "京", "都"}, {"東京", "都"}, {"東京都"}}));
    bool kyoto_listed = false;
    for (const morph* m : env.tokenizer->morphs()) kyoto_listed = kyoto_listed || m->length == 6;
    EXPECT_TRUE(kyoto_listed);
    // Without a search for the cheapest path there is no chosen path to read.
    EXPECT_EQ(env.tokenizer->hmm().head(), nullptr);
}

TEST(ChaLatticeTest, GuesserNeedsADefaultConnectionForEachOfItsTags) {
    cjk_engine_data data;
    std::vector<ostrale_test::table_record> records = {{0, 0, true, 0, 0, 0, ""}, {1, 1, true, 2, 0, 0, ""}};
    // Written before get_matrix_table() loads the file, so the table has just these two records.
    data.dir.write("japanese-std.matrix-table", ostrale_test::matrix_table_file(records));
    const resource_configuration_interface& c = data.configuration;
    const tag_table& tags = data.platform.get_tag_table(c.tag_table_spec(), "japanese", nullptr);
    const matrix_table& matrix =
        data.platform.get_matrix_table(c.matrix_spec(), c.matrix_table_spec(), "japanese", nullptr);
    try {
        // The guesser looks up the connections of its tags when it is constructed, so a gap in the
        // table shows here and not in the middle of a sentence.
        cha_guesser guesser(tags, matrix, "japanese");
        FAIL();
    } catch (const assertion_failure& f) {
        EXPECT_STREQ(f.what(), "No connection entry found for pos 7");
    }
}

// Long sentences without an end, one character repeated, no dictionary
// match, bytes that are no UTF-8: each is segmented whole.
TEST(ChaLatticeTest, LongAndMalformedSentencesAreSegmentedWhole) {
    lattice_env env;
    std::string noise;
    // 7919 leaves 239 when divided by 256, which is odd, so the bytes run through all 256 values
    // before they repeat: 13, 252, 235 and so on. Zero is among them, so the text has to be
    // handled by its length.
    for (int i = 0; i < 30000; ++i) noise += static_cast<char>((i * 7919 + 13) % 256);
    std::string kana, kanji, ascii, mixed;
    for (int i = 0; i < 100000; ++i) kana += "ア";
    for (int i = 0; i < 100000; ++i) kanji += "東";
    ascii.assign(100000, 'a');
    for (int i = 0; i < 20000; ++i) mixed += "東京a ア1";
    for (const std::string* t : {&noise, &kana, &kanji, &ascii, &mixed}) {
        std::vector<lattice_env::piece> got = env.chosen(*t);
        size_t covered = 0;
        // No particular words are expected here, only that the pieces together are as long as the
        // text, with no byte lost or taken twice.
        for (const auto& p : got) covered += p.surface.size();
        EXPECT_EQ(covered, t->size());
    }
    // The same tokenizer then gets a short text, which shows that nothing is carried over from the
    // long ones.
    EXPECT_EQ(lattice_env::surfaces(env.chosen("東京")), (std::vector<std::string>{"東京"}));
}

// The text repeated count times.
std::string times(const std::string& text, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) out += text;
    return out;
}

// A sentence is one lattice however long: a word is whole wherever it lies,
// and a run is one word however many positions inside it are visited.
TEST(ChaLatticeTest, WordsAreWholeAtAnyByteOffset) {
    // Each list is the normal dictionary with one cheap word added, so a row differs from the
    // plain data in that word alone.
    std::vector<pat_entry> with_no = japanese_entries();
    with_no.push_back({"の", "", tag_case_g, 0, 0, 40, entry_case_g});
    std::vector<pat_entry> with_a = japanese_entries();
    with_a.push_back({"ア", "", tag_nn_g, 0, 0, 40, entry_nn_g});
    std::vector<pat_entry> with_x1 = japanese_entries();
    with_x1.push_back({"x1", "", tag_nn_g, 0, 0, 40, entry_nn_g});
    // 1364 times の takes 4092 bytes, so 東京 covers bytes 4092 to 4098. In the last row the guess at
    // 0 stops before the digit and gives x, while the guess at 1 starts with a digit and runs on
    // through the letters: 99999 bytes as one word, preferred to the many short words of the
    // dictionary.
    struct row {
        const char* name;
        const std::vector<pat_entry>* entries;
        std::string text;
        std::vector<std::string> surfaces;  // the chosen path, runs of one surface counted
    } rows[] = {
        // 東京 lies across byte 4096.
        {"word across 4096 bytes",
         &with_no,
         times("の", 1364) + "東京" + times("の", 10),
         {"の x1364", "東京 x1", "の x10"}},
        {"katakana run", nullptr, times("ア", 100000), {times("ア", 100000) + " x1"}},
        {"katakana run, a word at every position", &with_a, times("ア", 100000), {times("ア", 100000) + " x1"}},
        {"ASCII run", nullptr, std::string(100000, 'a'), {std::string(100000, 'a') + " x1"}},
        // From every odd position the guess takes the rest of the sentence.
        {"guessed ASCII run, a word at every other position",
         &with_x1,
         times("x1", 50000),
         {"x x1", times("x1", 50000).substr(1) + " x1"}},
    };
    for (const row& r : rows) {
        lattice_env env("japanese", r.entries);
        // Equal neighbours are folded into one entry with a count, such as "の x1364", so that
        // paths of many thousand words can be written down and compared.
        std::vector<std::string> runs;
        std::string last;
        size_t count = 0;
        for (const std::string& surface : env.chosen_surfaces(r.text)) {
            if (surface == last) {
                ++count;
                continue;
            }
            if (count) runs.push_back(last + " x" + std::to_string(count));
            last = surface;
            count = 1;
        }
        // The loop stores a run only when the next one begins, so the last run is added here. An
        // empty path adds nothing.
        if (count) runs.push_back(last + " x" + std::to_string(count));
        // The rows expect at most three runs. A wrong path could have tens of thousands, so only
        // their number is reported then.
        if (runs.size() < 8) {
            EXPECT_EQ(runs, r.surfaces) << r.name;
        } else {
            ADD_FAILURE() << r.name << ": " << runs.size() << " runs";
        }
    }
}

// A morpheme of no bytes is no morpheme: where it is all the dictionary has,
// the position is guessed as if it had nothing.
TEST(ChaLatticeTest, EmptyDictionaryKeyIsNoMorpheme) {
    // The empty key costs just 10 and would be attractive if it counted, but a word of no bytes
    // would leave the search at the same position.
    const std::vector<pat_entry> entries = {{"", "", tag_nn_g, 0, 0, 10, entry_nn_g},
                                            {"東", "", tag_nn_u, 0, 0, 300, entry_nn_u}};
    lattice_env env("japanese", &entries);
    struct row {
        std::string text;
        std::vector<std::string> tags;
    } rows[] = {
        {"大", {"Nn+G"}},
        {"東大", {"Nn+U", "Nn+G"}},
        {"大東", {"Nn+G", "Nn+U"}},
    };
    for (const row& r : rows) {
        std::vector<lattice_env::piece> got = env.chosen(r.text);
        std::vector<std::string> tags;
        for (const auto& p : got) tags.push_back(p.tag + (p.unknown ? "?" : ""));
        std::vector<std::string> want;
        // In these rows Nn+G can only come from the guesser, because 東 is entered as Nn+U. The
        // question mark therefore belongs to exactly the Nn+G pieces.
        for (size_t i = 0; i < r.tags.size(); ++i) want.push_back(r.tags[i] + (r.tags[i] == "Nn+G" ? "?" : ""));
        EXPECT_EQ(tags, want) << r.text;
    }
}

// The path search's own rules, each shown on a dictionary and matrix made
// for it.
TEST(ChaLatticeTest, PathSearchRules) {
    // The matrix of the data set with one cell changed: (row, column) given
    // next.
    auto matrix_with = [](int row, int column, int next) {
        // Row, column and next are captured by value, since the returned function runs only later,
        // when lattice_env calls it.
        return [=](cjk_engine_data& data) {
            // The whole matrix is written anew. Each cell leads to state 0 apart from the chosen
            // one, and the costs follow the data set's own function.
            std::vector<std::vector<matrix_cell>> rows(cjk_rows());
            for (unsigned r = 0; r < cjk_rows(); ++r)
                for (unsigned c = 0; c < cjk_columns(); ++c)
                    rows[r].push_back({static_cast<int>(r) == row && static_cast<int>(c) == column ? next : 0,
                                       cjk_connection_cost(static_cast<int>(r), static_cast<int>(c)) + 1});
            data.dir.write("japanese-std.matrix", matrix_file(rows, cjk_columns()));
        };
    };
    // The first two rows give both words the same connection and cost, so only the order of the
    // entries can decide between them. In the fourth, 東大 and 東 cost 50300 before the joins, while
    // going through a guessed 大 costs 300 + 90000 + 300, so the long word wins again.
    struct row {
        const char* rule;
        std::vector<pat_entry> entries;
        std::function<void(cjk_engine_data&)> rewrite;
        std::string text;
        std::vector<std::string> tags;
    } rows[] = {
        // Two readings of 東 reach the end-of-sentence state at one cost:
        // the earlier node stays its predecessor.
        {"a tie keeps the earlier predecessor",
         {{"東", "", tag_nn_g, 0, 0, 100, entry_nn_g}, {"東", "", tag_nn_u, 0, 0, 100, entry_nn_g}},
         {},
         "東",
         {"Nn+G"}},
        {"a tie keeps the earlier predecessor, in either order",
         {{"東", "", tag_nn_u, 0, 0, 100, entry_nn_g}, {"東", "", tag_nn_g, 0, 0, 100, entry_nn_g}},
         {},
         "東",
         {"Nn+U"}},
        // 東 then a guessed 大 costs 300 + 3000 x 30 and the joins; 東大 at
        // 50000 is cheaper only while an unknown character counts thirty-fold.
        {"an unknown character costs thirty times its cost",
         {{"東", "", tag_nn_g, 0, 0, 300, entry_nn_g}, {"東大", "", tag_nn_u, 0, 0, 50000, entry_nn_u}},
         {},
         "東大",
         {"Nn+U"}},
        {"a known word costs its own cost",
         {{"東", "", tag_nn_g, 0, 0, 300, entry_nn_g}, {"東大", "", tag_nn_u, 0, 0, 50000, entry_nn_u}},
         {},
         "東大東",
         {"Nn+U", "Nn+G"}},
        // The end-of-sentence morpheme after Nn+U reaches another state
        // than after Nn+G, so two end nodes are made, the one after the
        // dearer Nn+U last: it is the one taken.
        {"the end-of-sentence node made last is taken",
         {{"東", "", tag_nn_g, 0, 0, 100, entry_nn_g}, {"東", "", tag_nn_u, 0, 0, 5000, entry_nn_u}},
         matrix_with(3, 0, 1),
         "東",
         {"Nn+U"}},
    };
    for (const row& r : rows) {
        // Each row has its own dictionary and perhaps its own matrix, which are read once at the
        // start, so no environment can serve two rows.
        lattice_env env("japanese", &r.entries, r.rewrite);
        EXPECT_EQ(env.chosen_tags(r.text), r.tags) << r.rule;
    }
}

}  // namespace
}  // namespace ostrale
