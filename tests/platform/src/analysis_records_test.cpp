// Analysis records and the breadth-first walk over the sentences of one
// language setting.
#include "ostrale-analysis.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "analysis_fixture.h"
#include "platform_markup.h"

namespace ostrale {
namespace {

// Tokens over a blank-separated text: token i covers its word's offsets.
class token_chain {
public:
    explicit token_chain(const std::string& words) {
        uint offset = 0;
        size_t i = 0;
        while (i <= words.size()) {
            size_t j = words.find(' ', i);
            if (j == std::string::npos) j = words.size();
            uint length = static_cast<uint>(j - i);
            storage.emplace_back(words.begin() + i, words.begin() + j);
            terms.emplace_back(nullptr, length, term::word_attribute, offset, offset + length, nullptr,
                               static_cast<uint>(terms.size()));
            offset += length + 1;
            i = j + 1;
        }
        for (size_t k = 0; k + 1 < terms.size(); ++k) terms[k].next = &terms[k + 1];
    }
    term* at(size_t i) { return &terms[i]; }

private:
    std::deque<std::string> storage;
    std::deque<term> terms;
};

TEST(AnalysisRecordsTest, SentenceTakesItsOffsetsFromItsFirstAndLastToken) {
    token_chain tokens("The cat sat .");
    struct row {
        size_t first;
        int end;  // -1: the sentence runs to the end of the chain
        uint start, stop;
    } rows[] = {
        {0, 1, 0, 3},                   // one token: that token's offsets
        {0, 3, 0, 11},                  // up to the token before end_token
        {1, -1, 4, 13},                 // to the end of the chain
        {3, -1, 12, 13}, {2, 2, 8, 8},  // empty: ends where it starts
    };
    for (const row& r : rows) {
        sentence s(tokens.at(r.first), r.end < 0 ? nullptr : tokens.at(r.end), false, false, 7);
        EXPECT_EQ(s.start, r.start) << r.first << " " << r.end;
        EXPECT_EQ(s.end, r.stop) << r.first << " " << r.end;
        EXPECT_EQ(s.number(), 7u);
        EXPECT_EQ(s.next, nullptr);
        EXPECT_EQ(s.alternative, nullptr);
        EXPECT_EQ(s.empty(), r.end >= 0 && size_t(r.end) == r.first);
    }
}

TEST(AnalysisRecordsTest, DerivedTermKeepsItsSourceAndLeadsBackToTheToken) {
    token_chain tokens("The");
    const character lower[] = {'t', 'h', 'e'};
    term copy(nullptr, 3, term::word_attribute, 0, 3, tokens.at(0), 0);
    term variant(lower, 3, copy.attribute, copy.start, copy.end, copy.source, 1);
    EXPECT_EQ(variant.original(), tokens.at(0));
    EXPECT_EQ(tokens.at(0)->original(), tokens.at(0));
    EXPECT_EQ(variant.name().length(), 3u);
    EXPECT_EQ(variant.name()[0].code(), uint('t'));
    EXPECT_EQ(variant.number(), 1u);
    EXPECT_EQ(variant.next, nullptr);
    EXPECT_EQ(variant.alternative, nullptr);
}

// Sentences 0..n-1 over one shared token, chained by next in order.
struct sentence_graph {
    explicit sentence_graph(uint n) : tokens("x") {
        for (uint i = 0; i < n; ++i) all.emplace_back(tokens.at(0), nullptr, false, false, i);
    }
    sentence* operator[](uint i) { return &all[i]; }
    void chain(std::initializer_list<uint> order) {
        const uint* p = order.begin();
        for (; p + 1 < order.end(); ++p) all[*p].next = &all[p[1]];
    }
    token_chain tokens;
    std::deque<sentence> all;
};

std::vector<uint> walk(sentence_iterator& it, sequence<language_setting>::const_iterator setting) {
    std::vector<uint> seen;
    it.reset(setting);
    while (!it.done()) seen.push_back(it.next_sentence()->number());
    return seen;
}

TEST(SentenceIteratorTest, WalksNextBeforeAlternativeAndVisitsJoinsOnce) {
    // 0 -> 1 -> 2 -> 3, and 0's alternative split 4 -> 5 rejoins at 2;
    // 4's own alternative 6 also leads to 2.
    sentence_graph g(7);
    g.chain({0, 1, 2, 3});
    g.chain({4, 5, 2});
    g.chain({6, 2});
    g[0]->alternative = g[4];
    g[4]->alternative = g[6];
    ostrale_test::bare_platform platform;
    ostrale_test::hand_analysis analysis(platform);
    analysis.limit = 7;
    auto setting = analysis.add_setting("english", g[0], nullptr);
    suballocator arena(1024, 2.0f);
    sentence_iterator it(arena, analysis);
    EXPECT_EQ(walk(it, setting), (std::vector<uint>{0, 1, 4, 2, 5, 6, 3}));
}

TEST(SentenceIteratorTest, StopsAtTheSettingsEndAndStartsAfreshForTheNext) {
    sentence_graph g(5);
    g.chain({0, 1, 2, 3, 4});
    g[1]->alternative = g[3];  // reaches past the end: alternatives are not bounded by it
    ostrale_test::bare_platform platform;
    ostrale_test::hand_analysis analysis(platform);
    analysis.limit = 5;
    auto first = analysis.add_setting("english", g[0], g[2]);
    auto second = analysis.add_setting("english", g[2], nullptr);
    auto none = analysis.add_setting("english", g[4], g[4]);
    suballocator arena(1024, 2.0f);
    sentence_iterator it(arena, analysis);
    struct row {
        sequence<language_setting>::const_iterator setting;
        std::vector<uint> expected;
    } rows[] = {
        {first, {0, 1, 3, 4}},
        // 3 and 4 were flagged by the first walk; reset clears them.
        {second, {2, 3, 4}},
        {none, {}},
        {first, {0, 1, 3, 4}},
    };
    for (const row& r : rows) EXPECT_EQ(walk(it, r.setting), r.expected);
    EXPECT_EQ(it.next_sentence(), nullptr);
}

TEST(SentenceIteratorTest, StartsAtTheAnalysisFirstSettingAndOwnsNoFlagsWithoutSentences) {
    ostrale_test::bare_platform platform;
    ostrale_test::hand_analysis analysis(platform);
    suballocator arena(1024, 2.0f);
    sentence_iterator it(arena, analysis);
    EXPECT_TRUE(it.done());
    EXPECT_EQ(it.next_sentence(), nullptr);
}

}  // namespace
}  // namespace ostrale
