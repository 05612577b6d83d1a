#include "kose.h"

#include <dlfcn.h>
#include <errno.h>
#include <poll.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <string>

void* kos_dlopen(const char* file, int mode) { return dlopen(file, mode); }
void* kos_dlsym(void* handle, const char* name) { return dlsym(handle, name); }
int kos_dlclose(void* handle) { return dlclose(handle); }
char* kos_dlerror(void) { return dlerror(); }

int kos_stat(const char* path, struct stat* buf) { return stat(path, buf); }
int kos_fstat(int fd, struct stat* buf) { return fstat(fd, buf); }
int kos_stat64(const char* path, struct stat64* buf) {
  return stat64(path, buf);
}
int kos_statfs(const char* path, struct statvfs* buf) {
  return statvfs(path, buf);
}
int kos_ftruncate(int fd, off_t length) { return ftruncate(fd, length); }
off_t kos_lseek(int fd, off_t offset, int whence) {
  return lseek(fd, offset, whence);
}
ssize_t kos_read(int fd, void* buf, size_t n) { return read(fd, buf, n); }
ssize_t kos_write(int fd, const void* buf, size_t n) {
  return write(fd, buf, n);
}
int kos_fsync(int fd) { return fsync(fd); }
int kos_close(int fd) { return close(fd); }
int kos_access(const char* path, int mode) { return access(path, mode); }
int kos_utimes(const char* path, const struct timeval times[2]) {
  return utimes(path, times);
}
int kos_chdir(const char* path) { return chdir(path); }
int kos_rmdir(const char* path) { return rmdir(path); }
char* kos_getcwd(char* buf, size_t size) { return getcwd(buf, size); }
mode_t kos_umask(mode_t mask) { return umask(mask); }
int kos_chmod(const char* path, mode_t mode) { return chmod(path, mode); }
int kos_unlink(const char* path) { return unlink(path); }
int kos_rename(const char* from, const char* to) { return rename(from, to); }

char* kos_tempnam(const char* dir, const char* prefix, const char*) {
  // tempnam only names a file, which another process may create first;
  // mkstemp creates it exclusively, and the caller reopens it by name.
  std::string path;
  if (dir && *dir) {
    path = dir;
  } else {
    const char* tmp = getenv("TMPDIR");
    path = (tmp && *tmp) ? tmp : P_tmpdir;
  }
  if (path.back() != '/') path += '/';
  path += prefix ? prefix : "";
  path += "XXXXXX";
  char* name = static_cast<char*>(malloc(path.size() + 1));
  if (!name) return nullptr;
  memcpy(name, path.c_str(), path.size() + 1);
  int fd = mkstemp(name);
  if (fd < 0) {
    free(name);
    return nullptr;
  }
  close(fd);
  return name;
}

DIR* kos_opendir(const char* path) { return opendir(path); }
struct dirent* kos_readdir(DIR* dir) { return readdir(dir); }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
int kos_readdir_r(DIR* dir, struct dirent* entry, struct dirent** result) {
  return readdir_r(dir, entry, result);
}
void* kos_valloc(size_t n) { return valloc(n); }
#pragma GCC diagnostic pop
int kos_closedir(DIR* dir) { return closedir(dir); }

namespace {
// Moves a fresh descriptor above the low range; keeps it where it is when
// the move fails.
int move_high(int fd) {
  if (fd < 0 || fd >= KOS_LOW_FD_LIMIT) return fd;
  int high = fcntl(fd, F_DUPFD, KOS_LOW_FD_LIMIT);
  if (high < 0) return fd;
  close(fd);
  return high;
}
}  // namespace

int kos_open(const char* path, int flags) {
  return move_high(open(path, flags, 0644));
}

int kos_open64(const char* path, int flags) {
  return move_high(open64(path, flags, 0644));
}

namespace {
std::atomic<int> g_openFailAfter{0};  // 0: off; else opens left + 1
std::atomic<int> g_openFailError{0};
bool open_fails() {
  int left = g_openFailAfter.load(std::memory_order_relaxed);
  while (left > 1) {
    if (g_openFailAfter.compare_exchange_weak(left, left - 1)) return false;
  }
  return left == 1;
}
}  // namespace

void kos_fail_opens_after(int n, int error) {
  g_openFailError.store(error);
  g_openFailAfter.store(n > 0 ? n : 0);
}

FILE* kos_fopen_regular(const char* path) {
  if (open_fails()) {
    errno = g_openFailError.load();
    return nullptr;
  }
  if (!path) {
    errno = EINVAL;
    return nullptr;
  }
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  int error = 0;
  if (fstat(fd, &st) != 0) {
    error = errno;
  } else if (!S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  } else {
    // Reads of a regular file wait for the disk as usual.
    int flags = fcntl(fd, F_GETFL);
    if (flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
      error = errno;
    } else {
      FILE* file = fdopen(fd, "rb");
      if (file) return file;
      error = errno;
    }
  }
  close(fd);
  errno = error;
  return nullptr;
}

off_t kos_filesize(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return -1;
  return st.st_size;
}

uint32_t kos_lseek64toUInt4(int fd, uint32_t offset, int whence) {
  if (offset > KOS_SEEK_LIMIT) return KOS_SEEK_FAILED;
  off64_t at = lseek64(fd, static_cast<off64_t>(offset), whence);
  if (at < 0) return KOS_SEEK_FAILED;
  return static_cast<uint32_t>(at);
}

int kos_mkdir(const char* path, mode_t mode) {
  if (!path || !*path) return -1;
  char work[1025];
  strncpy(work, path, 1024);
  work[1024] = '\0';
  char* scan = work;
  if (work[0] == KOS_PATH_SEPARATOR && work[1] == KOS_PATH_SEPARATOR) {
    // A network path: two separators, a host name, a separator.
    if (strlen(work) < 4) return -1;
    char* sep = strchr(work + 3, KOS_PATH_SEPARATOR);
    if (!sep) return -1;
    scan = sep + 1;
  } else if (work[0] == KOS_PATH_SEPARATOR) {
    scan = work + 1;
  }
  int result = -1;
  for (;;) {
    char* sep = strchr(scan, KOS_PATH_SEPARATOR);
    if (sep) *sep = '\0';
    struct stat st;
    if (kos_stat(work, &st) != 0) result = mkdir(work, mode);
    if (!sep) break;
    *sep = KOS_PATH_SEPARATOR;
    scan = sep + 1;
  }
  return result;
}

namespace {
std::atomic<int> g_failAfter{0};  // 0: off; else allocations left + 1
bool allocation_fails() {
  int left = g_failAfter.load(std::memory_order_relaxed);
  while (left > 1) {
    if (g_failAfter.compare_exchange_weak(left, left - 1)) return false;
  }
  return left == 1;
}
}  // namespace

void kos_fail_allocations_after(int n) {
  g_failAfter.store(n > 0 ? n : 0);
}

void* kos_malloc(size_t n) { return allocation_fails() ? nullptr : malloc(n); }
void* kos_calloc(size_t n, size_t size) {
  return allocation_fails() ? nullptr : calloc(n, size);
}
void* kos_realloc(void* p, size_t n) {
  return allocation_fails() ? nullptr : realloc(p, n);
}
void kos_free(void* p) {
  if (p) free(p);
}

pid_t kos_getpid(void) { return getpid(); }
unsigned long kos_getthreadid(void) {
  return static_cast<unsigned long>(pthread_self());
}
int kos_system(const char* command) { return system(command); }
int kos_system1(const char* command) { return system(command); }
int kos_getrusage(int who, struct rusage* usage) {
  return getrusage(who, usage);
}
int kos_getrlimit(int resource, struct rlimit* limit) {
  return getrlimit(resource, limit);
}
int kos_setrlimit(int resource, const struct rlimit* limit) {
  return setrlimit(resource, limit);
}
long kos_sysconf(int name) { return sysconf(name); }
long kos_getpagesize(void) { return sysconf(_SC_PAGESIZE); }

namespace {
// Filled on the first call, never refreshed; two first calls at once
// compute the same values.
struct MemStatsCache {
  bool done;
  long physicalKb;
  long processors;
  long pageSize;
};
MemStatsCache g_memstats;
}  // namespace

int kos_vmemstats(int32_t* out) {
  if (!out) return -1;
  for (int i = 0; i < KOS_MEM_WORDS; ++i) out[i] = -1;
  if (!g_memstats.done) {
    g_memstats.processors = sysconf(_SC_NPROCESSORS_ONLN);
    g_memstats.pageSize = sysconf(_SC_PAGESIZE);
    g_memstats.physicalKb =
        (g_memstats.pageSize / 1024) * sysconf(_SC_PHYS_PAGES);
    g_memstats.done = true;
  }
  out[KOS_MEM_PROCESSORS] = static_cast<int32_t>(g_memstats.processors);
  out[KOS_MEM_PAGE_SIZE] = static_cast<int32_t>(g_memstats.pageSize);
  out[KOS_MEM_PHYSICAL_KB] = static_cast<int32_t>(g_memstats.physicalKb);
  out[KOS_MEM_AVAILABLE_KB] = static_cast<int32_t>(
      (g_memstats.pageSize / 1024) * sysconf(_SC_AVPHYS_PAGES));
  return 0;
}

int kos_usleep(uint32_t microseconds) {
  return poll(nullptr, 0, static_cast<int>(microseconds / 1000));
}

void kos_exit(int status) {
  fflush(stdin);
  exit(status);
}

int kos_flock_init(kos_flock* lock, int flags, const char* path) {
  if (!lock) return -1;
  lock->fd = -1;
  lock->path = nullptr;
  if (!path) return 0;
  lock->fd = kos_open(path, flags);
  lock->path = strdup(path);
  return lock->fd < 0 ? -1 : 0;
}

namespace {
int lock_request(kos_flock* lock, short type, short whence, off_t start,
                 off_t length) {
  if (!lock || lock->fd < 0) {
    errno = EBADF;
    return -1;
  }
  if (length == 0) length = kos_lseek(lock->fd, 0, SEEK_END);
  memset(&lock->lock, 0, sizeof lock->lock);
  lock->lock.l_type = type;
  lock->lock.l_whence = whence;
  lock->lock.l_start = start;
  lock->lock.l_len = length;
  return fcntl(lock->fd, F_SETLK, &lock->lock);
}
}  // namespace

int kos_flock_trywrlock(kos_flock* lock, short whence, off_t start,
                        off_t length) {
  int r = lock_request(lock, F_WRLCK, whence, start, length);
  if (r != 0 && (errno == EACCES || errno == EAGAIN)) errno = EBUSY;
  return r;
}

int kos_flock_unlock(kos_flock* lock, short whence, off_t start,
                     off_t length) {
  return lock_request(lock, F_UNLCK, whence, start, length);
}

int kos_flock_free(kos_flock* lock) {
  if (!lock) return 0;
  if (lock->fd == -1) {
    // A failed open keeps its path copy; release it rather than leak it.
    free(lock->path);
    lock->path = nullptr;
    return 0;
  }
  kos_flock_unlock(lock, SEEK_SET, 0, 0);
  close(lock->fd);
  lock->fd = -1;
  free(lock->path);
  lock->path = nullptr;
  return 0;
}

void kos_dummy(void) {}
void kos_getmodulefilename(void) {}
