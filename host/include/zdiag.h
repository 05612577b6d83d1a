// zdiag: the host's diagnostics library.
//
// Packages register while they are active; log lines of a level up to the
// current level (gDiagInfo.level) are written, one whole line at a time, to
// the file named by the environment variable ZDIAG_LOG_FILE (standard error
// when it is unset or cannot be opened); ZDIAG_LEVEL, when set, gives the
// level.  Both are read when the first package registers.  On a fatal signal
// the registered dump callbacks run before the process dies.
#ifndef ZDIAG_H
#define ZDIAG_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ZDiagInfo {
  volatile int32_t level;  // current logging level; read without a lock
} ZDiagInfo;

extern ZDiagInfo gDiagInfo;

// What a dump callback receives: the registered pointer in the second word,
// a number worth printing (the fatal signal) in the fourth.
typedef struct ZDiagCallbackRec {
  int32_t package;
  void* arg;
  int32_t pid;
  int32_t number;
} ZDiagCallbackRec;

typedef void (*ZDiagDumpCallback)(ZDiagCallbackRec* rec);

// Level of lines written when no ZDIAG_LEVEL is given.
#define ZDIAG_DEFAULT_LEVEL 1

int ZDiagPkgInit(int package, const char* name);
int ZDiagPkgTerm(void);

// Installs the fatal-signal handlers once per process.
int ZDiagInitSignalHandler(void);
// 0, or -1 when the table of callbacks is full or fn is null.
int ZDiagRegisterCallback(int package, ZDiagDumpCallback fn, void* arg);
// 0, or -1 when (package, arg) is not registered.
int ZDiagUnRegisterCallback(int package, void* arg);

// Serialise a caller's log lines; may be taken again by the same thread.
void ZDiagLock(void);
void ZDiagUnlock(void);

// Formats a line into the calling thread's buffer (at most 4095 bytes) and
// returns it; valid until the thread's next call.
const char* diagLogPrintf(const char* format, ...)
    __attribute__((format(printf, 1, 2)));
// Writes msg when level <= gDiagInfo.level; 1 when written, else 0.
int ZDiagLogEx(int package, int level, const char* file, int line,
               const char* msg);
// Writes text as it is to the log (safe inside a dump callback).
void ZDiagDumpLog(const char* text);

#ifdef __cplusplus
}
#endif

#endif
