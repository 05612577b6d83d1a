/*
 * Runs the operating-system layer against real files, memory and processes, with each test's files
 * in a temporary directory of its own. Besides plain results it checks what callers rely on after
 * a failure: the errno, an unmoved file position, a block that is still valid. The injected open
 * and allocation failures are state that outlives a call, so a test that arms one disarms it
 * before it ends. Locking is checked from a forked child, which reports through its exit status.
 */
#include "kose.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "zoz_tempdir.h"

namespace {

// False for a missing path as well as for a file; a symbolic link is followed.
bool is_dir(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TEST(KosOpen, MovesDescriptorsAboveTheLowRange) {
  ZozTempDir tmp;
  std::string path = tmp.Write("f", "abc");
  int fd = kos_open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, KOS_LOW_FD_LIMIT);
  EXPECT_EQ(3, kos_filesize(fd));
  int fd64 = kos_open64(path.c_str(), O_RDONLY);
  EXPECT_GE(fd64, KOS_LOW_FD_LIMIT);
  EXPECT_NE(fd, fd64);
  kos_close(fd);
  kos_close(fd64);
  EXPECT_EQ(-1, kos_open((tmp.dir() + "missing").c_str(), O_RDONLY));
  EXPECT_EQ(-1, kos_filesize(-1));
}

// Only a regular file is opened; the others fail at once, a FIFO without a
// writer included, and say why.
TEST(KosFopenRegular, OpensRegularFilesOnly) {
  ZozTempDir tmp;
  std::string file = tmp.Write("f", "abc");
  std::string fifo = tmp.MakeFifo("fifo");
  // Made with the plain call, so that this test does not depend on kos_mkdir.
  mkdir((tmp.dir() + "dir").c_str(), 0755);
  const struct {
    std::string path;
    int error;  // 0: opens
  } cases[] = {
      {file, 0},
      {tmp.dir() + "missing", ENOENT},
      {tmp.dir() + "dir", EISDIR},
      {fifo, EINVAL},
      {"/dev/null", EINVAL},
  };
  for (const auto& c : cases) {
    // Opening a FIFO for reading normally blocks until a writer comes, so each open runs under a
    // guard that tells whether it finished; a hang becomes a failed expectation.
    bool finished = FinishesWithoutWaitingOn(fifo, [&c] {
      errno = 0;
      FILE* f = kos_fopen_regular(c.path.c_str());
      // Saved at once, before the checks and their messages can change errno.
      int error = errno;
      if (c.error == 0) {
        ASSERT_NE(nullptr, f) << c.path;
        char text[8] = {};
        EXPECT_EQ(3u, fread(text, 1, sizeof text, f));
        EXPECT_STREQ("abc", text);
        fclose(f);
      } else {
        EXPECT_EQ(nullptr, f) << c.path;
        EXPECT_EQ(c.error, error) << c.path;
        if (f) fclose(f);
      }
    });
    EXPECT_TRUE(finished) << c.path;
  }
  EXPECT_EQ(nullptr, kos_fopen_regular(nullptr));
}

TEST(KosFopenRegular, FailureInjection) {
  ZozTempDir tmp;
  std::string path = tmp.Write("f", "abc");
  // The count names the first open that fails: with 2, one open succeeds and the following ones
  // fail with the given errno until the call with zeros.
  kos_fail_opens_after(2, ENOMEM);
  FILE* first = kos_fopen_regular(path.c_str());
  EXPECT_NE(nullptr, first);
  for (int i = 0; i < 2; ++i) {
    errno = 0;
    EXPECT_EQ(nullptr, kos_fopen_regular(path.c_str()));
    EXPECT_EQ(ENOMEM, errno);
  }
  kos_fail_opens_after(0, 0);
  FILE* again = kos_fopen_regular(path.c_str());
  EXPECT_NE(nullptr, again);
  if (first) fclose(first);
  if (again) fclose(again);
}

// Returns 0 when at least one level was made. "a" exists beforehand, so the first call has to make
// "b" and then "c" inside it.
TEST(KosMkdir, CreatesEveryMissingLevel) {
  ZozTempDir tmp;
  std::string base = tmp.dir() + "a";
  ASSERT_EQ(0, mkdir(base.c_str(), 0755));
  EXPECT_EQ(0, kos_mkdir((base + "/b/c").c_str(), 0755));
  EXPECT_TRUE(is_dir(base + "/b"));
  EXPECT_TRUE(is_dir(base + "/b/c"));
  // Everything exists already: no mkdir ran.
  EXPECT_EQ(-1, kos_mkdir((base + "/b/c").c_str(), 0755));
  // A trailing separator creates the same levels.
  EXPECT_EQ(0, kos_mkdir((base + "/d/").c_str(), 0755));
  EXPECT_TRUE(is_dir(base + "/d"));
  // Innermost first, since rmdir removes only empty directories.
  rmdir((base + "/d").c_str());
  rmdir((base + "/b/c").c_str());
  rmdir((base + "/b").c_str());
  rmdir(base.c_str());
}

TEST(KosMkdir, RefusesPathsItCannotScan) {
  const char* paths[] = {nullptr, "", "//", "//host"};
  for (const char* p : paths)
    EXPECT_EQ(-1, kos_mkdir(p, 0755)) << (p ? p : "(null)");
}

TEST(KosSeek, RefusesOffsetsAboveTheLimitWithoutMoving) {
  ZozTempDir tmp;
  int fd = kos_open(tmp.Write("f", "0123456789").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(4u, kos_lseek64toUInt4(fd, 4, SEEK_SET));
  EXPECT_EQ(KOS_SEEK_FAILED, kos_lseek64toUInt4(fd, 4000000001u, SEEK_SET));
  // Still 4 from the first seek: the offset was refused before the descriptor moved. 4000000000
  // itself is accepted, and lies far past the ten bytes, which a seek allows.
  EXPECT_EQ(4, kos_lseek(fd, 0, SEEK_CUR));
  EXPECT_EQ(4000000000u, kos_lseek64toUInt4(fd, 4000000000u, SEEK_SET));
  EXPECT_EQ(KOS_SEEK_FAILED, kos_lseek64toUInt4(-1, 0, SEEK_SET));
  kos_close(fd);
}

TEST(KosMemory, StatisticsAndFailureInjection) {
  EXPECT_EQ(-1, kos_vmemstats(nullptr));
  int32_t words[KOS_MEM_WORDS];
  ASSERT_EQ(0, kos_vmemstats(words));
  EXPECT_GE(words[KOS_MEM_PROCESSORS], 1);
  EXPECT_EQ(kos_getpagesize(), words[KOS_MEM_PAGE_SIZE]);
  EXPECT_GT(words[KOS_MEM_PHYSICAL_KB], 0);
  EXPECT_EQ(-1, words[KOS_MEM_UNUSED1]);
  EXPECT_EQ(-1, words[KOS_MEM_UNUSED2]);

  // Counts like the injection for opens: the first allocation succeeds, the second and later ones
  // fail.
  kos_fail_allocations_after(2);
  void* first = kos_malloc(16);
  EXPECT_NE(nullptr, first);
  EXPECT_EQ(nullptr, kos_malloc(16));
  EXPECT_EQ(nullptr, kos_calloc(1, 16));
  EXPECT_EQ(nullptr, kos_realloc(first, 32));
  kos_fail_allocations_after(0);
  // The failed realloc left the old block valid, so it can be resized now. From here on only again
  // may be freed.
  void* again = kos_realloc(first, 32);
  EXPECT_NE(nullptr, again);
  kos_free(again);
  kos_free(nullptr);
}

TEST(KosTempnam, CreatesAFreshFileWithThePrefix) {
  ZozTempDir tmp;
  std::string dir = tmp.dir();
  char* a = kos_tempnam(dir.c_str(), "Morvl", nullptr);
  char* b = kos_tempnam(dir.c_str(), "Morvl", nullptr);
  ASSERT_NE(nullptr, a);
  ASSERT_NE(nullptr, b);
  EXPECT_STRNE(a, b);
  EXPECT_EQ(0u, std::string(a).find(dir + "Morvl"));
  // The file exists already: the name is not merely unused but taken, which keeps the second call
  // from returning the same one.
  EXPECT_EQ(0, kos_access(a, F_OK));
  kos_unlink(a);
  kos_unlink(b);
  kos_free(a);
  kos_free(b);
  EXPECT_EQ(nullptr, kos_tempnam((dir + "missing/").c_str(), "x", nullptr));
}

// Lets a child process try the lock and report what it saw.
int child_try_lock(const std::string& path) {
  // A separate process is needed because POSIX record locks do not conflict within one process.
  // Exit status 0 means the lock was obtained, 1 busy, 10 a failed init and 20 any other error; -1
  // stands for a child that did not exit normally.
  pid_t pid = fork();
  if (pid == 0) {
    kos_flock lock;
    if (kos_flock_init(&lock, O_RDWR, path.c_str()) != 0) _exit(10);
    int r = kos_flock_trywrlock(&lock, SEEK_SET, 0, 0);
    // Read before the lock is freed, as that may change errno.
    int err = errno;
    kos_flock_free(&lock);
    _exit(r == 0 ? 0 : (err == EBUSY ? 1 : 20));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(KosFlock, WriteLockExcludesAnotherProcess) {
  ZozTempDir tmp;
  std::string path = tmp.Write("lock", "0123456789");
  kos_flock lock;
  ASSERT_EQ(0, kos_flock_init(&lock, O_RDWR, path.c_str()));
  EXPECT_STREQ(path.c_str(), lock.path);
  ASSERT_EQ(0, kos_flock_trywrlock(&lock, SEEK_SET, 0, 0));
  EXPECT_EQ(1, child_try_lock(path));  // busy
  ASSERT_EQ(0, kos_flock_unlock(&lock, SEEK_SET, 0, 0));
  EXPECT_EQ(0, child_try_lock(path));
  // A lock on part of the file leaves the rest free... for the whole-file
  // request of the child it is still busy.
  ASSERT_EQ(0, kos_flock_trywrlock(&lock, SEEK_SET, 2, 3));
  EXPECT_EQ(1, child_try_lock(path));
  // Freeing also gives up the lock on bytes 2 to 4 and resets the fields, so the child succeeds
  // below.
  EXPECT_EQ(0, kos_flock_free(&lock));
  EXPECT_EQ(-1, lock.fd);
  EXPECT_EQ(nullptr, lock.path);
  EXPECT_EQ(0, child_try_lock(path));
}

TEST(KosFlock, InitWithoutFileAndFailedOpen) {
  kos_flock lock;
  EXPECT_EQ(0, kos_flock_init(&lock, O_RDWR, nullptr));
  EXPECT_EQ(-1, lock.fd);
  EXPECT_EQ(nullptr, lock.path);
  EXPECT_EQ(0, kos_flock_free(&lock));

  EXPECT_EQ(-1, kos_flock_init(&lock, O_RDWR, "/nonexistent/dir/file"));
  EXPECT_EQ(-1, lock.fd);
  // The path is kept even though the open failed, so the structure still has to be freed.
  EXPECT_NE(nullptr, lock.path);
  EXPECT_EQ(-1, kos_flock_trywrlock(&lock, SEEK_SET, 0, 0));
  EXPECT_EQ(0, kos_flock_free(&lock));
  EXPECT_EQ(nullptr, lock.path);
}

}  // namespace
