/*
 * Checks the driver's two ways of reporting: messages handed to the engine's callback, and lines
 * written to a log file. The fixture sends the log to a temporary file and installs a callback
 * that stores what it gets, so a test can compare both exactly. In between stands a small record
 * of the current call, which the enter, message and exit hooks fill and the status dump prints.
 */
#include "zoz-diag.h"

#include <gtest/gtest.h>

#include "zoz_tempdir.h"
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The text is copied, so a stored report does not depend on the caller's buffer.
struct Report {
  void* arg;
  int level;
  std::string text;
};
// Global because the callback is a plain function. Its address also serves as the callback's
// argument, which shows that the argument is passed through.
std::vector<Report> g_reports;

void record_report(void* arg, int level, const char* text) {
  g_reports.push_back({arg, level, text});
}

// Diagnostics output goes to a file of its own; the engine callback records.
class Diag : public ::testing::Test {
 protected:
  // The log path is in the environment before ZDiagPkgInit runs. The level is saved after it, so
  // TearDown puts back the level that the call left.
  void SetUp() override {
    path_ = tmp_.dir() + "diag.log";
    setenv("ZDIAG_LOG_FILE", path_.c_str(), 1);
    ZDiagPkgInit(0, "UTF8_LocaleInit ");
    savedLevel_ = gDiagInfo.level;
    g_reports.clear();
    glb_msgFnc = record_report;
    glb_msgArg = &g_reports;
  }
  // The callback goes first, so nothing reported while closing down is recorded.
  void TearDown() override {
    glb_msgFnc = nullptr;
    glb_msgArg = nullptr;
    gDiagInfo.level = savedLevel_;
    ZDiagPkgTerm();
    unsetenv("ZDIAG_LOG_FILE");
  }
  // Reads the whole file each time; a caller that wants only new text must remember how much it
  // has seen.
  std::string output() const {
    std::ifstream in(path_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  ZozTempDir tmp_;
  std::string path_;
  int32_t savedLevel_ = 0;
};

// An internal error goes out at level 2 with a fixed opening and ".\n" added, and the caller's own
// trailing blank is kept before the full stop. ReportToEngine passes text and level on unchanged.
// A null state is allowed.
TEST_F(Diag, ReportsReachTheEngineAtTheirLevel) {
  _LocaleDiagStruct record = {"UTF8_LocaleInit", nullptr, nullptr, nullptr};
  _LocaleDriverState state = {};
  state.diag = &record;
  ReportInternalError(&state, "UTF8_LocaleInit ");
  ReportToEngine(PEL_LEVEL_BAD_INPUT, "locale received a non-UTF8 buffer.\n");
  ReportInternalError(nullptr, "no state");
  ASSERT_EQ(3u, g_reports.size());
  EXPECT_EQ(&g_reports, g_reports[0].arg);
  EXPECT_EQ(2, g_reports[0].level);
  EXPECT_EQ("Locale zoz internal message:  UTF8_LocaleInit .\n",
            g_reports[0].text);
  EXPECT_EQ(32, g_reports[1].level);
  EXPECT_EQ("locale received a non-UTF8 buffer.\n", g_reports[1].text);
  EXPECT_EQ("Locale zoz internal message:  no state.\n", g_reports[2].text);
  EXPECT_EQ(nullptr, record.function);  // the report leaves the record
}

// Without a callback both functions must return quietly, even when the text is null.
TEST_F(Diag, ReportsWithoutCallbackAreDropped) {
  glb_msgFnc = nullptr;
  ReportInternalError(nullptr, "dropped");
  ReportToEngine(PEL_LEVEL_BAD_INPUT, nullptr);
  EXPECT_TRUE(g_reports.empty());
}

TEST_F(Diag, EnterExitAndMessage) {
  _LocaleDiagStruct record = {};
  const uchar buffer[] = "text";
  UTF8_DiagEnter(&record, "CharBasedTokenize", buffer, "english");
  UTF8_DiagSetMessage(&record, "note");
  UTF8_DiagExit(&record);
  // Leaving clears only the function name. Buffer, language and message stay, so a later dump can
  // still tell that no call is active.
  EXPECT_EQ(nullptr, record.function);
  EXPECT_EQ(buffer, record.buffer);
  EXPECT_STREQ("english", record.language);
  EXPECT_STREQ("note", record.message);
  // Entering again clears the old message, so "note" cannot be taken for a message of the new
  // call.
  UTF8_DiagEnter(&record, "GetAStem", nullptr, nullptr);
  EXPECT_STREQ("GetAStem", record.function);
  EXPECT_EQ(nullptr, record.message);
  // A null record is ignored by every hook.
  UTF8_DiagEnter(nullptr, "x", nullptr, nullptr);
  UTF8_DiagSetMessage(nullptr, "x");
  UTF8_DiagExit(nullptr);
}

TEST_F(Diag, DumpStatusLines) {
  const uchar buffer[] = "Hello world";
  struct Case {
    _LocaleDiagStruct record;
    std::string expected;
  };
  // A null function name gives just the "outside locale" line. Without a language the buffer
  // follows with no heading, and a null buffer prints as empty text. The message comes last and
  // has no line end of its own.
  const Case cases[] = {
      {{nullptr, buffer, "english", nullptr},
       "Some call outside locale is about to dump: 11\n"},
      {{"UTF8_TokTokenize", buffer, "english", "msg"},
       "Locale module is about to dump: 11\n\t Function name: "
       "UTF8_TokTokenize\n\t Buffer in language (english):\tHello world"
       "\tEnd of Buffer\n\tmsg"},
      {{"GetAStem", buffer, nullptr, nullptr},
       "Locale module is about to dump: 11\n\t Function name: GetAStem\n"
       "Hello world\tEnd of Buffer\n\t"},
      {{"GetAStem", nullptr, "german", nullptr},
       "Locale module is about to dump: 11\n\t Function name: GetAStem\n"
       "\t Buffer in language (german):\t\tEnd of Buffer\n\t"},
  };
  size_t seen = 0;
  for (const Case& c : cases) {
    _LocaleDiagStruct record = c.record;
    ZDiagCallbackRec rec = {34, &record, 1, 11};
    UTF8_DiagDumpStatus(&rec);
    std::string out = output();
    // The log grows from case to case, so only the part after what was seen before is compared.
    EXPECT_EQ(c.expected, out.substr(seen));
    seen = out.size();
  }
  // A callback record without a call record, or no callback record at all, writes nothing.
  ZDiagCallbackRec empty = {34, nullptr, 1, 11};
  UTF8_DiagDumpStatus(&empty);
  UTF8_DiagDumpStatus(nullptr);
  EXPECT_EQ(seen, output().size());
}

TEST_F(Diag, LogLinesPassOnlyFromLevelTwo) {
  const std::pair<int32_t, bool> cases[] = {
      {-5, false}, {0, false}, {1, false}, {2, true}, {9, true}};
  for (const auto& c : cases) {
    gDiagInfo.level = c.first;
    // The level in the tag makes each line findable in the growing file. The "%d" must come out as
    // it is, since the tag is an argument and not the format.
    std::string tag = "level<" + std::to_string(c.first) + ">%d";
    ZOZ_LOG("%s", tag.c_str());
    std::string out = output();
    EXPECT_EQ(c.second, out.find(tag) != std::string::npos) << c.first;
    if (c.second) {
      EXPECT_NE(out.find("pkg 34 level 2 morvel:"), std::string::npos);
    }
  }
}

}  // namespace
