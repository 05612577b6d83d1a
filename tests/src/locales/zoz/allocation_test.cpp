// Running out of memory while a locale opens or tokenizes: the driver
// answers -22, tells the engine, and leaves nothing half made behind.
//
// This binary's global allocator (the scalar form, behind std::string and
// the kit's objects) can be made to fail once; it is disarmed by default and
// per thread, so it only ever touches the test that arms it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <new>
#include <string>

#include "analysis_locale.h"
#include "kose.h"
#include "pel_locale.h"
#include "zoz-diag.h"
#include "zoz-locale.h"
#include "zoz-token.h"
#include "zoz-tokenize.h"

namespace {
thread_local long t_allocationsBeforeFailure = -1;
}  // namespace

void* operator new(std::size_t n) {
  if (t_allocationsBeforeFailure == 0) {
    t_allocationsBeforeFailure = -1;
    throw std::bad_alloc();
  }
  if (t_allocationsBeforeFailure > 0) --t_allocationsBeforeFailure;
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  return p;
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Fails the allocation after the next `successes` ones, for one scope; armed()
// tells whether the failure is still to come.
struct FailAllocation {
  explicit FailAllocation(long successes) { t_allocationsBeforeFailure = successes; }
  ~FailAllocation() { t_allocationsBeforeFailure = -1; }
  bool armed() const { return t_allocationsBeforeFailure >= 0; }
};

// Hands the whole text over as one buffer, with the heap's allocations
// failing after the next n (fired: whether that failure came).
short TokenizeWithHeapFailing(_Locale* locale, void* ctx, const std::string& text, long n,
                              _PelTokenizeOut** out, bool& fired) {
  _PelTokenizeArg arg = {reinterpret_cast<const unsigned char*>(text.c_str()),
                         static_cast<uint32_t>(text.size()), 0, 0, ctx};
  FailAllocation fail(n);
  short status = UTF8_TokTokenize(locale, &arg, out);
  fired = !fail.armed();
  return status;
}

// The same with the operating-system layer's allocations failing from the
// nth on.
short TokenizeWithKosFailing(_Locale* locale, void* ctx, const std::string& text, int n,
                             _PelTokenizeOut** out) {
  _PelTokenizeArg arg = {reinterpret_cast<const unsigned char*>(text.c_str()),
                         static_cast<uint32_t>(text.size()), 0, 0, ctx};
  kos_fail_allocations_after(n);
  short status = UTF8_TokTokenize(locale, &arg, out);
  kos_fail_allocations_after(0);
  return status;
}

class OutOfMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    PelReports().clear();
    glb_msgFnc = PelRecordReport;
  }
  void TearDown() override {
    glb_msgFnc = nullptr;
    kos_fail_allocations_after(0);
  }
};

TEST_F(OutOfMemory, OpeningAnswersMinus22) {
  for (long n = 0;; ++n) {
    PelLocale loc(ShippedLocaleDir(), "en", "-no_pos -log");
    void* ctx = nullptr;
    short status;
    bool fired;
    {
      FailAllocation fail(n);
      status = UTF8_LocaleInit(loc.get(), &ctx);
      fired = !fail.armed();
    }
    if (fired) {
      EXPECT_EQ(ZOZ_NO_MEMORY, status) << "allocation " << n;
      EXPECT_FALSE(PelReports().empty()) << "allocation " << n;
      // The record the crash dump reads names none of the engine's texts,
      // which may go once the opening has failed.
      const _LocaleDiagStruct* diag =
          ctx ? static_cast<_LocaleDriverState*>(ctx)->diag : nullptr;
      if (diag) {
        EXPECT_EQ(nullptr, diag->function) << "allocation " << n;
        EXPECT_EQ(nullptr, diag->buffer) << "allocation " << n;
      }
    } else {
      EXPECT_EQ(0, status);
    }
    EXPECT_EQ(0, UTF8_LocaleDestroy(loc.get(), ctx));
    PelReports().clear();
    if (!fired) break;
  }
}

TEST_F(OutOfMemory, EveryMinus22OfTokenizingIsReported) {
  PelLocale loc(ShippedLocaleDir(), "en", "");
  void* ctx = nullptr;
  ASSERT_EQ(0, UTF8_LocaleInit(loc.get(), &ctx));
  const std::string texts[] = {"Some words to tokenize.", " \n "};
  for (const std::string& text : texts) {
    for (long n = 0;; ++n) {
      _PelTokenizeOut* out = nullptr;
      bool fired;
      PelReports().clear();
      short status = TokenizeWithHeapFailing(loc.get(), ctx, text, n, &out, fired);
      if (out) UTF8_TokTokenizeOutFree(loc.get(), ctx, nullptr, out);
      EXPECT_TRUE(status == 0 || status == ZOZ_NO_MEMORY) << status;
      if (status == ZOZ_NO_MEMORY) {
        EXPECT_FALSE(PelReports().empty()) << "allocation " << n << " of " << text;
      }
      if (!fired) break;
    }
    // The locale's own allocations (records, their texts) fail the same way.
    for (int n = 1; n < 6; ++n) {
      UTF8_LocaleDestroy(loc.get(), ctx);
      ASSERT_EQ(0, UTF8_LocaleInit(loc.get(), &ctx));
      _PelTokenizeOut* out = nullptr;
      PelReports().clear();
      short status = TokenizeWithKosFailing(loc.get(), ctx, text, n, &out);
      if (out) UTF8_TokTokenizeOutFree(loc.get(), ctx, nullptr, out);
      EXPECT_TRUE(status == 0 || status == ZOZ_NO_MEMORY) << status;
      if (status == ZOZ_NO_MEMORY) {
        EXPECT_FALSE(PelReports().empty()) << "kos allocation " << n << " of " << text;
      }
    }
  }
  UTF8_LocaleDestroy(loc.get(), ctx);
}

// The analysis path builds segments, tokenizations and groupings: any of
// their allocations may fail, also part way through the buffer's walk, and
// the buffer then answers -22 with no record, or falls back to the
// character tokenizer, never half a result.
TEST_F(OutOfMemory, AnalysisPathAnswersMinus22OrFallsBack) {
  AnalysisLocale data;
  // A segment per paragraph: failures come in the second one too.
  data.PutData("std.plaintext-config",
               "<maximum-segment-size><item key=\"100000\"/></maximum-segment-size>\n"
               "<paragraphs-in-segment><item key=\"1\"/></paragraphs-in-segment>\n");
  const std::string text = "The big dog saw a cat.\n\nIt sat on the mat.";
  for (long n = 0;; ++n) {
    PelLocale loc(data.dir(), "en", "");
    void* ctx = nullptr;
    ASSERT_EQ(0, UTF8_LocaleInit(loc.get(), &ctx));
    _PelTokenizeOut* out = nullptr;
    bool fired;
    short status = TokenizeWithHeapFailing(loc.get(), ctx, text, n, &out, fired);
    ASSERT_TRUE(status == 0 || status == ZOZ_NO_MEMORY) << "allocation " << n;
    if (status == ZOZ_NO_MEMORY) {
      EXPECT_EQ(0, out ? out->count : 0) << "allocation " << n;
    } else {
      // A failure the kit gets over, or one after which the character
      // tokenizer goes on: each word once, in order, all bytes covered.
      ASSERT_NE(nullptr, out);
      EXPECT_EQ(text.size(), out->bytes) << "allocation " << n;
      std::string words;
      for (int i = 0; i < out->count; ++i)
        if (out->tokens[i].kind == 303)
          words += std::string(reinterpret_cast<const char*>(out->tokens[i].text)) + " ";
      EXPECT_EQ("The big dog saw a cat It sat on the mat ", words) << "allocation " << n;
    }
    if (out) UTF8_TokTokenizeOutFree(loc.get(), ctx, nullptr, out);
    UTF8_LocaleDestroy(loc.get(), ctx);
    if (!fired) break;
  }
}

// The records of one call, a line each, or "status N" when it fails.
std::string Records(_Locale* locale, void* ctx, const std::string& text) {
  _PelTokenizeArg arg = {reinterpret_cast<const unsigned char*>(text.c_str()),
                         static_cast<uint32_t>(text.size()), 0, 0, ctx};
  _PelTokenizeOut* out = nullptr;
  short status = UTF8_TokTokenize(locale, &arg, &out);
  std::string records = status ? "status " + std::to_string(status) + "\n" : "";
  for (int i = 0; out && i < out->count; ++i) records += DescribeToken(out->tokens[i]) + "\n";
  if (out) UTF8_TokTokenizeOutFree(locale, ctx, nullptr, out);
  return records;
}

// Fails allocation n of a call on the locale, then makes two clean calls,
// whose records must equal expected; fired: whether the failure came.
void FailOnceThenCompare(_Locale* locale, void* ctx, const std::string& text, long n,
                         const std::string& expected, bool& fired) {
  _PelTokenizeOut* out = nullptr;
  short status = TokenizeWithHeapFailing(locale, ctx, text, n, &out, fired);
  if (out) UTF8_TokTokenizeOutFree(locale, ctx, nullptr, out);
  EXPECT_TRUE(status == 0 || status == ZOZ_NO_MEMORY) << "allocation " << n;
  for (int call = 0; call < 2; ++call) {
    const std::string records = Records(locale, ctx, text);
    if (records == expected) continue;
    // The first difference in full, the others by where they came.
    if (::testing::Test::HasFailure())
      ADD_FAILURE() << "call " << call << " after allocation " << n << " answers otherwise";
    else
      EXPECT_EQ(expected, records) << "call " << call << " after allocation " << n;
  }
}

// What a locale keeps for its later calls (its pooled lexicons, with their
// grouper tables and lists of group types) stays whole when an allocation
// fails: after the failure its next calls answer as a fresh locale does.
// Every allocation of a first call fails in turn, on a locale of its own
// (a locale learns what it keeps in its first call), then every allocation
// of a later call, on one locale.
TEST_F(OutOfMemory, AnalysisPathKeepsWhatItLearntWholeAfterAFailure) {
  AnalysisLocale data;
  const std::string text = "The big dog saw a cat on the mat.";
  std::string expected;
  {
    PelLocale fresh(data.dir(), "en", "");
    void* ctx = nullptr;
    ASSERT_EQ(0, UTF8_LocaleInit(fresh.get(), &ctx));
    expected = Records(fresh.get(), ctx, text);
    UTF8_LocaleDestroy(fresh.get(), ctx);
  }
  ASSERT_NE(std::string::npos, expected.find("343 pos=14 len=0 mark=0 noidx=0 attr=0 the mat\n"))
      << expected;
  bool fired = true;
  for (long n = 0; fired; ++n) {
    PelLocale loc(data.dir(), "en", "");
    void* ctx = nullptr;
    ASSERT_EQ(0, UTF8_LocaleInit(loc.get(), &ctx));
    FailOnceThenCompare(loc.get(), ctx, text, n, expected, fired);
    UTF8_LocaleDestroy(loc.get(), ctx);
  }
  PelLocale loc(data.dir(), "en", "");
  void* ctx = nullptr;
  ASSERT_EQ(0, UTF8_LocaleInit(loc.get(), &ctx));
  ASSERT_EQ(expected, Records(loc.get(), ctx, text));
  fired = true;
  for (long n = 0; fired; ++n) FailOnceThenCompare(loc.get(), ctx, text, n, expected, fired);
  UTF8_LocaleDestroy(loc.get(), ctx);
}

// The token array growing past its first 4096 records on the analysis path,
// and the record texts, through the operating-system layer's allocations:
// -22 with every record of the buffer let go.
TEST_F(OutOfMemory, AnalysisPathRecordsThatCannotGrowAreReleased) {
  AnalysisLocale data;
  std::string text;
  for (int i = 0; i < 400; ++i) text += "The big dog saw a cat. ";
  bool grew = false;
  for (int n = 1; n < 40; ++n) {
    PelLocale loc(data.dir(), "en", "");
    void* ctx = nullptr;
    ASSERT_EQ(0, UTF8_LocaleInit(loc.get(), &ctx));
    _PelTokenizeOut* out = nullptr;
    PelReports().clear();
    short status = TokenizeWithKosFailing(loc.get(), ctx, text, n, &out);
    ASSERT_TRUE(status == 0 || status == ZOZ_NO_MEMORY) << "allocation " << n;
    if (status == ZOZ_NO_MEMORY) {
      EXPECT_FALSE(PelReports().empty()) << "allocation " << n;
      EXPECT_EQ(0, out ? out->count : 0) << "allocation " << n;
      grew = grew || static_cast<_LocaleDriverState*>(ctx)->outOfMemory;
    }
    if (out) UTF8_TokTokenizeOutFree(loc.get(), ctx, nullptr, out);
    UTF8_LocaleDestroy(loc.get(), ctx);
    if (status == 0) break;
  }
  EXPECT_TRUE(grew) << "the array's growth failed on some allocation";
}

}  // namespace
