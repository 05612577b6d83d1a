// The hunspell stemmer compiler on tiny dictionaries of its own: the forms
// the affix rules generate, read back through the kit's reader in the
// decoder's decomposed form; refusals with file and line; the same bytes
// from the same sources.
#include "hunspell.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fsm_written.h"
#include "ostdata_run.h"
#include "zoz_tempdir.h"

namespace {

using namespace ostrale_data;
using ostrale_test::readable;
using ostrale_test::written_fsm;
// Lists of several strings stand in parentheses inside EXPECT_EQ, as (v{"a", "b"}): braces do not
// shield a comma from the preprocessor, which would read it as the start of another macro
// argument.
typedef std::vector<std::string> v;

// Latin-1 bytes (é is \xE9), long flags, prefixes and suffixes with strip
// texts and conditions, a cross product and a suffix that allows none, a
// twofold suffix, a circumfix, an affix only for compounds, an entry that
// needs an affix, a forbidden form, and a compound flag.
const source kAff{"t.aff",
                  "SET ISO8859-1\n"
                  "FLAG long\n"
                  "NEEDAFFIX nA\n"
                  "CIRCUMFIX cX\n"
                  "ONLYINCOMPOUND oC\n"
                  "FORBIDDENWORD fW\n"
                  "COMPOUNDFLAG cF\n"
                  "\n"
                  "PFX Un Y 1\n"
                  "PFX Un 0 un .\n"
                  "\n"
                  "SFX Pl Y 2\n"
                  "SFX Pl y ies [^aeiou]y\n"
                  "SFX Pl 0 s [^y]\n"
                  "\n"
                  "SFX Er N 1\n"
                  "SFX Er 0 er/Pl .\n"
                  "\n"
                  "SFX Ci Y 1\n"
                  "SFX Ci 0 est/cX .\n"
                  "PFX Ge Y 1\n"
                  "PFX Ge 0 ge/cX .\n"
                  "SFX Oc Y 1\n"
                  "SFX Oc 0 s/oC .\n"};
// The first line is the number of entries. Under FLAG long a flag is two characters, so PlErUn is
// Pl, Er and Un, and OccF is Oc and cF. The order of the entries matters: numbered from 0, city is
// 1 and bound is 4, and the hold-out test picks them by that position, so an entry added before
// them would break it.
const source kDic{"t.dic",
                  "7\n"
                  "walk/PlErUn\n"
                  "city/Pl\n"
                  "caf\xE9/Pl\n"
                  "lieb/CiGe\n"
                  "bound/nAPl\n"
                  "walks/fW\n"
                  "Haus/OccF\n"};

// Keeps the order and any repeats of the pairs and sorts nothing, so the comparisons below also
// check that expand_hunspell gives its forms in byte order and once each. An unknown stem gives an
// empty list.
std::vector<std::string> forms_of_stem(const std::vector<stem_pair>& pairs, const std::string& stem) {
    std::vector<std::string> out;
    // A pair is the form first, then the stem it leads back to.
    for (const stem_pair& p : pairs)
        if (p.second == stem) out.push_back(p.first);
    return out;
}

TEST(HunspellStemmer, FormsOfTheAffixRules) {
    std::vector<stem_pair> pairs = expand_hunspell(kAff, kDic);
    // Er allows no cross product; Pl after Er is twofold; "walks" is forbidden.
    EXPECT_EQ(forms_of_stem(pairs, "walk"), (v{"unwalk", "unwalks", "walk", "walker", "walkers"}));
    // The y rule strips y and adds ies, since the t before it is no vowel; the plain s rule asks
    // for a last letter other than y, so there is no "citys".
    EXPECT_EQ(forms_of_stem(pairs, "city"), (v{"cities", "city"}));
    // The source byte \xE9 comes out as UTF-8, still one composed character here; only the
    // compiled stemmer holds the decomposed form.
    EXPECT_EQ(forms_of_stem(pairs, "caf\u00e9"), (v{"caf\u00e9", "caf\u00e9s"}));
    // The circumfix's two halves only together.
    EXPECT_EQ(forms_of_stem(pairs, "lieb"), (v{"geliebest", "lieb"}));
    // Only with an affix; the compound-only suffix gives nothing.
    EXPECT_EQ(forms_of_stem(pairs, "bound"), (v{"bounds"}));
    // Oc would make "Hauss", but its rule carries the compound-only flag. The compound flag on the
    // entry itself does not keep the bare word out.
    EXPECT_EQ(forms_of_stem(pairs, "Haus"), (v{"Haus"}));
    // The forbidden entry is no stem of its own either, besides taking "walks" away from walk.
    EXPECT_EQ(forms_of_stem(pairs, "walks"), v{});
}

TEST(HunspellStemmer, OtherFlagTypesAndAliases) {
    // The three cases are number flags parted by commas, a UTF-8 character as a flag with a
    // morphological field after a tab, and flag aliases. In the last, alias 1 is AB, 2 is B and 3
    // is A: look/2 has only B and gives "looked", and the rule's own ed/3 then adds A, which gives
    // "lookeds" but never "looks".
    struct Case {
        source aff, dic;
        v forms;
    } cases[] = {
        {{"n.aff", "FLAG num\nSFX 10 Y 1\nSFX 10 0 s .\nSFX 200 Y 1\nSFX 200 0 ed .\n"},
         {"n.dic", "2\nwalk/10,200\nlook/200\n"},
         {"look", "looked", "walk", "walked", "walks"}},
        {{"u.aff", "SET UTF-8\nFLAG UTF-8\nSFX \u00fc Y 1\nSFX \u00fc 0 s .\n"},
         {"u.dic", "1\nh\u00f8n/\u00fc\tpo:noun\n"},
         {"h\u00f8n", "h\u00f8ns"}},
        {{"a.aff", "AF 3\nAF AB\nAF B\nAF A\nSFX A Y 1\nSFX A 0 s .\nSFX B Y 1\nSFX B 0 ed/3 .\n"},
         {"a.dic", "2\nwalk/1\nlook/2\n"},
         {"look", "looked", "lookeds", "walk", "walked", "walkeds", "walks"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> forms;
        for (const stem_pair& p : expand_hunspell(c.aff, c.dic)) forms.push_back(p.first);
        EXPECT_EQ(forms, c.forms) << c.aff.name;
    }
}

TEST(HunspellStemmer, TheKitReadsEachFormsStemDecomposed) {
    // The expanded pairs are compiled to bytes and opened again from memory, so what follows tests
    // the written file and not the pairs.
    written_fsm fsm(compile_hunspell_stemmer(expand_hunspell(kAff, kDic)), "mem/french-expanded.stemmer");
    auto stems = [&](const std::u32string& w) {
        v out;
        for (const std::u32string& r : fsm.lookup(w)) out.push_back(readable(r));
        return out;
    };
    // Lookup matches the stored characters exactly: e with U+0301 is found, while the composed
    // U+00E9 on the next line finds nothing. Text must therefore be decomposed before it is looked
    // up.
    EXPECT_EQ(stems(U"cafe\u0301s"), v{"cafe\u0301"});
    EXPECT_EQ(stems(U"caf\u00e9s"), v{});
    // The answer is the dictionary entry, not the step between: walkers gives walk, not walker.
    EXPECT_EQ(stems(U"walkers"), v{"walk"});
    EXPECT_EQ(stems(U"cities"), v{"city"});
    EXPECT_EQ(stems(U"walks"), v{});
    EXPECT_EQ(kit_decomposed("\u00c4pfel \u00e6 \u00ff \u00df \u0153"), "A\u0308pfel \u00e6 y\u0308 \u00df \u0153");
}

TEST(HunspellStemmer, ElisionOnlyBeforeTheEntryWhenAsked) {
    source aff{"e.aff", "PFX L Y 1\nPFX L 0 l' .\nSFX S Y 1\nSFX S 0 s .\n"};
    source dic{"e.dic", "1\nanno/LS\n"};
    hunspell_options bare;
    // With this set, l' joins the entry itself but no suffixed form: of the four forms "l'annos"
    // alone goes, though both affixes allow the cross product.
    bare.bare_elision = true;
    auto forms = [&](const hunspell_options& o) {
        v out;
        for (const stem_pair& p : expand_hunspell(aff, dic, o)) out.push_back(p.first);
        return out;
    };
    EXPECT_EQ(forms({}), (v{"anno", "annos", "l'anno", "l'annos"}));
    EXPECT_EQ(forms(bare), (v{"anno", "annos", "l'anno"}));
}

TEST(HunspellStemmer, HeldOutEntriesAreLeftOutAndListed) {
    hunspell_options o;
    o.hold_out_every = 3;
    o.hold_out_index = 1;  // city, bound
    std::vector<stem_pair> pairs = expand_hunspell(kAff, kDic, o);
    EXPECT_EQ(forms_of_stem(pairs, "city"), v{});
    EXPECT_EQ(forms_of_stem(pairs, "walk").size(), 5u);
    // Takes the same options as the expansion above, so the two calls split the dictionary at the
    // same entries; it returns one list of forms for each entry held out.
    std::vector<std::vector<std::string>> held = held_out_hunspell(kAff, kDic, o);
    // An ASSERT, because the lines below index the list and a shorter one would be read past its
    // end.
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[0], (v{"cities", "city"}));
    // The bare "bound" is missing here too, since the entry needs an affix.
    EXPECT_EQ(held[1], (v{"bounds"}));
}

TEST(HunspellStemmer, BadSourceLinesNameTheirFileAndLine) {
    struct Case {
        source aff, dic;
        // The start and a part of the expected message. Comment and blank lines count towards the
        // line number, a block with too few rules is reported at its header, and an unknown
        // encoding names the file without a line.
        std::string where, message;
    } cases[] = {
        {{"a.aff", "SFX A Y x\n"}, {"d.dic", "0\n"}, "a.aff:1: ", "COUNT"},
        {{"a.aff", "SFX A Y 99999999999999999999\n"}, {"d.dic", "0\n"}, "a.aff:1: ", "not a count"},
        {{"a.aff", "SFX A Y 1\nSFX A 0 s [ab\n"}, {"d.dic", "0\n"}, "a.aff:2: ", "not closed"},
        {{"a.aff", "# two announced\nSFX A Y 2\nSFX A 0 s .\n"}, {"d.dic", "0\n"}, "a.aff:2: ", "fewer rules"},
        {{"a.aff", "SFX A Y 1\nSFX A 0\n"}, {"d.dic", "0\n"}, "a.aff:2: ", "STRIP AFFIX"},
        {{"a.aff", "FLAG short\n"}, {"d.dic", "0\n"}, "a.aff:1: ", "flag type"},
        {{"a.aff", "SET KOI-NONE\n"}, {"d.dic", "0\n"}, "a.aff: ", "unknown encoding"},
        {{"a.aff", "AF 1\nAF A\n"}, {"d.dic", "1\nwalk/2\n"}, "d.dic:2: ", "no flag alias 2"},
        {{"a.aff", "FLAG long\n"}, {"d.dic", "1\n\nwalk/ABC\n"}, "d.dic:3: ", "pairs"},
        {{"a.aff", "FLAG num\n"}, {"d.dic", "1\nwalk/1,x\n"}, "d.dic:2: ", "number flag"},
        {{"a.aff", "SET UTF-8\n"}, {"d.dic", "2\nwalk\ncaf\xE9\n"}, "d.dic:3: ", "not UTF-8"},
        {{"a.aff", "SET UTF-8\n"}, {"d.dic", "walk\n"}, "d.dic:1: ", "count of entries"},
    };
    for (const Case& c : cases) {
        try {
            expand_hunspell(c.aff, c.dic);
            // Reached only when nothing was thrown. It does not end the test, so the remaining
            // cases still run.
            ADD_FAILURE() << c.where << " was accepted";
        } catch (const source_error& e) {
            std::string what = e.what();
            EXPECT_EQ(0u, what.find(c.where)) << what;
            EXPECT_NE(std::string::npos, what.find(c.message)) << what;
        }
    }
    // Asked to, an entry with unreadable flags is skipped and named.
    hunspell_options o;
    std::vector<std::string> skipped;
    // The callback is what turns a refusal into a skip: the part after the slash, S", is no number
    // flag, yet the next entry is still expanded.
    o.skipped_entry = [&](const std::string& m) { skipped.push_back(m); };
    std::vector<stem_pair> pairs = expand_hunspell({"a.aff", "FLAG num\n"}, {"d.dic", "2\n\"A/S\"\nok\n"}, o);
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(0u, skipped[0].find("d.dic:2: "));
    EXPECT_EQ(pairs, (std::vector<stem_pair>{{"ok", "ok"}}));
}

// The command: a refused source writes nothing; two runs write the same bytes.
TEST(HunspellStemmer, CommandRefusalsAndRepeatedRuns) {
    ZozTempDir tmp;
    const OstdataRun run(tmp);
    auto read = [&](const std::string& name) { return run.read(name); };
    std::string aff = tmp.Write("t.aff", kAff.text), dic = tmp.Write("t.dic", kDic.text);
    std::string bad = tmp.Write("bad.aff", "SFX A Y 1\nSFX A 0 s [x\n");
    // Exit status 1 is a refused source; the two calls with status 2 below are wrong command
    // lines, one without a dictionary and one with a hold-out index of 3, where every third entry
    // allows only 0 to 2.
    EXPECT_EQ(1, run("hunspell-stemmer -o " + tmp.dir() + "never " + bad + " " + dic));
    EXPECT_NE(std::string::npos, read("err").find(bad + ":2: ")) << read("err");
    EXPECT_EQ("", read("never"));
    EXPECT_EQ(2, run("hunspell-stemmer -o " + tmp.dir() + "never " + aff));
    EXPECT_EQ(2, run("hunspell-stemmer --hold-out 3/3 -o " + tmp.dir() + "never " + aff + " " + dic));
    ASSERT_EQ(0, run("hunspell-stemmer -o " + tmp.dir() + "one " + aff + " " + dic));
    ASSERT_EQ(0, run("hunspell-stemmer -o " + tmp.dir() + "two " + aff + " " + dic));
    // Without this, two empty outputs would pass the comparison that follows.
    EXPECT_FALSE(read("one").empty());
    EXPECT_EQ(read("one"), read("two"));
    // The command must add nothing of its own to the bytes the library makes.
    EXPECT_EQ(read("one"), compile_hunspell_stemmer(expand_hunspell(kAff, kDic)));
    ASSERT_EQ(0, run("hunspell-stemmer --pairs -o " + tmp.dir() + "pairs " + aff + " " + dic));
    EXPECT_NE(std::string::npos, read("pairs").find("walkers\twalk\n"));
}

}  // namespace
