// The part-of-speech compilers: the tagger lexicon from tiny WordNet files,
// word lists and a closed-class list, read back through the kit's lookup;
// the guesser; the trainer's counts on a tiny tagged corpus, worked out by
// hand, and its model read by the kit's model reader; training on plain
// text; the noun-phrase grammar through the kit's grouper walk; refusals
// and determinism.
#include <gtest/gtest.h>


#include <algorithm>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fsm_fixture.h"
#include "fsm_written.h"
#include "hmm_fixture.h"
#include "tagging.h"
#include "ostdata_run.h"
#include "zoz_tempdir.h"

namespace {

using namespace ostrale_data;
using ostrale_test::readable;
using ostrale_test::written_fsm;

// Feeds short in-memory sources to the compilers, loads the bytes they return with written_fsm or
// load_hmm, and compares what the loaded form answers with results worked out by hand. Most tests
// check their tags against the one set built here, which is parsed on first use and then shared
// read-only. The lexicon tests also need WordNet files on disk, so a tiny_wordnet object has to
// exist before the lexicon is built. The refusal test expects exact error texts, and the last test
// drives the command itself and compares its model with the library's bytes.
const std::map<std::string, std::string>& tag_set() {
    static const std::map<std::string, std::string> tags = read_tag_set(
        {"tags.txt",
         "# a small tag set\nNn\tNOUN\tnoun\nNn-Pl\tNOUN\nNn-Prop\tNOUN\nNn-Num\tNUM\nAdj\tADJ\nAdj-Cmp\tADJ\n"
         "Adj-Sup\tADJ\nAdj-Ord\tADJ\nAdv\tADV\nVb\tVERB\nVb-Pres\tVERB\nVb-Pres3\tVERB\nVb-Past\tVERB\n"
         "Vb-PastPart\tVERB\nVb-Ger\tVERB\nDet\tDET\nPrep\tADP\nPunct-Sent\t.\nPunct\t.\nSym\tX\n"});
    return tags;
}

// The tags a lookup gives, sorted.
std::set<std::string> tags_of(written_fsm& fsm, const std::u32string& word) {
    // The set drops order and repeats, so tests compare just which tags a word has. A word the
    // lexicon lacks gives an empty set. Each tag is spelled with its brackets, as in <Nn>.
    std::set<std::string> out;
    for (const std::u32string& r : fsm.lookup(word)) out.insert(readable(r));
    return out;
}

// Writes the WordNet files into a temporary directory. The sources built from it carry the
// directory and not the text, so the object must stay alive until the lexicon has been built.
struct tiny_wordnet {
    tiny_wordnet() {
        // The 06 counts the pairs of word and number after it: dog, Paris, in, In, 1 and woman.
        // Adding a word means raising the count. The line that opens with blanks is not a synset
        // and has to be skipped.
        dir.Write("data.noun",
                  "  1 This is a licence line\n"
                  "00000001 05 n 06 dog 0 Paris 0 in 0 In 0 1 0 woman 0 000 | a domesticated animal; \"the dog barked\"\n");
        dir.Write("data.verb", "00000002 30 v 02 stop 0 go 0 000 | come to a halt\n");
        // The (a) is a marker on the word and not part of its spelling; the lookup below expects
        // plain big.
        dir.Write("data.adj", "00000003 00 a 01 big(a) 0 000 | large\n");
        dir.Write("data.adv", "00000004 02 r 01 fast 0 000 | quickly\n");
        // The noun file has no child, yet children is expected as a plural, so an exception line
        // counts without its lemma. No adj.exc or adv.exc is written, and the lexicon must build
        // without them.
        dir.Write("noun.exc", "children child\n");
        // The exceptions mix past forms with goes, which has to come out as Vb-Pres3. Treating
        // each line here as a past form would break that case.
        dir.Write("verb.exc", "went go\ngone go\ngoes go\n");
    }
    ZozTempDir dir;
};

// Joins the three kinds of source: the closed-class list, the WordNet directory and one word list.
// The word list is a parameter so that a test can change its order and nothing else.
lexicon_sources tiny_sources(const tiny_wordnet& wn, const std::string& words) {
    lexicon_sources s;
    s.closed = {"closed.txt", "# closed class\nthe\tDet\nin\tPrep Adv\n#\tSym\n\\u2014\tPunct\n"};
    s.wordnet = wn.dir.dir();
    s.word_lists.push_back({"words.txt", words});
    return s;
}

// The list confirms forms as well as adding names: women and bigger are derived from lemmas, while
// London has no lemma at all. cats and cat's have no lemma either but lack a capital, so they must
// stay out. The is here to show that a capital alone does not make a name when the closed class
// has the word.
const char kWords[] = "women\ndogs\nstops\nstopped\nstopping\nbigger\nbiggest\nLondon\ncats\ndog's\nParis\nThe\nParis's\ncat's\n";

TEST(TaggerLexiconCompiler, WordNetWordListsAndClosedClassReadBack) {
    tiny_wordnet wn;
    written_fsm fsm(compile_tag_lexicon(build_english_lexicon(tiny_sources(wn, kWords), tag_set())),
                    "mem/english-std.tagger-lexicon");
    using set = std::set<std::string>;
    // An empty tag set means that the lookup must find nothing, so those rows guard against forms
    // made in excess, such as gos beside goes.
    struct expectation {
        const char32_t* word;
        set tags;
    } cases[] = {
        {U"dog", {"<Nn>"}},
        {U"dogs", {"<Nn-Pl>"}},      // regular, in the word list
        {U"children", {"<Nn-Pl>"}},  // irregular, from the exceptions
        {U"women", {"<Nn-Pl>"}},     // by WordNet's rule, in the word list
        {U"Paris", {"<Nn-Prop>"}},   // a capitalised noun is a name
        {U"paris", {}},              // and only with its capital
        {U"stop", {"<Vb>", "<Vb-Pres>"}},
        {U"stops", {"<Vb-Pres3>"}},
        {U"stopped", {"<Vb-Past>", "<Vb-PastPart>"}},  // the final consonant doubled
        {U"stopping", {"<Vb-Ger>"}},
        {U"went", {"<Vb-Past>", "<Vb-PastPart>"}},
        {U"goes", {"<Vb-Pres3>"}},
        {U"big", {"<Adj>"}},  // without WordNet's (a)
        {U"bigger", {"<Adj-Cmp>"}},
        {U"biggest", {"<Adj-Sup>"}},
        {U"fast", {"<Adv>"}},
        {U"London", {"<Nn-Prop>"}},    // a capitalised word of a list
        {U"in", {"<Prep>", "<Adv>"}},  // the closed class alone, not WordNet's noun
        {U"the", {"<Det>"}},
        {U"#", {"<Sym>"}},
        {U"\u2014", {"<Punct>"}},
        {U"cats", {}},  // no lemma cat
        {U"dog's", {"<Nn>"}},         // a possessive the word list has
        {U"Paris's", {"<Nn-Prop>"}},
        {U"cat's", {}},
        {U"In", {}},                  // not WordNet's indium: case normalization finds in
        {U"The", {}},                 // nor a name from the word list
        {U"1", {"<Nn-Num>"}},
        {U"gos", {}},
    };
    for (const auto& c : cases) {
        set want;
        for (const std::string& t : c.tags) want.insert(t);
        // The whole set has to match, so a surplus tag fails as surely as a missing one.
        EXPECT_EQ(tags_of(fsm, c.word), want) << readable(c.word);
    }
}

TEST(TaggerLexiconCompiler, TheSameSourcesGiveTheSameBytesInAnyOrder) {
    tiny_wordnet wn;
    std::string once = compile_tag_lexicon(build_english_lexicon(tiny_sources(wn, kWords), tag_set()));
    // The same words as kWords, in reverse but for women, which leads both lists. dogs stands
    // twice, so the test also shows that a repeated word leaves the bytes unchanged.
    std::string reversed =
        "women\ncat's\nParis's\nThe\nParis\ndog's\ncats\nLondon\nbiggest\nbigger\nstopping\nstopped\nstops\ndogs\ndogs\n";
    EXPECT_EQ(once, compile_tag_lexicon(build_english_lexicon(tiny_sources(wn, reversed), tag_set())));
}

TEST(TaggerGuesserCompiler, NumbersOrdinalsAndListedWords) {
    // The listed word goes in beside the numbers and ordinals that english_guesser_words makes
    // itself, and the result passes through the same compiler as the lexicon.
    tag_lexicon extra = read_tagged_words({"extra.txt", "e.g.\tAdv\n"}, tag_set());
    written_fsm fsm(compile_tag_lexicon(english_guesser_words({extra})), "mem/english-std.tagger-guesser");
    using set = std::set<std::string>;
    EXPECT_EQ(tags_of(fsm, U"0"), set{"<Nn-Num>"});
    EXPECT_EQ(tags_of(fsm, U"1987"), set{"<Nn-Num>"});
    EXPECT_EQ(tags_of(fsm, U"9999"), set{"<Nn-Num>"});
    EXPECT_EQ(tags_of(fsm, U"21st"), set{"<Adj-Ord>"});
    EXPECT_EQ(tags_of(fsm, U"12th"), set{"<Adj-Ord>"});
    EXPECT_EQ(tags_of(fsm, U"e.g."), set{"<Adv>"});
    // The whole numbers end at four digits: 9999 is found and 10000 is not.
    EXPECT_EQ(tags_of(fsm, U"10000"), set{});
    // The ending depends on more than the last digit: 21 takes st, but 11 takes th, as 12 does.
    EXPECT_EQ(tags_of(fsm, U"11st"), set{});
}

// the/Det dog/Nn runs/Vb ./Punct-Sent and the/Det runs/Nn stop/Vb
// ./Punct-Sent. Tags in the reader's order: Nn Vb Det Punct-Sent. Words
// seen once: dog (Nn) and stop (Vb), so class 0 is [Nn][Vb], which is
// also the class of runs; then [Nn] (dog), [Vb] (stop), [Det], [Punct-Sent].
TEST(ModelTrainer, CountsOfATinyTaggedCorpusAsWorkedByHand) {
    std::vector<tagged_sentence> corpus = read_tagged_corpus({"tiny.txt",
                                                              "the/Det dog/Nn runs/Vb ./Punct-Sent\n# a comment\n"
                                                              "the/Det runs/Nn stop/Vb ./Punct-Sent\n"});
    // The empty second argument is the lexicon, so the classes come from the corpus alone.
    hmm_counts c = count_tagged(corpus, {});
    ASSERT_EQ(c.tags, (std::vector<std::string>{"Nn", "Vb", "Det", "Punct-Sent"}));
    using names = std::vector<std::string>;
    ASSERT_EQ(c.classes, (std::vector<names>{{"Nn", "Vb"}, {"Nn"}, {"Vb"}, {"Det"}, {"Punct-Sent"}}));
    const unsigned nn = 0, vb = 1, det = 2, stop = 3;
    // Plain counts, not probabilities, indexed by tag: both sentences open with Det, which has
    // index 2.
    EXPECT_EQ(c.initial, (std::vector<double>{0, 0, 2, 0}));
    // Everything not set below must stay zero. That includes Punct-Sent to Det, so the end of one
    // sentence is not counted as leading into the next.
    std::vector<std::vector<double>> transitions(4, std::vector<double>(4, 0));
    transitions[det][nn] = 2;   // the dog, the runs
    transitions[nn][vb] = 2;    // dog runs, runs stop
    transitions[vb][stop] = 2;  // runs ., stop .
    EXPECT_EQ(c.transition, transitions);
    using row = std::map<unsigned, double>;
    // Class 0: runs as Nn and as Vb, and the words seen once (dog as Nn,
    // stop as Vb) again.
    EXPECT_EQ(c.emission, (std::vector<row>{{{nn, 2}, {vb, 2}}, {{nn, 1}}, {{vb, 1}}, {{det, 2}}, {{stop, 2}}}));

    // The model file through the kit's reader: the dog runs . takes Vb for
    // runs, since Nn is followed by Vb.
    auto network = ostrale_test::load_hmm(write_hmm(c, 0.5, "tiny"));
    ostrale::hmm_activation activation(*network);
    // The tagger is given the possible tags of each word, not the word itself. An empty list
    // stands for a word without any, and the same activation serves both sentences.
    EXPECT_EQ(ostrale_test::tag_sentence(activation, {{"Det"}, {"Nn"}, {"Nn", "Vb"}, {"Punct-Sent"}}),
              (std::vector<std::string>{"Det", "Nn", "Vb", "Punct-Sent"}));
    // A word no lexicon knows takes class 0.
    EXPECT_EQ(ostrale_test::tag_sentence(activation, {{"Det"}, {}, {"Punct-Sent"}}),
              (std::vector<std::string>{"Det", "Nn", "Punct-Sent"}));
}

TEST(ModelTrainer, TheLexiconAddsItsTagsToAWordsClass) {
    tag_lexicon lexicon;
    lexicon["dog"] = {"Nn", "Vb"};
    // The corpus has dog as Nn alone, so Vb can reach the tag list and the class through the
    // lexicon and no other way.
    hmm_counts c = count_tagged(read_tagged_corpus({"t.txt", "dog/Nn dog/Nn\n"}), lexicon);
    EXPECT_EQ(c.tags, (std::vector<std::string>{"Nn", "Vb"}));
    // No word seen once: class 0 holds every tag, the class of dog.
    ASSERT_EQ(c.classes.size(), 1u);
    // Vb belongs to the class but was never seen, so it has no entry. The 2 also shows that dog is
    // counted once per occurrence, although its class is class 0 as well.
    EXPECT_EQ(c.emission[0], (std::map<unsigned, double>{{0, 2}}));
}

TEST(ModelTrainer, PlainTextTrainingLearnsFromUnambiguousNeighbours) {
    // runs is the one word with two tags. In the text it stands between a noun and a full stop,
    // where sleeps and walks can be nothing but Vb, and that is what the training has to pick up.
    tag_lexicon lexicon = read_tagged_words(
        {"lex.txt", "the\tDet\ndog\tNn\ncat\tNn\nruns\tNn Vb\nsleeps\tVb\nwalks\tVb\n.\tPunct-Sent\n"}, tag_set());
    auto sentences = split_sentences("The dog sleeps. The cat walks. The dog runs. The cat sleeps.");
    // Stops the test here if the cutting is wrong, since a model trained on other sentences would
    // give a misleading failure further down.
    ASSERT_EQ(sentences.size(), 4u);
    std::vector<std::string> all;
    // The names come out of a map, so they are in sorted order and not in the order of tags.txt.
    // The check below compares names, so it does not depend on tag indexes.
    for (const auto& t : tag_set()) all.push_back(t.first);
    hmm_counts c = train_em(sentences, lexicon, {}, {"Nn", "Vb"}, all, 3);
    auto network = ostrale_test::load_hmm(write_hmm(c, 0.5, "plain"));
    ostrale::hmm_activation activation(*network);
    EXPECT_EQ(ostrale_test::tag_sentence(activation, {{"Det"}, {"Nn"}, {"Nn", "Vb"}, {"Punct-Sent"}}),
              (std::vector<std::string>{"Det", "Nn", "Vb", "Punct-Sent"}));
}

TEST(ModelTrainer, TextIsCutIntoSentencesAndWordsAsTheAnalysisCutsThem) {
    using words = std::vector<std::string>;
    // The closing bracket and the closing quote stay with the sentence or word before them, the
    // three dots are one token, and the newline at the end opens no empty sentence.
    EXPECT_EQ(split_sentences("He didn't go. (Yes!) \"It's\" fine...\n"),
              (std::vector<words>{
                  {"He", "did", "n't", "go", "."}, {"(", "Yes", "!", ")"}, {"\"", "It", "'s", "\"", "fine", "..."}}));
    tag_lexicon lexicon;
    // Modal is not in tag_set(). That does no harm here, because the map is filled directly and
    // not through read_tagged_words, which would refuse it.
    lexicon["will"] = {"Modal"};
    lexicon["Will"] = {"Nn-Prop"};
    tag_lexicon guesser;
    guesser["12"] = {"Nn-Num"};
    // A capitalised word collects the tags of its own spelling and of its lower-case form.
    EXPECT_EQ(candidate_tags("Will", lexicon, guesser), (tag_list{"Modal", "Nn-Prop"}));
    // The lexicon lacks 12, so its tag comes from the guesser.
    EXPECT_EQ(candidate_tags("12", lexicon, guesser), (tag_list{"Nn-Num"}));
    // A word that neither knows gives an empty list, not an error.
    EXPECT_EQ(candidate_tags("Nothing", lexicon, guesser), tag_list{});
}

// Turns tag names into the bracketed spelling, so "Det Nn" becomes "<Det><Nn>", runs the grouper
// over it and returns the groups as text. In NP(0,4) the numbers are tag positions, the second one
// past the end, so the group covers tags 0 to 3.
std::string groups(written_fsm& m, const std::string& tags) {
    std::string spelled;
    std::istringstream names(tags);
    for (std::string t; names >> t;) spelled += "<" + t + ">";
    std::vector<ostrale::character> c = ostrale_test::fsm_chars(spelled);
    // The results live in the arena of m, so they are turned into a string before returning and m
    // must outlive the call.
    ostrale::sequence<ostrale::group_struct> results(m.arena);
    m.lexicon->grouper_lookup(ostrale::text(c.data(), static_cast<ostrale::uint>(c.size())), 12, false, results.end(),
                              m.arena);
    return ostrale_test::show_groups(results);
}

TEST(GrouperCompiler, SetsOptionsAndCountsSpellEveryPattern) {
    size_t patterns = 0;
    written_fsm m(compile_grouper({"np.txt",
                                   "# noun phrases\n@D = Det Prep\nNP: @D? Adj{0,2} (Nn|Nn-Pl)\n"
                                   "NUM: Nn-Num{2}\nPP: Prep Nn RIGHT-NOT Nn\n"},
                                  tag_set(), &patterns),
                  "mem/english-std.grouper");
    // NP has three choices for @D? (none, Det, Prep), three for zero to two Adj and two for the
    // noun, which makes 18. NUM and PP add one each, for 20; the RIGHT-NOT condition adds none.
    EXPECT_EQ(patterns, 3u * 3u * 2u + 1u + 1u);
    // The longest match wins over the shorter ones inside it, such as Adj Nn, and Vb at position 4
    // falls outside both groups.
    EXPECT_EQ(groups(m, "Det Adj Adj Nn Vb Nn-Pl"), "NP(0,4) NP(5,6)");
    // At most two Adj fit, so no NP can start at position 0 and the group begins at the second
    // Adj.
    EXPECT_EQ(groups(m, "Adj Adj Adj Nn"), "NP(1,4)");
    // Groups of one type do not overlap: after the first pair a single number is left, and NUM
    // needs two.
    EXPECT_EQ(groups(m, "Nn-Num Nn-Num Nn-Num"), "NUM(0,2)");
    // Prep is also in @D, so the same two tags make an NP and a PP. Groups of different types may
    // cover the same span.
    EXPECT_EQ(groups(m, "Prep Nn Vb"), "NP(0,2) PP(0,2)");
    // The Nn that follows rules out the PP, but NP has no such condition and still matches, and
    // the last Nn forms a group of its own.
    EXPECT_EQ(groups(m, "Prep Nn Nn"), "NP(0,2) NP(2,3)");
}

TEST(TaggingCompilers, BadSourceLinesNameTheirFileAndLine) {
    // Each row runs one bad source and gives the full message expected. Lines are counted from 1
    // and comment lines count too, as the row with "# x" shows.
    struct refusal {
        std::function<void()> run;
        const char* message;
    } cases[] = {
        {[] {
             // The second of the two equal lines is the one blamed.
             read_tag_set({"t.txt", "Nn\tNOUN\nNn\tNOUN\n"});
         },
         "t.txt:2: the tag Nn is listed twice"},
        {[] {
             read_tag_set({"t.txt", "Nn\n"});
         },
         "t.txt:1: a tag needs TAG<TAB>COARSE"},
        {[] {
             read_tag_set({"t.txt", "N+n\tNOUN\n"});
         },
         "t.txt:1: the tag N+n holds a blank, < > ( ) [ ] or +"},
        {[] {
             // A blank stands where the tab should be, so the line has no tag field.
             read_tagged_words({"c.txt", "the\tDet\nof Prep\n"}, tag_set());
         },
         "c.txt:2: a line needs WORD<TAB>TAG [TAG...]"},
        {[] {
             read_tagged_words({"c.txt", "the\tDt\n"}, tag_set());
         },
         "c.txt:1: the tag Dt is not in the tag set"},
        {[] {
             read_tagged_words({"c.txt", "\\u12\tDet\n"}, tag_set());
         },
         "c.txt:1: \\u needs four hexadecimal digits"},
        {[] {
             // The byte 0xFF cannot occur anywhere in UTF-8.
             read_tagged_words({"c.txt", "\xff\tDet\n"}, tag_set());
         },
         "c.txt:1: the word is not UTF-8"},
        {[] {
             read_tagged_corpus({"k.txt", "the/Det dog\n"});
         },
         "k.txt:1: \"dog\" is not WORD/TAG"},
        {[] {
             // The length is given because a plain literal would end at the zero byte. The 15
             // characters are 13 of text, the zero and the newline, so an edit to the text must
             // change the number as well.
             read_tagged_corpus({"k.txt", std::string("the/Det dog/N\0\n", 15)});
         },
         "k.txt:1: a tag holds a control character"},
        {[] {
             read_tagged_corpus({"k.txt", "the/Det dog/N]\n"});
         },
         "k.txt:1: the tag N] holds a blank, < > ( ) [ ] or +"},
        {[] {
             compile_grouper({"g.txt", "NP: Det Nx\n"}, tag_set());
         },
         "g.txt:1: the tag Nx is not in the tag set"},
        {[] {
             compile_grouper({"g.txt", "NP: @X Nn\n"}, tag_set());
         },
         "g.txt:1: the set @X is not defined"},
        {[] {
             compile_grouper({"g.txt", "# x\nDet Nn\n"}, tag_set());
         },
         "g.txt:2: a line needs TYPE: ITEM ... or @SET = TAG ..."},
        {[] {
             compile_grouper({"g.txt", "NP: Nn{3,1}\n"}, tag_set());
         },
         "g.txt:1: \"Nn{3,1}\" has a bad count"},
        {[] {
             // Each part spells 2 to the 8th, or 256, sequences, and three of them give
             // 16,777,216, far past the limit.
             compile_grouper({"g.txt", "NP: (Nn|Adj){8} (Nn|Adj){8} (Nn|Adj){8}\n"}, tag_set());
         },
         "g.txt:1: the line spells more than 200000 patterns"},
    };
    for (const refusal& r : cases) {
        try {
            r.run();
            // Reached when nothing was thrown. Exceptions of other types are not caught below and
            // fail the test as well.
            ADD_FAILURE() << "accepted; expected: " << r.message;
        } catch (const source_error& e) {
            EXPECT_STREQ(e.what(), r.message);
        }
    }
}


TEST(TaggingCommands, HelpRefusalsAndRepeatedRuns) {
    ZozTempDir tmp;
    const OstdataRun run(tmp);
    auto read = [&](const std::string& name) { return run.read(name); };
    EXPECT_EQ(0, run("--help"));
    // Each subcommand has to be listed in the general help.
    for (const char* command : {"tagger-lexicon", "tagger-guesser", "hmm", "grouper"})
        EXPECT_NE(std::string::npos, read("out").find(std::string("  ") + command)) << command;
    EXPECT_EQ(0, run("hmm --help"));
    EXPECT_NE(std::string::npos, read("out").find("--tagged FILE"));

    std::string tags = tmp.Write("tags.txt", "Nn\tNOUN\nVb\tVERB\nDet\tDET\nPunct-Sent\t.\n");
    // Exit status 2 stands for a missing option, while 1, further down, stands for a source file
    // that was refused.
    EXPECT_EQ(2, run("grouper -o " + tmp.dir() + "g"));
    EXPECT_NE(std::string::npos, read("err").find("grouper needs --tags FILE")) << read("err");
    EXPECT_EQ(2, run("hmm --tags " + tags + " -o " + tmp.dir() + "m"));
    EXPECT_NE(std::string::npos, read("err").find("hmm needs --open TAG,... or --tagged FILE")) << read("err");
    std::string bad = tmp.Write("closed.txt", "the\tDet\nof\tPrep\n");
    EXPECT_EQ(1, run("tagger-lexicon --tags " + tags + " --closed " + bad + " -o " + tmp.dir() + "never"));
    EXPECT_NE(std::string::npos, read("err").find(bad + ":2: the tag Prep is not in the tag set")) << read("err");
    // A refused source must leave no model behind under the output name.
    EXPECT_EQ("", read("never"));

    // A user's tagged corpus: the same model twice, and the same bytes as
    // the library's.
    std::string corpus = tmp.Write("corpus.txt", "the/Det dog/Nn runs/Vb ./Punct-Sent\n");
    ASSERT_EQ(0, run("hmm --tags " + tags + " --tagged " + corpus + " -o " + tmp.dir() + "one"));
    ASSERT_EQ(0, run("hmm --tags " + tags + " --tagged " + corpus + " -o " + tmp.dir() + "two"));
    // Without this, two empty outputs would pass as equal.
    EXPECT_FALSE(read("one").empty());
    EXPECT_EQ(read("one"), read("two"));
    // The 0.5 and the title must match what the command passes, because the two results are
    // compared byte for byte. The empty lexicon matches a run without --closed.
    EXPECT_EQ(read("one"), write_hmm(count_tagged(read_tagged_corpus(read_source(corpus)), {}), 0.5,
                                     "English part-of-speech model counted from a tagged corpus"));
    // Plain text: the same bytes on a rerun.
    std::string text = tmp.Write("text.txt", "The dog runs. The dog sleeps.\n");
    std::string closed = tmp.Write("c.txt", "the\tDet\ndog\tNn\nruns\tNn Vb\nsleeps\tVb\n.\tPunct-Sent\n");
    // Ends with -o and a blank so that each run just adds its own output path.
    const std::string train = "hmm --tags " + tags + " --closed " + closed + " --text " + text + " --open Nn,Vb -o ";
    ASSERT_EQ(0, run(train + tmp.dir() + "three")) << read("err");
    ASSERT_EQ(0, run(train + tmp.dir() + "four"));
    EXPECT_EQ(read("three"), read("four"));
    EXPECT_NE(read("three"), "");
}

}  // namespace
