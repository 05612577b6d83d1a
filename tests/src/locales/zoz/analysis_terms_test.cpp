// The analysis path's pieces over hand-made kit results: the attribute of
// a tag, line breaks in a gap, the records of one term (CJK numerals with a
// date or time unit, long terms, overlaps) and the noun-phrase table.
#include "zoz-analysis.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "cjk_engine_fixture.h"
#include "ostrale-facades.h"
#include "ostrale-segment.h"
#include "pel_locale.h"
#include "zoz-lang.h"
#include "zoz-locale.h"
#include "zoz-token.h"
#include "zoz-tokenize.h"

namespace {

TEST(GetPosTag, TheFirstMatchingPrefixGivesTheAttribute) {
  struct Case {
    const char* tag;
    unsigned short attribute;
  } const cases[] = {
      {"Adv", 8},       {"Adverb", 8},  {"Adj-Comp", 4}, {"Nn", 1},     {"Nn-Pl", 1},
      {"Pron", 1},      {"V/A", 6},     {"V/Aux", 6},    {"Vb", 2},     {"V", 2},
      {"Aux", 2},       {"Modal", 2},   {"Prop", 33},    {"Num", 64},   {"Ord", 64},
      {"Dig", 64},      {"Time", 128},  {"For", 256},    {"Dt", 16},    {"", 16},
      {"N", 16},        {"adj", 16},    {"Punct", 16},   {"Prep", 16},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.attribute, GetPosTag(reinterpret_cast<const uchar*>(c.tag))) << c.tag;
  EXPECT_EQ(16, GetPosTag(nullptr));
}

TEST(HasParaBreaker, CountsLineBreakBytes) {
  struct Case {
    const char* text;
    int result;
  } const cases[] = {
      {"", 0}, {"  \t", 0}, {" \n ", 1}, {"\r", 1}, {"\f", 1},
      {"\n\n", 2}, {"\r\n", 2}, {" \n \n", 2}, {"\n\f\r", 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.result, HasParaBreaker(reinterpret_cast<const uchar*>(c.text))) << c.text;
}

// One locale of the shipped directory whose token array exists, with terms,
// tag assignments and groups made by hand.
class AnalysisTerms : public ::testing::Test {
 protected:
  void SetUp() override {
    row0_ = ostraleLang[0];
    loc_.reset(new PelLocale(ShippedLocaleDir(), "en", "-no_pos"));
    ASSERT_EQ(0, UTF8_LocaleInit(loc_->get(), &ctx_));
    // A first buffer makes the token array.
    _PelTokenizeArg arg = {reinterpret_cast<const uchar*>("x"), 1, 0, 0, ctx_};
    _PelTokenizeOut* out = nullptr;
    ASSERT_EQ(0, UTF8_TokTokenize(loc_->get(), &arg, &out));
    UTF8_TokTokenizeOutFree(loc_->get(), ctx_, nullptr, out);
    state()->position = 0;
  }
  void TearDown() override {
    segments_.clear();
    UTF8_LocaleDestroy(loc_->get(), ctx_);
    ostraleLang[0] = row0_;
  }
  _LocaleDriverState* state() { return static_cast<_LocaleDriverState*>(ctx_); }
  void Language(int32_t code) { state()->langCode = code; }

  ostrale::text Text(const std::string& utf8) {
    chars_.emplace_back();
    for (char32_t c : ostrale_test::from_utf8(utf8)) chars_.back().push_back(ostrale::character(c));
    return ostrale::text(chars_.back().data(), static_cast<ostrale::uint>(chars_.back().size()));
  }
  const ostrale::term* Term(const std::string& utf8, ostrale::uint start) {
    ostrale::text t = Text(utf8);
    terms_.emplace_back(t.characters(), t.length(), ostrale::term::word_attribute, start,
                        start + t.length(), nullptr, static_cast<ostrale::uint>(terms_.size()));
    return &terms_.back();
  }
  ostrale::tag_assignment* Tagged(const std::string& word, const std::string& tag,
                                  ostrale::uint start = 0) {
    tags_.push_back({nullptr, nullptr, Text(tag), Term(word, start), 0});
    return &tags_.back();
  }

  // The records of one term over buffer[start, end), "kind text".
  std::vector<std::string> Records(const std::string& buffer, int start, int end,
                                   const std::string& tag = "Nn", int prevEnd = 0) {
    std::string copy = buffer;
    int count = 0;
    EXPECT_EQ(0, GetTokensFromTerm(state(), ostrale::term::word_attribute,
                                   Tagged(buffer.substr(start, end - start), tag), 
                                   reinterpret_cast<uchar*>(&copy[0]), start, end, prevEnd, count));
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
      const ZozToken& r = state()->tokenOut->tokens[i];
      out.push_back(std::to_string(r.kind) + (r.mark == 16 ? "/16 " : " ") +
                    (r.text ? reinterpret_cast<const char*>(r.text) : ""));
    }
    return out;
  }

  std::unique_ptr<PelLocale> loc_;
  void* ctx_ = nullptr;
  _OstraleLang row0_;
  std::deque<std::vector<ostrale::character>> chars_;
  std::deque<ostrale::term> terms_;
  std::deque<ostrale::tag_assignment> tags_;
  std::vector<std::unique_ptr<ostrale::fillable_segment_with_offset_interface,
                              void (*)(ostrale::fillable_segment_with_offset_interface*)>>
      segments_;
};

TEST_F(AnalysisTerms, CjkNumeralsEndingInAUnitAreTwoWords) {
  struct Case {
    int32_t language;
    const char* word;
    std::vector<std::string> records;
  } const cases[] = {
      // The numeral part comes with its digits as a sub-word.
      {LANG_JAPANESE, "十二月", {"344/16 12", "344 十二", "303 十二", "344 月", "303 月"}},
      {LANG_JAPANESE, "二〇〇四年", {"344/16 2004", "344 二〇〇四", "303 二〇〇四", "344 年", "303 年"}},
      {LANG_SIMPLIFIED_CHINESE, "三时", {"344/16 3", "344 三", "303 三", "344 时", "303 时"}},
      {LANG_KOREAN, "三월", {"344/16 3", "344 三", "303 三", "344 월", "303 월"}},
      // Anything else is one word.
      {LANG_JAPANESE, "十二", {"344 十二", "303 十二"}},
      {LANG_JAPANESE, "月", {"344 月", "303 月"}},
      {LANG_JAPANESE, "十二月目", {"344 十二月目", "303 十二月目"}},
      {LANG_JAPANESE, "犬月", {"344 犬月", "303 犬月"}},
      // Not a CJK language: no split.
      {LANG_ENGLISH, "十二月", {"344 十二月", "303 十二月"}},
  };
  for (const Case& c : cases) {
    Language(c.language);
    std::string w = c.word;
    EXPECT_EQ(c.records, Records(w, 0, static_cast<int>(w.size()))) << c.word;
  }
}

TEST_F(AnalysisTerms, TermBoundsGapsAndOverlaps) {
  Language(LANG_ENGLISH);
  struct Case {
    std::string buffer;
    int start, end, prevEnd;
    std::vector<std::string> records;
    int startAfter, endAfter;
  } const cases[] = {
      {"dog", 0, 3, 0, {"344 dog", "303 dog"}, 0, 3},
      {"a  dog", 3, 6, 1, {"306   ", "344 dog", "303 dog"}, 3, 6},
      // A term that starts inside the last one starts after it.
      {"dogs", 0, 4, 2, {"344 gs", "303 gs"}, 2, 4},
      // An empty term, or one wholly inside the last one, makes nothing.
      {"dog", 2, 2, 0, {}, 2, 2},
      {"dogs", 1, 3, 4, {}, 4, 4},
  };
  for (const Case& c : cases) {
    int start = c.start, end = c.end, prevEnd = c.prevEnd, count = 0;
    std::string copy = c.buffer;
    ASSERT_EQ(0, GetTokensFromTerm(state(), ostrale::term::word_attribute, Tagged("w", "Nn"),
                                   reinterpret_cast<uchar*>(&copy[0]), start, end, prevEnd,
                                   count));
    std::vector<std::string> got;
    for (int i = 0; i < count; ++i) {
      const ZozToken& r = state()->tokenOut->tokens[i];
      got.push_back(std::to_string(r.kind) + " " +
                    (r.text ? reinterpret_cast<const char*>(r.text) : ""));
    }
    EXPECT_EQ(c.records, got) << c.buffer << " " << c.start;
    EXPECT_EQ(c.startAfter, start) << c.buffer << " " << c.start;
    EXPECT_EQ(c.endAfter, end) << c.buffer << " " << c.start;
  }
}

TEST_F(AnalysisTerms, TextToUtf8RefusesTextsOf250BytesOrMore) {
  uchar dst[256];
  struct Case {
    std::string utf8;
    int length;
  } const cases[] = {
      {"dog", 3}, {"十二月", 9}, {"", 0},
      {std::string(249, 'a'), 249}, {std::string(250, 'a'), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.length, TextToUTF8(state(), Text(c.utf8), dst)) << c.utf8.size();
    EXPECT_EQ(c.length ? c.utf8.substr(0, c.length) : "", reinterpret_cast<char*>(dst));
  }
  // 84 three-byte characters are 252 bytes.
  std::string wide;
  for (int i = 0; i < 84; ++i) wide += "月";
  EXPECT_EQ(0, TextToUTF8(state(), Text(wide), dst));
  EXPECT_EQ(0, dst[0]);
}

// A grouping of hand-made groups, one group per list of member texts.
class HandGrouping : public ostrale::term_grouping_interface {
 public:
  explicit HandGrouping(ostrale::platform_interface& p) : platform_(p) {}
  const ostrale::group* first_group(const ostrale::sentence*) const override {
    return groups_.empty() ? nullptr : &groups_.front();
  }
  const ostrale::group* end_group(const ostrale::sentence*) const override { return nullptr; }
  ostrale::uint group_number_limit() const override {
    return static_cast<ostrale::uint>(groups_.size());
  }
  ostrale::platform_interface& get_platform() const override { return platform_; }
  void Add(std::vector<ostrale::tag_assignment*> members) {
    for (size_t i = 0; i + 1 < members.size(); ++i) members[i]->next = members[i + 1];
    ostrale::group g = {ostrale::text(), members.empty() ? nullptr : members.front(), nullptr,
                        nullptr, nullptr, static_cast<ostrale::uint>(groups_.size())};
    groups_.push_back(g);
    if (groups_.size() > 1) groups_[groups_.size() - 2].next = &groups_.back();
  }

 private:
  ostrale::platform_interface& platform_;
  std::deque<ostrale::group> groups_;
};

TEST_F(AnalysisTerms, NounPhraseTextsJoinTheirMembersByTheBlankRules) {
  struct Case {
    int32_t language;
    std::vector<std::string> members;
    std::string phrase;
  } const cases[] = {
      {LANG_ENGLISH, {"the", "big", "dog"}, "the big dog"},
      // The blank goes before a text starting with an ASCII sign, and
      // after a sign of any script.
      {LANG_ENGLISH, {"dog", ",", "cat"}, "dog,cat"},
      {LANG_ENGLISH, {"dog", "'s", "bone"}, "dog's bone"},
      {LANG_ENGLISH, {"U.S.", "army"}, "U.S.army"},
      {LANG_ENGLISH, {"$", "42", "%"}, "$42%"},
      {LANG_ENGLISH, {"“", "dog"}, "“dog"},
      // Words and numbers keep it, whatever the letter ending a word.
      {LANG_ENGLISH, {"the", "42", "dogs"}, "the 42 dogs"},
      {LANG_ENGLISH, {"42", "7"}, "42 7"},
      {LANG_ENGLISH, {"Zoë", "dog"}, "Zoë dog"},
      {LANG_ENGLISH, {"большой", "dog", "½"}, "большой dog ½"},
      // Korean joins its words: the blank goes before a text starting
      // below 'A' and after any byte from 0x80 up.
      {LANG_KOREAN, {"큰", "개"}, "큰개"},
      {LANG_KOREAN, {"3", "개", "dog"}, "3개dog"},
      // No blanks at all past Korean.
      {LANG_JAPANESE, {"大きい", "犬"}, "大きい犬"},
      // A phrase of one text is none; empty and over-long texts are skipped.
      {LANG_ENGLISH, {"dog"}, ""},
      {LANG_ENGLISH, {"dog", ""}, ""},
      {LANG_ENGLISH, {"big", std::string(250, 'a'), "dog"}, "big dog"},
      // 201 bytes and a text of 49 reach 250: that text is left out.
      {LANG_ENGLISH, {std::string(200, 'a'), std::string(49, 'b'), "dog"},
       std::string(200, 'a') + " dog"},
  };
  auto segment = ostrale::make_segment(*glb_Platform);
  segments_.emplace_back(segment, &ostrale::delete_segment);
  segment->set_offset_list_size(2000);
  for (ostrale::uint i = 0; i < 2000; ++i) segment->get_offset_list()[i] = 3 * i;
  for (const Case& c : cases) {
    Language(c.language);
    HandGrouping grouping(*glb_Platform);
    std::vector<ostrale::tag_assignment*> members;
    ostrale::uint at = 7;
    for (const std::string& m : c.members) {
      members.push_back(Tagged(m, "Nn", at));
      at += 10;
    }
    grouping.Add(members);
    NounPhraseTable table;
    GatherNounPhrases(state(), grouping, nullptr, *segment, table);
    ASSERT_EQ(1, table.size);
    EXPECT_EQ(c.phrase, table.entries[0].text) << c.members[0];
    EXPECT_EQ(21, table.entries[0].start) << "the byte offset of the first member";
    EXPECT_EQ(static_cast<int>(c.members.size()), table.entries[0].members)
        << "skipped members count too";
  }
  // At most 25 phrases per sentence.
  Language(LANG_ENGLISH);
  HandGrouping many(*glb_Platform);
  for (int i = 0; i < 30; ++i) many.Add({Tagged("a", "Dt", 5 * i), Tagged("dog", "Nn", 5 * i + 2)});
  NounPhraseTable table;
  GatherNounPhrases(state(), many, nullptr, *segment, table);
  ASSERT_EQ(25, table.size);
  EXPECT_EQ(3 * 5 * 24, table.entries[24].start);
  EXPECT_STREQ("a dog", table.entries[24].text);
}

}  // namespace
