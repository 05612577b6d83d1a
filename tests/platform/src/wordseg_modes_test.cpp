// The two optional modes of word segmentation: phrases joined by the
// multiword lexicon, and the text-based segmentation for languages without
// a segmenter machine.
#include "wordseg.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis_fixture.h"
#include "ostrale-failure.h"

namespace ostrale {
namespace {

using ostrale_test::analysis_data;
using ostrale_test::show_chain;
using ostrale_test::string_pairs;
typedef std::vector<std::string> strings;
using ostrale_test::segmentation_pointer;

// The multiword lexicon's analyses: the second character says P (a phrase
// goes on), C (a phrase ends here) or A.
string_pairs multiwords(const std::vector<std::pair<std::string, std::string>>& kinds) {
    string_pairs pairs;
    // One pair is made per letter, so a string can have several analyses: "new york" with "PC"
    // gives "xP" and "xC", meaning that it is a phrase and may also go on. The letter has to come
    // second, so an "x" fills the first place.
    for (const auto& k : kinds)
        for (char c : k.second) pairs.push_back({k.first, std::string("x") + c});
    return pairs;
}

// Looks up growing runs of tokens: P lets the run go on, C marks a place where it may end, and the
// last such place wins. "new york city" is followed from "new" through "new york" to "city" and
// joined there, whereas with "new york now" marked A the join falls back to "new york".
TEST(PhraseJoining, KnownRunsBecomeOneTerm) {
    struct row {
        const char* name;
        const char* text;
        std::vector<std::pair<std::string, std::string>> kinds;
        // Written as text@start-end/number, in the order of the term numbers and not of the text.
        // In these rows words end in 2, punctuation in 1 and joined phrases in 0.
        strings expected;
    } rows[] = {
        {"longest phrase wins",
         "in new york city now",
         {{"new", "P"}, {"new york", "PC"}, {"new york city", "C"}},
         {"in@0-2/2", "now@17-20/2", "new york city@3-16/0"}},
        {"shorter phrase when the longer is unknown",
         "in new york now",
         {{"new", "P"}, {"new york", "PC"}, {"new york now", "A"}},
         {"in@0-2/2", "now@12-15/2", "new york@3-11/0"}},
        {"prefix without an end joins nothing",
         "in new york",
         {{"new", "P"}, {"new york", "P"}},
         {"in@0-2/2", "new@3-6/2", "york@7-11/2"}},
        {"blanks around apostrophes go",
         "rock ' n ' roll !",
         {{"rock", "P"}, {"rock '", "P"}, {"rock ' n", "P"}, {"rock ' n '", "P"}, {"rock ' n ' roll", "C"}},
         {"!@16-17/1", "rock'n'roll@0-15/0"}},
        {"punctuation starts no phrase", "' n", {{"'", "P"}, {"' n", "C"}}, {"'@0-1/1", "n@2-3/2"}},
    };
    for (const row& r : rows) {
        // New data for every row, so the phrases of one row cannot join words in the next.
        analysis_data data;
        data.multiwords(multiwords(r.kinds));
        ostrale_test::segment_pointer s = data.units({{r.text, 0}}, "english");
        // The second argument asks for phrase joining and the third for the text-based
        // segmentation.
        segmentation_pointer w = data.segment_words(*s, true, false);
        // Phrase terms take the numbers after the tokens: list by number.
        std::vector<const term*> by_number(w->term_number_limit(), nullptr);
        // Tokens absorbed by a phrase are no longer on the chain, so their slots stay null and are
        // skipped below. In the first row "new", "york" and "city" leave three such gaps. A number
        // at or above the limit makes at() throw.
        for (const term* t = w->first_term(); t; t = t->next) by_number.at(t->number()) = t;
        strings shown;
        for (const term* t : by_number)
            if (t) shown.push_back(ostrale_test::show(*t));
        // The "rock ' n ' roll" row shows that only the name loses its blanks. The lexicon key
        // still needs them, and the span still covers the original text from 0 to 15.
        EXPECT_EQ(shown, r.expected) << r.name;
        // The chain stays whole: it reaches its last term.
        const term* last = w->first_term();
        while (last && last->next) last = last->next;
        ASSERT_NE(last, nullptr) << r.name;
    }
}

// Both calls use the same lexicon and segment, so the flag alone accounts for the difference.
TEST(PhraseJoining, NothingIsJoinedUnlessAsked) {
    analysis_data data;
    data.multiwords(multiwords({{"new", "P"}, {"new york", "C"}}));
    ostrale_test::segment_pointer s = data.units({{"new york", 0}}, "english");
    // The segmentation is a temporary that owns the chain, so the chain has to be turned into
    // strings within this same statement.
    EXPECT_EQ(show_chain(data.segment_words(*s, false, false)->first_term()), (strings{"new@0-3/2", "york@4-8/2"}));
    EXPECT_EQ(show_chain(data.segment_words(*s, true, false)->first_term()), (strings{"new york@0-8/0"}));
}

// --- the text-based segmentation -------------------------------------------------

std::string unsupported(const std::string& language, const char* whitespace, const char* punctuation, const char* order,
                        const strings& filter = {}) {
    // Builds one section of the configuration, holding a list for the given language with an item
    // per string. Values go in unescaped, so they must not contain quotes or angle brackets.
    auto list = [&](const char* key, const strings& items) {
        std::string out = std::string("<") + key + "><list key=\"" + language + "\">";
        for (const std::string& i : items) out += "<item key=\"" + i + "\"/>";
        return out + "</list></" + key + ">";
    };
    std::string out;
    // A null argument leaves the whole section out, which is not the same input as a section
    // saying "false". The rows below use both forms.
    if (whitespace) out += list("tokenize-whitespace", {whitespace});
    if (punctuation) out += list("tokenize-punctuation", {punctuation});
    if (order) out += list("tokenize-ngram-order", {order});
    if (!filter.empty()) out += list("filter-word-list", filter);
    return out;
}

// Cuts a unit into pieces at white space and, if asked, at punctuation, then cuts the pieces into
// n-grams. With bigrams, "abc d" gives "ab" and "bc"; "d" is shorter than two characters and gives
// nothing. Order 0 keeps the pieces whole.
TEST(TextBasedSegmentation, PiecesAndNgramsAsConfigured) {
    struct row {
        const char* name;
        // The complete configuration text for the row. A list under "other" serves a language that
        // has none of its own, and an empty text leaves the unit in one piece.
        std::string config;
        const char* text;
        // Offsets refer to the original text, so a dropped filter word leaves a gap: "the cat"
        // gives "cat" at 4-7. The filter is applied to n-grams too, which is why "abcd" loses "bc"
        // but keeps "ab" and "cd".
        strings expected;
    } rows[] = {
        {"white space",
         unsupported("english", "true", nullptr, "0"),
         "ab, cd ef",
         {"ab,@0-3/0", "cd@4-6/0", "ef@7-9/0"}},
        {"white space and punctuation",
         unsupported("english", "true", "true", "0"),
         "ab, cd",
         {"ab@0-2/0", "cd@4-6/0"}},
        {"neither: the unit whole", unsupported("english", "false", "false", "0"), "ab cd", {"ab cd@0-5/0"}},
        {"bigrams", unsupported("english", "true", nullptr, "2"), "abc d", {"ab@0-2/0", "bc@1-3/0"}},
        {"order above five is five",
         unsupported("english", "true", nullptr, "12"),
         "abcdef",
         {"abcde@0-5/0", "bcdef@1-6/0"}},
        {"filter words are left out", unsupported("english", "true", nullptr, "0", {"the"}), "the cat", {"cat@4-7/0"}},
        {"filter words among n-grams",
         unsupported("english", "true", nullptr, "2", {"bc"}),
         "abcd",
         {"ab@0-2/0", "cd@2-4/0"}},
        {"the other language's settings",
         unsupported("other", "true", nullptr, "0"),
         "ab cd",
         {"ab@0-2/0", "cd@3-5/0"}},
        {"no settings at all", "", "ab cd", {"ab cd@0-5/0"}},
    };
    for (const row& r : rows) {
        analysis_data data;
        data.put("mem/std.unsupported-config", r.config);
        data.files.erase("mem/english-std.segmenter");  // no machine is needed
        ostrale_test::segment_pointer s = data.units({{r.text, 0}}, "english");
        segmentation_pointer w = data.segment_words(*s, false, true);
        EXPECT_EQ(show_chain(w->first_term()), r.expected) << r.name;
        // Words that are filtered out use up no token number: for "the cat" the limit is 1.
        EXPECT_EQ(w->token_number_limit(), r.expected.size()) << r.name;
        // Zero means that no machine was even loaded, so this mode works for a language that has
        // no segmenter.
        EXPECT_EQ(data.platform.pool_size_fsm_lexicon(), 0u) << r.name << ": lends nothing";
    }
}

TEST(TextBasedSegmentation, UsedForJapaneseTooAndFailsWithoutItsConfiguration) {
    analysis_data data;
    // Order 1 cuts the piece into single characters, so "ab" becomes "a" and "b".
    data.put("mem/std.unsupported-config", unsupported("japanese", "true", nullptr, "1"));
    ostrale_test::segment_pointer s = data.units({{"ab", 0}}, "japanese");
    EXPECT_EQ(show_chain(data.segment_words(*s, false, true)->first_term()), (strings{"a@0-1/0", "b@1-2/0"}));
    // Clears what the first call loaded before the file is erased. Otherwise the second call could
    // be served from the cache and never notice that the configuration is gone.
    data.platform.reset_all_cache();
    data.files.erase("mem/std.unsupported-config");
    try {
        data.segment_words(*s, false, true);
        ADD_FAILURE() << "no failure";
    } catch (const resource_load_failure& f) {
        // The resource name may be in the message or in the identification, so both are searched
        // together. The identification can be null, and a null pointer must not be turned into a
        // string.
        std::string said = std::string(f.what()) + " " + (f.identification() ? f.identification() : "");
        EXPECT_NE(said.find("std.unsupported-config"), std::string::npos) << said;
    }
}

}  // namespace
}  // namespace ostrale
