/*
 * Tests the diagnostic log and the callbacks that run on a fatal signal. The log tests share a
 * fixture that points the library at a temporary file; they set the global level, write lines and
 * read the file back. Text formatted by diagLogPrintf is handed to ZDiagLogEx under one hold of
 * the lock. The signal tests register callbacks and raise the signal in a child process, so
 * neither the handler nor the registrations reach the other tests.
 */
#include "zdiag.h"

#include <gtest/gtest.h>

#include "zoz_tempdir.h"
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// A file that is missing or cannot be opened reads as an empty string.
std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Routes the library's output to a fresh file while the fixture lives.
class ZDiagFile : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = tmp_.dir() + "diag.log";
    // The variable is set before ZDiagPkgInit so that the path is in place when the library
    // starts, and the level is saved first so that TearDown can undo any later change.
    setenv("ZDIAG_LOG_FILE", path_.c_str(), 1);
    savedLevel_ = gDiagInfo.level;
    ZDiagPkgInit(7, "test");
  }
  void TearDown() override {
    // The library is shut down while the variable and the directory still exist; tmp_ goes only
    // with the fixture.
    ZDiagPkgTerm();
    gDiagInfo.level = savedLevel_;
    unsetenv("ZDIAG_LOG_FILE");
  }
  ZozTempDir tmp_;
  std::string path_;
  int32_t savedLevel_ = 0;
};

TEST_F(ZDiagFile, WritesLinesUpToTheCurrentLevel) {
  struct Case {
    int32_t current;
    int level;
    bool written;
  };
  // A line is written when its level is at most the current one, so 2 passes at 2 and 3 does not;
  // a current level of -1 silences even level 0.
  const Case cases[] = {
      {2, 1, true}, {2, 2, true}, {2, 3, false}, {1, 2, false}, {-1, 0, false},
  };
  for (const Case& c : cases) {
    gDiagInfo.level = c.current;
    // All cases append to one file, so both numbers go into the text to tell the lines apart.
    std::string msg = "line " + std::to_string(c.current) + "/" +
                      std::to_string(c.level);
    EXPECT_EQ(c.written ? 1 : 0,
              ZDiagLogEx(34, c.level, "src.cpp", 12, msg.c_str()));
    EXPECT_EQ(c.written, read_file(path_).find(msg + "\n") != std::string::npos)
        << msg;
  }
}

TEST_F(ZDiagFile, LineNamesPackageSourceAndEndsInNewline) {
  gDiagInfo.level = 2;
  // The lock spans formatting and writing, so no other thread that takes it can come between the
  // two. The level test calls ZDiagLogEx without the lock, so both ways must work.
  ZDiagLock();
  const char* v = diagLogPrintf("%s=%d", "count", 5);
  ZDiagLogEx(34, 2, "morvel", 77, v);
  ZDiagUnlock();
  std::string out = read_file(path_);
  EXPECT_NE(out.find("pkg 34 level 2 morvel:77: count=5\n"), std::string::npos)
      << out;
}

TEST_F(ZDiagFile, DumpLogWritesTextAsItIs) {
  // The %s must come out unchanged, which shows the text is not used as a format; no newline is
  // added, and null adds nothing.
  ZDiagDumpLog("a%sb");
  ZDiagDumpLog(nullptr);
  EXPECT_EQ("a%sb", read_file(path_));
}

TEST_F(ZDiagFile, ThreadsWriteWholeLines) {
  gDiagInfo.level = 2;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i) {
        ZDiagLock();
        std::string line = "thread " + std::to_string(t) + " line " +
                           std::to_string(i) + " " + std::string(60, 'x');
        ZDiagLogEx(34, 2, "f", i, diagLogPrintf("%s", line.c_str()));
        ZDiagUnlock();
      }
    });
  }
  for (auto& th : threads) th.join();
  std::istringstream in(read_file(path_));
  std::string line;
  int lines = 0;
  while (std::getline(in, line)) {
    ++lines;
    // A torn line would lack its run of x or its zdiag[ start, and the count of 1600 catches lost
    // or merged lines.
    EXPECT_NE(line.find(std::string(60, 'x')), std::string::npos) << line;
    EXPECT_EQ(0u, line.find("zdiag[")) << line;
  }
  EXPECT_EQ(8 * 200, lines);
}

TEST(ZDiagPrintf, CutsLongLinesAndToleratesNullFormat) {
  std::string big(10000, 'y');
  // 4095 characters and the closing NUL make 4096 bytes.
  EXPECT_EQ(4095u, strlen(diagLogPrintf("%s", big.c_str())));
  EXPECT_STREQ("", diagLogPrintf(nullptr));
}

TEST(ZDiagCallbacks, RegistrationNeedsAFunctionAndAKnownPair) {
  int token = 0;
  EXPECT_EQ(-1, ZDiagRegisterCallback(34, nullptr, &token));
  // The refused registration must leave nothing behind to remove.
  EXPECT_EQ(-1, ZDiagUnRegisterCallback(34, &token));
  auto fn = [](ZDiagCallbackRec*) {};
  EXPECT_EQ(0, ZDiagRegisterCallback(34, fn, &token));
  // Package and argument must both match; the failed attempt with 35 leaves the entry in place for
  // the next call.
  EXPECT_EQ(-1, ZDiagUnRegisterCallback(35, &token));
  EXPECT_EQ(0, ZDiagUnRegisterCallback(34, &token));
  EXPECT_EQ(-1, ZDiagUnRegisterCallback(34, &token));
}

// Casts the argument to a C string, so it must be registered with one.
void print_dump(ZDiagCallbackRec* rec) {
  char line[128];
  snprintf(line, sizeof line, "dump pkg=%d arg=%s sig=%d\n", rec->package,
           static_cast<const char*>(rec->arg), rec->number);
  ZDiagDumpLog(line);
}

class ZDiagFatalSignal : public ::testing::TestWithParam<int> {};

TEST_P(ZDiagFatalSignal, RunsRegisteredCallbacksThenDies) {
  const int sig = GetParam();
  // Removal goes by the argument's address, so two arrays tell apart two registrations of the same
  // function.
  static char live[] = "live";
  static char gone[] = "gone";
  std::string expect = "dump pkg=34 arg=live sig=" + std::to_string(sig);
  // The child must die of the signal itself, so a handler that ran the callbacks and then exited
  // normally would fail.
  EXPECT_EXIT(
      {
        ZDiagInitSignalHandler();
        ZDiagRegisterCallback(34, print_dump, gone);
        ZDiagRegisterCallback(34, print_dump, live);
        ZDiagUnRegisterCallback(34, gone);
        raise(sig);
      },
      ::testing::KilledBySignal(sig), expect);
}

INSTANTIATE_TEST_SUITE_P(Signals, ZDiagFatalSignal,
                         ::testing::Values(SIGSEGV, SIGABRT, SIGFPE));

TEST(ZDiagFatalSignalDeath, UnregisteredCallbackStaysSilent) {
  static char gone[] = "gone";
  // The pattern is anchored at both ends: a single line from the removed callback would fail it.
  EXPECT_EXIT(
      {
        ZDiagInitSignalHandler();
        ZDiagRegisterCallback(34, print_dump, gone);
        ZDiagUnRegisterCallback(34, gone);
        fprintf(stderr, "before\n");
        raise(SIGABRT);
      },
      ::testing::KilledBySignal(SIGABRT), "^before\n$");
}

}  // namespace
