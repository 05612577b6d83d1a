// The host's diagnostics library: levelled log lines under one lock,
// package registration and dump callbacks run on a fatal signal.
#include "zdiag.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>

ZDiagInfo gDiagInfo = {ZDIAG_DEFAULT_LEVEL};

namespace {

std::recursive_mutex g_lock;  // serialises log lines and registrations
int g_packages = 0;           // registered packages, under g_lock
std::atomic<int> g_fd{STDERR_FILENO};

// Dump callbacks live in a fixed table so that the signal handler can walk
// it without taking a lock or allocating.
constexpr int kMaxCallbacks = 256;
struct CallbackSlot {
  std::atomic<ZDiagDumpCallback> fn{nullptr};
  std::atomic<void*> arg{nullptr};
  int package = 0;  // written under g_lock, before fn is published
};
CallbackSlot g_callbacks[kMaxCallbacks];

std::once_flag g_handlers_once;
std::atomic<int> g_dumping{0};
const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// write(2) until everything is out; used from the signal handler too.
void write_all(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
}

void open_destination() {
  const char* level = getenv("ZDIAG_LEVEL");
  if (level && *level) {
    char* end = nullptr;
    long v = strtol(level, &end, 10);
    if (end && *end == '\0') gDiagInfo.level = static_cast<int32_t>(v);
  }
  const char* path = getenv("ZDIAG_LOG_FILE");
  int fd = STDERR_FILENO;
  if (path && *path) {
    int f = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (f >= 0) fd = f;
  }
  g_fd.store(fd);
}

void close_destination() {
  int fd = g_fd.exchange(STDERR_FILENO);
  if (fd != STDERR_FILENO) close(fd);
}

void on_fatal_signal(int sig) {
  // Only the first fatal signal dumps; a fault inside a callback just dies.
  if (g_dumping.exchange(1) == 0) {
    for (CallbackSlot& slot : g_callbacks) {
      ZDiagDumpCallback fn = slot.fn.load(std::memory_order_acquire);
      if (!fn) continue;
      ZDiagCallbackRec rec;
      rec.package = slot.package;
      rec.arg = slot.arg.load(std::memory_order_acquire);
      rec.pid = static_cast<int32_t>(getpid());
      rec.number = sig;
      fn(&rec);
    }
  }
  // The handler was installed with SA_RESETHAND: raise again to die of it.
  raise(sig);
}

}  // namespace

extern "C" {

int ZDiagPkgInit(int /*package*/, const char* /*name*/) {
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  if (g_packages++ == 0) open_destination();
  return 0;
}

int ZDiagPkgTerm(void) {
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  if (g_packages > 0 && --g_packages == 0) close_destination();
  return 0;
}

int ZDiagInitSignalHandler(void) {
  std::call_once(g_handlers_once, [] {
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = on_fatal_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (int sig : kFatalSignals) sigaction(sig, &sa, nullptr);
  });
  return 0;
}

int ZDiagRegisterCallback(int package, ZDiagDumpCallback fn, void* arg) {
  if (!fn) return -1;
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  for (CallbackSlot& slot : g_callbacks) {
    if (slot.fn.load() != nullptr) continue;
    slot.package = package;
    slot.arg.store(arg, std::memory_order_release);
    slot.fn.store(fn, std::memory_order_release);
    return 0;
  }
  return -1;
}

int ZDiagUnRegisterCallback(int package, void* arg) {
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  for (CallbackSlot& slot : g_callbacks) {
    if (slot.fn.load() == nullptr || slot.package != package ||
        slot.arg.load() != arg)
      continue;
    slot.fn.store(nullptr, std::memory_order_release);
    slot.arg.store(nullptr, std::memory_order_release);
    return 0;
  }
  return -1;
}

void ZDiagLock(void) { g_lock.lock(); }

void ZDiagUnlock(void) { g_lock.unlock(); }

const char* diagLogPrintf(const char* format, ...) {
  static thread_local char line[4096];
  line[0] = '\0';
  if (!format) return line;
  va_list ap;
  va_start(ap, format);
  vsnprintf(line, sizeof line, format, ap);
  va_end(ap);
  return line;
}

int ZDiagLogEx(int package, int level, const char* file, int line,
               const char* msg) {
  if (level > gDiagInfo.level) return 0;
  char head[160];
  snprintf(head, sizeof head,
           "zdiag[%d] pkg %d level %d %s:%d: ", static_cast<int>(getpid()),
           package, level, file ? file : "?", line);
  std::string out(head);
  out += msg ? msg : "";
  if (out.empty() || out.back() != '\n') out += '\n';
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  write_all(g_fd.load(), out.data(), out.size());
  return 1;
}

void ZDiagDumpLog(const char* text) {
  if (!text) return;
  write_all(g_fd.load(), text, strlen(text));
}

}  // extern "C"
