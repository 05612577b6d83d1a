// The operating-system layer: the one place that names the system's calls.
// Most functions pass straight through; the few that add behaviour say so.
#ifndef KOSE_H
#define KOSE_H

#include <dirent.h>
#include <fcntl.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <sys/types.h>

#define KOS_PATH_SEPARATOR '/'

// A record lock on one file.  The lock request comes first so the record can
// be handed to fcntl as it is.
typedef struct kos_flock {
  struct flock lock;
  char* path;  // owned copy of the file's path, or null
  int fd;      // -1 when no file is open
} kos_flock;

// Result words of kos_vmemstats.
enum {
  KOS_MEM_PROCESSORS,
  KOS_MEM_PAGE_SIZE,
  KOS_MEM_PHYSICAL_KB,
  KOS_MEM_AVAILABLE_KB,
  KOS_MEM_UNUSED1,
  KOS_MEM_UNUSED2,
  KOS_MEM_WORDS
};

// Lowest descriptor kos_open hands out, so that the host's low descriptors
// stay free for libraries that cannot use higher ones.
#define KOS_LOW_FD_LIMIT 256
// Largest offset kos_lseek64toUInt4 accepts.
#define KOS_SEEK_LIMIT 4000000000u
#define KOS_SEEK_FAILED 0xFFFFFFFFu

// Dynamic loading.
void* kos_dlopen(const char* file, int mode);
void* kos_dlsym(void* handle, const char* name);
int kos_dlclose(void* handle);
char* kos_dlerror(void);

// Files.
int kos_stat(const char* path, struct stat* buf);
int kos_fstat(int fd, struct stat* buf);
int kos_stat64(const char* path, struct stat64* buf);
int kos_statfs(const char* path, struct statvfs* buf);
int kos_ftruncate(int fd, off_t length);
off_t kos_lseek(int fd, off_t offset, int whence);
ssize_t kos_read(int fd, void* buf, size_t n);
ssize_t kos_write(int fd, const void* buf, size_t n);
int kos_fsync(int fd);
int kos_close(int fd);
int kos_access(const char* path, int mode);
int kos_utimes(const char* path, const struct timeval times[2]);
int kos_chdir(const char* path);
int kos_rmdir(const char* path);
char* kos_getcwd(char* buf, size_t size);
mode_t kos_umask(mode_t mask);
int kos_chmod(const char* path, mode_t mode);
int kos_unlink(const char* path);
int kos_rename(const char* from, const char* to);
// A new unique temporary file name (malloc'd, free with kos_free) in dir, or
// the system's temporary directory, starting with prefix.  The file is
// created empty (mode 0600) so that no one else can take the name before the
// caller opens it.  The third argument is not used.
char* kos_tempnam(const char* dir, const char* prefix, const char* unused);
DIR* kos_opendir(const char* path);
struct dirent* kos_readdir(DIR* dir);
int kos_readdir_r(DIR* dir, struct dirent* entry, struct dirent** result);
int kos_closedir(DIR* dir);

// open with mode 0644, moved to a descriptor of KOS_LOW_FD_LIMIT or more.
int kos_open(const char* path, int flags);
int kos_open64(const char* path, int flags);
// Opens an existing regular file for reading (as fopen's "rb").  The open
// never waits: a FIFO without a writer or a device would otherwise block the
// caller, for good if no writer comes.  Anything but a regular file, judged
// on the open descriptor, is refused like a file that cannot be opened
// (errno EISDIR for a directory, EINVAL for the others).  Null on failure,
// with errno as the failing call left it, so that ENOMEM can be told apart
// from a missing file.
FILE* kos_fopen_regular(const char* path);
// Fault injection for tests: the n-th following kos_fopen_regular (counting
// from 1) and every one after it fail with errno set to error, until the
// next call; n of 0 turns failures off.
void kos_fail_opens_after(int n, int error);
// Size of the open file, -1 when fstat fails.
off_t kos_filesize(int fd);
// Seeks to a 32-bit offset (at most KOS_SEEK_LIMIT); the low 32 bits of the
// new position, or KOS_SEEK_FAILED.
uint32_t kos_lseek64toUInt4(int fd, uint32_t offset, int whence);
// Creates every missing directory of path: the last mkdir's result, -1 when
// nothing had to be made (or for a null or empty path).
int kos_mkdir(const char* path, mode_t mode);

// Memory.
void* kos_malloc(size_t n);
void* kos_calloc(size_t n, size_t size);
void* kos_realloc(void* p, size_t n);
void* kos_valloc(size_t n);
void kos_free(void* p);  // null is ignored
// Fault injection for tests: the n-th following kos_malloc, kos_calloc or
// kos_realloc (counting from 1) and every one after it fail until the next
// call; 0 turns failures off.
void kos_fail_allocations_after(int n);

// Process.
pid_t kos_getpid(void);
unsigned long kos_getthreadid(void);
int kos_system(const char* command);
int kos_system1(const char* command);
int kos_getrusage(int who, struct rusage* usage);
int kos_getrlimit(int resource, struct rlimit* limit);
int kos_setrlimit(int resource, const struct rlimit* limit);
long kos_sysconf(int name);
long kos_getpagesize(void);
// Fills out[KOS_MEM_WORDS]; 0, or -1 for a null pointer.
int kos_vmemstats(int32_t* out);
// Waits microseconds / 1000 milliseconds; returns poll's result.
int kos_usleep(uint32_t microseconds);
void kos_exit(int status);

// Record locks.
int kos_flock_init(kos_flock* lock, int flags, const char* path);
// Write lock without waiting; length 0 means the file's current size.  A lock
// held elsewhere fails with errno EBUSY.
int kos_flock_trywrlock(kos_flock* lock, short whence, off_t start,
                        off_t length);
int kos_flock_unlock(kos_flock* lock, short whence, off_t start,
                     off_t length);
int kos_flock_free(kos_flock* lock);

void kos_dummy(void);
void kos_getmodulefilename(void);

#endif
